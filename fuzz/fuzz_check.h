// A check that stops the fuzzer on the spot, with the input that broke it.
#ifndef HOMELOAN_FUZZ_FUZZ_CHECK_H
#define HOMELOAN_FUZZ_FUZZ_CHECK_H

namespace homeloan_fuzz {

// A trap rather than an assertion, so that it holds in every build type.
inline void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

}  // namespace homeloan_fuzz

#endif
