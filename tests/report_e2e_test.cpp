// Results and schedules, run end to end: the whole screen, the schedule
// file and the exit status, including every way the output can fail.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

using namespace std::string_literals;

const std::string& kHeader = e2e::kScheduleHeader;

// Amount 1000 at 12 %, twelve months from November 1997; the payment of
// 88.8487... is computed and enters the schedule with all its digits.
const std::string kTwelveFile =
    "MORTGAGE=1000\nINTEREST=12\nMONTHS=12\nSTARTMONTH=November\nSTARTYEAR=1997\n";
const std::string kTwelveResults =
    "Mortgage Amount: $1000.00\nAnnual Interest: 12.00\nNumber of Months: 12.00\n"
    "Monthly Payment: $88.85 (computed)\n";
const std::string& kTwelveRows = e2e::kOneYearRows;

// ---- Schedules on the screen ------------------------------------------------

struct ScreenCase {
    const char* name;
    std::string file;  // parameter file
    std::string results;
    std::string rows;
};

class ScheduleOnScreen : public testing::TestWithParam<ScreenCase> {};

TEST_P(ScheduleOnScreen, PrintsResultsThenEveryRow) {
    const ScreenCase& c = GetParam();
    e2e::ScratchDir dir;
    dir.Write("loan.txt", c.file);
    e2e::Result r = e2e::Run({"loan.txt", "-s"}, "", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + "\n" + c.results + kHeader + c.rows);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Nothing but the parameter file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

INSTANTIATE_TEST_SUITE_P(
    Loans, ScheduleOnScreen,
    testing::Values(
        // Months computed as 10.58, rounded up to 11.  The last payment is
        // the 58.40 owed before its interest, not 100 - 0.58.
        ScreenCase{"FinalPayment",
                   "MORTGAGE=1000\nINTEREST=12\nPAYMENT=100\nSTARTMONTH=Nov\nSTARTYEAR=1997\n",
                   "Mortgage Amount: $1000.00\nAnnual Interest: 12.00\n"
                   "Number of Months: 11.00 (computed)\nMonthly Payment: $100.00\n",
                   e2e::kFinalPaymentRows},
        // 12.5 months: the payment covers 12.5 months, and a thirteenth
        // row pays the rest.
        ScreenCase{"FractionalMonths",
                   "MORTGAGE=1000\nINTEREST=12\nMONTHS=12.5\nSTARTMONTH=November\n"
                   "STARTYEAR=1997\n",
                   "Mortgage Amount: $1000.00\nAnnual Interest: 12.00\nNumber of Months: 12.50\n"
                   "Monthly Payment: $85.50 (computed)\n",
                   "December   1997        10.00        75.50        924.50           10.00\n"
                   "January    1998         9.24        76.26        848.24           19.24\n"
                   "February   1998         8.48        77.02        771.22           27.73\n"
                   "March      1998         7.71        77.79        693.43           35.44\n"
                   "April      1998         6.93        78.57        614.86           42.37\n"
                   "May        1998         6.15        79.35        535.50           48.52\n"
                   "June       1998         5.36        80.15        455.36           53.88\n"
                   "July       1998         4.55        80.95        374.41           58.43\n"
                   "August     1998         3.74        81.76        292.65           62.18\n"
                   "September  1998         2.93        82.58        210.07           65.10\n"
                   "October    1998         2.10        83.40        126.67           67.20\n"
                   "November   1998         1.27        84.24         42.43           68.47\n"
                   "December   1998         0.42        42.43          0.00           68.89\n"}),
    [](const testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

// ---- Thirty-year loans: the row count and the last rows -----------------------

std::vector<std::string> RowsOf(const std::string& out) {
    std::vector<std::string> rows;
    std::size_t at = out.find(kHeader);
    if (at == std::string::npos)
        return rows;
    std::istringstream in(out.substr(at + kHeader.size()));
    for (std::string line; std::getline(in, line);)
        rows.push_back(line);
    return rows;
}

struct LongCase {
    const char* name;
    std::string file;
    std::string results;
    std::size_t rows;
    std::string first;     // the first row, without its line feed
    std::string last_two;  // the last two rows, joined by "|"
};

class LongSchedule : public testing::TestWithParam<LongCase> {};

TEST_P(LongSchedule, EndsWhereTheLoanIsPaid) {
    const LongCase& c = GetParam();
    e2e::ScratchDir dir;
    dir.Write("loan.txt", c.file);
    e2e::Result r = e2e::Run({"loan.txt", "-s"}, "", dir.path().string());
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.out.find(e2e::kBanner + "\n" + c.results + kHeader), 0u) << r.out.substr(0, 400);
    std::vector<std::string> rows = RowsOf(r.out);
    ASSERT_EQ(rows.size(), c.rows);
    EXPECT_EQ(rows[rows.size() - 2] + "|" + rows.back(), c.last_two);
    EXPECT_EQ(rows.front(), c.first);
}

INSTANTIATE_TEST_SUITE_P(
    Loans, LongSchedule,
    testing::Values(
        // Months computed as 360.0087, rounded up: the 361st row pays the
        // small remainder, and its principal is the debt before interest.
        LongCase{"ComputedMonths",
                 "MORTGAGE=100000\nINTEREST=7.5\nPAYMENT=699.21\nSTARTMONTH=Nov\n"
                 "STARTYEAR=1997\n",
                 "Mortgage Amount: $100000.00\nAnnual Interest: 7.50\n"
                 "Number of Months: 361.00 (computed)\nMonthly Payment: $699.21\n",
                 361, "December   1997       625.00        74.21      99925.79          625.00",
                 "November   2027         4.38       694.83          6.08       151721.68|"
                 "December   2027         0.04         6.08          0.00       151721.71"},
        // The rate that repays 100000 in 360 payments of 699.21 exactly is
        // 7.49993415780855 %; at that rate the last payment leaves nothing
        // owed, and the interest is 360 * 699.21 - 100000.
        LongCase{"ComputedInterest",
                 "MORTGAGE=100000\nMONTHS=360\nPAYMENT=699.21\nSTARTMONTH=Nov\n"
                 "STARTYEAR=1997\n",
                 "Mortgage Amount: $100000.00\nAnnual Interest: 7.50 (computed)\n"
                 "Number of Months: 360.00\nMonthly Payment: $699.21\n",
                 360, "December   1997       624.99        74.22      99925.78          624.99",
                 "October    2027         8.66       690.55        694.87       151711.26|"
                 "November   2027         4.34       694.87          0.00       151715.60"}),
    [](const testing::TestParamInfo<LongCase>& info) { return std::string(info.param.name); });

// ---- A named schedule file ---------------------------------------------------

// The file holds the banner, the results and the schedule; the screen shows
// the results once and no schedule.
TEST(ScheduleFile, HoldsBannerResultsAndSchedule) {
    e2e::ScratchDir dir;
    dir.Write("loan.txt", kTwelveFile);
    dir.Write("out.txt",
              "an older, longer schedule that must not survive\n"s + std::string(5000, 'x'));
    e2e::Result r = e2e::Run({"loan.txt", "-sout.txt"}, "", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + "\n" + kTwelveResults);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.Read("out.txt"), e2e::kBanner + kTwelveResults + kHeader + kTwelveRows);
}

// ---- Failures of the output ---------------------------------------------------

TEST(OutputFailure, UnopenableScheduleFileWarnsAndEndsWithStatus2) {
    e2e::ScratchDir dir;
    dir.Write("loan.txt", kTwelveFile);
    e2e::Result r = e2e::Run({"loan.txt", "-sno-such-folder/out.txt"}, "", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner +
                         "\nWARNING - Cannot open \"no-such-folder/out.txt\" for output.\n"
                         "\n" +
                         kTwelveResults);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "no-such-folder"));
    EXPECT_EQ(dir.Read("loan.txt"), kTwelveFile);
}

