# fish loads vur's completion script from its completions folder the first
# time vur is completed, as the README tells fish users to install it. fish
# runs with a home of its own, vur on its PATH.
# Usage: bash completion_fish_folder.sh VUR
set -u
command -v fish >/dev/null || exit 77
home=$(mktemp -d) && trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config/fish/completions" "$home/bin" && cp "$1" "$home/bin/vur" || exit 1
VUR_COMPLETE=fish "$home/bin/vur" >"$home/config/fish/completions/vur.fish" || exit 1
got=$(env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" PATH="$home/bin:$PATH" \
      fish -c 'complete -C "vur liv"' | cut -f1)
if [[ $got != live ]]; then
    echo "FAIL: 'vur liv' completed to '$got', not 'live'"
    exit 1
fi
echo "fish completion from the completions folder: pass"
