// Schedules worked out apart from the program, shared by the tests that
// print them.
#ifndef HOMELOAN_TESTS_EXPECTED_SCHEDULES_H
#define HOMELOAN_TESTS_EXPECTED_SCHEDULES_H

#include <string>

namespace e2e {

// The header every schedule starts with.
inline const std::string kScheduleHeader =
    "\nDate                Interest    Principal  Remaining Debt  Total Interest\n" +
    std::string(78, '-') + "\n";

// The rows for amount 1000 at 12 % over 12 months with the payment computed
// (88.8487...), starting after November 1997, worked out apart from the
// program in exact decimal arithmetic.
inline const std::string kOneYearRows =
    "December   1997        10.00        78.85        921.15           10.00\n"
    "January    1998         9.21        79.64        841.51           19.21\n"
    "February   1998         8.42        80.43        761.08           27.63\n"
    "March      1998         7.61        81.24        679.84           35.24\n"
    "April      1998         6.80        82.05        597.79           42.04\n"
    "May        1998         5.98        82.87        514.92           48.01\n"
    "June       1998         5.15        83.70        431.22           53.16\n"
    "July       1998         4.31        84.54        346.68           57.48\n"
    "August     1998         3.47        85.38        261.30           60.94\n"
    "September  1998         2.61        86.24        175.07           63.56\n"
    "October    1998         1.75        87.10         87.97           65.31\n"
    "November   1998         0.88        87.97          0.00           66.19\n";

// The rows for amount 1000 at 12 % paying 100 a month, 11 months computed,
// starting after November 1997.  The last principal, 58.40, is the debt
// before that month's interest, not 100 - 0.58.  Worked out apart from the
// program in exact decimal arithmetic.
inline const std::string kFinalPaymentRows =
    "December   1997        10.00        90.00        910.00           10.00\n"
    "January    1998         9.10        90.90        819.10           19.10\n"
    "February   1998         8.19        91.81        727.29           27.29\n"
    "March      1998         7.27        92.73        634.56           34.56\n"
    "April      1998         6.35        93.65        540.91           40.91\n"
    "May        1998         5.41        94.59        446.32           46.32\n"
    "June       1998         4.46        95.54        350.78           50.78\n"
    "July       1998         3.51        96.49        254.29           54.29\n"
    "August     1998         2.54        97.46        156.83           56.83\n"
    "September  1998         1.57        98.43         58.40           58.40\n"
    "October    1998         0.58        58.40          0.00           58.98\n";

}  // namespace e2e

#endif
