#include "double_double.h"

#include <cmath>
#include <limits>

namespace homeloan {

namespace {

// ln 2 as three doubles; the first two have trailing zeros to spare, so
// that k times either is exact for |k| < 2^11.
constexpr double kLn2Hi = 0x1.62e42fefa39efp-1;
constexpr double kLn2Mid = 0x1.abc9e3b39803fp-56;
constexpr double kLn2Lo = 0x1.7b57a079a1934p-111;

// x - k ln 2 for |k| < 2^11 and x within ln 2 of k ln 2.  k times each
// of the first two parts of ln 2 is exact, the first difference is exact,
// and every later term is below 1, so the error is a few units of 2^-106
// in absolute terms, whatever the size of x.
DD Reduce(DD x, double k) {
    const DD a = TwoProduct(k, kLn2Hi);
    const DD b = TwoProduct(k, kLn2Mid);
    DD t = TwoSum(x.hi, -a.hi);
    t = Add(t, x.lo);
    t = Add(t, -a.lo);
    t = Sub(t, b);
    return Add(t, -k * kLn2Lo);
}

// 1 / j! for j = 0..13, each to a double-double's precision.  Worked out
// from IEEE divisions only, so they are the same bits everywhere.
struct Factorials {
    DD inverse[14];
    Factorials() {
        inverse[0] = {1.0, 0.0};
        for (int j = 1; j < 14; ++j)
            inverse[j] = Div(inverse[j - 1], static_cast<double>(j));
    }
};

const Factorials& InverseFactorials() {
    static const Factorials table;
    return table;
}

// e^x - 1 for |x| <= 0.35.  The argument is divided by 2^8, the Taylor
// series of degree 13 is summed (its tail is below 2^-140 of the sum), and
// e^2y - 1 = (e^y - 1)(e^y - 1 + 2) is applied eight times.  Each step adds
// about 10 u^2 of relative error and scales the error before it by at most
// 1.2, so the result is within 2^-98 of itself.
DD Expm1Reduced(DD x) {
    const DD s = Scale(x, 0x1p-8);
    const Factorials& f = InverseFactorials();
    DD sum = f.inverse[13];
    for (int j = 12; j >= 1; --j)
        sum = Add(Mul(sum, s), f.inverse[j]);
    DD e = Mul(sum, s);
    for (int j = 0; j < 8; ++j)
        e = Mul(e, Add(e, 2.0));
    return e;
}

}  // namespace

DD Exp(DD x) {
    if (std::isnan(x.hi))
        return x;
    if (x.hi > 709.78)
        return {std::numeric_limits<double>::infinity(), 0.0};
    if (x.hi < -745.2)
        return {0.0, 0.0};
    const double k = std::nearbyint(x.hi / kLn2Hi);
    const DD t = Reduce(x, k);
    const DD e = Add(Expm1Reduced(t), 1.0);
    // 2^k in two steps, since 2^k alone may be past the range of a double
    // while the product is not.
    const double half = std::trunc(k / 2);
    return Scale(Scale(e, std::ldexp(1.0, static_cast<int>(half))),
                 std::ldexp(1.0, static_cast<int>(k - half)));
}

DD Expm1(DD x) {
    if (std::fabs(x.hi) <= 0.35)
        return Expm1Reduced(x);
    if (x.hi < -745.0)
        return {-1.0, 0.0};
    // No cancellation here: |e^x - 1| >= 0.29 while e^x <= 1.42 or so.
    return Add(Exp(x), -1.0);
}

DD Log1p(DD x) {
    if (std::isnan(x.hi) || x.hi < -1.0)
        return {std::numeric_limits<double>::quiet_NaN(), 0.0};
    if (x.hi == -1.0 && x.lo <= 0.0)
        return {-std::numeric_limits<double>::infinity(), 0.0};
    if (std::isinf(x.hi))
        return x;
    if (x.hi > -0.5 && x.hi < 1.0) {
        // One Newton step on e^y - 1 = x from the C library's double:
        // y - (e^y - 1 - x) / e^y.  The step squares the seed's error, so
        // only the step's own rounding remains, and the seed's last bit
        // does not matter.
        const double y0 = std::log1p(x.hi);
        const DD e = Expm1({y0, 0.0});
        const DD step = Div(Sub(e, x), Add(e, 1.0));
        return Sub({y0, 0.0}, step);
    }
    // Away from 0 the logarithm is at least ln 2 in magnitude, so an
    // absolute error is as good as a relative one.  w = m 2^k with m in
    // [1/2, 1) keeps e^-y of m within range.
    const DD w = Add(x, 1.0);
    int k = 0;
    static_cast<void>(std::frexp(w.hi, &k));
    const DD m = Scale(w, std::ldexp(1.0, -k));
    const double y0 = std::log(m.hi);
    const DD z = Mul(m, Exp({-y0, 0.0}));
    const double kd = k;
    const DD k_ln2 = Add(Add(TwoProduct(kd, kLn2Hi), TwoProduct(kd, kLn2Mid)), kd * kLn2Lo);
    return Add(k_ln2, Add(Add(z, -1.0), y0));
}

}  // namespace homeloan
