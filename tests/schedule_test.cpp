// The payment schedule: row layout, row count and the month-by-month run
// of the debt, printed into strings.
#include "schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "case_names.h"
#include "expected_schedules.h"
#include "solver.h"

namespace {

using homeloan::FormatRow;
using homeloan::kRowMax;
using homeloan::ParamSet;
using homeloan::PrintSchedule;
using homeloan::RowCount;
using homeloan::RunState;

const std::string& kHeader = e2e::kScheduleHeader;

std::string Row(int month, double year, double interest, double principal, double debt,
                homeloan::ScaledDouble total) {
    std::vector<char> buf(kRowMax);
    std::size_t len = FormatRow(buf.data(), month, year, interest, principal, debt, total);
    return std::string(buf.data(), len);
}

// ---- FormatRow -------------------------------------------------------------

struct RowCase {
    const char* name;
    int month;
    double year, interest, principal, debt;
    homeloan::ScaledDouble total;
    std::string expected;
};

class RowLayout : public testing::TestWithParam<RowCase> {};

// A total that fits a double, as most do.
constexpr homeloan::ScaledDouble Total(double value) { return {value, 0}; }

TEST_P(RowLayout, MatchesTheFixedColumns) {
    const RowCase& c = GetParam();
    EXPECT_EQ(Row(c.month, c.year, c.interest, c.principal, c.debt, c.total), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowLayout,
    testing::Values(
        RowCase{"Typical", 11, 1997, 10.0, 78.85, 921.15, Total(10.0),
                "December   1997        10.00        78.85        921.15           10.00\n"},
        // The longest month name leaves one blank of its ten.
        RowCase{"LongestName", 8, 2030, 0.0, 0.0, 0.0, Total(0.0),
                "September  2030         0.00         0.00          0.00            0.00\n"},
        RowCase{"ShortNameAndTwoDigitYear", 4, 98, 1.0, 2.0, 3.0, Total(4.0),
                "May          98         1.00         2.00          3.00            4.00\n"},
        RowCase{"NegativeYear", 4, -7, 1.0, 2.0, 3.0, Total(4.0),
                "May          -7         1.00         2.00          3.00            4.00\n"},
        // Every digit of a year counts, past the 15 that figures keep.
        RowCase{"SixteenDigitYear", 0, 9007199254740991, 1.0, 2.0, 3.0, Total(4.0),
                "January    9007199254740991         1.00         2.00          3.00            "
                "4.00\n"},
        // Figures fill their fields exactly.
        RowCase{"FullFields", 0, 2000, 1234567.25, 9999999.99, 1234567.5, Total(123456789.5),
                "January    2000   1234567.25   9999999.99    1234567.50    123456789.50\n"},
        // Ties round away from zero after 15 significant digits, unlike
        // printf, which gives 0.12, 1.00, 2.67 and 9.99.
        RowCase{"DecimalPrinting", 1, 2001, 0.125, 1.005, 2.675, Total(9.995),
                "February   2001         0.13         1.01          2.68           10.00\n"},
        // A figure too wide for its field widens it and pushes the rest on.
        RowCase{"WideFigures", 6, 12345, 12345678901.5, 0.0, 98765432109.25, Total(123456789012.5),
                "July       12345   12345678901.50         0.00    98765432109.25    "
                "123456789012.50\n"},
        // The total of interest may pass the largest double: 4e308 is
        // 2.2251... times 2^1024.
        RowCase{"TotalPastTheLargestDouble", 0, 2000, 1e300, 1e300, 1e300,
                homeloan::ScaledDouble{4e300 / 0x1p1000 * 1e8 / 0x1p24, 1024},
                "January    2000   1" + std::string(300, '0') + ".00   1" + std::string(300, '0') +
                    ".00    1" + std::string(300, '0') + ".00    4" + std::string(308, '0') +
                    ".00\n"}),
    [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

TEST(RowLayout, TitlesSitAboveTheirColumns) {
    std::string row = Row(11, 1997, 10.0, 78.85, 921.15, {10.0, 0});
    ASSERT_EQ(row.size(), 72u);  // 71 characters and the line feed
    std::string titles = kHeader.substr(1, kHeader.find('\n', 1) - 1);
    EXPECT_EQ(titles.find("Date"), 0u);
    EXPECT_EQ(titles.find("Interest"), 20u);
    EXPECT_EQ(titles.find("Principal"), 32u);
    EXPECT_EQ(titles.find("Remaining Debt"), 43u);
    EXPECT_EQ(titles.find("Total Interest"), 59u);
    // The year sits under "Date"; interest and principal end under the
    // last letters of their titles.
    EXPECT_EQ(row.substr(11, 4), "1997");
    EXPECT_EQ(row.substr(18, 10), "     10.00");
    EXPECT_EQ(row.substr(31, 10), "     78.85");
    EXPECT_EQ(row.substr(45, 10), "    921.15");
    EXPECT_EQ(row.substr(59, 12), "       10.00");
}

// ---- RowCount --------------------------------------------------------------

struct CountCase {
    double n;
    std::uint64_t rows;
};

class RowCountTable : public testing::TestWithParam<CountCase> {};

TEST_P(RowCountTable, CountsEveryWholeIndexBelowN) {
    EXPECT_EQ(RowCount(GetParam().n), GetParam().rows) << GetParam().n;
}

INSTANTIATE_TEST_SUITE_P(
    Counts, RowCountTable,
    testing::Values(CountCase{0.0, 0}, CountCase{-0.0, 0}, CountCase{-3.0, 0},
                    CountCase{std::numeric_limits<double>::quiet_NaN(), 0},
                    CountCase{-std::numeric_limits<double>::infinity(), 0}, CountCase{1e-300, 1},
                    CountCase{0.5, 1}, CountCase{1.0, 1}, CountCase{12.0, 12}, CountCase{12.5, 13},
                    CountCase{360.0, 360}, CountCase{std::nextafter(360.0, 400.0), 361},
                    CountCase{361.0, 361}, CountCase{4503599627370496.0, 4503599627370496ull}),
    [](const testing::TestParamInfo<CountCase>& info) {
        return "n_" + case_names::NumberName(info.param.n);
    });

TEST(RowCountTable, HugeCountsDoNotWrapAround) {
    EXPECT_GE(RowCount(1e30), std::uint64_t{1} << 63);
    EXPECT_GE(RowCount(std::numeric_limits<double>::infinity()), std::uint64_t{1} << 63);
}

// ---- PrintSchedule ---------------------------------------------------------

class Schedule : public testing::Test {
  protected:
    // amount, monthly rate, months, payment, start month index, start year
    void Set(double amount, double rate, double months, double payment, double month, double year) {
        params.Value[homeloan::kAmount] = amount;
        params.Value[homeloan::kMonths] = months;
        params.Value[homeloan::kPayment] = payment;
        params.Value[homeloan::kStartMonth] = month;
        params.Value[homeloan::kStartYear] = year;
        run.Schedule = homeloan::kScheduleWanted;
        run.MonthYield = rate;
    }
    std::string Print() {
        std::ostringstream out;
        PrintSchedule(params, run, out);
        return out.str();
    }

    ParamSet params;
    RunState run;
};

// A loan as the solver leaves it, its schedule, and where the start date
// and the debt, which the schedule runs on in place, end up.
struct ScheduleCase {
    const char* name;
    double amount, interest, months, payment;  // interest: annual percent
    int computed;                              // the slot the solver fills in
    double month, year;
    std::string rows;
    double month_after, year_after, debt_after;
};

void PrintTo(const ScheduleCase& c, std::ostream* os) { *os << c.name; }

class ScheduleRows : public testing::TestWithParam<ScheduleCase> {};

TEST_P(ScheduleRows, FollowTheDebtMonthByMonth) {
    const ScheduleCase& c = GetParam();
    ParamSet params;
    RunState run;
    const double given[] = {c.amount, c.interest, c.months, c.payment, c.month, c.year};
    for (int slot = 0; slot < homeloan::kSlots; ++slot) {
        params.Value[slot] = given[slot];
        params.Spec[slot] = slot != c.computed;
    }
    run.Schedule = homeloan::kScheduleWanted;
    std::ostringstream messages;
    ASSERT_EQ(homeloan::Solve(params, run, messages), homeloan::SolveOutcome::kSolved);
    const double payment = params.Value[homeloan::kPayment];
    std::ostringstream out;
    PrintSchedule(params, run, out);
    EXPECT_EQ(out.str(), kHeader + c.rows);
    EXPECT_EQ(params.Value[homeloan::kStartMonth], c.month_after);
    EXPECT_EQ(params.Value[homeloan::kStartYear], c.year_after);
    EXPECT_EQ(params.Value[homeloan::kAmount], c.debt_after);
    EXPECT_FALSE(std::signbit(params.Value[homeloan::kAmount]) && c.debt_after == 0);
    EXPECT_EQ(params.Value[homeloan::kPayment], payment);
}

constexpr int kAmountSlot = homeloan::kAmount;
constexpr int kInterestSlot = homeloan::kInterest;
constexpr int kMonthsSlot = homeloan::kMonths;
constexpr int kPaymentSlot = homeloan::kPayment;

INSTANTIATE_TEST_SUITE_P(
    Schedule, ScheduleRows,
    testing::Values(
        // 1000 at 12 % a year repaid by -100 a month takes ln(100 / 110) /
        // ln(1.01) = -9.58 months, so no month at all, and the debt is left
        // as it was.
        ScheduleCase{"ZeroRowsGiveTheHeaderAlone", -1000.0, 12.0, 0.0, 100.0, kMonthsSlot, 10.0,
                     1997.0, "", 10.0, 1997.0, -1000.0},
        // Without interest every figure is plain to check by hand.  The
        // date moves before the first row, and December rolls over into
        // January.
        ScheduleCase{"DateAdvancesFirstAndWrapsAfterDecember", 300.0, 0.0, 3.0, 0.0, kPaymentSlot,
                     10.0, 1997.0,
                     "December   1997         0.00       100.00        200.00            0.00\n"
                     "January    1998         0.00       100.00        100.00            0.00\n"
                     "February   1998         0.00       100.00          0.00            0.00\n",
                     1.0, 1998.0, 0.0},
        // 340.0221... is the payment that repays 1000 at 1 % a month in
        // three months.
        ScheduleCase{"StartInDecemberBeginsWithJanuaryOfTheNextYear", 1000.0, 12.0, 3.0, 0.0,
                     kPaymentSlot, 11.0, 1997.0,
                     "January    1998        10.00       330.02        669.98           10.00\n"
                     "February   1998         6.70       333.32        336.66           16.70\n"
                     "March      1998         3.37       336.66          0.00           20.07\n",
                     2.0, 1998.0, 0.0},
        // 150 at 10 % a month, paying 100, takes ln(100 / 85) / ln(1.1) =
        // 1.71 months: 15 interest, 85 principal, 65 left; then 6.50
        // interest on 65 makes 71.50 owed, which is less than the payment.
        // The last principal is the 65 owed before the interest, and the
        // debt stops at 0 instead of -28.50.
        ScheduleCase{"FinalPaymentClamp", 150.0, 120.0, 0.0, 100.0, kMonthsSlot, 0.0, 2000.0,
                     "February   2000        15.00        85.00         65.00           15.00\n"
                     "March      2000         6.50        65.00          0.00           21.50\n",
                     2.0, 2000.0, 0.0},
        // At -100 % a month the payment is 0 and the first month's interest
        // of -150 takes the whole debt.  The rows after it show nothing but
        // the unchanged total, and no -0.00 for the interest on nothing.
        ScheduleCase{"TrailingRowsAfterTheDebtIsPaid", 150.0, -1200.0, 4.0, 0.0, kPaymentSlot, 0.0,
                     2000.0,
                     "February   2000      -150.00       150.00          0.00         -150.00\n"
                     "March      2000         0.00         0.00          0.00         -150.00\n"
                     "April      2000         0.00         0.00          0.00         -150.00\n"
                     "May        2000         0.00         0.00          0.00         -150.00\n",
                     4.0, 2000.0, 0.0},
        // A payment that exactly matches the debt is no final payment: the
        // principal is the payment less the interest, which here is the
        // same.
        ScheduleCase{"PaymentEqualToTheDebtIsAnOrdinaryRow", 200.0, 0.0, 0.0, 100.0, kMonthsSlot,
                     5.0, 2010.0,
                     "July       2010         0.00       100.00        100.00            0.00\n"
                     "August     2010         0.00       100.00          0.00            0.00\n",
                     7.0, 2010.0, 0.0},
        // Amount 1000 at 12 % a year, payment 100, 11 months from November
        // 1997.  The last principal, 58.40, is the debt before interest,
        // not 100 - 0.58.
        ScheduleCase{"FinalPaymentExample", 1000.0, 12.0, 0.0, 100.0, kMonthsSlot, 10.0, 1997.0,
                     e2e::kFinalPaymentRows, 9.0, 1998.0, 0.0},
        // A negative loan is the positive one with every sign flipped: the
        // debt runs up from -1000 to 0.00.  Rows worked out from closed forms
        // of the exact loan in 110-digit decimal arithmetic; the rate,
        // 35.07 %, is the exact root of the payment equation.
        ScheduleCase{"NegativeLoanWithTheRateComputed", -1000.0, 0.0, 12.0, -100.0, kInterestSlot,
                     10.0, 1997.0,
                     "December   1997       -29.23       -70.77       -929.23          -29.23\n"
                     "January    1998       -27.16       -72.84       -856.39          -56.39\n"
                     "February   1998       -25.03       -74.97       -781.42          -81.42\n"
                     "March      1998       -22.84       -77.16       -704.26         -104.26\n"
                     "April      1998       -20.58       -79.42       -624.84         -124.84\n"
                     "May        1998       -18.26       -81.74       -543.11         -143.11\n"
                     "June       1998       -15.87       -84.13       -458.98         -158.98\n"
                     "July       1998       -13.42       -86.58       -372.40         -172.40\n"
                     "August     1998       -10.88       -89.12       -283.28         -183.28\n"
                     "September  1998        -8.28       -91.72       -191.56         -191.56\n"
                     "October    1998        -5.60       -94.40        -97.16         -197.16\n"
                     "November   1998        -2.84       -97.16          0.00         -200.00\n",
                     10.0, 1998.0, 0.0},
        ScheduleCase{"NegativeLoanWithThePaymentComputed", -1000.0, 12.0, 12.0, 0.0, kPaymentSlot,
                     10.0, 1997.0,
                     "December   1997       -10.00       -78.85       -921.15          -10.00\n"
                     "January    1998        -9.21       -79.64       -841.51          -19.21\n"
                     "February   1998        -8.42       -80.43       -761.08          -27.63\n"
                     "March      1998        -7.61       -81.24       -679.84          -35.24\n"
                     "April      1998        -6.80       -82.05       -597.79          -42.04\n"
                     "May        1998        -5.98       -82.87       -514.92          -48.01\n"
                     "June       1998        -5.15       -83.70       -431.22          -53.16\n"
                     "July       1998        -4.31       -84.54       -346.68          -57.48\n"
                     "August     1998        -3.47       -85.38       -261.30          -60.94\n"
                     "September  1998        -2.61       -86.24       -175.07          -63.56\n"
                     "October    1998        -1.75       -87.10        -87.97          -65.31\n"
                     "November   1998        -0.88       -87.97          0.00          -66.19\n",
                     10.0, 1998.0, 0.0},
        // The months of a negative loan: those of 1000 at 12 % repaid by
        // 100, 10.58 rounded up to 11, with the final payment's rows of
        // FinalPaymentExample, every sign turned.
        ScheduleCase{"NegativeLoanWithTheMonthsComputed", -1000.0, 12.0, 0.0, -100.0, kMonthsSlot,
                     10.0, 1997.0,
                     "December   1997       -10.00       -90.00       -910.00          -10.00\n"
                     "January    1998        -9.10       -90.90       -819.10          -19.10\n"
                     "February   1998        -8.19       -91.81       -727.29          -27.29\n"
                     "March      1998        -7.27       -92.73       -634.56          -34.56\n"
                     "April      1998        -6.35       -93.65       -540.91          -40.91\n"
                     "May        1998        -5.41       -94.59       -446.32          -46.32\n"
                     "June       1998        -4.46       -95.54       -350.78          -50.78\n"
                     "July       1998        -3.51       -96.49       -254.29          -54.29\n"
                     "August     1998        -2.54       -97.46       -156.83          -56.83\n"
                     "September  1998        -1.57       -98.43        -58.40          -58.40\n"
                     "October    1998        -0.58       -58.40          0.00          -58.98\n",
                     9.0, 1998.0, 0.0},
        ScheduleCase{"FractionalCountAddsOneRow", 0.0, 0.0, 2.5, 120.0, kAmountSlot, 0.0, 2000.0,
                     "February   2000         0.00       120.00        180.00            0.00\n"
                     "March      2000         0.00       120.00         60.00            0.00\n"
                     "April      2000         0.00        60.00          0.00            0.00\n",
                     3.0, 2000.0, 0.0},
        ScheduleCase{"TwoDigitYearKeepsItsWidth", 100.0, 0.0, 1.0, 0.0, kPaymentSlot, 5.0, 98.0,
                     "July         98         0.00       100.00          0.00            0.00\n",
                     6.0, 98.0, 0.0}),
    [](const testing::TestParamInfo<ScheduleCase>& info) { return info.param.name; });

// A hundred thousand rows are far more than fit in one write; every one of
// them must arrive, in order.
TEST_F(Schedule, LongSchedulesArriveWhole) {
    Set(1e5, 0.0, 1e5, 1.0, 11.0, 0.0);
    std::string out = Print();
    ASSERT_EQ(out.size(), kHeader.size() + 100000u * 72u);
    auto row = [&](std::size_t k) { return out.substr(kHeader.size() + (k - 1) * 72, 72); };
    EXPECT_EQ(row(1), "January       1         0.00         1.00      99999.00            0.00\n");
    // Row k is 11 + k months after January of year 0.
    EXPECT_EQ(row(50000),
              "August     4167         0.00         1.00      50000.00            0.00\n");
    EXPECT_EQ(row(100000),
              "April      8334         0.00         1.00          0.00            0.00\n");
}

// Accepts the first `room` bytes, then refuses everything, and counts what
// it was offered.
class FullAfter : public std::streambuf {
  public:
    explicit FullAfter(std::size_t room) : room_(room) {}
    std::size_t offered = 0;

  protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        offered += static_cast<std::size_t>(n);
        std::size_t take = std::min<std::size_t>(room_, static_cast<std::size_t>(n));
        room_ -= take;
        return static_cast<std::streamsize>(take);
    }
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof()))
            return traits_type::not_eof(ch);
        char c = traits_type::to_char_type(ch);
        return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
    }

