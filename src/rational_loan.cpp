/*
 * Computes a loan's amount, rate, payment and row figures as exact fractions, and rounds a
 * fraction to the nearest double separately. Payment, amount, debt and the rate test all rest on
 * one power routine for X^n with X = 1 + r, and where it gives nothing they give nothing or false.
 * A RationalLoan must first be built from a Loan, which fixes its three fractions; each debt is
 * then evaluated from those alone, and the row figures are sums and differences of debts.
 */
#include "rational_loan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace homeloan {

namespace {

namespace mp = boost::multiprecision;
using Int = mp::cpp_int;

// The bits of x's numerator or denominator, whichever is longer.
long Height(const Rational& x) {
    const Int& num = mp::numerator(x);
    const Int& den = mp::denominator(x);
    // msb has no answer for 0, so a zero numerator counts as 0 bits; a denominator is at least 1.
    const long n = num == 0 ? 0 : static_cast<long>(mp::msb(mp::abs(num))) + 1;
    const long d = static_cast<long>(mp::msb(den)) + 1;
    return std::max(n, d);
}

// The exact 2^j-th root of a positive integer, or nothing.
std::optional<Int> Root(Int x, int j) {
    // Takes j square roots in turn: 81 with j = 2 goes 81, 9, 3. A remainder at any stage means
    // that no whole root exists.
    for (int i = 0; i < j; ++i) {
        Int rest;
        Int root = mp::sqrt(x, rest);
        if (rest != 0)
            return std::nullopt;
        x = root;
    }
    return x;
}

}  // namespace

ScaledDouble NearestOf(const Rational& x) {
    if (x == 0)
        return {0.0, 0};
    const bool negative = x < 0;
    const Int num = mp::abs(mp::numerator(x));
    const Int& den = mp::denominator(x);
    // 2^e <= |x| < 2^(e + 1).
    long e = static_cast<long>(mp::msb(num)) - static_cast<long>(mp::msb(den));
    // The difference of bit lengths is e or one too many. For 1/3 it gives -1, but 1 << 1 is below
    // 3, so e becomes -2: 1/4 <= 1/3 < 1/2.
    if (e >= 0 ? num < (den << e) : (num << -e) < den)
        e -= 1;
    // 53 bits, but none finer than the smallest subnormal.
    const long unit = std::max(e - 52, -1074L);
    Int top = num;
    Int bottom = den;
    if (unit >= 0)
        bottom <<= unit;
    else
        top <<= -unit;
    Int q;
    Int rest;
    mp::divide_qr(top, bottom, q, rest);
    rest <<= 1;
    // The doubled remainder is compared with the divisor to find the half. 2^53 + 1 leaves q =
    // 2^52 with a tie, and the even q stays, giving 2^53.
    if (rest > bottom || (rest == bottom && mp::bit_test(q, 0)))
        ++q;
    // q <= 2^53, exact in a double.
    const double significand = q.convert_to<double>();
    const double sign = negative ? -1.0 : 1.0;
    // Must come before msb, which needs a nonzero q. The product with the sign keeps -0 for a tiny
    // negative x.
    if (q == 0)
        return {sign * 0.0, 0};
    // Taken from the rounded q, so a value that rounds up to 2^1024 goes to the scaled form
    // instead of overflowing ldexp.
    const long top_bit = static_cast<long>(mp::msb(q)) + unit;
    if (top_bit <= 1023)
        return {sign * std::ldexp(significand, static_cast<int>(unit)), 0};
    // q / 2^53 lies in [0.5, 1]; 1 is written 0.5 and the next exponent.
    const double scaled = std::ldexp(significand, -53);
    if (scaled == 1.0)
        return {sign * 0.5, unit + 54};
    return {sign * scaled, unit + 53};
}

std::optional<Rational> RationalPower(const Rational& x, double n, long max_bits) {
    if (!(n >= 0) || !std::isfinite(n) || x <= 0)
        return std::nullopt;
    // n = whole / 2^j in lowest terms.
    int exponent = 0;
    const double fraction = std::frexp(n, &exponent);
    // A double has 53 significant bits, so this product is whole. For n = 12 it is 3 * 2^51 with j
    // = 49, and halving brings it to 12 with j = 0; n = 0 ends as whole = 0 and a power of 1.
    auto whole = static_cast<std::int64_t>(std::ldexp(fraction, 53));
    int j = 53 - exponent;
    while (j > 0 && whole % 2 == 0) {
        whole /= 2;
        --j;
    }
    if (j > 60)
        return std::nullopt;
    Int num = mp::numerator(x);
    Int den = mp::denominator(x);
    if (j > 0) {
        // In lowest terms a fraction is a perfect 2^j-th power only if its numerator and
        // denominator both are.
        const std::optional<Int> num_root = Root(num, j);
        const std::optional<Int> den_root = Root(den, j);
        if (!num_root || !den_root)
            return std::nullopt;
        num = *num_root;
        den = *den_root;
    }
    // The power's height is whole times the root's.
    while (j < 0 && whole < (std::int64_t{1} << 61)) {
        // Reached for n of 2^53 and more, where j starts negative. Stopping at 2^61 keeps the
        // doubling inside 64 bits.
        whole *= 2;
        ++j;
    }
    if (j < 0)
        return std::nullopt;
    const Rational root(num, den);
    const long height = Height(root);
    // A part of h bits is at least 2^(h - 1), so its power has more than whole * (h - 1) bits.
    // Dividing avoids overflow of that product. Height 1 means the root is 1, whose power is 1 for
    // any exponent.
    if (height > 1 && whole > max_bits / (height - 1))
        return std::nullopt;
    return Rational(mp::pow(num, static_cast<unsigned>(whole)),
                    mp::pow(den, static_cast<unsigned>(whole)));
}

