// Decimal reading and decimal printing: the fixed cases, the odd inputs and
// the examples promised in the header comment.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <new>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "case_names.h"
#include "number_text.h"

// Counts heap allocations, so that a test can show that printing a number
// allocates nothing.  The matching deletes free with free(), which the
// sanitizers insist on seeing paired with this malloc.
namespace {
bool counting_allocations = false;
int allocations = 0;
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
    if (counting_allocations)
        ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using homeloan::DecimalText;
using homeloan::FormatDecimal;
using homeloan::ReadDecimal;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Doubles compare by their bits here, so that -0 differs from +0; any two
// NaNs of the same sign count as equal.
::testing::AssertionResult SameDouble(double expected, double actual) {
    bool same =
        std::isnan(expected)
            ? std::isnan(actual) && std::signbit(expected) == std::signbit(actual)
            : std::bit_cast<std::uint64_t>(expected) == std::bit_cast<std::uint64_t>(actual);
    if (same)
        return ::testing::AssertionSuccess();
    char buf[160];
    std::snprintf(buf, sizeof buf, "expected %.17g (%a), got %.17g (%a)", expected, expected,
                  actual, actual);
    return ::testing::AssertionFailure() << buf;
}

// ---------------------------------------------------------------- printing

// The figure is value * 2^exponent; rows past the range of a double carry
// an exponent, the others leave it 0.
struct PrintCase {
    double value;
    int decimals;
    int width;
    std::string text;
    std::int64_t exponent = 0;
};

// FormatDecimal of a ScaledDouble, in a buffer of exactly the room it asks
// for; the byte after that room must stay untouched.
std::string ScaledText(homeloan::ScaledDouble value, int decimals, int width) {
    const std::size_t room = std::max<std::size_t>(homeloan::kDecimalTextMax,
                                                   static_cast<std::size_t>(std::max(width, 0)));
    std::vector<char> out(room + 1, '#');
    const std::size_t len = FormatDecimal(out.data(), value, decimals, width);
    EXPECT_LE(len, room);
    EXPECT_EQ(out[room], '#');
    return std::string(out.data(), len);
}

class Printing : public testing::TestWithParam<PrintCase> {};

// Every row holds for a ScaledDouble too; with exponent 0 it must give the
// double's own text.
TEST_P(Printing, GivesTheText) {
    const PrintCase& c = GetParam();
    if (c.exponent == 0) {
        EXPECT_EQ(DecimalText(c.value, c.decimals, c.width), c.text)
            << "value " << c.value << ", decimals " << c.decimals << ", width " << c.width;
    }
    EXPECT_EQ(ScaledText({c.value, c.exponent}, c.decimals, c.width), c.text)
        << "value " << c.value << " * 2^" << c.exponent << ", decimals " << c.decimals << ", width "
        << c.width;
}

// Value, decimals and width, as in 88_dot_8487_decimals_2_width_10; a width
// of 0, the usual one, is left out, and so is a binary exponent of 0.
std::string PrintCaseName(const testing::TestParamInfo<PrintCase>& info) {
    const PrintCase& c = info.param;
    std::string name = case_names::NumberName(c.value);
    if (c.exponent != 0)
        name += "_times_2_to_" + case_names::CaseName(std::to_string(c.exponent), 0);
    name += "_decimals_" + case_names::CaseName(std::to_string(c.decimals), 0);
    if (c.width != 0)
        name += "_width_" + case_names::CaseName(std::to_string(c.width), 0);
    return name;
}

// The rounding table: 15 significant digits first, then half away from zero.
// A plain correctly rounded conversion gets the first four two-decimal rows
// and the 2.5 rows with no decimals wrong.
INSTANTIATE_TEST_SUITE_P(
    RoundingTable, Printing,
    testing::Values(PrintCase{0.125, 2, 0, "0.13"}, PrintCase{0.125, 0, 0, "0"},
                    PrintCase{1.005, 2, 0, "1.01"}, PrintCase{1.005, 0, 0, "1"},
                    PrintCase{2.675, 2, 0, "2.68"}, PrintCase{2.675, 0, 0, "3"},
                    PrintCase{9.995, 2, 0, "10.00"}, PrintCase{9.995, 0, 0, "10"},
                    PrintCase{2.5, 2, 0, "2.50"}, PrintCase{2.5, 0, 0, "3"},
                    PrintCase{-2.5, 2, 0, "-2.50"}, PrintCase{-2.5, 0, 0, "-3"},
                    PrintCase{699.2145119, 2, 0, "699.21"}, PrintCase{699.2145119, 0, 0, "699"}),
    PrintCaseName);

// Signs, zero and the words for the values that are not numbers.
INSTANTIATE_TEST_SUITE_P(
    SignsAndSpecials, Printing,
    testing::Values(PrintCase{0.0, 2, 0, "0.00"}, PrintCase{-0.0, 2, 0, "-0.00"},
                    PrintCase{-0.0, 0, 0, "-0"}, PrintCase{-0.001, 2, 0, "-0.00"},
                    PrintCase{-0.004999, 2, 0, "-0.00"}, PrintCase{-0.005, 2, 0, "-0.01"},
                    PrintCase{5e-324, 2, 0, "0.00"}, PrintCase{-5e-324, 0, 0, "-0"},
                    PrintCase{kInf, 2, 0, "infinity"}, PrintCase{-kInf, 2, 0, "-infinity"},
                    PrintCase{kInf, 0, 0, "infinity"},
                    PrintCase{std::numeric_limits<double>::quiet_NaN(), 2, 0, "nan"},
                    PrintCase{-std::numeric_limits<double>::quiet_NaN(), 2, 0, "-nan"},
                    PrintCase{std::numeric_limits<double>::quiet_NaN(), 0, 0, "nan"}),
    PrintCaseName);

// Right alignment: padding on the left, and a longer text is never cut.
INSTANTIATE_TEST_SUITE_P(
    Widths, Printing,
    testing::Values(PrintCase{88.8487, 2, 10, "     88.85"},
                    PrintCase{-88.8487, 2, 12, "      -88.85"}, PrintCase{1998.0, 0, 4, "1998"},
                    PrintCase{7.0, 0, 4, "   7"}, PrintCase{12345.0, 0, 4, "12345"},
                    PrintCase{123456789.125, 2, 10, "123456789.13"},
                    PrintCase{-0.0, 2, 10, "     -0.00"}, PrintCase{kInf, 2, 10, "  infinity"},
                    PrintCase{-kInf, 2, 10, " -infinity"},
                    PrintCase{std::numeric_limits<double>::quiet_NaN(), 2, 10, "       nan"},
                    PrintCase{1.5, 2, -3, "1.50"}),
    PrintCaseName);

// Ties hidden below the last binary digit, the big magnitudes where only 15
// digits are kept, and decimal counts other than two.  Expected texts were
// worked out with exact decimal arithmetic on "%.14e" of each value.  The
// fifteen-digit step rounds as "%.14e" does, so 1234567890123.125, an exact
// tie at the sixteenth digit, keeps the even ...12 and then prints as is.
INSTANTIATE_TEST_SUITE_P(
    MoreDigits, Printing,
    testing::Values(PrintCase{0.005, 2, 0, "0.01"}, PrintCase{0.015, 2, 0, "0.02"},
                    PrintCase{18.204999999999995, 2, 0, "18.21"},
                    PrintCase{0.49999999999999994, 0, 0, "1"}, PrintCase{0.5, 0, 0, "1"},
                    PrintCase{1.5, 0, 0, "2"}, PrintCase{1e-5, 2, 0, "0.00"},
                    PrintCase{123456789012.345, 2, 0, "123456789012.35"},
                    PrintCase{1234567890123.125, 2, 0, "1234567890123.12"},
                    PrintCase{9999999999999.995, 2, 0, "9999999999999.99"},
                    PrintCase{1e15, 2, 0, "1000000000000000.00"},
                    PrintCase{1.23e25, 2, 0, "12300000000000000000000000.00"},
                    PrintCase{1234567.891, 4, 0, "1234567.8910"},
                    PrintCase{3.141592653589793, 11, 0, "3.14159265359"},
                    PrintCase{1.0 / 3.0, 10, 0, "0.3333333333"},
                    PrintCase{1.0 / 3.0, 20, 0, "0.33333333333333300000"},
                    PrintCase{0.1, 20, 0, "0.10000000000000000000"},
                    PrintCase{0.0, 20, 0, "0.00000000000000000000"},
                    PrintCase{2.5, 25, 0, "2.50000000000000000000"}, PrintCase{2.5, -1, 0, "3"}),
    PrintCaseName);

TEST(Printing, LargestDoubleKeepsFifteenDigitsThenZeros) {
    std::string expected = std::string("179769313486232").append(309 - 15, '0').append(".00");
    EXPECT_EQ(DecimalText(std::numeric_limits<double>::max(), 2), expected);
    EXPECT_EQ(DecimalText(-std::numeric_limits<double>::max(), 20),
              std::string("-179769313486232").append(309 - 15, '0').append(".").append(20, '0'));
}

// Digits, then a run of zeros, then the decimals: the shape of every text
// past about 1e17.
std::string Figure(const std::string& digits, std::size_t zeros, const std::string& decimals) {
    std::string text = digits;
    text.append(zeros, '0');
    if (!decimals.empty())
        text.append(".").append(decimals);
    return text;
}

// Figures with a binary exponent of their own, past the largest double and
// below the smallest.  Expected texts come from the rule worked out on the
// exact rational value with Python's fractions module.  2^1024 is
// 17976931348623159077...; the two 0x1.b9c8c7...p+0 rows lie 1.1e-7 units of
// the fifteenth digit below and 3.0e-8 above a tie, far closer than a
// double's precision can see.
INSTANTIATE_TEST_SUITE_P(
    PastTheDoubles, Printing,
    testing::Values(
        PrintCase{1.0, 2, 0, Figure("179769313486232", 294, "00"), 1024},
        PrintCase{-1.0, 2, 0, Figure("-179769313486232", 294, "00"), 1024},
        PrintCase{1.0, 20, 0, Figure("179769313486232", 294, std::string(20, '0')), 1024},
        PrintCase{1.0, 0, 0, Figure("115052360631188", 296, ""), 1030},
        PrintCase{0.75, 2, 0, Figure("101872389678704", 317, "00"), 1100},
        PrintCase{std::numeric_limits<double>::max(), 2, 0, Figure("359538626972463", 294, "00"),
                  1},
        PrintCase{0.6931471805599453, 2, 0, Figure("795823554343679", 587, "00"), 2000},
        PrintCase{-1.2345678901234567, 5, 0, Figure("-433020515984717", 437, "00000"), 1500},
        PrintCase{9007199254740991.0, 2, 0, Figure("96512915280967", 303, "00"), 1000},
        PrintCase{0x1.b9c8c71dc8c19p+0, 2, 0, Figure("422265205679841", 333, "00"), 1154},
        PrintCase{0x1.b9c8c71f7944ep+0, 2, 0, Figure("422265205776095", 333, "00"), 1154},
        PrintCase{1.0, 2, 320, std::string(8, ' ') + Figure("179769313486232", 294, "00"), 1024},
        // The widest figures the domain holds, 20,037 digits, and the
        // first ones past it.
        PrintCase{std::numeric_limits<double>::max(), 2, 0, Figure("360173200138356", 20022, "00"),
                  65536},
        PrintCase{1.0, 2, 0, Figure("180086600069178", 20022, "00"), 65536 + 1023},
        PrintCase{1.0, 2, 0, "infinity", 65536 + 1024},
        PrintCase{-1.0, 2, 0, "-infinity", std::numeric_limits<std::int64_t>::max()}),
    PrintCaseName);

// Below the range and inside it: a figure that a double holds prints as
// that double does, and a tiny one as zero with its sign.
INSTANTIATE_TEST_SUITE_P(
    ScaledIntoTheDoubles, Printing,
    testing::Values(PrintCase{1.0, 2, 0, "0.00", -1100}, PrintCase{-1.0, 2, 0, "-0.00", -1100},
                    PrintCase{1.0, 20, 0, "0.00000000000000000043", -61},
                    PrintCase{3.0, 20, 0, "0.00000000000000000000", -70},
                    PrintCase{5e-324, 2, 0, "1.00", 1074}, PrintCase{1.0, 2, 0, "0.50", -1},
                    PrintCase{1.0, 2, 0, "147573952589676000000.00", 67},
                    PrintCase{2.675 / 1024, 2, 0, "2.68", 10},
                    PrintCase{-2.5 * 1024, 0, 0, "-3", -10},
                    PrintCase{-1.0, 2, 0, "-0.00", std::numeric_limits<std::int64_t>::min()},
                    PrintCase{-0.0, 2, 0, "-0.00", 100}, PrintCase{kInf, 2, 10, "  infinity", 5},
                    PrintCase{std::numeric_limits<double>::quiet_NaN(), 2, 0, "nan", -3}),
    PrintCaseName);

TEST(Printing, WritesNoTerminatorAndNothingPastTheText) {
    char out[homeloan::kDecimalTextMax + 8];
    std::memset(out, '#', sizeof out);
    std::size_t len = FormatDecimal(out, 1.005, 2, 10);
    ASSERT_EQ(len, 10u);
    EXPECT_EQ(std::string(out, len), "      1.01");
    EXPECT_EQ(out[len], '#');
}

TEST(Printing, AllocatesNothing) {
    char out[homeloan::kDecimalTextMax];
    const double values[] = {1.005, 1234.56, 18.204999999999995, 1.23e25, -0.0, 1.0 / 3, kInf,
                             1e300, 5e-324};
    allocations = 0;
    counting_allocations = true;
    std::size_t total = 0;
    for (double v : values)
        for (int decimals : {0, 2, 20}) {
            total += FormatDecimal(out, v, decimals, 12);
            total += FormatDecimal(out, homeloan::ScaledDouble{v, 1100}, decimals, 12);
        }
    counting_allocations = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(total, 0u);
}

// A comma-decimal locale must change neither direction.
TEST(Printing, IgnoresTheLocale) {
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8",  "de_DE",       "fr_FR.UTF-8",
                           "fr_FR.utf8",  "nl_NL.UTF-8", "ru_RU.UTF-8", "German_Germany.1252"};
    std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* found = nullptr;
    for (const char* name : names)
        if (std::setlocale(LC_ALL, name) != nullptr) {
            found = name;
            break;
        }
    if (found == nullptr)
        GTEST_SKIP() << "no comma-decimal locale is installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << found;
    std::string printed = DecimalText(1234.565, 2, 10);
    std::string exact = DecimalText(18.204999999999995, 2);
    double read = ReadDecimal("1.5");
    double comma = ReadDecimal("1,5");
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(printed, "   1234.57");
    EXPECT_EQ(exact, "18.21");
    EXPECT_TRUE(SameDouble(1.5, read));
    EXPECT_TRUE(SameDouble(1.0, comma));
}

