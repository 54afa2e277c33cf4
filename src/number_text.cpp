#include "number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace homeloan {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Far beyond any exponent a double can use, yet small enough that the sum
// of two of them cannot overflow.  Text long enough to reach it (2^62
// characters) cannot be written.
constexpr std::int64_t kExponentCap = std::int64_t{1} << 62;

void StepExponent(std::int64_t& exponent, int by) {
    if (exponent > -kExponentCap && exponent < kExponentCap)
        exponent += by;
}

}  // namespace

bool ScanDecimal(DecimalScanner& s, char c) {
    using State = DecimalScanner::State;
    switch (s.state) {
    case State::kBlanks:
        if (IsBlank(c))
            return true;
        if (c == '+' || c == '-') {
            s.negative = c == '-';
            s.state = State::kSign;
            return true;
        }
        [[fallthrough]];
    case State::kSign:
        if (c == 'i' || c == 'I' || c == 'n' || c == 'N') {
            s.word = c == 'i' || c == 'I' ? "inf" : "nan";
            s.word_matched = 1;
            s.state = State::kWord;
            return true;
        }
        if (c == '.') {
            s.state = State::kPointFirst;
            return true;
        }
        if (!IsDigit(c))
            break;
        s.state = State::kWhole;
        [[fallthrough]];
    case State::kWhole:
        if (IsDigit(c)) {
            s.any_digit = true;
            if (s.kept == 0 && c == '0')
                return true;
            if (s.kept < DecimalScanner::kKeptDigits)
                s.digits[s.kept++] = c;
            else
                StepExponent(s.exponent, 1);
            return true;
        }
        if (c == '.') {
            s.state = State::kFraction;
            return true;
        }
        if (c == 'e' || c == 'E') {
            s.state = State::kExponentMark;
            return true;
        }
        break;
    case State::kPointFirst:
        // A lone point is no number; a digit must follow it.
        if (!IsDigit(c))
            break;
        s.state = State::kFraction;
        [[fallthrough]];
    case State::kFraction:
        if (IsDigit(c)) {
            s.any_digit = true;
            if (s.kept == 0 && c == '0') {
                StepExponent(s.exponent, -1);
            } else if (s.kept < DecimalScanner::kKeptDigits) {
                s.digits[s.kept++] = c;
                StepExponent(s.exponent, -1);
            }
            return true;
        }
        if (c == 'e' || c == 'E') {
            s.state = State::kExponentMark;
            return true;
        }
        break;
    case State::kExponentMark:
        if (c == '+' || c == '-') {
            s.exponent_negative = c == '-';
            s.state = State::kExponentSign;
            return true;
        }
        [[fallthrough]];
    case State::kExponentSign:
        if (!IsDigit(c))
            break;  // "1e" and "2e+" end before the e
        s.state = State::kExponent;
        [[fallthrough]];
    case State::kExponent:
        if (IsDigit(c)) {
            s.exponent_digits = true;
            // Saturate rather than wrap: past the cap the result is an
            // infinity or a zero whatever the remaining digits say.
            if (s.written_exponent < kExponentCap / 10)
                s.written_exponent = s.written_exponent * 10 + (c - '0');
            else
                s.written_exponent = kExponentCap;
            return true;
        }
        break;
    case State::kWord: {
        char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != s.word[s.word_matched])
            break;
        if (++s.word_matched == 3) {
            s.special = true;
            s.state = State::kDone;
            return false;
        }
        return true;
    }
    case State::kDone:
        return false;
    }
    s.state = State::kDone;
    return false;
}

double FinishDecimal(const DecimalScanner& s) {
    if (s.special) {
        double v = s.word[0] == 'i' ? std::numeric_limits<double>::infinity()
                                    : std::numeric_limits<double>::quiet_NaN();
        return s.negative ? -v : v;
    }
    if (!s.any_digit)
        return 0.0;  // no number, whatever sign came before

    std::int64_t exponent = s.exponent;
    if (s.exponent_digits)
        exponent += s.exponent_negative ? -s.written_exponent : s.written_exponent;

    double zero = s.negative ? -0.0 : 0.0;
    if (s.kept == 0)
        return zero;
    // digits * 10^exponent lies in [10^magnitude, 10^(magnitude+1)).
    std::int64_t magnitude = exponent + s.kept - 1;
    if (magnitude > 400)
        return s.negative ? -std::numeric_limits<double>::infinity()
                          : std::numeric_limits<double>::infinity();
    if (magnitude < -400)
        return zero;

    char buf[48];
    std::memcpy(buf, s.digits, static_cast<std::size_t>(s.kept));
    char* end = buf + s.kept;
    *end++ = 'e';
    end = std::to_chars(end, buf + sizeof buf, exponent).ptr;
    double value = 0.0;
    auto result = std::from_chars(buf, end, value);
    if (result.ec == std::errc::result_out_of_range)
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    if (value < std::numeric_limits<double>::min())
        value = 0.0;  // subnormals read as zero
    return s.negative ? -value : value;
}

