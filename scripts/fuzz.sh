#!/usr/bin/env bash
# Builds the libFuzzer targets and runs them, one after the other.
#   scripts/fuzz.sh [seconds] [parse|oracle|values|all]      (default: 60 all)
# Each fuzzer runs for the given time in one process, on one core, over a
# working copy of its corpus in build/fuzz/corpus/<name>/; the inputs that
# add coverage are then merged into fuzz/corpus/<name>/, the minimised
# corpus kept in the repository (commit them). A crash, a disagreement of
# the oracle, a leak or a timeout leaves its input in build/fuzz/artifacts/
# and makes the script fail; replay one with
#   build/fuzz/fuzz/<name>_fuzzer build/fuzz/artifacts/crash-...
# At the end a line per fuzzer gives executions, rates, coverage and corpus
# size, and a row for fuzz/CAMPAIGNS.md.
set -euo pipefail

seconds=${1:-60}
which=${2:-all}
case "$which" in
  parse | oracle | values) fuzzers=("$which") ;;
  all) fuzzers=(parse oracle values) ;;
  *) echo "usage: scripts/fuzz.sh [seconds] [parse|oracle|values|all]" >&2; exit 2 ;;
esac
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

scripts/install-fuzz-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j2 --target "${fuzzers[@]/%/_fuzzer}"

# A quarantine of 16 MiB still holds every block one input frees for far
# longer than the input runs, and saves touching fresh pages on every
# allocation until the default 256 MiB have filled: 40% more executions in a
# short run. Recording 8 frames per allocation instead of 30 saves another
# 10%; replay a finding with ASAN_OPTIONS=malloc_context_size=30 for longer
# stacks. Leaks and use after return are still detected.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:quarantine_size_mb=16:malloc_context_size=8}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
summary=()
rows=()
failed=0
commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)

for name in "${fuzzers[@]}"; do
  program=build/fuzz/fuzz/${name}_fuzzer
  kept=fuzz/corpus/$name
  work=build/fuzz/corpus/$name
  log=build/fuzz/$name.log
  mkdir -p "$kept" "$work"
  cp -n "$kept"/* "$work"/ 2>/dev/null || true
  extra=()
  [ "$name" = parse ] && extra+=(-dict=fuzz/vur.dict)

  echo "== $name fuzzer, ${seconds} s (log: $log)"
  # libFuzzer exits non-zero on a crash, a leak, a timeout or an
  # out-of-memory. Without -jobs/-workers it is one process on one core.
  status=0
  TIMEFORMAT='%R %U %S'
  { time "$program" "$work" "${extra[@]}" \
      -max_len=4096 \
      -timeout=10 \
      -rss_limit_mb=4096 \
      -max_total_time="$seconds" \
      -print_final_stats=1 \
      -artifact_prefix="$artifacts"/ >"$log" 2>&1; } 2>build/fuzz/$name.time || status=$?
  if [ "$status" -ne 0 ]; then
    failed=1
    tail -n 60 "$log"
    echo "!! $name fuzzer failed (exit $status); its input is in $artifacts/"
  fi

  # Only the inputs that add coverage to the kept corpus join it.
  before=$(find "$kept" -type f | wc -l)
  "$program" -merge=1 "$kept" "$work" "${extra[@]}" >>"$log" 2>&1 || true
  after=$(find "$kept" -type f | wc -l)

  read -r wall user sys <build/fuzz/$name.time
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  read -r edges features < <(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1 | awk '{ print $2, $4 }') || true
  execs=${execs:-0} rate=${rate:-0} edges=${edges:-?} features=${features:-?}
  per_cpu=$(awk -v n="$execs" -v u="$user" -v s="$sys" 'BEGIN { t = u + s; printf "%d", (t > 0 ? n / t : 0) }')
  result=$([ "$status" -eq 0 ] && echo "no finding" || echo "FAILED, see $artifacts/")
  summary+=("$name: $execs executions, $rate exec/s ($per_cpu per CPU second), coverage $edges edges and $features features, corpus $after inputs (+$((after - before)) kept), $result")
  rows+=("| $(date -u +%F) | $commit | $name | $execs | $rate/s ($per_cpu/s CPU) | $edges / $features | $after | $result |")
done

echo "== summary"
printf '%s\n' "${summary[@]}"
echo "== rows for fuzz/CAMPAIGNS.md"
printf '%s\n' "${rows[@]}"
exit "$failed"
