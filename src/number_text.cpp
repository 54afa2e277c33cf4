#include "number_text.h"

#include <algorithm>
#include <bit>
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

// The number of significant bits.
int Width(std::uint64_t v) { return static_cast<int>(std::bit_width(v)); }

// Far beyond any exponent a double can use, yet small enough that the sum
// of two of them cannot overflow.  Text long enough to reach it (2^62
// characters) cannot be written.
constexpr std::int64_t kExponentCap = std::int64_t{1} << 62;

void StepExponent(std::int64_t& exponent, int by) {
    if (exponent > -kExponentCap && exponent < kExponentCap)
        exponent += by;
}

// ------------------------------------------------------- exact integers
//
// Reading and the exact printing route need integers far wider than 64
// bits: a decimal exponent of 400 makes a 1,000-bit number, and the widest
// figure printed has 66,560 bits.  They are held in 32-bit limbs, so that
// every product and carry fits a 64-bit word on any platform.

// The widest integer: any figure below 2^kWidestBits.
constexpr int kWidestBits = 1024 + static_cast<int>(kMaxScaledExponent);
constexpr int kBigLimbs = kWidestBits / 32 + 2;

// A non-negative integer, least significant limb first.  The top limb in
// use is never 0, so 0 has no limbs at all.  The limbs past `size` are
// left unset: only the ones in use cost time.
struct BigInt {
    int size = 0;
    std::uint32_t limb[kBigLimbs];
};

void SetSmall(BigInt& a, std::uint64_t v) {
    a.size = 0;
    while (v != 0) {
        a.limb[a.size++] = static_cast<std::uint32_t>(v);
        v >>= 32;
    }
}

// a = a * factor + add.
void MultiplyAdd(BigInt& a, std::uint32_t factor, std::uint32_t add) {
    std::uint64_t carry = add;
    for (int i = 0; i < a.size; ++i) {
        const std::uint64_t p = std::uint64_t{a.limb[i]} * factor + carry;
        a.limb[i] = static_cast<std::uint32_t>(p);
        carry = p >> 32;
    }
    if (carry != 0)
        a.limb[a.size++] = static_cast<std::uint32_t>(carry);
}

void MultiplyByPowerOfFive(BigInt& a, std::int64_t n) {
    constexpr std::uint32_t kFive13 = 1220703125;  // 5^13, the largest below 2^32
    for (; n >= 13; n -= 13)
        MultiplyAdd(a, kFive13, 0);
    std::uint32_t rest = 1;
    for (; n > 0; --n)
        rest *= 5;
    MultiplyAdd(a, rest, 0);
}

void ShiftLeft(BigInt& a, std::int64_t bits) {
    if (a.size == 0 || bits == 0)
        return;
    const int limbs = static_cast<int>(bits / 32);
    const int within = static_cast<int>(bits % 32);
    if (within != 0) {
        const std::uint32_t top = a.limb[a.size - 1] >> (32 - within);
        for (int i = a.size - 1; i > 0; --i)
            a.limb[i] = (a.limb[i] << within) | (a.limb[i - 1] >> (32 - within));
        a.limb[0] <<= within;
        if (top != 0)
            a.limb[a.size++] = top;
    }
    if (limbs != 0) {
        std::memmove(a.limb + limbs, a.limb, sizeof a.limb[0] * static_cast<std::size_t>(a.size));
        std::fill(a.limb, a.limb + limbs, 0U);
        a.size += limbs;
    }
}

int BitLength(const BigInt& a) {
    return a.size == 0 ? 0 : 32 * (a.size - 1) + Width(a.limb[a.size - 1]);
}

// Bits below `bit` (bit counted from 0).
bool AnyBitBelow(const BigInt& a, int bit) {
    const int limbs = std::min(bit / 32, a.size);
    for (int i = 0; i < limbs; ++i)
        if (a.limb[i] != 0)
            return true;
    const int within = bit % 32;
    return limbs < a.size && within != 0 && (a.limb[limbs] & ((1U << within) - 1)) != 0;
}

