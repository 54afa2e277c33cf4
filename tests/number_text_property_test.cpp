// Decimal printing and decimal reading checked against slow references
// built on the C library, over a million random values each.  The seed is
// fixed so that a failure can be replayed.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "number_text.h"

namespace {

using homeloan::DecimalText;
using homeloan::ReadDecimal;

constexpr int kValues = 1'200'000;
constexpr int kShownFailures = 10;

// The printing rule done the slow way: "%.14e" for the fifteen digits, then
// half away from zero on the decimal digit string.
std::string ReferenceText(double value, int decimals, int width) {
    std::string body;
    if (std::isnan(value)) {
        body = "nan";
    } else if (std::isinf(value)) {
        body = "infinity";
    } else {
        char sci[64];
        std::snprintf(sci, sizeof sci, "%.14e", std::fabs(value));
        std::string digits = std::string(1, sci[0]).append(sci + 2, 14);
        int exp10 = std::atoi(sci + 17);
        // fixed[k] holds the digit of weight 10^(top - k), down to one guard
        // digit below the last decimal.
        int top = std::max(exp10, 0);
        int bottom = -(decimals + 1);
        std::string fixed(static_cast<std::size_t>(top - bottom + 1), '0');
        for (int i = 0; i < 15; ++i) {
            int weight = exp10 - i;
            if (weight >= bottom && weight <= top)
                fixed[static_cast<std::size_t>(top - weight)] = digits[static_cast<std::size_t>(i)];
        }
        bool up = fixed.back() >= '5';
        fixed.pop_back();
        for (std::size_t k = fixed.size(); up && k-- > 0;) {
            if (fixed[k] == '9') {
                fixed[k] = '0';
            } else {
                ++fixed[k];
                up = false;
            }
        }
        if (up)
            fixed.insert(fixed.begin(), '1');
        std::size_t integer_digits = fixed.size() - static_cast<std::size_t>(decimals);
        std::size_t first = 0;
        while (first + 1 < integer_digits && fixed[first] == '0')
            ++first;
        body = fixed.substr(first, integer_digits - first);
        if (decimals > 0)
            body.append(".").append(fixed, integer_digits);
    }
    if (std::signbit(value))
        body.insert(body.begin(), '-');
    if (width > 0 && body.size() < static_cast<std::size_t>(width))
        body.insert(0, static_cast<std::size_t>(width) - body.size(), ' ');
    return body;
}

TEST(ReferenceText, AgreesWithHandWorkedCases) {
    EXPECT_EQ(ReferenceText(1.005, 2, 0), "1.01");
    EXPECT_EQ(ReferenceText(9.995, 2, 0), "10.00");
    EXPECT_EQ(ReferenceText(-2.5, 0, 4), "  -3");
    EXPECT_EQ(ReferenceText(0.004, 2, 0), "0.00");
    EXPECT_EQ(ReferenceText(0.005, 2, 0), "0.01");
    EXPECT_EQ(ReferenceText(123.0, 0, 0), "123");
    EXPECT_EQ(ReferenceText(1e-300, 0, 0), "0");
    EXPECT_EQ(ReferenceText(-0.0, 2, 10), "     -0.00");
    EXPECT_EQ(ReferenceText(1.23e25, 2, 0), "12300000000000000000000000.00");
}

class Values {
  public:
    explicit Values(std::uint64_t seed) : rng_(seed) {}

    int Pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
    double Uniform(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng_);
    }
    std::uint64_t Bits() { return rng_(); }

    // A decimal tie at `decimals` decimals: an odd count of half units.
    double Tie(int decimals, double below) {
        double units = std::floor(Uniform(0.0, below * std::pow(10.0, decimals)));
        return (2.0 * units + 1.0) / (2.0 * std::pow(10.0, decimals));
    }

    double Nudge(double x, int ulps) {
        double toward = ulps < 0 ? 0.0 : std::numeric_limits<double>::infinity();
        for (int k = 0; k < std::abs(ulps); ++k)
            x = std::nextafter(x, toward);
        return x;
    }

