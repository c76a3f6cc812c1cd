# The manual page as a reader sees it, rendered by man (or groff when man is
# missing; neither: skipped, exit 77): every subcommand that help lists has
# its section, no hidden subcommand appears, and groff has nothing to warn
# about.
# Usage: bash manpage.sh VUR PAGE
set -u
vur=$1 page=$2
[[ -r $page ]] || { echo "no manual page at $page"; exit 1; }

# Plain text: no emphasis, whichever way the formatter marks it.
if command -v man >/dev/null; then
    text=$(env -u MAN_KEEP_FORMATTING MANWIDTH=100 man -l "$page" 2>&1) || { echo "$text"; exit 1; }
elif command -v groff >/dev/null; then
    text=$(groff -man -Tutf8 -P-cbou "$page" 2>&1) || { echo "$text"; exit 1; }
else
    echo "neither man nor groff to render the page"
    exit 77
fi
text=$(sed -e 's/\x1b\[[0-9;]*m//g' -e 's/.\x08//g' <<<"$text")
failed=0
fail() {
    printf 'FAIL %s\n' "$1"
    failed=1
}

# The commands of a help text's Commands section.
commands_of() {
    local in=0 row
    COLUMNS=1000 "$vur" "$@" --help | while IFS= read -r row; do
        if [[ $row == Commands: ]]; then in=1
        elif [[ -z $row ]]; then in=0
        elif ((in)); then
            row=${row#"${row%%[! ]*}"}
            printf '%s\n' "${row%% *}"
        fi
    done
}

# A line of its own: the section heading of the command.
has_heading() { grep -qxE " *$1" <<<"$text"; }

visible=()
for parent in "" live; do
    for name in $(commands_of $parent); do visible+=("vur${parent:+ $parent} $name"); done
done
((${#visible[@]})) || fail "help listed no commands"
for command in "${visible[@]}"; do
    has_heading "$command" || fail "no section for '$command'"
done

# Hidden subcommands (vur live signoff is visible; vur signoff is not).
hidden=(stash signoff reply version-remind hook-subagent-start hook-subagent-stop _psyche-wrapper
        _spine-wrapper _touch-wrapper hook-check hook-idle hook-prompt _echo-commune)
for name in "${hidden[@]}"; do
    grep -qE "(^|[[:space:]])vur $name([[:space:]]|$)" <<<"$text" && fail "hidden 'vur $name' appears"
    [[ $name == [_h]* ]] && grep -qF -- "$name" <<<"$text" && fail "hidden '$name' is named"
done
for about in "Hidden:" "Deprecated:" "DEPRECATED"; do
    grep -qF -- "$about" <<<"$text" && fail "the about text of a hidden command appears: $about"
done

# What a reader types is what the page shows: options with plain hyphens.
grep -qF -- "--message-file <MESSAGE_FILE>" <<<"$text" || fail "no plain '--message-file <MESSAGE_FILE>'"

if command -v groff >/dev/null; then
    warnings=$(groff -man -ww -z "$page" 2>&1)
    [[ -z $warnings ]] || fail "groff warns: $warnings"
fi

((failed)) && exit 1
echo "manual page: every visible subcommand, no hidden one"