// The 64 bits of a starting at `bit` (bit counted from 0).
std::uint64_t BitsFrom(const BigInt& a, int bit) {
    std::uint64_t v = 0;
    for (int k = 63; k >= 0; --k) {
        const int b = bit + k;
        const int i = b / 32;
        const std::uint64_t set = i < a.size ? (a.limb[i] >> (b % 32)) & 1U : 0U;
        v = (v << 1) | set;
    }
    return v;
}

int Compare(const BigInt& a, const BigInt& b) {
    if (a.size != b.size)
        return a.size < b.size ? -1 : 1;
    for (int i = a.size - 1; i >= 0; --i)
        if (a.limb[i] != b.limb[i])
            return a.limb[i] < b.limb[i] ? -1 : 1;
    return 0;
}

// a = a - b, for a >= b.
void Subtract(BigInt& a, const BigInt& b) {
    std::uint64_t borrow = 0;
    for (int i = 0; i < a.size; ++i) {
        const std::uint64_t take = (i < b.size ? b.limb[i] : 0U) + borrow;
        const std::uint64_t have = a.limb[i];
        a.limb[i] = static_cast<std::uint32_t>(have - take);
        borrow = have < take ? 1 : 0;
    }
    while (a.size > 0 && a.limb[a.size - 1] == 0)
        --a.size;
}

