// The exact loan's arithmetic: the debt after k payments, a row's interest
// and principal, the total interest and the whole month count.  Each is
// one formula, worked out in double-double with a stated error bound; the
// printed figure is the nearest double to the exact value, and where the
// bound cannot tell which double that is, the same formula is worked out
// again in 320 bits and twice as many each time after that (dyadic.h).
//
// The loan: amount a, monthly rate r > -1 (or exactly -1), term n > 0
// months and payment p, with u = ln(1 + r) and v = -|u|.  Given figures
// are the doubles as held, the rate the double I / 100 / 12, and the
// computed figure its exact value.  The debt after k whole payments is
//
//   from the term:     D(k) = a e^(k min(u, 0)) expm1((n - k) v) / expm1(n v)
//   from the payment:  D(k) = a + (a r - p) expm1(k u) / r
//
// The first keeps every power of 1 + r at or below 1 and is used when the
// term is known; the second when the term was solved from the payment,
// since the count n then carries a rounding of its own.  r = 0 (D = a - k p,
// or a (n - k) / n) and r = -1 (D = 0 once paid) are their limits.  Row k
// has interest r D(k - 1) and principal D(k - 1) - D(k), both in forms that
// do not cancel, and the total interest after k payments is
//
//   T(k) = r (k a - (p - a r) Q(k)),   Q(k) = ((1 + r)^k - 1 - k r) / r^2,
//
// with Q summed from its binomial series where |k r| <= 1/8, and k p - (a -
// D(k)) where r > 0 and k r > 1/8, where neither cancels.
//
// Error bounds, with e = 2^-96 (double-double) or 2^-(bits - 24) (the
// slow path), |u| the magnitude of ln(1 + r), and m = n - k:
//   D(k) from the term:     |error| <= (k|u| + m|u| + n|u| + 16) e |D(k)|
//   D(k) from the payment:  |error| <= 4 e |a| + (k|u| + 16) e |(a r - p) S|
//   principal:              |error| <= (j|u| + n|u| + 16) e |principal|
//   interest:               |error| <= bound of D(k - 1) |r| + 4 e |interest|
//   total:                  |error| <= (k|u| + 32) e (|k a r| + |r (p - a r) Q|)
// where S = expm1(k u) / r and j is n - k + 1 for r > 0 and k - 1 for r < 0.
// The given figures and a r, a - k p at r = 0 and the first interest are
// exact in double-double; an exact zero (the debt at the end of a term, the
// total at r = 0) comes out as 0 with a bound of 0.
//
// Examples (1000 at 12 % a year, 12 months, the payment computed):
//   Debt(loan, 1)      -> 921.1512...      Principal(loan, 1) -> 78.8487...
//   Interest(loan, 1)  -> 10 (exact)       Total(loan, 12)    -> 66.1844...
//   Debt(loan, 12)     -> 0 (exact)
#ifndef HOMELOAN_LOAN_H
#define HOMELOAN_LOAN_H

#include <bit>
#include <cstdint>
#include <memory>

#include "double_double.h"
#include "homeloan.h"
#include "number_text.h"

namespace homeloan {

// The loan worked out again at high precision and in fractions (loan.cpp).
struct SlowLoan;

// The exact loan, as the schedule works with it.
struct Loan {
    DD amount;
    DD rate;    // a month, >= -1
    DD months;  // the term: given, or solved from the payment
    DD payment;
    DD growth;      // ln(1 + rate), -infinity at -100 %
    DD expm1_term;  // e^(-n |ln(1 + rate)|) - 1, which the term's forms share
    bool by_payment = false;
    // The figures as given and which one was computed, so that the slow
    // path can work the loan out again at higher precision.
    double given[kAmountSlots] = {0, 0, 0, 0};
    int computed = -1;
    // The slow path's loan, built on the first figure that needs it and
    // kept for the rest of the schedule; copies of the loan share it.
    mutable std::shared_ptr<SlowLoan> slow;
};

// The exact loan behind a solved parameter set.
Loan LoanOf(const ParamSet& params, const RunState& run);

// A value and a bound on its error: |exact - value| <= error.
struct Approx {
    DD value;
    double error = 0.0;
};

// The figures of the loan, for k whole payments (0 <= k <= months) or for
// payment number k (1 <= k <= months).
Approx Debt(const Loan& loan, double k);
Approx Principal(const Loan& loan, double k);
Approx Interest(const Loan& loan, double k);
Approx Total(const Loan& loan, double k);

// 1 / (1 + r), which steps a principal back a month.
Approx Discount(const Loan& loan);

// The double nearest to a value known to within its bound, ties to even;
// false when the interval around it holds a midpoint between two doubles.
// Decides from the low part and the bound alone.
//   {1, 0x1p-60} within 0x1p-70   -> 1
//   {1, 0x1p-54} within 0          -> 1 (a tie, to even)
//   {1, 0x1p-54} within 0x1p-80    -> false
bool NearestDouble(const Approx& x, double& out);

// The same for a normal double, inline for the schedule's rows; the rest
// goes to NearestDouble.
inline bool NearestDoubleFast(const Approx& x, double& out) {
    const double h = x.value.hi;
    const auto bits = std::bit_cast<std::uint64_t>(h);
    const auto field = static_cast<unsigned>(bits >> 52) & 0x7FFU;
    if (x.error == 0 || field < 54 || field > 2045)
        return NearestDouble(x, out);
    // Half a unit in the last place, or half of that for a power of two,
    // whose lower neighbour is nearer.  The slack covers the rounding of
    // the sum.
    const double half = std::bit_cast<double>(static_cast<std::uint64_t>(field - 53) << 52);
    const double near = (bits & ((std::uint64_t{1} << 52) - 1)) == 0 ? half / 2 : half;
    constexpr double kSlack = 1 + 0x1p-50;
    if ((std::fabs(x.value.lo) + x.error) * kSlack < near) {
        out = h;
        return true;
    }
    return false;
}

// The figures a schedule row may print, each one decided exactly.
// The total of a fractional last payment is the total of the whole ones
// and its interest.
enum class Quantity { kDebt, kPrincipal, kInterest, kTotal, kFinalTotal };

// The nearest double to the exact quantity (for the total, with an
// exponent of its own), working it out again at higher precision when the
// double-double cannot decide.  `fast` is the double-double's value.  A
// figure known to lie below 0.004 in magnitude comes back as a zero of its
// sign (an exact 0 as +0: the debt of a term computed from the payment is
// worked out in fractions where it may be 0), and one whose possible
// doubles all print alike (with two decimals) as one of them: either prints
// as the nearest double would.  Otherwise the figure is worked out in 320
// bits, then in twice as many each time, with no cap: the loop ends when
// the bound places it.  After each try, a figure of a loan whose figures
// are rational (rational_loan.h) is worked out in exact fractions, with
// powers of 1 + r as large as the precision allows, so that a figure
// exactly on a midpoint rounds to even, and a rational figure is told in
// the end however long its term; an irrational one is never on a midpoint.
// A figure split into an exact base and a rest takes its side of the
// base's midpoint from the rest's sign, which the loan's algebra proves
// even where the rest lies far below anything a double holds.  The exact
// figures: the first interest and total a r, the last total n p - a of a
// term whose payment and amount are given, and an exact 0.
ScaledDouble Decide(const Loan& loan, Quantity quantity, double k, const Approx& fast);

// The sign of the exact debt after k payments: -1, 0 or 1.
int DebtSign(const Loan& loan, double k);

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