// ----------------------------------------------------------------- reading

// The C library's strtod reads every row to the same value, once values
// below the smallest normal double are taken as zero, except where the rule
// departs from it: hexadecimal forms and digits past the twentieth.  Those
// rows name the text on which strtod agrees.
struct ReadCase {
    std::string text;
    double value;
    const char* strtod_text = nullptr;  // when not text itself
};

class Reading : public testing::TestWithParam<ReadCase> {};

TEST_P(Reading, GivesTheValue) {
    EXPECT_TRUE(SameDouble(GetParam().value, ReadDecimal(GetParam().text)))
        << "text \"" << GetParam().text << "\"";
}

TEST_P(Reading, AgreesWithStrtod) {
    const ReadCase& c = GetParam();
    double value = std::strtod(c.strtod_text != nullptr ? c.strtod_text : c.text.c_str(), nullptr);
    if (std::fabs(value) < std::numeric_limits<double>::min())
        value = std::copysign(0.0, value);
    EXPECT_TRUE(SameDouble(c.value, value)) << "text \"" << c.text << "\"";
}

std::string ReadCaseName(const testing::TestParamInfo<ReadCase>& info) {
    return case_names::CaseName(info.param.text, info.index);
}

// The odd inputs people really type or write into a parameter file.
INSTANTIATE_TEST_SUITE_P(
    StopsWhereTheNumberEnds, Reading,
    testing::Values(ReadCase{"12abc", 12.0}, ReadCase{"1,500", 1.0}, ReadCase{"$100", 0.0},
                    ReadCase{"1e", 1.0}, ReadCase{"2e+", 2.0}, ReadCase{"2E-x", 2.0},
                    ReadCase{"1.5e2", 150.0}, ReadCase{"1.5E+2x", 150.0}, ReadCase{"25e-1", 2.5},
                    ReadCase{"1e2.5", 100.0}, ReadCase{".5", 0.5}, ReadCase{"-.5", -0.5},
                    ReadCase{"5.", 5.0}, ReadCase{"1.2.3", 1.2}, ReadCase{"1 2", 1.0},
                    ReadCase{"+7", 7.0}, ReadCase{"0x10", 0.0, "0"}, ReadCase{"0X1p3", 0.0, "0"},
                    ReadCase{"007.50", 7.5}, ReadCase{"1e0000000000000000000000002", 100.0}),
    ReadCaseName);

