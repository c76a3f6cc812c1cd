#!/usr/bin/env bash
# Builds the libFuzzer targets and runs them, one after the other.
#   scripts/fuzz.sh [seconds] [parse|oracle|values|tree|all] [jobs]   (default: 60 all 1)
# Each fuzzer runs for the given time in `jobs` processes at once (one core
# each), over a shared working copy of its corpus in
# build/fuzz/corpus/<name>/, which each process reloads as the others add to
# it; the inputs that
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
jobs=${3:-1}
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "usage: scripts/fuzz.sh [seconds] [parse|oracle|values|tree|all] [jobs]" >&2; exit 2; }
case "$which" in
  parse | oracle | values | tree) fuzzers=("$which") ;;
  all) fuzzers=(parse oracle values tree) ;;
  *) echo "usage: scripts/fuzz.sh [seconds] [parse|oracle|values|tree|all] [jobs]" >&2; exit 2 ;;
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

  echo "== $name fuzzer, ${seconds} s, $jobs process(es) (log: $log)"
  # libFuzzer exits non-zero on a crash, a leak, a timeout or an
  # out-of-memory. Each process is one libFuzzer on one core; the first
  # writes $log, the others $log.<n>.
  status=0
  TIMEFORMAT='%R %U %S'
  run_one() {
    "$program" "$work" "${extra[@]}" \
      -max_len=4096 \
      -timeout=10 \
      -rss_limit_mb=4096 \
      -max_total_time="$seconds" \
      -print_final_stats=1 \
      -artifact_prefix="$artifacts"/ >"$1" 2>&1
  }
  logs=("$log")
  for ((j = 1; j < jobs; j++)); do logs+=("$log.$j"); done
  {
    time (
      pids=()
      for l in "${logs[@]}"; do
        run_one "$l" &
        pids+=($!)
      done
      failures=0
      for pid in "${pids[@]}"; do wait "$pid" || failures=$((failures + 1)); done
      exit "$failures"
    )
  } 2>build/fuzz/$name.time || status=$?
  if [ "$status" -ne 0 ]; then
    failed=1
    for l in "${logs[@]}"; do grep -q "^stat::number_of_executed_units" "$l" || tail -n 60 "$l"; done
    echo "!! $name fuzzer failed ($status of $jobs processes); its input is in $artifacts/"
  fi

  # Only the inputs that add coverage to the kept corpus join it.
  before=$(find "$kept" -type f | wc -l)
  "$program" -merge=1 "$kept" "$work" "${extra[@]}" >>"$log" 2>&1 || true
  after=$(find "$kept" -type f | wc -l)

  read -r wall user sys < <(tail -n 1 build/fuzz/$name.time)
  # Executions and rates summed over the processes; coverage is the widest one's.
  execs=$(cat "${logs[@]}" | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{ s += $1 } END { print s + 0 }')
  rate=$(cat "${logs[@]}" | sed -n 's/^stat::average_exec_per_sec: *//p' | awk '{ s += $1 } END { print s + 0 }')
  read -r edges features < <(cat "${logs[@]}" | grep -o 'cov: [0-9]* ft: [0-9]*' | awk '$2 > e { e = $2; f = $4 } END { print e, f }') || true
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
