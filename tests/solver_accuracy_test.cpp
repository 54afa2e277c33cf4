// Accuracy of the solver over a sweep of loans, against references worked
// out here in 113-bit binary floating point by other means: integer powers
// by repeated squaring, logarithms by the atanh series, and the rate by
// plain bisection.  The solver itself works through log1p and expm1 in
// long double and solves the rate by a safeguarded Newton method.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "solver.h"

namespace {

__extension__ typedef __float128 Quad;

// The sweep: amounts from 1 to 1e9, annual rates from -5 % to 50 %
// including 0, terms from 1 to 1,000,000 months.
const double kAmounts[] = {1, 1234.56, 100000, 2.5e6, 987654321, 1e9};
const double kRates[] = {-5, -1.25, -0.1, 0, 0.1, 1, 3.3, 7.5, 12, 19.99, 33, 50};
const double kMonths[] = {1, 2, 12, 59, 360, 480, 1200, 9999, 100000, 1000000};

constexpr double kTarget = 1e-12;

double MonthlyRate(double annual) { return annual / 100.0 / 12.0; }

Quad Abs(Quad x) { return x < 0 ? -x : x; }

// Whether x is finite as a double.
bool Finite(Quad x) { return std::isfinite(static_cast<double>(x)); }

// x^n for a whole n >= 0.  Each squaring doubles the relative error so far,
// which leaves about n * 2^-113 in all: 1e-28 at a million months.
Quad PowInt(Quad x, double n) {
    auto k = static_cast<unsigned long long>(n);
    Quad result = 1;
    while (k != 0) {
        if (k & 1)
            result *= x;
        x *= x;
        k >>= 1;
    }
    return result;
}

// 1 - (1 + r)^-n.  Past the range of the type (1 + r)^n becomes infinite
// or zero, which gives the right limits 1 and -infinity.
Quad PaidFraction(Quad r, double n) { return 1 - 1 / PowInt(1 + r, n); }

Quad Payment(Quad a, Quad r, double n) {
    if (r == 0)
        return a / n;
    return a * r / PaidFraction(r, n);
}

Quad Amount(Quad p, Quad r, double n) {
    if (r == 0)
        return p * n;
    return p * PaidFraction(r, n) / r;
}

// atanh(z) / z - 1 = z^2 / 3 + z^4 / 5 + ..., for |z| <= 0.2.
Quad AtanhSeries(Quad z) {
    Quad z2 = z * z;
    Quad power = z;
    Quad sum = z;
    for (int k = 3; k < 200; k += 2) {
        power *= z2;
        Quad term = power / k;
        sum += term;
        if (Abs(term) <= Abs(sum) * 1e-36)
            break;
    }
    return sum;
}

const Quad kLn2 = 2 * AtanhSeries(Quad(1) / 3);

// ln(1 + r) for |r| < 0.25, as 2 atanh(r / (2 + r)) so that small r keep
// every digit.
Quad Log1p(Quad r) { return 2 * AtanhSeries(r / (2 + r)); }

// ln(x) for x > 0: split off a power of two, then the atanh series.
Quad Log(Quad x) {
    if (x == 0)
        return static_cast<Quad>(-HUGE_VAL);
    if (x - x != 0)
        return x;  // infinity or nan
    const Quad two_1000 = PowInt(2, 1000);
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
    x *= static_cast<Quad>(std::ldexp(1.0, -e2));
    e += e2;
    if (x < Quad(0.70710678118654752)) {
        x *= 2;
        --e;
    }
    return e * kLn2 + 2 * AtanhSeries((x - 1) / (x + 1));
}

// The exact number of months for amount a, monthly rate r and payment p,
// where a * r < p.
Quad Months(double a, double r, double p) {
    if (r == 0)
        return Quad(a) / p;
    Quad due = Quad(a) * r;  // exact: 53 + 53 bits fit in 113
    return Log(p / (p - due)) / Log1p(r);
}

// The monthly rate at which n payments of p repay a, by bisection: the
// payment per unit of amount rises with the rate, from 0 at r = -1 through
// 1/n at r = 0, and lies between r and r + 1/n for r > 0.
Quad RateByBisection(double a, double n, double p) {
    Quad b = Quad(p) / a;
    Quad lo, hi;
    if (b * n == 1)
        return 0;
    if (b * n > 1) {
        lo = 0;
        hi = b;
    } else {
        lo = -1;
        hi = 0;
    }
    for (int i = 0; i < 400; ++i) {
        Quad mid = lo + (hi - lo) / 2;
        if (mid == lo || mid == hi)
            break;
        if (mid / PaidFraction(mid, n) < b)
            lo = mid;
        else
            hi = mid;
    }
    return lo + (hi - lo) / 2;
}

// Relative error, measured against the smallest normal double for results
// that underflow.
double RelError(double actual, Quad expected) {
    Quad scale = Abs(expected) > DBL_MIN ? Abs(expected) : Quad(DBL_MIN);
    return static_cast<double>(Abs(Quad(actual) - expected) / scale);
}

// The largest error seen, and where.
struct Worst {
    double error = 0;
    std::string where;
    void Note(double e, const std::string& at) {
        if (e > error || e != e) {
            error = e;
            where = at;
        }
    }
};

std::string Where(double a, double annual, double n) {
    std::ostringstream s;
    s.precision(17);
    s << "amount " << a << ", " << annual << " %, " << n << " months";
    return s.str();
}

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

TEST(SolverAccuracy, Payment) {
    Worst worst;
    for (double a : kAmounts)
        for (double annual : kRates)
            for (double n : kMonths) {
                std::string at = Where(a, annual, n);
                Quad expected = Payment(a, MonthlyRate(annual), n);
                ASSERT_TRUE(Finite(expected)) << at;
                Solved r = SolveFor(homeloan::kPayment, a, annual, n, 0);
                ASSERT_EQ(r.outcome, homeloan::SolveOutcome::kSolved) << at;
                double e = RelError(r.params.Value[homeloan::kPayment], expected);
                EXPECT_LE(e, kTarget) << at;
                worst.Note(e, at);
            }
    std::printf("payment: max relative error %.3g (%s)\n", worst.error, worst.where.c_str());
}

TEST(SolverAccuracy, Amount) {
    Worst worst;
    int overflows = 0;
    for (double a : kAmounts)
        for (double annual : kRates)
            for (double n : kMonths) {
                std::string at = Where(a, annual, n);
                double r = MonthlyRate(annual);
                auto p = static_cast<double>(Payment(a, r, n));
                Quad expected = Amount(p, r, n);
                Solved run = SolveFor(homeloan::kAmount, 0, annual, n, p);
                if (!Finite(expected)) {
                    EXPECT_EQ(run.outcome, homeloan::SolveOutcome::kNoSolution) << at;
                    ++overflows;
                    continue;
                }
                ASSERT_EQ(run.outcome, homeloan::SolveOutcome::kSolved) << at;
                double e = RelError(run.params.Value[homeloan::kAmount], expected);
                EXPECT_LE(e, kTarget) << at;
                worst.Note(e, at);
            }
    std::printf("amount: max relative error %.3g (%s); %d overflows reported\n", worst.error,
                worst.where.c_str(), overflows);
}

// The rate is checked three ways: against the exact root for the payment
// as given (always), against the rate the payment was made from (where a
// rounding of the payment barely moves the root), and by the payment it
// gives back.
TEST(SolverAccuracy, Rate) {
    Worst vs_root, vs_chosen, payment_back, zero_rate;
    int unsolvable = 0;
    for (double a : kAmounts)
        for (double annual : kRates)
            for (double n : kMonths) {
                std::string at = Where(a, annual, n);
                const double chosen = MonthlyRate(annual);
                auto p = static_cast<double>(Payment(a, chosen, n));
                Solved run = SolveFor(homeloan::kInterest, a, 0, n, p);
                if (!(p > 0)) {
                    // The payment underflowed: no rate repays the loan.
                    EXPECT_EQ(run.outcome, homeloan::SolveOutcome::kNoSolution) << at;
                    ++unsolvable;
                    continue;
                }
                ASSERT_EQ(run.outcome, homeloan::SolveOutcome::kSolved) << at;
                const double r = run.run.MonthYield;
                EXPECT_EQ(run.params.Value[homeloan::kInterest], r * 1200.0) << at;

                Quad root = RateByBisection(a, n, p);
                if (chosen == 0) {
                    // Relative error means nothing at zero: allow 1e-12 of a
                    // percentage point in the annual rate.
                    double e = static_cast<double>(Abs(Quad(r) - root) * 1200);
                    EXPECT_LE(e, kTarget) << at;
                    zero_rate.Note(e, at);
                } else {
                    double e = RelError(r, root);
                    EXPECT_LE(e, kTarget) << at;
                    vs_root.Note(e, at);

                    // Condition: relative change of the rate per relative
                    // change of the payment.
                    Quad h = Abs(Quad(chosen)) * Quad(1e-12);
                    Quad slope = (Payment(a, chosen + h, n) - Payment(a, chosen - h, n)) / (2 * h);
                    double cond = static_cast<double>(Abs(Quad(p) / (chosen * slope)));
                    if (cond < 1e3) {
                        double ec = RelError(r, chosen);
                        EXPECT_LE(ec, kTarget) << at << ", condition " << cond;
                        vs_chosen.Note(ec, at);
                    }
                }
                double eb = RelError(p, Payment(a, r, n));
                EXPECT_LE(eb, kTarget) << at;
                payment_back.Note(eb, at);
            }
    std::printf("rate: max relative error %.3g against the exact root (%s)\n", vs_root.error,
                vs_root.where.c_str());
    std::printf("rate: max relative error %.3g against the chosen rate, well conditioned (%s)\n",
                vs_chosen.error, vs_chosen.where.c_str());
    std::printf("rate: max absolute error %.3g percentage points at rate 0 (%s)\n", zero_rate.error,
                zero_rate.where.c_str());
    std::printf("rate: payment at the solved rate, max relative error %.3g (%s)\n",
                payment_back.error, payment_back.where.c_str());
    std::printf("rate: %d payments underflowed and were reported unsolvable\n", unsolvable);
}

// The month count from a payment made for n months is n again, wherever
// the payment as a double still pins the count down to 1e-9 or better.
TEST(SolverAccuracy, Months) {
    Worst unrounded;
    int checked = 0;
    for (double a : kAmounts)
        for (double annual : kRates)
            for (double n : kMonths) {
                std::string at = Where(a, annual, n);
                const double r = MonthlyRate(annual);
                auto p = static_cast<double>(Payment(a, r, n));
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
                    EXPECT_EQ(run.params.Value[homeloan::kMonths], n) << at;
                    ++checked;
                }
                // Relative change of the count per relative change of the
                // payment; past 1e6 a double payment cannot fix the count.
                double cond = r == 0 ? 1
                                     : static_cast<double>(Abs(
                                           Quad(a) * r / ((p - Quad(a) * r) * Log1p(r) * exact)));
                if (cond < 1e6) {
                    double e = RelError(homeloan::MonthsFor(a, r, p), exact);
                    EXPECT_LE(e, kTarget) << at;
                    unrounded.Note(e, at);
                }
            }
    std::printf("months: %d round trips exact; unrounded count max relative error %.3g (%s)\n",
                checked, unrounded.error, unrounded.where.c_str());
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
}

}  // namespace
