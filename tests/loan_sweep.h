// The grid of loans that the accuracy test checks and the solver benchmark
// times: every amount with every annual rate and every term.  It spans the
// whole range the program accepts, fractional terms and both sides of a
// zero rate included.
#ifndef HOMELOAN_TESTS_LOAN_SWEEP_H
#define HOMELOAN_TESTS_LOAN_SWEEP_H

namespace loan_sweep {

inline constexpr double kAmounts[] = {0.01, 1, 1234.56, 100000, 2.5e6, 987654321, 1e12, 1e15};
inline constexpr double kRates[] = {-99, -50, -12, -1.25, -1e-6, -1e-13, 0,   1e-13, 1e-6,
                                    0.1, 3.3, 7.5, 19.99, 50,    100,    250, 1000};
inline constexpr double kMonths[] = {0.001, 0.01, 0.25, 0.5,    0.9,  1,    1.5, 2,   12,
                                     12.5,  59,   360,  480.75, 1200, 9999, 1e5, 1e6, 1e7};

}  // namespace loan_sweep

#endif
