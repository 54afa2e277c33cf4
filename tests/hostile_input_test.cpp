// Hostile parameter files, run end to end: binary junk and a million
// lines.  Each run must end with its message and exit status, and must
// leave every file it was given exactly as it was.  Lines of any length
// are read under a memory cap in bounded_input_test, and output that
// cannot be written is in report_e2e_test.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>

#include "e2e.h"

namespace {

// The four result lines after the empty line.  The payment is
// 1000 * 0.01 / (1 - 1.01^-12) = 88.8487886783...
const std::string kResults =
    "\nMortgage Amount: $1000.00\nAnnual Interest: 12.00\nNumber of Months: 12.00\n"
    "Monthly Payment: $88.85 (computed)\n";

// A million comment lines, with the loan after them.
TEST(HostileFile, MillionCommentLinesAreSkipped) {
    std::string file;
    for (int i = 0; i < 1000000; ++i)
        file += "; notes on the loan, line after line\n";
    file += "MORTGAGE=1000\nINTEREST=12\nMONTHS=12\n";
    e2e::ScratchDir dir;
    dir.Write("big.txt", file);
    e2e::Result r = e2e::Run({"big.txt"}, "", dir.path().string());
    EXPECT_EQ(r.out, e2e::kBanner + kResults);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(dir.Read("big.txt") == file) << "the parameter file was changed";
}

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

}  // namespace
