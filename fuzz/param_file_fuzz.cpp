// Fuzzes the parameter-file reader with any file image.
//
// The image is read whole, then again byte by byte and again in uneven
// chunks, as the file reader gets it from disk.  Where the chunks happen to
// break (inside a CR-LF pair, before a final Ctrl-Z, in a keyword) must not
// change the outcome: all three readings have to agree on the result and on
// every value and flag, bit for bit.  They must also agree with the plain
// reader that holds each line whole in memory.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "homeloan.h"
#include "param_file.h"
#include "whole_line_reader.h"

namespace homeloan_fuzz {

namespace {

bool SameParams(const homeloan::ParamSet& a, const homeloan::ParamSet& b) {
    // Bitwise, so that a NaN read from "nan" compares equal to itself.
    return std::memcmp(a.Value, b.Value, sizeof a.Value) == 0 &&
           std::memcmp(a.Spec, b.Spec, sizeof a.Spec) == 0;
}

}  // namespace

int ParamFileOne(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    homeloan::ParamSet whole;
    bool whole_ok = homeloan::ReadParamBytes(bytes, whole);

    homeloan::ParamSet bytewise;
    homeloan::LineReader one;
    for (std::size_t i = 0; i < size; ++i)
        homeloan::FeedBytes(one, bytes.substr(i, 1), bytewise);
    homeloan::FinishBytes(one, bytewise);

    // Chunk lengths from a small generator seeded by the data, so that a
    // given input always breaks at the same places.
    std::uint32_t state = 2166136261u;
    for (std::size_t i = 0; i < size && i < 16; ++i)
        state = (state ^ data[i]) * 16777619u;
    homeloan::ParamSet chunked;
    homeloan::LineReader some;
    for (std::size_t at = 0; at < size;) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        std::size_t len = 1 + state % 97;
        homeloan::FeedBytes(some, bytes.substr(at, len), chunked);
        at += len;
    }
    homeloan::FinishBytes(some, chunked);

    Check(whole_ok == !one.bad && whole_ok == !some.bad);
    homeloan::ParamSet plain;
    bool plain_ok = whole_line::WholeFile(std::string(bytes), plain);
    Check(plain_ok == whole_ok);
    // A bad line ends the run, so earlier values count only in a good file.
    Check(!whole_ok || SameParams(whole, plain));
    Check(SameParams(whole, bytewise) && SameParams(whole, chunked));
    // Flags are only ever 0 or 1, and a month is a whole index 0..11.
    for (int slot = 0; slot < homeloan::kSlots; ++slot)
        Check(whole.Spec[slot] == 0 || whole.Spec[slot] == 1);
    double month = whole.Value[homeloan::kStartMonth];
    Check(month >= 0.0 && month <= 11.0 && month == static_cast<int>(month));
    return 0;
}

}  // namespace homeloan_fuzz

#ifndef HOMELOAN_FUZZ_NO_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return homeloan_fuzz::ParamFileOne(data, size);
}
#endif
