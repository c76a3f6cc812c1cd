# Installs the build into a scratch prefix, moves the installed tree
# elsewhere, and builds two programs with nothing but the compiler and
# pkg-config: one on vur_cli, one on the engine alone (vur_cmdline).
# Without pkg-config the test is skipped (exit 77).
# Usage: bash pkgconfig.sh BUILD_DIR WORK_DIR CONSUMER_DIR CONFIG CXX 'FLAGS'
set -eu
build=$1 work=$2 consumer=$3 config=$4 cxx=$5
read -ra flags <<<"${6-}" # the build's compiler and linker flags (a sanitizer's too)
pkg_config=$(command -v pkg-config || command -v pkgconf) || { echo "no pkg-config"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" --config "$config" >/dev/null
# The files name their paths relative to themselves, so a moved tree works.
mv "$work/prefix" "$work/moved"
pc=$(find "$work/moved" -name vur_cli.pc)
[[ -n $pc && -f $(dirname "$pc")/vur_cmdline.pc ]] || { echo "pkg-config files not installed"; exit 1; }
export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$pc")

version=$("$pkg_config" --modversion vur_cli)
[[ $version == 1.10.13 ]] || { echo "vur_cli.pc gives the version $version"; exit 1; }

# Builds $consumer/SOURCE against PACKAGE and checks what it prints.
build_and_run() { # package source expected
    local out
    # shellcheck disable=SC2046
    "$cxx" -std=c++23 "${flags[@]}" "$consumer/$2" -o "$work/program" $("$pkg_config" --cflags --libs "$1") ||
        { echo "cannot build $2 with the flags pkg-config gives for $1"; exit 1; }
    out=$("$work/program")
    [[ $out == "$3" ]] || { printf '%s printed: %s\n' "$2" "$out"; exit 1; }
}
build_and_run vur_cli main.cpp 'Send { target: "alice", from: None, reply_to: Some("bob"), deferred: false }'
build_and_run vur_cmdline engine.cpp 'width 100, colour off'
rm -rf "$work"
echo "pkg-config: programs on vur_cli and on vur_cmdline build and run"