// Texts with no number read as +0 whatever sign came first; a number that
// is zero keeps its sign.  strtod converts nothing in the first ones, and
// MinGW-w64's returns -0 for a sign it read, so "0" stands in for them.
INSTANTIATE_TEST_SUITE_P(NoNumberIsPlusZero, Reading,
                         testing::Values(ReadCase{"", 0.0}, ReadCase{".", 0.0, "0"},
                                         ReadCase{"-.", 0.0, "0"}, ReadCase{"-abc", 0.0, "0"},
                                         ReadCase{"-", 0.0, "0"}, ReadCase{"- 5", 0.0, "0"},
                                         ReadCase{"--1", 0.0, "0"}, ReadCase{"+-1", 0.0, "0"},
                                         ReadCase{"-e5", 0.0, "0"}, ReadCase{"-.e5", 0.0, "0"},
                                         ReadCase{"-0", -0.0}, ReadCase{"-0.000e7", -0.0},
                                         ReadCase{"0e999999", 0.0}),
                         ReadCaseName);

// Exactly six white-space characters are skipped; anything else stops.
INSTANTIATE_TEST_SUITE_P(LeadingSpace, Reading,
                         testing::Values(ReadCase{"\t7.5", 7.5}, ReadCase{"\r42", 42.0},
                                         ReadCase{" \t\n\v\f\r-3", -3.0}, ReadCase{"\b3", 0.0},
                                         ReadCase{"\xa0"
                                                  "3",
                                                  0.0},
                                         ReadCase{"_3", 0.0}),
                         ReadCaseName);

