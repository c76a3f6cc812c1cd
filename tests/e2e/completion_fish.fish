# Completion in a real fish: the script the program prints is sourced and
# `complete -C` asked what it offers for each case's command line. Fish adds
# fuzzy matches when nothing starts with the word being completed; only the
# candidates that do are compared.
# Usage: fish --no-config completion_fish.fish VUR CASES
set -l vur (realpath $argv[1]); or exit 1
set -l cases (realpath $argv[2]); or exit 1
test -r $cases; or exit 1
# A dynamic script runs the program by its name, found on PATH.
set -gx PATH (dirname $vur) $PATH
VUR_COMPLETE=fish $vur | source; or exit 1
set -l scratch (mktemp -d); or exit 1
cd $scratch; and touch note.txt; or exit 1
set -l failed 0

for line in (cat $cases)
    if test -z "$line"; or string match -q '#*' -- $line
        continue
    end
    set -l parts (string split -m1 '=>' -- $line)
    set -l words (string split -n ' ' -- (string trim -- $parts[1]))
    set -l current $words[-1]
    if test "$current" = "''"
        set current ''
        set words[-1] ''
    end
    set -l want (string split -n ' ' -- (string trim -- $parts[2]) | sort | string join ' ')
    set -l got
    for candidate in (complete -C (string join ' ' -- $words))
        set candidate (string split -m1 \t -- $candidate)[1]
        string match -q -- "$current*" $candidate; and set -a got $candidate
    end
    set got (printf '%s\n' $got | sort | string join ' ')
    if test "$want" != "$got"
        printf 'FAIL %s\n  wanted: %s\n  got:    %s\n' $line "$want" "$got"
        set failed 1
    end
end

cd /
rm -rf $scratch
test $failed = 0; or exit 1
echo "fish completion: all cases pass"