struct FullCase {
    const char* name;
    std::string file;
    std::string results;
};

class FullScheduleFile : public testing::TestWithParam<FullCase> {};

// The results stay on the screen, and the lost schedule is reported at the
// end, whether the loss shows while writing or only at the close.
TEST_P(FullScheduleFile, ReportsTheLostWritesWithStatus2) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    e2e::ScratchDir dir;
    dir.Write("loan.txt", GetParam().file);
    e2e::Result r = e2e::Run({"loan.txt", "-s/dev/full"}, "", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + "\n" + GetParam().results +
                         "\nERROR! - Cannot write \"/dev/full\".\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.Read("loan.txt"), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FullScheduleFile,
    testing::Values(FullCase{"TwelveRows", kTwelveFile, kTwelveResults},
                    // About 7 MB of rows: the writes fail long before the end.
                    FullCase{"HundredThousandRows",
                             "MORTGAGE=100000\nINTEREST=0\nMONTHS=100000\nSTARTMONTH=Jan\n"
                             "STARTYEAR=2000\n",
                             "Mortgage Amount: $100000.00\nAnnual Interest: 0.00\n"
                             "Number of Months: 100000.00\nMonthly Payment: $1.00 (computed)\n"}),
    [](const testing::TestParamInfo<FullCase>& info) { return std::string(info.param.name); });

struct ScreenFullCase {
    const char* name;
    std::vector<std::string> args;
    std::string typed;
    int status;
    std::string schedule_file = "<missing>";  // what out.txt holds afterwards
    e2e::Stdin in = e2e::Stdin::kFile;
};

