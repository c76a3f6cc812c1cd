#!/usr/bin/env bash
# Installs what the build and the tests need, when it is missing. Quick and
# silent when everything is there already.
set -euo pipefail

# groff-base renders the manual page for its test. Further packages may be
# named as arguments (the CI adds zsh and fish for their completion tests,
# and doxygen for the API reference and its test).
packages=(cmake ninja-build g++ libgtest-dev libbenchmark-dev groff-base "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}" >&2
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi
