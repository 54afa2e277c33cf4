// Hostile input end to end: parameter files whose telling bytes fall on the
// edges of the 64 KiB blocks the reader takes, and parameter files that are
// not plain files at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

// A named pipe whose writer sends the file in dribs, with a CR-LF torn in
// two and a Ctrl-Z as the very last byte.
TEST(SpecialParameterFile, NamedPipeWrittenInPieces) {
    e2e::ScratchDir dir;
    const std::string fifo = dir / "loan.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&fifo] {
        // Opening blocks until the program opens the other end.
        int fd = open(fifo.c_str(), O_WRONLY);
        if (fd < 0)
            return;
        for (const char* piece : {"MORTGAGE=1000\r", "\nINTEREST=5\r", "\nMONTHS=12", "\x1a"}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (write(fd, piece, std::char_traits<char>::length(piece)) < 0)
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

enum class BrokenInput { kDirectory, kClosed, kWriteOnly };

// Runs the program with standard input a folder, closed, or open for
// writing only, so that every read of it fails, and with an address-space
// limit of `limit` bytes when not 0.
e2e::Result RunBroken(const std::vector<std::string>& args, BrokenInput how, const std::string& cwd,
                      e2e::Stdout where, rlim_t limit = 0) {
    e2e::ScratchDir io;
    std::string out_path = io / "stdout";
    std::string err_path = io / "stderr";
    std::string scratch_in = io.Write("stdin", "");
    pid_t pid = fork();
    if (pid < 0)
        std::abort();
    if (pid == 0) {
        int out = open(where == e2e::Stdout::kDevFull ? "/dev/full" : out_path.c_str(),
                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || chdir(cwd.c_str()) != 0)
            _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        close(out);
        close(err);
        if (how == BrokenInput::kClosed) {
            close(0);
        } else {
            int in = how == BrokenInput::kDirectory ? open("/", O_RDONLY)
                                                    : open(scratch_in.c_str(), O_WRONLY);
            if (in < 0)
                _exit(127);
            dup2(in, 0);
            if (in != 0)
                close(in);
        }
        if (limit != 0) {
            rlimit as{limit, limit};
            if (setrlimit(RLIMIT_AS, &as) != 0)
                _exit(126);
        }
        e2e::ExecProgram(args);
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    e2e::Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = where == e2e::Stdout::kCapture ? e2e::ScratchDir::ReadFile(out_path) : "";
    r.err = e2e::ScratchDir::ReadFile(err_path);
    return r;
}

struct BrokenCase {
    std::string name;
    BrokenInput how;
};

class BrokenStdin : public testing::TestWithParam<BrokenCase> {};

// Input that cannot be read holds no answers: each amount is asked, each
// answer is empty, as at end of input.
TEST_P(BrokenStdin, ReadsAsEndOfInput) {
    e2e::ScratchDir dir;
    e2e::Result r = RunBroken({}, GetParam().how, dir.path().string(), e2e::Stdout::kCapture);
    EXPECT_EQ(r.out, e2e::kBanner +
                         "Mortgage Amount: $Annual Interest: Number of Months: Monthly "
                         "Payment: $"
                         "\nERROR! - Can't compute with more than one parameter missing.\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "");
}

// With the screen full as well, the user still learns that nothing showed.
TEST_P(BrokenStdin, OnAFullScreenSaysSo) {
    e2e::ScratchDir dir;
    e2e::Result r = RunBroken({}, GetParam().how, dir.path().string(), e2e::Stdout::kDevFull);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "homeloan: cannot write standard output\n");
}

INSTANTIATE_TEST_SUITE_P(Attack, BrokenStdin,
                         testing::Values(BrokenCase{"Directory", BrokenInput::kDirectory},
                                         BrokenCase{"Closed", BrokenInput::kClosed},
                                         BrokenCase{"WriteOnly", BrokenInput::kWriteOnly}),
                         [](const testing::TestParamInfo<BrokenCase>& info) {
                             return info.param.name;
                         });

// Out of memory on a full screen: both troubles are named.  The limit is
// found by trial: the lowest one under which the banner is printed and the
// long argument then finds no memory.
TEST(OutOfMemory, OnAFullScreenSaysBoth) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
#endif
    e2e::ScratchDir dir;
    dir.Write("loan.txt", kHead + "MORTGAGE=1000\n");
    const std::vector<std::string> args = {std::string(60000, 'a'), "loan.txt"};
    rlim_t found = 0;
    for (rlim_t kib = 1024; kib < 64 * 1024 && found == 0; kib += 4) {
        // The file gives all three amounts, so standard input is never read.
        e2e::Result r = RunBroken(args, BrokenInput::kWriteOnly, dir.path().string(),
                                  e2e::Stdout::kCapture, kib * 1024);
        if (r.status == 0)
            break;
        if (r.status == 2 && r.out == e2e::kBanner && r.err == "homeloan: out of memory\n")
            found = kib * 1024;
    }
    if (found == 0)
        GTEST_SKIP() << "no limit runs out of memory after the banner here";
    e2e::Result r =
        RunBroken(args, BrokenInput::kWriteOnly, dir.path().string(), e2e::Stdout::kDevFull, found);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("homeloan: out of memory\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("homeloan: cannot write standard output\n"), std::string::npos) << r.err;
}

}  // namespace