void PrintTo(const ScreenFullCase& c, std::ostream* os) { *os << c.name; }

class FullScreen : public testing::TestWithParam<ScreenFullCase> {};

// Standard output on a full device.  Every run says so on standard error,
// since nothing else reaches the user; a run that would have succeeded
// fails with 2, and one that failed anyway keeps its own status.  Whatever
// goes into a named file is still written in full, and the parameter file
// is left alone.  A trillion rows would take days to format, so the
// schedule must give up once the screen refuses it; a run that does not is
// killed by the processor-time limit and fails.
TEST_P(FullScreen, EndsWithStatusAndSaysSo) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    const ScreenFullCase& c = GetParam();
    e2e::ScratchDir dir;
    dir.Write("loan.txt", kTwelveFile);
    dir.Write("bad.txt", " MORTGAGE=5\n");
    dir.Write("endless.txt",
              "MORTGAGE=1000000000\nINTEREST=0\nMONTHS=1e12\nSTARTMONTH=Jan\nSTARTYEAR=2000\n");
    e2e::Options options;
    options.out = e2e::Stdout::kDevFull;
    options.in = c.in;
    options.cpu_seconds = 30;
    e2e::Result r = e2e::Run(c.args, c.typed, dir.path().string(), options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "homeloan: cannot write standard output\n");
    EXPECT_EQ(dir.Read("out.txt"), c.schedule_file);
    EXPECT_EQ(dir.Read("loan.txt"), kTwelveFile);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FullScreen,
    testing::Values(ScreenFullCase{"Results", {"loan.txt"}, "", 2},
                    ScreenFullCase{"ScheduleOnScreen", {"loan.txt", "-s"}, "", 2},
                    ScreenFullCase{"TrillionRows", {"endless.txt", "-s"}, "", 2},
                    ScreenFullCase{"NamedScheduleFile",
                                   {"loan.txt", "-sout.txt"},
                                   "",
                                   2,
                                   e2e::kBanner + kTwelveResults + kHeader + kTwelveRows},
                    // The schedule file cannot be created, and the screen is full.
                    ScreenFullCase{"BothFail", {"loan.txt", "-sno/such/dir/out.txt"}, "", 2},
                    ScreenFullCase{"BadSwitch", {"-x"}, "", 2},
                    ScreenFullCase{"MissingFile", {"absent.txt"}, "", 2},
                    ScreenFullCase{"BadLine", {"bad.txt"}, "", 2},
                    ScreenFullCase{"TooFewAmounts", {}, "", 3},
                    // Input that cannot be read ends as at end of input.
                    ScreenFullCase{"UnreadableInput", {}, "", 3, "<missing>", e2e::Stdin::kFolder},
                    ScreenFullCase{"ClosedInput", {}, "", 3, "<missing>", e2e::Stdin::kClosed},
                    ScreenFullCase{
                        "WriteOnlyInput", {}, "", 3, "<missing>", e2e::Stdin::kWriteOnly},
                    ScreenFullCase{"NeverPaidOff", {}, "1000\n12\n\n10\n", 4},
                    ScreenFullCase{"NoSolution", {}, "0\n\n12\n100\n", 4}),
    [](const testing::TestParamInfo<ScreenFullCase>& info) {
        return std::string(info.param.name);
    });

struct ClosedPipeCase {
    const char* name;
    e2e::Sigpipe sigpipe;
    int status;
    std::string err;
};

void PrintTo(const ClosedPipeCase& c, std::ostream* os) { *os << c.name; }

class ClosedPipe : public testing::TestWithParam<ClosedPipeCase> {};

// Standard output a pipe that nobody reads any more, as after "| head"
// has quit.  Like any Unix filter the program is then ended by SIGPIPE,
// and says nothing; only a program that was started with SIGPIPE ignored
// sees its writes fail, and then says so and ends with status 2.
TEST_P(ClosedPipe, EndsAsSigpipeDecides) {
    const ClosedPipeCase& c = GetParam();
    e2e::ScratchDir dir;
    dir.Write("loan.txt", kTwelveFile);
    e2e::Options options;
    options.out = e2e::Stdout::kClosedPipe;
    options.sigpipe = c.sigpipe;
    e2e::Result r = e2e::Run({"loan.txt", "-s"}, "", dir.path().string(), options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ClosedPipe,
    testing::Values(ClosedPipeCase{"DefaultSigpipe", e2e::Sigpipe::kDefault, 128 + SIGPIPE, ""},
                    ClosedPipeCase{"IgnoredSigpipe", e2e::Sigpipe::kIgnored, 2,
                                   "homeloan: cannot write standard output\n"}),
    [](const testing::TestParamInfo<ClosedPipeCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
