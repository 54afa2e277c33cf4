// The exact fractions behind ties: the nearest double to a fraction, the
// rational powers of 1 + r, and the rational roots of a computed rate.
// Expected values are worked out by hand.
#include "rational_loan.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>

namespace {

using homeloan::ExactRate;
using homeloan::NearestOf;
using homeloan::Rational;
using homeloan::RationalPower;
using homeloan::ScaledDouble;

Rational Pow2(int e) {
    return e >= 0 ? Rational(boost::multiprecision::cpp_int(1) << e)
                  : Rational(1, boost::multiprecision::cpp_int(1) << -e);
}

struct NearestCase {
    const char* name;
    Rational x;
    ScaledDouble nearest;
};

void PrintTo(const NearestCase& c, std::ostream* os) { *os << c.name; }

class Nearest : public testing::TestWithParam<NearestCase> {};

// Compared bit for bit, so that the sign of a zero counts.
TEST_P(Nearest, IsTheNearestDoubleTiesToEven) {
    const NearestCase& c = GetParam();
    const ScaledDouble got = NearestOf(c.x);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got.significand),
              std::bit_cast<std::uint64_t>(c.nearest.significand))
        << got.significand << " for " << c.nearest.significand;
    EXPECT_EQ(got.exponent, c.nearest.exponent);
}

INSTANTIATE_TEST_SUITE_P(
    RationalLoan, Nearest,
    testing::Values(
        NearestCase{"ExactDouble", Rational(3, 8), {0.375, 0}},
        NearestCase{"OneThird", Rational(1, 3), {1.0 / 3.0, 0}},
        NearestCase{"MinusOneThird", Rational(-1, 3), {-1.0 / 3.0, 0}},
        // 2^53 + 1 lies halfway between 2^53 and 2^53 + 2: the even one.
        NearestCase{"TieToEvenDown", Pow2(53) + 1, {0x1p53, 0}},
        // 2^53 + 3 lies halfway between 2^53 + 2 and 2^53 + 4.
        NearestCase{"TieToEvenUp", Pow2(53) + 3, {0x1p53 + 4, 0}},
        // A hair above the first tie: the upper neighbour.
        NearestCase{"AHairAboveATie", Pow2(53) + 1 + Pow2(-2000), {0x1p53 + 2, 0}},
        // 1 + 2^-53 is the midpoint between 1 and its upper neighbour.
        NearestCase{"MidpointAboveOne", 1 + Pow2(-53), {1.0, 0}},
        // Below 1 the spacing halves: 1 - 2^-54 is a midpoint too.
        NearestCase{"MidpointBelowOne", 1 - Pow2(-54), {1.0, 0}},
        NearestCase{"ExactZero", Rational(0), {0.0, 0}},
        // Half the smallest subnormal ties with 0, which is even; a
        // negative one keeps its sign.
        NearestCase{"HalfTheSmallestSubnormal", Pow2(-1075), {0.0, 0}},
        NearestCase{"MinusHalfTheSmallestSubnormal", -Pow2(-1075), {-0.0, 0}},
        NearestCase{"ThreeQuartersOfTheSmallestSubnormal", 3 * Pow2(-1076), {0x1p-1074, 0}},
        NearestCase{"LargestDouble", Pow2(1024) - Pow2(971), {0x1.fffffffffffffp1023, 0}},
        // Past the largest double: 53 bits and an exponent of their own.
        NearestCase{"PastTheLargestDouble", Pow2(1100), {0.5, 1101}},
        NearestCase{"JustPastTheLargestDouble", Pow2(1024) - Pow2(970), {0.5, 1025}},
        NearestCase{"TieFarPastTheLargestDouble", -(Pow2(1100) + Pow2(1047)), {-0.5, 1101}}),
    [](const testing::TestParamInfo<NearestCase>& info) { return info.param.name; });

struct PowerCase {
    const char* name;
    Rational x;
    double n;
    std::optional<Rational> power;
};

void PrintTo(const PowerCase& c, std::ostream* os) { *os << c.name; }

class Power : public testing::TestWithParam<PowerCase> {};

