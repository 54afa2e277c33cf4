// The command line, run end to end.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e.h"

namespace {

const std::string kSyntaxError = e2e::kBanner + "\nERROR! - Invalid Syntax\n" + e2e::kUsage;

struct BadSwitchCase {
    const char* name;
    std::vector<std::string> args;
};

class BadSwitch : public testing::TestWithParam<BadSwitchCase> {};

TEST_P(BadSwitch, PrintsBannerErrorAndUsageWithStatus2) {
    e2e::ScratchDir dir;
    e2e::Result r = e2e::Run(GetParam().args, "", dir.path().string());
    EXPECT_EQ(r.out, kSyntaxError);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "");
}

// Arguments after the bad switch are never looked at: a missing file or a
// "-s" that follows it changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Switches, BadSwitch,
    testing::Values(BadSwitchCase{"UnknownLetter", {"-x"}}, BadSwitchCase{"LoneDash", {"-"}},
                    BadSwitchCase{"DoubleDash", {"--s"}},
                    BadSwitchCase{"BeforeMissingFile", {"-x", "no-such-file"}},
                    BadSwitchCase{"BetweenScheduleSwitches", {"-s", "-q", "-s"}},
                    BadSwitchCase{"BeforeScheduleFile", {"-X", "-sout.txt"}}),
    [](const testing::TestParamInfo<BadSwitchCase>& info) { return std::string(info.param.name); });

TEST(CommandLine, BadSwitchAfterScheduleCreatesNoFile) {
    e2e::ScratchDir dir;
    e2e::Result r = e2e::Run({"-sout.txt", "-x"}, "", dir.path().string());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(dir.Read("out.txt"), "<missing>");
}

TEST(CommandLine, EmptyArgumentIsAFileNameThatCannotBeOpened) {
    e2e::ScratchDir dir;
    e2e::Result r = e2e::Run({""}, "", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + "\nERROR! - Cannot open \"\".\n");
    EXPECT_EQ(r.status, 2);
}

TEST(CommandLine, LastFileNameWins) {
    e2e::ScratchDir dir;
    dir.Write("a.txt", "MORTGAGE=1000\nINTEREST=12\nMONTHS=12\n");
    dir.Write("b.txt", "MORTGAGE=100000\nINTEREST=7.5\nMONTHS=360\n");
    e2e::Result r = e2e::Run({"a.txt", "b.txt"}, "", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner +
                         "\nMortgage Amount: $100000.00\nAnnual Interest: 7.50\n"
                         "Number of Months: 360.00\nMonthly Payment: $699.21 (computed)\n");
    EXPECT_EQ(r.status, 0);
}

// One month at 1 % from January 2000: a payment of 1010.00, of which
// 10.00 is interest, in a single row for February 2000.
const std::string kOneMonthFile =
    "MORTGAGE=1000\nINTEREST=12\nMONTHS=1\nSTARTMONTH=Jan\nSTARTYEAR=2000\n";
const std::string kOneMonthResults =
    "Mortgage Amount: $1000.00\nAnnual Interest: 12.00\nNumber of Months: 1.00\n"
    "Monthly Payment: $1010.00 (computed)\n";
const std::string kOneMonthSchedule =
    e2e::kScheduleHeader +
    "February   2000        10.00      1000.00          0.00           10.00\n";

TEST(CommandLine, UpperCaseSwitchAndLastDestinationWin) {
    e2e::ScratchDir dir;
    dir.Write("loan.txt", kOneMonthFile);
    e2e::Result r = e2e::Run({"-sfirst.txt", "loan.txt", "-Ssecond.txt"}, "", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + "\n" + kOneMonthResults);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.Read("first.txt"), "<missing>");
    EXPECT_EQ(dir.Read("second.txt"), e2e::kBanner + kOneMonthResults + kOneMonthSchedule);
}

// "-s" takes no separate argument: the next one is the parameter file, and
// the schedule goes to the screen.
TEST(CommandLine, SeparateArgumentAfterSwitchIsTheParameterFile) {
    e2e::ScratchDir dir;
    dir.Write("loan.txt", kOneMonthFile);
    e2e::Result r = e2e::Run({"-s", "loan.txt"}, "", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + "\n" + kOneMonthResults + kOneMonthSchedule);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.Read("loan.txt"), kOneMonthFile);
}

// A schedule file that is the parameter file, by any name, is refused
// before anything truncates it: the warning, the results on the screen, no
// schedule, status 2, and the file keeps every byte.
struct OwnInputCase {
    const char* name;
    std::string source;    // the parameter file as named on the command line
    std::string schedule;  // the name after -s
};

class ScheduleOverParameterFile : public testing::TestWithParam<OwnInputCase> {};

TEST_P(ScheduleOverParameterFile, IsRefusedWithStatus2) {
    e2e::ScratchDir dir;
    dir.Write("loan.txt", kOneMonthFile);
    std::filesystem::create_directory(dir.path() / "sub");
    std::filesystem::create_symlink("loan.txt", dir.path() / "link.txt");
    std::filesystem::create_hard_link(dir.path() / "loan.txt", dir.path() / "hard.txt");
    const OwnInputCase& c = GetParam();
    e2e::Result r = e2e::Run({c.source, "-s" + c.schedule}, "", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + "\nWARNING - Cannot open \"" + c.schedule +
                         "\" for output: it is the parameter file.\n\n" + kOneMonthResults);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.Read("loan.txt"), kOneMonthFile);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ScheduleOverParameterFile,
    testing::Values(OwnInputCase{"SamePath", "loan.txt", "loan.txt"},
                    OwnInputCase{"DotSlashPath", "loan.txt", "./loan.txt"},
                    OwnInputCase{"ThroughAFolder", "./sub/../loan.txt", "loan.txt"},
                    OwnInputCase{"SymbolicLink", "loan.txt", "link.txt"},
                    OwnInputCase{"ReadThroughSymbolicLink", "link.txt", "loan.txt"},
                    OwnInputCase{"HardLink", "loan.txt", "hard.txt"}),
    [](const testing::TestParamInfo<OwnInputCase>& info) { return std::string(info.param.name); });

// A schedule file beside the parameter file, or one that does not exist
// yet, is written as always.
TEST(CommandLine, ScheduleBesideTheParameterFileIsWritten) {
    e2e::ScratchDir dir;
    dir.Write("loan.txt", kOneMonthFile);
    dir.Write("old.txt", "an older schedule\n");
    for (const char* name : {"old.txt", "new.txt"}) {
        e2e::Result r = e2e::Run({"loan.txt", std::string("-s") + name}, "", dir.path().string());
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_EQ(dir.Read(name), e2e::kBanner + kOneMonthResults + kOneMonthSchedule) << name;
    }
    EXPECT_EQ(dir.Read("loan.txt"), kOneMonthFile);
}

TEST(CommandLine, NoArgumentsAsksForTheAmounts) {
    e2e::ScratchDir dir;
    e2e::Result r = e2e::Run({}, "100000\n7.5\n360\n", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner +
                         "Mortgage Amount: $Annual Interest: Number of Months: \n"
                         "Mortgage Amount: $100000.00\nAnnual Interest: 7.50\n"
                         "Number of Months: 360.00\nMonthly Payment: $699.21 (computed)\n");
    EXPECT_EQ(r.status, 0);
}

}  // namespace
