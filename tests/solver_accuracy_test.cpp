// Accuracy of the solver over the whole range the program accepts, against
// references worked out here in 113-bit binary floating point by other
// means: logarithms by the atanh series, exponentials by range reduction
// and the Taylor series, and the rate by plain bisection on the rate itself.
// The solver works in long double through the C library's log1p and expm1
// and solves for ln(1 + r) by a safeguarded Newton method.
//
// Each check prints the worst error it saw in each region of the sweep, so
// a change that costs digits shows up before it costs a test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "loan_sweep.h"
#include "quad_reference.h"
#include "solver.h"

#ifdef HOMELOAN_QUAD_REFERENCE

namespace {

using namespace quad_reference;

constexpr double kUlp = DBL_EPSILON;  // one unit in the last place, relative

// Relative error, measured against the smallest normal double for results
// that underflow.
double RelError(double actual, Quad expected) {
    Quad scale = Abs(expected) > DBL_MIN ? Abs(expected) : Quad(DBL_MIN);
    return static_cast<double>(Abs(Quad(actual) - expected) / scale);
}

// --- The sweep --------------------------------------------------------------

// Amounts from a cent to 1e15, annual rates from -99 % to 1000 % with
// both sides of zero, and terms from a thousandth of a month to ten
// million months, whole and fractional.
using loan_sweep::kAmounts;
using loan_sweep::kMonths;
using loan_sweep::kRates;

double MonthlyRate(double annual) { return annual / 100.0 / 12.0; }

// The regions the worst errors are told for.  A loan is in one of the
// first three and in any of the others that fit.
enum Region { kShort, kMedium, kLong, kNearZero, kNegative, kHigh, kRegions };
const char* const kRegionNames[kRegions] = {"under 1 month",    "1 to 1000 months",
                                            "over 1000 months", "rate near zero",
                                            "negative rate",    "over 100 % a year"};

unsigned RegionsOf(double n, double monthly) {
    unsigned regions = n < 1 ? 1U << kShort : n <= 1000 ? 1U << kMedium : 1U << kLong;
    if (std::fabs(monthly) < 1e-9)
        regions |= 1U << kNearZero;
    if (monthly < 0)
        regions |= 1U << kNegative;
    if (monthly > 100.0 / 1200.0)
        regions |= 1U << kHigh;
    return regions;
}

std::string Where(double a, double annual, double n, double p) {
    std::ostringstream s;
    s.precision(17);
    s << "amount " << a << ", " << annual << " %, " << n << " months, payment " << p;
    return s.str();
}

// The largest error seen in each region, and where.
struct Tally {
    double error[kRegions] = {};
    std::string where[kRegions];
    int count[kRegions] = {};

    void Note(unsigned regions, double e, const std::string& at) {
        for (int k = 0; k < kRegions; ++k) {
            if ((regions & (1U << k)) == 0)
                continue;
            ++count[k];
            if (e > error[k] || e != e) {
                error[k] = e;
                where[k] = at;
            }
        }
    }

