#include "schedule.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "decide.h"
#include "number_text.h"
#include "solver.h"

namespace homeloan {

namespace {

// The year's text, "%4.0f   ", which changes once a year: the rows of a
// year copy it.
struct YearText {
    char text[40];
    std::size_t length = 0;
};

YearText FormatYear(double year) {
    YearText out;
    char* p = out.text;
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
    out.length = static_cast<std::size_t>(p - out.text);
    return out;
}

// "%-10s %4.0f   %10.2f   %10.2f    %10.2f    %12.2f\n"
std::size_t FormatFigures(char* out, int month, const YearText& year, double interest,
                          double principal, double debt, ScaledDouble total) {
    char* p = out;
    // Every name is at most nine letters, so the blanks after it fill
    // eleven characters.
    std::memcpy(p, "           ", 11);
    std::memcpy(p, MonthName[month], std::strlen(MonthName[month]));
    p += 11;
    std::memcpy(p, year.text, year.length);
    p += year.length;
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

}  // namespace

std::size_t FormatRow(char* out, int month, double year, double interest, double principal,
                      double debt, ScaledDouble total) {
    return FormatFigures(out, month, FormatYear(year), interest, principal, debt, total);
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

constexpr double kStep = 0x1p-100;  // a few double-double roundings

Approx Plus(const Approx& x, const Approx& y) {
    const DD sum = Add(x.value, y.value);
    return {sum, x.error + y.error + std::fabs(sum.hi) * kStep};
}

Approx Times(const Approx& x, const Approx& y) {
    const DD product = Mul(x.value, y.value);
    return {product, std::fabs(x.value.hi) * y.error + std::fabs(y.value.hi) * x.error +
                         x.error * y.error + std::fabs(product.hi) * kStep};
}

double Narrow(const ScaledDouble& x) {
    return x.exponent == 0 ? x.significand
                           : std::ldexp(x.significand, static_cast<int>(x.exponent));
}

// The sign of the loan: a negative loan's debt stays at or below 0.
double LoanSign(const Loan& loan) { return IsNegative(loan.amount) ? -1.0 : 1.0; }

// Whole payments before the last fraction of one.  A term solved from the
// payment may end a hair either side of a whole number, which its count
// cannot show: the sign of the debt it leaves tells.
void CountWholePayments(ScheduleRows& s) {
    const Loan& loan = s.loan;
    const double rows = static_cast<double>(s.rows);
    const DD n = loan.months;
    double whole = std::floor(n.hi);
    if (whole == n.hi && n.lo < 0)
        whole -= 1;
    if (!(whole > 0))
        whole = 0;
    if (loan.by_payment) {
        const double sign = LoanSign(loan);
        const double nearest = std::nearbyint(n.hi);
        if (nearest >= 1 && std::fabs(n.hi - nearest) <= 1e-9 * nearest && nearest <= rows)
            whole = sign * DebtSign(loan, nearest) >= 0 ? nearest : nearest - 1;
        whole = std::min(whole, rows);
        s.whole = whole;
        s.final_row = whole < rows && (whole == 0 || sign * DebtSign(loan, whole) > 0);
        // The first row whose debt leaves less than a month of the term.
        s.tail = std::floor(n.hi);
        return;
    }
    whole = std::min(whole, rows);
    s.whole = whole;
    s.final_row = whole < rows && n.hi > whole;
}

// The rows of a run before its end, stepped back from there.  Each step
// adds figures of one sign, takes a smaller one off, or scales one, so its
// error is that of its operands and a rounding of them; the errors grow
// towards the run's first row, and that row's bound serves the whole run.
// Plain runs have every factor below 2^990, where the split product needs
// no scaling.
template <bool kPlain>
void StepBack(ScheduleRows& s, double debt_error, double principal_error, double total_error) {
    const Loan& loan = s.loan;
    const std::size_t len = s.run_length;
    const DD rate = loan.rate;
    const double rate_error = loan.computed == kInterest ? kStep : 0.0;
    const double rate_size = std::fabs(rate.hi);
    const Approx back = len > 1 ? Discount(loan) : Approx{};
    const double back_size = std::fabs(back.value.hi);
    auto times = [](DD x, DD y) {
        if constexpr (kPlain) {
            const DD p = DekkerProduct(x.hi, y.hi);
            return QuickTwoSum(p.hi, p.lo + (x.hi * y.lo + x.lo * y.hi));
        } else {
            return Mul(x, y);
        }
    };
    double interest_error = 0;
    for (std::size_t i = len; i >= 1; --i) {
        if (i == 1 && s.run_start == 0) {
            s.debt[0] = loan.amount;  // the amount itself, exactly
        } else {
            debt_error +=
                principal_error + (std::fabs(s.debt[i].hi) + std::fabs(s.principal[i].hi)) * kStep;
            s.debt[i - 1] = SloppyAdd(s.debt[i], s.principal[i]);
        }
        s.interest[i] = times(rate, s.debt[i - 1]);
        const double interest = std::fabs(s.interest[i].hi);
        const double this_interest = rate_size * debt_error + interest * (rate_error + kStep);
        interest_error = std::max(interest_error, this_interest);
        total_error += this_interest + (std::fabs(s.total[i].hi) + interest) * kStep;
        s.total[i - 1] = SloppyAdd(s.total[i], Neg(s.interest[i]));
        if (i > 1) {
            s.principal[i - 1] = times(s.principal[i], back.value);
            principal_error = principal_error * back_size +
                              std::fabs(s.principal[i - 1].hi) * (back.error + kStep);
        }
    }
    s.debt_error = debt_error;
    s.principal_error = principal_error;
    s.interest_error = interest_error;
    s.total_error = total_error;
    // The first interest of a loan whose amount and rate are both doubles
    // is their exact product.
    s.first_exact = s.run_start == 0 && loan.computed != kAmount && loan.computed != kInterest &&
                    std::fabs(s.interest[1].hi) > 0x1p-960;
}

// The debt, principal and total of the next run's rows, from the closed
// forms at its end and steps back from there.
void StartRun(ScheduleRows& s, std::uint64_t first) {
    const Loan& loan = s.loan;
    s.run_start = first - 1;
    const double left = s.whole - static_cast<double>(s.run_start);
    // A run spans a factor of at most e^40 between its first and last
    // principal, so that no figure of it underflows on the way back while
    // the anchor's does not.  At -100 % a month 1 + r is 0 and no step
    // back is possible at all.
    const double spread = std::floor(40 / std::fabs(loan.growth.hi));
    std::size_t longest = kRun;
    if (loan.rate.hi == -1.0 || !(spread >= 1))
        longest = 1;
    else if (spread < static_cast<double>(kRun))
        longest = static_cast<std::size_t>(spread);
    s.run_length = left < static_cast<double>(longest) ? static_cast<std::size_t>(left) : longest;
    // The last month of a solved term takes its debt from the payment,
    // whose error is relative to the amount: it gets a run of its own, so
    // that the error does not reach the rows before it.
    if (s.tail > static_cast<double>(first) &&
        static_cast<double>(s.run_start + s.run_length) >= s.tail)
        s.run_length = static_cast<std::size_t>(s.tail - static_cast<double>(first));
    const double end = static_cast<double>(s.run_start + s.run_length);
    const std::size_t len = s.run_length;
    const Approx debt = Debt(loan, end);
    const Approx principal = Principal(loan, end);
    const Approx total = Total(loan, end);
    s.debt[len] = debt.value;
    s.principal[len] = principal.value;
    s.total[len] = total.value;
    // The run's last row is the anchor itself, with the anchor's own bound:
    // an exact 0 at the end of a term stays exact.
    s.end_error[0] = debt.error;
    s.end_error[1] = principal.error;
    s.end_error[2] = total.error;
    if (s.plain)
        StepBack<true>(s, debt.error, principal.error, total.error);
    else
        StepBack<false>(s, debt.error, principal.error, total.error);
}

inline double Decided(const Loan& loan, Quantity q, double k, const Approx& x) {
    double d = 0;
    if (NearestDoubleFast(x, d)) [[likely]]
        return d;
    return Narrow(Decide(loan, q, k, x));
}

inline ScaledDouble DecidedTotal(const Loan& loan, Quantity q, double k, const Approx& x) {
    double d = 0;
    if (NearestDoubleFast(x, d)) [[likely]]
        return {d, 0};
    return Decide(loan, q, k, x);
}

}  // namespace

void StartRows(ScheduleRows& s, const ParamSet& params, const RunState& run) {
    s = ScheduleRows{};
    s.loan = LoanOf(params, run);
    s.rows = RowCount(params.Value[kMonths]);
    CountWholePayments(s);
    constexpr double kPlainLimit = 0x1p990;
    s.plain = std::fabs(s.loan.amount.hi) < kPlainLimit &&
              std::fabs(s.loan.payment.hi) < kPlainLimit && std::fabs(s.loan.rate.hi) < kPlainLimit;
}

RowFigures NextRow(ScheduleRows& s) {
    const Loan& loan = s.loan;
    const std::uint64_t k = s.next++;
    const double kd = static_cast<double>(k);
    const Approx rate{loan.rate, loan.computed == kInterest ? std::fabs(loan.rate.hi) * kStep : 0};
    RowFigures row;
    if (kd <= s.whole) {
        if (k > s.run_start + s.run_length)
            StartRun(s, k);
        const std::size_t i = static_cast<std::size_t>(k - s.run_start);
        const double interest_error = k == 1 && s.first_exact ? 0.0 : s.interest_error;
        const bool end = i == s.run_length;
        row.interest = Decided(loan, Quantity::kInterest, kd, {s.interest[i], interest_error});
        row.principal = Decided(loan, Quantity::kPrincipal, kd,
                                {s.principal[i], end ? s.end_error[1] : s.principal_error});
        row.debt =
            Decided(loan, Quantity::kDebt, kd, {s.debt[i], end ? s.end_error[0] : s.debt_error});
        row.total = DecidedTotal(loan, Quantity::kTotal, kd,
                                 {s.total[i], end ? s.end_error[2] : s.total_error});
    } else if (kd == s.whole + 1 && s.final_row) {
        // The last fraction of the term: the payment only pays what is
        // left, the debt before this month's interest.
        const Approx before = k == 1 ? Approx{loan.amount, 0.0} : Debt(loan, kd - 1);
        Approx interest = Times(rate, before);
        if (k == 1 && loan.computed != kAmount && loan.computed != kInterest &&
            std::fabs(interest.value.hi) > 0x1p-960)
            interest.error = 0;
        const Approx total = Plus(Total(loan, kd - 1), interest);
        row.interest = Decided(loan, Quantity::kInterest, kd, interest);
        row.principal = Decided(loan, Quantity::kDebt, kd - 1, before);
        row.debt = 0;
        row.total = DecidedTotal(loan, Quantity::kFinalTotal, kd, total);
    } else {
        // Nothing is owed any more.
        row.total = s.last_total;
    }
    s.last_total = row.total;
    return row;
}

void PrintSchedule(ParamSet& params, RunState& run, std::ostream& dest) {
    dest << kScheduleHeader;
    ScheduleRows rows;
    StartRows(rows, params, run);
    double& month = params.Value[kStartMonth];
    double& year = params.Value[kStartYear];

    // Rows are gathered in a block and written together: one write per
    // block instead of one per row, and no allocation at all.
    constexpr std::size_t kBlock = 1 << 16;
    char block[kBlock];
    std::size_t used = 0;
    bool writing = true;
    double debt = params.Value[kAmount];
    double year_text_of = std::numeric_limits<double>::quiet_NaN();
    YearText year_text;
    for (std::uint64_t k = 0; k < rows.rows && writing; ++k) {
        const RowFigures row = NextRow(rows);
        debt = row.debt;
        month += 1.0;
        if (month > 11.0) {
            month = 0.0;
            year += 1.0;
        }
        if (year != year_text_of)
            year_text = FormatYear(year_text_of = year);
        used += FormatFigures(block + used, static_cast<int>(month), year_text, row.interest,
                              row.principal, row.debt, row.total);
        if (kBlock - used < kRowMax) {
            dest.write(block, static_cast<std::streamsize>(used));
            used = 0;
            writing = static_cast<bool>(dest);
        }
    }
    if (used > 0 && writing)
        dest.write(block, static_cast<std::streamsize>(used));
    // The debt slot is run down as the rows go; it ends at what is left.
    params.Value[kAmount] = debt + 0.0;
}

}  // namespace homeloan
