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

}  // namespace homeloan

#endif
