#!/usr/bin/env bash
# Start-up: the whole-process time of a full run (parameter file read,
# payment computed, results printed, no schedule) against a plain C
# program that only prints the banner.  Both include the shell's fork and
# exec, so the ratio is of what a script calling them would wait for.
#
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR  the folder built with -DHOMELOAN_BENCH=ON (default build-bench)
#   RUNS       runs of each program (default 200), made in rounds of 20
#              that alternate between the two
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/common.sh
source "$here/common.sh"
build=$(bench_build_dir "${1:-}")
runs=${2:-200}
homeloan=$build/homeloan
banner=$build/bench/banner_only
params=$here/startup.txt
require_built startup "$homeloan" "$banner"

per_round=20
rounds=$(((runs + per_round - 1) / per_round))

# Nanoseconds for `per_round` runs of the command.
batch() {
    local start end i
    start=$(date +%s%N)
    for ((i = 0; i < per_round; i++)); do
        "$@" </dev/null >/dev/null
    done
    end=$(date +%s%N)
    echo $((end - start))
}

echo "Start-up: $((rounds * per_round)) runs each, in $rounds alternating rounds of $per_round"
echo "  full run:    $homeloan $params"
echo "  banner only: $banner"
h_total=0 b_total=0
for ((r = 0; r < rounds; r++)); do
    h_total=$((h_total + $(batch "$homeloan" "$params")))
    b_total=$((b_total + $(batch "$banner")))
done
awk -v h=$h_total -v b=$b_total -v n=$((rounds * per_round)) 'BEGIN {
    printf "  full run:    %.3f ms per run\n", h / n / 1e6
    printf "  banner only: %.3f ms per run\n", b / n / 1e6
    printf "  ratio (full run / banner only): %.2f\n", h / b
}'
