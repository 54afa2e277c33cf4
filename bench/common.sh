# shellcheck shell=bash
# Helpers shared by the benchmark scripts in this folder; sourced, not run.

# The build folder: the given one, or build-bench beside this folder.
bench_build_dir() { (cd "${1:-$(dirname "${BASH_SOURCE[0]}")/../build-bench}" && pwd); }

# Stops the script, naming it, unless every program given is built.
require_built() {
    local script=$1 program
    shift
    for program in "$@"; do
        [[ -x $program ]] || { echo "$script: $program is not built" >&2; exit 1; }
    done
}

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