double ReadDecimal(std::string_view text) {
    DecimalScanner scanner;
    // Feeds characters until the number ends; all_of stops at the first false.
    static_cast<void>(std::all_of(text.begin(), text.end(),
                                  [&scanner](char c) { return ScanDecimal(scanner, c); }));
    return FinishDecimal(scanner);
}

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes m in decimal, right to left, ending just before `end`.
char* WriteDigitsBackwards(char* end, std::uint64_t m) {
    while (m >= 100) {
        std::uint64_t q = m / 100;
        std::size_t r = static_cast<std::size_t>(m - q * 100);
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * r, 2);
        m = q;
    }
    if (m >= 10) {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * m, 2);
    } else {
        *--end = static_cast<char>('0' + m);
    }
    return end;
}

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};

// Writes the unsigned scaled integer m as digits with `decimals` of them
// after the point.  Returns the length written to out.
std::size_t WriteScaled(char* out, std::uint64_t m, int decimals) {
    char tmp[32];
    char* end = tmp + sizeof tmp;
    char* p = end;
    if (decimals == 0) {
        p = WriteDigitsBackwards(end, m);
    } else {
        std::uint64_t scale = static_cast<std::uint64_t>(kPow10[decimals]);
        std::uint64_t whole = m / scale;
        std::uint64_t frac = m - whole * scale;
        for (int k = 0; k < decimals; ++k) {
            *--p = static_cast<char>('0' + frac % 10);
            frac /= 10;
        }
        *--p = '.';
        p = WriteDigitsBackwards(p, whole);
    }
    std::size_t len = static_cast<std::size_t>(end - p);
    std::memcpy(out, p, len);
    return len;
}

// The exact rule in integer arithmetic, for values near a tie in the band
// the fast path serves.  It keeps such values off the general route, whose
// library code and tables would be paged in partway through a long
// schedule.  The magnitude must be below 10^15; from 10^-8 up every product
// fits 128 bits.  Returns false, leaving m alone, outside that band.
bool RoundNearTie(double magnitude, int decimals, std::uint64_t& m) {
    if (!(magnitude >= 1e-8))
        return false;
    __extension__ using U128 = unsigned __int128;  // GCC and Clang both have it
    // Taken apart by hand: frexp and log10 would page in maths library
    // code partway through a long run, just as the general route would.
    // magnitude = mantissa / 2^shift exactly, with 3 <= shift <= 80 here.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biased_exp = static_cast<int>(bits >> 52);
    const U128 mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int shift = 1075 - biased_exp;
    const U128 mask = (U128{1} << shift) - 1;
    auto pow10 = [](int n) {
        U128 p = 1;
        while (n-- > 0)
            p *= 10;
        return p;
    };
    // Find the decimal exponent e with 10^14 <= magnitude * 10^(14-e) < 10^15.
    // log10(2) is about 1233 / 4096; the guess is e or one below it.
    int e = ((biased_exp - 1023) * 1233) >> 12;
    U128 scaled = 0;
    for (int tries = 0; tries < 3; ++tries) {
        // Near 1e-8 the first guess for e is -9, so the upper limit is
        // reachable, whatever cppcheck concludes.
        // cppcheck-suppress knownConditionTrueFalse
        if (14 - e < 0 || 14 - e > 22)
            return false;
        scaled = mantissa * pow10(14 - e);
        U128 whole = scaled >> shift;
        if (whole >= pow10(15))
            ++e;
        else if (whole < pow10(14))
            --e;
        else
            break;
    }
    // Fifteen significant digits, ties to even as "%.14e" rounds.
    U128 digits = scaled >> shift;
    U128 rest = scaled & mask;
    U128 half = U128{1} << (shift - 1);
    if (digits < pow10(14) || digits >= pow10(15))
        return false;
    if (rest > half || (rest == half && (digits & 1) != 0))
        ++digits;
    // Then half away from zero at the decimals asked for.  The value is
    // digits * 10^(e-14), and e + decimals <= 14 since it is below 10^15
    // once scaled.
    int drop = 14 - e - decimals;
    if (drop < 0)
        return false;
    U128 unit = pow10(drop);
    U128 q = digits / unit;
    if (2 * (digits - q * unit) >= unit)
        ++q;
    m = static_cast<std::uint64_t>(q);
    return true;
}