    void Print(const char* what) const {
        std::printf("%s:\n", what);
        for (int k = 0; k < kRegions; ++k)
            std::printf("  %-18s %6d loans, worst %.3g (%.2f ulp)  %s\n", kRegionNames[k], count[k],
                        error[k], error[k] / kUlp, where[k].c_str());
    }
};

struct Solved {
    homeloan::ParamSet params;
    homeloan::RunState run;
    homeloan::SolveOutcome outcome;
};

Solved SolveFor(int missing, double a, double annual, double n, double p) {
    Solved r{};
    double values[] = {a, annual, n, p};
    for (int s = 0; s < homeloan::kAmountSlots; ++s) {
        r.params.Value[s] = s == missing ? 0.0 : values[s];
        r.params.Spec[s] = s == missing ? 0 : 1;
    }
    std::ostringstream out;
    r.outcome = homeloan::Solve(r.params, r.run, out);
    return r;
}

// --- The three closed forms -----------------------------------------------

// The payment and the amount are a few roundings from exact, except where
// (1 + r)^-n is so large that a rounding of n ln(1 + r) in the last place
// of a long double moves it: that adds |n ln(1 + r)| long double units.
double ClosedFormBound(double r, double n) {
    double y = std::fabs(static_cast<double>(n * Log1p(r)));
    return 2 * kUlp + y * std::numeric_limits<long double>::epsilon();
}

TEST(SolverAccuracy, Payment) {
    Tally tally;
    for (double a : kAmounts)
        for (double annual : kRates)
            for (double n : kMonths) {
                const double r = MonthlyRate(annual);
                std::string at = Where(a, annual, n, 0);
                Quad expected = Payment(a, r, n);
                ASSERT_TRUE(Finite(expected)) << at;
                Solved run = SolveFor(homeloan::kPayment, a, annual, n, 0);
                ASSERT_EQ(run.outcome, homeloan::SolveOutcome::kSolved) << at;
                double e = RelError(run.params.Value[homeloan::kPayment], expected);
                EXPECT_LE(e, ClosedFormBound(r, n)) << at;
                tally.Note(RegionsOf(n, r), e, at);
            }
    tally.Print("payment: worst relative error");
}

TEST(SolverAccuracy, Amount) {
    Tally tally;
    int overflows = 0;
    for (double a : kAmounts)
        for (double annual : kRates)
            for (double n : kMonths) {
                const double r = MonthlyRate(annual);
                auto p = static_cast<double>(Payment(a, r, n));
                std::string at = Where(a, annual, n, p);
                Quad expected = Amount(p, r, n);
                Solved run = SolveFor(homeloan::kAmount, 0, annual, n, p);
                if (!Finite(expected)) {
                    EXPECT_EQ(run.outcome, homeloan::SolveOutcome::kNoSolution) << at;
                    ++overflows;
                    continue;
                }
                ASSERT_EQ(run.outcome, homeloan::SolveOutcome::kSolved) << at;
                double e = RelError(run.params.Value[homeloan::kAmount], expected);
                EXPECT_LE(e, ClosedFormBound(r, n)) << at;
                tally.Note(RegionsOf(n, r), e, at);
            }
    tally.Print("amount: worst relative error");
    std::printf("amount: %d overflows reported as no solution\n", overflows);
}

// The month count from a payment made for n months is n again (rounded up
// when n is not whole), wherever the payment as a double still pins the
// count down to 1e-10; and the unrounded count is right to the few units
// its condition allows.
TEST(SolverAccuracy, Months) {
    Tally tally;
    int round_trips = 0;
    for (double a : kAmounts)
        for (double annual : kRates)
            for (double n : kMonths) {
                const double r = MonthlyRate(annual);
                auto p = static_cast<double>(Payment(a, r, n));
                std::string at = Where(a, annual, n, p);
                Solved run = SolveFor(homeloan::kMonths, a, annual, 0, p);
                if (Quad(a) * r >= Quad(p)) {
                    // The payment rounded down onto the interest, exactly
                    // as held: a hair above it still repays the loan.
                    EXPECT_EQ(run.outcome, homeloan::SolveOutcome::kNeverPaidOff) << at;
                    continue;
                }
                Quad exact = Months(a, r, p);
                if (!Finite(exact)) {
                    EXPECT_EQ(run.outcome, homeloan::SolveOutcome::kNoSolution) << at;
                    continue;
                }
                ASSERT_EQ(run.outcome, homeloan::SolveOutcome::kSolved) << at;
                if (Abs(exact - n) <= Quad(1e-10) * n) {
                    // A count a hair above a whole n is n only while the n
                    // payments leave less than half a cent, which prints
                    // 0.00: the payment as a double may fall short by more
                    // once it is large.
                    double expected = std::ceil(n);
                    if (exact > n && n == std::floor(n)) {
                        Quad left = r == 0 ? Quad(a) - Quad(p) * n
                                           : -Quad(p) * Expm1(-(exact - n) * Log1p(r)) / r;
                        if (!(Abs(left) < Quad(0.004999999999999995)))
                            expected = n + 1;
                    }
                    EXPECT_EQ(run.params.Value[homeloan::kMonths], expected) << at;
                    ++round_trips;
                }
                // Relative change of the count per relative change of a
                // figure: the payment's share that goes to interest and
                // the rate both enter through a logarithm.
                double cond = r == 0
                                  ? 1
                                  : static_cast<double>((Abs(Quad(a) * r / (p - Quad(a) * r)) + 1) /
                                                        Abs(Log1p(r) * exact));
                if (cond < 1e6) {
                    double e = RelError(homeloan::MonthsFor(a, r, p), exact);
                    EXPECT_LE(e, (2 + cond) * kUlp) << at << ", condition " << cond;
                    tally.Note(RegionsOf(n, r), e, at);
                }
            }
    tally.Print("months (unrounded): worst relative error");
    std::printf("months: %d round trips give the term back\n", round_trips);
}

// --- The rate ---------------------------------------------------------------

struct RateLoan {
    double a, annual, n, p;
};

// Every loan of the sweep with its payment rounded to a double, then
// payments a few units either side of a / n, whose rates are zero or
// within rounding of it.  Single loans whose rate is below 1e-16 are rows
// of the solver's unit table of rates.
std::vector<RateLoan> RateSweep() {
    std::vector<RateLoan> loans;
    for (double a : kAmounts)
        for (double annual : kRates)
            for (double n : kMonths)
                loans.push_back(
                    {a, annual, n, static_cast<double>(Payment(a, MonthlyRate(annual), n))});
    for (double a : {1.0, 1000.0, 123456.78, 1e15})
        for (double n : {0.001, 0.5, 1.0, 3.0, 12.5, 360.0, 1e7}) {
            double p = a / n;
            for (int k = 0; k < 3; ++k) {
                loans.push_back({a, 0, n, p});
                loans.push_back({a, 0, n, std::nextafter(p, 0.0)});
                p = std::nextafter(p, HUGE_VAL);
            }
        }
    return loans;
}

// How much the payment moves, relatively, for a relative change of the
// rate, found from the reference by a central difference.
double Elasticity(double a, Quad r, double n) {
    Quad h = Abs(r) * Quad(1e-20);
    if (h == 0)
        return 0;
    Quad slope = (Payment(a, r + h, n) - Payment(a, r - h, n)) / (2 * h);
    return static_cast<double>(Abs(slope * r / Payment(a, r, n)));
}

// The rate is checked against the exact root for the payment as given, by
// its sign, and by the payment it gives back; the solve must take at most
// six evaluations on every loan whose rate it finds.
TEST(SolverAccuracy, Rate) {
    Tally vs_root;
    Tally payment_back;
    int unsolvable = 0;
    int solves = 0;
    long evaluations = 0;
    int most = 0;
    std::string most_at;
    int histogram[homeloan::kMaxRateEvaluations + 1] = {};
    for (const RateLoan& loan : RateSweep()) {
        const double a = loan.a;
        const double n = loan.n;
        const double p = loan.p;
        std::string at = Where(a, loan.annual, n, p);
        homeloan::RateSolution sol = homeloan::SolveMonthlyRate(a, n, p);
        Solved run = SolveFor(homeloan::kInterest, a, 0, n, p);
        if (!(p > 0)) {
            // The payment underflowed: no rate repays the loan.
            EXPECT_FALSE(sol.ok) << at;
            EXPECT_EQ(run.outcome, homeloan::SolveOutcome::kNoSolution) << at;
            ++unsolvable;
            continue;
        }
        ++solves;
        evaluations += sol.iterations;
        ++histogram[std::min(sol.iterations, homeloan::kMaxRateEvaluations)];
        if (sol.iterations > most) {
            most = sol.iterations;
            most_at = at;
        }
        ASSERT_TRUE(sol.ok) << at;
        ASSERT_EQ(run.outcome, homeloan::SolveOutcome::kSolved) << at;
        const double r = run.run.MonthYield;
        EXPECT_EQ(r, sol.rate) << at;

        const Quad root = RateByBisection(a, n, p);
        // The yearly percentage stored is 1200 times a rate within two
        // units of the root, rounded once more.
        EXPECT_LE(RelError(run.params.Value[homeloan::kInterest], 1200 * root), 3 * kUlp) << at;
        if (root == 0) {
            EXPECT_EQ(r, 0.0) << at;
            EXPECT_FALSE(std::signbit(r)) << at << ": -0 would print as -0.00";
        } else {
            EXPECT_EQ(std::signbit(r), root < 0) << at;
        }
        const unsigned regions = RegionsOf(n, static_cast<double>(root));
        double e = RelError(r, root);
        EXPECT_LE(e, 2 * kUlp) << at;
        vs_root.Note(regions, e, at);

        // Back at the solved rate the payment can be off by no more than
        // the rate's own rounding moves it, plus the closed form's error.
        double eb = RelError(homeloan::PaymentFor(a, r, n), Quad(p));
        double allowed = 2 * kUlp * Elasticity(a, root, n) + ClosedFormBound(r, n);
        EXPECT_LE(eb, allowed) << at;
        payment_back.Note(regions, eb, at);
    }
    // Newton's method from the proper side of the root settles in a few
    // steps; more than six on this sweep means a wrong slope, start or bound.
    EXPECT_LE(most, 6) << most_at;
    vs_root.Print("rate: worst relative error against the exact root");
    payment_back.Print("rate: payment at the solved rate, worst relative error");
    std::printf("rate: %d solves, evaluations mean %.2f, max %d (%s)\n", solves,
                static_cast<double>(evaluations) / solves, most, most_at.c_str());
    std::printf("rate: solves by evaluations:");
    for (int k = 0; k <= homeloan::kMaxRateEvaluations; ++k)
        if (histogram[k] != 0)
            std::printf(" %d: %d", k, histogram[k]);
    std::printf("\n");
    std::printf("rate: %d payments underflowed and were reported unsolvable\n", unsolvable);
}

// The references themselves, against values worked out in 60 digits and
// written as the sum of two doubles.
TEST(SolverAccuracy, ReferencesAgreeWithDecimalWork) {
    auto two = [](double hi, double lo) { return Quad(hi) + lo; };
    auto rel = [](Quad x, Quad y) { return static_cast<double>(Abs(x - y) / Abs(y)); };
    EXPECT_LE(rel(kLn2, two(0.6931471805599453, 2.3190468138462996e-17)), 1e-30);
    EXPECT_LE(rel(Log(10), two(2.302585092994046, -2.1707562233822494e-16)), 1e-30);
    EXPECT_LE(rel(Payment(100000, 0.00625, 360), two(699.2145085527792, 4.80581273873692e-14)),
              1e-27);
    EXPECT_LE(rel(Months(100000, 7.5 / 100.0 / 12.0, 699.21),
                  two(360.0087157778514, 2.6666379740615725e-14)),
              1e-27);
    EXPECT_LE(rel(RateByBisection(100000, 360, 699.21),
                  two(0.006249945131507128, -9.928002387211002e-21)),
              1e-27);
    EXPECT_LE(rel(Exp(12.25), two(208981.28886971297, -5.913889082201693e-12)), 1e-30);
    EXPECT_LE(rel(Exp(-70.25), two(3.0960833673866636e-31, 1.9078910188130807e-47)), 1e-30);
    // Terms that are not whole months.
    EXPECT_LE(rel(Payment(100000, 7.5 / 100.0 / 12.0, 12.5),
                  two(8341.529976877211, -5.297764453555273e-14)),
              1e-27);
    EXPECT_LE(rel(Payment(1000, -99 / 100.0 / 12.0, 0.001),
                  two(958116.8676658834, 4.531936291038841e-11)),
              1e-27);
    EXPECT_LE(
        rel(RateByBisection(1000, 0.5, 2100), two(0.06702902832441084, -1.5704496627112931e-18)),
        1e-27);
    // A rate of 2.5e-17 less 2.08e-34: p n - a is 0.5 of 1e16.
    EXPECT_LE(
        rel(RateByBisection(1e16, 3, 3333333333333333.5), two(2.5e-17, 3.1422199856580157e-34)),
        1e-27);
}

}  // namespace

#else

TEST(SolverAccuracy, NeedsA113BitReference) {
    GTEST_SKIP() << "this compiler has neither __float128 nor a 113-bit long double, so there "
                    "is no reference to check the solver against";
}

#endif