std::optional<Rational> ExactPayment(double a, double r, double n, long max_bits) {
    if (!std::isfinite(a) || !std::isfinite(r) || !(n > 0) || !std::isfinite(n) || r <= -1)
        return std::nullopt;
    if (r == 0)
        return Rational(a) / Rational(n);
    // The 1 is added in fractions, as a sum in doubles could round away part of r. With r nonzero
    // and n above 0, g is never 1, so the division below is defined. For a = 1, r = 2, n = 2: g =
    // 9 and the payment is 18/8 = 9/4.
    const std::optional<Rational> g = RationalPower(1 + Rational(r), n, max_bits);
    if (!g)
        return std::nullopt;
    return Rational(a) * Rational(r) * *g / (*g - 1);
}

std::optional<Rational> ExactAmount(double p, double r, double n, long max_bits) {
    if (!std::isfinite(p) || !std::isfinite(r) || !(n > 0) || !std::isfinite(n) || r <= -1)
        return std::nullopt;
    if (r == 0)
        return Rational(p) * Rational(n);
    const std::optional<Rational> g = RationalPower(1 + Rational(r), n, max_bits);
    if (!g)
        return std::nullopt;
    return Rational(p) * (*g - 1) / (Rational(r) * *g);
}

std::optional<Rational> ExactRate(double a, double n, double p) {
    if (!std::isfinite(a) || !std::isfinite(p) || !std::isfinite(n) || !(n > 0))
        return std::nullopt;
    if (a < 0 && p < 0) {
        // Turning both signs keeps the root and lets the formulas below assume positive figures;
        // mixed signs or a zero give nothing.
        a = -a;
        p = -p;
    }
    if (!(a > 0 && p > 0))
        return std::nullopt;
    const Rational amount(a);
    const Rational payment(p);
    if (payment * Rational(n) == amount)
        return Rational(0);
    if (n == 1)
        return payment / amount - 1;
    if (n == 2) {
        // The roots' product is -p / a < 0: the root with the square root
        // added is the one positive root, so 1 + r > 0.
        const std::optional<Rational> root = RationalPower(payment * (payment + 4 * amount), 0.5);
        if (!root)
            return std::nullopt;
        // For a = 1 and p = 9/4 the square root is that of 225/16, 15/4, so X = (9/4 + 15/4) / 2 =
        // 3 and the rate is 2.
        return (payment + *root) / (2 * amount) - 1;
    }
    return std::nullopt;
}

bool IsRateRoot(double a, double n, double p, const Rational& r, long max_bits) {
    // A rate of 0 would pass the equation for any loan, since both sides become 0.
    if (r.is_zero() || r <= -1)
        return false;
    const std::optional<Rational> power = RationalPower(1 + r, n, max_bits);
    return power && Rational(a) * r * *power == Rational(p) * (*power - 1);
}

std::optional<Rational> RationalRateNear(double a, double n, double p, const Rational& x) {
    if (!std::isfinite(a) || !std::isfinite(p) || !(n >= 1) || n != std::floor(n) || n > 4096 ||
        a == 0 || x <= 0)
        return std::nullopt;
    // The convergents h / k of x's continued fraction, each tried as X.
    boost::multiprecision::cpp_int h0 = 0;
    // The usual seeds 0/1 and 1/0; the first step already makes k1 equal to 1, so the candidate's
    // denominator is never 0.
    boost::multiprecision::cpp_int h1 = 1;
    boost::multiprecision::cpp_int k0 = 1;
    boost::multiprecision::cpp_int k1 = 0;
    Rational rest = x;
    for (int step = 0; step < 400; ++step) {
        const boost::multiprecision::cpp_int whole =
            boost::multiprecision::numerator(rest) / boost::multiprecision::denominator(rest);
        const boost::multiprecision::cpp_int h2 = whole * h1 + h0;
        const boost::multiprecision::cpp_int k2 = whole * k1 + k0;
        h0 = h1;
        h1 = h2;
        k0 = k1;
        k1 = k2;
        const Rational candidate(h1, k1);
        // Each candidate is proved in the exact equation, so a poor x can miss the root but not
        // yield a false one. For x = 0.2500001 the candidates run 0, 1/3, 1/4; the 0 is refused as
        // a rate of -1.
        if (candidate != 1 && IsRateRoot(a, n, p, candidate - 1, 1L << 14))
            return candidate - 1;
        const Rational fraction = rest - Rational(whole);
        // x itself was the last convergent, and going on would divide by 0.
        if (fraction == 0)
            break;
        rest = 1 / fraction;
    }
    return std::nullopt;
}