// a = a / 10^9; returns the remainder, nine decimal digits.  The divisor
// is a constant, so that compilers divide by multiplying.
std::uint32_t DivideByBillion(BigInt& a) {
    constexpr std::uint64_t kBillion = 1'000'000'000;
    std::uint64_t rest = 0;
    for (int i = a.size - 1; i >= 0; --i) {
        const std::uint64_t part = (rest << 32) | a.limb[i];
        a.limb[i] = static_cast<std::uint32_t>(part / kBillion);
        rest = part % kBillion;
    }
    while (a.size > 0 && a.limb[a.size - 1] == 0)
        --a.size;
    return static_cast<std::uint32_t>(rest);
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

namespace {

// Powers of ten that a double holds exactly.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The double nearest q * 2^exponent, ties to even, where q holds at least
// 54 significant bits and `sticky` says that nonzero bits lie below it.
// Below the smallest normal double the spacing stays 2^-1074, as in any
// IEEE rounding; what lands there reads as 0.  Past the largest double it
// is infinity.
double NearestNormal(std::uint64_t q, std::int64_t exponent, bool sticky) {
    if (q == 0)
        return 0.0;
    // With q's top bit at 2^63, between 11 and 63 bits are dropped.
    while (q >> 63 == 0) {
        q <<= 1;
        --exponent;
    }
    const std::int64_t top = exponent + 63;  // q * 2^exponent is in [2^top, 2^(top+1))
    const std::int64_t keep = top >= -1022 ? 53 : 53 - (-1022 - top);
    if (keep <= 0)
        return 0.0;
    const int drop = 64 - static_cast<int>(keep);
    std::uint64_t m = q >> drop;
    const std::uint64_t rest = q & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    if (rest > half || (rest == half && (sticky || (m & 1) != 0)))
        ++m;
    if (top < -1022) {
        // Only a carry out of the largest subnormal reaches a normal double.
        return top == -1023 && m == std::uint64_t{1} << 52 ? std::numeric_limits<double>::min()
                                                           : 0.0;
    }
    std::int64_t biased = top + 1023;
    if (m >> 53 != 0) {
        m >>= 1;
        ++biased;
    }
    if (biased > 2046)
        return std::numeric_limits<double>::infinity();
    return std::bit_cast<double>(static_cast<std::uint64_t>(biased) << 52 |
                                 (m & ((std::uint64_t{1} << 52) - 1)));
}

// digits * 10^exponent, for up to 20 digits and |exponent| up to about 420,
// rounded exactly: the digits become an integer, the power of ten a power
// of five and of two, and 64 bits of the quotient with a sticky bit decide
// the rounding.
double NearestToDecimal(const char* digits, int count, std::int64_t exponent) {
    BigInt num;
    for (int k = 0; k < count; ++k)
        MultiplyAdd(num, 10, static_cast<std::uint32_t>(digits[k] - '0'));
    if (exponent >= 0) {
        MultiplyByPowerOfFive(num, exponent);
        const int widen = std::max(64 - BitLength(num), 0);
        ShiftLeft(num, widen);
        const int low = BitLength(num) - 64;
        return NearestNormal(BitsFrom(num, low), exponent - widen + low, AnyBitBelow(num, low));
    }
    // num / 5^-exponent * 2^exponent.  Scale the quotient into (2^62, 2^64)
    // and divide one bit at a time.
    BigInt den;
    SetSmall(den, 1);
    MultiplyByPowerOfFive(den, -exponent);
    const int shift = 63 - (BitLength(num) - BitLength(den));
    ShiftLeft(shift > 0 ? num : den, shift > 0 ? shift : -shift);
    BigInt rest;
    rest.size = std::max(num.size - 2, 0);
    std::copy(num.limb + 2, num.limb + 2 + rest.size, rest.limb);
    std::uint64_t q = 0;
    for (int i = 63; i >= 0; --i) {
        const std::uint32_t bit = i / 32 < num.size ? (num.limb[i / 32] >> (i % 32)) & 1U : 0U;
        MultiplyAdd(rest, 2, bit);
        q <<= 1;
        if (Compare(rest, den) >= 0) {
            Subtract(rest, den);
            q |= 1;
        }
    }
    return NearestNormal(q, exponent - shift, rest.size != 0);
}

}  // namespace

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

    // Digits below 2^53 and a power of ten a double holds exactly: one
    // division or product, rounded once, is the nearest double.
    std::uint64_t small = 0;
    for (int k = 0; k < s.kept && k < 19; ++k)
        small = small * 10 + static_cast<std::uint64_t>(s.digits[k] - '0');
    double value = 0.0;
    if (s.kept < 19 && small < std::uint64_t{1} << 53 && exponent >= -22 && exponent <= 22) {
        const double d = static_cast<double>(small);
        value = exponent >= 0 ? d * kExactPow10[exponent] : d / kExactPow10[-exponent];
    } else {
        value = NearestToDecimal(s.digits, s.kept, exponent);
    }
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

// Writes the unsigned scaled integer m as digits with `decimals` of them
// after the point.  Returns the length written to out.
std::size_t WriteScaled(char* out, std::uint64_t m, int decimals) {
    char tmp[32];
    char* end = tmp + sizeof tmp;
    char* p = end;
    if (decimals == 0) {
        p = WriteDigitsBackwards(end, m);
    } else {
        std::uint64_t scale = static_cast<std::uint64_t>(kExactPow10[decimals]);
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

// Moves the text of length len at the start of out right, to make room
// for the sign and for blanks up to width.  Returns the new length.
std::size_t Place(char* out, std::size_t len, bool negative, int width) {
    const std::size_t total = len + (negative ? 1 : 0);
    const std::size_t pad = width > 0 && static_cast<std::size_t>(width) > total
                                ? static_cast<std::size_t>(width) - total
                                : 0;
    std::memmove(out + pad + (negative ? 1 : 0), out, len);
    std::memset(out, ' ', pad);
    if (negative)
        out[pad] = '-';
    return pad + total;
}

// The exact decimal digits of m * 2^exponent into digits, most
// significant first, with the power of ten of the last one.  Returns the
// count.  Values below 2^-80 must be sorted out before: they would need
// thousands of digits, and print as 0 whatever they are.
int ExactDigits(std::uint64_t m, std::int64_t exponent, char* digits, std::int64_t& last_power) {
    BigInt n;
    SetSmall(n, m);
    last_power = 0;
    if (exponent >= 0) {
        ShiftLeft(n, exponent);
    } else {
        // m / 2^k = m * 5^k / 10^k.
        MultiplyByPowerOfFive(n, -exponent);
        last_power = exponent;
    }
    // Nine digits at a time, from the right.
    char* const end = digits + kDecimalTextMax;
    char* p = end;
    while (n.size > 1 || (n.size == 1 && n.limb[0] >= 1'000'000'000)) {
        std::uint32_t chunk = DivideByBillion(n);
        for (int k = 0; k < 4; ++k) {
            p -= 2;
            std::memcpy(p, kDigitPairs + 2 * std::size_t{chunk % 100}, 2);
            chunk /= 100;
        }
        *--p = static_cast<char>('0' + chunk);
    }
    p = WriteDigitsBackwards(p, n.size == 0 ? 0 : n.limb[0]);
    const int count = static_cast<int>(end - p);
    std::memmove(digits, p, static_cast<std::size_t>(count));
    return count;
}

// The print rule worked exactly on m * 2^exponent (m > 0): the exact
// decimal expansion, rounded to 15 significant digits with ties to even,
// then half away from zero at `decimals`.  Writes the unsigned text to out
// and returns its length.  The magnitude must lie below 2^kWidestBits.
std::size_t WriteExact(char* out, std::uint64_t m, std::int64_t exponent, int decimals) {
    char digits[kDecimalTextMax];
    // sig * 10^(exp10 - 14) is the value rounded to fifteen digits.
    char sig[15] = {};
    std::int64_t exp10 = -1000;
    if (Width(m) + exponent > -80) {
        std::int64_t last_power = 0;
        const int count = ExactDigits(m, exponent, digits, last_power);
        exp10 = last_power + count - 1;
        std::fill(sig, sig + 15, '0');
        std::memcpy(sig, digits, static_cast<std::size_t>(std::min(count, 15)));
        bool up = false;
        if (count > 15) {
            const bool beyond =
                std::any_of(digits + 16, digits + count, [](char c) { return c != '0'; });
            up = digits[15] > '5' || (digits[15] == '5' && (beyond || (sig[14] - '0') % 2 != 0));
        }
        int k = 14;
        for (; up && k >= 0 && sig[k] == '9'; --k)
            sig[k] = '0';
        if (up && k >= 0) {
            ++sig[k];
        } else if (up) {
            sig[0] = '1';
            ++exp10;
        }
    }

    // The decimal digits of the result as an integer scaled by
    // 10^decimals, into digits (no longer needed).
    char* number = digits;
    int count = 0;
    const std::int64_t shift = exp10 - 14 + decimals;
    if (shift >= 0) {
        std::memcpy(number, sig, 15);
        count = 15;
        for (std::int64_t k = 0; k < shift; ++k)
            number[count++] = '0';
    } else if (shift >= -15) {
        const int keep = static_cast<int>(15 + shift);
        const bool round_up = sig[keep] >= '5';
        std::memcpy(number, sig, static_cast<std::size_t>(keep));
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
    const int significant = count - first;
    std::size_t len = 0;
    const int integer_digits = significant - decimals;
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

// The words for what is not a number, or 0 when the value is one.
std::size_t WriteWord(char* out, double value) {
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return 3;
    }
    if (std::isinf(value)) {
        std::memcpy(out, "infinity", 8);
        return 8;
    }
    return 0;
}

// The significand of a finite double as m * 2^exponent.
void Split(double magnitude, std::uint64_t& m, std::int64_t& exponent) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(magnitude);
    const std::uint64_t biased = (bits >> 52) & 0x7ff;
    m = bits & ((std::uint64_t{1} << 52) - 1);
    exponent = -1074;
    if (biased != 0) {
        m |= std::uint64_t{1} << 52;
        exponent = static_cast<std::int64_t>(biased) - 1075;
    }
}

// The exact route holds about 28 KB of digits and limbs on the stack.  Kept
// out of line, it stays out of the frames of the printing calls, whose
// every page would otherwise be probed on each call (stack-clash
// protection on Linux, ___chkstk_ms on Windows).
[[gnu::noinline]] std::size_t WriteExactDouble(char* out, double magnitude, int decimals) {
    std::uint64_t m = 0;
    std::int64_t exponent = 0;
    Split(magnitude, m, exponent);
    return WriteExact(out, m, exponent, decimals);
}

int ClampDecimals(int decimals) { return std::clamp(decimals, 0, kMaxDecimals); }

// The text of a figure m * 2^exponent (m > 0) that a double may not hold.
// Out of line for the same reason as WriteExactDouble.
[[gnu::noinline]] std::size_t FormatWide(char* out, std::uint64_t m, std::int64_t exponent,
                                         bool negative, int decimals, int width) {
    decimals = ClampDecimals(decimals);
    std::size_t len = 0;
    if (exponent + Width(m) > kWidestBits) {
        std::memcpy(out, "infinity", 8);  // outside the domain
        len = 8;
    } else {
        len = WriteExact(out, m, exponent, decimals);
    }
    return Place(out, len, negative, width);
}

}  // namespace

std::size_t FormatDecimal(char* out, double value, int decimals, int width) {
    decimals = ClampDecimals(decimals);
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    std::size_t len = WriteWord(out, value);
    if (len == 0 && decimals <= 10) {
        // Ordinary amounts: scale to an integer count of the last
        // decimal.  The 15-digit rounding moves the value by at most
        // 5e-15 of itself, so unless the scaled value lies that close
        // to a half, rounding it directly gives the exact rule's result.
        const double scaled = magnitude * kExactPow10[decimals];
        if (scaled < 1e15) {
            const double whole = std::floor(scaled);
            const double frac = scaled - whole;
            if (std::fabs(frac - 0.5) > scaled * 1e-14) {
                const std::uint64_t m = static_cast<std::uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
                len = WriteScaled(out, m, decimals);
            }
        }
    }
    if (len == 0)
        len = WriteExactDouble(out, magnitude, decimals);
    return Place(out, len, negative, width);
}

std::size_t FormatDecimal(char* out, ScaledDouble value, int decimals, int width) {
    const double magnitude = std::fabs(value.significand);
    if (value.exponent == 0 || magnitude == 0.0 || !std::isfinite(magnitude))
        return FormatDecimal(out, value.significand, decimals, width);
    std::uint64_t m = 0;
    std::int64_t exponent = 0;
    Split(magnitude, m, exponent);
    // Far enough out that the sum cannot overflow, and still past every
    // figure: the clamped value is below 2^-80 or past 2^kWidestBits.
    exponent += std::clamp(value.exponent, -kExponentCap / 2, kExponentCap / 2);
    const int length = Width(m);
    const std::int64_t top = exponent + length - 1;  // value in [2^top, 2^(top+1))
    if (top >= -1022 && top <= 1023) {
        // A normal double holds it exactly: print that double.
        const std::uint64_t bits = static_cast<std::uint64_t>(top + 1023) << 52 |
                                   ((m << (53 - length)) & ((std::uint64_t{1} << 52) - 1));
        const double exact = std::bit_cast<double>(bits);
        return FormatDecimal(out, value.significand < 0 ? -exact : exact, decimals, width);
    }
    return FormatWide(out, m, exponent, std::signbit(value.significand), decimals, width);
}

std::size_t FormatDecimal(char* out, long double value, int decimals, int width) {
    // Only figures past the largest double need an exponent of their own,
    // and those up to 1e70 times it, far beyond any sum of 2^64 such
    // doubles, print their digits; past that they print as infinity.
    const long double magnitude = std::fabs(value);
    constexpr long double kLargest = std::numeric_limits<double>::max();
    if (!(magnitude > kLargest) || !(magnitude < kLargest * 1e70L))
        return FormatDecimal(out, static_cast<double>(value), decimals, width);
    // The leading 64 bits of the significand, which are all of it where a
    // long double has 64: rounding them to a double's 53 would move the
    // fifteenth digit of about one figure in a thousand.
    int exponent = 0;
    const long double fraction = std::frexp(magnitude, &exponent);
    const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    return FormatWide(out, m, exponent - 64, std::signbit(value), decimals, width);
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
