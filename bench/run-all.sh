#!/usr/bin/env bash
# Builds the benchmarks in build-bench and runs them all: the Google
# Benchmark programs, then schedule throughput, flat memory and start-up.
# Every benchmark prints figures; none of them fails on a time or a size.
#
# Usage: bench/run-all.sh
# Extra flags for the Google Benchmark programs may be given in BENCH_ARGS,
# for example BENCH_ARGS=--benchmark_min_time=0.1.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$root/build-bench

cmake -S "$root" -B "$build" -DHOMELOAN_BENCH=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j2

echo
echo "Machine: $(nproc) cores, $(uname -m), $(uname -r)"
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
[[ -n $cpu ]] && echo "CPU: $cpu"

read -r -a bench_args <<<"${BENCH_ARGS:-}"
shopt -s nullglob
for program in "$build"/bench/*_bench; do
    [[ -x $program ]] || continue
    echo
    echo "== $(basename "$program")"
    "$program" "${bench_args[@]}" </dev/null
done

echo
echo "== throughput"
"$here/throughput.sh" "$build"
echo
echo "== memory"
"$here/memory.sh" "$build"
echo
echo "== startup"
"$here/startup.sh" "$build"
