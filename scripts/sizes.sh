#!/usr/bin/env bash
# Sizes and build weight:
#   scripts/sizes.sh
# - the stripped vur and cli_parse programs, the one-flag example (what a
#   program pays for the engine alone), what each part of the engine costs
#   the two programs (scripts/size_parts.py), and the two library archives
#   (libvur_cmdline.a, libvur_cli.a), from the Release build in build/release,
#   which is built as usual, not cleaned;
# - a clean build in the default preset (RelWithDebInfo, a unity build, -j2)
#   in a fresh directory under a temporary folder, removed afterwards, in
#   three steps: the libraries, then the check program (--target cli_parse),
#   then everything. Each step's figures include the steps before it, so
#   they are what a clean build of that target costs. Configuring is not
#   timed. Arguments are passed on to that configure, for example
#   -DCMAKE_UNITY_BUILD=OFF to measure a build of one object per file;
# - the five translation units that took the most CPU, and the largest peak
#   memory of one compiler run, measured per compile with /usr/bin/time.
# Takes a few minutes on 2 cores.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

scripts/install-deps.sh time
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

kib() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1024 }'; }

run "$tmp/release.log" cmake --preset release
run "$tmp/release-build.log" cmake --build --preset release -j2 --target vur cli_parse one_flag cmdline vur_cli

echo "stripped programs (Release)"
for program in tools/vur tests/cli_parse examples/one_flag; do
  built=build/release/$program
  stripped=$tmp/${program##*/}
  strip -o "$stripped" "$built"
  bytes=$(stat -c %s "$stripped")
  printf '  %-14s %9d bytes  %7s KiB   (unstripped %d bytes)\n' \
    "${program##*/}" "$bytes" "$(kib "$bytes")" "$(stat -c %s "$built")"
done
echo "what each part of the engine costs them, bytes of symbols (scripts/size_parts.py)"
scripts/size_parts.py build/release/tools/vur build/release/examples/one_flag
echo "library archives (Release)"
for archive in src/cmdline/libvur_cmdline.a src/cli/libvur_cli.a; do
  bytes=$(stat -c %s "build/release/$archive")
  printf '  %-14s %9d bytes  %7s KiB\n' "${archive##*/}" "$bytes" "$(kib "$bytes")"
done

# Every compile runs under /usr/bin/time, which appends "user sys maxrss_kb
# object" to one log; the compiler is found as usual, after the launcher.
launcher=$tmp/time-compile
cat >"$launcher" <<'EOF'
#!/usr/bin/env bash
log=$1; shift
out=
prev=
for arg in "$@"; do [[ $prev == -o ]] && out=$arg; prev=$arg; done
exec /usr/bin/time -a -o "$log" -f "%U %S %M $out" "$@"
EOF
chmod +x "$launcher"
compiles=$tmp/compiles.log
: >"$compiles"

clean=$tmp/clean-build
run "$tmp/clean.log" cmake --preset default -B "$clean" "-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher;$compiles" "$@"

# On 2 cores any other build running at the same time inflates the figures;
# say so when one is seen just before or just after a timed step.
others() { pgrep -x 'cc1plus|clang|clang\+\+|ninja|make|ld' >/dev/null 2>&1; }
busy=0
total_wall=0 total_cpu=0

# step NAME TARGET...: builds the targets in the clean tree, timing it.
step() {
  local name=$1; shift
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  others && busy=1
  if ! /usr/bin/time -f '%e %U %S' -o "$tmp/time" cmake --build "$clean" -j2 "${targets[@]}" >"$tmp/step.log" 2>&1; then
    cat "$tmp/step.log" >&2
    exit 1
  fi
  others && busy=1
  local wall user sys
  read -r wall user sys <"$tmp/time"
  total_wall=$(awk -v a="$total_wall" -v b="$wall" 'BEGIN { print a + b }')
  total_cpu=$(awk -v a="$total_cpu" -v b="$user" -v c="$sys" 'BEGIN { print a + b + c }')
  printf '  %-40s CPU %6.1f s   wall %6.1f s\n' "$name" "$total_cpu" "$total_wall"
}

echo
mode="one object per file"
grep -Eqi '^CMAKE_UNITY_BUILD:[A-Z]*=(on|true|yes|1)$' "$clean/CMakeCache.txt" && mode="unity build"
echo "clean build, default preset (RelWithDebInfo, $mode), -j2 ($(nproc) cores): CPU is user + system"
step "libraries (cmdline, vur_cli)" cmdline vur_cli
step "check program (--target cli_parse)" cli_parse
step "everything" all

# object_name OBJECT: the source an object was compiled from; for a batch of
# a unity build, its target and the files the batch holds.
object_name() {
  local object=$1
  if [[ $object == */Unity/*.o ]]; then
    local target=${object%%.dir/Unity/*}
    local files
    files=$(sed -n 's#^\#include ".*/\([^/]*\)"$#\1#p' "$clean/${object%.o}" | paste -sd ' ')
    printf '%s batch (%s)\n' "${target##*/}" "$files"
  else
    sed -E 's#CMakeFiles/[^/]+\.dir/##; s#\.o$##' <<<"$object"
  fi
}

echo "  slowest translation units (CPU, peak memory):"
awk '{ printf "%.1f %.0f %s\n", $1 + $2, $3 / 1024, $4 }' "$compiles" | sort -rn | head -n 5 |
  while read -r cpu mb object; do
    printf '%8.1f s  %5d MB  %s\n' "$cpu" "$mb" "$(object_name "$object")"
  done
read -r kb object < <(awk '$3 > max { max = $3; at = $4 } END { print max, at }' "$compiles")
printf '  peak memory of one compile: %.0f MB (%s)\n' "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" "$(object_name "$object")"
if ((busy)); then
  echo "  warning: another build was running at the same time; the figures are inflated" >&2
fi
