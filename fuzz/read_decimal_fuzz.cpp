// Fuzzes decimal reading with any bytes, and decimal printing with what it
// reads and with raw bit patterns, every decimal count and every width.
//
// Reading must stay inside the text and printing inside the room it
// promises; libFuzzer's copy of the data and the print buffers are sized
// exactly, so AddressSanitizer sees any step past either end.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "number_text.h"

namespace homeloan_fuzz {

namespace {

// A width beyond the usual room, to see the padding fill a larger buffer.
constexpr int kLargeWidth = static_cast<int>(homeloan::kDecimalTextMax) + 100;

bool PrintableChar(char c) {
    return c == ' ' || c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

// Prints the figure value.significand * 2^value.exponent, through the
// double overload when the exponent is 0 and `scaled` is false.
void CheckPrint(homeloan::ScaledDouble figure, bool scaled, int decimals, int width) {
    const double value = figure.significand;
    // Two buffers of exactly the promised sizes, made once: a fresh pair
    // for every call would spend the run in the allocator.
    static const std::unique_ptr<char[]> small(new char[homeloan::kDecimalTextMax]);
    static const std::unique_ptr<char[]> large(new char[kLargeWidth]);
    static const std::string blanks(kLargeWidth, ' ');
    auto print = [&](char* buf, int w) {
        return scaled ? homeloan::FormatDecimal(buf, figure, decimals, w)
                      : homeloan::FormatDecimal(buf, value, decimals, w);
    };
    std::size_t room = homeloan::kDecimalTextMax;
    if (width > 0 && static_cast<std::size_t>(width) > room) {
        // Past the usual room: blanks, then the text printed with no width.
        // Compared whole, since a loop over 20,000 characters here would
        // spend the run in the fuzzer's tracing of each comparison.
        Check(width == kLargeWidth);
        const std::size_t plain = print(small.get(), 0);
        const std::size_t len = print(large.get(), width);
        Check(len == std::max(plain, static_cast<std::size_t>(width)));
        Check(std::memcmp(large.get(), blanks.data(), len - plain) == 0);
        Check(std::memcmp(large.get() + (len - plain), small.get(), plain) == 0);
        return;
    }
    char* buf = small.get();
    std::size_t len = print(buf, width);
    Check(len > 0 && len <= room);
    Check(width <= 0 || len >= static_cast<std::size_t>(width));
    std::string_view text(buf, len);
    for (char c : text)
        Check(PrintableChar(c));
    // Right-aligned: blanks only in front.
    std::size_t body = text.find_first_not_of(' ');
    Check(body != std::string_view::npos);
    Check(text.find(' ', body) == std::string_view::npos);
    Check((text[body] == '-') == std::signbit(value));

    int shown = decimals < 0                        ? 0
                : decimals > homeloan::kMaxDecimals ? homeloan::kMaxDecimals
                                                    : decimals;
    // Infinity, also for a figure past the domain, has no decimals.
    if (text.substr(body + (text[body] == '-' ? 1 : 0)) == "infinity" || std::isnan(value))
        return;
    std::size_t point = text.find('.');
    Check(shown == 0 ? point == std::string_view::npos : len - point - 1 == std::size_t(shown));
    // Read back, the text is the value to within the last decimal shown and
    // the 15 significant digits kept.
    if (figure.exponent != 0)
        return;
    // The padding is checked above; reading it again would only cost time.
    double back = homeloan::ReadDecimal(text.substr(body));
    double tolerance = 0.51 * std::pow(10.0, -shown) + 1e-13 * std::fabs(value);
    if (std::fabs(value) < 1e300)
        Check(std::fabs(back - value) <= tolerance);
}

}  // namespace

int ReadDecimalOne(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    double value = homeloan::ReadDecimal(text);
    // Nothing below the smallest normal double survives reading.
    Check(value == 0.0 || std::isnan(value) || std::fabs(value) >= DBL_MIN);

    double raw = 0.0;
    if (size >= sizeof raw)
        std::memcpy(&raw, data, sizeof raw);
    // A binary exponent from the next bytes, a few thousand either way:
    // the widest texts, 20,000 digits at the domain's edge, would slow
    // the run down a hundredfold, and the tests hold them.
    std::int16_t shift = 0;
    if (size >= sizeof raw + sizeof shift)
        std::memcpy(&shift, data + sizeof raw, sizeof shift);
    const std::int64_t exponent = shift % 4096;
    for (int decimals : {-1, 0, 2, 10, 11, 20, 21}) {
        for (int width : {0, 4, 12, kLargeWidth}) {
            CheckPrint({value, 0}, false, decimals, width);
            CheckPrint({raw, 0}, false, decimals, width);
            CheckPrint({raw, exponent}, true, decimals, width);
        }
    }
    return 0;
}

}  // namespace homeloan_fuzz

#ifndef HOMELOAN_FUZZ_NO_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return homeloan_fuzz::ReadDecimalOne(data, size);
}
#endif