    // One value from a mix of kinds, and the decimals to print it with.
    double Next(int& decimals) {
        decimals = Pick(4) == 0 ? Pick(21) : (Pick(2) == 0 ? 0 : 2);
        double x = 0.0;
        switch (Pick(10)) {
        case 0:  // any bit pattern: subnormals, NaNs and infinities included
            x = std::bit_cast<double>(Bits());
            break;
        case 1:  // whole cents, and cents that went through arithmetic
            x = std::floor(Uniform(0.0, std::pow(10.0, 1 + Pick(13)))) / 100.0;
            if (Pick(2) == 0)
                x *= 1.0 + 0.0775 / 12.0;
            break;
        case 2:  // exact decimal ties such as k/200 and k + 0.5
            x = Tie(decimals, std::pow(10.0, Pick(16 - std::min(decimals, 12))));
            break;
        case 3:  // a few binary digits either side of a tie
            x = Nudge(Tie(decimals, std::pow(10.0, Pick(14 - std::min(decimals, 10)))),
                      Pick(9) - 4);
            break;
        case 4: {  // where the fifteen-digit rounding decides the tie
            double tie = Tie(decimals, std::pow(10.0, Pick(14 - std::min(decimals, 10))));
            double unit = std::pow(10.0, std::floor(std::log10(tie)) - 14);
            x = Nudge(tie - 0.5 * unit, Pick(9) - 4);
            break;
        }
        case 5: {  // the edges of a fast integer path for two or no decimals
            double edge = Pick(2) == 0 ? 1e13 : 1e15;
            x = Pick(2) == 0 ? Nudge(edge, Pick(41) - 20) : edge * Uniform(0.9, 1.1);
            if (Pick(2) == 0)
                x = std::floor(x) + (Pick(2) == 0 ? 0.5 : 0.005);
            break;
        }
        case 9:  // binary fractions with a tie at the sixteenth digit
            if (decimals == 0)
                x = std::floor(Uniform(1e13, 1e15)) + 0.5;
            else
                x = std::floor(Uniform(1e11, 1e14)) + Pick(8) / 8.0;
            break;
        case 6:  // huge and tiny magnitudes
            x = std::pow(10.0, Uniform(-320.0, 308.0));
            break;
        case 7: {
            const double specials[] = {0.0,
                                       std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::max(),
                                       std::numeric_limits<double>::min(),
                                       std::numeric_limits<double>::denorm_min(),
                                       0.5,
                                       0.005,
                                       0.49999999999999994};
            x = specials[Pick(9)];
            break;
        }
        default:  // plain money amounts of every size
            x = Uniform(0.0, std::pow(10.0, Pick(15)));
            break;
        }
        return Pick(2) == 0 ? -x : x;
    }

  private:
    std::mt19937_64 rng_;
};

std::string ScaledText(homeloan::ScaledDouble value, int decimals, int width) {
    std::vector<char> out(homeloan::kDecimalTextMax + 64);
    return std::string(out.data(), homeloan::FormatDecimal(out.data(), value, decimals, width));
}

TEST(PrintingProperty, MatchesTheSlowReference) {
    Values values(20240601);
    const int widths[] = {0, 4, 10, 12};
    int failures = 0;
    for (int i = 0; i < kValues; ++i) {
        int decimals = 0;
        double x = values.Next(decimals);
        int width = widths[values.Pick(4)];
        std::string expected = ReferenceText(x, decimals, width);
        std::string actual = DecimalText(x, decimals, width);
        // The same figure as a ScaledDouble whose significand is x scaled
        // by a power of two: the exponent takes the scaling back exactly.
        int shift = values.Pick(121) - 60;
        double significand = std::ldexp(x, -shift);
        if (std::isnormal(significand) && std::isnormal(x) && actual == expected)
            actual = ScaledText({significand, shift}, decimals, width);
        if (actual != expected && ++failures <= kShownFailures) {
            char shown[80];
            std::snprintf(shown, sizeof shown, "%.17g (%a)", x, x);
            ADD_FAILURE() << shown << " decimals " << decimals << " width " << width
                          << ": expected \"" << expected << "\", got \"" << actual << "\"";
        }
    }
    EXPECT_EQ(failures, 0);
}

// ---------------------------------------------------------------- reading

// A number text in parts, so that the reference can cut it by itself.
struct NumberText {
    std::string space, sign, integer, point, fraction, exponent, rest;
};

