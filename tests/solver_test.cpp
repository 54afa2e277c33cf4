// The solver: the closed forms, the rate solve, the rounding of the month
// count, the months warning and the choice of the slot to compute.
//
// Expected values are exact results for the given doubles, worked out once
// in 50-digit arithmetic, or follow from hand calculation.
#include "solver.h"
#include "loan.h"

#include <gtest/gtest.h>
#include <boost/multiprecision/cpp_bin_float.hpp>

#include <cfloat>
#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

namespace {

using homeloan::ParamSet;
using homeloan::RunState;
using homeloan::SolveOutcome;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const std::string kNoSolution = "\nERROR! - Could not solve problem.\n";

// Within `ulps` units in the last place of `expected`.
testing::AssertionResult WithinUlps(double actual, double expected, double ulps) {
    double tol = ulps * DBL_EPSILON * std::fabs(expected);
    if (std::fabs(actual - expected) <= tol)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << std::hexfloat << actual << " is not within " << ulps << " ulp of " << expected
           << std::defaultfloat << " (" << (actual - expected) / expected << " relative)";
}

// A parameter set with all four amounts given except `missing`, whose
// value stays 0.0 as after initialisation.
ParamSet Loan(double a, double i, double n, double p, int missing) {
    ParamSet params;
    double values[] = {a, i, n, p};
    for (int s = 0; s < homeloan::kAmountSlots; ++s) {
        params.Value[s] = s == missing ? 0.0 : values[s];
        params.Spec[s] = s == missing ? 0 : 1;
    }
    return params;
}

struct Solved {
    ParamSet params;
    RunState run;
    SolveOutcome outcome;
    std::string out;
};

Solved SolveLoan(ParamSet params, int schedule = homeloan::kNoSchedule) {
    Solved s{params, RunState{}, SolveOutcome::kSolved, ""};
    s.run.Schedule = schedule;
    std::ostringstream out;
    s.outcome = homeloan::Solve(s.params, s.run, out);
    s.out = out.str();
    return s;
}

// Fifty significant digits: a reference that owes nothing to the solver's
// double-double arithmetic, and is the same on every machine (a long double
// is 64, 80 or 128 bits wide depending on where the test runs).
using Reference = boost::multiprecision::cpp_bin_float_50;

// Balance left after paying p for n months on amount a at monthly rate r,
// month by month.
Reference BalanceAfter(double a, double r, int n, double p) {
    Reference balance = a;
    for (int m = 0; m < n; ++m)
        balance = balance * (1 + Reference(r)) - p;
    return balance;
}

// Exact payment for amount a over n months at monthly rate r, from the
// power itself, as a check that does not share the solver's route.
double ReferencePayment(double a, double r, int n) {
    Reference q = 1 + Reference(r);
    return static_cast<double>(Reference(a) * r / (1 - pow(q, -n)));
}

// --- Worked examples ---------------------------------------------------

struct Example {
    const char* name;
    double a, i, n, p;
    int missing;
    double expected;
    double ulps;  // 0: exactly
};

// A failing case prints by its name, not as raw bytes.
void PrintTo(const Example& c, std::ostream* os) { *os << c.name; }

class WorkedExample : public testing::TestWithParam<Example> {};

TEST_P(WorkedExample, ComputesTheMissingSlot) {
    const Example& e = GetParam();
    Solved s = SolveLoan(Loan(e.a, e.i, e.n, e.p, e.missing));
    ASSERT_EQ(s.outcome, SolveOutcome::kSolved);
    EXPECT_EQ(s.out, "");
    if (e.ulps == 0)
        EXPECT_EQ(s.params.Value[e.missing], e.expected);
    else
        EXPECT_TRUE(WithinUlps(s.params.Value[e.missing], e.expected, e.ulps));
}

// The worked examples for the rate are rows of the MonthlyRate table below.
INSTANTIATE_TEST_SUITE_P(
    Solver, WorkedExample,
    testing::Values(
        Example{"Payment", 100000, 7.5, 360, 0, 3, 699.21450855277921300, 4},
        Example{"Amount", 0, 7.5, 360, 699.21, 0, 99999.355197478881218, 4},
        Example{"MonthsRoundedUpFrom360_0087", 100000, 7.5, 0, 699.21, 2, 361, 0},
        Example{"MonthsRoundedUpFrom10_58", 1000, 12, 0, 100, 2, 11, 0},
        // The same loan with every sign turned takes as long.
        Example{"NegativeLoanMonthsRoundedUpFrom10_58", -1000, 12, 0, -100, 2, 11, 0},
        // At -12 % a year 1000 repaid by 100 takes ln(100 / 110) / ln(0.99)
        // = 9.48 months, and so does -1000 repaid by -100.
        Example{"NegativeLoanAtANegativeRate", -1000, -12, 0, -100, 2, 10, 0},
        // 359.99999914 months: a count just below 360 is 360.
        Example{"MonthsFrom359_99999914", 100000, 7.5, 0, 699.214509, 2, 360, 0},
        // Counts within 1e-9 of 360 whose 360 payments leave
        // 1.00 (360.00000001) and 0.07 (360.000000348) owing.
        Example{"MonthsLeavingADollarRoundedUp", 36000000001, 0, 0, 100000000, 2, 361, 0},
        Example{"MonthsLeavingSevenCentsRoundedUp", 33358322.89, 6, 0, 200000, 2, 361, 0},
        // 1e-330 months, too few for a double, are still one.
        Example{"MonthsBelowTheSmallestDouble", 1e-300, 7.5, 0, 1e30, 2, 1, 0},
        Example{"PaymentOneYear", 1000, 12, 12, 0, 3, 88.848788678341707340, 4},
        // At 1800 % a year r is 3/2, and a r lies exactly on the midpoint
        // between two doubles that print 1000.12 and 1000.13.  The payment
        // is a r / (1 - 2.5^-3000), 2^-3966 of itself above it, farther in
        // than 1600 bits reach: it is the upper double (exact rationals).
        Example{"PaymentAHairAboveAMidpoint", 666.7499999999967, 1800, 3000, 0, 3,
                1000.1249999999951, 0},
        Example{"NegativePaymentAHairBelowAMidpoint", -666.7499999999967, 1800, 3000, 0, 3,
                -1000.1249999999951, 0},
        // The annual rate is the nearest double to 1200 (p / a - 1), which
        // prints 1.28; 1200 times the monthly rate's nearest double is
        // 1.2749999999999948, which prints 1.27.
        Example{"AnnualRateOfTheExactMonthlyRate", 453814721, 0, 1, 454296899.1410625, 1,
                1.274999999999995, 0}),
    [](const testing::TestParamInfo<Example>& info) { return info.param.name; });

// --- The rate solve ----------------------------------------------------

struct RateCase {
    const char* name;
    double a, n, p;
    double monthly;  // exact root, rounded to double
    double annual;   // 1200 times the exact root, in percent a year
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class MonthlyRate : public testing::TestWithParam<RateCase> {};

TEST_P(MonthlyRate, IsTheTrueRootToAUlp) {
    const RateCase& c = GetParam();
    homeloan::RateSolution sol = homeloan::SolveMonthlyRate(c.a, c.n, c.p);
    ASSERT_TRUE(sol.ok);
    EXPECT_TRUE(WithinUlps(sol.rate, c.monthly, 1));
    // Bit for bit at zero: -0 would print as -0.00.
    EXPECT_EQ(std::signbit(sol.rate), std::signbit(c.monthly));
    // Newton's method from the proper side of the root settles in a few
    // steps; only an exact zero is found without any.
    if (c.monthly != 0) {
        EXPECT_GT(sol.iterations, 0);
    }
    EXPECT_LE(sol.iterations, 6);
    // Near a zero rate the payment hardly moves with the rate, so the
    // solved rate must give the payment back to its last bits.
    if (std::fabs(c.monthly) < 1e-9) {
        EXPECT_TRUE(WithinUlps(homeloan::PaymentFor(c.a, sol.rate, c.n), c.p, 2));
    }

    // Solved for the interest, the run keeps the monthly rate for the
    // schedule and stores the yearly percentage as the computed value.
    Solved s = SolveLoan(Loan(c.a, 0, c.n, c.p, 1));
    ASSERT_EQ(s.outcome, SolveOutcome::kSolved);
    EXPECT_EQ(s.out, "");
    EXPECT_TRUE(WithinUlps(s.run.MonthYield, c.monthly, 1));
    EXPECT_TRUE(WithinUlps(s.params.Value[1], c.annual, 2));
    EXPECT_EQ(std::signbit(s.params.Value[1]), std::signbit(c.annual));
    EXPECT_EQ(s.params.Spec[1], 0);
}

// The roots were found apart from the program, by bisection in 80-digit
// arithmetic on the doubles as given, and multiplied by 1200 in decimal.
// 88.85 and 699.21 are not exact in binary, which moves the fourteenth
// digit of the rates of the worked examples, the first three rows.
INSTANTIATE_TEST_SUITE_P(
    Solver, MonthlyRate,
    testing::Values(
        RateCase{"OneYear", 1000, 12, 88.85, 0.010002157784649959353, 12.0025893415799512236},
        RateCase{"ThirtyYears", 100000, 360, 699.21, 0.0062499451315071279001,
                 7.49993415780855348012},
        RateCase{"Negative", 1000, 10, 90, -0.018711665422904579209, -22.4539985074854950508},
        // Payments that add up to the amount exactly: a rate of +0.
        RateCase{"ZeroWhenPaymentsSumToTheAmount", 1000, 10, 100, 0, 0},
        RateCase{"ZeroOneMonth", 1234.56, 1, 1234.56, 0, 0},
        // One month: the rate is P / A - 1.
        RateCase{"OneMonth", 1000, 1, 1010, 0.01, 12},
        RateCase{"OneMonthHalfBack", 1000, 1, 500, -0.5, -600},
        RateCase{"OneMonthAlmostNothingBack", 1000, 1, 1, -0.999, -1198.8},
        // 1 + r = 2e-16, close to the 1.1e-16 a double can still tell
        // from -1.
        RateCase{"OneMonthNextToMinus100Percent", 1000, 1, 2e-13, -0.99999999999999979999999999,
                 -1199.999999999999759999999988},
        // Under one month the payment per unit exceeds r + 1/n, so a
        // bracket resting on r + 1/n misses these roots.
        RateCase{"HalfAMonth", 1000, 0.5, 2100, 0.067029028324410834345, 80.434833989293001214},
        RateCase{"NineTenthsOfAMonth", 1000, 0.9, 1200, 0.08432428118744796872,
                 101.189137424937562464},
        RateCase{"AThousandthOfAMonth", 1000, 0.001, 1.2e6, 0.42456297836173377947,
                 509.475574034080535364},
        RateCase{"HalfAMonthNegative", 1000, 0.5, 1500, -0.32287565553229529525,
                 -387.4507866387543543},
        RateCase{"MonthAndAHalf", 1000, 1.5, 700, 0.039870114533385681851, 47.8441374400628182212},
        RateCase{"TwelveAndAHalfMonths", 100000, 12.5, 8500, 0.009101248638542102745,
                 10.921498366250523294},
        // Payments that add up to the amount give or take a rounding: the
        // rate is about 2 (p n - a) / (a (n + 1)), all of whose digits
        // count.  p n - a is 0.5, 4000 and -1.2e-13 in the first three.
        RateCase{"TinyPositive", 1e16, 3, 3333333333333333.5, 2.4999999999999999792e-17,
                 2.99999999999999997504e-14},
        RateCase{"TinyPositiveOneMonth", 2e17, 1, 200000000000004000.0, 2e-14, 2.4e-11},
        RateCase{"TinyNegative", 123456.78, 360, 342.9355, -1.0203473252696882679e-19,
                 -1.22441679032362592148e-16},
        RateCase{"OneUlpAboveTheAmount", 1000, 10, 0x1.9000000000001p+6, 2.5837917664003642121e-17,
                 3.10055011968043705452e-14},
        RateCase{"OneUlpBelowTheAmount", 1000, 10, 0x1.8ffffffffffffp+6, -2.5837917664003644124e-17,
                 -3.10055011968043729488e-14},
        // Figures at the ends of what a double holds.
        RateCase{"FewMonthsHugePayment", 1000, 1e-300, 1e308, 1416360.1575480432833,
                 1699632189.05765193996},
        RateCase{"HugeTerm", 1000, 1e308, 1, 0.001, 1.2},
        RateCase{"LongTermTinyPayment", 1000, 1e7, 1e-300, -0.000068807541249473560363,
                 -0.0825690494993682724356},
        RateCase{"TwoMonthsAlmostNothingBack", 1000, 2, 1e-20, -0.99999999999683772234,
                 -1199.999999996205266808},
        RateCase{"LargestPayment", 1000, 0.001, 1.7976931348623157e308, 9.0693872319649477067e+304,
                 1.088326467835793724804e+308},
        RateCase{"TinyAmount", 1e-300, 360, 1, 9.9999999999999997494e+299,
                 1.199999999999999969928e+303}),
    [](const testing::TestParamInfo<RateCase>& info) { return info.param.name; });

TEST(MonthlyRate, IsTheSameForNegativeAmountAndPayment) {
    homeloan::RateSolution positive = homeloan::SolveMonthlyRate(1000, 12, 88.85);
    homeloan::RateSolution negative = homeloan::SolveMonthlyRate(-1000, 12, -88.85);
    ASSERT_TRUE(negative.ok);
    EXPECT_EQ(negative.rate, positive.rate);
}

TEST(MonthlyRate, RateLeavesNothingOwingAfterTheLastPayment) {
    // The old iteration stopped at 7.500197 %, which left 24.25 unpaid.
    Solved s = SolveLoan(Loan(100000, 0, 360, 699.21, 1));
    ASSERT_EQ(s.outcome, SolveOutcome::kSolved);
    EXPECT_NEAR(static_cast<double>(BalanceAfter(100000, s.run.MonthYield, 360, 699.21)), 0.0,
                1e-6);
}

struct NoRateCase {
    const char* name;
    double a, n, p;
};

void PrintTo(const NoRateCase& c, std::ostream* os) { *os << c.name; }

class NoRate : public testing::TestWithParam<NoRateCase> {};

TEST_P(NoRate, IsReportedAsUnsolvable) {
    const NoRateCase& c = GetParam();
    EXPECT_FALSE(homeloan::SolveMonthlyRate(c.a, c.n, c.p).ok);
    Solved s = SolveLoan(Loan(c.a, 0, c.n, c.p, 1));
    EXPECT_EQ(s.outcome, SolveOutcome::kNoSolution);
    EXPECT_EQ(s.out, kNoSolution);
}

INSTANTIATE_TEST_SUITE_P(
    Solver, NoRate,
    testing::Values(
        NoRateCase{"NegativePayment", 1000, 12, -100}, NoRateCase{"ZeroPayment", 1000, 12, 0},
        NoRateCase{"NegativeAmount", -1000, 12, 100}, NoRateCase{"ZeroAmount", 0, 12, 100},
        NoRateCase{"ZeroMonths", 1000, 0, 100}, NoRateCase{"NegativeMonths", 1000, -12, 100},
        NoRateCase{"InfiniteAmount", kInf, 12, 100}, NoRateCase{"InfiniteMonths", 1000, kInf, 100},
        NoRateCase{"InfinitePayment", 1000, 12, kInf}, NoRateCase{"NaNAmount", kNaN, 12, 100},
        NoRateCase{"NaNMonths", 1000, kNaN, 100}, NoRateCase{"NaNPayment", 1000, 12, kNaN},
        // The roots exist but a double cannot hold them: 1 + r is below
        // 2^-54, or r is past the largest double.
        NoRateCase{"RateRoundsToMinus100Percent", 1000, 1, 5.5e-14},
        NoRateCase{"FewMonthsPayingOnlyTheAmount", 1000, 1e-300, 1000},
        NoRateCase{"SubnormalMonths", 1000, 5e-324, 100},
        NoRateCase{"RateBeyondTheLargestDouble", 1e-300, 1, 1e308}),
    [](const testing::TestParamInfo<NoRateCase>& info) { return info.param.name; });

// --- Zero rate and long terms ------------------------------------------

TEST(ZeroRate, UsesTheLimitsOfTheClosedForms) {
    Solved payment = SolveLoan(Loan(1000, 0, 8, 0, 3));
    ASSERT_EQ(payment.outcome, SolveOutcome::kSolved);
    EXPECT_EQ(payment.params.Value[3], 125.0);

    Solved amount = SolveLoan(Loan(0, 0, 10, 99.5, 0));
    ASSERT_EQ(amount.outcome, SolveOutcome::kSolved);
    EXPECT_EQ(amount.params.Value[0], 995.0);

    Solved exact = SolveLoan(Loan(1000, 0, 0, 100, 2));
    ASSERT_EQ(exact.outcome, SolveOutcome::kSolved);
    EXPECT_EQ(exact.params.Value[2], 10.0);

    Solved rounded = SolveLoan(Loan(1000, 0, 0, 90, 2));  // 11.11 months
    ASSERT_EQ(rounded.outcome, SolveOutcome::kSolved);
    EXPECT_EQ(rounded.params.Value[2], 12.0);
    EXPECT_EQ(rounded.run.MonthYield, 0.0);
}

TEST(LongTerm, MillionMonthsStayFinite) {
    // (1 + r)^-1000000 is about e^-6231, so the payment is A * r = 625 to
    // the last bit, and the amount for that payment is 100000.
    Solved payment = SolveLoan(Loan(100000, 7.5, 1e6, 0, 3));
    ASSERT_EQ(payment.outcome, SolveOutcome::kSolved);
    EXPECT_TRUE(WithinUlps(payment.params.Value[3], 625.0, 2));

    Solved amount = SolveLoan(Loan(0, 7.5, 1e6, 625, 0));
    ASSERT_EQ(amount.outcome, SolveOutcome::kSolved);
    EXPECT_TRUE(WithinUlps(amount.params.Value[0], 100000.0, 2));

    // At 50 % over ten million months (1 + r)^n is far beyond any double.
    Solved huge = SolveLoan(Loan(100000, 50, 1e7, 0, 3));
    ASSERT_EQ(huge.outcome, SolveOutcome::kSolved);
    EXPECT_TRUE(WithinUlps(huge.params.Value[3], 100000 * (50 / 100.0 / 12.0), 2));
}

TEST(LongTerm, NearZeroRateKeepsItsDigits) {
    // At r = 1e-12 over 360 months the payment is A / n * (1 + 180.5 r)
    // to first order; 1 - (1 + r)^-n computed plainly keeps only 4 digits.
    double a = 360000;
    double r = 1e-12;
    Solved s = SolveLoan(Loan(a, r * 1200, 360, 0, 3));
    ASSERT_EQ(s.outcome, SolveOutcome::kSolved);
    EXPECT_NEAR(s.params.Value[3], 1000 * (1 + 180.5e-12), 1e-12);
}

// --- Results that are not numbers --------------------------------------

struct NotFiniteCase {
    const char* name;
    double a, i, n, p;
    int missing;
};

void PrintTo(const NotFiniteCase& c, std::ostream* os) { *os << c.name; }

class NotFinite : public testing::TestWithParam<NotFiniteCase> {};

TEST_P(NotFinite, IsReportedInsteadOfPrinted) {
    const NotFiniteCase& c = GetParam();
    Solved s = SolveLoan(Loan(c.a, c.i, c.n, c.p, c.missing));
    EXPECT_EQ(s.outcome, SolveOutcome::kNoSolution);
    EXPECT_EQ(s.out, kNoSolution);
}

INSTANTIATE_TEST_SUITE_P(
    Solver, NotFinite,
    testing::Values(NotFiniteCase{"PaymentForZeroMonths", 1000, 7.5, 0, 0, 3},
                    NotFiniteCase{"PaymentForZeroMonthsAtZeroRate", 1000, 0, 0, 0, 3},
                    NotFiniteCase{"PaymentForInfiniteAmount", kInf, 7.5, 360, 0, 3},
                    NotFiniteCase{"PaymentForNaNRate", 1000, kNaN, 360, 0, 3},
                    NotFiniteCase{"PaymentBelowMinus100Percent", 1000, -2400, 12, 0, 3},
                    NotFiniteCase{"AmountForInfiniteMonths", 0, 7.5, kInf, 699.21, 0},
                    NotFiniteCase{"AmountForNaNPayment", 0, 7.5, 360, kNaN, 0},
                    // (1 - 5 % / 12)^-1000000 is about e^4175.
                    NotFiniteCase{"AmountOverflows", 0, -5, 1e6, 1e6, 0},
                    NotFiniteCase{"MonthsForInfiniteRate", 1000, kInf, 0, 100, 2},
                    NotFiniteCase{"MonthsForNaNAmount", kNaN, 7.5, 0, 100, 2},
                    NotFiniteCase{"MonthsForInfinitePayment", 1000, 7.5, 0, kInf, 2}),
    [](const testing::TestParamInfo<NotFiniteCase>& info) { return info.param.name; });

// --- Rounding the month count ------------------------------------------

struct RoundCase {
    const char* name;
    double months;
    double expected;
};

void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name; }

class RoundUp : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundUp, TakesNearWholeCountsAsWholeAndRoundsTheRestUp) {
    // Bit for bit, so that a count of -0 (printed "-0.00") is caught.
    const double got = homeloan::RoundUpMonths(GetParam().months);
    EXPECT_EQ(got, GetParam().expected) << std::hexfloat << GetParam().months;
    EXPECT_EQ(std::signbit(got), std::signbit(GetParam().expected)) << GetParam().months;
}

