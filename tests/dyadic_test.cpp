// The numbers of any precision against exact fractions and an independent
// reference.  Sums, products and quotients must be the exact result rounded
// to nearest, ties to even, which fractions tell; the functions must lie
// within 2^-(P - 1) of Boost's binary floating point at 1000 bits, whose
// exp and log are good to far more than that.
#include "dyadic.h"

#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <boost/multiprecision/cpp_int.hpp>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace mp = boost::multiprecision;
using homeloan::Dyadic;
using homeloan::PrecisionScope;
using Rational = mp::cpp_rational;
using Ref = mp::number<mp::cpp_bin_float<1000, mp::digit_base_2>, mp::et_off>;

Rational Exact(const Dyadic& x) {
    const Rational m(x.Mantissa());
    const std::int64_t e = x.Exponent();
    const Rational power = Rational(mp::cpp_int(1) << static_cast<unsigned>(e < 0 ? -e : e));
    return e < 0 ? Rational(m / power) : Rational(m * power);
}

// x rounded to p bits, to nearest, ties to even, from its fraction alone.
Rational RoundTo(const Rational& x, int p) {
    if (x == 0)
        return 0;
    const bool negative = x < 0;
    const Rational a = negative ? Rational(-x) : x;
    // 2^e <= a < 2^(e + 1)
    long e = static_cast<long>(mp::msb(mp::numerator(a))) -
             static_cast<long>(mp::msb(mp::denominator(a)));
    const auto pow2 = [](long k) {
        const Rational two(mp::cpp_int(1) << static_cast<unsigned>(k < 0 ? -k : k));
        return k < 0 ? Rational(1 / two) : two;
    };
    if (pow2(e) > a)
        --e;
    const Rational unit = pow2(e - p + 1);
    const Rational scaled = a / unit;
    mp::cpp_int q = mp::numerator(scaled) / mp::denominator(scaled);
    const Rational rest = scaled - Rational(q);
    if (rest > Rational(1, 2) || (rest == Rational(1, 2) && mp::bit_test(q, 0)))
        ++q;
    const Rational r = Rational(q) * unit;
    return negative ? Rational(-r) : r;
}

Ref ToRef(const Dyadic& x) {
    Ref m(x.Mantissa());
    return mp::ldexp(m, static_cast<int>(x.Exponent()));
}

// |x - exact| in units of 2^-P |exact|.
double Units(const Dyadic& x, const Ref& exact, int p) {
    return mp::ldexp(mp::abs((ToRef(x) - exact) / exact), p).convert_to<double>();
}

// ---- The header's examples ---------------------------------------------------

TEST(Dyadic, HeaderExamples) {
    const PrecisionScope scope(64);
    EXPECT_EQ(Exact(Dyadic(0.1) + Dyadic(0.2)), Rational(0.1) + Rational(0.2));
    const Dyadic third = Dyadic(1) / Dyadic(3);
    EXPECT_EQ(third.Mantissa(), mp::cpp_int("0xAAAAAAAAAAAAAAAB"));
    EXPECT_EQ(third.Exponent(), -65);
    EXPECT_LE(Units(homeloan::Exp(Dyadic(1)), mp::exp(Ref(1)), 64), 2.0);
    EXPECT_EQ(homeloan::Log1p(Dyadic(0x1p-1000)), Dyadic(0x1p-1000));
    const Dyadic tiny = homeloan::Exp(Dyadic(-1e300));
    EXPECT_EQ(tiny.Sign(), 1);
    EXPECT_EQ(tiny.Log2Floor(), -(std::int64_t{1} << 61));
}

// ---- Basic operations: the exact result, rounded once ------------------------

struct OpCase {
    double x;
    double y;
    int bits;
};

