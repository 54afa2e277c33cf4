// The exact loan's arithmetic: the debt after k payments, a row's interest
// and principal, the total interest and the whole month count.  Each is
// one formula, worked out in double-double with a stated error bound; the
// printed figure is the nearest double to the exact value, and where the
// bound cannot tell which double that is, the same formula is worked out
// again in 320 bits and twice as many each time after that (dyadic.h).
// The formulas are written once, over every number type, in loan_forms.h;
// which double a figure prints as is decided in decide.h.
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
//   Total(loan, 12)    -> 66.1844...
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

// The loan worked out again at high precision and in fractions (decide.cpp).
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
Approx Total(const Loan& loan, double k);

// 1 / (1 + r), which steps a principal back a month.
Approx Discount(const Loan& loan);

// The figures a schedule row may print, each one decided exactly.
// The total of a fractional last payment is the total of the whole ones
// and its interest.
enum class Quantity { kDebt, kPrincipal, kInterest, kTotal, kFinalTotal };

}  // namespace homeloan

#endif
