// The solver driven end to end at the rims of what it accepts: payments a
// hair above the month's interest, and rates close to -100 % a year.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "e2e.h"

namespace {

std::string Report(const char* amount, const char* interest, const char* months,
                   const char* payment, int computed) {
    const char* labels[] = {"Mortgage Amount: $", "Annual Interest: ", "Number of Months: ",
                            "Monthly Payment: $"};
    const char* values[] = {amount, interest, months, payment};
    std::string text = "\n";
    for (int slot = 0; slot < 4; ++slot)
        text +=
            std::string(labels[slot]) + values[slot] + (slot == computed ? " (computed)\n" : "\n");
    return text;
}

struct Case {
    const char* name;
    const char* file;
    std::string expected;  // everything after the banner
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FromFile : public testing::TestWithParam<Case> {};

TEST_P(FromFile, PrintsTheTrueFigure) {
    e2e::ScratchDir dir;
    dir.Write("loan.txt", GetParam().file);
    e2e::Result r = e2e::Run({"loan.txt"}, "", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + GetParam().expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// A payment one unit in the last place above the interest leaves a debt
// that shrinks by almost nothing a month, so the count hangs on the last
// digits of payment - amount * rate.  The counts were worked out in
// 80-digit arithmetic from the doubles the program reads.
INSTANTIATE_TEST_SUITE_P(
    PaymentJustAboveInterest, FromFile,
    testing::Values(
        // 3657.309 months.
        Case{"TwelvePercent", "MORTGAGE=1000\nINTEREST=12\nPAYMENT=10.000000000000002\n",
             Report("1000.00", "12.00", "3658.00", "10.00", 2)},
        // 5756.50 months.
        Case{"SevenAndAHalfPercent", "MORTGAGE=100000\nINTEREST=7.5\nPAYMENT=625.0000000000001\n",
             Report("100000.00", "7.50", "5757.00", "625.00", 2)},
        // 43696189.30 months; the interest, 0.0833333333333333347, is not
        // a double, so the difference is lost unless formed exactly.
        Case{"ATenthOfAPermille",
             "MORTGAGE=100000\nINTEREST=0.001\nPAYMENT=0.08333333333333336\n",
             Report("100000.00", "0.00", "43696190.00", "0.08", 2)},
        // 4317791.89 months.
        Case{"OnePermille", "MORTGAGE=1000000\nINTEREST=0.01\nPAYMENT=8.333333333333336\n",
             Report("1000000.00", "0.01", "4317792.00", "8.33", 2)}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Rates a hair above -100 % a year: 1 + r is 8.3e-7, so each month keeps
// almost nothing of the debt.  The figures were worked out in 140-digit
// arithmetic.
INSTANTIATE_TEST_SUITE_P(
    NearMinus100Percent, FromFile,
    testing::Values(
        // 1.728001439967239e20: the amount three payments of 100 repay.
        Case{"Amount", "INTEREST=-1199.999\nMONTHS=3\nPAYMENT=100\n",
             Report("172800143996724000000.00", "-1200.00", "3.00", "100.00", 0)},
        // 0.9137 for half a month.
        Case{"PaymentOverHalfAMonth", "MORTGAGE=1000\nINTEREST=-1199.999\nMONTHS=0.5\n",
             Report("1000.00", "-1200.00", "0.50", "0.91", 3)},
        // 0.171 months, rounded up to one.
        Case{"Months", "MORTGAGE=1000\nINTEREST=-1199.999\nPAYMENT=100\n",
             Report("1000.00", "-1200.00", "1.00", "100.00", 2)}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A negative amount repaid by positive payments gives a negative count,
// which rounds up towards zero like any other: -9.58 is -9, not -8.
INSTANTIATE_TEST_SUITE_P(
    NegativeCount, FromFile,
    testing::Values(
        // -ln(1.1) / ln(1.01) = -9.5786.
        Case{"TwelvePercent", "MORTGAGE=-1000\nINTEREST=12\nPAYMENT=100\n",
             Report("-1000.00", "12.00", "-9.00", "100.00", 2)},
        // -1000 / 90 = -11.11.
        Case{"ZeroRate", "MORTGAGE=-1000\nINTEREST=0\nPAYMENT=90\n",
             Report("-1000.00", "0.00", "-11.00", "90.00", 2)}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The interest of 1e300 at 1e300 % a year is past the largest double, so
// there is no figure to print for it.
TEST(NeverPaidOff, InterestBeyondTheLargestDoubleIsNotPrintedAsInfinity) {
    e2e::ScratchDir dir;
    dir.Write("loan.txt", "MORTGAGE=1e300\nINTEREST=1e300\nPAYMENT=100\n");
    e2e::Result r = e2e::Run({"loan.txt"}, "", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + "\nERROR! - Could not solve problem.\n");
    EXPECT_EQ(r.status, 4);
}

}  // namespace
