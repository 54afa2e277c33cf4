// Hostile input, run end to end: huge lines, binary junk, a million lines,
// megabyte answers, and destinations that cannot be
// written.  Each run must end with its message and exit status, and must
// leave every file it was given exactly as it was.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

// A complete loan: 1000 at 12 % over 12 months, payment computed, from
// November 1997.
const std::string kLoan =
    "MORTGAGE=1000\nINTEREST=12\nMONTHS=12\nSTARTMONTH=November\nSTARTYEAR=1997\n";

// The four result lines after the empty line.  The payment is
// 1000 * 0.01 / (1 - 1.01^-12) = 88.8487886783...
const std::string kResults =
    "\nMortgage Amount: $1000.00\nAnnual Interest: 12.00\nNumber of Months: 12.00\n"
    "Monthly Payment: $88.85 (computed)\n";

// The schedule of kLoan, worked out apart from the program.
const std::string kLoanSchedule = e2e::kScheduleHeader + e2e::kOneYearRows;

constexpr std::size_t kMiB = 1 << 20;

// --- Parameter files of extreme shape -----------------------------------

struct BigFileCase {
    std::string name;
    std::string (*make)();  // the file, made only when the case runs
    std::string typed;
    std::string out;  // after the banner
    int status;
};

class BigFile : public testing::TestWithParam<BigFileCase> {};