  private:
    std::size_t room_;
};

// Keeps the first `room` bytes and then refuses everything, as a reader
// that has seen enough does.
class KeepFirst : public std::streambuf {
  public:
    explicit KeepFirst(std::size_t room) : room_(room) {}
    std::string kept;

  protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        const std::size_t take = std::min<std::size_t>(room_, static_cast<std::size_t>(n));
        kept.append(s, take);
        room_ -= take;
        return static_cast<std::streamsize>(take);
    }
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof()))
            return traits_type::not_eof(ch);
        const char c = traits_type::to_char_type(ch);
        return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
    }

  private:
    std::size_t room_;
};

// The first rows of a schedule too long to print whole.
struct HeadCase {
    const char* name;
    double amount, interest, months;  // the payment computed
    std::string rows;
};

void PrintTo(const HeadCase& c, std::ostream* os) { *os << c.name; }

class LongScheduleHead : public testing::TestWithParam<HeadCase> {};

TEST_P(LongScheduleHead, PrintsTheExactFirstRows) {
    const HeadCase& c = GetParam();
    ParamSet params;
    RunState run;
    const double given[] = {c.amount, c.interest, c.months, 0.0, 0.0, 2000.0};
    for (int slot = 0; slot < homeloan::kSlots; ++slot) {
        params.Value[slot] = given[slot];
        params.Spec[slot] = slot != homeloan::kPayment;
    }
    run.Schedule = homeloan::kScheduleWanted;
    std::ostringstream messages;
    ASSERT_EQ(homeloan::Solve(params, run, messages), homeloan::SolveOutcome::kSolved);
    KeepFirst sink(kHeader.size() + c.rows.size());
    std::ostream dest(&sink);
    PrintSchedule(params, run, dest);
    EXPECT_EQ(sink.kept, kHeader + c.rows);
}

