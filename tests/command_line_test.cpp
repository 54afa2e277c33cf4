// The command line, run end to end.
#include <gtest/gtest.h>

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

TEST(CommandLine, UpperCaseSwitchAndLastDestinationWin) {
    e2e::ScratchDir dir;
    dir.Write("loan.txt", "MORTGAGE=1000\nINTEREST=12\nMONTHS=1\nSTARTMONTH=Jan\nSTARTYEAR=2000\n");
    e2e::Result r = e2e::Run({"-sfirst.txt", "loan.txt", "-Ssecond.txt"}, "", dir.path().string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.Read("first.txt"), "<missing>");
    EXPECT_NE(dir.Read("second.txt"), "<missing>");
}

TEST(CommandLine, SeparateArgumentAfterSwitchIsTheParameterFile) {
    e2e::ScratchDir dir;
    dir.Write("loan.txt", "MORTGAGE=1000\nINTEREST=12\nMONTHS=1\nSTARTMONTH=Jan\nSTARTYEAR=2000\n");
    e2e::Result r = e2e::Run({"-s", "loan.txt"}, "", dir.path().string());
    EXPECT_EQ(r.status, 0);
    // The schedule goes to the screen: one row, for February 2000.
    EXPECT_NE(r.out.find("February   2000"), std::string::npos) << r.out;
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
