// The parameter-file reader keeps only a few bytes of each line, yet its
// verdicts must be exactly those of judging every line whole.  This test
// holds it against the plain whole-line reader of whole_line_reader.h over
// many random files built from the pieces that matter: keywords, "=",
// blanks, "$", numbers, month names, comments, NUL, CR, LF and Ctrl-Z.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "homeloan.h"
#include "number_text.h"
#include "param_file.h"
#include "whole_line_reader.h"

namespace homeloan {
namespace {

using whole_line::WholeFile;

bool SameParams(const ParamSet& a, const ParamSet& b) {
    return std::memcmp(a.Value, b.Value, sizeof a.Value) == 0 &&
           std::memcmp(a.Spec, b.Spec, sizeof a.Spec) == 0;
}

std::string Escaped(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out;
}

// Random files from the pieces a reader must tell apart.
std::string RandomFile(std::mt19937_64& rng) {
    // clang-format off
    static const std::vector<std::string> pieces = {
        "MORTGAGE", "mortgage", "Interest", "MONTHS",  "months", "PAYMENT", "STARTMONTH",
        "startyear", "MORT",    "START",    "STARTM",  "MONTH",  "PAY",     "=",
        "=",         "=",       " ",        "  ",      "$",      "$ $",     "\t",
        "5",         "12",      "0",        "000",     "7.5",    ".",       ".5",
        "1e3",       "e",       "E-",       "+",       "-",      "1e999",   "1e-400",
        "inf",       "INFINITY", "nan",     "in",      "na",     "jan",     "Sep",
        "December",  "ju",      "ma",       "may",     ";",      "; note",  "\n",
        "\n",        "\n",      "\r\n",     "\r",      "\x1a",   std::string(1, '\0'),
        "x",         "12345678901234567890123", "0.0000000000000000000001",
        "9999999999999999999999e-3", ",",   "abc",       "-0",     "2024.5", "9007199254740991",
        "9007199254740992", "\xEF\xBB\xBF", "\xEF\xBB",
    };
    // clang-format on
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> count(0, 40);
    // Some files open with a byte-order mark, whole or cut short.
    std::string file;
    if (rng() % 8 == 0)
        file = std::string("\xEF\xBB\xBF").substr(0, 1 + rng() % 3);
    // Most lines start with a keyword, or the file would go bad at once.
    int n = count(rng);
    for (int i = 0; i < n; ++i) {
        if (rng() % 4 == 0)
            file += "\n" + pieces[rng() % 7] + "=";
        file += pieces[pick(rng)];
    }
    if (rng() % 3 == 0)
        file += "\x1a";
    return file;
}

TEST(ReaderAgainstWholeLines, RandomFilesGiveTheSameVerdictAndValues) {
    std::mt19937_64 rng(20261216);
    int bad = 0;
    int good = 0;
    for (int i = 0; i < 300000; ++i) {
        std::string file = RandomFile(rng);
        ParamSet want;
        bool want_ok = WholeFile(file, want);
        (want_ok ? good : bad) += 1;

        ParamSet whole;
        bool whole_ok = ReadParamBytes(file, whole);
        ASSERT_EQ(whole_ok, want_ok) << Escaped(file);
        // A bad line stops the reading, but the values taken before it
        // are thrown away by the run, so they are compared only for good
        // files.
        if (want_ok) {
            ASSERT_TRUE(SameParams(whole, want)) << Escaped(file);
        }

        ParamSet bytewise;
        LineReader reader;
        for (char c : file)
            FeedBytes(reader, std::string_view(&c, 1), bytewise);
        FinishBytes(reader, bytewise);
        ASSERT_EQ(!reader.bad, want_ok) << Escaped(file);
        if (want_ok) {
            ASSERT_TRUE(SameParams(bytewise, want)) << Escaped(file);
        }
    }
    // Both outcomes must be well represented for the comparison to mean much.
    EXPECT_GT(good, 10000);
    EXPECT_GT(bad, 30000);
}

// Lines far longer than any buffer, with the telling part at the end.
TEST(ReaderAgainstWholeLines, LongLines) {
    const std::string blanks(1 << 20, ' ');
    const std::string zeros(1 << 20, '0');
    const std::string files[] = {
        "MORTGAGE" + blanks + "=5\n",
        "MORTGAGE=" + blanks + "5\n",
        "MORTGAGE=5" + blanks + "\nMONTHS=7\n",
        "MORTGAGE=0." + zeros + "1e1048581\n",
        "MORTGAGE=1" + zeros + "e-1048576\n",
        "MORTGAGE=1e" + zeros + "7\n",
        "STARTMONTH=" + std::string(1 << 20, '$') + "feb\n",
        ";" + blanks + "\nPAYMENT=3\n",
        "MORTGAGEX" + blanks + "\n",
        "MONTHS" + blanks + "\x1a",
        "MONTHS=4" + blanks + "\r\r\n",
        blanks + "MONTHS=4\n",
    };
    for (const std::string& file : files) {
        ParamSet want;
        bool want_ok = WholeFile(file, want);
        ParamSet got;
        EXPECT_EQ(ReadParamBytes(file, got), want_ok) << Escaped(file.substr(0, 40));
        if (want_ok) {
            EXPECT_TRUE(SameParams(got, want)) << Escaped(file.substr(0, 40));
        }
    }
}

}  // namespace
}  // namespace homeloan