INSTANTIATE_TEST_SUITE_P(
    Solver, RoundUp,
    testing::Values(RoundCase{"JustAbove360", 360.00000000000017, 360},
                    RoundCase{"JustBelow360", 359.99999999999983, 360},
                    RoundCase{"Above360", 360.0087, 361}, RoundCase{"Fraction", 10.58, 11},
                    RoundCase{"Whole", 12, 12}, RoundCase{"QuarterMonth", 0.25, 1},
                    // 1e-9 relative is the edge of "whole".
                    RoundCase{"InsideTheToleranceOf360", 360 * (1 + 0.9e-9), 360},
                    RoundCase{"OutsideTheToleranceOf360", 360 * (1 + 1.1e-9), 361},
                    RoundCase{"InsideTheToleranceOf1", 1.0000000009, 1},
                    RoundCase{"OutsideTheToleranceOf1", 1.0000000011, 2},
                    RoundCase{"InsideTheToleranceOfAMillion", 1e6 + 0.0009, 1e6},
                    RoundCase{"OutsideTheToleranceOfAMillion", 1e6 + 0.0011, 1e6 + 1},
                    // Up is towards plus infinity for a negative count too.
                    RoundCase{"NegativeFraction", -9.58, -9},
                    RoundCase{"NegativeBelowOne", -0.4, 0}),
    [](const testing::TestParamInfo<RoundCase>& info) { return info.param.name; });

