// The loan in exact fractions, for the figures that can sit exactly on a
// midpoint between two doubles, where no precision of a rounded value can
// tell which way they round.
//
// Midpoints are dyadic, and so is every given figure.  With X = 1 + r, a
// fraction s / t in lowest terms, the rows of a whole term are rational:
//
//   D(k) = a X^k - p (X^k - 1) / r     (a - k p where r = 0)
//
// and a computed payment p = a r X^n / (X^n - 1), or amount a = p (X^n - 1)
// / (r X^n), is rational where X^n is: for every whole n, and for n = N /
// 2^j in lowest terms where X is a perfect 2^j-th power (at 1500 % a year
// X = 9/4, and half a month gives 3/2).  A computed rate is a root of
// a X^(n + 1) - (a + p) X^n + p = 0, with a and p of one sign (turning both
// leaves the root alone).  Over one month it is X = p / a, always rational.
// Over two it is the positive root of a X^2 - p X - p = 0, X = (p + sqrt(p^2
// + 4 a p)) / (2 a), rational where p^2 + 4 a p is the square of a fraction:
// its numerator and denominator in lowest terms are both perfect squares.
// Where p n = a the rate is 0 over any term.  Any other computed rate is
// irrational but for rare loans and is not covered, nor is a computed month
// count; the rows of a month count computed from the payment are, since
// they need only a, r and p.
//
// Each figure is worked out exactly and rounded to the nearest double,
// ties to even, or past the largest double to 53 bits with an exponent of
// its own.  The work grows with the size of X^k: a loan whose powers would
// pass kRationalBits bits is left to the rounded forms.
//
// Why a debt computed from the payment can be exactly 0 only for a short
// term: D(k) = 0 means X^k = p / (p - a r).  As fractions of integers, p =
// P / 2^1074 with |P| < 2^2098 and a r = Q / 2^2148 with |Q| < 2^4196, so
// p / (p - a r) = P 2^1074 / (P 2^1074 - Q) has a numerator and a
// denominator below 2^4197, while X^k = s^k / t^k in lowest terms has one
// of at least max(s, t)^k.  Where k log2 max(s, t) > 4197 the debt is not
// 0: only powers of up to kZeroDebtBits bits need be worked out to tell.
//
// Examples (rows start in January 2000):
//   1601.466666666664 at 225 % over 12 months: row 1's total is a r =
//     300.2749999999995..., on the midpoint between two doubles; the even
//     one prints 300.28.
//   252.89684210526275 at 225 % over 1 month: the payment a (1 + r) is a
//     midpoint; the even double prints 300.31.
//   398.4454293628801 at 225 % over 2 months: the payment is the midpoint
//     256.85499999999945...; the even double prints 256.85.
//   68.3213333333332 at 1500 % over half a month: the payment 15 a / 4 is a
//     midpoint; it prints 256.20.
//   -1000 at 1200 % repaid by -2000: the debt after one payment is exactly
//     0 and prints 0.00, not -0.00.
//   1024 repaid by 1218.5898666666662 in 1 month -> "228.04": the annual
//     rate 1200 (p / a - 1) is a midpoint, and the even double prints .04.
//   801.7466666666653 repaid by 192.72756410256378 over 2 months -> "-300.66"
//     as row 1's interest: X = 5/8, and a r = -3 a / 8 is a midpoint.
//   1 repaid by 2.25 over 2 months -> "2400.00": X = 3, r = 2.
#ifndef HOMELOAN_RATIONAL_LOAN_H
#define HOMELOAN_RATIONAL_LOAN_H

#include <boost/multiprecision/cpp_int.hpp>
#include <optional>

#include "loan.h"
#include "number_text.h"

