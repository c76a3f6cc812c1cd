# Dynamic completion in real shells of names a completer hands back that
# would run a command if put on the line as code: each shell gets them as
# data, what bash puts on the line reads back as the name, and nothing runs.
# A name holding a line break or a terminal escape is not offered at all.
# Usage: bash completion_hostile.sh STAND_IN (a program called vur)
set -u
bin=$(realpath "$1") || exit 1
PATH=$(dirname "$bin"):$PATH
scratch=$(mktemp -d) && trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
failed=0
want=$(printf '%s\n' "my host" "it's" '$(touch PWNED)' '`touch PWNED`' 'a;touch PWNED' 'say"hi"' | sort)

check() { # shell, the names it offered (one a line)
    local got
    got=$(sort <<<"$2")
    if [[ $got != "$want" || -e PWNED ]]; then
        printf 'FAIL %s\n  wanted: %s\n  got:    %s\n' "$1" "$want" "$got"
        failed=1
    fi
    rm -f PWNED
}

# bash: each reply, read back by the shell as a word, is the name.
source <(VUR_COMPLETE=bash vur) || exit 1
COMP_WORDS=(vur host '') COMP_CWORD=2
_vur vur '' host
names=
for w in "${COMPREPLY[@]}"; do
    eval "set -- $w"
    (($# == 1)) && names+=$1$'\n'
done
check bash "${names%$'\n'}"

# A word typed with an opening quote and a space is read unquoted.
COMP_WORDS=(vur host "'my h") COMP_CWORD=2
_vur vur "'my h" host
[[ ${COMPREPLY[*]} == 'my\ host' ]] || { echo "FAIL bash 'my h: ${COMPREPLY[*]}"; failed=1; }

# zsh: the names reach _describe as they are, ':' escaped for it.
if command -v zsh >/dev/null; then
    got=$(zsh -f -c '
        compdef() { }
        _describe() { print -rl -- ${(@)${(P@)4}%%:a host}; }
        source <(VUR_COMPLETE=zsh vur)
        words=(vur host "") CURRENT=3 PREFIX= IPREFIX=
        _vur')
    check zsh "$got"
fi

# fish: the candidates are data, escaped by fish when inserted.
if command -v fish >/dev/null; then
    got=$(fish --no-config -c 'VUR_COMPLETE=fish vur | source; complete -C "vur host "' | cut -f1)
    check fish "$got"
fi

((failed)) && exit 1
echo "hostile completion names: all shells pass"
