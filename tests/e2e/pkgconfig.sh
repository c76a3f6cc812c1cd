# Installs the build into a scratch prefix, moves the installed tree
# elsewhere, and builds programs with nothing but the compiler and
# pkg-config: one on vur_cli (C++23), two on the engine alone (vur_cmdline),
# the second the C++20 program of docs/consumer.md, with the generators.
# Without pkg-config the test is skipped (exit 77).
# Usage: bash pkgconfig.sh BUILD_DIR WORK_DIR CONSUMER_DIR CONFIG CXX 'FLAGS' DOCS_MAIN
set -eu
build=$1 work=$2 consumer=$3 config=$4 cxx=$5 docs_main=$7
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

# Builds SOURCE as STANDARD against PACKAGES and checks what it prints when
# run with ARGS.
build_and_run() { # standard 'packages' source expected [args...]
    local std=$1 packages=$2 source=$3 expected=$4 out
    shift 4
    # shellcheck disable=SC2046,SC2086
    "$cxx" -std="$std" "${flags[@]}" "$source" -o "$work/program" $("$pkg_config" --cflags --libs $packages) ||
        { echo "cannot build $source with the flags pkg-config gives for $packages"; exit 1; }
    out=$("$work/program" "$@")
    [[ $out == "$expected" ]] || { printf '%s printed: %s\n' "$source" "$out"; exit 1; }
}
build_and_run c++23 vur_cli "$consumer/main.cpp" \
    'Send { target: "alice", from: None, reply_to: Some("bob"), deferred: false }'
build_and_run c++23 vur_cmdline "$consumer/engine.cpp" 'width 100, colour off'
build_and_run c++20 'vur_cmdline_complete vur_cmdline_man' "$docs_main" $'Hello, world.\nHello, world.' world --times 2
rm -rf "$work"
echo "pkg-config: programs on vur_cli and on vur_cmdline build and run"
