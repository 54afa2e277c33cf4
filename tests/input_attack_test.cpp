// Hostile input end to end: parameter files whose telling bytes fall on the
// edges of the 64 KiB blocks the reader takes, and parameter files that are
// not plain files at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "e2e.h"

namespace {

// 1000 at 5 % over 12 months: 1000 * r / (1 - (1 + r)^-12) with r = 0.05 / 12
// is 85.607.
const std::string kLoan1000 =
    "\nMortgage Amount: $1000.00\nAnnual Interest: "
    "5.00\nNumber of Months: 12.00\n"
    "Monthly Payment: $85.61 (computed)\n";
// The same loan for 1: a thousandth of the payment, 0.0856.
const std::string kLoan1 =
    "\nMortgage Amount: $1.00\nAnnual Interest: 5.00\nNumber of Months: 12.00\n"
    "Monthly Payment: $0.09 (computed)\n";
const std::string kBadLine = "\nERROR! - Invalid syntax in source file \"loan.txt\".\n";

enum class Verdict { kLoan1000, kLoan1, kBad };

struct EdgeCase {
    std::string name;
    std::string tail;  // the end of the file, after a long comment
    std::size_t at;    // the byte of the tail that must fall on the edge
    Verdict verdict;
};

// The byte that decides sits at each of these file offsets in turn: the last
// byte of the first block, the first of the second, the first of the third.
class BlockEdge : public testing::TestWithParam<std::tuple<EdgeCase, std::size_t>> {};

// The reader keeps only a few bytes between blocks, so a CR waiting for its
// line feed, a Ctrl-Z waiting to be the last byte, a keyword cut in two or
// a number cut in two must come out as if the block were one.
TEST_P(BlockEdge, GivesTheVerdictOfTheWholeLine) {
    const auto& [c, offset] = GetParam();
    ASSERT_LT(c.at, c.tail.size());
    // A comment line pushes the tail so that byte `at` lands on `offset`.
    std::string file(offset - c.at, 'x');
    file.front() = ';';
    file.back() = '\n';
    file += c.tail;
    ASSERT_EQ(file[offset], c.tail[c.at]);

    e2e::ScratchDir dir;
    dir.Write("loan.txt", file);
    e2e::Result r = e2e::Run({"loan.txt"}, "", dir.path().string());
    switch (c.verdict) {
    case Verdict::kLoan1000:
        EXPECT_EQ(r.out, e2e::kBanner + kLoan1000);
        EXPECT_EQ(r.status, 0);
        break;
    case Verdict::kLoan1:
        EXPECT_EQ(r.out, e2e::kBanner + kLoan1);
        EXPECT_EQ(r.status, 0);
        break;
    case Verdict::kBad:
        EXPECT_EQ(r.out, e2e::kBanner + kBadLine);
        EXPECT_EQ(r.status, 2);
        break;
    }
    EXPECT_EQ(r.err, "");
}

const std::string kHead = "INTEREST=5\nMONTHS=12\n";

const EdgeCase kEdgeCases[] = {
    {"CrOfACrLf", "MORTGAGE=1000\r\n" + kHead, 13, Verdict::kLoan1000},
    {"LineFeedOfACrLf", "MORTGAGE=1000\r\n" + kHead, 14, Verdict::kLoan1000},
    // The file ends exactly on the edge, or one byte after it.
    {"CtrlZLastByte", kHead + "MORTGAGE=1000\x1a", 13 + kHead.size(), Verdict::kLoan1000},
    {"LoneCrLastByte", kHead + "MORTGAGE=1000\r", 13 + kHead.size(), Verdict::kLoan1000},
    {"CrThenCtrlZLast", kHead + "MORTGAGE=1000\r\x1a", 13 + kHead.size(), Verdict::kLoan1000},
    // Here the CR is a line of its own, so the line is bad.
    {"CrLineThenCtrlZLast", kHead + "MORTGAGE=1000\n\r\x1a", 14 + kHead.size(), Verdict::kBad},
    // A Ctrl-Z with more after it is a character: it ends the number.
    {"CtrlZInsideANumber", kHead + "MORTGAGE=1" + "\x1a" + "000\n", 10 + kHead.size(),
     Verdict::kLoan1},
    {"CtrlZLineBeforeTheLast", kHead + "MORTGAGE=1000\n\x1a\n", 14 + kHead.size(), Verdict::kBad},
    {"NulInsideANumber", kHead + "MORTGAGE=1" + std::string(1, '\0') + "000\n", 10 + kHead.size(),
     Verdict::kLoan1},
    {"NulFirstInALine", kHead + "MORTGAGE=1000\n" + std::string(1, '\0') + "\n", 14 + kHead.size(),
     Verdict::kBad},
    {"NulBeforeTheEqualSign", kHead + "MORTGAGE" + std::string(1, '\0') + "=1000\n",
     8 + kHead.size(), Verdict::kBad},
    {"EqualSign", kHead + "MORTGAGE=1000\n", 8 + kHead.size(), Verdict::kLoan1000},
    {"KeywordInMixedCase", kHead + "mortGAGE=1000\n", 4 + kHead.size(), Verdict::kLoan1000},
    {"WrongKeywordLetter", kHead + "MORTGAXE=1000\n", 6 + kHead.size(), Verdict::kBad},
    {"LongerWordOnAKeyword", "MORTGAGE=1000\nINTEREST=5\nMONTHSTOTAL=12\n", 31, Verdict::kLoan1000},
    {"RepeatedKeyword", kHead + "MORTGAGE=1000\nMONTHS=12\n", 19 + kHead.size(), Verdict::kBad},
    {"Digit", kHead + "MORTGAGE=1000\n", 11 + kHead.size(), Verdict::kLoan1000},
    {"ExponentMark", kHead + "MORTGAGE=1e3\n", 10 + kHead.size(), Verdict::kLoan1000},
    {"ExponentDigit", kHead + "MORTGAGE=1e+3\n", 12 + kHead.size(), Verdict::kLoan1000},
    {"DollarSign", kHead + "MORTGAGE= $ $1000\n", 12 + kHead.size(), Verdict::kLoan1000},
};

INSTANTIATE_TEST_SUITE_P(Attack, BlockEdge,
                         testing::Combine(testing::ValuesIn(kEdgeCases),
                                          testing::Values(std::size_t{65535}, std::size_t{65536},
                                                          std::size_t{131072})),
                         [](const testing::TestParamInfo<BlockEdge::ParamType>& info) {
                             return std::get<0>(info.param).name + "At" +
                                    std::to_string(std::get<1>(info.param));
                         });

// /dev/null reads as an empty file, which is fine: every amount is asked.
TEST(SpecialParameterFile, DevNullIsAnEmptyFile) {
    e2e::ScratchDir dir;
    e2e::Result r = e2e::Run({"/dev/null"}, "1000\n5\n12\n", dir.path().string());
    EXPECT_EQ(r.out,
              e2e::kBanner + "Mortgage Amount: $Annual Interest: Number of Months: " + kLoan1000);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// A named pipe whose writer sends the file in pieces, with a number, a
// keyword and a CR-LF torn in two and a Ctrl-Z as the very last byte.
// Each piece goes only once the program has taken the one before out of
// the pipe, so that every piece reaches it in a read of its own.
TEST(SpecialParameterFile, NamedPipeWrittenInPieces) {
    e2e::ScratchDir dir;
    const std::string fifo = dir / "loan.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A program that stops reading early must not kill the test.
    std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&fifo] {
        // Opening blocks until the program opens the other end.
        int fd = open(fifo.c_str(), O_WRONLY);
        if (fd < 0)
            return;
        for (const char* piece :
             {"MORTGAGE=10", "00\r", "\nINTER", "EST=5\r", "\nMONTHS=12", "\x1a"}) {
            if (write(fd, piece, std::char_traits<char>::length(piece)) < 0)
                break;
            // Wait until the pipe is empty again, or has no reader left.
            pollfd gone{fd, 0, 0};
            int left = 0;
            while (ioctl(fd, FIONREAD, &left) == 0 && left > 0 && poll(&gone, 1, 1) == 0) {
            }
            if (left > 0)
                break;
        }
        close(fd);
    });
    e2e::Result r = e2e::Run({"loan.txt"}, "", dir.path().string());
    writer.join();
    EXPECT_EQ(r.out, e2e::kBanner + kLoan1000);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// --- Standard input that cannot be read ------------------------------------

struct BrokenCase {
    std::string name;
    e2e::Stdin how;
};

class BrokenStdin : public testing::TestWithParam<BrokenCase> {};

// Input that cannot be read holds no answers: each amount is asked, each
// answer is empty, as at end of input.
TEST_P(BrokenStdin, ReadsAsEndOfInput) {
    e2e::ScratchDir dir;
    e2e::Options options;
    options.in = GetParam().how;
    e2e::Result r = e2e::Run({}, "", dir.path().string(), options);
    EXPECT_EQ(r.out, e2e::kBanner +
                         "Mortgage Amount: $Annual Interest: Number of Months: Monthly "
                         "Payment: $"
                         "\nERROR! - Can't compute with more than one parameter missing.\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Attack, BrokenStdin,
                         testing::Values(BrokenCase{"Directory", e2e::Stdin::kFolder},
                                         BrokenCase{"Closed", e2e::Stdin::kClosed},
                                         BrokenCase{"WriteOnly", e2e::Stdin::kWriteOnly}),
                         [](const testing::TestParamInfo<BrokenCase>& info) {
                             return info.param.name;
                         });

}  // namespace
