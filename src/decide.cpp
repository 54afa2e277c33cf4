#include "decide.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "loan_forms.h"
#include "rational_loan.h"

namespace homeloan {

using namespace forms;  // NOLINT(google-build-using-namespace): the kernel's own forms

// ---- Rounding ----------------------------------------------------------------

// The nearest double to the exact value, ties to even (past the largest
// double, 53 bits and an exponent of its own), where x lies within bound
// of it and no midpoint between two doubles lies within bound of x: every
// value the bound allows then rounds alike.  False where one does.
bool BigNearest(const Big& x, const Big& bound, ScaledDouble& out) {
    if (x.IsNaN() || bound.IsNaN())
        return false;
    if (x.IsZero()) {
        if (!bound.IsZero())
            return false;
        out = {0.0, 0};
        return true;
    }
    std::int64_t exponent = 0;
    Big scaled = x;
    Big scaled_bound = bound;
    if (Abs(x) > Big(std::numeric_limits<double>::max())) {
        scaled = Frexp(x, exponent);
        scaled_bound = Ldexp(bound, -exponent);
    }
    double d = scaled.ToDouble();
    if (d == 0)
        d = x.Sign() < 0 ? -0.0 : 0.0;  // a figure below the smallest double keeps its sign
    for (int tries = 0; tries < 4; ++tries) {
        // Midpoints are exact in any precision: a double and a half unit.
        const Big mid_down = Ldexp(Big(d) + Big(PrevDouble(d)), -1);
        const Big mid_up = Ldexp(Big(d) + Big(NextDouble(d)), -1);
        if (scaled < mid_down) {
            d = PrevDouble(d);
            continue;
        }
        if (scaled > mid_up) {
            d = NextDouble(d);
            continue;
        }
        if (scaled_bound.IsZero() && (scaled == mid_down || scaled == mid_up)) {
            // The exact value on a midpoint: ties to even.
            if ((std::bit_cast<std::uint64_t>(d) & 1) != 0)
                d = scaled == mid_down ? PrevDouble(d) : NextDouble(d);
        } else if (!(scaled - scaled_bound > mid_down && scaled + scaled_bound < mid_up)) {
            return false;
        }
        out = {d, exponent};
        return true;
    }
    return false;
}

// The nearest double to base + rest, where base is exact and rest is
// known to within bound: each midpoint M is compared with the figure by
// the sign of (base - M) + rest, and base - M is exact, so that a figure a
// hair from a midpoint that base sits on is told by the sign of rest.
bool SplitNearest(const Big& base, const Big& rest, const Big& bound, int rest_sign,
                  ScaledDouble& out) {
    const Big x = base + rest;
    if (Abs(x) > Big(std::numeric_limits<double>::max()))
        return false;
    double d = x.ToDouble();
    // -1 where the figure lies below M, 1 above, 0 on it, 2 where no sign
    // is sure.
    auto side = [&](double m_lo, double m_hi) {
        const Big diff = base - Ldexp(Big(m_lo) + Big(m_hi), -1);  // exact: both are short
        // On the midpoint but for the rest: its proven sign tells the
        // side, however small it is.
        if (diff.IsZero() && rest_sign != 0)
            return rest_sign;
        const Big sum = diff + rest;
        // Rounded to nearest, a sum is 0 only where it is exactly 0.
        if (sum.IsZero() && bound.IsZero())
            return 0;
        // The sum's own rounding is within 2^-(bits - 1) of it.
        const Big slack = bound + Ldexp(Abs(sum), -(WorkingBits() - 1));
        if (sum > slack)
            return 1;
        if (sum < -slack)
            return -1;
        return 2;
    };
    for (int tries = 0; tries < 4; ++tries) {
        const int below = side(PrevDouble(d), d);
        const int above = side(d, NextDouble(d));
        if (below == 2 || above == 2)
            return false;
        if (below < 0) {
            d = PrevDouble(d);
            continue;
        }
        if (above > 0) {
            d = NextDouble(d);
            continue;
        }
        // On a midpoint exactly: ties to even.
        const bool odd = (std::bit_cast<std::uint64_t>(d) & 1) != 0;
        if (odd && below == 0)
            d = PrevDouble(d);
        else if (odd && above == 0)
            d = NextDouble(d);
        out = {d, 0};
        return true;
    }
    return false;
}

// The largest power of 1 + r, in bits, that the exact fractions are worked
// out with at a given precision: it grows with the precision, so that a
// rational figure that no precision has yet told from a midpoint is worked
// out exactly in the end, however long its term.
long FractionBits(int bits) { return std::max(kRationalBits, 64L * bits); }

// The loan worked out again at high precision and in fractions, kept by
// the Loan from one figure to the next of the same schedule: rebuilding it
// solves the computed figure again.
struct SlowLoan {
    std::vector<std::pair<int, LoanT<Big>>> at_bits;
    std::optional<RationalLoan> fractions;
    long fraction_bits = 0;      // the size the fractions were last tried at
    int fraction_precision = 0;  // and the precision of a computed rate's hint
    std::optional<RationalLoan> nominal;
    bool nominal_tried = false;
};

namespace {

SlowLoan& SlowOf(const Loan& loan) {
    if (!loan.slow)
        loan.slow = std::make_shared<SlowLoan>();
    return *loan.slow;
}

// The loan in the working precision.
const LoanT<Big>& Rebuilt(const Loan& loan) {
    SlowLoan& slow = SlowOf(loan);
    const int bits = WorkingBits();
    for (const auto& [b, built] : slow.at_bits)
        if (b == bits)
            return built;
    slow.at_bits.emplace_back(bits, Rebuild<Big>(loan));
    return slow.at_bits.back().second;
}

// The exact value of a finite number whose exponent is not absurd.
std::optional<Rational> RationalOf(const Big& x) {
    if (x.IsNaN() || !std::isfinite(x.ToDouble()) || x.Exponent() < -(1L << 20) ||
        x.Exponent() > (1L << 20))
        return std::nullopt;
    const Rational m(x.Mantissa());
    const auto shift = static_cast<unsigned>(x.Exponent() < 0 ? -x.Exponent() : x.Exponent());
    const Rational power(boost::multiprecision::cpp_int(1) << shift);
    return x.Exponent() < 0 ? Rational(m / power) : Rational(m * power);
}

// The loan in exact fractions, where its figures are rational and its
// powers of 1 + r stay within max_bits; nothing otherwise.
const std::optional<RationalLoan>& RationalOfLoan(const Loan& loan, long max_bits) {
    SlowLoan& slow = SlowOf(loan);
    // A computed rate is looked for among fractions near it, which more
    // bits of it reach further.
    const bool rate = loan.computed == kInterest;
    if (!slow.fractions &&
        (slow.fraction_bits < max_bits || (rate && slow.fraction_precision < WorkingBits()))) {
        std::optional<Rational> hint;
        if (rate)
            hint = RationalOf(Rebuilt(loan).r);
        slow.fractions = RationalLoan::Of(loan, max_bits, hint ? &*hint : nullptr);
        slow.fraction_bits = max_bits;
        slow.fraction_precision = WorkingBits();
    }
    return slow.fractions;
}

// The exact figure, or nothing where the loan's is irrational or too large.
std::optional<Rational> ExactFigure(const Loan& loan, Quantity quantity, double k, long max_bits) {
    const std::optional<RationalLoan>& exact = RationalOfLoan(loan, max_bits);
    if (!exact)
        return std::nullopt;
    return exact->Figure(quantity, k, max_bits);
}

// The figure at the working precision, decided where its bound allows;
// x and bound are the value and its bound, for the next step to use.
bool SlowDecide(const Loan& loan, Quantity q, double k, ScaledDouble& out, Big& x, Big& bound) {
    const LoanT<Big>& L = Rebuilt(loan);
    const Val<Big> f = FigureT(L, q, k);
    const Big eps = Big::Pow2(EpsExponent());
    x = f.x;
    bound = f.exact ? Big(0) : f.mag * eps;
    if (f.split) {
        const Big rest_bound = f.rest_exact ? Big(0)
                               : f.rest_has_figure_error
                                   ? bound
                                   : Abs(f.rest) * eps * Big((k + L.n_hi + 16) * L.abs_u * 2 + 64);
        if (SplitNearest(f.base, f.rest, rest_bound, f.rest_sign, out))
            return true;
    }
    return BigNearest(f.x, bound, out);
}

// The sign of how a figure moves with the payment, with S(j) = ((1 + r)^j
// - 1) / r > 0 for every rate and j >= 1: the debt after k payments,
// a X^k - p S(k), falls; row k's interest r D(k - 1) and the total of the
// first k, r times the debts before them, move against the rate's sign
// from the second row on and not at all in the first; the principal
// p - r D(k - 1) grows by X^(k - 1).
int PaymentSlope(Quantity quantity, double k, int rate_sign) {
    switch (quantity) {
    case Quantity::kDebt:
        return k >= 1 ? -1 : 0;
    case Quantity::kPrincipal:
        return 1;
    case Quantity::kInterest:
    case Quantity::kTotal:
        return k >= 2 ? -rate_sign : 0;
    case Quantity::kFinalTotal:
    default:
        return 0;
    }
}

// A figure of a loan whose payment was computed, as the figure of the same
// loan at the endless loan's payment p0 (rational_loan.h) plus the hair h
// times the figure's slope in the payment: the first part exact, the
// second of a proven sign, sign(a) times the slope's.  Where the first part
// is exactly a midpoint M and the figure lies within a quarter of a
// spacing of it, the figure lies on the second part's side of M.  Where the
// first part is not a midpoint and the figure lies nearer to it than any
// midpoint does, the nearest double is the first part's.  Over a long term
// the hair is far below any precision.
//   -1600.2933333333308 at -225 % over 1e10 months: p0 = 0, and row 1's
//   principal is -a r, a midpoint, and a hair beyond it: -300.06
bool HairDecide(const Loan& loan, Quantity quantity, double k, const Big& x, const Big& bound,
                ScaledDouble& out) {
    SlowLoan& slow = SlowOf(loan);
    if (!slow.nominal_tried) {
        slow.nominal = RationalLoan::Nominal(loan);
        slow.nominal_tried = true;
    }
    const int rate_sign = loan.given[kInterest] > 0 ? 1 : -1;
    const int slope = PaymentSlope(quantity, k, rate_sign);
    const double a = loan.given[kAmount];
    if (!slow.nominal || slope == 0 || a == 0 || k != std::floor(k))
        return false;
    const std::optional<Rational> base = slow.nominal->Figure(quantity, k, kZeroDebtBits);
    const std::optional<Rational> value = RationalOf(x);
    const std::optional<Rational> error = RationalOf(bound);
    if (!base || !value || !error)
        return false;
    const ScaledDouble near = NearestOf(*base);
    if (near.exponent != 0 || !std::isfinite(near.significand) || near.significand == 0)
        return false;
    const double d = near.significand;
    const Rational below = (Rational(d) + Rational(PrevDouble(d))) / 2;
    const Rational above = (Rational(d) + Rational(NextDouble(d))) / 2;
    // How far the figure may lie from the first part.
    const Rational gap = *value - *base;
    const Rational reach = (gap < 0 ? Rational(-gap) : gap) + *error;
    const bool up = (a > 0 ? 1 : -1) * slope > 0;
    if (*base == below || *base == above) {
        if (reach >= (above - below) / 4)
            return false;
        if (*base == above)
            out = {up ? NextDouble(d) : d, 0};
        else
            out = {up ? d : PrevDouble(d), 0};
        return true;
    }
    if (reach >= *base - below || reach >= above - *base)
        return false;
    out = near;
    return true;
}

}  // namespace

bool NearestDouble(const Approx& x, double& out) {
    const double h = x.value.hi;
    if (!std::isfinite(h) || !std::isfinite(x.error))
        return false;
    // hi is the sum rounded to nearest, ties to even: exact values need
    // no more.
    if (x.error == 0) {
        out = h + 0.0;  // an exact zero is +0, whatever signs made it
        return true;
    }
    if (h == 0)
        return false;
    // Within the half-units on either side, with the rounding of the sum
    // of the low part and the bound allowed for.
    const double up = (NextDouble(h) - h) / 2;
    const double down = (h - PrevDouble(h)) / 2;
    const double lo = x.value.lo;
    constexpr double kSlack = 1 + 0x1p-50;
    if ((lo + x.error) * kSlack < up && (x.error - lo) * kSlack < down) {
        out = h;
        return true;
    }
    return false;
}

namespace {

// The sign of a figure that is not exactly 0, from the loan alone: debts
// and principals have the loan's sign, interests and totals that times the
// rate's.  0 where it is not known.
int KnownSign(const Loan& loan, Quantity quantity) {
    const int loan_sign = IsNegative(loan.amount) ? -1 : IsZero(loan.amount) ? 0 : 1;
    if (quantity == Quantity::kDebt || quantity == Quantity::kPrincipal)
        return loan_sign;
    const int rate_sign = IsNegative(loan.rate) ? -1 : IsZero(loan.rate) ? 0 : 1;
    return loan_sign * rate_sign;
}

// Only a figure's text is ever shown, and the text of a double rises with
// it: where the doubles on either side of everything the figure may be
// print alike, so does every double between them, and which of them is
// nearest does not matter.  An interest-only loan's interests lie a hair
// from a midpoint between two doubles that both print 50.00, say.  The
// ends are widened by a double each way for the rounding of their sums.
bool SameText(const Approx& x, double& out) {
    const double h = x.value.hi;
    const double reach = x.error * (1 + 0x1p-50);
    const double low = PrevDouble(PrevDouble(h + (x.value.lo - reach)));
    const double high = NextDouble(NextDouble(h + (x.value.lo + reach)));
    if (!std::isfinite(low) || !std::isfinite(high))
        return false;
    char low_text[kDecimalTextMax];
    char high_text[kDecimalTextMax];
    const std::size_t length = FormatDecimal(low_text, low, 2, 0);
    if (FormatDecimal(high_text, high, 2, 0) != length ||
        std::memcmp(low_text, high_text, length) != 0)
        return false;
    out = h;
    return true;
}

// Row k's interest, k >= 2, is r a less r times the principal repaid
// before it, which has the loan's sign: the interest lies on the far side
// of r a from it.  Where a and r are given, r a is exactly a double-double,
// and where that sits on a midpoint between two doubles, the interest lies
// a hair beside the midpoint, on the side of the rest's sign, which no
// precision could tell more surely.  The rest is bounded by the distance of
// the interest from r a: within a quarter of the doubles' spacing, which
// leaves the nearest double the one on that side.  An interest-only loan
// on a midpoint has every row so.
//   1601.466666666664 at 225 %, row 2 on: r a = 300.274999999999494...
//   is a midpoint, and the interest lies just below it: 300.27
bool InterestBesideMidpoint(const Loan& loan, double k, const Approx& fast, double& out) {
    if (k < 2 || loan.computed == kAmount || loan.computed == kInterest)
        return false;
    const double a = loan.given[kAmount];
    const double r = loan.given[kInterest];
    if (a == 0 || r == 0 || r == -1.0)
        return false;
    const DD ar = TwoProduct(a, r);
    const double h = ar.hi;
    // The product is exact away from underflow, and both neighbours of a
    // midpoint must be finite.
    if (!(std::fabs(h) > 0x1p-960) || !(std::fabs(h) < 0x1p1023) || ar.lo == 0)
        return false;
    const double up = NextDouble(h) - h;
    const double down = h - PrevDouble(h);
    double below = 0;
    double above = 0;
    if (ar.lo == up / 2) {
        below = h;
        above = NextDouble(h);
    } else if (ar.lo == -down / 2) {
        below = PrevDouble(h);
        above = h;
    } else {
        return false;
    }
    const double spacing = above - below;
    // |interest - r a| <= |(hi - h) + (lo - l)| + the error, with the two
    // differences and their sum each rounded once.
    const double high = fast.value.hi - h;
    const double low = fast.value.lo - ar.lo;
    const double rest =
        std::fabs(high + low) + (std::fabs(high) + std::fabs(low)) * 0x1p-50 + fast.error;
    if (!(rest * (1 + 0x1p-50) < spacing / 4))
        return false;
    const int rest_sign = (r > 0 ? -1 : 1) * (a > 0 ? 1 : -1);
    out = rest_sign > 0 ? above : below;
    return true;
}

}  // namespace

ScaledDouble Decide(const Loan& loan, Quantity quantity, double k, const Approx& fast) {
    double d = 0;
    if (NearestDoubleFast(fast, d))
        return {d, 0};
    // Every figure of a loan of 0 is 0.
    if (IsZero(loan.amount) && loan.amount.lo == 0)
        return {0.0, 0};
    // A figure certainly below 0.004 in magnitude prints as 0.00 or -0.00,
    // whichever double it is nearest to: only its sign counts.  That spares
    // the slow path the figures that underflow, a long loan's first
    // principals among them.
    const double v = fast.value.hi;
    if (std::fabs(v) + fast.error < 0.004) {
        const bool proven = v > fast.error || v < -fast.error;
        const int sign = v > fast.error ? 1 : v < -fast.error ? -1 : KnownSign(loan, quantity);
        // The algebra's sign is that of a figure other than 0.  The debt of
        // a term computed from the payment can be 0 exactly after its last
        // whole payment (see rational_loan.h): there the fraction tells.
        if (!proven && sign != 0 && quantity == Quantity::kDebt && loan.by_payment) {
            const std::optional<RationalLoan>& fractions =
                RationalOfLoan(loan, FractionBits(kFirstBits));
            if (fractions) {
                if (const std::optional<Rational> exact = fractions->Debt(k, kZeroDebtBits))
                    return NearestOf(*exact);
            }
        }
        if (sign != 0)
            return {sign < 0 ? -0.0 : 0.0, 0};
    }
    if (SameText(fast, d))
        return {d, 0};
    if (quantity == Quantity::kInterest && InterestBesideMidpoint(loan, k, fast, d))
        return {d, 0};
    // Then more bits, twice as many each time, with no cap; after each
    // try, the exact fraction where the figure is rational and no larger
    // than the precision allows.  An irrational figure is never on a
    // midpoint, and a rational one is told exactly in the end.
    ScaledDouble out{0.0, 0};
    for (int bits = kFirstBits;; bits *= 2) {
        const PrecisionScope scope(bits);
        Big x;
        Big bound;
        if (SlowDecide(loan, quantity, k, out, x, bound))
            return out;
        if (const std::optional<Rational> exact =
                ExactFigure(loan, quantity, k, FractionBits(bits)))
            return NearestOf(*exact);
        if (HairDecide(loan, quantity, k, x, bound, out))
            return out;
    }
}

int DebtSign(const Loan& loan, double k) {
    const Approx d = Debt(loan, k);
    if (d.error == 0 || std::fabs(d.value.hi) > 2 * d.error)
        return d.value.hi > 0 ? 1 : d.value.hi < 0 ? -1 : 0;
    for (int bits = kFirstBits;; bits *= 2) {
        const PrecisionScope scope(bits);
        const Val<Big> f = DebtT(Rebuilt(loan), k);
        const Big bound = f.exact ? Big(0) : f.mag * Big::Pow2(EpsExponent());
        if (Abs(f.x) > bound || bound.IsZero())
            return f.x.Sign();
        if (const std::optional<Rational> exact =
                ExactFigure(loan, Quantity::kDebt, k, FractionBits(bits)))
            return *exact > 0 ? 1 : *exact < 0 ? -1 : 0;
    }
}

}  // namespace homeloan