// The reading rule the slow way: cut the digits after the twentieth
// significant one (integer digits become zeros, fraction digits go), let
// strtod read the rest, and map results below the smallest normal to zero.
double ReferenceRead(const NumberText& t) {
    if (t.integer.empty() && t.fraction.empty())
        return 0.0;
    int significant = 0;
    auto cut = [&significant](std::string digits, bool is_fraction) {
        std::string out;
        for (char c : digits) {
            if (significant > 0 || c != '0')
                ++significant;
            if (significant <= 20)
                out += c;
            else if (!is_fraction)
                out += '0';
        }
        return out;
    };
    std::string integer = cut(t.integer, false);
    std::string fraction = cut(t.fraction, true);
    std::string text = t.sign;
    text.append(integer).append(t.point).append(fraction).append(t.exponent);
    double value = std::strtod(text.c_str(), nullptr);
    if (std::fabs(value) < std::numeric_limits<double>::min())
        value = std::copysign(0.0, value);
    return value;
}

class Texts {
  public:
    explicit Texts(std::uint64_t seed) : rng_(seed) {}

    int Pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }

    static std::string Zeros(int count) {
        return std::string(static_cast<std::size_t>(count), '0');
    }

    std::string Digits(int count) {
        std::string s;
        for (int k = 0; k < count; ++k)
            s += static_cast<char>('0' + Pick(10));
        return s;
    }

    NumberText Next() {
        NumberText t;
        const char* spaces[] = {"", "", "", " ", "\t", "  \r", "\n\v\f"};
        t.space = spaces[Pick(7)];
        const char* signs[] = {"", "", "-", "+"};
        t.sign = signs[Pick(4)];
        switch (Pick(12)) {
        case 0:
        case 1:
        case 2:
            Midpoint(t);
            break;
        case 3:
        case 4:
            AnyMagnitude(t);
            break;
        case 5:
            WholeMidpoint(t);
            break;
        case 6:
            EdgeMidpoint(t);
            break;
        default:
            t.integer =
                Zeros(Pick(4) == 0 ? Pick(5) : 0).append(Digits(Pick(4) == 0 ? 0 : Pick(26)));
            t.point = Pick(3) == 0 ? "" : ".";
            if (!t.point.empty())
                t.fraction = Zeros(Pick(3) == 0 ? Pick(30) : 0).append(Digits(Pick(26)));
            if (t.integer.empty() && t.fraction.empty() && Pick(4) != 0)
                t.integer = Digits(1 + Pick(3));
            if (Pick(2) == 0)
                t.exponent = Exponent();
            break;
        }
        const char* rests[] = {"", "", "abc", ",5", "$", " 12", "e", "E+", ".5", "x"};
        t.rest = rests[Pick(10)];
        // Without a point of its own the number would go on into ".5", and
        // with no digits at all the reading would find the rest's number.
        bool no_digits = t.integer.empty() && t.fraction.empty();
        if ((t.point.empty() || no_digits) && t.rest == ".5")
            t.rest.clear();
        if (no_digits && t.rest == " 12")
            t.rest.clear();
        return t;
    }

  private:
    std::string Exponent() {
        std::string e = Pick(2) == 0 ? "e" : "E";
        const char* signs[] = {"", "+", "-", "-"};
        e += signs[Pick(4)];
        switch (Pick(8)) {
        case 0:
            return e;  // no digits: the number ends before the e
        case 1:
            return e.append(Digits(1 + Pick(14)));  // far out of range
        case 2:
            return e.append("000").append(std::to_string(Pick(400)));
        default:
            return e.append(std::to_string(Pick(340)));
        }
    }

    // About 30 digits of the exact midpoint between two neighbouring
    // doubles, with the last digits changed, so that dropping the digits
    // after the twentieth can move the result to the other neighbour.
    void Midpoint(NumberText& t) {
        double x = std::pow(10.0, std::uniform_real_distribution<double>(-300.0, 300.0)(rng_));
        double next = std::nextafter(x, std::numeric_limits<double>::infinity());
        int exp10 = 0;
        std::string digits = MidpointDigits(x, next, exp10).substr(0, 30);
        digits.append(30 - digits.size(), '0');
        int changed = Pick(12);
        digits.resize(digits.size() - static_cast<std::size_t>(changed));
        digits.append(Digits(changed));
        int point = Pick(2) == 0 ? 1 : Pick(31);
        t.integer = digits.substr(0, static_cast<std::size_t>(point));
        t.point.assign(1, '.');
        t.fraction = digits.substr(static_cast<std::size_t>(point));
        t.exponent = std::string("e").append(std::to_string(exp10 - point + 1));
    }

    // One to twenty digits with an exponent anywhere from below the
    // smallest normal double to past the largest.
    void AnyMagnitude(NumberText& t) {
        t.integer = std::string(1, static_cast<char>('1' + Pick(9))).append(Digits(Pick(20)));
        int magnitude = Pick(650) - 330;
        t.exponent = "e" + std::to_string(magnitude - static_cast<int>(t.integer.size()) + 1);
    }

    // A whole number exactly halfway between two doubles, 2^53 to 2^64,
    // which rounds to the even neighbour.
    void WholeMidpoint(NumberText& t) {
        std::uint64_t odd = (rng_() >> 11) | (std::uint64_t{1} << 53) | 1;
        t.integer = std::to_string(odd << Pick(11));
    }

    // Twenty digits around the halfway points below the smallest normal
    // double, 2.22507385850720113605...e-308, and past the largest,
    // 1.79769313486231580793...e308.
    void EdgeMidpoint(NumberText& t) {
        bool low = Pick(2) == 0;
        t.integer = low ? "2" : "1";
        t.point = ".";
        t.fraction = std::string(low ? "2250738585072011" : "7976931348623158").append(Digits(3));
        t.exponent = low ? "e-308" : "e308";
    }

    // The decimal digits of the midpoint of two neighbouring positive
    // doubles, with the power of ten of the first: their sum halved, from
    // 41 digits of each.  The last few digits may be off, which does not
    // matter here: the texts only need to lie close to a midpoint, and the
    // reference reads the same text.
    static std::string MidpointDigits(double a, double b, int& exp10) {
        auto digits = [](double v, int& power) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.40e", v);
            power = std::atoi(buf + 43);
            return std::string(1, buf[0]).append(buf + 2, 40);
        };
        int ea = 0;
        int eb = 0;
        std::string x = digits(a, ea);
        std::string y = digits(b, eb);
        // Both as whole numbers of 10^quantum, of the same length.
        int quantum = std::min(ea, eb) - 40;
        x.append(static_cast<std::size_t>(ea - 40 - quantum), '0');
        y.append(static_cast<std::size_t>(eb - 40 - quantum), '0');
        std::size_t width = std::max(x.size(), y.size()) + 1;
        x.insert(0, width - x.size(), '0');
        y.insert(0, width - y.size(), '0');
        std::string sum(width, '0');
        int carry = 0;
        for (std::size_t k = width; k-- > 0;) {
            int d = (x[k] - '0') + (y[k] - '0') + carry;
            sum[k] = static_cast<char>('0' + d % 10);
            carry = d / 10;
        }
        // Halving adds one digit at the end, a 0 or a 5.
        std::string half;
        int rest = 0;
        for (char c : sum + "0") {
            int d = rest * 10 + (c - '0');
            half += static_cast<char>('0' + d / 2);
            rest = d % 2;
        }
        std::size_t first = half.find_first_not_of('0');
        exp10 = quantum + static_cast<int>(width) - 1 - static_cast<int>(first);
        return half.substr(first);
    }

    std::mt19937_64 rng_;
};

