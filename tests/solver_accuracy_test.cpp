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
#include "solver.h"

namespace {

__extension__ typedef __float128 Quad;

constexpr double kUlp = DBL_EPSILON;  // one unit in the last place, relative

// --- Reference arithmetic in 113 bits -------------------------------------

Quad Abs(Quad x) { return x < 0 ? -x : x; }

// Whether x is finite as a quad, and as a double.
bool QuadFinite(Quad x) { return x - x == 0; }
bool Finite(Quad x) { return std::isfinite(static_cast<double>(x)); }

Quad PowInt(Quad x, unsigned long k) {
    Quad result = 1;
    while (k != 0) {
        if (k & 1)
            result *= x;
        x *= x;
        k >>= 1;
    }
    return result;
}

// 2^k, exactly, for any k the type can hold; 0 or infinity past that.
Quad Pow2(long k) { return k >= 0 ? PowInt(2, k) : 1 / PowInt(2, -k); }

// atanh(z) - z = z^3 / 3 + z^5 / 5 + ..., for |z| <= 1/3.
Quad AtanhTail(Quad z) {
    Quad z2 = z * z;
    Quad power = z;
    Quad sum = 0;
    for (int k = 3; k < 400; k += 2) {
        power *= z2;
        Quad term = power / k;
        sum += term;
        if (Abs(term) <= Abs(sum) * 1e-36)
            break;
    }
    return sum;
}

Quad Atanh(Quad z) { return z + AtanhTail(z); }

const Quad kLn2 = 2 * Atanh(Quad(1) / 3);

// ln(x) for x > 0: split off a power of two, then the atanh series.
Quad Log(Quad x) {
    if (x == 0)
        return static_cast<Quad>(-HUGE_VAL);
    if (!QuadFinite(x))
        return x;
    const Quad two_1000 = Pow2(1000);
    long e = 0;
    while (x > two_1000) {
        x /= two_1000;
        e += 1000;
    }
    while (x < 1 / two_1000) {
        x *= two_1000;
        e -= 1000;
    }
    int e2 = 0;
    std::frexp(static_cast<double>(x), &e2);
    x *= Pow2(-e2);
    e += e2;
    if (x < Quad(0.70710678118654752)) {
        x *= 2;
        --e;
    }
    return e * kLn2 + 2 * Atanh((x - 1) / (x + 1));
}

// ln(1 + r) for r > -1, as 2 atanh(r / (2 + r)) near zero so that small r
// keep every digit.
Quad Log1p(Quad r) {
    if (Abs(r) < Quad(0.25))
        return 2 * Atanh(r / (2 + r));
    return Log(1 + r);
}

// r - ln(1 + r), which is about r^2 / 2 near zero: r - 2 atanh(z) with
// z = r / (2 + r) is r^2 / (2 + r) - 2 (atanh(z) - z).
Quad LogTail(Quad r) {
    if (Abs(r) < Quad(0.25))
        return r * r / (2 + r) - 2 * AtanhTail(r / (2 + r));
    return r - Log1p(r);
}

// e^y: y = k ln 2 + s with |s| <= ln 2 / 2, then the Taylor series of e^s.
Quad Exp(Quad y) {
    if (y > 11500)
        return static_cast<Quad>(HUGE_VAL);
    if (y < -11500)
        return 0;
    long k = std::lround(static_cast<double>(y / kLn2));
    Quad s = y - k * kLn2;
    Quad term = 1;
    Quad sum = 1;
    for (int i = 1; i < 100; ++i) {
        term *= s / i;
        sum += term;
        if (Abs(term) <= sum * 1e-36)
            break;
    }
    return sum * Pow2(k);
}

Quad ExpTail(Quad y);

// e^y - 1, by the series near zero.
Quad Expm1(Quad y) { return Abs(y) >= Quad(0.5) ? Exp(y) - 1 : y + ExpTail(y); }

// e^y - 1 - y, by the series near zero.
Quad ExpTail(Quad y) {
    if (Abs(y) >= Quad(0.5))
        return Exp(y) - 1 - y;
    Quad term = y * y / 2;
    Quad sum = term;
    for (int i = 3; i < 100; ++i) {
        term *= y / i;
        sum += term;
        if (Abs(term) <= Abs(sum) * 1e-36)
            break;
    }
    return sum;
}

// 1 - (1 + r)^-n for any n > 0.  Past the range of the type (1 + r)^-n
// becomes infinite or zero, which gives the right limits.
Quad PaidFraction(Quad r, Quad n) { return -Expm1(-n * Log1p(r)); }

Quad Payment(Quad a, Quad r, Quad n) {
    if (r == 0)
        return a / n;
    return a * r / PaidFraction(r, n);
}

Quad Amount(Quad p, Quad r, Quad n) {
    // Payments of 0 repay nothing, even where (1 + r)^-n is infinite.
    if (p == 0)
        return 0;
    if (r == 0)
        return p * n;
    return p * PaidFraction(r, n) / r;
}

// The exact number of months for amount a, monthly rate r and payment p,
// where a * r < p.
Quad Months(double a, double r, double p) {
    if (r == 0)
        return Quad(a) / p;
    Quad due = Quad(a) * r;  // exact: 53 + 53 bits fit in 113
    return Log(p / (p - due)) / Log1p(r);
}

// The monthly rate at which n payments of p repay a > 0, by bisection on
// the rate.  The payments' share n p / a rises with the rate, from 0 at
// r = -1 through 1 at r = 0.  Near a share of 1 the comparison is made on
// the excess over 1, n r / d - 1 = (n (r - ln(1 + r)) + e^-y - 1 + y) / d
// with y = n ln(1 + r) and d = 1 - e^-y, whose parts do not cancel.
Quad RateByBisection(double a, double n, double p) {
    const Quad share = Quad(p) * n / a;
    const Quad excess = (Quad(p) * n - a) / a;  // p n exact, one rounding
    if (excess == 0)
        return 0;
    const bool near_one = Abs(excess) <= Quad(0.5);
    auto above = [&](Quad r) {
        Quad y = n * Log1p(r);
        Quad paid = -Expm1(-y);
        if (!QuadFinite(paid))
            return false;  // nothing is paid at all
        if (near_one)
            return (n * LogTail(r) + ExpTail(-y)) / paid > excess;
        return n * r / paid > share;
    };
    // The payment per unit is at least r, so the rate is below p / a.
    const Quad tiny = Pow2(-13000);
    Quad lo = excess > 0 ? tiny : Quad(-1);
    Quad hi = excess > 0 ? share / n + 1 : -tiny;
    for (int i = 0; i < 1000; ++i) {
        Quad mid = lo + (hi - lo) / 2;
        // Far apart on one side of zero: halve the exponent gap first.
        if ((lo > 0 && hi > 4 * lo) || (hi < 0 && lo < 4 * hi)) {
            int e_lo = 0;
            int e_hi = 0;
            std::frexp(static_cast<long double>(Abs(lo)), &e_lo);
            std::frexp(static_cast<long double>(Abs(hi)), &e_hi);
            Quad geometric = Pow2((e_lo + e_hi) / 2);
            mid = lo > 0 ? geometric : -geometric;
            if (!(mid > lo && mid < hi))
                mid = lo + (hi - lo) / 2;
        }
        if (mid == lo || mid == hi)
            break;
        if (above(mid))
            hi = mid;
        else
            lo = mid;
    }
    return lo + (hi - lo) / 2;
}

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
                if (a * r >= p) {
                    // The payment rounded down onto the interest.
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
