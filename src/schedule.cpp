#include "schedule.h"

#include <cmath>
#include <cstring>

#include "number_text.h"

namespace homeloan {

std::size_t FormatRow(char* out, int month, double year, double interest, double principal,
                      double debt, double total) {
    char* p = out;
    // "%-10s %4.0f   "
    std::size_t name_len = std::strlen(MonthName[month]);
    std::memcpy(p, MonthName[month], name_len);
    p += name_len;
    while (p < out + 10)
        *p++ = ' ';
    *p++ = ' ';
    p += FormatDecimal(p, year, 0, 4);
    std::memcpy(p, "   ", 3);
    p += 3;
    p += FormatDecimal(p, interest, 2, 10);
    std::memcpy(p, "   ", 3);
    p += 3;
    p += FormatDecimal(p, principal, 2, 10);
    std::memcpy(p, "    ", 4);
    p += 4;
    p += FormatDecimal(p, debt, 2, 10);
    std::memcpy(p, "    ", 4);
    p += 4;
    p += FormatDecimal(p, total, 2, 12);
    *p++ = '\n';
    return static_cast<std::size_t>(p - out);
}

std::uint64_t RowCount(double n) {
    if (!(n > 0.0))
        return 0;
    double rows = std::ceil(n);
    if (rows >= 18446744073709551615.0)
        return UINT64_MAX;
    return static_cast<std::uint64_t>(rows);
}

void PrintSchedule(ParamSet& params, RunState& run, std::ostream& dest) {
    dest << kScheduleHeader;
    const double payment = params.Value[kPayment];
    const double rate = run.MonthYield;
    const std::uint64_t rows = RowCount(params.Value[kMonths]);
    double& debt = params.Value[kAmount];
    double& month = params.Value[kStartMonth];
    double& year = params.Value[kStartYear];
    double total = 0.0;

    // Rows are gathered in a block and written together: one write per
    // block instead of one per row, and no allocation at all.
    constexpr std::size_t kBlock = 1 << 16;
    char block[kBlock];
    std::size_t used = 0;
    for (std::uint64_t i = 0; i < rows; ++i) {
        month += 1.0;
        if (month > 11.0) {
            month = 0.0;
            year += 1.0;
        }
        double interest = debt * rate;
        debt = debt + interest;
        total = total + interest;
        // The last payment only pays what is left: the debt before this
        // month's interest.
        double principal = payment > debt ? debt - interest : payment - interest;
        debt = debt - payment;
        if (debt < 0.0)
            debt = 0.0;
        used += FormatRow(block + used, static_cast<int>(month), year, interest, principal, debt,
                          total);
        if (kBlock - used < kRowMax) {
            dest.write(block, static_cast<std::streamsize>(used));
            used = 0;
            if (!dest)
                break;  // nobody will read the rest
        }
    }
    run.MonthYieldP1 = total;
    if (used > 0)
        dest.write(block, static_cast<std::streamsize>(used));
}

}  // namespace homeloan