TEST(Dyadic, BasicOperationsRoundTheExactResultToNearestEven) {
    const std::vector<OpCase> cases = {
        {1.0, 0x1p-64, 64},    // a tie: 1 + 2^-64 at 64 bits goes to even 1
        {1.0, 0x1.8p-64, 64},  // just above the tie: up
        {1.0 + 0x1p-52, 0x1p-64, 64},
        {1e300, 1e-300, 320},   // the addend far below the last bit
        {1e300, -1e-300, 320},  // ...and below it, on the other side
        {-1.0, 0x1p-1070, 64},
        {0.1, 0.3, 64},
        {3.0, 7.0, 70},
        {1.0 / 3, 1e-310, 100},  // a subnormal operand
        {123456.789, -123456.789, 64},
        {0x1.fffffffffffffp1023, 0x1.fffffffffffffp1023, 64},
    };
    for (const OpCase& c : cases) {
        const PrecisionScope scope(c.bits);
        const Rational x(c.x);
        const Rational y(c.y);
        const std::string at = std::to_string(c.x) + " and " + std::to_string(c.y);
        EXPECT_EQ(Exact(Dyadic(c.x) + Dyadic(c.y)), RoundTo(x + y, c.bits)) << at;
        EXPECT_EQ(Exact(Dyadic(c.x) - Dyadic(c.y)), RoundTo(x - y, c.bits)) << at;
        EXPECT_EQ(Exact(Dyadic(c.x) * Dyadic(c.y)), RoundTo(x * y, c.bits)) << at;
        EXPECT_EQ(Exact(Dyadic(c.x) / Dyadic(c.y)), RoundTo(x / y, c.bits)) << at;
        EXPECT_EQ(Dyadic(c.x) < Dyadic(c.y), x < y) << at;
        EXPECT_EQ(Dyadic(c.x) == Dyadic(c.y), x == y) << at;
    }
}

TEST(Dyadic, NeitherOverflowsNorFlushesToZero) {
    const PrecisionScope scope(64);
    const Dyadic big = Dyadic(0x1p1000) * Dyadic(0x1p1000);
    EXPECT_EQ(big.Log2Floor(), 2000);
    EXPECT_EQ(big.ToDouble(), HUGE_VAL);
    const Dyadic small = Dyadic(0x1p-1000) * Dyadic(0x1p-1000);
    EXPECT_EQ(small.Log2Floor(), -2000);
    EXPECT_EQ(small.ToDouble(), 0.0);
    EXPECT_EQ((big * small).ToDouble(), 1.0);
    // Half the smallest subnormal is a tie between it and 0: to even, 0.
    EXPECT_EQ((Dyadic(0x1p-1074) / Dyadic(2)).ToDouble(), 0.0);
    EXPECT_EQ((Dyadic(0x1p-1074) * Dyadic(0.75)).ToDouble(), 0x1p-1074);
}

// ---- The functions: within 2 units of 2^-P -----------------------------------

TEST(Dyadic, FunctionsLieWithinTheirBound) {
    const std::vector<double> inputs = {
        1e-300,
        -1e-300,
        0x1p-60,
        -0x1p-60,
        1e-5,
        -1e-5,
        0.1,
        -0.1,
        0.24999999999999997,
        0.25,
        -0.25,
        0.2500000000000001,
        0.49999999999999994,
        0.5,
        -0.5,
        0.7,
        -0.7,
        1.0,
        -0.9,
        -0.999999999999,
        2.0,
        10.0,
        -10.0,
        100.5,
        700.0,
        -745.0,
        1e6,
    };
    for (const int bits : {64, 320, 700}) {
        const PrecisionScope scope(bits);
        const std::string p = " at " + std::to_string(bits) + " bits";
        EXPECT_LE(Units(homeloan::Ln2(), mp::log(Ref(2)), bits), 2.0) << "ln 2" << p;
        for (const double x : inputs) {
            const std::string at = std::to_string(x) + p;
            EXPECT_LE(Units(homeloan::Exp(Dyadic(x)), mp::exp(Ref(x)), bits), 2.0) << "exp " << at;
            // Below 2^-600 the series' first two terms; above, 1000 bits
            // leave 400 and more after the cancellation.
            const Ref em1 =
                std::fabs(x) < 1e-200 ? Ref(x) + Ref(x) * Ref(x) / 2 : mp::exp(Ref(x)) - 1;
            EXPECT_LE(Units(homeloan::Expm1(Dyadic(x)), em1, bits), 2.0) << "expm1 " << at;
            if (x > -1) {
                const Ref l1p =
                    std::fabs(x) < 1e-200 ? Ref(x) - Ref(x) * Ref(x) / 2 : mp::log(1 + Ref(x));
                EXPECT_LE(Units(homeloan::Log1p(Dyadic(x)), l1p, bits), 2.0) << "log1p " << at;
            }
        }
    }
}

TEST(Dyadic, FunctionsOutsideTheirDomain) {
    const PrecisionScope scope(64);
    EXPECT_TRUE(homeloan::Log1p(Dyadic(-2)).IsNaN());
    EXPECT_EQ(homeloan::Log1p(Dyadic(-1)).ToDouble(), -HUGE_VAL);
    EXPECT_EQ(homeloan::Expm1(Dyadic(-1e300)), Dyadic(-1));
    EXPECT_EQ(homeloan::Exp(Dyadic(1e300)).Log2Floor(), std::int64_t{1} << 61);
    EXPECT_EQ(homeloan::Exp(Dyadic(0)), Dyadic(1));
}

}  // namespace