std::optional<RationalLoan> RationalLoan::Nominal(const Loan& loan) {
    const double a = loan.given[kAmount];
    const double r = loan.given[kInterest];
    if (loan.computed != kPayment || !std::isfinite(a) || !std::isfinite(r) || r == 0 || r <= -1)
        return std::nullopt;
    RationalLoan out;
    out.a_ = Rational(a);
    out.r_ = Rational(r);
    // These are the limits of a r X^n / (X^n - 1) as n grows: X^n goes to infinity above a zero
    // rate and to 0 below. With p = a r the debt stays at a.
    out.p_ = r > 0 ? out.a_ * out.r_ : Rational(0);
    return out;
}

std::optional<RationalLoan> RationalLoan::Of(const Loan& loan, long max_bits,
                                             const Rational* rate_hint) {
    const double a = loan.given[kAmount];
    const double r = loan.given[kInterest];
    const double n = loan.given[kMonths];
    const double p = loan.given[kPayment];
    RationalLoan out;
    if (loan.computed == kInterest) {
        // The rate as printed is rounded; the rows need the root itself.
        std::optional<Rational> exact = ExactRate(a, n, p);
        // The hint is a rate while the search wants X, hence the added 1. It is used only when the
        // closed forms give nothing.
        if (!exact && rate_hint)
            exact = RationalRateNear(a, n, p, 1 + *rate_hint);
        if (!exact)
            return std::nullopt;
        out.a_ = Rational(a);
        out.r_ = *exact;
        out.p_ = Rational(p);
        return out;
    }
    if (!std::isfinite(r) || r <= -1)
        return std::nullopt;
    switch (loan.computed) {
    case kPayment: {
        if (!std::isfinite(a))
            return std::nullopt;
        const std::optional<Rational> exact = ExactPayment(a, r, n, max_bits);
        if (!exact)
            return std::nullopt;
        out.a_ = Rational(a);
        out.p_ = *exact;
        break;
    }
    case kAmount: {
        if (!std::isfinite(p))
            return std::nullopt;
        const std::optional<Rational> exact = ExactAmount(p, r, n, max_bits);
        if (!exact)
            return std::nullopt;
        out.a_ = *exact;
        out.p_ = Rational(p);
        break;
    }
    default:
        // The month count is computed or none is: the rows need a, r and p
        // alone.
        if (!std::isfinite(a) || !std::isfinite(p))
            return std::nullopt;
        out.a_ = Rational(a);
        out.p_ = Rational(p);
        break;
    }
    out.r_ = Rational(r);
    return out;
}

std::optional<Rational> RationalLoan::Debt(double k, long max_bits) const {
    // The general form divides by r_, so a zero rate needs its own straight line.
    if (r_ == 0)
        return a_ - Rational(k) * p_;
    const std::optional<Rational> g = RationalPower(1 + r_, k, max_bits);
    if (!g)
        return std::nullopt;
    return a_ * *g - p_ * (*g - 1) / r_;
}

std::optional<Rational> RationalLoan::Figure(Quantity quantity, double k, long max_bits) const {
    // Rows exist for whole months only; the negated comparison also turns away NaN.
    if (!(k >= 0) || k != std::floor(k))
        return std::nullopt;
    switch (quantity) {
    case Quantity::kDebt:
        return Debt(k, max_bits);
    case Quantity::kPrincipal: {
        const std::optional<Rational> before = Debt(k - 1, max_bits);
        const std::optional<Rational> after = Debt(k, max_bits);
        if (!before || !after)
            return std::nullopt;
        // For a = 1, r = 2, p = 9/4 the debt goes 1, 3/4, 0, so row 1 repays 1/4 and its interest
        // is 2, together the payment.
        return *before - *after;
    }
    case Quantity::kInterest: {
        const std::optional<Rational> before = Debt(k - 1, max_bits);
        if (!before)
            return std::nullopt;
        return r_ * *before;
    }
    case Quantity::kFinalTotal: {
        // The whole payments' interest and the last month's.
        const std::optional<Rational> before = Debt(k - 1, max_bits);
        if (!before)
            return std::nullopt;
        // Equals the kTotal figure for the same k, since D(k) = (1 + r) D(k - 1) - p, but needs
        // only the power k - 1. In the loan above, k = 2 gives 9/4 - 1/4 + 3/2 = 7/2.
        return Rational(k - 1) * p_ - (a_ - *before) + r_ * *before;
    }
    case Quantity::kTotal:
    default: {
        // What the payments paid, less the principal they repaid.
        const std::optional<Rational> after = Debt(k, max_bits);
        if (!after)
            return std::nullopt;
        return Rational(k) * p_ - (a_ - *after);
    }
    }
}

}  // namespace homeloan
