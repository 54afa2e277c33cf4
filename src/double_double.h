// Double-double arithmetic: a value held as the unevaluated sum hi + lo of
// two doubles with |lo| <= ulp(hi) / 2, about 106 bits.  Only IEEE
// additions, subtractions, multiplications and divisions of doubles are
// used, each rounded to nearest, so every platform gets the same bits.  The
// C library's fma is not used (MinGW-w64's is wrong), and products are split
// by Veltkamp and Dekker instead; the build keeps the compiler from fusing
// multiplications and additions on its own (-ffp-contract=off), which would
// break the exact error terms.
//
// With u = 2^-53, the error bounds (Joldes, Muller and Popescu, 2017) are
//   Add, Sub:  |computed - exact| <= 3 u^2 |exact|
//   Mul:       |computed - exact| <= 7 u^2 |exact|
//   Div:       |computed - exact| <= 15 u^2 |exact|
// for results well inside the range of a double: none below 2^-960, where
// the low part loses digits to underflow, and none past the largest double.  Examples:
//
//   TwoProduct(0x1.fffffffffffffp0, 0x1.fffffffffffffp0) -> {0x1.ffffffffffffep1, 0x1p-104}
//   Add({1, 0}, {0x1p-80, 0})                           -> {1, 0x1p-80}
//   Div({1, 0}, {3, 0})                                 -> {0.3333333333333333, 1.850371707708594e-17}
#ifndef HOMELOAN_DOUBLE_DOUBLE_H
#define HOMELOAN_DOUBLE_DOUBLE_H

namespace homeloan {

struct DD {
    double hi = 0.0;
    double lo = 0.0;
};

// hi + lo = a + b exactly, hi = a + b rounded.
inline DD TwoSum(double a, double b) {
    const double s = a + b;
    const double v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

// The same for |a| >= |b| (or a == 0), in three operations.
inline DD QuickTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// Veltkamp's split: a = hi + lo with each half of 26 bits or fewer, exact
// for |a| < 2^995.
inline DD Split(double a) {
    constexpr double kSplitter = 134217729.0;  // 2^27 + 1
    const double t = kSplitter * a;
    const double hi = t - (t - a);
    return {hi, a - hi};
}

// hi + lo = a * b exactly (Dekker), for |a|, |b| < 2^995 and a product
// that neither overflows nor comes near underflow.
inline DD DekkerProduct(double a, double b) {
    const double p = a * b;
    const DD x = Split(a);
    const DD y = Split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

// The same for any finite factors: past 2^995 the split would overflow, so
// the factor is scaled down by a power of two first, which is exact; the
// product's own overflow then gives infinity as it should.
inline DD TwoProduct(double a, double b) {
    constexpr double kLarge = 0x1p995;
    constexpr double kMax = 0x1.fffffffffffffp1023;
    if ((a > kLarge && a <= kMax) || (a < -kLarge && a >= -kMax)) {
        const DD p = DekkerProduct(a * 0x1p-28, b);
        return {p.hi * 0x1p28, p.lo * 0x1p28};
    }
    if ((b > kLarge && b <= kMax) || (b < -kLarge && b >= -kMax)) {
        const DD p = DekkerProduct(a, b * 0x1p-28);
        return {p.hi * 0x1p28, p.lo * 0x1p28};
    }
    return DekkerProduct(a, b);
}

inline DD Neg(DD a) { return {-a.hi, -a.lo}; }

inline DD Add(DD a, DD b) {
    const DD s = TwoSum(a.hi, b.hi);
    const DD t = TwoSum(a.lo, b.lo);
    DD r = QuickTwoSum(s.hi, s.lo + t.hi);
    return QuickTwoSum(r.hi, r.lo + t.lo);
}

inline DD Sub(DD a, DD b) { return Add(a, Neg(b)); }

// A cheaper sum whose error is bounded by the operands instead of the
// result: |computed - exact| <= 4 u^2 (|a| + |b|).
inline DD SloppyAdd(DD a, DD b) {
    const DD s = TwoSum(a.hi, b.hi);
    return QuickTwoSum(s.hi, s.lo + a.lo + b.lo);
}

inline DD Add(DD a, double b) {
    const DD s = TwoSum(a.hi, b);
    return QuickTwoSum(s.hi, s.lo + a.lo);
}

inline DD Mul(DD a, DD b) {
    const DD p = TwoProduct(a.hi, b.hi);
    return QuickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline DD Mul(DD a, double b) {
    const DD p = TwoProduct(a.hi, b);
    return QuickTwoSum(p.hi, p.lo + a.lo * b);
}

inline DD Div(DD a, DD b) {
    const double q1 = a.hi / b.hi;
    const DD r = Sub(a, Mul(b, q1));
    const double q2 = r.hi / b.hi;
    const DD s = Sub(r, Mul(b, q2));
    const double q3 = s.hi / b.hi;
    const DD q = QuickTwoSum(q1, q2);
    return Add(q, q3);
}

inline DD Div(DD a, double b) { return Div(a, DD{b, 0.0}); }

// Multiplication by a power of two is exact.
inline DD Scale(DD a, double power_of_two) { return {a.hi * power_of_two, a.lo * power_of_two}; }

inline bool IsZero(DD a) { return a.hi == 0.0; }
inline bool IsNegative(DD a) { return a.hi < 0.0 || (a.hi == 0.0 && a.lo < 0.0); }
inline DD Abs(DD a) { return IsNegative(a) ? Neg(a) : a; }
inline bool Less(DD a, DD b) { return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo); }

// Operators, so that the loan's formulas read the same in double-double
// and in the multiprecision type of the slow path.
inline DD operator-(DD a) { return Neg(a); }
inline DD operator+(DD a, DD b) { return Add(a, b); }
inline DD operator-(DD a, DD b) { return Sub(a, b); }
inline DD operator*(DD a, DD b) { return Mul(a, b); }
inline DD operator/(DD a, DD b) { return Div(a, b); }
inline DD operator+(DD a, double b) { return Add(a, b); }
inline DD operator-(DD a, double b) { return Add(a, -b); }
inline DD operator*(DD a, double b) { return Mul(a, b); }
inline DD operator/(DD a, double b) { return Div(a, b); }
inline DD operator*(double a, DD b) { return Mul(b, a); }
inline bool operator<(DD a, DD b) { return Less(a, b); }
inline bool operator>(DD a, DD b) { return Less(b, a); }
inline bool operator<=(DD a, DD b) { return !Less(b, a); }
inline bool operator>=(DD a, DD b) { return !Less(a, b); }
inline bool operator==(DD a, DD b) { return a.hi == b.hi && a.lo == b.lo; }
inline bool operator!=(DD a, DD b) { return !(a == b); }

// e^x - 1 for -709 <= x <= 709.78, with relative error at most 2^-98.
// Infinite above, -1 below -745 and for -infinity.
DD Expm1(DD x);

// e^x, with relative error at most 2^-98 while the result is above 2^-960
// (x >= -665); below that the low part underflows, leaving an absolute
// error below 2^-1000.  0 below -745, infinite above 709.78.
DD Exp(DD x);

// ln(1 + x) for x > -1, with relative error at most 2^-98; -infinity at
// x = -1 and NaN below.  The C library's log only seeds one Newton step,
// which squares the seed's error, so its last bits do not matter.
DD Log1p(DD x);

// ln x for x > 0, with relative error at most 2^-98 away from x = 1 and
// absolute error at most 2^-98 near it.
inline DD Log(DD x) { return Log1p(Add(x, -1.0)); }

}  // namespace homeloan

#endif