TEST(ReferenceRead, AgreesWithHandWorkedCases) {
    EXPECT_EQ(ReferenceRead({"", "", "1", ".", "000000000000000111029", "", ""}), 1.0);
    EXPECT_EQ(ReferenceRead({"", "", "590295810358705717249", "", "", "", ""}),
              590295810358705651712.0);
    EXPECT_EQ(ReferenceRead({"", "-", "1", "", "", "e-310", ""}), 0.0);
    EXPECT_TRUE(std::signbit(ReferenceRead({"", "-", "1", "", "", "e-310", ""})));
    EXPECT_EQ(ReferenceRead({"", "", "1", ".", "5", "e", ""}), 1.5);
}

TEST(ReadingProperty, MatchesStrtodOfTheCutText) {
    Texts texts(19980101);
    int failures = 0;
    for (int i = 0; i < kValues; ++i) {
        NumberText t = texts.Next();
        std::string text = t.space;
        text.append(t.sign).append(t.integer).append(t.point).append(t.fraction);
        text.append(t.exponent).append(t.rest);
        double expected = ReferenceRead(t);
        double actual = ReadDecimal(text);
        bool same = std::bit_cast<std::uint64_t>(expected) == std::bit_cast<std::uint64_t>(actual);
        if (!same && ++failures <= kShownFailures) {
            char shown[120];
            std::snprintf(shown, sizeof shown, "expected %.17g (%a), got %.17g (%a)", expected,
                          expected, actual, actual);
            ADD_FAILURE() << "\"" << text << "\": " << shown;
        }
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
