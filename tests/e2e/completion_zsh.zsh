# Completion in zsh: the script the program prints is sourced and its
# completion function called with each case's command line in `words` and
# `CURRENT`. Outside an interactive completion zsh's own helpers cannot run,
# so the three the script calls are stood in for: _describe and _files print
# the candidates that match the word being completed, _message offers none.
# As in a completion, PREFIX holds the word being completed and IPREFIX the
# part of it the script set aside (the "--opt=" of "--opt=value"), which
# _files puts back before each file name.
# Usage: zsh -f completion_zsh.zsh VUR CASES
vur=${1:A} cases=${2:A}
[[ -r $cases ]] || exit 1
# A dynamic script runs the program by its name, found on PATH.
path=(${vur:h} $path)
compdef() { }
_describe() { # -t TAG DESCRIPTION ARRAY
    local -a names=(${(@)${(P@)4}%%:*})
    print -rl -- ${(M)names:#${words[CURRENT]}*}
}
_files() {
    local -a names=($PREFIX*(N))
    print -rl -- ${names/#/$IPREFIX}
}
_message() { }
source <(VUR_COMPLETE=zsh $vur) || exit 1
scratch=$(mktemp -d) && trap 'rm -rf $scratch' EXIT
cd $scratch && : >note.txt
failed=0

offered() {
    local -a words=("$@")
    local CURRENT=$#words PREFIX=${words[-1]} IPREFIX=
    print -l -- $(_vur) | sort | xargs
}

while IFS= read -r line; do
    [[ -z $line || $line == '#'* ]] && continue
    local -a cmd=(${=line%%=>*}) wanted=(${=line#*=>})
    [[ $cmd[-1] == "''" ]] && cmd[-1]=''
    want=$(print -l -- $wanted | sort | xargs)
    got=$(offered "${cmd[@]}")
    if [[ $want != $got ]]; then
        printf 'FAIL %s\n  wanted: %s\n  got:    %s\n' "$line" "$want" "$got"
        failed=1
    fi
done <$cases

((failed)) && exit 1
echo "zsh completion: all cases pass"
