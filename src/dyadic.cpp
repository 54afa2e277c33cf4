#include "dyadic.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace homeloan {

namespace {

namespace mp = boost::multiprecision;
using Int = mp::cpp_int;

thread_local int working_bits = 320;

// Exponents stay within this, so that sums of two never overflow.
constexpr std::int64_t kExponentCap = std::int64_t{1} << 62;
// A function's result whose exponent would pass 2^60 stands in as 2^(+-2^61).
constexpr std::int64_t kStandIn = std::int64_t{1} << 61;

// Guard bits of the series over the working precision.
constexpr int kGuard = 64;

std::int64_t BitLength(const Int& m) {
    return m == 0 ? 0 : static_cast<std::int64_t>(mp::msb(mp::abs(m))) + 1;
}

}  // namespace

int WorkingBits() { return working_bits; }

PrecisionScope::PrecisionScope(int bits) : saved_(working_bits) {
    working_bits = std::max(bits, 64);
}
PrecisionScope::~PrecisionScope() { working_bits = saved_; }

// m 2^e rounded to the working precision, to nearest, ties to even.  With
// sticky set, the exact value lies strictly between m 2^e and (m + sign m)
// 2^e, and m must then have at least P + 2 bits.
Dyadic::Dyadic(Int m, std::int64_t e, bool sticky) {
    if (m == 0) {
        m_ = 0;
        e_ = 0;
        return;
    }
    const bool negative = m < 0;
    Int a = negative ? Int(-m) : std::move(m);
    if (sticky) {
        a = (a << 1) | 1;
        e -= 1;
    }
    const std::int64_t length = BitLength(a);
    const std::int64_t bits = working_bits;
    if (length > bits) {
        const auto shift = static_cast<unsigned>(length - bits);
        const bool half = mp::bit_test(a, shift - 1);
        const bool below = half && mp::lsb(a) < shift - 1;
        Int q = a >> shift;
        if (half && (below || mp::bit_test(q, 0)))
            ++q;
        a = std::move(q);
        e += shift;
    }
    const auto zeros = static_cast<unsigned>(mp::lsb(a));
    a >>= zeros;
    e += zeros;
    e_ = std::clamp(e, -kExponentCap, kExponentCap);
    m_ = negative ? Int(-a) : std::move(a);
}

Dyadic Dyadic::Special(Kind kind, int sign) {
    Dyadic x;
    x.kind_ = kind;
    x.m_ = sign;
    return x;
}

Dyadic::Dyadic(double x) {
    if (std::isnan(x)) {
        kind_ = Kind::kNaN;
        return;
    }
    if (std::isinf(x)) {
        kind_ = Kind::kInfinite;
        m_ = x > 0 ? 1 : -1;
        return;
    }
    if (x == 0)
        return;
    int e = 0;
    const double f = std::frexp(x, &e);
    // f 2^53 is a whole number below 2^53 in magnitude, exactly.
    const auto whole = static_cast<std::int64_t>(std::ldexp(f, 53));
    const PrecisionScope exact(64);
    *this = Dyadic(Int(whole), e - 53);
}

Dyadic Dyadic::Pow2(std::int64_t e) { return Dyadic(Int(1), e); }

int Dyadic::Sign() const {
    if (kind_ == Kind::kNaN)
        return 0;
    return m_ > 0 ? 1 : m_ < 0 ? -1 : 0;
}

std::int64_t Dyadic::Log2Floor() const { return e_ + BitLength(m_) - 1; }

double Dyadic::ToDouble() const {
    if (kind_ == Kind::kNaN)
        return std::numeric_limits<double>::quiet_NaN();
    if (kind_ == Kind::kInfinite)
        return m_ > 0 ? std::numeric_limits<double>::infinity()
                      : -std::numeric_limits<double>::infinity();
    if (m_ == 0)
        return 0.0;
    const double sign = m_ < 0 ? -1.0 : 1.0;
    const std::int64_t top = Log2Floor();
    if (top >= 1024)
        return sign * std::numeric_limits<double>::infinity();
    if (top < -1076)
        return sign * 0.0;
    // Rounded to the bits a double has at this exponent, so that ldexp is
    // exact: 53, or fewer below the smallest normal double.
    const int bits = static_cast<int>(std::clamp<std::int64_t>(top + 1075, 1, 53));
    const PrecisionScope scope(64);
    working_bits = bits;  // below 64 only here, for a subnormal's few bits
    const Dyadic r(m_, e_);
    const double m = static_cast<double>(static_cast<std::int64_t>(r.m_));
    return std::ldexp(m, static_cast<int>(r.e_));
}

Dyadic operator-(const Dyadic& x) {
    Dyadic y = x;
    y.m_ = -y.m_;
    return y;
}