TEST_P(BigFile, EndsWithItsOutcomeAndLeavesTheFileAlone) {
    const BigFileCase& c = GetParam();
    const std::string file = c.make();
    e2e::ScratchDir dir;
    dir.Write("big.txt", file);
    e2e::Result r = e2e::Run({"big.txt"}, c.typed, dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + c.out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(dir.Read("big.txt") == file) << "the parameter file was changed";
}

const std::string kThreePrompts = "Mortgage Amount: $Annual Interest: Number of Months: ";

// head + body + tail, appended in place: building it with + on a
// temporary sets off a false -Wrestrict in GCC 12.
std::string Line(const char* head, const std::string& body, const char* tail) {
    std::string line = head;
    line.append(body).append(tail);
    return line;
}

// A single comment line of 10 MB says nothing.
std::string TenMegabyteComment() { return Line(";", std::string(10 * kMiB, 'x'), "\n"); }

// A single 10 MB keyword line, with no line feed at its end: ten million
// leading zeros before the amount must lose none of it.
std::string TenMegabyteValue() { return Line("MORTGAGE=", std::string(10 * kMiB, '0'), "1000"); }

std::string TenMegabyteJunk() { return Line("", std::string(10 * kMiB, 'x'), "\n"); }

// A million comment lines, with the loan after them.
std::string MillionCommentLines() {
    std::string file;
    for (int i = 0; i < 1000000; ++i)
        file += "; notes on the loan, line after line\n";
    return file + "MORTGAGE=1000\nINTEREST=12\nMONTHS=12\n";
}

const BigFileCase kBigFileCases[] = {
    {"TenMegabyteComment", TenMegabyteComment, "1000\n12\n12\n", kThreePrompts + kResults, 0},
    {"TenMegabyteValue", TenMegabyteValue, "12\n12\n",
     "Annual Interest: Number of Months: " + kResults, 0},
    {"TenMegabyteJunkLine", TenMegabyteJunk, "",
     "\nERROR! - Invalid syntax in source file \"big.txt\".\n", 2},
    {"MillionCommentLines", MillionCommentLines, "", kResults, 0},
};

INSTANTIATE_TEST_SUITE_P(Hostile, BigFile, testing::ValuesIn(kBigFileCases),
                         [](const testing::TestParamInfo<BigFileCase>& info) {
                             return info.param.name;
                         });

// Random bytes, NUL among them.  The generator's raw output is fixed by
// the standard, so the file is the same everywhere.
TEST(HostileFile, RandomBytesAreASyntaxErrorAndTouchNoFile) {
    std::mt19937 gen(20240611u);
    std::string junk(64 * 1024, '\0');
    for (char& c : junk)
        c = static_cast<char>(gen() & 0xFF);
    // What makes the first line bad for certain: it is not empty (neither
    // a line feed nor a CR-LF pair), not a comment, and no keyword starts
    // with its first byte, since every keyword starts with a letter.
    ASSERT_NE(junk.find('\0'), std::string::npos);
    unsigned char first = static_cast<unsigned char>(junk[0]);
    ASSERT_TRUE(first != '\n' && first != '\r' && first != ';' && !std::isalpha(first))
        << "pick another seed";

    e2e::ScratchDir dir;
    dir.Write("junk.bin", junk);
    dir.Write("out.txt", "an earlier schedule\n");
    e2e::Result r = e2e::Run({"junk.bin", "-sout.txt"}, "", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + "\nERROR! - Invalid syntax in source file \"junk.bin\".\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(dir.Read("junk.bin") == junk) << "the parameter file was changed";
    EXPECT_EQ(dir.Read("out.txt"), "an earlier schedule\n");
}

// --- Megabyte answers -----------------------------------------------------

// Each answer is over a megabyte long.  Only the number or month name at
// its start counts; the rest of the line is never taken for the next
// answer.  The last answer ends the input without a line feed.
TEST(HostileTyping, MegabyteAnswersAreReadWhole) {
    std::string tail(kMiB, 'x');
    std::string typed = "1000" + tail + "\n" + "12;" + tail + "\n" + "1 month" + tail + "\n" +
                        "November" + tail + "\n" + "1997" + tail;
    e2e::ScratchDir dir;
    e2e::Result r = e2e::Run({"-s"}, typed, dir.path().string());
    // One month at 1 %: the payment is 1000 * 1.01 and the single row pays
    // off the whole amount.
    EXPECT_EQ(r.out,
              e2e::kBanner + kThreePrompts + "Start Month : Start Year: " +
                  "\nMortgage Amount: $1000.00\nAnnual Interest: 12.00\n"
                  "Number of Months: 1.00\nMonthly Payment: $1010.00 (computed)\n" +
                  e2e::kScheduleHeader +
                  "December   1997        10.00      1000.00          0.00           10.00\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// --- Destinations that cannot be written ----------------------------------

TEST(HostileDestination, ScheduleIntoMissingFolder) {
    e2e::ScratchDir dir;
    dir.Write("loan.txt", kLoan);
    e2e::Result r = e2e::Run({"loan.txt", "-snowhere/out.txt"}, "", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + "\nWARNING - Cannot open \"nowhere/out.txt\" for output.\n" +
                         kResults);
    // The schedule asked for was not written anywhere: not a success.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "nowhere"));
    EXPECT_EQ(dir.Read("loan.txt"), kLoan);
}

TEST(HostileDestination, ScheduleIntoFullDevice) {
    e2e::ScratchDir dir;
    dir.Write("loan.txt", kLoan);
    e2e::Result r = e2e::Run({"loan.txt", "-s/dev/full"}, "", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + kResults + "\nERROR! - Cannot write \"/dev/full\".\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.Read("loan.txt"), kLoan);
}

struct FullScreenCase {
    std::string name;
    std::vector<std::string> args;
    std::string typed;
    int status;
    std::string err;
};

class FullScreen : public testing::TestWithParam<FullScreenCase> {};

// Standard output on a full device.  Every run says so on standard error,
// since nothing else reaches the user; a run that would have succeeded
// fails with 2, and one that failed anyway keeps its own status.  Whatever
// goes into a named file is still written in full.
TEST_P(FullScreen, EndsWithStatusAndMessage) {
    const FullScreenCase& c = GetParam();
    e2e::ScratchDir dir;
    dir.Write("loan.txt", kLoan);
    dir.Write("bad.txt", " MORTGAGE=5\n");
    e2e::Result r = e2e::Run(c.args, c.typed, dir.path().string(), e2e::Stdout::kDevFull);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(dir.Read("loan.txt"), kLoan);
}

const std::string kCannotWrite = "homeloan: cannot write standard output\n";

INSTANTIATE_TEST_SUITE_P(
    Hostile, FullScreen,
    testing::Values(FullScreenCase{"Results", {"loan.txt"}, "", 2, kCannotWrite},
                    FullScreenCase{"ScheduleOnScreen", {"loan.txt", "-s"}, "", 2, kCannotWrite},
                    // A month count far beyond any screen: the schedule must
                    // stop at the first failed write, not run for ages.
                    FullScreenCase{
                        "EndlessSchedule", {"-s"}, "1000\n12\n1e12\nJan\n2000\n", 2, kCannotWrite},
                    FullScreenCase{"BadSwitch", {"-x"}, "", 2, kCannotWrite},
                    FullScreenCase{"MissingFile", {"absent.txt"}, "", 2, kCannotWrite},
                    FullScreenCase{"BadLine", {"bad.txt"}, "", 2, kCannotWrite},
                    FullScreenCase{"TooFewAmounts", {}, "", 3, kCannotWrite},
                    FullScreenCase{"NeverPaidOff", {}, "1000\n12\n\n10\n", 4, kCannotWrite},
                    FullScreenCase{"NoSolution", {}, "0\n\n12\n100\n", 4, kCannotWrite},
                    // The schedule file cannot be created, and the screen is full.
                    FullScreenCase{"BothFail", {"loan.txt", "-sno/such/dir/out.txt"}, "", 2,
                                   kCannotWrite}),
    [](const testing::TestParamInfo<FullScreenCase>& info) { return info.param.name; });

TEST(HostileDestination, FullScreenLeavesNamedScheduleWhole) {
    e2e::ScratchDir dir;
    dir.Write("loan.txt", kLoan);
    e2e::Result r =
        e2e::Run({"loan.txt", "-sout.txt"}, "", dir.path().string(), e2e::Stdout::kDevFull);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, kCannotWrite);
    EXPECT_EQ(dir.Read("out.txt"), e2e::kBanner + kResults.substr(1) + kLoanSchedule);
}

}  // namespace
