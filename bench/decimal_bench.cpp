// Nanoseconds per printed number: decimal printing against snprintf("%.2f"),
// on ordinary money amounts and on values that sit near a rounding tie.
// One iteration prints one number, so the reported time is per number.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "number_text.h"

namespace {

constexpr std::size_t kCount = 4096;  // a power of two, for cheap cycling

// Schedule-like figures: balances, interest and principal of loans up to a
// few million, which carry binary noise from the arithmetic behind them.
std::vector<double> TypicalAmounts() {
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> amount(1000.0, 2'000'000.0);
    std::uniform_real_distribution<double> rate(0.5, 9.0);
    std::vector<double> values;
    while (values.size() < kCount) {
        double debt = amount(rng);
        double interest = debt * rate(rng) / 1200.0;
        values.push_back(debt);
        values.push_back(interest);
        values.push_back(std::round(debt) / 100.0);
        values.push_back(-interest);
    }
    values.resize(kCount);
    return values;
}

// Cent ties such as k/200 and the doubles a few steps either side of
// them, where a fast path has to fall back to the exact digits.
std::vector<double> NearTies() {
    std::mt19937_64 rng(2);
    std::uniform_int_distribution<long> cents(0, 200'000'000);
    std::uniform_int_distribution<int> step(-3, 3);
    std::vector<double> values;
    while (values.size() < kCount) {
        double x = (2.0 * static_cast<double>(cents(rng)) + 1.0) / 200.0;
        for (int k = step(rng); k != 0; k += k < 0 ? 1 : -1)
            x = std::nextafter(x, k < 0 ? 0.0 : 1e300);
        values.push_back(x);
    }
    return values;
}

void Ours(benchmark::State& state, const std::vector<double>& values) {
    char out[homeloan::kDecimalTextMax];
    std::size_t i = 0;
    for (auto _ : state) {
        std::size_t len = homeloan::FormatDecimal(out, values[i++ & (kCount - 1)], 2, 12);
        benchmark::DoNotOptimize(len);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}

void Snprintf(benchmark::State& state, const std::vector<double>& values) {
    char out[homeloan::kDecimalTextMax];
    std::size_t i = 0;
    for (auto _ : state) {
        int len = std::snprintf(out, sizeof out, "%12.2f", values[i++ & (kCount - 1)]);
        benchmark::DoNotOptimize(len);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}

const std::vector<double> kTypical = TypicalAmounts();
const std::vector<double> kNearTies = NearTies();

void BM_FormatDecimal_Typical(benchmark::State& state) { Ours(state, kTypical); }
void BM_Snprintf_Typical(benchmark::State& state) { Snprintf(state, kTypical); }
void BM_FormatDecimal_NearTie(benchmark::State& state) { Ours(state, kNearTies); }
void BM_Snprintf_NearTie(benchmark::State& state) { Snprintf(state, kNearTies); }

BENCHMARK(BM_FormatDecimal_Typical);
BENCHMARK(BM_Snprintf_Typical);
BENCHMARK(BM_FormatDecimal_NearTie);
BENCHMARK(BM_Snprintf_NearTie);

}  // namespace