Dyadic operator+(const Dyadic& x, const Dyadic& y) {
    using Kind = Dyadic::Kind;
    if (x.kind_ != Kind::kFinite || y.kind_ != Kind::kFinite) {
        if (x.kind_ == Kind::kNaN || y.kind_ == Kind::kNaN)
            return Dyadic::Special(Kind::kNaN, 0);
        if (x.kind_ == Kind::kInfinite && y.kind_ == Kind::kInfinite && x.m_ != y.m_)
            return Dyadic::Special(Kind::kNaN, 0);
        return x.kind_ == Kind::kInfinite ? x : y;
    }
    if (x.m_ == 0)
        return Dyadic(y.m_, y.e_);
    if (y.m_ == 0)
        return Dyadic(x.m_, x.e_);
    // big is the one whose top bit is higher.
    const bool x_big = x.Log2Floor() >= y.Log2Floor();
    const Dyadic& big = x_big ? x : y;
    const Dyadic& small = x_big ? y : x;
    // big's mantissa widened to at least P + 4 bits: a small addend wholly
    // below its last bit changes only which way the sum rounds, which a
    // sticky bit of its sign settles.
    const std::int64_t widen = std::max<std::int64_t>(0, working_bits + 4 - BitLength(big.m_));
    const std::int64_t unit = big.e_ - widen;
    if (small.Log2Floor() < unit) {
        Int m = big.m_ << static_cast<unsigned>(widen);
        if ((small.m_ < 0) != (big.m_ < 0)) {
            // Strictly between m - 1 and m: m - 1 with a sticky bit.
            m += big.m_ < 0 ? 1 : -1;
        }
        return Dyadic(std::move(m), unit, true);
    }
    const std::int64_t e = std::min(x.e_, y.e_);
    Int m = (x.m_ << static_cast<unsigned>(x.e_ - e)) + (y.m_ << static_cast<unsigned>(y.e_ - e));
    return Dyadic(std::move(m), e);
}

Dyadic operator-(const Dyadic& x, const Dyadic& y) { return x + -y; }

Dyadic operator*(const Dyadic& x, const Dyadic& y) {
    using Kind = Dyadic::Kind;
    if (x.kind_ != Kind::kFinite || y.kind_ != Kind::kFinite) {
        if (x.kind_ == Kind::kNaN || y.kind_ == Kind::kNaN || x.IsZero() || y.IsZero())
            return Dyadic::Special(Kind::kNaN, 0);
        return Dyadic::Special(Kind::kInfinite, x.Sign() * y.Sign());
    }
    return Dyadic(x.m_ * y.m_, x.e_ + y.e_);
}

Dyadic operator/(const Dyadic& x, const Dyadic& y) {
    using Kind = Dyadic::Kind;
    if (x.kind_ == Kind::kNaN || y.kind_ == Kind::kNaN || y.IsZero() ||
        (x.kind_ == Kind::kInfinite && y.kind_ == Kind::kInfinite))
        return Dyadic::Special(Kind::kNaN, 0);
    if (x.kind_ == Kind::kInfinite)
        return Dyadic::Special(Kind::kInfinite, x.Sign() * y.Sign());
    if (y.kind_ == Kind::kInfinite || x.IsZero())
        return Dyadic();
    // A quotient of at least P + 2 bits, and a sticky bit for a remainder.
    const std::int64_t shift =
        std::max<std::int64_t>(0, working_bits + 2 + BitLength(y.m_) - BitLength(x.m_) + 1);
    const Int n = mp::abs(x.m_) << static_cast<unsigned>(shift);
    const Int d = mp::abs(y.m_);
    Int q;
    Int r;
    mp::divide_qr(n, d, q, r);
    if (x.Sign() * y.Sign() < 0)
        q = -q;
    return Dyadic(std::move(q), x.e_ - shift - y.e_, r != 0);
}

int Compare(const Dyadic& x, const Dyadic& y) {
    using Kind = Dyadic::Kind;
    if (x.kind_ == Kind::kNaN || y.kind_ == Kind::kNaN)
        return 2;
    const int sx = x.Sign();
    const int sy = y.Sign();
    if (x.kind_ == Kind::kInfinite || y.kind_ == Kind::kInfinite) {
        const int ix = x.kind_ == Kind::kInfinite ? sx : 0;
        const int iy = y.kind_ == Kind::kInfinite ? sy : 0;
        if (ix != iy)
            return ix < iy ? -1 : 1;
        if (ix != 0)
            return 0;
    }
    if (sx != sy)
        return sx < sy ? -1 : 1;
    if (sx == 0)
        return 0;
    const std::int64_t tx = x.Log2Floor();
    const std::int64_t ty = y.Log2Floor();
    if (tx != ty)
        return (tx < ty) == (sx > 0) ? -1 : 1;
    const std::int64_t e = std::min(x.e_, y.e_);
    const Int a = x.m_ << static_cast<unsigned>(x.e_ - e);
    const Int b = y.m_ << static_cast<unsigned>(y.e_ - e);
    return a < b ? -1 : a > b ? 1 : 0;
}

