// Double-double arithmetic against exact products and 320-bit functions.
// The reference is Boost's binary floating point at 320 bits, whose basic
// operations are correctly rounded: a product of two doubles is exact in
// it, and its exp and log are far more accurate than the bounds checked.
#include "double_double.h"

#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>

namespace {

namespace mp = boost::multiprecision;
using Big = mp::number<mp::cpp_bin_float<320, mp::digit_base_2>, mp::et_off>;
using homeloan::DD;

Big Value(DD x) { return Big(x.hi) + Big(x.lo); }

double RelativeError(DD got, const Big& exact) {
    if (exact == 0)
        return Value(got) == 0 ? 0.0 : 1.0;
    return static_cast<double>(mp::abs((Value(got) - exact) / exact));
}

// ---- The header's examples ---------------------------------------------------

TEST(DoubleDouble, HeaderExamples) {
    const DD square = homeloan::TwoProduct(0x1.fffffffffffffp0, 0x1.fffffffffffffp0);
    EXPECT_EQ(square.hi, 0x1.ffffffffffffep1);
    EXPECT_EQ(square.lo, 0x1p-104);
    const DD sum = homeloan::Add(DD{1, 0}, DD{0x1p-80, 0});
    EXPECT_EQ(sum.hi, 1.0);
    EXPECT_EQ(sum.lo, 0x1p-80);
    const DD third = homeloan::Div(DD{1, 0}, DD{3, 0});
    EXPECT_EQ(third.hi, 0.3333333333333333);
    EXPECT_EQ(third.lo, 1.850371707708594e-17);
}

// ---- The split product is exact ----------------------------------------------

// Debian 12's MinGW-w64 fma gives 0 for the error of x * x at the first of
// these; the split product must not depend on it.  The others are at the
// ends of the range the split must handle.
TEST(DoubleDouble, SplitProductIsExact) {
    const double pairs[][2] = {
        {0x1.fffffffffffffp0, 0x1.fffffffffffffp0},
        {0x1.0000000000001p0, 0x1.fffffffffffffp-1},
        {1.7976931348623157e308, 0.001},
        {0x1.fffffffffffffp995, 0x1.fffffffffffffp-3},
        {-0x1.8000000000001p996, 0x1.3p-2},
        {3.0e-140, 7.0e-140},
    };
    for (const auto& p : pairs) {
        const DD product = homeloan::TwoProduct(p[0], p[1]);
        EXPECT_EQ(Value(product), Big(p[0]) * Big(p[1])) << std::hexfloat << p[0] << " " << p[1];
    }
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-400, 400);
    int wrong = 0;
    for (int i = 0; i < 50000; ++i) {
        const double a = std::ldexp(mantissa(random), exponent(random)) * (i % 2 ? -1 : 1);
        const double b = std::ldexp(mantissa(random), exponent(random));
        const DD product = homeloan::TwoProduct(a, b);
        if (Value(product) != Big(a) * Big(b))
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

// ---- Functions within their stated bounds -------------------------------------

struct FunctionCase {
    const char* name;
    double lo, hi;  // argument range
    double bound;   // relative error allowed
};

class Functions : public testing::TestWithParam<FunctionCase> {};

DD RandomDD(std::mt19937_64& random, double lo, double hi) {
    std::uniform_real_distribution<double> uniform(lo, hi);
    const double x = uniform(random);
    const double tail = std::ldexp(uniform(random) / (std::fabs(hi) + std::fabs(lo)), -53);
    return homeloan::QuickTwoSum(x, x * tail);
}

TEST_P(Functions, StayWithinTheirBounds) {
    const FunctionCase& c = GetParam();
    std::mt19937_64 random(7);
    double worst[3] = {0, 0, 0};
    // 2000 arguments a range: the 320-bit reference dominates the time, and
    // under an emulator it is a hundred times slower.
    for (int i = 0; i < 2000; ++i) {
        const DD x = RandomDD(random, c.lo, c.hi);
        const Big bx = Value(x);
        worst[0] = std::max(worst[0], RelativeError(homeloan::Expm1(x), mp::expm1(bx)));
        worst[1] = std::max(worst[1], RelativeError(homeloan::Exp(x), mp::exp(bx)));
        if (c.lo > -1)
            worst[2] = std::max(worst[2], RelativeError(homeloan::Log1p(x), mp::log1p(bx)));
    }
    std::printf("%s: worst relative error expm1 2^%.1f, exp 2^%.1f, log1p 2^%.1f\n", c.name,
                std::log2(worst[0]), std::log2(worst[1]), std::log2(worst[2]));
    EXPECT_LE(worst[0], c.bound);
    EXPECT_LE(worst[1], c.bound);
    EXPECT_LE(worst[2], c.bound);
}

INSTANTIATE_TEST_SUITE_P(DoubleDouble, Functions,
                         testing::Values(FunctionCase{"Tiny", -1e-12, 1e-12, 0x1p-98},
                                         FunctionCase{"Small", -0.35, 0.35, 0x1p-98},
                                         FunctionCase{"AroundOne", -0.99, 3, 0x1p-98},
                                         FunctionCase{"Large", 3, 700, 0x1p-98},
                                         FunctionCase{"LargeNegative", -660, -3, 0x1p-98}),
                         [](const testing::TestParamInfo<FunctionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DoubleDouble, FunctionLimits) {
    EXPECT_EQ(homeloan::Log1p(DD{-1, 0}).hi, -INFINITY);
    EXPECT_TRUE(std::isnan(homeloan::Log1p(DD{-2, 0}).hi));
    EXPECT_EQ(homeloan::Expm1(DD{-800, 0}).hi, -1.0);
    EXPECT_EQ(homeloan::Exp(DD{-800, 0}).hi, 0.0);
    EXPECT_EQ(homeloan::Exp(DD{710, 0}).hi, INFINITY);
    const DD zero = homeloan::Expm1(DD{0, 0});
    EXPECT_EQ(zero.hi, 0.0);
    EXPECT_EQ(zero.lo, 0.0);
}

}  // namespace
