// Building and comparing parameter sets in unit tests.
#ifndef HOMELOAN_TESTS_PARAM_SET_HELPERS_H
#define HOMELOAN_TESTS_PARAM_SET_HELPERS_H

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "homeloan.h"

namespace homeloan::testing_helpers {

// A parameter set with the given slots set and flagged, the rest clear.
inline ParamSet Given(std::initializer_list<std::pair<int, double>> slots) {
    ParamSet p;
    for (const auto& [slot, value] : slots) {
        p.Value[slot] = value;
        p.Spec[slot] = 1;
    }
    return p;
}

// Values compare exactly: every expected value here is exact in binary.
// The sign of a zero counts too, since a year of -0 prints its sign.
inline void ExpectSame(const ParamSet& got, const ParamSet& want) {
    for (int s = 0; s < kSlots; ++s) {
        EXPECT_EQ(got.Spec[s], want.Spec[s]) << "flag of slot " << s;
        EXPECT_EQ(got.Value[s], want.Value[s]) << "value of slot " << s;
        EXPECT_EQ(std::signbit(got.Value[s]), std::signbit(want.Value[s])) << "sign of slot " << s;
    }
}

}  // namespace homeloan::testing_helpers

#endif
