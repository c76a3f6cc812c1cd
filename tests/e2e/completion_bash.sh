# Completion in a real bash: the script the program prints is sourced, each
# case's command line goes into COMP_WORDS/COMP_CWORD, the completion
# function runs and COMPREPLY is compared.
# Usage: bash completion_bash.sh VUR CASES [cases-only]
# With "cases-only", VUR is a stand-in tree of the tests' own and only the
# table of cases runs, not the checks against vur's help.
set -u
vur=$(realpath "$1") && cases=$(realpath "$2") && [[ -r $cases ]] || exit 1
only_cases=${3-}
# A dynamic script runs the program by its name, found on PATH.
PATH=$(dirname "$vur"):$PATH
source <(VUR_COMPLETE=bash "$vur") || exit 1
scratch=$(mktemp -d) && trap 'rm -rf "$scratch"' EXIT
cd "$scratch" && : >note.txt
failed=0

# Bash hands a completion function the words split at the characters of
# COMP_WORDBREAKS, where '=' is by default: "--opt=value" arrives as "--opt"
# "=" "value", and what is offered replaces only the text after the '='.
# Every case runs both with '=' a word break and without.
equals_breaks=1

# Appends the words bash makes of $1 to COMP_WORDS.
split_word() {
    local w=$1
    if ((!equals_breaks)); then
        COMP_WORDS+=("$w")
        return
    fi
    while [[ $w == *=* ]]; do
        [[ -n ${w%%=*} ]] && COMP_WORDS+=("${w%%=*}")
        COMP_WORDS+=(=)
        w=${w#*=}
    done
    [[ -n $w ]] && COMP_WORDS+=("$w")
}

# Completes the words "$@" (the last one being typed) into COMPREPLY, as
# whole words: with the text before the last '=' put back.
complete_words() {
    local w last=${!#} prefix=
    COMP_WORDS=()
    for w in "${@:1:$# - 1}"; do split_word "$w"; done
    if ((equals_breaks)) && [[ $last == *=* ]]; then
        prefix=${last%"${last##*=}"}
        split_word "$last"
    else
        COMP_WORDS+=("$last")
    fi
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _vur vur "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    COMPREPLY=("${COMPREPLY[@]/#/"$prefix"}")
}

# Fails the case named $1 unless COMPREPLY holds exactly the words $2...,
# in any order. Pure bash: the cases are many and processes are slow.
expect_offered() {
    local name=$1 w
    shift
    local -A want=() got=()
    for w in "$@"; do want[$w]=1; done
    for w in "${COMPREPLY[@]}"; do got[$w]=1; done
    local same=$((${#want[@]} == ${#got[@]} && ${#got[@]} == ${#COMPREPLY[@]}))
    for w in "$@"; do [[ -n ${got[$w]-} ]] || same=0; done
    if ((!same)); then
        printf 'FAIL %s\n  wanted: %s\n  got:    %s\n' "$name" "$*" "${COMPREPLY[*]}"
        failed=1
    fi
}

for equals_breaks in 1 0; do
    while IFS= read -r line; do
        [[ -z $line || $line == '#'* ]] && continue
        read -ra words <<<"${line%%=>*}"
        read -ra wanted <<<"${line#*=>}"
        [[ ${words[-1]} == "''" ]] && words[-1]=
        complete_words "${words[@]}"
        expect_offered "$line ('=' $( ((equals_breaks)) || echo "not ")a word break)" "${wanted[@]}"
    done <"$cases"
done
equals_breaks=1
if [[ $only_cases == cases-only ]]; then
    ((failed)) && exit 1
    echo "bash completion: all cases pass"
    exit 0
fi

# A file name that runs a command when left bare on the line: what readline
# puts there (the reply, quoted by it when the script asks for -o filenames)
# reads back as the name, with '=' a word break or not, and nothing runs.
hostile='a$(touch PWNED)x'
: >"$hostile"
compopt() { [[ " $* " == *" filenames "* ]] && filenames=1; return 0; }
for equals_breaks in 1 0; do
    filenames=0
    complete_words vur new-alarm --message-file=a
    line=${COMPREPLY[0]-}
    if ((filenames)); then
        if ((equals_breaks)); then
            printf -v line %q "${line#*=}" && line=--message-file=$line
        else
            printf -v line %q "$line"
        fi
    fi
    eval "set -- $line"
    if ((${#COMPREPLY[@]} != 1 || $# != 1)) || [[ $1 != "--message-file=$hostile" || -e PWNED ]]; then
        printf 'FAIL a hostile file name (%s a word break)\n  put on the line: %s\n' \
            "$( ((equals_breaks)) && echo "'='" || echo "'=' not")" "$line"
        failed=1
    fi
    rm -f PWNED
done
unset -f compopt
rm -f -- "$hostile"
equals_breaks=1

# Completion offers exactly what help shows: every visible subcommand, and
# every option of every visible command.
help_section() { # section name, then the command's words
    local section=$1 in=0 row
    shift
    COLUMNS=1000 "$vur" "$@" --help | while IFS= read -r row; do
        if [[ $row == "$section:" ]]; then in=1
        elif [[ -z $row ]]; then in=0
        elif ((in)); then
            row=${row#"${row%%[! ]*}"}
            row=${row%%  *}
            row=${row//,/}
            for w in $row; do [[ $w == -* || $section == Commands ]] && printf '%s\n' "$w"; done
        fi
    done
}
for parent in "" live; do
    # shellcheck disable=SC2086
    subs=$(help_section Commands $parent)
    # shellcheck disable=SC2086
    complete_words vur $parent ''
    # shellcheck disable=SC2086
    expect_offered "vur $parent '' (the commands help shows)" $subs
    for sub in $subs; do
        [[ $sub == help ]] && continue
        # shellcheck disable=SC2086
        complete_words vur $parent $sub -
        # shellcheck disable=SC2086
        expect_offered "vur $parent $sub - (the options help shows)" $(help_section Options $parent $sub)
    done
done

((failed)) && exit 1
echo "bash completion: all cases pass"
