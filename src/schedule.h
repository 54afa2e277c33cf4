// The month-by-month payment schedule.
//
// Each row is dated one month after the previous one and shows, with two
// decimals, the interest of the month, the principal repaid, the debt left
// and the interest paid so far:
//
//   December 1997        10.00        78.85        921.15           10.00
//
// Rows are 71 characters and a line feed while every figure fits its field;
// a wider figure widens its field.  Every figure is the exact loan's,
// rounded to the nearest double and then printed by the one print rule.
#ifndef HOMELOAN_SCHEDULE_H
#define HOMELOAN_SCHEDULE_H

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "homeloan.h"
#include "loan.h"
#include "number_text.h"

namespace homeloan {

inline constexpr char kScheduleHeader[] =
    "\nDate                Interest    Principal  Remaining Debt  Total Interest\n"
    "------------------------------------------------------------------------------\n";

// Room for the longest possible row: the date, three figures within the
// range of a double (331 characters at most) and a total below 2^1100 (a
// few more), and the blanks between them.
inline constexpr std::size_t kRowMax = 2048;

// Formats one row into out (at least kRowMax bytes); returns its length.
// The total interest alone may pass the largest double.
std::size_t FormatRow(char* out, int month, double year, double interest, double principal,
                      double debt, ScaledDouble total);

// Number of rows for a month count: every whole i >= 0 with i < n.
std::uint64_t RowCount(double n);

// The figures of one row, each the nearest double to the exact figure.
struct RowFigures {
    double interest = 0;
    double principal = 0;
    double debt = 0;
    ScaledDouble total{0.0, 0};
};

// Rows are worked out in runs of this many: the closed forms give the
// debt, principal and total at the end of a run, and the rows before it
// come from adding the principal back, dividing it by 1 + r and taking
// the interest off the total.  Each step adds a few units of 2^-100 of its
// operands to the figures' bounds.
inline constexpr std::size_t kRun = 256;

// The state of a schedule being worked out, row by row.
struct ScheduleRows {
    Loan loan;
    std::uint64_t rows = 0;  // rows to print
    double whole = 0;        // rows that are whole payments
    bool final_row = false;  // a last fraction of a payment follows them
    double tail = 0;         // the first row of a solved term's last month
    std::uint64_t next = 1;  // the row NextRow gives next
    // The current run: rows run_start + 1 .. run_start + run_length.
    std::uint64_t run_start = 0;
    std::size_t run_length = 0;
    // Each figure of the run, and a bound on its error that holds for all
    // of the run's rows.
    DD debt[kRun + 1];
    DD principal[kRun + 1];
    DD interest[kRun + 1];
    DD total[kRun + 1];
    double debt_error = 0;
    double principal_error = 0;
    double interest_error = 0;
    double total_error = 0;
    double end_error[3] = {0, 0, 0};  // debt, principal, total of the last row
    bool first_exact = false;         // the first interest is a r, exactly
    bool plain = false;               // no factor past 2^990
    ScaledDouble last_total{0.0, 0};
};

// Starts the schedule of a solved parameter set.
void StartRows(ScheduleRows& s, const ParamSet& params, const RunState& run);

// The figures of the next row.
RowFigures NextRow(ScheduleRows& s);

// Writes the header and the rows.  Advances the start month and year and
// leaves the debt after the last row in the amount's slot.  Stops early
// when the destination can no longer be written.
void PrintSchedule(ParamSet& params, RunState& run, std::ostream& dest);

}  // namespace homeloan

#endif
