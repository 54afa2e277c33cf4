#include "schedule.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "number_text.h"
#include "solver.h"

namespace homeloan {

std::size_t FormatRow(char* out, int month, double year, double interest, double principal,
                      double debt, long double total) {
    char* p = out;
    // "%-10s %4.0f   "
    std::size_t name_len = std::strlen(MonthName[month]);
    std::memcpy(p, MonthName[month], name_len);
    p += name_len;
    while (p < out + 10)
        *p++ = ' ';
    *p++ = ' ';
    // A year is a whole number and every digit of it counts, where decimal
    // printing would keep only 15.
    if (std::trunc(year) == year && std::fabs(year) < 0x1p63) {
        char digits[24];
        const char* end =
            std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(year)).ptr;
        const auto len = static_cast<std::size_t>(end - digits);
        for (std::size_t i = len; i < 4; ++i)
            *p++ = ' ';
        std::memcpy(p, digits, len);
        p += len;
    } else {
        p += FormatDecimal(p, year, 0, 4);
    }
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

namespace {

using Wide = long double;

// A figure of the exact loan.  One that rounds to zero in a long double
// still prints with the sign it has; one that is zero prints 0.00.
Wide Figure(Wide x, bool nonzero, Wide sign) {
    if (x != 0)
        return x;
    return nonzero ? std::copysign(Wide{0}, sign) : Wide{0};
}

// Ordinary rows are worked out in runs of this many: the debt and the
// principal at the end of a run come from the closed forms, and the rows
// before it from adding the principal back and dividing it by 1 + r.  Both
// steps add positive figures or scale one, so their errors grow by a few
// units in the last place of a long double in a run, where running the
// debt forward multiplies each month's error by 1 + r.
constexpr std::size_t kRun = 64;

}  // namespace

void PrintSchedule(ParamSet& params, RunState& run, std::ostream& dest) {
    dest << kScheduleHeader;
    const ExactLoan loan = LoanOf(params, run);
    const std::uint64_t rows = RowCount(params.Value[kMonths]);
    double& month = params.Value[kStartMonth];
    double& year = params.Value[kStartYear];
    const Wide rate = loan.rate;
    const Wide term = loan.months;

    // Payments that leave at least one month of the term to the next: all
    // but the last of a fractional term.
    std::uint64_t whole = 0;
    if (term >= static_cast<Wide>(rows))
        whole = rows;
    else if (term >= 1)
        whole = static_cast<std::uint64_t>(std::floor(term));
    // Every figure is 0 for a loan of 0, and all but the first month's are
    // at -100 % a month.
    const bool alive = loan.amount != 0 && rate != -1;
    const Wide sign = loan.amount < 0 ? -1 : 1;
    const Wide interest_sign = rate < 0 ? -sign : sign;
    // At -100 % a month the runs are one row long and never divide by 1 + r.
    const std::size_t run_length = rate == -1 ? 1 : kRun;
    const Wide back = 1 / (1 + rate);

    Wide total = 0;
    Wide debt = loan.amount;
    Wide debts[kRun + 1];
    Wide principals[kRun + 1];

    // Rows are gathered in a block and written together: one write per
    // block instead of one per row, and no allocation at all.
    constexpr std::size_t kBlock = 1 << 16;
    char block[kBlock];
    std::size_t used = 0;
    auto emit = [&](Wide interest, Wide principal, Wide left) {
        month += 1.0;
        if (month > 11.0) {
            month = 0.0;
            year += 1.0;
        }
        total += interest;
        used +=
            FormatRow(block + used, static_cast<int>(month), year, static_cast<double>(interest),
                      static_cast<double>(principal), static_cast<double>(left), total);
        if (kBlock - used < kRowMax) {
            dest.write(block, static_cast<std::streamsize>(used));
            used = 0;
        }
        return static_cast<bool>(dest);
    };

    std::uint64_t paid = 0;
    bool writing = true;
    while (paid < rows && writing) {
        if (paid < whole) {
            const std::size_t len =
                static_cast<std::size_t>(std::min<std::uint64_t>(whole - paid, run_length));
            const std::uint64_t end = paid + len;
            debts[len] = DebtLeft(loan, static_cast<Wide>(end));
            principals[len] = PrincipalOf(loan, static_cast<Wide>(end));
            for (std::size_t i = len; i > 1; --i) {
                debts[i - 1] = debts[i] + principals[i];
                principals[i - 1] = principals[i] * back;
            }
            debts[0] = paid == 0 ? loan.amount : debts[1] + principals[1];
            for (std::size_t i = 1; i <= len && writing; ++i) {
                // A term solved from the payment may end a hair short of a
                // whole number that the long double count cannot show; the
                // debt, run forward from the payment, tells.  It never goes
                // past 0.
                Wide left = debts[i];
                if (left * sign < 0)
                    left = 0;
                const bool owing = loan.by_payment ? left != 0 : term > static_cast<Wide>(paid + i);
                writing =
                    emit(Figure(rate * debts[i - 1], alive && rate != 0, interest_sign),
                         Figure(principals[i], alive, sign), Figure(left, alive && owing, sign));
            }
            debt = debts[len];
            paid = end;
        } else if (const Wide before =
                       paid == 0 ? loan.amount : DebtLeft(loan, static_cast<Wide>(paid));
                   term > static_cast<Wide>(paid) || before * sign > 0) {
            // The last fraction of the term: the payment only pays what is
            // left, the debt before this month's interest.
            writing = emit(Figure(rate * before, alive && rate != 0, interest_sign),
                           Figure(before, alive, sign), 0);
            debt = 0;
            ++paid;
        } else {
            // Nothing is owed any more.
            writing = emit(0, 0, 0);
            debt = 0;
            ++paid;
        }
    }
    params.Value[kAmount] = static_cast<double>(debt) + 0.0;
    run.MonthYieldP1 = static_cast<double>(total);
    if (used > 0 && writing)
        dest.write(block, static_cast<std::streamsize>(used));
}

}  // namespace homeloan
