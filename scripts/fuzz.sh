#!/usr/bin/env bash
# Builds the libFuzzer target and runs it for a while.
#   scripts/fuzz.sh [seconds]      (default 60)
# Fuzzes a working copy of the seed corpus in build/fuzz/corpus, which grows
# from run to run; fuzz/corpus itself is left as it is. A crash leaves its
# input in build/fuzz/artifacts/ and makes the script fail. Replay one with
#   build/fuzz/fuzz/parse_fuzzer build/fuzz/artifacts/crash-...
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

scripts/install-fuzz-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j2 --target parse_fuzzer

work=build/fuzz/corpus
artifacts=build/fuzz/artifacts
mkdir -p "$work" "$artifacts"
for seed in fuzz/corpus/*; do
  [ -e "$work/${seed##*/}" ] || cp "$seed" "$work/"
done

# libFuzzer exits non-zero on a crash, a leak, a timeout or an out-of-memory.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
build/fuzz/fuzz/parse_fuzzer "$work" \
  -dict=fuzz/vur.dict \
  -max_len=4096 \
  -timeout=10 \
  -rss_limit_mb=4096 \
  -max_total_time="$seconds" \
  -print_final_stats=1 \
  -artifact_prefix="$artifacts"/
