// Time per solve for each of the four computations, over the same sweep of
// loans as the accuracy test, and how many evaluations the rate solve takes:
// the mean and the most over the sweep.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "loan_sweep.h"
#include "solver.h"

namespace {

using loan_sweep::kAmounts;
using loan_sweep::kMonths;
using loan_sweep::kRates;

// One loan of the sweep with all four amounts known; annual is in percent a year, as the parameter
// slots hold it.
struct Loan {
    double a, annual, n, p;
};

// The payment follows from the other three, so whichever amount is left out later, the rest
// describe a loan that exists. PaymentFor takes a monthly fraction: 6 % a year goes in as 0.005.
std::vector<Loan> Sweep() {
    std::vector<Loan> loans;
    for (double a : kAmounts)
        for (double annual : kRates)
            for (double n : kMonths)
                loans.push_back({a, annual, n, homeloan::PaymentFor(a, annual / 100.0 / 12.0, n)});
    return loans;
}

// Parameter sets with every amount given but `missing`.
std::vector<homeloan::ParamSet> Problems(int missing) {
    std::vector<homeloan::ParamSet> sets;
    for (const Loan& loan : Sweep()) {
        homeloan::ParamSet params;
        // Indexed by slot below, so the order here must be that of the slot constants.
        double values[] = {loan.a, loan.annual, loan.n, loan.p};
        for (int s = 0; s < homeloan::kAmountSlots; ++s) {
            params.Value[s] = s == missing ? 0.0 : values[s];
            params.Spec[s] = s == missing ? 0 : 1;
        }
        sets.push_back(params);
    }
    return sets;
}

void SolveSweep(benchmark::State& state, int missing) {
    const std::vector<homeloan::ParamSet> problems = Problems(missing);
    std::ostream discard(nullptr);  // the months warning goes nowhere
    for (auto _ : state) {
        for (const homeloan::ParamSet& problem : problems) {
            // Solve writes its answer into the set, so each solve needs a fresh copy; the copying
            // is part of the time measured.
            homeloan::ParamSet params = problem;
            homeloan::RunState run;
            benchmark::DoNotOptimize(homeloan::Solve(params, run, discard));
            benchmark::DoNotOptimize(params.Value[missing]);
        }
    }
    state.counters["solves"] = static_cast<double>(problems.size());
    // Problems times iterations over the elapsed time, inverted: 500 problems in 10 iterations
    // taking 1 s give 0.2 ms.
    state.counters["time_per_solve"] = benchmark::Counter(
        static_cast<double>(problems.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SolvePayment(benchmark::State& state) { SolveSweep(state, homeloan::kPayment); }
void BM_SolveAmount(benchmark::State& state) { SolveSweep(state, homeloan::kAmount); }
// The slot, not the sweep's list of terms that the unqualified kMonths names.
void BM_SolveMonths(benchmark::State& state) { SolveSweep(state, homeloan::kMonths); }

void BM_SolveInterest(benchmark::State& state) {
    SolveSweep(state, homeloan::kInterest);
    long total = 0;
    int most = 0;
    int solved = 0;
    // A second pass after the timed loop, so that counting adds nothing to the time.
    for (const Loan& loan : Sweep()) {
        homeloan::RateSolution sol = homeloan::SolveMonthlyRate(loan.a, loan.n, loan.p);
        // A failed solve enters neither the mean nor the maximum; rate_solved below solves shows
        // that some failed.
        if (!sol.ok)
            continue;
        total += sol.iterations;
        most = std::max(most, sol.iterations);
        ++solved;
    }
    state.counters["rate_solved"] = solved;
    state.counters["iterations_mean"] = solved != 0 ? static_cast<double>(total) / solved : 0.0;
    state.counters["iterations_max"] = most;
}

BENCHMARK(BM_SolvePayment);
BENCHMARK(BM_SolveAmount);
BENCHMARK(BM_SolveInterest);
BENCHMARK(BM_SolveMonths);

}  // namespace
