#!/bin/sh
# Runs the micro benchmarks, then every whole-process benchmark script
# (bench/*_bench.sh), each with the release binary of the given build dir.
set -e
build="$1"
here="$(cd "$(dirname "$0")" && pwd)"
bin="$(cd "$build" && pwd)/keyclacker"
"$build/keyclacker_bench" --benchmark_min_time=0.2
for script in "$here"/*_bench.sh; do
  [ -f "$script" ] || continue
  echo
  echo "== $(basename "$script")"
  sh "$script" "$bin"
done