INSTANTIATE_TEST_SUITE_P(
    WordsAndRange, Reading,
    testing::Values(ReadCase{"inf", kInf}, ReadCase{"INF", kInf}, ReadCase{"-Infinity", -kInf},
                    ReadCase{"+infinityx", kInf}, ReadCase{" -iNf", -kInf},
                    ReadCase{"NaN", std::numeric_limits<double>::quiet_NaN()},
                    ReadCase{"-nan", -std::numeric_limits<double>::quiet_NaN()},
                    ReadCase{"nan(123)", std::numeric_limits<double>::quiet_NaN()},
                    ReadCase{"in", 0.0}, ReadCase{"na", 0.0}, ReadCase{"1e999", kInf},
                    ReadCase{"-1e999", -kInf}, ReadCase{"1e99999999999999999999", kInf},
                    ReadCase{"1.7976931348623157e308", std::numeric_limits<double>::max()},
                    ReadCase{"1.7976931348623159e308", kInf},
                    ReadCase{"2.2250738585072014e-308", std::numeric_limits<double>::min()},
                    ReadCase{"2.2250738585072011e-308", 0.0}, ReadCase{"1e-308", 0.0},
                    ReadCase{"-1e-310", -0.0}, ReadCase{"1e-99999999999999999999", 0.0}),
    ReadCaseName);

