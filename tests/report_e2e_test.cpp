// Results and schedules, run end to end: the whole screen, the schedule
// file and the exit status, including every way the output can fail.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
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

// ---- Long loans: the row count, the first and last rows and some between ------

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
    // Rows in between, by their number from 1, without their line feeds.
    std::vector<std::pair<std::size_t, std::string>> between = {};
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
    for (const auto& [number, row] : c.between)
        EXPECT_EQ(rows[number - 1], row) << "row " << number;
}

// Every expected row is that of the exact loan: the figures as the program
// holds them (the rate the double I / 100 / 12, a computed figure at its
// exact value), the debt after k payments from the closed form
// P (1 - (1 + r)^-(N - k)) / r, worked out in 110-digit decimal arithmetic
// and checked against the schedule's own rule run forward in 300 digits.
// No figure here is within a relative 1e-12 of a rounding boundary but for
// the 0 % loan's, whose debts of 3.6e10 are whole.  Running the debt forward
// in floating point multiplies each month's rounding by (1 + r)^n: the
// 48 % loan ended paying 3794.88, the million-month one owing 250000.00.
INSTANTIATE_TEST_SUITE_P(
    Loans, LongSchedule,
    testing::Values(
        // Months computed as 360.0087, rounded up: the 361st row pays the
        // small remainder, and its principal is the debt before interest.
        LongCase{
            "ComputedMonths",
            "MORTGAGE=100000\nINTEREST=7.5\nPAYMENT=699.21\nSTARTMONTH=Nov\n"
            "STARTYEAR=1997\n",
            "Mortgage Amount: $100000.00\nAnnual Interest: 7.50\n"
            "Number of Months: 361.00 (computed)\nMonthly Payment: $699.21\n",
            361,
            "December   1997       625.00        74.21      99925.79          625.00",
            "November   2027         4.38       694.83          6.08       151721.68|"
            "December   2027         0.04         6.08          0.00       151721.71",
            {{180, "November   2012       472.84       226.37      75428.16       101285.96"}}},
        // The payment to six decimals, 699.214509, solves to 359.99999914
        // months: 360, and the last row pays what is left before interest.
        LongCase{
            "ComputedMonthsJustBelow360",
            "MORTGAGE=100000\nINTEREST=7.5\nPAYMENT=699.214509\nSTARTMONTH=Nov\n"
            "STARTYEAR=1997\n",
            "Mortgage Amount: $100000.00\nAnnual Interest: 7.50\n"
            "Number of Months: 360.00 (computed)\nMonthly Payment: $699.21\n",
            360,
            "December   1997       625.00        74.21      99925.79          625.00",
            "October    2027         8.66       690.56        694.87       151712.88|"
            "November   2027         4.34       694.87          0.00       151717.22",
            {{180, "November   2012       472.83       226.38      75426.66       101285.28"}}},
        // 360.00000001 months: within 1e-9 of 360, but 360 payments leave
        // 1.00 owing, so a 361st row pays it.
        LongCase{
            "ComputedMonthsLeaveADollar",
            "MORTGAGE=36000000001\nINTEREST=0\nPAYMENT=100000000\nSTARTMONTH=Nov\n"
            "STARTYEAR=1997\n",
            "Mortgage Amount: $36000000001.00\nAnnual Interest: 0.00\n"
            "Number of Months: 361.00 (computed)\nMonthly Payment: $100000000.00\n",
            361,
            "December   1997         0.00   100000000.00    35900000001.00            0.00",
            "November   2027         0.00   100000000.00          1.00            0.00|"
            "December   2027         0.00         1.00          0.00            0.00",
            {{180,
              "November   2012         0.00   100000000.00    18000000001.00            0.00"}}},
        // 360.000000348 months, within 1e-9 of 360, but 0.07 is left after
        // 360 payments.
        LongCase{
            "ComputedMonthsLeaveSevenCents",
            "MORTGAGE=33358322.89\nINTEREST=6\nPAYMENT=200000\nSTARTMONTH=Nov\n"
            "STARTYEAR=1997\n",
            "Mortgage Amount: $33358322.89\nAnnual Interest: 6.00\n"
            "Number of Months: 361.00 (computed)\nMonthly Payment: $200000.00\n",
            361,
            "December   1997    166791.61     33208.39    33325114.50       166791.61",
            "November   2027       995.03    199004.97          0.07     38641677.18|"
            "December   2027         0.00         0.07          0.00     38641677.18",
            {{180, "November   2012    118908.97     81091.03    23700702.96     26342380.07"}}},
        // The rate that repays 100000 in 360 payments of 699.21 exactly is
        // 7.49993415780855 %; at that rate the last payment leaves nothing
        // owed, and the interest is 360 * 699.21 - 100000.
        LongCase{
            "ComputedInterest",
            "MORTGAGE=100000\nMONTHS=360\nPAYMENT=699.21\nSTARTMONTH=Nov\n"
            "STARTYEAR=1997\n",
            "Mortgage Amount: $100000.00\nAnnual Interest: 7.50 (computed)\n"
            "Number of Months: 360.00\nMonthly Payment: $699.21\n",
            360,
            "December   1997       624.99        74.22      99925.78          624.99",
            "October    2027         8.66       690.55        694.87       151711.26|"
            "November   2027         4.34       694.87          0.00       151715.60",
            {{180, "November   2012       472.83       226.38      75426.48       101284.28"}}},
        // High rates over long terms: for decades the payment is all
        // interest, and the principal is too small to show.  The payments
        // come to the amount plus the whole interest.
        LongCase{
            "FortyEightPercentOver720Months",
            "MORTGAGE=100000\nINTEREST=48\nMONTHS=720\nSTARTMONTH=Nov\nSTARTYEAR=1997\n",
            "Mortgage Amount: $100000.00\nAnnual Interest: 48.00\n"
            "Number of Months: 720.00\nMonthly Payment: $4000.00 (computed)\n",
            720,
            "December   1997      4000.00         0.00     100000.00         4000.00",
            "October    2057       301.78      3698.22       3846.15      2779846.15|"
            "November   2057       153.85      3846.15          0.00      2780000.00",
            {{2, "January    1998      4000.00         0.00     100000.00         8000.00"},
             {360, "November   2027      4000.00         0.00      99999.93      1439999.93"},
             {700, "March      2056      2244.67      1755.33      54361.31      2754361.31"}}},
        LongCase{
            "NinetyNinePercentOver360Months",
            "MORTGAGE=100000\nINTEREST=99\nMONTHS=360\nSTARTMONTH=Nov\nSTARTYEAR=1997\n",
            "Mortgage Amount: $100000.00\nAnnual Interest: 99.00\n"
            "Number of Months: 360.00\nMonthly Payment: $8250.00 (computed)\n",
            360,
            "December   1997      8250.00         0.00     100000.00         8250.00",
            "October    2027      1209.59      7040.41       7621.25      2869371.25|"
            "November   2027       628.75      7621.25          0.00      2870000.00",
            {{2, "January    1998      8250.00         0.00     100000.00        16500.00"},
             {180, "November   2012      8250.00         0.00      99999.94      1484999.94"},
             {300, "November   2022      8184.48        65.52      99140.34      2474140.34"}}},
        LongCase{
            "ThirtySixPercentOver900Months",
            "MORTGAGE=100000\nINTEREST=36\nMONTHS=900\nSTARTMONTH=Nov\nSTARTYEAR=1997\n",
            "Mortgage Amount: $100000.00\nAnnual Interest: 36.00\n"
            "Number of Months: 900.00\nMonthly Payment: $3000.00 (computed)\n",
            900,
            "December   1997      3000.00         0.00     100000.00         3000.00",
            "October    2072       172.21      2827.79       2912.62      2599912.62|"
            "November   2072        87.38      2912.62          0.00      2600000.00",
            {{2, "January    1998      3000.00         0.00     100000.00         6000.00"},
             {450, "May        2035      3000.00         0.00      99999.83      1349999.83"},
             {800, "July       2064      2848.45       151.55      94796.72      2394796.72"}}},
        LongCase{
            "ThirtyPercentOver900Months",
            "MORTGAGE=100000\nINTEREST=30\nMONTHS=900\nSTARTMONTH=Nov\nSTARTYEAR=1997\n",
            "Mortgage Amount: $100000.00\nAnnual Interest: 30.00\n"
            "Number of Months: 900.00\nMonthly Payment: $2500.00 (computed)\n",
            900,
            "December   1997      2500.00         0.00     100000.00         2500.00",
            "October    2072       120.46      2379.54       2439.02      2149939.02|"
            "November   2072        60.98      2439.02          0.00      2150000.00",
            {{2, "January    1998      2500.00         0.00     100000.00         5000.00"},
             {450, "May        2035      2499.96         0.04      99998.51      1124998.51"},
             {850, "September  2068      1790.38       709.62      70905.78      2095905.78"}}},
        // (1 + r)^6000 is 1.8e16: the debt shows 100000.00 for centuries,
        // yet falls to 0.00 in the end.
        LongCase{
            "SevenAndAHalfPercentOver6000Months",
            "MORTGAGE=100000\nINTEREST=7.5\nMONTHS=6000\nSTARTMONTH=Nov\nSTARTYEAR=1997\n",
            "Mortgage Amount: $100000.00\nAnnual Interest: 7.50\n"
            "Number of Months: 6000.00\nMonthly Payment: $625.00 (computed)\n",
            6000,
            "December   1997       625.00         0.00     100000.00          625.00",
            "October    2497         7.74       617.26        621.12      3649996.12|"
            "November   2497         3.88       621.12          0.00      3650000.00",
            {{2, "January    1998       625.00         0.00     100000.00         1250.00"},
             {3000, "November   2247       625.00         0.00     100000.00      1875000.00"},
             {5900, "July       2489       291.89       333.11      46369.65      3633869.65"}}},
        // (1 + r)^115 is 1e29: run forward, the first month's rounding
        // alone outgrows the whole debt, which never fell.
        LongCase{
            "NineHundredPercentOver115Months",
            "MORTGAGE=283611.5\nINTEREST=951.9\nMONTHS=115\nSTARTMONTH=Nov\nSTARTYEAR=1997\n",
            "Mortgage Amount: $283611.50\nAnnual Interest: 951.90\n"
            "Number of Months: 115.00\nMonthly Payment: $224974.82 (computed)\n",
            115,
            "December   1997    224974.82         0.00     283611.50       224974.82",
            "May        2007    155014.43     69960.39     125456.47     25488974.72|"
            "June       2007     99518.35    125456.47          0.00     25588493.07",
            {{2, "January    1998    224974.82         0.00     283611.50       449949.64"},
             {60, "November   2002    224974.82         0.00     283611.50     13498489.34"},
             {100, "March      2006    224955.15        19.67     283567.03     22497437.76"}}},
        // The loan of bench/million.txt.  Every one of its rows was checked
        // against the exact loan; these are a few of them.
        LongCase{
            "MillionMonths",
            "MORTGAGE=250000\nINTEREST=4.25\nMONTHS=1000000\nSTARTMONTH=June\n"
            "STARTYEAR=1998\n",
            "Mortgage Amount: $250000.00\nAnnual Interest: 4.25\n"
            "Number of Months: 1000000.00\nMonthly Payment: $885.42 (computed)\n",
            1000000,
            "July       1998       885.42         0.00     250000.00          885.42",
            "September  85331         6.24       879.18        882.29    885166663.54|"
            "October    85331         3.12       882.29          0.00    885166666.67",
            {{2, "August     1998       885.42         0.00     250000.00         1770.83"},
             {500000, "February   43665       885.42         0.00     250000.00    442708333.33"},
             {999000,
              "June       85248       859.70        25.72     242713.30    884523963.30"}}}),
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
