// Each of the four computations, run end to end from typed answers and
// from parameter files, every way a run ends without a result, and the
// rims of what the solver accepts: payments a hair above the month's
// interest, rates close to -100 % a year, negative counts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "case_names.h"
#include "e2e.h"

namespace {

using namespace std::string_literals;

const std::string kAllPrompts =
    "Mortgage Amount: $Annual Interest: Number of Months: Monthly Payment: $";
const std::string kFirstThree = "Mortgage Amount: $Annual Interest: Number of Months: ";
const std::string kNoSolution = "\nERROR! - Could not solve problem.\n";

using e2e::Report;

struct Case {
    const char* name;
    std::string input;
    std::string expected;  // everything after the banner
};

// A failing case prints by its name, not as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Computes : public testing::TestWithParam<Case> {};

TEST_P(Computes, TheMissingAmountFromTypedAnswers) {
    e2e::ScratchDir dir;
    e2e::Result r = e2e::Run({}, GetParam().input, dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + GetParam().expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Solver, Computes,
    testing::Values(
        Case{"Payment", "1000\n12\n12\n",
             kFirstThree + Report("1000.00", "12.00", "12.00", "88.85", 3)},
        Case{"PaymentAtZeroRate", "1000\n0\n8\n",
             kFirstThree + Report("1000.00", "0.00", "8.00", "125.00", 3)},
        Case{"PaymentOverAMillionMonths", "100000\n7.5\n1000000\n",
             kFirstThree + Report("100000.00", "7.50", "1000000.00", "625.00", 3)},
        // Payments exactly on the midpoint between two doubles
        // (r = 3/16 at 225 %, 15/4 at 1500 %), which round to
        // the even one: a (1 + r) = 300.314999999999514...,
        // 256.854999999999478... over two months, and 15 a / 4
        // = 256.204999999999500... over half a month, where
        // (1 + r)^0.5 = 3/2.  From exact fractions.
        Case{"PaymentOverOneMonthOnAMidpoint", "252.89684210526275\n225\n1\n",
             kFirstThree + Report("252.90", "225.00", "1.00", "300.31", 3)},
        Case{"PaymentOverTwoMonthsOnAMidpoint", "398.4454293628801\n225\n2\n",
             kFirstThree + Report("398.45", "225.00", "2.00", "256.85", 3)},
        Case{"PaymentOverHalfAMonthOnAMidpoint", "68.3213333333332\n1500\n0.5\n",
             kFirstThree + Report("68.32", "1500.00", "0.50", "256.20", 3)},
        // a r is a midpoint, and the payment lies a share
        // a r / ((1 + r)^n - 1), about 10^-1819457912 times
        // a r, above it: the upper double, 317247.81.
        Case{"PaymentOverALongTermJustAboveAMidpoint", "520611.78256410174\n731.25\n8804229734\n",
             kFirstThree + Report("520611.78", "731.25", "8804229734.00", "317247.81", 3)},
        Case{"Amount", "\n7.5\n360\n699.21\n",
             kAllPrompts + Report("99999.36", "7.50", "360.00", "699.21", 0)},
        Case{"AmountAtZeroRate", "\n0\n10\n99.5\n",
             kAllPrompts + Report("995.00", "0.00", "10.00", "99.50", 0)},
        Case{"Interest", "1000\n\n12\n88.85\n",
             kAllPrompts + Report("1000.00", "12.00", "12.00", "88.85", 1)},
        Case{"InterestThirtyYears", "100000\n\n360\n699.21\n",
             kAllPrompts + Report("100000.00", "7.50", "360.00", "699.21", 1)},
        Case{"InterestNegative", "1000\n\n10\n90\n",
             kAllPrompts + Report("1000.00", "-22.45", "10.00", "90.00", 1)},
        Case{"InterestZero", "1000\n\n10\n100\n",
             kAllPrompts + Report("1000.00", "0.00", "10.00", "100.00", 1)},
        // Terms under a month: the roots are 80.4348 % and
        // 101.1891 % (worked out in 80-digit arithmetic).
        Case{"InterestOverHalfAMonth", "1000\n\n0.5\n2100\n",
             kAllPrompts + Report("1000.00", "80.43", "0.50", "2100.00", 1)},
        Case{"InterestOverNineTenthsOfAMonth", "1000\n\n0.9\n1200\n",
             kAllPrompts + Report("1000.00", "101.19", "0.90", "1200.00", 1)},
        // The root is -1.02e-19 a month: below zero, however
        // little.
        Case{"InterestJustBelowZero", "123456.78\n\n360\n342.9355\n",
             kAllPrompts + Report("123456.78", "-0.00", "360.00", "342.94", 1)},
        Case{"InterestWithAmountAndPaymentNegative", "-1000\n\n12\n-88.85\n",
             kAllPrompts + Report("-1000.00", "12.00", "12.00", "-88.85", 1)},
        // Over one month 1 + r = p / a, and with a = 1024 the annual
        // rate 1200 r = 75 (p - a) / 64 can lie exactly on a midpoint
        // between two doubles: 228.034999999999499... rounds to the
        // even double above it, 235.804999999999509... to the one below.
        // A payment a unit in the last place lower, or higher, moves the
        // rate over nine of its units off the first, or the second.  From
        // exact fractions.
        Case{"InterestOverOneMonthOnAMidpointRoundsUp", "1024\n\n1\n1218.5898666666662\n",
             kAllPrompts + Report("1024.00", "228.04", "1.00", "1218.59", 1)},
        Case{"InterestOverOneMonthJustBelowAMidpoint", "1024\n\n1\n1218.589866666666\n",
             kAllPrompts + Report("1024.00", "228.03", "1.00", "1218.59", 1)},
        Case{"InterestOverOneMonthOnAMidpointRoundsDown", "1024\n\n1\n1225.2202666666662\n",
             kAllPrompts + Report("1024.00", "235.80", "1.00", "1225.22", 1)},
        Case{"InterestOverOneMonthJustAboveAMidpoint", "1024\n\n1\n1225.2202666666665\n",
             kAllPrompts + Report("1024.00", "235.81", "1.00", "1225.22", 1)},
        Case{"Months", "100000\n7.5\n\n699.21\n",
             kAllPrompts + Report("100000.00", "7.50", "361.00", "699.21", 2)},
        Case{"MonthsShortLoan", "1000\n12\n\n100\n",
             kAllPrompts + Report("1000.00", "12.00", "11.00", "100.00", 2)},
        Case{"MonthsAtZeroRate", "1000\n0\n\n90\n",
             kAllPrompts + Report("1000.00", "0.00", "12.00", "90.00", 2)},
        // The exact payment for 360 months, typed to 17 digits.
        Case{"MonthsFromExactPayment", "100000\n7.5\n\n699.21450855277921\n",
             kAllPrompts + Report("100000.00", "7.50", "360.00", "699.21", 2)}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

class NoSolution : public testing::TestWithParam<Case> {};

TEST_P(NoSolution, EndsWithStatus4AndNoResults) {
    e2e::ScratchDir dir;
    e2e::Result r = e2e::Run({}, GetParam().input, dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + GetParam().expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 4);
}

// One row for each way to no solution; the unit tables of the solver hold
// the many loans that take each way.
INSTANTIATE_TEST_SUITE_P(
    Solver, NoSolution,
    testing::Values(
        // No rate repays the loan.
        Case{"NegativePayment", "1000\n\n12\n-100\n", kAllPrompts + kNoSolution},
        // A closed form divides by zero.
        Case{"PaymentForZeroMonths", "1000\n7.5\n0\n", kFirstThree + kNoSolution},
        // Figures typed as infinity or not a number.
        Case{"InfiniteAmount", "inf\n7.5\n360\n", kFirstThree + kNoSolution},
        Case{"NaNInterest", "1000\nnan\n360\n", kFirstThree + kNoSolution},
        Case{"NaNMonthsForTheRate", "1000\n\nNaN\n100\n", kAllPrompts + kNoSolution},
        Case{"InfiniteMonthsForTheAmount", "\n7.5\nInfinity\n699.21\n", kAllPrompts + kNoSolution},
        // The interest of 1e300 at 1e300 % a year, which the months warning
        // would name, is past the largest double: no figure to print.
        Case{"InterestPastTheLargestDouble", "1e300\n1e300\n\n100\n", kAllPrompts + kNoSolution},
        // The rims of the closed forms.  -1200 % a year is r = -1 exactly,
        // at which every amount over every term has a payment of 0.  So
        // no count turns 100 a month into a repayment of 1000 (the warning
        // does not apply, as A r = -1000 is below the payment) ...
        Case{"MonthsAtMinus100Percent", "1000\n-1200\n\n100\n", kAllPrompts + kNoSolution},
        // ... and no one amount is repaid by a payment, be it 100 or 0.
        Case{"AmountAtMinus100Percent", "\n-1200\n12\n100\n", kAllPrompts + kNoSolution},
        Case{"AmountOfZeroPaymentsAtMinus100Percent", "\n-1200\n12\n0\n",
             kAllPrompts + kNoSolution},
        // ln(1 - 5 % / 12) = -0.0041754, so over 3 million months
        // (1 + r)^-n is e^12526, past even a long double (about e^11356):
        // the amount that a payment of 1 repays is past the largest double.
        Case{"AmountPastTheRangeOfALongDouble", "\n-5\n3000000\n1\n", kAllPrompts + kNoSolution}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// 1 % of 1000 a month is 10, as much as the payment: the months warning.
const std::string kNeverPaidFile =
    "MORTGAGE=1000\nINTEREST=12\nPAYMENT=10\nSTARTMONTH=Nov\nSTARTYEAR=1997\n";
const std::string kNeverPaidScreen = e2e::kBanner +
                                     "\nWARNING! - The $10.00 payment is less than the $10.00 "
                                     "interest.\nThe mortgage will never be paid off.\n\n";

class NeverPaidOff : public testing::TestWithParam<std::vector<std::string>> {};

// Whatever the destination, the warning stands alone, no file is created
// or touched, and the status says there is no solution.
TEST_P(NeverPaidOff, WarnsWithStatus4AndTouchesNoFile) {
    e2e::ScratchDir dir;
    dir.Write("loan.txt", kNeverPaidFile);
    const std::string earlier = "earlier schedule\r\nwith\0odd bytes\x1a"s;
    dir.Write("keep.txt", earlier);
    std::filesystem::last_write_time(
        dir.path() / "keep.txt",
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
    auto stamp = std::filesystem::last_write_time(dir.path() / "keep.txt");
    std::vector<std::string> args = {"loan.txt"};
    args.insert(args.end(), GetParam().begin(), GetParam().end());

    e2e::Result r = e2e::Run(args, "", dir.path().string());
    EXPECT_EQ(r.out, kNeverPaidScreen);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.Read("keep.txt"), earlier);
    EXPECT_EQ(std::filesystem::last_write_time(dir.path() / "keep.txt"), stamp);
    EXPECT_EQ(dir.Read("out.txt"), "<missing>");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "no-such-folder"));
}

INSTANTIATE_TEST_SUITE_P(Destinations, NeverPaidOff,
                         testing::Values(std::vector<std::string>{}, std::vector<std::string>{"-s"},
                                         std::vector<std::string>{"-skeep.txt"},
                                         std::vector<std::string>{"-sout.txt"},
                                         std::vector<std::string>{"-sno-such-folder/out.txt"}),
                         [](const testing::TestParamInfo<std::vector<std::string>>& info) {
                             std::string args;
                             for (const std::string& arg : info.param)
                                 args += (args.empty() ? "" : " ") + arg;
                             return args.empty() ? std::string("NoSwitch")
                                                 : case_names::CaseName(args, info.index);
                         });

TEST(SolvedRate, SchedulePaysTheLoanOffExactly) {
    // The rate enters the schedule with all its digits.  The old rate of
    // 7.500197 % left 24.25 owing in the last row.
    e2e::ScratchDir dir;
    dir.Write("loan.txt",
              "MORTGAGE=100000\nMONTHS=360\nPAYMENT=699.21\n"
              "STARTMONTH=November\nSTARTYEAR=1997\n");
    e2e::Result r = e2e::Run({"loan.txt", "-s"}, "", dir.path().string());
    ASSERT_EQ(r.status, 0);
    std::string head = e2e::kBanner + Report("100000.00", "7.50", "360.00", "699.21", 1);
    EXPECT_EQ(r.out.substr(0, head.size()), head);
    // Worked out month by month in 50 digits: interest 4.3429,
    // principal 694.8671, total interest 151715.6000.
    const std::string last =
        "November   2027         4.34       694.87          0.00       151715.60\n";
    ASSERT_GE(r.out.size(), last.size());
    EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last);
}

struct FileCase {
    const char* name;
    const char* file;
    std::string expected;   // everything after the banner
    bool schedule = false;  // run with -s
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class FromFile : public testing::TestWithParam<FileCase> {};

TEST_P(FromFile, PrintsTheTrueFigures) {
    e2e::ScratchDir dir;
    dir.Write("loan.txt", GetParam().file);
    std::vector<std::string> args = {"loan.txt"};
    if (GetParam().schedule)
        args.push_back("-s");
    e2e::Result r = e2e::Run(args, "", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + GetParam().expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// The payments exceed the amount by 0.5 and by 4000, which is the interest
// the schedule must show; the rates, 2.5e-17 and 2e-14 a month, print as
// 0.00 %.  Amounts print to 15 significant digits.
INSTANTIATE_TEST_SUITE_P(
    TinyRate, FromFile,
    testing::Values(
        FileCase{"ThreeMonths",
                 "MORTGAGE=1e16\nMONTHS=3\nPAYMENT=3333333333333333.5\n"
                 "STARTMONTH=Jan\nSTARTYEAR=2000\n",
                 Report("10000000000000000.00", "0.00", "3.00", "3333333333333330.00", 1) +
                     e2e::kScheduleHeader +
                     "February   2000         0.25   3333333333333330.00    "
                     "6666666666666670.00            0.25\n"
                     "March      2000         0.17   3333333333333330.00    "
                     "3333333333333330.00            0.42\n"
                     "April      2000         0.08   3333333333333330.00          "
                     "0.00            0.50\n",
                 true},
        FileCase{"OneMonth",
                 "MORTGAGE=2e17\nMONTHS=1\nPAYMENT=200000000000004000\n"
                 "STARTMONTH=Jan\nSTARTYEAR=2000\n",
                 Report("200000000000000000.00", "0.00", "1.00", "200000000000004000.00", 1) +
                     e2e::kScheduleHeader +
                     "February   2000      4000.00   200000000000000000.00          0.00"
                     "         4000.00\n",
                 true}),
    [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

// A payment one unit in the last place above the interest leaves a debt
// that shrinks by almost nothing a month, so the count hangs on the last
// digits of payment - amount * rate.  The counts were worked out in
// 80-digit arithmetic from the doubles the program reads.
INSTANTIATE_TEST_SUITE_P(
    PaymentJustAboveInterest, FromFile,
    testing::Values(
        // 3657.309 months.
        FileCase{"TwelvePercent", "MORTGAGE=1000\nINTEREST=12\nPAYMENT=10.000000000000002\n",
                 Report("1000.00", "12.00", "3658.00", "10.00", 2)},
        // 5756.50 months.
        FileCase{"SevenAndAHalfPercent",
                 "MORTGAGE=100000\nINTEREST=7.5\nPAYMENT=625.0000000000001\n",
                 Report("100000.00", "7.50", "5757.00", "625.00", 2)},
        // 43696189.30 months; the interest, 0.0833333333333333347, is not
        // a double, so the difference is lost unless formed exactly.
        FileCase{"ATenthOfAPermille",
                 "MORTGAGE=100000\nINTEREST=0.001\nPAYMENT=0.08333333333333336\n",
                 Report("100000.00", "0.00", "43696190.00", "0.08", 2)},
        // 4317791.89 months.
        FileCase{"OnePermille", "MORTGAGE=1000000\nINTEREST=0.01\nPAYMENT=8.333333333333336\n",
                 Report("1000000.00", "0.01", "4317792.00", "8.33", 2)}),
    [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

// Rates a hair above -100 % a year: 1 + r is 8.3e-7, so each month keeps
// almost nothing of the debt.  The figures were worked out in 140-digit
// arithmetic.
INSTANTIATE_TEST_SUITE_P(
    NearMinus100Percent, FromFile,
    testing::Values(
        // 1.728001439967239e20: the amount three payments of 100 repay.
        FileCase{"Amount", "INTEREST=-1199.999\nMONTHS=3\nPAYMENT=100\n",
                 Report("172800143996724000000.00", "-1200.00", "3.00", "100.00", 0)},
        // 0.9137 for half a month.
        FileCase{"PaymentOverHalfAMonth", "MORTGAGE=1000\nINTEREST=-1199.999\nMONTHS=0.5\n",
                 Report("1000.00", "-1200.00", "0.50", "0.91", 3)},
        // 0.171 months, rounded up to one.
        FileCase{"Months", "MORTGAGE=1000\nINTEREST=-1199.999\nPAYMENT=100\n",
                 Report("1000.00", "-1200.00", "1.00", "100.00", 2)},
        // 1 + r is 8.3e-11: ln(11) / -ln(8.3e-11) = 0.103 months, still
        // one month, right next to the rim where no count exists.
        FileCase{"MonthsNextToTheRim", "MORTGAGE=1000\nINTEREST=-1199.9999999\nPAYMENT=100\n",
                 Report("1000.00", "-1200.00", "1.00", "100.00", 2)},
        // At -1200 % (r = -1) (1 + r)^-12 is infinite and the payment is
        // its limit, 0, and not -0 for a negative amount.
        FileCase{"PaymentAtMinus100Percent", "MORTGAGE=-1000\nINTEREST=-1200\nMONTHS=12\n",
                 Report("-1000.00", "-1200.00", "12.00", "0.00", 3)}),
    [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

// Negative rates over terms so long that (1 + r)^-n is past the range of a
// long double (n |ln(1 + r)| above about 11356).  The figures are the
// limits: payments of 0 repay nothing, whatever the term, and an amount
// needs payments of e^-n|ln(1 + r)| of itself, which is 0 to any printed
// digit.
INSTANTIATE_TEST_SUITE_P(
    LongNegativeTerm, FromFile,
    testing::Values(
        // 3 million months at -5 %: e^12526.
        FileCase{"ZeroPaymentsRepayNothing", "INTEREST=-5\nMONTHS=3000000\nPAYMENT=0\n",
                 Report("0.00", "-5.00", "3000000.00", "0.00", 0)},
        FileCase{"ZeroAmountNeedsNoPayment", "MORTGAGE=0\nINTEREST=-5\nMONTHS=3000000\n",
                 Report("0.00", "-5.00", "3000000.00", "0.00", 3)},
        // 1000 months at -1199.99 %, where 1 + r = 8.3e-6: e^11695, so the
        // payment is about 1000 e^-11695.
        FileCase{"PaymentUnderflows", "MORTGAGE=1000\nINTEREST=-1199.99\nMONTHS=1000\n",
                 Report("1000.00", "-1199.99", "1000.00", "0.00", 3)},
        // No term at all: payments repay 0, with no sign from the rate.
        FileCase{"NoMonthsRepayNothing", "INTEREST=-7.5\nMONTHS=0\nPAYMENT=100\n",
                 Report("0.00", "-7.50", "0.00", "100.00", 0)}),
    [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

// Counts too small for a double, about 1e-330 months (A / P, since the
// interest on so small an amount is nothing beside the payment).  A count
// above 0 still takes one payment, and one below 0 rounds up to 0.
INSTANTIATE_TEST_SUITE_P(
    CountBelowTheSmallestDouble, FromFile,
    testing::Values(
        FileCase{"PositiveRate", "MORTGAGE=1e-300\nINTEREST=7.5\nPAYMENT=1e30\n",
                 Report("0.00", "7.50", "1.00", "1000000000000000000000000000000.00", 2)},
        FileCase{"ZeroRate", "MORTGAGE=1e-300\nINTEREST=0\nPAYMENT=1e30\n",
                 Report("0.00", "0.00", "1.00", "1000000000000000000000000000000.00", 2)},
        FileCase{"NegativeAmount", "MORTGAGE=-1e-300\nINTEREST=7.5\nPAYMENT=1e30\n",
                 Report("-0.00", "7.50", "0.00", "1000000000000000000000000000000.00", 2)}),
    [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

// A negative amount repaid by positive payments gives a negative count,
// which rounds up towards zero like any other: -9.58 is -9, not -8.
INSTANTIATE_TEST_SUITE_P(NegativeCount, FromFile,
                         testing::Values(
                             // -ln(1.1) / ln(1.01) = -9.5786.
                             FileCase{"TwelvePercent", "MORTGAGE=-1000\nINTEREST=12\nPAYMENT=100\n",
                                      Report("-1000.00", "12.00", "-9.00", "100.00", 2)},
                             // -1000 / 90 = -11.11.
                             FileCase{"ZeroRate", "MORTGAGE=-1000\nINTEREST=0\nPAYMENT=90\n",
                                      Report("-1000.00", "0.00", "-11.00", "90.00", 2)}),
                         [](const testing::TestParamInfo<FileCase>& info) {
                             return info.param.name;
                         });

}  // namespace
