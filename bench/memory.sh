#!/usr/bin/env bash
# Flat memory: the peak resident set of homeloan writing a 1,000-row
# schedule and a 10,000,000-row one to /dev/null.  The schedule is written
# in fixed blocks, so the two peaks should lie within 1 % of each other.
# The script prints both figures and the difference; it never fails on them.
#
# The peak comes from GNU time (/usr/bin/time -f %M, the Debian 'time'
# package) when it is there, and otherwise from getrusage() in a small C
# wrapper compiled on the spot.  The script says which one it used.
# Address-space randomisation alone moves the peak by a few hundred KiB
# from run to run, so the runs go through "setarch -R" where it exists.
#
# Usage: bench/memory.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR  the folder built with -DHOMELOAN_BENCH=ON (default build-bench)
#   RUNS       runs of each size; the median peak is reported (default 5)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/common.sh
source "$here/common.sh"
build=$(bench_build_dir "${1:-}")
runs=${2:-5}
homeloan=$build/homeloan
require_built memory "$homeloan"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same loan as the throughput run, at two lengths.  The start date is
# given, so nothing is asked.
loan_file() {
    printf 'MORTGAGE=250000\nINTEREST=4.25\nMONTHS=%s\nSTARTMONTH=June\nSTARTYEAR=1998\n' "$1" \
        >"$work/months-$1.txt"
}
loan_file 1000
loan_file 10000000

if /usr/bin/time --version 2>&1 | grep -q GNU; then
    method="GNU time (/usr/bin/time -f %M)"
    peak_kib() {
        /usr/bin/time -f %M -o "$work/peak" "$@" </dev/null >/dev/null
        cat "$work/peak"
    }
else
    # getrusage(RUSAGE_CHILDREN) gives the largest peak of the waited-for
    # children, here the one program run.
    cat >"$work/maxrss.c" <<'C'
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
int main(int argc, char *argv[]) {
    if (argc < 2) return 2;
    pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) { execvp(argv[1], argv + 1); _exit(127); }
    int status = 0;
    waitpid(pid, &status, 0);
    struct rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    fprintf(stderr, "%ld\n", usage.ru_maxrss);
    return 0;
}
C
    cc -O2 -o "$work/maxrss" "$work/maxrss.c"
    method="getrusage(RUSAGE_CHILDREN) through a small C wrapper"
    peak_kib() { "$work/maxrss" "$@" </dev/null 2>&1 >/dev/null | tail -n 1; }
fi

fixed=()
if setarch -R true 2>/dev/null; then
    fixed=(setarch -R)
    method="$method, address randomisation off (setarch -R)"
fi


echo "Flat memory: peak resident set, median of $runs runs, measured with $method"
declare -A peak
for rows in 1000 10000000; do
    values=()
    for ((i = 1; i <= runs; i++)); do
        values+=("$(peak_kib "${fixed[@]}" "$homeloan" "$work/months-$rows.txt" -s)")
    done
    peak[$rows]=$(printf '%s\n' "${values[@]}" | median)
    printf '  %10s rows: %s KiB   (runs: %s)\n' "$rows" "${peak[$rows]}" "${values[*]}"
done
awk -v small="${peak[1000]}" -v big="${peak[10000000]}" 'BEGIN {
    d = (big - small) / small * 100
    printf "  difference: %+.2f %% (target: within 1 %%)\n", d
}'