// Interest-only loans over billions of months, at 225 % and 731.25 %: a r
// is a midpoint between two doubles, and the payment exceeds it by a r /
// ((1 + r)^n - 1), about 10^-746336183 and 10^-1819457912 times a r, far
// below any exponent range.  Row 1's interest is a r, on the tie, which rounds to
// even; every later interest is r times a debt a hair below a, so it lies
// a hair below the tie and rounds down; the totals lie a hair below k a r.
// The principals are that hair, which prints 0.00.  Texts from exact
// fractions with the hair as 2^-5000, which no figure can tell from the
// real one.
INSTANTIATE_TEST_SUITE_P(
    Schedule, LongScheduleHead,
    testing::Values(
        HeadCase{"AHairBelowAMidpointOverTenBillionMonths", 1601.466666666664, 225, 1e10,
                 "February   2000       300.28         0.00       1601.47          300.28\n"
                 "March      2000       300.27         0.00       1601.47          600.55\n"
                 "April      2000       300.27         0.00       1601.47          900.82\n"
                 "May        2000       300.27         0.00       1601.47         1201.10\n"},
        HeadCase{"AHairBelowAMidpointOverEightBillionMonths", 520611.78256410174, 731.25,
                 8804229734,
                 "February   2000    317247.80         0.00     520611.78       317247.80\n"
                 "March      2000    317247.80         0.00     520611.78       634495.61\n"
                 "April      2000    317247.80         0.00     520611.78       951743.41\n"
                 "May        2000    317247.80         0.00     520611.78      1268991.22\n"},
        // Here 2 a r, not a r, is the midpoint whose neighbours print
        // differently, 601.144999999999470...: the total after two
        // payments lies a hair below it, 601.14, though the even double
        // prints 601.15.
        HeadCase{"TotalAHairBelowAMidpointOverTenBillionMonths", 1603.053333333332, 225, 1e10,
                 "February   2000       300.57         0.00       1603.05          300.57\n"
                 "March      2000       300.57         0.00       1603.05          601.14\n"
                 "April      2000       300.57         0.00       1603.05          901.72\n"
                 "May        2000       300.57         0.00       1603.05         1202.29\n"},
        // Below a zero rate the payment is the hair and the first
        // principal -a r / (1 - (1 + r)^n) lies a hair beyond the midpoint
        // -a r = -300.054999999999...: -300.06, though the even double
        // prints -300.05.
        HeadCase{"PrincipalAHairBeyondAMidpointAtANegativeRate", -1600.2933333333308, -225, 1e10,
                 "February   2000       300.05      -300.06      -1300.24          300.05\n"
                 "March      2000       243.79      -243.79      -1056.44          543.85\n"
                 "April      2000       198.08      -198.08       -858.36          741.93\n"
                 "May        2000       160.94      -160.94       -697.42          902.88\n"},
        // More of the same below a zero rate, where the payment is the hair
        // and the figures at a payment of 0 sit on midpoints: row 1's debt
        // a (1 + r) = 500000.154999999...; row 2's total; row 2's
        // principal.  Each lies a hair to the side the hair's sign gives.
        HeadCase{"DebtAHairFromAMidpointAtANegativeRate", 615384.8061538455, -225, 1e10,
                 "February   2000   -115384.65    115384.65     500000.15      -115384.65\n"
                 "March      2000    -93750.03     93750.03     406250.13      -209134.68\n"
                 "April      2000    -76171.90     76171.90     330078.23      -285306.58\n"
                 "May        2000    -61889.67     61889.67     268188.56      -347196.25\n"},
        HeadCase{"TotalAHairFromAMidpointAtANegativeRate", 666666.6999999994, -600, 1e15,
                 "February   2000   -333333.35    333333.35     333333.35      -333333.35\n"
                 "March      2000   -166666.68    166666.68     166666.68      -500000.02\n"
                 "April      2000    -83333.34     83333.34      83333.34      -583333.36\n"
                 "May        2000    -41666.67     41666.67      41666.67      -625000.03\n"},
        HeadCase{"PrincipalOfRowTwoAHairFromAMidpointAtANegativeRate", 5121.279999999992, -75, 1e15,
                 "February   2000      -320.08       320.08       4801.20         -320.08\n"
                 "March      2000      -300.07       300.08       4501.12         -620.15\n"
                 "April      2000      -281.32       281.32       4219.80         -901.48\n"
                 "May        2000      -263.74       263.74       3956.07        -1165.21\n"}),
    [](const testing::TestParamInfo<HeadCase>& info) { return info.param.name; });

// Nobody reads a schedule whose destination is full, so the rows stop
// soon after the first refused write instead of running through all ten
// million months.
TEST_F(Schedule, StopsSoonAfterTheDestinationFails) {
    Set(1e7, 0.0, 1e7, 1.0, 0.0, 2000.0);
    FullAfter sink(100);
    std::ostream dest(&sink);
    PrintSchedule(params, run, dest);
    EXPECT_FALSE(dest.good());
    EXPECT_LT(sink.offered, 1000000u);
    // The date runs on with the rows, so it shows how far the loop went:
    // all ten million rows would reach the year 835333.
    EXPECT_LT(params.Value[homeloan::kStartYear], 2100.0);
}

}  // namespace
