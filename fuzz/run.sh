#!/bin/sh
# Runs every fuzz target for the given seconds, a few at a time, with the
# dictionary of prosign spellings, and prints the executions per second and
# the corpus size of each. Fails when a target finds a crash, a sanitizer
# report, a broken property, a timeout or runs out of memory.
# Usage: run.sh build/fuzz SECONDS [JOBS] [TARGET...]  (all targets when none is named)
set -u
build="$(cd "$1" && pwd)"
seconds="$2"
jobs="${3:-2}"
here="$(cd "$(dirname "$0")" && pwd)"
status=0
running=0
pids=""
shift $(($# < 3 ? $# : 3))
bins=""
for name in "$@"; do bins="$bins $build/${name}_fuzz"; done
[ -n "$bins" ] || bins="$(ls "$build"/*_fuzz)"
for bin in $bins; do
  target="$(basename "$bin" _fuzz)"
  work="$build/corpus/$target"
  mkdir -p "$work" "$build/logs" "$build/artifacts"
  (
    "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -dict="$here/prosigns.dict" -artifact_prefix="$build/artifacts/$target-" \
      "$work" "$here/corpus/$target" \
      >"$build/logs/$target.log" 2>&1
  ) &
  pids="$pids $!:$target"
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait
    running=0
  fi
done
wait
for entry in $pids; do
  target="${entry#*:}"
  log="$build/logs/$target.log"
  execs=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$')
  corpus=$(ls "$build/corpus/$target" | wc -l)
  if grep -q -E 'ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer)|runtime error:|SUMMARY: ' "$log" \
     || ! grep -q 'stat::number_of_executed_units' "$log"; then
    echo "FAIL $target (see $log)"
    tail -30 "$log"
    status=1
  else
    printf '%-14s %8s exec/s  corpus %5s inputs\n' "$target" "${execs:-?}" "$corpus"
  fi
done
exit $status
