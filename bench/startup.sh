#!/usr/bin/env bash
# Start-up: the whole-process time of a full run (parameter file read,
# payment computed, results printed, no schedule) against a plain C
# program that only prints the banner.  Both include the shell's fork and
# exec, so the ratio is of what a script calling them would wait for.
#
# Usage: bench/startup.sh [BUILD_DIR] [RUNS] [PROGRAM]
#   BUILD_DIR  the folder built with -DHOMELOAN_BENCH=ON (default build-bench)
#   RUNS       runs of each program (default 200), made in rounds of 20
#              in which the two take turns run by run
#   PROGRAM    the homeloan to time (default BUILD_DIR/homeloan), for
#              comparing builds linked in different ways
#
# The load on a shared machine changes from second to second, so each round
# gives a ratio of its own and the figure to quote is the median of those:
# a busy moment then slows both programs of that round alike.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/common.sh
source "$here/common.sh"
build=$(bench_build_dir "${1:-}")
runs=${2:-200}
homeloan=${3:-$build/homeloan}
banner=$build/bench/banner_only
params=$here/startup.txt
require_built startup "$homeloan" "$banner"

per_round=20
rounds=$(((runs + per_round - 1) / per_round))

# One round: `per_round` runs of each program, taking turns run by run so
# that both see the same moments of the machine's load.  Prints the two
# totals in microseconds.  The clock is bash's own (EPOCHREALTIME without
# its decimal point): forking `date` around every run would cost more than
# the run itself.
round() {
    local i t0 t1 h=0 b=0
    for ((i = 0; i < per_round; i++)); do
        t0=${EPOCHREALTIME/[.,]/}
        "$homeloan" "$params" </dev/null >/dev/null
        t1=${EPOCHREALTIME/[.,]/}
        h=$((h + 10#$t1 - 10#$t0))
        t0=$t1
        "$banner" </dev/null >/dev/null
        t1=${EPOCHREALTIME/[.,]/}
        b=$((b + 10#$t1 - 10#$t0))
    done
    echo "$h $b"
}

echo "Start-up: $((rounds * per_round)) runs each, in $rounds rounds of $per_round that alternate run by run"
echo "  full run:    $homeloan $params ($(stat -c %s "$homeloan") bytes)"
echo "  banner only: $banner"
# One unmeasured round brings both programs and their libraries into the
# page cache.
round >/dev/null

h_times=() b_times=() ratios=()
for ((r = 1; r <= rounds; r++)); do
    read -r h b < <(round)
    h_times+=("$h") b_times+=("$b")
    ratio=$(awk -v h="$h" -v b="$b" 'BEGIN { printf "%.3f", h / b }')
    ratios+=("$ratio")
    awk -v r=$r -v h="$h" -v b="$b" -v q="$ratio" -v n=$per_round 'BEGIN {
        printf "  round %2d: full run %.3f ms, banner only %.3f ms, ratio %.2f\n", r, h / n / 1e3, b / n / 1e3, q
    }'
done

h_median=$(printf '%s\n' "${h_times[@]}" | median)
b_median=$(printf '%s\n' "${b_times[@]}" | median)
r_median=$(printf '%s\n' "${ratios[@]}" | median)
r_min=$(printf '%s\n' "${ratios[@]}" | sort -g | head -n 1)
r_max=$(printf '%s\n' "${ratios[@]}" | sort -g | tail -n 1)
awk -v h="$h_median" -v b="$b_median" -v q="$r_median" -v lo="$r_min" -v hi="$r_max" -v n=$per_round 'BEGIN {
    printf "  median full run:    %.3f ms per run\n", h / n / 1e3
    printf "  median banner only: %.3f ms per run\n", b / n / 1e3
    printf "  median ratio (full run / banner only): %.2f (rounds %.2f to %.2f)\n", q, lo, hi
}'