// Digits past the twentieth are dropped, never rounded.  The long texts lie
// just above the midpoint between two doubles, but their first twenty
// digits lie below it.
INSTANTIATE_TEST_SUITE_P(
    TwentyDigits, Reading,
    testing::Values(
        ReadCase{"1.000000000000000111029", 1.0, "1.0000000000000001110"},
        ReadCase{"1.0000000000000001111", 1.0000000000000002},
        ReadCase{"590295810358705717249", 590295810358705651712.0, "590295810358705717240"},
        ReadCase{"0.590295810358705763669", 0.5902958103587057, "0.59029581035870576366"},
        ReadCase{"123.455999999999995969", 123.45599999999999, "123.45599999999999596"},
        ReadCase{"00000000000000000000000001.5", 1.5},
        ReadCase{"0.00000000000000000000000000123456789012345683809", 1.2345678901234567e-27,
                 "1.2345678901234568380e-27"},
        ReadCase{std::string("0.").append(500, '0').append("1e520"), 1e19},
        ReadCase{std::string("1").append(400, '0').append("e-390"), 1e10}),
    ReadCaseName);

// Exact midpoints between two doubles round to the even one; texts a unit
// of the twentieth digit either side of the midpoints below the smallest
// normal double (2.22507385850720113605...e-308) and past the largest
// (1.79769313486231580793...e308) go their own way.
INSTANTIATE_TEST_SUITE_P(
    Midpoints, Reading,
    testing::Values(ReadCase{"9007199254740993", 9007199254740992.0},
                    ReadCase{"9007199254740995", 9007199254740996.0},
                    ReadCase{"18446744073709553664", 18446744073709551616.0},
                    ReadCase{"18446744073709557760", 18446744073709559808.0},
                    ReadCase{"4503599627370496.5", 4503599627370496.0},
                    ReadCase{"4503599627370497.5", 4503599627370498.0},
                    ReadCase{"2.2250738585072011360e-308", 0.0},
                    ReadCase{"2.2250738585072011361e-308", std::numeric_limits<double>::min()},
                    ReadCase{"1.7976931348623158079e308", std::numeric_limits<double>::max()},
                    ReadCase{"1.7976931348623158080e308", kInf}),
    ReadCaseName);

