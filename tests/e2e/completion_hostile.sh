# Dynamic completion in real shells of names a completer hands back that
# would run a command if put on the line as code: each shell gets them as
# data, what bash puts on the line reads back as the name, and nothing runs.
# A name holding a line break or a terminal escape is not offered at all.
# Then words a shell hands over as they are: a value inside a cluster of
# short options (`-asf`: the flags a and s, then the start of s's value)
# is completed in place, and a partial word that is not valid UTF-8 gets
# nothing, without an error.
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

# A value inside a short cluster, and a partial word that is not UTF-8.
bad=$(printf 'a\xff')
COMP_WORDS=(vur pack -asf) COMP_CWORD=2
_vur vur -asf pack
[[ ${COMPREPLY[*]} == -asfast ]] || { echo "FAIL bash -asf: ${COMPREPLY[*]}"; failed=1; }
COMP_WORDS=(vur host "$bad") COMP_CWORD=2
_vur vur "$bad" host || { echo "FAIL bash: an error on a word not UTF-8"; failed=1; }
((${#COMPREPLY[@]} == 0)) || { echo "FAIL bash, a word not UTF-8: ${COMPREPLY[*]}"; failed=1; }
if command -v zsh >/dev/null; then
    got=$(zsh -f -c '
        compdef() { }
        _describe() { print -rl -- ${(@)${(P@)4}%%:*}; }
        source <(VUR_COMPLETE=zsh vur)
        words=(vur pack -asf) CURRENT=3 PREFIX=-asf IPREFIX=
        _vur')
    [[ $got == fast ]] || { echo "FAIL zsh -asf: $got"; failed=1; }
    got=$(zsh -f -c '
        compdef() { }
        _describe() { print -rl -- ${(@)${(P@)4}%%:*}; }
        source <(VUR_COMPLETE=zsh vur)
        words=(vur host "$1") CURRENT=3 PREFIX=$1 IPREFIX=
        _vur && print ok' zsh "$bad")
    [[ $got == ok ]] || { echo "FAIL zsh, a word not UTF-8: $got"; failed=1; }
fi
if command -v fish >/dev/null; then
    got=$(fish --no-config -c 'VUR_COMPLETE=fish vur | source; complete -C "vur pack -asf"' | cut -f1)
    [[ $got == -asfast ]] || { echo "FAIL fish -asf: $got"; failed=1; }
    got=$(fish --no-config -c 'VUR_COMPLETE=fish vur | source; complete -C "vur host $argv[1]"; echo ok' "$bad" | cut -f1)
    [[ $got == ok ]] || { echo "FAIL fish, a word not UTF-8: $got"; failed=1; }
fi

((failed)) && exit 1
echo "hostile completion names, clusters and words not UTF-8: all shells pass"
