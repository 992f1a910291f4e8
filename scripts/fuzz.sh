#!/usr/bin/env bash
# Builds the fuzz targets with clang, ASan and UBSan (build/fuzz) and runs each for SECONDS
# (default 30), KES_FUZZ_JOBS (default 5) at a time; prints executions and coverage of each.
# Fails when a target finds anything: the input is left in build/fuzz/findings/<target>/; once the
# fault is mended, copy it to fuzz/regressions/<target>/, where the test fuzz.<target> replays it.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
shift || true
"$root/scripts/setup-debian.sh"
dir="$root/build/fuzz"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_CXX_COMPILER=clang++-14 -DKES_FUZZ=ON -DKES_BUILD_TESTS=OFF -DKES_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --target kes_fuzz_targets -j"$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for seeds in "$dir"/fuzz/*.seeds; do targets+=("$(basename "$seeds" .seeds)"); done
fi
mkdir -p "$dir/logs"

run_one() {
  local t=$1 corpus="$dir/corpus/$1" findings="$dir/findings/$1" seeds=() extra=()
  mkdir -p "$corpus" "$findings"
  rm -f "$findings"/*
  while read -r s; do [ -d "$s" ] && seeds+=("$s"); done <"$dir/fuzz/$t.seeds"
  # The game's pictures and song are large; longer inputs only slow the search down.
  case $t in
    rle_image) extra=(-max_len=8192) ;;
    midi_song) extra=(-max_len=32768) ;;
  esac
  # A script of requests to the score service needs room for several, and its words.
  case $t in
    score_service) extra=(-max_len=8192 -dict="$root/fuzz/score_service.dict") ;;
  esac
  # A new input goes into the first folder (build/fuzz/corpus), never into the seeds.
  nice "$dir/fuzz/fuzz_$t" "$corpus" "${seeds[@]}" "${extra[@]}" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
    >"$dir/logs/$t.log" 2>&1
}

jobs=${KES_FUZZ_JOBS:-5}
running=0
for t in "${targets[@]}"; do
  [ -x "$dir/fuzz/fuzz_$t" ] || { echo "no fuzz target $t" >&2; exit 1; }
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

failed=0
printf '%-16s %12s %8s %8s %8s  %s\n' target executions cov ft corpus result
for t in "${targets[@]}"; do
  log="$dir/logs/$t.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: //p' "$log" | tail -n 1)
  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -n 1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corpus=$(ls "$dir/corpus/$t" | wc -l)
  result=ok
  if [ -n "$(ls -A "$dir/findings/$t")" ] || [ -z "$execs" ]; then
    result="FINDING: see $log and $dir/findings/$t/"
    failed=1
  fi
  printf '%-16s %12s %8s %8s %8s  %s\n' "$t" "${execs:--}" "${cov:--}" "${ft:--}" "$corpus" "$result"
done
exit "$failed"