namespace homeloan {

using Rational = boost::multiprecision::cpp_rational;

// The largest power of 1 + r, in bits of its numerator or denominator,
// that a figure is worked out with.  At least 4197 (see above).
inline constexpr long kRationalBits = 1L << 16;
inline constexpr long kZeroDebtBits = 4200;
static_assert(kRationalBits >= kZeroDebtBits);

// The nearest double to x, ties to even; past the largest double, 53 bits
// and an exponent of its own, as {significand in [0.5, 1), exponent}.  An
// exact 0 is +0; a negative value that rounds to 0 is -0.
//   3/8 -> 0.375   1/3 -> 0.333...   2^1100 -> {0.5, 1101}
ScaledDouble NearestOf(const Rational& x);

// x^n for n >= 0 a double, exactly, or nothing where it is irrational or
// its numerator or denominator would pass max_bits bits.
//   (9/4)^0.5 -> 3/2   (19/16)^2 -> 361/256   2^0.5 -> nothing
std::optional<Rational> RationalPower(const Rational& x, double n, long max_bits = kRationalBits);

// The exact payment and amount of the loan's equation, or nothing where
// they are irrational or too large.
std::optional<Rational> ExactPayment(double a, double r, double n, long max_bits = kRationalBits);
std::optional<Rational> ExactAmount(double p, double r, double n, long max_bits = kRationalBits);

// The exact monthly rate at which n payments p repay a, or nothing where it
// is irrational, has no root above -1, or is not worked out here (a term
// other than one or two months and a rate other than 0).
//   a 1, n 2, p 2.25 -> 2         a -1, n 2, p -2.25 -> 2
//   a 1000, n 1, p 1100 -> 1/10   a 1000, n 2, p 600 -> nothing (irrational)
//   a 1000, n 3, p 400 -> nothing   a 1200, n 3, p 400 -> 0
std::optional<Rational> ExactRate(double a, double n, double p);

// Whether r, other than 0 and above -1, is exactly the monthly rate at
// which n payments p repay a: a r X^n = p (X^n - 1) with X = 1 + r, in
// fractions.  False too where X^n would pass max_bits bits.
//   a 1, n 2, p 2.25, r 2 -> true    a 1, n 2, p 2.25, r 1 -> false
bool IsRateRoot(double a, double n, double p, const Rational& r, long max_bits);

// The monthly rate at which n payments p repay a where it is rational,
// found among the continued fraction's convergents of x, an approximation
// of 1 + r; nothing where none of them is a root.  A rational root X = u / v
// has v dividing the amount's scaled integer and u^n the payment's, so for
// n >= 3 its odd parts have at most 53 and 18 bits: x to about 2 (71 +
// |log2 X|) bits finds it.
//   a 400.39333333333263, n 3, p 4.766587301587293, x near 1/4 -> -3/4
std::optional<Rational> RationalRateNear(double a, double n, double p, const Rational& x);

// The loan with its amount, rate and payment as exact fractions.
class RationalLoan {
  public:
    // Nothing where a figure of the loan is irrational: a computed rate
    // that ExactRate does not give, or a computed payment or amount with
    // X^n irrational.  A computed rate is the exact root, not the double
    // the program prints.
    // rate_hint, where given, is the computed rate to many bits: a
    // rational root near it is found from its continued fraction.
    static std::optional<RationalLoan> Of(const Loan& loan, long max_bits = kRationalBits,
                                          const Rational* rate_hint = nullptr);

    // The loan of a computed payment with that payment replaced by the
    // endless loan's: a r above a zero rate, 0 below.  The real payment
    // exceeds it by a hair of the amount's sign, (1 + r)^-n of the
    // payment or less, and every figure is linear in the payment.
    static std::optional<RationalLoan> Nominal(const Loan& loan);

    // The exact figure, or nothing where X^k is too large to work out.
    // Quantities and k as for Decide.
    [[nodiscard]] std::optional<Rational> Figure(Quantity quantity, double k,
                                                 long max_bits = kRationalBits) const;

    // The exact debt after k payments, or nothing where (1 + r)^k passes
    // max_bits bits.
    [[nodiscard]] std::optional<Rational> Debt(double k, long max_bits = kRationalBits) const;

  private:
    Rational a_, r_, p_;
};

}  // namespace homeloan

#endif