Dyadic Ldexp(const Dyadic& x, std::int64_t e) {
    if (x.kind_ != Dyadic::Kind::kFinite || x.m_ == 0)
        return x;
    Dyadic y = x;
    y.e_ = std::clamp(x.e_ + e, -kExponentCap, kExponentCap);
    return y;
}

Dyadic Abs(const Dyadic& x) { return x.Sign() < 0 ? -x : x; }

Dyadic Frexp(const Dyadic& x, std::int64_t& e) {
    e = x.Log2Floor() + 1;
    return Ldexp(x, -e);
}

// ---- The elementary functions ------------------------------------------------
//
// Each sums a series in fixed point: an integer F stands for F / 2^W, with
// W = P + 64.  Every product and quotient truncates once, an error below
// 2^-W; a series of N terms, each at most the one before, so sums its
// errors to below 2 N 2^-W.  N stays below 2^16 for any P up to 2^20, so
// the sum is within 2^-(W - 17) of the series, and the series' tail, cut
// where a term reaches 0, is below 2^-W again.

// ---- The elementary functions ------------------------------------------------
//
// Each sums a series in fixed point: an integer F stands for F / 2^W, with
// W = P + 64.  Every product and quotient truncates once, an error below
// one unit 2^-W, and a series of N terms whose terms shrink sums at most
// 2 N such errors; the tail cut off where a term truncates to 0 is below
// N units.  N < 2^14 for every P up to 2^16 (each series gains at least 2.9
// bits a term), so the fixed point sum lies within 2^-(W - 16) of the
// function, and the few roundings around it, each 2^-W relative, leave the
// result within 2^-(P + 40) of the exact value before its last rounding to
// P bits.

namespace {

unsigned Wide() { return static_cast<unsigned>(WorkingBits() + kGuard); }

// |x| 2^w, truncated, for a finite x below 2^32 in magnitude.
Int FixedMagnitude(const Dyadic& x, unsigned w) {
    const Int a = mp::abs(x.Mantissa());
    const std::int64_t s = x.Exponent() + static_cast<std::int64_t>(w);
    if (s >= 0)
        return a << static_cast<unsigned>(s);
    if (-s >= BitLength(a))
        return 0;
    return a >> static_cast<unsigned>(-s);
}

// atanh(1 / q) 2^w, for a whole q >= 2: the sum of 1 / ((2j + 1) q^(2j + 1)).
Int AtanhInverse(unsigned q, unsigned w) {
    Int power = (Int(1) << w) / q;
    Int sum = 0;
    const unsigned q2 = q * q;
    for (unsigned j = 1; power != 0; j += 2) {
        sum += power / j;
        power /= q2;
    }
    return sum;
}

// (atanh z) / z 2^w = 1 + z^2 / 3 + z^4 / 5 + ..., for |z| <= 1/4 given as
// |z| 2^w: each term is at most 1/16 of the one before.
Int AtanhRatio(const Int& z, unsigned w) {
    const Int z2 = (z * z) >> w;
    Int power = Int(1) << w;
    Int sum = 0;
    for (unsigned j = 1; power != 0; j += 2) {
        sum += power / j;
        power = (power * z2) >> w;
    }
    return sum;
}

// e^t 2^w for 0 <= t <= 1/2 given as t 2^w.
Int ExpFixed(const Int& t, unsigned w) {
    Int term = Int(1) << w;
    Int sum = term;
    for (unsigned j = 1; term != 0; ++j) {
        term = ((term * t) >> w) / j;
        sum += term;
    }
    return sum;
}

// (e^t - 1) / t 2^w = 1 + t / 2! + t^2 / 3! + ..., for |t| < 1/2 given as
// |t| 2^w and its sign.
Int Expm1RatioFixed(const Int& t, bool negative, unsigned w) {
    Int term = Int(1) << w;
    Int sum = term;
    for (unsigned j = 2; term != 0; ++j) {
        term = ((term * t) >> w) / j;
        if (negative && j % 2 == 0)
            sum -= term;
        else
            sum += term;
    }
    return sum;
}

// The whole number nearest to x, ties away from 0, for |x| < 2^62.
std::int64_t NearestWhole(const Dyadic& x) {
    const Int a = mp::abs(x.Mantissa());
    const std::int64_t e = x.Exponent();
    Int whole;
    if (e >= 0)
        whole = a << static_cast<unsigned>(e);
    else if (-e > BitLength(a))
        whole = 0;
    else
        whole = (a + (Int(1) << static_cast<unsigned>(-e - 1))) >> static_cast<unsigned>(-e);
    const auto w = static_cast<std::int64_t>(whole);
    return x.Sign() < 0 ? -w : w;
}

}  // namespace

