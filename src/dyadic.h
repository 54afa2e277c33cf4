// Binary floating point of any precision, for the figures the double-double
// cannot decide: a value m 2^e with m an integer of any size and e a 64-bit
// exponent, so that nothing overflows past the largest double or flushes to
// 0 below the smallest.  The precision is chosen at run time, so that a
// figure that lies very near a rounding boundary can be worked out again
// with more bits, without a cap.
//
// The precision is the thread's working precision, P bits, set by a
// PrecisionScope.  Every operation is done exactly and rounded once to P
// bits, to nearest, ties to even: with u = 2^-P,
//   +, -, *, /:              |computed - exact| <= u |exact|
//   Exp, Expm1, Log1p:       |computed - exact| <= 2 u |exact|
// The functions are summed from their series in fixed point with P + 64
// bits and rounded once: their error before that rounding is below
// 2^-(P + 40) relative (see dyadic.cpp), so the bound holds with room.  An
// exponent beyond +-2^60 (e^x for |x| > 2^60, say) stands in as 2^(+-2^61):
// right in sign and order, never 0 or infinity.  NaN and the infinities
// come only from outside a function's domain (Log1p(-1) is -infinity).
//
// Examples, at 64 bits:
//   Dyadic(0.1) + Dyadic(0.2)   -> 0.1 + 0.2 exactly (55 bits)
//   Dyadic(1) / Dyadic(3)       -> 0xAAAAAAAAAAAAAAAB 2^-65
//   Exp(Dyadic(1))              -> e, within 2^-63 of it
//   Log1p(Dyadic(0x1p-1000))    -> 0x1p-1000 (the 2^-2001 less rounds away)
//   Exp(Dyadic(-1e300))         -> 2^(-2^61), not 0
#ifndef HOMELOAN_DYADIC_H
#define HOMELOAN_DYADIC_H

#include <boost/multiprecision/cpp_int.hpp>
#include <cstdint>

namespace homeloan {

// The thread's working precision in bits, at least 64.
int WorkingBits();

// Sets the working precision for as long as it lives.
class PrecisionScope {
  public:
    explicit PrecisionScope(int bits);
    ~PrecisionScope();
    PrecisionScope(const PrecisionScope&) = delete;
    PrecisionScope& operator=(const PrecisionScope&) = delete;

  private:
    int saved_;
};

class Dyadic {
  public:
    Dyadic() = default;
    // Exact: every double and int is a dyadic number.  Implicit, so that
    // the loan's formulas read alike over every number type.
    // cppcheck-suppress noExplicitConstructor
    Dyadic(double x);  // NOLINT(google-explicit-constructor)
    // cppcheck-suppress noExplicitConstructor
    Dyadic(int x) : Dyadic(static_cast<double>(x)) {}  // NOLINT(google-explicit-constructor)

    using Int = boost::multiprecision::cpp_int;

    // m 2^e rounded to the working precision; with sticky set, the exact
    // value lies strictly between m 2^e and (m + sign m) 2^e, and m has at
    // least P + 2 bits.
    Dyadic(Int m, std::int64_t e, bool sticky = false);

    // 2^e exactly.
    static Dyadic Pow2(std::int64_t e);

    // The value is Mantissa() 2^Exponent(), the mantissa odd or 0.
    [[nodiscard]] const Int& Mantissa() const { return m_; }
    [[nodiscard]] std::int64_t Exponent() const { return e_; }

    // The nearest double to the value, ties to even where it is a normal
    // double; +-infinity past the largest, +-0 below the smallest.
    [[nodiscard]] double ToDouble() const;
    template <class D>
    [[nodiscard]] D convert_to() const {
        static_assert(std::is_same_v<D, double>);
        return ToDouble();
    }

    [[nodiscard]] bool IsNaN() const { return kind_ == Kind::kNaN; }
    [[nodiscard]] bool IsZero() const { return kind_ == Kind::kFinite && m_ == 0; }
    // -1, 0 or 1 (0 for NaN).
    [[nodiscard]] int Sign() const;
    // floor(log2 |x|) for a finite x other than 0.
    [[nodiscard]] std::int64_t Log2Floor() const;

    friend Dyadic operator+(const Dyadic& x, const Dyadic& y);
    friend Dyadic operator-(const Dyadic& x, const Dyadic& y);
    friend Dyadic operator*(const Dyadic& x, const Dyadic& y);
    friend Dyadic operator/(const Dyadic& x, const Dyadic& y);
    friend Dyadic operator-(const Dyadic& x);
    // Exact comparisons; NaN compares unequal and unordered.
    friend int Compare(const Dyadic& x, const Dyadic& y);
    friend Dyadic Ldexp(const Dyadic& x, std::int64_t e);
    friend Dyadic Abs(const Dyadic& x);
    friend Dyadic Exp(const Dyadic& x);
    friend Dyadic Expm1(const Dyadic& x);
    friend Dyadic Log1p(const Dyadic& x);

  private:
    enum class Kind : unsigned char { kFinite, kNaN, kInfinite };
    static Dyadic Special(Kind kind, int sign);

    Int m_;  // odd, or 0; the sign of an infinity
    std::int64_t e_ = 0;
    Kind kind_ = Kind::kFinite;
};

inline Dyadic& operator+=(Dyadic& x, const Dyadic& y) { return x = x + y; }
inline Dyadic& operator-=(Dyadic& x, const Dyadic& y) { return x = x - y; }
inline Dyadic& operator*=(Dyadic& x, const Dyadic& y) { return x = x * y; }
inline Dyadic& operator/=(Dyadic& x, const Dyadic& y) { return x = x / y; }

// Compare gives -1, 0 or 1, and 2 where either is NaN.
int Compare(const Dyadic& x, const Dyadic& y);
inline bool operator==(const Dyadic& x, const Dyadic& y) { return Compare(x, y) == 0; }
inline bool operator!=(const Dyadic& x, const Dyadic& y) { return Compare(x, y) != 0; }
inline bool operator<(const Dyadic& x, const Dyadic& y) { return Compare(x, y) == -1; }
inline bool operator>(const Dyadic& x, const Dyadic& y) { return Compare(x, y) == 1; }
inline bool operator<=(const Dyadic& x, const Dyadic& y) {
    const int c = Compare(x, y);
    return c == -1 || c == 0;
}
inline bool operator>=(const Dyadic& x, const Dyadic& y) {
    const int c = Compare(x, y);
    return c == 1 || c == 0;
}

Dyadic Ldexp(const Dyadic& x, std::int64_t e);
Dyadic Abs(const Dyadic& x);
// x = f 2^e with 1/2 <= |f| < 1, for a finite x other than 0.
Dyadic Frexp(const Dyadic& x, std::int64_t& e);
Dyadic Exp(const Dyadic& x);
Dyadic Expm1(const Dyadic& x);
Dyadic Log1p(const Dyadic& x);
// ln 2 to the working precision.
Dyadic Ln2();

}  // namespace homeloan

#endif
