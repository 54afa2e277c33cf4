// Time per schedule row for a few loans, the payment solved first: an
// ordinary mortgage, and loans whose figures lie a hair from a midpoint
// between two doubles, where the exact arithmetic has the most to do.
#include <benchmark/benchmark.h>

#include <ostream>
#include <streambuf>

#include "homeloan.h"
#include "schedule.h"
#include "solver.h"

namespace {

// Takes every row and keeps none: a stream without a buffer fails at its
// first write, and the schedule stops there.
class Discard : public std::streambuf {
  protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void Schedule(benchmark::State& state, double amount, double annual, double months) {
    homeloan::ParamSet loan;
    loan.Value[homeloan::kAmount] = amount;
    loan.Value[homeloan::kInterest] = annual;
    loan.Value[homeloan::kMonths] = months;
    for (int s = 0; s < homeloan::kAmountSlots; ++s)
        loan.Spec[s] = s == homeloan::kPayment ? 0 : 1;
    Discard sink;
    std::ostream discard(&sink);
    for (auto _ : state) {
        homeloan::ParamSet params = loan;
        homeloan::RunState run;
        benchmark::DoNotOptimize(homeloan::Solve(params, run, discard));
        homeloan::PrintSchedule(params, run, discard);
        benchmark::DoNotOptimize(params.Value[homeloan::kAmount]);
    }
    state.counters["time_per_row"] = benchmark::Counter(
        months, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 100,000 at 7.5 % over 30 years.
void BM_Schedule_Mortgage(benchmark::State& state) { Schedule(state, 100000, 7.5, 360); }

// 3 at 20,000 % a year: the payment is 3 r and a hair, so that every
// interest lies a hair below 3 r = 50 + 2^-48, a midpoint between two
// doubles, and every total a hair below k times it.
void BM_Schedule_InterestOnly(benchmark::State& state) { Schedule(state, 3, 20000, 67620); }

// An amount whose interest, 246,913,578,024,691 at 50 % a month, is a
// double whose text changes right below it.
void BM_Schedule_InterestOnADouble(benchmark::State& state) {
    Schedule(state, 246913578024691, 600, 20000);
}

}  // namespace

BENCHMARK(BM_Schedule_Mortgage);
BENCHMARK(BM_Schedule_InterestOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Schedule_InterestOnADouble)->Unit(benchmark::kMillisecond);
