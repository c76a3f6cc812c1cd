#!/usr/bin/env bash
# Counts the instructions of a parse with callgrind, on a Release build:
#   scripts/callgrind.sh [-O2|-O3] [rounds]   (default -O3, 10 rounds of the 43 check vectors)
# Prints instructions per try_parse_args call averaged over the check vectors,
# and beside it what the same lines cost by the full path alone; heap
# allocations per call; the figure of each check vector alone; and the marginal cost of a
# longer input (per trailing word, per byte of one long word). Only the
# measured calls are counted (bench/count_calls.cpp runs them inside one
# function that callgrind collects), after an untimed round, so program
# start-up and first-call costs stay out of the figures; the loop that makes
# the calls is counted alone (count_calls loop) and taken off each figure.
#
# -O2 is the release preset as it is (build/release); -O3 the same preset
# with -O3, in build/release-O3.
set -euo pipefail

opt=-O3
rounds=10
for arg in "$@"; do
  case $arg in
    -O2|-O3) opt=$arg ;;
    *) [[ $arg =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [-O2|-O3] [rounds]" >&2; exit 2; }; rounds=$arg ;;
  esac
done
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

scripts/install-deps.sh valgrind libcli11-dev
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if [[ $opt == -O2 ]]; then
  dir=build/release
  configure=(cmake --preset release -DVUR_BUILD_BENCH=ON)
else
  dir=build/release-O3
  configure=(cmake --preset release -B "$dir" -DVUR_BUILD_BENCH=ON "-DCMAKE_CXX_FLAGS_RELEASE=-O3 -DNDEBUG")
fi
if ! { "${configure[@]}" && cmake --build "$dir" -j"$(nproc)" --target count_calls; } >"$tmp/build.log" 2>&1; then
  cat "$tmp/build.log" >&2
  exit 1
fi
bin=$dir/bench/count_calls

# count MODE REPS [SIZE]: sets ir (instructions counted), calls and allocs.
count() {
  local tag=$1-$2-${3:-0}
  if ! valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*count_calls_measured*' \
      --callgrind-out-file="$tmp/$tag.out" "$bin" "$@" >"$tmp/$tag.txt" 2>"$tmp/$tag.log"; then
    echo "callgrind run failed: count_calls $*" >&2
    cat "$tmp/$tag.log" >&2
    exit 1
  fi
  ir=$(awk '/^(totals|summary):/ { print $2; exit }' "$tmp/$tag.out")
  read -r calls allocs _ < <(sed -E 's/calls=([0-9]+) allocs=([0-9]+) bytes=([0-9]+)/\1 \2 \3/' "$tmp/$tag.txt")
  if [[ -z $ir || $ir -eq 0 || -z $calls || $calls -eq 0 ]]; then
    echo "nothing counted for count_calls $* (ir=${ir:-?}, calls=${calls:-?})" >&2
    exit 1
  fi
  last_out=$tmp/$tag.out
}

# Instructions that callgrind attributes, inclusively, to the first function
# whose name starts with $2 in the profile $1; empty when there is none (it
# was inlined, or renamed).
# Lines read "1,234 (12.34%)  file:function [object]", highest first.
inclusive() {
  [[ -s $1.annotated ]] || callgrind_annotate --inclusive=yes --threshold=100 "$1" >"$1.annotated" 2>/dev/null || true
  awk -v fn="$2" '{ gsub(",", "", $1) } $1 ~ /^[0-9]+$/ {
    for (i = 2; i <= NF; i++) if (index($i, fn) == 1 || index($i, ":" fn) > 0) { print $1; exit } }' "$1.annotated"
}

per() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
fmt() { LC_ALL=C awk -v n="$1" 'BEGIN { s = sprintf("%.0f", n); o = ""; while (length(s) > 3) { o = "," substr(s, length(s) - 2) o; s = substr(s, 1, length(s) - 3) } print s o }'; }

sub() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }

# The loop that makes the calls is counted alone and taken off each figure
# of a call, so that the figures are the calls' own.
count loop "$rounds"; loop_ir=$(per "$ir" "$calls")
count parse "$rounds"; parse_ir=$(sub "$(per "$ir" "$calls")" "$loop_ir"); parse_allocs=$(per "$allocs" "$calls")
parse_calls=$calls parse_out=$last_out
count full "$rounds"; full_ir=$(sub "$(per "$ir" "$calls")" "$loop_ir"); full_allocs=$(per "$allocs" "$calls")
count build "$((rounds * 10))"; build_ir=$(per "$ir" "$calls"); build_allocs=$(per "$allocs" "$calls")

