# The Debian packages CPack makes of this build: what each holds and what
# it depends on. Without dpkg-deb the test is skipped (exit 77).
# Usage: bash package.sh BUILD_DIR WORK_DIR VERSION
set -eu
build=$1 work=$2 version=$3
command -v dpkg-deb >/dev/null || { echo "no dpkg-deb"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
arch=$(dpkg --print-architecture)

# contents PACKAGE: the files the package installs, one a line.
contents() {
    dpkg-deb -c "$work/${1}_${version}_$arch.deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort
}
# holds PACKAGE FILE...: each file is in the package.
holds() {
    local package=$1 file
    shift
    for file in "$@"; do
        grep -qx "$file" <<<"$(contents "$package")" || { echo "$package does not hold $file"; exit 1; }
    done
}

holds libvur-cmdline-dev /usr/lib/libvur_cmdline.a /usr/lib/libvur_cmdline_complete.a /usr/lib/libvur_cmdline_man.a \
    /usr/lib/libvur_cmdline_markdown.a \
    /usr/lib/cmake/vur_cmdline/vur_cmdlineConfig.cmake /usr/lib/cmake/vur_cmdline/vur_cmdlineConfigVersion.cmake \
    /usr/lib/pkgconfig/vur_cmdline.pc /usr/lib/pkgconfig/vur_cmdline_complete.pc /usr/lib/pkgconfig/vur_cmdline_man.pc \
    /usr/lib/pkgconfig/vur_cmdline_markdown.pc \
    /usr/include/vur/cmdline/expected.hpp /usr/include/vur/cmdline/typed.hpp /usr/include/vur/cmdline/completion.hpp \
    /usr/include/vur/cmdline/manpage.hpp /usr/include/vur/cmdline/markdown.hpp
holds libvur-cli-dev /usr/lib/libvur_cli.a /usr/lib/cmake/vur_cli/vur_cliConfig.cmake /usr/lib/pkgconfig/vur_cli.pc \
    /usr/include/vur/cli/cli.hpp
holds vur /usr/bin/vur /usr/share/man/man1/vur.1 /usr/share/bash-completion/completions/vur \
    /usr/share/zsh/site-functions/_vur /usr/share/fish/vendor_completions.d/vur.fish
# The engine's package is the engine alone.
if grep -E '/vur/cli/|vur_cli|/bin/' <<<"$(contents libvur-cmdline-dev)"; then
    echo "libvur-cmdline-dev holds files of the grammar or the program (above)"
    exit 1
fi
depends=$(dpkg-deb -f "$work/libvur-cli-dev_${version}_$arch.deb" Depends)
[[ $depends == "libvur-cmdline-dev (= $version)" ]] || { echo "libvur-cli-dev depends on: $depends"; exit 1; }
rm -rf "$work"
echo "the packages hold the engine, the grammar and the program apart"