// ------------------------------------------- exponents of long texts

// However many digits come before it, the exponent keeps its exact value:
// the position of the digits and the written exponent are added in full.
TEST(Reading, ExponentIsExactForLongTexts) {
    const std::string zeros(99999999, '0');
    // One case a line, each with its note.
    // clang-format off
    const std::pair<std::string, double> cases[] = {
        // 0.(99,999,999 zeros)1 is 10^-100000000.
        {"0." + zeros + "1e100000005", 1e5},
        {"0." + zeros + "1e1000000005", kInf},
        {"1" + zeros + "e-99999998", 10.0},  // 10^99999999 * 10^-99999998
        {"-1" + zeros + "e-99999999", -1.0},
        {"1e" + std::string(1000, '0') + "5", 1e5},
        {"1e99999999999999999999999999999", kInf},
        {"1e-99999999999999999999999999999", 0.0},
        {"-1e999999999999999999999999", -kInf},
        {"0." + std::string(1000, '0') + "e99999", 0.0},
    };
    // clang-format on
    for (const auto& [text, want] : cases)
        EXPECT_TRUE(SameDouble(want, ReadDecimal(text))) << text.substr(0, 40) << "...";
}

// ------------------------------------------------- reading only the view

// The reader gets a view, not a C string: a line of a parameter file is a
// piece of the whole file, and the bytes after it belong to the next line.
struct ViewCase {
    std::string text;    // what lies in memory
    std::size_t length;  // how much of it the view covers
    double value;        // what the view alone holds
};

class ReadingAView : public testing::TestWithParam<ViewCase> {};

// Most texts go on with bytes that would change the number if they were
// read, so an over-read shows up as a wrong value.
TEST_P(ReadingAView, StopsAtTheEndOfTheView) {
    const ViewCase& c = GetParam();
    ASSERT_LT(c.length, c.text.size());
    EXPECT_TRUE(SameDouble(c.value, ReadDecimal(std::string_view(c.text).substr(0, c.length))))
        << "\"" << c.text << "\" cut to " << c.length;
}

// The same views copied into a block of exactly their length, so that the
// address sanitizer reports any read past the end, even one that would not
// change the value.
TEST_P(ReadingAView, ReadsNoBytePastTheView) {
    const ViewCase& c = GetParam();
    auto copy = std::make_unique<char[]>(c.length);
    std::memcpy(copy.get(), c.text.data(), c.length);
    EXPECT_TRUE(SameDouble(c.value, ReadDecimal(std::string_view(copy.get(), c.length))))
        << "\"" << c.text << "\" cut to " << c.length;
}

