// The solver: computes the one amount parameter left unspecified.
//
// With r the monthly rate and n the number of months, an annuity loan of
// amount A is repaid by n payments of P = A * r / (1 - (1 + r)^-n), and by
// P = A / n when r = 0.  The closed forms for the amount, the payment and
// the count live with the loan's arithmetic (loan.h); the solver picks the
// figure to compute, finds the rate, and warns of a loan never paid off.
#ifndef HOMELOAN_SOLVER_H
#define HOMELOAN_SOLVER_H

#include <ostream>

#include "double_double.h"
#include "homeloan.h"

namespace homeloan {

// Payment for amount a over n months at monthly rate r, the nearest
// double to the exact figure.  Exactly 0 at r = -1 for any term above 0.
// NaN or infinite for a term of 0.
double PaymentFor(double a, double r, double n);

// The number of months for amount a, rate r and payment p before it is
// rounded to whole months.  Only meaningful when a * r < p.  NaN at r = -1,
// where the payment is 0 for every count.
double MonthsFor(double a, double r, double p);

// The rate solve never evaluates the payment equation more often than this.
inline constexpr int kMaxRateEvaluations = 50;

struct RateSolution {
    bool ok = false;      // false: no rate r > -1 solves the equation
    double rate = 0.0;    // monthly rate
    DD exact_rate;        // the same to a double-double's precision
    double annual = 0.0;  // 1200 times the exact rate, to the nearest double
    int iterations = 0;   // evaluations of the payment equation
};

// Monthly rate r > -1 at which n payments of p repay amount a, for any
// n > 0, whole or not.  Exactly 0 when p * n == a exactly, negative when
// p * n < a (-0.0 when the rate is too small for a double), and the nearest
// double to the true root otherwise: Newton's method in doubles brackets
// it, and the loan's equation in 320 bits or more settles it.  Amount and
// payment may both be negative.  ok is false for other signs, figures that
// are not finite, and roots a double cannot hold above -1.
RateSolution SolveMonthlyRate(double a, double n, double p);

enum class SolveOutcome {
    kSolved,        // the missing slot holds its value
    kNeverPaidOff,  // months: the payment does not exceed the interest
    kNoSolution,    // no finite answer exists
};

// Solves for the first amount slot whose flag is clear.  Prints the months
// warning or the "Could not solve" error; the warning moves the run state
// to stop.  Leaves the monthly rate in run.MonthYield and the computed
// figure's exact value in run.Exact.
SolveOutcome Solve(ParamSet& params, RunState& run, std::ostream& out);

// The solved figures: the exact value of the computed one, and the double
// it prints as.
struct Solution {
    DD exact;
    double nearest = 0.0;
    bool ok = false;
};

// Payment for amount a over n months at monthly rate r; amount repaid by
// payment p; the count of payments p that repay a.  NaN where the loan has
// no such figure (the count at -100 %, the amount at or below it).  A
// payment or amount that no precision places yet is worked out in exact
// fractions where it is rational: 252.89684210526275 at 225 % over a month
// pays a (1 + r) = 300.314999999999514..., a midpoint, printed 300.31.
Solution SolvePayment(double a, double r, double n);
Solution SolveAmount(double p, double r, double n);
Solution SolveMonths(double a, double r, double p);

// The monthly rate at which n payments p repay a, from a first estimate
// good to a few digits: Newton's method on the loan's equation in 320 bits
// or more.  A rate on a midpoint is a rational root, which fractions
// confirm: 1 repaid by one payment of 0.9175 costs the midpoint
// -99.0000000000000213... % a year, printed -99.00.
Solution SolveRate(DD estimate, double a, double n, double p);

// The annual rate, 1200 times the monthly, from the monthly rate as solved:
// the nearest double to 1200 r, not 1200 times r's nearest double.
//   a 453814721, n 1, p 454296899.1410625 -> 1.274999999999995, not the
//   1.2749999999999948 of 1200 times r, so that it prints 1.28
Solution SolveAnnualRate(DD monthly, double a, double n, double p);

// Rounds a month count up to whole months, except that a count within a
// relative 1e-9 of a whole number is taken as that number: solving an
// exact payment back for its months gives 360.00000000000017, not 361.
//   360.00000000000017 -> 360     360.0087 -> 361     10.58 -> 11
//   -9.58 -> -9 (a negative amount repaid by positive payments)
double RoundUpMonths(double n);

// The whole number of payments for the exact count n of amount a, rate r
// and payment p: a count within a relative 1e-9 of a whole w is w when the
// debt after w payments is 0, overpaid or prints as 0.00, and w + 1 when
// more is owed; any other count goes by RoundUpMonths.
//   1000 at 1 % a month by 100       -> 11 (10.58)
//   36000000001 at 0 % by 100000000  -> 361 (1.00 left after 360)
double WholeMonths(DD n, double a, double r, double p);

}  // namespace homeloan

#endif
