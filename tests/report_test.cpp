// The schedule destination and the results report, on string streams and
// files in a scratch folder.
#include "report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "e2e.h"

namespace {

using namespace std::string_literals;
using homeloan::CloseDestination;
using homeloan::OpenDestination;
using homeloan::Output;
using homeloan::ParamSet;
using homeloan::PrintResults;
using homeloan::RunState;

using e2e::kBanner;

// Checks where a schedule is sent and what the results report prints, by handing the three report
// functions run states built by hand, with no command line parsed and nothing solved. The calls go
// in the order of a real run: opening picks a stream into an Output, printing uses it, and closing
// ends it, all with the same run state. A string stream stands in for the screen, so messages and
// results can be compared as whole texts. The helper sets HasOutFile for every schedule value but
// kNoSchedule, so kScheduleWanted with an empty name is the bare switch.
RunState State(int schedule, const std::string& out_file) {
    RunState run;
    run.Schedule = schedule;
    run.HasOutFile = schedule != homeloan::kNoSchedule;
    run.OutFile = out_file;
    return run;
}

// ---- OpenDestination -------------------------------------------------------

TEST(OpenDestination, NoScheduleChoosesNothing) {
    e2e::ScratchDir dir;
    std::ostringstream screen;
    Output output;
    // A file name is passed although no schedule is asked for. HasOutFile is false here, so the
    // name must be ignored and no file created.
    OpenDestination(output, State(homeloan::kNoSchedule, dir / "out.txt"), screen);
    EXPECT_EQ(output.stream, nullptr);
    EXPECT_FALSE(output.named);
    EXPECT_EQ(screen.str(), "");
    EXPECT_EQ(dir.Read("out.txt"), "<missing>");
}

TEST(OpenDestination, BareSwitchChoosesTheScreen) {
    std::ostringstream screen;
    Output output;
    OpenDestination(output, State(homeloan::kScheduleWanted, ""), screen);
    // The addresses are compared: the output points at the caller's own stream, not at a copy, so
    // that stream must outlive the Output.
    EXPECT_EQ(output.stream, &screen);
    EXPECT_FALSE(output.named);
    EXPECT_EQ(screen.str(), "");
}

TEST(OpenDestination, NamedFileIsCreatedAndTruncated) {
    e2e::ScratchDir dir;
    dir.Write("out.txt", "an older schedule\n");
    std::ostringstream screen;
    Output output;
    OpenDestination(output, State(homeloan::kScheduleWanted, dir / "out.txt"), screen);
    ASSERT_NE(output.stream, nullptr);
    EXPECT_NE(output.stream, &screen);
    EXPECT_TRUE(output.named);
    EXPECT_FALSE(output.open_failed);
    EXPECT_EQ(screen.str(), "");
    // Read while the file is still open and nothing has been written, so the old text must have
    // been removed by the opening itself.
    EXPECT_EQ(dir.Read("out.txt"), "");
    CloseDestination(output, State(homeloan::kScheduleWanted, dir / "out.txt"), screen);
}

// A stopped run prints no schedule, so it must not create the file, and
// above all must not empty one that is already there.
TEST(OpenDestination, StoppedRunLeavesANamedFileAlone) {
    e2e::ScratchDir dir;
    // The s suffix keeps the whole literal, 21 characters including the zero byte. As a plain C
    // string it would end after the 16 characters before that byte, and the loss of "kept" would
    // go unnoticed.
    const std::string earlier = "earlier\r\ncontent\0kept"s;
    dir.Write("keep.txt", earlier);
    // An existing file, one not there yet, and no name at all. The last is written std::string()
    // because the elements of a braced list must share one type.
    for (const std::string& name : {dir / "keep.txt", dir / "new.txt", std::string()}) {
        std::ostringstream screen;
        Output output;
        OpenDestination(output, State(homeloan::kStop, name), screen);
        EXPECT_EQ(output.stream, nullptr) << name;
        EXPECT_FALSE(output.named) << name;
        EXPECT_FALSE(output.open_failed) << name;
        EXPECT_EQ(screen.str(), "") << name;
    }
    EXPECT_EQ(dir.Read("keep.txt"), earlier);
    EXPECT_EQ(dir.Read("new.txt"), "<missing>");
}

TEST(OpenDestination, UnopenableNameWarnsAndChoosesNothing) {
    e2e::ScratchDir dir;
    // The parent folder does not exist and opening must not create it, so the open fails.
    std::string name = dir / "no-such-folder/out.txt";
    std::ostringstream screen;
    Output output;
    OpenDestination(output, State(homeloan::kScheduleWanted, name), screen);
    EXPECT_EQ(screen.str(), "\nWARNING - Cannot open \"" + name + "\" for output.\n");
    EXPECT_EQ(output.stream, nullptr);
    EXPECT_FALSE(output.named);
    // The stream is null here just as when no schedule is wanted; open_failed is what tells the
    // two apart.
    EXPECT_TRUE(output.open_failed);
    EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

// ---- PrintResults ----------------------------------------------------------

ParamSet Loan(int computed) {
    ParamSet params;
    // In slot order: amount, interest, months, payment. The payment has more decimals than are
    // printed, so 699.2145119 must come out as 699.21.
    const double values[4] = {100000.0, 7.5, 360.0, 699.2145119};
    for (int slot = 0; slot < 4; ++slot) {
        params.Value[slot] = values[slot];
        // A Spec of 0 marks the computed slot: Loan(3) gives 1, 1, 1, 0. Its Value is filled in
        // all the same, as it would be after solving.
        params.Spec[slot] = slot == computed ? 0 : 1;
    }
    return params;
}

// The slot left to compute, 0 to 3, and the whole screen text expected for it.
struct MarkCase {
    int computed;
    std::string expected;
};

class ResultLines : public testing::TestWithParam<MarkCase> {};

// The suffix becomes part of the test's name, so it must be unique and hold only letters, digits
// or underscores. The slot indexes the array unchecked.
std::string MarkCaseName(const testing::TestParamInfo<MarkCase>& info) {
    const char* slots[] = {"Amount", "Interest", "Months", "Payment"};
    return std::string(slots[info.param.computed]) + "Computed";
}

// The computed amount, whichever it is, carries the mark.
TEST_P(ResultLines, MarkTheComputedAmount) {
    std::ostringstream screen;
    Output output;
    // The Output is never opened, so its stream stays null and the results go to the screen alone.
    PrintResults(Loan(GetParam().computed), State(homeloan::kNoSchedule, ""), output, screen);
    EXPECT_EQ(screen.str(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, ResultLines,
    testing::Values(MarkCase{0,
                             "\nMortgage Amount: $100000.00 (computed)\nAnnual Interest: 7.50\n"
                             "Number of Months: 360.00\nMonthly Payment: $699.21\n"},
                    MarkCase{1,
                             "\nMortgage Amount: $100000.00\nAnnual Interest: 7.50 (computed)\n"
                             "Number of Months: 360.00\nMonthly Payment: $699.21\n"},
                    MarkCase{2,
                             "\nMortgage Amount: $100000.00\nAnnual Interest: 7.50\n"
                             "Number of Months: 360.00 (computed)\nMonthly Payment: $699.21\n"},
                    MarkCase{3,
                             "\nMortgage Amount: $100000.00\nAnnual Interest: 7.50\n"
                             "Number of Months: 360.00\nMonthly Payment: $699.21 (computed)\n"}),
    MarkCaseName);

// Ties round away from zero after 15 significant digits, and large
// amounts are never grouped.
TEST(PrintResults, FiguresFollowDecimalPrinting) {
    ParamSet params;
    // 1234567.125 is exact in binary, a true tie, and goes up to .13. The doubles for 2.675 and
    // 1.005 lie slightly below those decimals, so rounding them directly to cents would give 2.67
    // and 1.00; taken to 15 digits first they become ties and print 2.68 and 1.01.
    params.Value[0] = 1234567.125;
    params.Value[1] = 2.675;
    params.Value[2] = 12.5;
    params.Value[3] = 1.005;
    // Spec[3] keeps its default, and the mark expected on the payment depends on that default
    // meaning computed.
    params.Spec[0] = params.Spec[1] = params.Spec[2] = 1;
    std::ostringstream screen;
    Output output;
    PrintResults(params, State(homeloan::kNoSchedule, ""), output, screen);
    EXPECT_EQ(screen.str(),
              "\nMortgage Amount: $1234567.13\nAnnual Interest: 2.68\n"
              "Number of Months: 12.50\nMonthly Payment: $1.01 (computed)\n");
}

// The text for Loan(3) without the leading empty line, so the same string serves for the screen,
// after a line feed, and for the file, after the banner.
const std::string kResults =
    "Mortgage Amount: $100000.00\nAnnual Interest: 7.50\n"
    "Number of Months: 360.00\nMonthly Payment: $699.21 (computed)\n";

// With the schedule on the screen the results still appear only once.
TEST(PrintResults, ScreenDestinationGetsNoEcho) {
    std::ostringstream screen;
    Output output;
    RunState run = State(homeloan::kScheduleWanted, "");
    OpenDestination(output, run, screen);
    // Here output.stream and screen are the same object, so writing to both would print the
    // results twice.
    PrintResults(Loan(3), run, output, screen);
    EXPECT_EQ(screen.str(), "\n" + kResults);
}

// The file starts with the banner, not with the screen's empty line.
TEST(PrintResults, NamedFileGetsBannerAndResults) {
    e2e::ScratchDir dir;
    std::ostringstream screen;
    Output output;
    RunState run = State(homeloan::kScheduleWanted, dir / "out.txt");
    OpenDestination(output, run, screen);
    PrintResults(Loan(3), run, output, screen);
    // The close comes before the file is read, because text may sit in the stream's buffer until
    // then.
    EXPECT_TRUE(CloseDestination(output, run, screen));
    EXPECT_EQ(screen.str(), "\n" + kResults);
    EXPECT_EQ(dir.Read("out.txt"), kBanner + kResults);
}

TEST(PrintResults, StoppedRunPrintsOnlyTheEmptyLine) {
    e2e::ScratchDir dir;
    std::ostringstream screen;
    Output output;
    // The state names a file, yet the stop must win: no results on the screen, no file, and a
    // close that still succeeds.
    RunState run = State(homeloan::kStop, dir / "out.txt");
    OpenDestination(output, run, screen);
    PrintResults(Loan(2), run, output, screen);
    EXPECT_TRUE(CloseDestination(output, run, screen));
    EXPECT_EQ(screen.str(), "\n");
    EXPECT_EQ(dir.Read("out.txt"), "<missing>");
}

// ---- CloseDestination ------------------------------------------------------

TEST(CloseDestination, NothingToCloseSucceedsQuietly) {
    std::ostringstream screen;
    // One screen serves all three rounds, so the single check after the loop catches a message
    // from any of them.
    for (int schedule : {homeloan::kNoSchedule, homeloan::kScheduleWanted, homeloan::kStop}) {
        Output output;
        RunState run = State(schedule, "");
        OpenDestination(output, run, screen);
        EXPECT_TRUE(CloseDestination(output, run, screen)) << schedule;
    }
    EXPECT_EQ(screen.str(), "");
}

TEST(CloseDestination, ClosedFileHoldsEverythingWritten) {
    e2e::ScratchDir dir;
    std::ostringstream screen;
    Output output;
    RunState run = State(homeloan::kScheduleWanted, dir / "out.txt");
    OpenDestination(output, run, screen);
    // Ends the test here on a null stream, which is dereferenced below.
    ASSERT_NE(output.stream, nullptr);
    const std::string text(100000, 'x');
    *output.stream << text;
    EXPECT_TRUE(CloseDestination(output, run, screen));
    // Closing also clears the flag, so the Output no longer claims a named file.
    EXPECT_FALSE(output.named);
    EXPECT_EQ(screen.str(), "");
    EXPECT_EQ(dir.Read("out.txt"), text);
}

// Text that never reached the file is a failure, whether the loss shows
// while writing or only when the last buffer is flushed at the close.
TEST(CloseDestination, LostWritesAreReported) {
    // On Linux this device opens normally but fails writes as if the disk were full, so the loss
    // shows after a successful open.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    // Ten bytes fit in the stream's buffer and fail only when flushed at the close. A million
    // overflow it and fail during the write, so that error must still be known at the close.
    for (std::size_t size : {std::size_t{10}, std::size_t{1000000}}) {
        std::ostringstream screen;
        Output output;
        RunState run = State(homeloan::kScheduleWanted, "/dev/full");
        OpenDestination(output, run, screen);
        ASSERT_TRUE(output.named);
        *output.stream << std::string(size, 'x');
        EXPECT_FALSE(CloseDestination(output, run, screen)) << size;
        EXPECT_EQ(screen.str(), "\nERROR! - Cannot write \"/dev/full\".\n") << size;
    }
}

}  // namespace
