// The month-by-month payment schedule.
//
// Each row is dated one month after the previous one and shows, with two
// decimals, the interest of the month, the principal repaid, the debt left
// and the interest paid so far:
//
//   December 1997        10.00        78.85        921.15           10.00
//
// Rows are 71 characters and a line feed while every figure fits its field;
// a wider figure widens its field.
#ifndef HOMELOAN_SCHEDULE_H
#define HOMELOAN_SCHEDULE_H

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "homeloan.h"

namespace homeloan {

inline constexpr char kScheduleHeader[] =
    "\nDate                Interest    Principal  Remaining Debt  Total Interest\n"
    "------------------------------------------------------------------------------\n";

// Room for the longest possible row: four figures of kDecimalTextMax each
// and the date.
inline constexpr std::size_t kRowMax = 2048;

// Formats one row into out (at least kRowMax bytes); returns its length.
// The total interest alone may pass the largest double.
std::size_t FormatRow(char* out, int month, double year, double interest, double principal,
                      double debt, long double total);

// Number of rows for a month count: every whole i >= 0 with i < n.
std::uint64_t RowCount(double n);

// Writes the header and the rows.  Advances the start month and year and
// runs the debt down in params.Value[kAmount], as the rows go.  Stops early
// when the destination can no longer be written.
void PrintSchedule(ParamSet& params, RunState& run, std::ostream& dest);

}  // namespace homeloan

#endif
