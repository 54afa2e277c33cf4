// The solver: computes the one amount parameter left unspecified.
//
// With r the monthly rate and n the number of months, an annuity loan of
// amount A is repaid by n payments of P = A * r / (1 - (1 + r)^-n), and by
// P = A / n when r = 0.  Each closed form below is that equation solved for
// one unknown, evaluated through log1p and expm1 so that long terms and
// rates near zero neither overflow nor lose digits.
#ifndef HOMELOAN_SOLVER_H
#define HOMELOAN_SOLVER_H

#include <ostream>

#include "homeloan.h"

namespace homeloan {

// The same three closed forms in long double, before the one rounding to
// a double: the schedule works with the exact figure, not its double.
long double ExactPayment(double a, double r, double n);
long double ExactAmount(double p, double r, double n);
long double ExactMonths(double a, double r, double p);

// Payment for amount a over n months at monthly rate r.  Exactly 0 at
// r = -1 for any term above 0.  Not finite for a term of 0.
double PaymentFor(double a, double r, double n);

// Amount repaid by payment p over n months at monthly rate r.  Exactly 0
// for p = 0 at any r > -1.  NaN at r <= -1, where no amount is determined,
// and infinite where the amount is past the largest double.
double AmountFor(double p, double r, double n);

// Exact (unrounded) number of months for amount a, rate r and payment p.
// Only meaningful when a * r < p.  NaN at r = -1, where the payment is 0
// for every count.
double MonthsFor(double a, double r, double p);

// Rounds a month count up to whole months, except that a count within a
// relative 1e-9 of a whole number is taken as that number: solving an
// exact payment back for its months gives 360.00000000000017, not 361.
//   360.00000000000017 -> 360     360.0087 -> 361     10.58 -> 11
//   -9.58 -> -9 (a negative amount repaid by positive payments)
double RoundUpMonths(double n);

// A loan of the figures as held, but for the computed one, which has all
// the digits a long double gives.  When the term was solved from the
// payment, the debt is worked out from the payment; otherwise from the
// amount, which keeps every power of 1 + r at or below 1.
struct ExactLoan {
    long double amount = 0;
    long double rate = 0;  // a month, above -1
    long double months = 0;
    long double payment = 0;
    bool by_payment = false;
};

// The exact loan behind a solved parameter set.
ExactLoan LoanOf(const ParamSet& params, const RunState& run);

// Debt left after `paid` whole payments, from the closed form: its error
// does not grow with the number of payments, as that of a debt run forward
// month by month does.  0 once nothing is left to pay.  A term solved from
// the payment is run forward from the figures as given instead, in about
// 128 bits, since its count is known only to a long double's precision.
long double DebtLeft(const ExactLoan& loan, long double paid);

// Principal repaid by payment `number` (from 1), for a payment that is
// not the last of a fractional term: the payment less the interest on the
// debt before it.
long double PrincipalOf(const ExactLoan& loan, long double number);

// The whole number of payments for an exact count n of amount a, monthly
// rate r and payment p.  RoundUpMonths, except that a count above 0 is
// rounded down only when the debt left after that many payments prints as
// 0.00: a count that exceeds 360 by a relative 1e-10 is 361 months once the
// payments are large enough for the excess to be a cent.
//   1000 at 1 % a month by 100       -> 11 (10.58)
//   36000000001 at 0 % by 100000000  -> 361 (1.00 left after 360)
double WholeMonths(long double n, double a, double r, double p);

// The rate solve never evaluates the payment equation more often than this.
inline constexpr int kMaxRateEvaluations = 50;

struct RateSolution {
    bool ok = false;                // false: no rate r > -1 solves the equation
    double rate = 0.0;              // monthly rate
    long double exact_rate = 0.0L;  // the same before rounding to a double
    int iterations = 0;             // evaluations of the payment equation
};

// Monthly rate r > -1 at which n payments of p repay amount a, for any
// n > 0, whole or not.  Exactly 0 when p * n == a exactly, negative when
// p * n < a (-0.0 when the rate is too small for a double), and within a
// unit or so in the last place of the true root otherwise.  Amount and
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
// to stop.  Leaves the monthly rate in run.MonthYield.
SolveOutcome Solve(ParamSet& params, RunState& run, std::ostream& out);

}  // namespace homeloan

#endif