Dyadic Ln2() {
    // ln 2 = 18 atanh(1/26) - 2 atanh(1/4801) + 8 atanh(1/8749), whose
    // series gain 9.4, 24.5 and 26.2 bits a term.
    const unsigned w = Wide();
    const Int sum =
        18 * AtanhInverse(26, w) - 2 * AtanhInverse(4801, w) + 8 * AtanhInverse(8749, w);
    return Dyadic(sum, -static_cast<std::int64_t>(w));
}

Dyadic Exp(const Dyadic& x) {
    if (x.IsNaN())
        return x;
    if (x.kind_ == Dyadic::Kind::kInfinite)
        return x.Sign() > 0 ? x : Dyadic();
    if (x.IsZero())
        return 1;
    if (x.Log2Floor() >= 60)
        return Dyadic::Pow2(x.Sign() > 0 ? kStandIn : -kStandIn);
    const int p = WorkingBits();
    const unsigned w = Wide();
    // x = k ln 2 + t with |t| <= ln 2 / 2 + 2^-60: k from 128 bits, t with
    // room for k's 61 bits.
    std::int64_t k = 0;
    {
        const PrecisionScope scope(128);
        k = NearestWhole(x / Ln2());
    }
    Dyadic result;
    {
        const PrecisionScope scope(static_cast<int>(w) + 128);
        const Dyadic t = x - Dyadic(Int(k), 0) * Ln2();
        const PrecisionScope fixed(static_cast<int>(w));
        const Dyadic e = Dyadic(ExpFixed(FixedMagnitude(t, w), w), -static_cast<std::int64_t>(w));
        result = t.Sign() < 0 ? Dyadic(1) / e : e;
    }
    const PrecisionScope scope(p);
    return Ldexp(result * Dyadic(1), k);
}

Dyadic Expm1(const Dyadic& x) {
    if (x.IsNaN())
        return x;
    if (x.kind_ == Dyadic::Kind::kInfinite)
        return x.Sign() > 0 ? x : Dyadic(-1);
    if (x.IsZero())
        return x;
    const int p = WorkingBits();
    if (x.Log2Floor() < -1) {
        // |x| < 1/2: x times its series, which no cancellation touches.
        const unsigned w = Wide();
        Dyadic product;
        {
            const PrecisionScope scope(static_cast<int>(w));
            const Int ratio = Expm1RatioFixed(FixedMagnitude(x, w), x.Sign() < 0, w);
            product = x * Dyadic(ratio, -static_cast<std::int64_t>(w));
        }
        return product * Dyadic(1);
    }
    // |x| >= 1/2: e^x - 1 is at least 0.39 of e^x or of 1, which loses
    // less than 2 of 8 further bits.
    Dyadic e;
    {
        const PrecisionScope scope(p + 8);
        e = Exp(x);
    }
    return e - Dyadic(1);
}

Dyadic Log1p(const Dyadic& x) {
    if (x.IsNaN())
        return x;
    if (x.kind_ == Dyadic::Kind::kInfinite)
        return x.Sign() > 0 ? x : Dyadic::Special(Dyadic::Kind::kNaN, 0);
    if (x.IsZero())
        return x;
    const int c = Compare(x, Dyadic(-1));
    if (c == 0)
        return Dyadic::Special(Dyadic::Kind::kInfinite, -1);
    if (c < 0)
        return Dyadic::Special(Dyadic::Kind::kNaN, 0);
    const unsigned w = Wide();
    Dyadic result;
    {
        const PrecisionScope scope(static_cast<int>(w));
        // ln(1 + x) = 2 atanh(z) with z = x / (2 + x), which keeps every
        // digit of a small x; a larger one is first scaled by a power of
        // two: 1 + x = m 2^j with 1/sqrt 2 <= m < sqrt 2, |z| <= 0.172.
        Dyadic z;
        std::int64_t j = 0;
        if (Abs(x) <= Dyadic(0.25)) {
            z = x / (Dyadic(2) + x);
        } else {
            const Dyadic y = Dyadic(1) + x;
            j = y.Log2Floor() + 1;
            Dyadic m = Ldexp(y, -j);
            if (m < Dyadic(0.7071067811865476)) {
                m = Ldexp(m, 1);
                j -= 1;
            }
            z = (m - Dyadic(1)) / (m + Dyadic(1));
        }
        const Dyadic atanh =
            z * Dyadic(AtanhRatio(FixedMagnitude(z, w), w), -static_cast<std::int64_t>(w));
        result = Ldexp(atanh, 1);
        if (j != 0)
            result = result + Dyadic(Int(j), 0) * Ln2();
    }
    return result * Dyadic(1);
}

}  // namespace homeloan