TEST_P(Power, IsExactOrNothing) {
    const PowerCase& c = GetParam();
    EXPECT_EQ(RationalPower(c.x, c.n), c.power);
}

INSTANTIATE_TEST_SUITE_P(
    RationalLoan, Power,
    testing::Values(
        PowerCase{"Whole", Rational(19, 16), 2, Rational(361, 256)},
        PowerCase{"Zeroth", Rational(19, 16), 0, Rational(1)},
        // At 1500 % a year 1 + r is 9/4; half a month is 3/2.
        PowerCase{"SquareRootOfAPerfectSquare", Rational(9, 4), 0.5, Rational(3, 2)},
        PowerCase{"ThreeHalves", Rational(9, 4), 1.5, Rational(27, 8)},
        PowerCase{"FourthRoot", Rational(81, 16), 0.25, Rational(3, 2)},
        PowerCase{"IrrationalRoot", Rational(2), 0.5, std::nullopt},
        PowerCase{"IrrationalFourthRoot", Rational(9, 4), 0.25, std::nullopt},
        // 19^5000 has 21,240 bits; 19^20000 would pass the 65,536 allowed.
        PowerCase{"LongButShortEnough", Rational(19, 16), 5000,
                  Rational(boost::multiprecision::pow(boost::multiprecision::cpp_int(19), 5000),
                           boost::multiprecision::cpp_int(1) << 20000)},
        PowerCase{"TooLong", Rational(19, 16), 20000, std::nullopt},
        PowerCase{"NegativeCount", Rational(19, 16), -1, std::nullopt}),
    [](const testing::TestParamInfo<PowerCase>& info) { return info.param.name; });

struct RateCase {
    const char* name;
    double a, n, p;
    std::optional<Rational> rate;
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class Rate : public testing::TestWithParam<RateCase> {};

TEST_P(Rate, IsTheExactRootOrNothing) {
    const RateCase& c = GetParam();
    EXPECT_EQ(ExactRate(c.a, c.n, c.p), c.rate);
    // The root checks out in the loan's equation, and a rate beside it not.
    if (c.rate && *c.rate != 0) {
        EXPECT_TRUE(homeloan::IsRateRoot(c.a, c.n, c.p, *c.rate, 1L << 14));
        EXPECT_FALSE(homeloan::IsRateRoot(c.a, c.n, c.p, *c.rate / 2, 1L << 14));
    }
}

// With X = 1 + r: over one month a X = p; over two a X^2 = p (X + 1).
INSTANTIATE_TEST_SUITE_P(
    RationalLoan, Rate,
    testing::Values(RateCase{"OneMonth", 1000, 1, 1100, Rational(1, 10)},
                    RateCase{"OneMonthNegativeLoan", -1000, 1, -1100, Rational(1, 10)},
                    // 9 = 2.25 (3 + 1).
                    RateCase{"TwoMonths", 1, 2, 2.25, Rational(2)},
                    RateCase{"TwoMonthsNegativeLoan", -1, 2, -2.25, Rational(2)},
                    // 6 / 4 = 1 (1/2 + 1): the root below 1, not the negative one.
                    RateCase{"TwoMonthsBelowZero", 6, 2, 1, Rational(-1, 2)},
                    // p^2 + 4 a p = 225/256, a square in both its parts: X = 3.
                    RateCase{"TwoMonthsSquareOfAFraction", 0.25, 2, 0.5625, Rational(2)},
                    // p^2 + 4 a p = 2760000 and 9/2: no rational square roots.
                    RateCase{"TwoMonthsIrrational", 1000, 2, 600, std::nullopt},
                    RateCase{"TwoMonthsDenominatorNotASquare", 0.0625, 2, 2, std::nullopt},
                    // p n = a: 0 over any term; any other rate over three months is
                    // not worked out.
                    RateCase{"ZeroOverThreeMonths", 1200, 3, 400, Rational(0)},
                    RateCase{"ThreeMonths", 1000, 3, 400, std::nullopt},
                    // No rate repays a loan with a payment of the other sign.
                    RateCase{"OppositeSigns", 1000, 1, -1100, std::nullopt}),
    [](const testing::TestParamInfo<RateCase>& info) { return info.param.name; });

}  // namespace
