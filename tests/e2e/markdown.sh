# The Markdown reference the build wrote: it is there, it is what the tool
# writes now, and every command that vur's help lists has its section.
# Usage: bash markdown.sh VUR VUR_REFERENCE REFERENCE
set -u
vur=$1 tool=$2 reference=$3
[[ -r $reference ]] || { echo "no Markdown reference at $reference"; exit 1; }
fresh=$(mktemp)
trap 'rm -f "$fresh"' EXIT
"$tool" "$fresh" || { echo "vur_reference failed"; exit 1; }
cmp -s "$fresh" "$reference" || { echo "the reference built is not what vur_reference writes"; exit 1; }

failed=0
[[ $(head -n 1 "$reference") == '# `vur`' ]] || { echo "FAIL no heading for vur"; failed=1; }
in=0
while IFS= read -r row; do
    if [[ $row == Commands: ]]; then in=1
    elif [[ -z $row ]]; then in=0
    elif ((in)); then
        row=${row#"${row%%[! ]*}"}
        name=${row%% *}
        grep -qxF "## \`vur $name\`" "$reference" || { echo "FAIL no section for 'vur $name'"; failed=1; }
    fi
done < <(COLUMNS=1000 "$vur" --help)
exit $failed