// The exact rule: round to 15 significant digits as "%.14e" does, then
// half away from zero at the requested decimal.  Used for big magnitudes,
// many decimals and for values whose result depends on a near tie.
std::size_t WriteExact(char* out, long double magnitude, int decimals) {
    char sci[40];
    auto res = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific, 14);
    // sci is "d.dddddddddddddde[+-]x..."
    char digits[15];
    digits[0] = sci[0];
    std::memcpy(digits + 1, sci + 2, 14);
    int exp10 = 0;
    std::from_chars(sci + 17 + (sci[17] == '+' ? 1 : 0), res.ptr, exp10);

    // The decimal digits of the result as an integer scaled by 10^decimals.
    char number[kDecimalTextMax];
    int count = 0;
    int shift = exp10 - 14 + decimals;  // value = digits * 10^(exp10-14)
    if (shift >= 0) {
        std::memcpy(number, digits, 15);
        count = 15;
        for (int k = 0; k < shift; ++k)
            number[count++] = '0';
    } else if (shift >= -15) {
        int keep = 15 + shift;
        bool round_up = digits[keep] >= '5';
        std::memcpy(number, digits, static_cast<std::size_t>(keep));
        count = keep;
        if (round_up) {
            int k = count - 1;
            while (k >= 0 && number[k] == '9')
                number[k--] = '0';
            if (k >= 0) {
                ++number[k];
            } else {
                std::memmove(number + 1, number, static_cast<std::size_t>(count));
                number[0] = '1';
                ++count;
            }
        }
    }
    // Drop leading zeros, then make sure there is one integer digit.
    int first = 0;
    while (first < count && number[first] == '0')
        ++first;
    int significant = count - first;
    std::size_t len = 0;
    int integer_digits = significant - decimals;
    if (integer_digits <= 0) {
        out[len++] = '0';
        if (decimals > 0) {
            out[len++] = '.';
            for (int k = 0; k < -integer_digits; ++k)
                out[len++] = '0';
            std::memcpy(out + len, number + first, static_cast<std::size_t>(significant));
            len += static_cast<std::size_t>(significant);
        }
    } else {
        std::memcpy(out + len, number + first, static_cast<std::size_t>(integer_digits));
        len += static_cast<std::size_t>(integer_digits);
        if (decimals > 0) {
            out[len++] = '.';
            std::memcpy(out + len, number + first + integer_digits,
                        static_cast<std::size_t>(decimals));
            len += static_cast<std::size_t>(decimals);
        }
    }
    return len;
}

// Writes the sign and the text right-aligned in width characters.
std::size_t Place(char* out, const char* body, std::size_t len, bool negative, int width) {
    std::size_t total = len + (negative ? 1 : 0);
    std::size_t pad = width > 0 && static_cast<std::size_t>(width) > total
                          ? static_cast<std::size_t>(width) - total
                          : 0;
    std::memset(out, ' ', pad);
    char* p = out + pad;
    if (negative)
        *p++ = '-';
    std::memcpy(p, body, len);
    return pad + total;
}

}  // namespace

std::size_t FormatDecimal(char* out, double value, int decimals, int width) {
    if (decimals < 0)
        decimals = 0;
    if (decimals > kMaxDecimals)
        decimals = kMaxDecimals;
    char body[kDecimalTextMax];
    std::size_t len = 0;
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);

    if (std::isnan(value)) {
        std::memcpy(body, "nan", 3);
        len = 3;
    } else if (std::isinf(value)) {
        std::memcpy(body, "infinity", 8);
        len = 8;
    } else {
        bool done = false;
        if (decimals <= 10) {
            // Ordinary amounts: scale to an integer count of the last
            // decimal.  The 15-digit rounding moves the value by at most
            // 5e-15 of itself, so unless the scaled value lies that close
            // to a half, rounding it directly gives the exact rule's result.
            double scaled = magnitude * kPow10[decimals];
            if (scaled < 1e15) {
                double whole = std::floor(scaled);
                double frac = scaled - whole;
                std::uint64_t m = 0;
                if (std::fabs(frac - 0.5) > scaled * 1e-14) {
                    m = static_cast<std::uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
                    done = true;
                } else {
                    done = RoundNearTie(magnitude, decimals, m);
                }
                if (done)
                    len = WriteScaled(body, m, decimals);
            }
        }
        if (!done)
            len = WriteExact(body, magnitude, decimals);
    }

    return Place(out, body, len, negative, width);
}

std::size_t FormatDecimal(char* out, long double value, int decimals, int width) {
    const long double magnitude = std::fabs(value);
    // Only figures past the largest double need more than the double's rule,
    // and those up to 1e70 times it, far beyond any sum of 2^64 such
    // doubles, fit in the text.
    constexpr long double kLargest = std::numeric_limits<double>::max();
    if (!(magnitude > kLargest) || !(magnitude < kLargest * 1e70L))
        return FormatDecimal(out, static_cast<double>(value), decimals, width);
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    char body[kDecimalTextMax];
    const std::size_t len = WriteExact(body, magnitude, decimals);
    return Place(out, body, len, std::signbit(value), width);
}

std::size_t FormatDecimal(char* out, ScaledDouble value, int decimals, int width) {
    if (value.exponent == 0)
        return FormatDecimal(out, value.significand, decimals, width);
    return FormatDecimal(
        out, std::ldexp(static_cast<long double>(value.significand), static_cast<int>(value.exponent)),
        decimals, width);
}

std::string DecimalText(double value, int decimals, int width) {
    char buf[kDecimalTextMax + 64];
    if (width > static_cast<int>(kDecimalTextMax))
        width = static_cast<int>(kDecimalTextMax);
    std::size_t len = FormatDecimal(buf, value, decimals, width);
    return std::string(buf, len);
}

}  // namespace homeloan
