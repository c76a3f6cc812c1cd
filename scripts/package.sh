#!/usr/bin/env bash
# The Debian packages, from a release build of what is installed (the
# package preset): libvur-cmdline-dev, libvur-cli-dev and vur, written to
# build/package/debian/.
#   scripts/package.sh            builds them
#   scripts/package.sh --check    then installs them with dpkg -i (as root,
#                                 or through sudo), builds the program of
#                                 docs/consumer.md against the installed
#                                 engine with CMake and with pkg-config,
#                                 runs it, and removes the packages again
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh ${1:+pkgconf}
cmake --preset package >/dev/null
cmake --build --preset package
rm -rf build/package/debian
cpack --preset package >/dev/null
ls build/package/debian/*.deb
[[ ${1-} == --check ]] || exit 0

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" dpkg -i build/package/debian/*.deb >/dev/null
work=$(mktemp -d)
trap '"${sudo_cmd[@]}" dpkg -r vur libvur-cli-dev libvur-cmdline-dev >/dev/null; rm -rf "$work"' EXIT

# Installed from a release build: no debug information in the libraries.
for archive in /usr/lib/libvur_cmdline.a /usr/lib/libvur_cmdline_complete.a /usr/lib/libvur_cmdline_man.a \
    /usr/lib/libvur_cmdline_markdown.a; do
  if objdump -h "$archive" | grep -q '\.debug_info'; then
    echo "$archive holds debug information"
    exit 1
  fi
done

# The page's project, as a reader lays it out, found in /usr alone.
mkdir "$work/greet"
cp docs/consumer/find_package/CMakeLists.txt docs/consumer/main.cpp "$work/greet/"
cmake -S "$work/greet" -B "$work/greet/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >/dev/null
grep -qx 'vur_cmdline_DIR:PATH=/usr/lib/cmake/vur_cmdline' "$work/greet/build/CMakeCache.txt" ||
  { echo "vur_cmdline was not found in /usr"; exit 1; }
cmake --build "$work/greet/build" >/dev/null
c++ -std=c++20 -O2 docs/consumer/main.cpp -o "$work/greet-pc" \
  $(pkg-config --cflags --libs vur_cmdline_complete vur_cmdline_man)
for program in "$work/greet/build/greet" "$work/greet-pc"; do
  out=$("$program" world --times 2)
  [[ $out == $'Hello, world.\nHello, world.' ]] || { echo "$program printed: $out"; exit 1; }
done
echo "the installed packages: greet built with CMake and with pkg-config runs;" \
  "$(stat -c %s "$work/greet/build/greet") bytes unstripped (-O2)"
[[ $(vur --version) == "vur 1.10.13" ]] || { echo "the installed vur printed: $(vur --version)"; exit 1; }
# Its manual page names where the package put the completion scripts.
sed 's/\\-/-/g' /usr/share/man/man1/vur.1 | grep -q /usr/share/bash-completion/completions/vur ||
  { echo "the installed manual page does not name /usr/share/bash-completion/completions/vur"; exit 1; }