TEST(RoundUp, ExactPaymentSolvedBackGivesItsOwnMonthCount) {
    // Without the tolerance about half of these gain a month.
    const double rates[] = {-3, 0.5, 3, 7.5, 12, 25};
    for (double annual : rates) {
        double r = annual / 100.0 / 12.0;
        for (int n = 1; n <= 480; ++n) {
            double p = ReferencePayment(100000, r, n);
            ASSERT_EQ(homeloan::RoundUpMonths(homeloan::MonthsFor(100000, r, p)), n)
                << annual << " % over " << n << " months, payment " << p;
        }
    }

    Solved s =
        SolveLoan(Loan(100000, 7.5, 0, ReferencePayment(100000, 7.5 / 100.0 / 12.0, 360), 2));
    ASSERT_EQ(s.outcome, SolveOutcome::kSolved);
    EXPECT_EQ(s.params.Value[2], 360.0);
}

// --- The months warning ------------------------------------------------

struct WarningCase {
    const char* name;
    double a, i, p;
    const char* text;
};

void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

class NeverPaidOff : public testing::TestWithParam<WarningCase> {};

TEST_P(NeverPaidOff, WarnsStopsAndLeavesTheMonthsAlone) {
    const WarningCase& c = GetParam();
    for (int schedule : {homeloan::kNoSchedule, homeloan::kScheduleWanted}) {
        Solved s = SolveLoan(Loan(c.a, c.i, 0, c.p, 2), schedule);
        EXPECT_EQ(s.outcome, SolveOutcome::kNeverPaidOff);
        EXPECT_EQ(s.out, std::string("\nWARNING! - ") + c.text +
                             " interest.\nThe mortgage will never be paid off.\n");
        EXPECT_EQ(s.run.Schedule, homeloan::kStop);
        EXPECT_EQ(s.params.Value[2], 0.0);
        EXPECT_EQ(s.params.Spec[2], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Solver, NeverPaidOff,
    testing::Values(
        // A * r equals the payment exactly: still never paid off.
        WarningCase{"PaymentEqualsInterest", 1000, 12, 10,
                    "The $10.00 payment is less than the $10.00"},
        WarningCase{"PaymentBelowInterest", 100000, 12, 500,
                    "The $500.00 payment is less than the $1000.00"},
        // Decimal printing: 0.125 and 2.675 round up, unlike printf's.
        WarningCase{"FiguresUseDecimalPrinting", 267.5, 12, 0.125,
                    "The $0.13 payment is less than the $2.68"},
        WarningCase{"NoPaymentAtZeroRate", 1000, 0, 0, "The $0.00 payment is less than the $0.00"},
        WarningCase{"NegativePayment", 1000, 0, -5, "The $-5.00 payment is less than the $0.00"},
        // The same test for a loan with every sign turned.
        WarningCase{"NegativeLoan", -100000, 12, -500,
                    "The $-500.00 payment is less than the $-1000.00"},
        WarningCase{"NegativeLoanPaymentEqualsInterest", -1000, 12, -10,
                    "The $-10.00 payment is less than the $-10.00"}),
    [](const testing::TestParamInfo<WarningCase>& info) { return info.param.name; });

TEST(NeverPaidOff, PaymentJustAboveTheInterestIsSolved) {
    Solved s = SolveLoan(Loan(1000, 12, 0, 10.01, 2));
    ASSERT_EQ(s.outcome, SolveOutcome::kSolved);
    EXPECT_EQ(s.out, "");
    EXPECT_EQ(s.run.Schedule, homeloan::kNoSchedule);
    // ln(1001) / ln(1.01) = 694.2..., so 695 months.
    EXPECT_EQ(s.params.Value[2], 695.0);
}

// --- Dispatch, flags and the monthly rate ------------------------------

struct DispatchCase {
    const char* name;
    int spec[4];
    int computed;
};

void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class Dispatch : public testing::TestWithParam<DispatchCase> {};

TEST_P(Dispatch, ComputesTheFirstUnflaggedSlotOnly) {
    const DispatchCase& c = GetParam();
    const double given[4] = {100000, 7.5, 360, 699.21};
    // What each slot works out to from the other three given values.
    const double worked[4] = {99999.355197478881218, 7.4999341578085535, 361,
                              699.21450855277921300};
    ParamSet params;
    for (int slot = 0; slot < 4; ++slot) {
        params.Value[slot] = given[slot];
        params.Spec[slot] = c.spec[slot];
    }
    Solved s = SolveLoan(params);
    ASSERT_EQ(s.outcome, SolveOutcome::kSolved);
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(s.params.Spec[slot], c.spec[slot]) << "slot " << slot;
        if (slot == c.computed)
            EXPECT_TRUE(WithinUlps(s.params.Value[slot], worked[slot], 4)) << "slot " << slot;
        else
            EXPECT_EQ(s.params.Value[slot], given[slot]) << "slot " << slot;
    }
}

INSTANTIATE_TEST_SUITE_P(Solver, Dispatch,
                         testing::Values(DispatchCase{"Amount", {0, 1, 1, 1}, 0},
                                         DispatchCase{"Interest", {1, 0, 1, 1}, 1},
                                         DispatchCase{"Months", {1, 1, 0, 1}, 2},
                                         DispatchCase{"Payment", {1, 1, 1, 0}, 3},
                                         // All four given: the payment is recomputed.
                                         DispatchCase{"AllGiven", {1, 1, 1, 1}, 3},
                                         // Two clear: the first is computed from the other's value.
                                         DispatchCase{"AmountBeforeInterest", {0, 0, 1, 1}, 0},
                                         DispatchCase{"InterestBeforeMonths", {1, 0, 0, 1}, 1},
                                         DispatchCase{"MonthsBeforePayment", {1, 1, 0, 0}, 2}),
                         [](const testing::TestParamInfo<DispatchCase>& info) {
                             return info.param.name;
                         });

// The rate the schedule reads.  (The growth factor beside it is the
// schedule's to overwrite, so nothing depends on what the solver leaves
// there.)  The solved rate is checked in the MonthlyRate table.
TEST(MonthYield, IsAnnualPercentOver100ThenOver12) {
    // 7.5 / 100 / 12 is one bit below 7.5 / 1200 in doubles.
    const double r = 7.5 / 100.0 / 12.0;
    ASSERT_NE(r, 7.5 / 1200.0);
    for (int missing : {0, 2, 3}) {
        Solved s = SolveLoan(Loan(100000, 7.5, 360, 699.21, missing));
        ASSERT_EQ(s.outcome, SolveOutcome::kSolved) << missing;
        EXPECT_EQ(s.run.MonthYield, r) << missing;
    }
}

}  // namespace