count trailing 20 10;     t10=$(per "$ir" "$calls")
count trailing 4 1000;    t1k=$(per "$ir" "$calls")
count trailing 1 100000;  t100k=$(per "$ir" "$calls"); t100k_allocs=$allocs
count word 20 1;          w1=$(per "$ir" "$calls")
count word 4 1024;        w1k=$(per "$ir" "$calls")
count word 1 1048576;     w1m=$(per "$ir" "$calls"); w1m_allocs=$allocs
count copy 1 1048576;     c1m=$(per "$ir" "$calls")
count values "$rounds";   values_ir=$(per "$ir" "$calls"); values_allocs=$(per "$allocs" "$calls")
have_cli11=0
if "$bin" cli11-values 0 >/dev/null 2>&1; then
  have_cli11=1
  count cli11-values "$rounds"; cli11_ir=$(per "$ir" "$calls"); cli11_allocs=$(per "$allocs" "$calls")
fi

echo "instructions per call (callgrind, Release $opt; average over the 43 check vectors, $parse_calls calls)"
printf '  %-38s %10s\n' "try_parse_args" "$(fmt "$parse_ir")"
printf '  %-38s %10s\n' "  heap allocations per parse" "$parse_allocs"
printf '  %-38s %10s\n' "  (the loop around it, taken off)" "$(fmt "$loop_ir")"
# What the same lines cost by the full path alone: what a line the common
# path declines takes (once that path has declined it), and what every line
# took before there was a common path.
printf '  %-38s %10s   (%s allocations)\n' "the full path alone (no common path)" "$(fmt "$full_ir")" "$full_allocs"
printf '  %-38s %10s   (%s allocations)\n' "  of which making the tree" "$(fmt "$build_ir")" "$build_allocs"

# Where try_parse_args spends it, from the call graph of the parse run.
c=$(inclusive "$parse_out" "vur::cmdline::fast::read(")
f=$(inclusive "$parse_out" "vur::cmdline::match_declined(")
show() { [[ -n $1 ]] && fmt "$(per "$1" "$parse_calls")" || echo "n/a"; }
echo "  inside try_parse_args (call graph): common path $(show "$c"), full match of declined lines $(show "$f")"
echo
echo "each check vector alone (instructions and heap allocations per parse)"
names=$(sed -n 's/^ *{"\([a-z_]*\)", "[a-z-]*", {.*/\1/p' tests/check_vectors.hpp)
i=0
for name in $names; do
  count loop-vector "$rounds" "$i"; vector_loop=$(per "$ir" "$calls")
  count vector "$rounds" "$i"
  printf '  %-34s %10s %8s\n' "$name" "$(fmt "$(sub "$(per "$ir" "$calls")" "$vector_loop")")" "$(per "$allocs" "$calls")"
  i=$((i + 1))
done
[[ $i -eq 43 ]] || { echo "expected 43 check vectors in tests/check_vectors.hpp, read $i" >&2; exit 1; }

echo
echo "cost of longer input (marginal instructions)"
printf '  %-34s %10s\n' "per trailing word, 10 -> 1,000" "$(per "$(sub "$t1k" "$t10")" 990)"
printf '  %-34s %10s\n' "per trailing word, 1,000 -> 100,000" "$(per "$(sub "$t100k" "$t1k")" 99000)"
printf '  %-34s %10s\n' "  allocations at 100,000 words" "$t100k_allocs"
printf '  %-34s %10s\n' "per byte of one word, 1 -> 1 KiB" "$(per "$(sub "$w1k" "$w1")" 1023)"
printf '  %-34s %10s\n' "per byte of one word, 1 -> 1 MiB" "$(per "$(sub "$w1m" "$w1")" 1048575)"
printf '  %-34s %10s\n' "  allocations with a 1 MiB word" "$w1m_allocs"
printf '  %-34s %10s   (%s instructions)\n' "per byte of a 1 MiB std::string copy" "$(per "$c1m" 1048576)" "$(fmt "$c1m")"
printf '  %-34s %10s   (%s instructions)\n' "1 MiB word parse / 1 MiB copy" "$(per "$(sub "$w1m" "$w1")" "$c1m")" "$(fmt "$w1m")"

echo
echo "the values grammar (bench/workloads.cpp), its 4 vectors matched and every value read out"
printf '  %-34s %10s   (%s allocations)
' "this engine" "$(fmt "$values_ir")" "$values_allocs"
if [[ $have_cli11 -eq 1 ]]; then
  printf '  %-34s %10s   (%s allocations)
' "CLI11, its App built for each" "$(fmt "$cli11_ir")" "$cli11_allocs"
  printf '  %-34s %10s\n' "CLI11 / this engine" "$(per "$cli11_ir" "$values_ir")"
else
  echo "  (CLI11 not found at configure time: no CLI11 figures)"
fi
