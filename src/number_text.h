// Decimal reading and decimal printing: the one rule by which every number
// enters the program and the one rule by which every figure leaves it.
// Neither depends on the locale, neither allocates, neither throws.
//
// ReadDecimal(text) reads the longest number at the start of text, after
// blanks, tabs, line and form feeds, vertical tabs and carriage returns.
// The decimal point is always '.'.  Only the first 20 significant digits
// count; later ones are dropped, not rounded.  Examples:
//
//   "12abc"      -> 12          "1,500"     -> 1
//   "$100"       -> 0           "1e"        -> 1
//   "2e+"        -> 2           "1.5e2"     -> 150
//   ".5"         -> 0.5         "."         -> 0
//   "-abc"       -> +0          "0x10"      -> 0
//   "\t7.5"      -> 7.5         "\r42"      -> 42
//   "inf"        -> inf         "-Infinity" -> -inf
//   "NaN"        -> nan         "1e999"     -> inf
//   "1e-310"     -> 0 (below the smallest normal double)
//   "123456789012345678909" -> 123456789012345678900 (21st digit dropped)
//
// The exponent is counted exactly however long the text: "0." followed by
// 99,999,999 zeros and "1e1000000005" is 10^900000005, so infinity.  The
// digits kept round to the nearest double, ties to even, as strtod rounds.
//
// Both directions work in integers and in plain double operations that
// IEEE arithmetic rounds alike everywhere, so every platform reads the
// same doubles and prints the same bytes.
//
// FormatDecimal(out, value, decimals, width) writes value with exactly
// `decimals` decimals, right-aligned in `width` characters (never cut).
// The magnitude is first rounded to 15 significant digits (as "%.14e"
// would), then half away from zero to the decimals asked for.  A '-' is
// written whenever the sign bit is set.  Examples, two decimals, width 0:
//
//   0.125   -> "0.13"       1.005   -> "1.01"
//   2.675   -> "2.68"       9.995   -> "10.00"
//   2.5     -> "2.50"       -2.5    -> "-2.50"
//   -0.0    -> "-0.00"      -0.001  -> "-0.00"
//   699.2145119 -> "699.21"
//   18.204999999999995 -> "18.21"
//   1.23e25 -> "12300000000000000000000000.00"
//   nan     -> "nan"        -inf    -> "-infinity"
//
// No decimals: 0.125 -> "0", 2.5 -> "3", -2.5 -> "-3", 1998 -> "1998".
// Width 10: 88.8487 -> "     88.85", inf -> "  infinity".
#ifndef HOMELOAN_NUMBER_TEXT_H
#define HOMELOAN_NUMBER_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace homeloan {

double ReadDecimal(std::string_view text);

// The same reading, one character at a time, for text that need not be
// held whole: a value at the start of a line of any length.  Feed
// characters while ScanDecimal returns true; false means the number has
// ended and later characters cannot change it.  FinishDecimal then gives
// what ReadDecimal would give for the text fed so far, followed by
// anything at all.  The state is a few dozen bytes, however long the text.
struct DecimalScanner {
    static constexpr int kKeptDigits = 20;
    enum class State {
        kBlanks,        // leading white space
        kSign,          // after a sign
        kWord,          // inside "inf" or "nan"
        kPointFirst,    // a point with no digit before it
        kWhole,         // digits before the point
        kFraction,      // digits after the point
        kExponentMark,  // just after the e
        kExponentSign,  // just after the e and its sign
        kExponent,      // exponent digits
        kDone,
    };
    State state = State::kBlanks;
    bool negative = false;
    bool any_digit = false;
    bool special = false;  // "inf" or "nan" was read
    const char* word = "";
    int word_matched = 0;
    char digits[kKeptDigits] = {};
    int kept = 0;
    // Power of ten of the last kept digit, from the digits' positions.
    std::int64_t exponent = 0;
    bool exponent_negative = false;
    bool exponent_digits = false;
    std::int64_t written_exponent = 0;  // the exponent after the e, saturated
};

bool ScanDecimal(DecimalScanner& scanner, char c);
double FinishDecimal(const DecimalScanner& scanner);

// The most decimals FormatDecimal accepts; more are treated as this many.
inline constexpr int kMaxDecimals = 20;

// A double significand with a binary exponent of its own: the value is
// significand * 2^exponent.  Figures past the largest double use it.
struct ScaledDouble {
    double significand;
    std::int64_t exponent;
};

// The binary exponents a ScaledDouble may carry: |exponent| <= 2^16, so
// every figure lies below 2^(1024 + 2^16), a text of at most 20,037
// integer digits.
inline constexpr std::int64_t kMaxScaledExponent = std::int64_t{1} << 16;

// Enough room for any figure FormatDecimal accepts, a ScaledDouble's
// included, with kMaxDecimals decimals and a sign.  A double's text is
// never longer than 331 characters.
inline constexpr std::size_t kDecimalTextMax = 20064;

// Writes the text into out, which must have room for
// max(width, kDecimalTextMax) characters, and returns its length.
// No terminating NUL is written, and nothing past the text.
std::size_t FormatDecimal(char* out, double value, int decimals, int width);

// The same rule for the exact value significand * 2^exponent, with the
// sign of the significand; nan and infinity print as a double's do.  With
// exponent 0 it is the double's text.  {1, 1024}, 2^1024, prints as
// 179769313486232 and 294 zeros, then ".00"; {1, -1100} prints as 0.00.
// A magnitude of 2^(1024 + 2^16) or more lies outside the domain and
// prints as infinity.
std::size_t FormatDecimal(char* out, ScaledDouble value, int decimals, int width);

// The same rule for a long double, whose figure may lie past the largest
// double (a schedule's total interest can): 1e320L -> "1" followed by 320
// zeros and ".00".  Figures within the range of a double print as that
// double does; past the largest double the leading 64 bits of the
// significand print exactly, and past 1e70 times it, infinity.
std::size_t FormatDecimal(char* out, long double value, int decimals, int width);

// A double significand with a binary exponent of its own: the value is
// significand * 2^exponent.  Figures past the largest double use it.
struct ScaledDouble {
    double significand;
    std::int64_t exponent;
};
std::size_t FormatDecimal(char* out, ScaledDouble value, int decimals, int width);

// The same text as a string, for messages and tests.
std::string DecimalText(double value, int decimals, int width = 0);

}  // namespace homeloan

#endif
