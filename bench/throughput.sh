#!/usr/bin/env bash
# Schedule throughput: homeloan writing a 1,000,000-row schedule to
# /dev/null against the plain C printf program writing the same rows.
# The two alternate so that a busy neighbour slows both alike; the script
# prints every time, the medians and the median of the per-round ratios,
# for wall-clock time and for CPU time.
#
# Usage: bench/throughput.sh [BUILD_DIR] [ROUNDS]
#   BUILD_DIR  the folder built with -DHOMELOAN_BENCH=ON (default build-bench)
#   ROUNDS     runs of each program (default 5)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/common.sh
source "$here/common.sh"
build=$(bench_build_dir "${1:-}")
rounds=${2:-5}
homeloan=$build/homeloan
baseline=$build/bench/baseline_schedule
params=$here/million.txt
require_built throughput "$homeloan" "$baseline"

# The baseline takes the loan from its arguments; read them from the same
# parameter file so that both programs always write the same schedule.
value() { awk -F= -v key="$1" 'toupper($1) == key { gsub(/[ $]/, "", $2); print $2 }' "$params"; }
month_index() {
    local name
    name=$(value STARTMONTH | cut -c1-3 | tr '[:upper:]' '[:lower:]')
    local i=0
    for m in jan feb mar apr may jun jul aug sep oct nov dec; do
        [[ $m == "$name" ]] && { echo $i; return; }
        i=$((i + 1))
    done
    echo "throughput: bad STARTMONTH in $params" >&2
    exit 1
}
loan=("$(value MORTGAGE)" "$(value INTEREST)" "$(value MONTHS)" "$(month_index)" "$(value STARTYEAR)")

# Wall-clock and CPU (user + system) seconds of one run.  On a machine
# that others are using too the CPU time is the steadier of the two.
timed() {
    local TIMEFORMAT='%3R %3U %3S' times
    times=$({ time "$@" </dev/null >/dev/null 2>/dev/null; } 2>&1)
    awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$times"
}

echo "Schedule throughput: ${loan[2]} rows to /dev/null, $rounds runs each, alternating"
echo "  homeloan: $homeloan $params -s"
echo "  baseline: $baseline ${loan[*]}"
wall_ratios=() cpu_ratios=() h_wall=() b_wall=() h_cpu=() b_cpu=()
for ((i = 1; i <= rounds; i++)); do
    read -r hw hc < <(timed "$homeloan" "$params" -s)
    read -r bw bc < <(timed "$baseline" "${loan[@]}")
    wr=$(awk -v h="$hw" -v b="$bw" 'BEGIN { printf "%.2f", b / h }')
    cr=$(awk -v h="$hc" -v b="$bc" 'BEGIN { printf "%.2f", b / (h > 0 ? h : 0.001) }')
    printf '  round %d: homeloan %s s (cpu %s s), printf baseline %s s (cpu %s s), ratio %s (cpu %s)\n' \
        "$i" "$hw" "$hc" "$bw" "$bc" "$wr" "$cr"
    h_wall+=("$hw") b_wall+=("$bw") h_cpu+=("$hc") b_cpu+=("$bc")
    wall_ratios+=("$wr") cpu_ratios+=("$cr")
done
list_median() { printf '%s\n' "$@" | median; }
rows=${loan[2]}
awk -v h="$(list_median "${h_wall[@]}")" -v b="$(list_median "${b_wall[@]}")" -v n="$rows" 'BEGIN {
    printf "  median wall clock: homeloan %.3f s (%.1f million rows/s), baseline %.3f s (%.1f million rows/s)\n",
        h, n / h / 1e6, b, n / b / 1e6
}'
awk -v h="$(list_median "${h_cpu[@]}")" -v b="$(list_median "${b_cpu[@]}")" 'BEGIN {
    printf "  median cpu time:   homeloan %.3f s, baseline %.3f s\n", h, b
}'
echo "  median ratio, wall clock (baseline / homeloan): $(list_median "${wall_ratios[@]}") (target: at least 5)"
echo "  median ratio, cpu time   (baseline / homeloan): $(list_median "${cpu_ratios[@]}")"
