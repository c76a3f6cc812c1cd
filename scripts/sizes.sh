#!/usr/bin/env bash
# Sizes of the stripped vur and cli_parse programs (Release build), and the
# wall time of a clean Release build of the library alone with -j2:
#   scripts/sizes.sh
# The clean build runs in a fresh directory under a temporary folder, which
# is removed afterwards; build/release is built as usual, not cleaned.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# run LOG CMD...: runs quietly, shows the output only when the command fails.
run() {
  local log=$1; shift
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
}

run "$tmp/release.log" cmake --preset release
run "$tmp/release-build.log" cmake --build --preset release -j2 --target vur cli_parse

echo "stripped sizes (Release)"
for program in tools/vur tests/cli_parse; do
  built=build/release/$program
  stripped=$tmp/${program##*/}
  strip -o "$stripped" "$built"
  bytes=$(stat -c %s "$stripped")
  printf '  %-10s %9d bytes  %7.1f KiB   (unstripped %d bytes)\n' \
    "${program##*/}" "$bytes" "$(awk -v b="$bytes" 'BEGIN { print b / 1024 }')" "$(stat -c %s "$built")"
done

# A clean build of the library only: neither tests, benchmarks nor tools are
# configured, and configuring is not timed.
clean=$tmp/clean-build
run "$tmp/clean.log" cmake --preset release -B "$clean" \
  -DVUR_BUILD_TESTS=OFF -DVUR_BUILD_BENCH=OFF -DVUR_BUILD_TOOLS=OFF -DVUR_BUILD_FUZZ=OFF
# On 2 cores any other build running at the same time inflates the figure;
# say so when one is seen just before or just after the timed build.
others() { pgrep -x 'cc1plus|ninja|make|ld' >/dev/null 2>&1; }
busy=0
others && busy=1
TIMEFORMAT='%R %U %S'
status=0
{ time cmake --build "$clean" -j2 --target vur_cli >"$tmp/clean-build.log" 2>&1 || status=$?; } 2>"$tmp/time"
if ((status)); then
  cat "$tmp/clean-build.log" >&2
  exit 1
fi
others && busy=1
read -r real user sys <"$tmp/time"
echo
echo "clean Release build of vur_cli, -j2 ($(nproc) cores)"
printf '  wall %.1f s   (user %.1f s, sys %.1f s)\n' "$real" "$user" "$sys"
# The slowest steps, from ninja's log (start and end in ms, then the output):
# with 2 cores the longest translation unit bounds the wall time.
if [[ -f $clean/.ninja_log ]]; then
  echo "  slowest steps:"
  awk -F'\t' '!/^#/ { printf "%8.1f s  %s\n", ($2 - $1) / 1000, $4 }' "$clean/.ninja_log" |
    sort -rn | head -n 5 | sed 's#CMakeFiles/vur_cli.dir/##' || true
fi
if ((busy)); then
  echo "  warning: another build was running at the same time; the wall time is inflated" >&2
fi