INSTANTIATE_TEST_SUITE_P(
    CutShort, ReadingAView,
    testing::Values(ViewCase{"-infinity", 2, 0.0}, ViewCase{"+infinity", 3, 0.0},
                    ViewCase{"inf", 2, 0.0}, ViewCase{"nan", 2, 0.0}, ViewCase{"NaN", 1, 0.0},
                    ViewCase{"-infinity", 6, -kInf}, ViewCase{"infinity", 3, kInf},
                    ViewCase{"nan(1)", 5, std::numeric_limits<double>::quiet_NaN()},
                    ViewCase{"1e5", 2, 1.0}, ViewCase{"1e+5", 3, 1.0}, ViewCase{"1e-5", 3, 1.0},
                    ViewCase{"1e123", 3, 10.0}, ViewCase{"1.5e2", 4, 1.5}, ViewCase{"1.5", 2, 1.0},
                    ViewCase{"12", 1, 1.0}, ViewCase{"12345", 3, 123.0}, ViewCase{"-0.5", 2, -0.0},
                    ViewCase{"-5", 1, 0.0}, ViewCase{".5", 1, 0.0}, ViewCase{" 7", 1, 0.0},
                    ViewCase{"5", 0, 0.0},
                    ViewCase{"1234567890123456789012345", 21, 123456789012345678900.0}),
    [](const testing::TestParamInfo<ViewCase>& info) {
        return case_names::CaseName(info.param.text, info.index) + "_cut_to_" +
               std::to_string(info.param.length);
    });

// ---------------------------------------------- the header's own examples

// Undoes the C escapes used inside a quoted example.
std::string Unescape(const std::string& quoted) {
    std::string out;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        char c = quoted[i];
        if (c == '\\' && i + 2 < quoted.size()) {
            char e = quoted[++i];
            c = e == 't' ? '\t' : e == 'r' ? '\r' : e == 'n' ? '\n' : e;
        }
        out += c;
    }
    return out;
}

double Number(const std::string& word) {
    if (word == "+0")
        return 0.0;
    return std::strtod(word.c_str(), nullptr);
}

// Replays every `input -> output` pair of the comment at the top of the
// header, so the documentation cannot drift away from the code.  Reading
// examples have a quoted input, printing examples a quoted output.
TEST(HeaderExamples, AllHold) {
    std::ifstream in(std::string(HOMELOAN_SOURCE_DIR) + "/src/number_text.h");
    ASSERT_TRUE(in) << "cannot open the header";
    const std::regex pair(R"re(("(?:[^"\\]|\\.)*"|\S+)\s+->\s+("(?:[^"\\]|\\.)*"|\S+))re");
    const std::regex width_line(R"(^//\s*Width (\d+):)");
    int reads = 0;
    int prints = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("//", 0) != 0)
            break;
        int decimals = 2;
        int width = 0;
        std::smatch m;
        if (line.find("No decimals:") != std::string::npos)
            decimals = 0;
        if (std::regex_search(line, m, width_line))
            width = std::stoi(m[1]);
        int on_line = 0;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), pair);
             it != std::sregex_iterator(); ++it) {
            std::string left = (*it)[1];
            std::string right = (*it)[2];
            if (right.back() == ',' || right.back() == '.')
                right.pop_back();
            ++on_line;
            if (left.front() == '"') {
                std::string text = Unescape(left);
                EXPECT_TRUE(SameDouble(Number(right), ReadDecimal(text)))
                    << "header example: " << left << " -> " << right;
                ++reads;
            } else {
                ASSERT_EQ(right.front(), '"') << line;
                EXPECT_EQ(DecimalText(Number(left), decimals, width), Unescape(right))
                    << "header example: " << left << " -> " << right << " (decimals " << decimals
                    << ", width " << width << ")";
                ++prints;
            }
        }
        if (line.find("->") != std::string::npos) {
            EXPECT_GT(on_line, 0) << "example line not understood: " << line;
        }
    }
    // Guards the parser itself: the comment has a couple of dozen examples.
    EXPECT_GE(reads, 15);
    EXPECT_GE(prints, 15);
}

}  // namespace
