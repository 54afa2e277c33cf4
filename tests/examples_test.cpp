// Every shipped example, run end to end with nothing on standard input.
//
// The expected figures were worked out apart from the program, in 50-digit
// decimal arithmetic: the closed annuity formulas for the payment, amount
// and months, bisection on the payment equation for the rate, and the
// schedule row by row.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

// The results block that follows the banner and the empty line.
std::string Results(const std::string& amount, const std::string& interest,
                    const std::string& months, const std::string& payment) {
    return "Mortgage Amount: $" + amount + "\nAnnual Interest: " + interest +
           "\nNumber of Months: " + months + "\nMonthly Payment: $" + payment + "\n";
}

struct ExampleCase {
    std::string file;
    std::string expected;  // everything after the banner and the empty line
};

void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.file; }

class Example : public testing::TestWithParam<ExampleCase> {};

// Run without -s, each example asks nothing, not even for the start date
// that four of them leave out, prints its four results on the screen and
// creates no file.  This is the one home of a run without a schedule.
TEST_P(Example, PrintsItsResultsWithoutAsking) {
    e2e::ScratchDir dir;
    e2e::Result r = e2e::Run({e2e::Example(GetParam().file)}, "", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + "\n" + GetParam().expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // no file was written
}

// 200000 at 6.5 % over 360 months: 1264.1360...
// 1500 a month at 5 % over 240 months: 227287.9696...
// 20000 repaid by 60 payments of 386.66: 6.000427 % a year.
// 150000 at 4.5 % paying 1000: 220.8607 months, rounded up to 221.
// 1000 at 12 % over 12 months: 88.8488.
// 100000 at 7.5 % over 360 months: 699.2145.
INSTANTIATE_TEST_SUITE_P(
    Shipped, Example,
    testing::Values(
        ExampleCase{"payment.txt", Results("200000.00", "6.50", "360.00", "1264.14 (computed)")},
        ExampleCase{"amount.txt", Results("227287.97 (computed)", "5.00", "240.00", "1500.00")},
        ExampleCase{"interest.txt", Results("20000.00", "6.00 (computed)", "60.00", "386.66")},
        ExampleCase{"months.txt", Results("150000.00", "4.50", "221.00 (computed)", "1000.00")},
        ExampleCase{"schedule.txt", Results("1000.00", "12.00", "12.00", "88.85 (computed)")},
        ExampleCase{"loan.txt", Results("100000.00", "7.50", "360.00", "699.21 (computed)")}),
    [](const testing::TestParamInfo<ExampleCase>& info) {
        return info.param.file.substr(0, info.param.file.find('.'));
    });

// A new example must come with its expected results above.
TEST(Examples, EveryShippedFileIsCovered) {
    const std::set<std::string> covered = {"payment.txt", "amount.txt",   "interest.txt",
                                           "months.txt",  "schedule.txt", "loan.txt"};
    std::set<std::string> shipped;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(HOMELOAN_SOURCE_DIR) + "/examples"))
        shipped.insert(entry.path().filename().string());
    EXPECT_EQ(shipped, covered);
}

const std::string& kHeader = e2e::kScheduleHeader;

// 1000 at 12 % over 12 months, first payment in December 1997.  The last
// payment clears the debt exactly.
const std::string kOneYearSchedule = kHeader + e2e::kOneYearRows;

const std::string kOneYearResults = Results("1000.00", "12.00", "12.00", "88.85 (computed)");

// The schedule follows the results on the screen, and no file is written.
// The same loan into a named file is ScheduleFile in the report's tests.
TEST(Examples, ScheduleOnTheScreen) {
    e2e::ScratchDir dir;
    e2e::Result r = e2e::Run({e2e::Example("schedule.txt"), "-s"}, "", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + "\n" + kOneYearResults + kOneYearSchedule);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The command of README's quick start.  The file gives the start date, so
// nothing is asked; the 360 rows run from July 1998 to June 2028.
TEST(Examples, ReadmeLoanWithSchedule) {
    e2e::ScratchDir dir;
    e2e::Result r = e2e::Run({e2e::Example("loan.txt"), "-s"}, "", dir.path().string());
    EXPECT_EQ(r.status, 0);
    const std::string results = Results("100000.00", "7.50", "360.00", "699.21 (computed)");
    const std::string head =
        e2e::kBanner + "\n" + results + kHeader +
        "July       1998       625.00        74.21      99925.79          625.00\n"
        "August     1998       624.54        74.68      99851.11         1249.54\n";
    const std::string tail =
        "May        2028         8.66       690.56        694.87       151712.88\n"
        "June       2028         4.34       694.87          0.00       151717.22\n";
    ASSERT_GE(r.out.size(), head.size() + tail.size());
    EXPECT_EQ(r.out.substr(0, head.size()), head);
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    // The header and 360 rows of 71 characters and a line feed.
    EXPECT_EQ(r.out.size(), e2e::kBanner.size() + 1 + results.size() + kHeader.size() + 360 * 72);
}

}  // namespace
