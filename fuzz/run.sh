#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz and runs each of them for
# SECONDS seconds, one after the other, starting from seeds made from the
# files in examples/.  Prints each target's executions.  Exits non-zero when
# any target finds a crash, a leak or a hang; the input that did it is kept
# in build-fuzz/artifacts/ and named in the output.
#
#   bash fuzz/run.sh 60
set -euo pipefail
seconds=${1:?usage: fuzz/run.sh SECONDS}
cd "$(dirname "$0")/.."

build=build-fuzz
cmake -S . -B "$build" -DHOMELOAN_FUZZ=ON -DBUILD_TESTING=OFF -DHOMELOAN_BENCH=OFF \
    -DHOMELOAN_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j2 --target read_decimal_fuzz param_file_fuzz run_fuzz

# Scratch corpora under the build folder, never committed.  The seeds are
# refreshed on every run; what the fuzzer added before is kept, so local
# runs pick up where the last one stopped.
corpus=$build/corpus
artifacts=$build/artifacts
logs=$build/logs
mkdir -p "$corpus"/{read_decimal,param_file,run} "$artifacts" "$logs"

for example in examples/*; do
    [ -f "$example" ] || continue
    base=$(basename "$example")
    # Decimal reading: every value of the file as it follows the "=", and
    # every line whole.
    n=0
    while IFS= read -r line || [ -n "$line" ]; do
        n=$((n + 1))
        printf '%s' "$line" >"$corpus/read_decimal/$base-line$n"
        case $line in
        *=*) printf '%s' "${line#*=}" | sed 's/^[ $]*//' >"$corpus/read_decimal/$base-value$n" ;;
        esac
    done <"$example"
    # The parameter file reader: the file as it is.
    cp "$example" "$corpus/param_file/$base"
    # Whole runs: the file with and without a schedule, with each kind of
    # destination, and its values typed in instead.
    values=$(sed -n 's/^[A-Za-z]*[ ]*=[ $]*//p' "$example")
    { printf 'F\n'; cat "$example"; } >"$corpus/run/$base-plain"
    { printf 'F -s\n'; cat "$example"; printf '~~~\nJune\n1998\n'; } >"$corpus/run/$base-screen"
    { printf 'F -sout\n'; cat "$example"; } >"$corpus/run/$base-named"
    { printf 'F -s/\n'; cat "$example"; } >"$corpus/run/$base-nowhere"
    { printf 'F -s!\n'; cat "$example"; } >"$corpus/run/$base-full"
    { printf -- '-s\n~~~\n%s\n' "$values"; } >"$corpus/run/$base-typed"
done
# A few forms the examples do not show.
for text in 1.5e2 .5 -inf NaN 0x10 1e-310 1e999 123456789012345678909 '1,500' 2e+; do
    printf '%s' "$text" >"$corpus/read_decimal/form-$(printf '%s' "$text" | od -An -tx1 | tr -d ' \n')"
done

# Words the fuzzer would take long to guess: the keywords, month names,
# number words, switches and the run target's file end.
dict=$build/homeloan.dict
{
    for word in MORTGAGE INTEREST MONTHS PAYMENT STARTMONTH STARTYEAR \
        jan feb mar apr may jun jul aug sep oct nov dec inf infinity nan \
        = '$' ';' e+ e- -s -S -s/ -s! '~~~\x0a' '\x0d\x0a' '\x1a'; do
        printf '"%s"\n' "$word"
    done
} >"$dict"

failed=0
run_target() {
    local target=$1 dir=$2 max_len=$3
    local log=$logs/$target.log
    local status=0
    # The whole-run target caps the size of files it may write, which would
    # cut its own log short; through a pipe the log is written by cat.
    "$build/fuzz/$target" "$corpus/$dir" -max_total_time="$seconds" -max_len="$max_len" \
        -dict="$dict" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/$target-" 2>&1 | cat >"$log" || status=$?
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [ "$status" -eq 0 ]; then
        echo "$target: ${runs:-?} executions in $seconds s, no crash"
    else
        echo "$target: FAILED (status $status) after ${runs:-?} executions; log $log"
        tail -n 60 "$log"
        ls -1 "$artifacts"/"$target"-* 2>/dev/null || true
        failed=1
    fi
}

run_target read_decimal_fuzz read_decimal 1024
run_target param_file_fuzz param_file 4096
run_target run_fuzz run 4096
exit "$failed"
