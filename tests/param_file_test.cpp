// The parameter file reader, the month lookup and the prefix compare it
// rests on, and the calendar defaults.
#include "param_file.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "case_names.h"
#include "e2e.h"
#include "homeloan.h"
#include "param_set_helpers.h"
#include "whole_line_reader.h"

namespace homeloan {
namespace {

using namespace std::string_literals;

using testing_helpers::ExpectSame;
using testing_helpers::Given;

// ---------------------------------------------------------------------
// Prefix compare and month lookup

TEST(PrefixEqualNoCase, FoldsOnlyAsciiLetters) {
    EXPECT_TRUE(PrefixEqualNoCase("mortgage", "MORTGAGE", 8));
    EXPECT_TRUE(PrefixEqualNoCase("MoRtGaGe=5", "MORTGAGE", 8));
    EXPECT_TRUE(PrefixEqualNoCase("az", "AZ", 2));
    // Pairs that differ only in the 0x20 bit but are not letters, and
    // Latin-1 letters, which a locale-aware fold might join.
    EXPECT_FALSE(PrefixEqualNoCase("[", "{", 1));
    EXPECT_FALSE(PrefixEqualNoCase("@", "`", 1));
    EXPECT_FALSE(PrefixEqualNoCase("^", "~", 1));
    EXPECT_FALSE(PrefixEqualNoCase("\xe4", "\xc4", 1));
    EXPECT_FALSE(PrefixEqualNoCase("0", "\x10", 1));
}

TEST(PrefixEqualNoCase, StopsWhereAStringEnds) {
    // Two strings that end together before n characters are equal.
    EXPECT_TRUE(PrefixEqualNoCase("ab", "AB", 5));
    EXPECT_TRUE(PrefixEqualNoCase("", "", 3));
    // One that ends early matches nothing longer.
    EXPECT_FALSE(PrefixEqualNoCase("ab", "abc", 5));
    EXPECT_FALSE(PrefixEqualNoCase("abc", "ab", 5));
    EXPECT_FALSE(PrefixEqualNoCase("MORT", "MORTGAGE", 8));
    // Only the first n characters count.
    EXPECT_TRUE(PrefixEqualNoCase("MONTHSTOTAL", "MONTHS", 6));
    EXPECT_TRUE(PrefixEqualNoCase("abX", "ABy", 2));
    EXPECT_TRUE(PrefixEqualNoCase("x", "y", 0));
}

struct MonthCase {
    const char* text;
    int count;
    int want;
};

class MonthLookupTable : public testing::TestWithParam<MonthCase> {};

TEST_P(MonthLookupTable, FindsTheFirstNameByThreeLetters) {
    EXPECT_EQ(MonthLookup(GetParam().text, GetParam().count), GetParam().want)
        << '"' << GetParam().text << "\" over " << GetParam().count << " names";
}

INSTANTIATE_TEST_SUITE_P(
    Months, MonthLookupTable,
    testing::Values(MonthCase{"ma", 12, -1}, MonthCase{"MAR", 12, 2}, MonthCase{"mar", 12, 2},
                    MonthCase{"March", 12, 2}, MonthCase{"may", 12, 4}, MonthCase{"Jan", 12, 0},
                    MonthCase{"jun", 12, 5}, MonthCase{"JUL", 12, 6}, MonthCase{"Ju", 12, -1},
                    MonthCase{"oct", 12, 9}, MonthCase{"OCTOBER", 12, 9}, MonthCase{"Oc", 12, -1},
                    MonthCase{"sep", 12, 8}, MonthCase{"SEPT", 12, 8}, MonthCase{"Septober", 12, 8},
                    MonthCase{"dec", 12, 11}, MonthCase{"Dec", 11, -1}, MonthCase{"Nov", 11, 10},
                    MonthCase{"", 12, -1}, MonthCase{" jan", 12, -1}, MonthCase{"$jan", 12, -1},
                    MonthCase{"10", 12, -1}, MonthCase{"j\xe4n", 12, -1}),
    // The calendar has 12 names; only a shorter list is worth a mention.
    [](const testing::TestParamInfo<MonthCase>& info) {
        std::string name = case_names::CaseName(info.param.text, info.index);
        if (info.param.count != 12)
            name += "_in_" + std::to_string(info.param.count) + "_names";
        return name;
    });

// ---------------------------------------------------------------------
// Calendar defaults

// The clock gives the start month and year, left unflagged so that a file
// or an answer may still set them; the amounts stay at 0.
TEST(CalendarDefaults, EveryMonth) {
    for (int m = 0; m < 12; ++m) {
        std::tm t{};
        t.tm_mon = m;
        t.tm_year = 97;
        ParamSet p;
        SetCalendarDefaults(p, t);
        EXPECT_EQ(p.Value[kStartMonth], m);
        EXPECT_EQ(p.Value[kStartYear], 1997.0);
        EXPECT_EQ(p.Spec[kStartMonth], 0);
        EXPECT_EQ(p.Spec[kStartYear], 0);
        for (int s = 0; s < kAmountSlots; ++s)
            EXPECT_EQ(p.Value[s], 0.0);
    }
}

// ---------------------------------------------------------------------
// Keyword lines, comments and the text stream, as a table of file images

struct FileCase {
    const char* name;
    std::string bytes;
    bool ok;
    ParamSet want;  // the parameter set after the read, good or bad
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

const std::string kMark = "\xEF\xBB\xBF";
const std::string kLong200Comment = ";" + std::string(199, 'c') + "\n";
const std::string kPaymentPastColumn127 = ";" + std::string(130, ' ') + "PAYMENT=5\n";

const FileCase kFileCases[] = {
    // Keyword lines.
    {"LowerCaseKeyword", "mortgage=5\n", true, Given({{kAmount, 5}})},
    {"MixedCaseKeyword", "MoRtGaGe=5\n", true, Given({{kAmount, 5}})},
    {"BlankBeforeKeyword", " MORTGAGE=5\n", false, Given({})},
    {"TabBeforeKeyword", "\tMORTGAGE=5\n", false, Given({})},
    {"OnlyABlank", " \n", false, Given({})},
    {"OnlyATab", "\t\n", false, Given({})},
    {"CommaStopsTheNumber", "MORTGAGE=100,000\n", true, Given({{kAmount, 100}})},
    {"NoNumberIsZero", "MORTGAGE=abc\n", true, Given({{kAmount, 0}})},
    {"BlanksAndDollarSkipped", "PAYMENT = $ 699.21\n", true, Given({{kPayment, 699.21}})},
    {"TwoDollars", "PAYMENT=$$699.21\n", true, Given({{kPayment, 699.21}})},
    {"DollarsAndBlanksMixed", "PAYMENT= $ $$ 699.21\n", true, Given({{kPayment, 699.21}})},
    {"TabBeforeNumber", "INTEREST=\t7.5\n", true, Given({{kInterest, 7.5}})},
    {"TabBeforeMonth", "STARTMONTH=\tJune\n", false, Given({})},
    {"MonthSep", "STARTMONTH=sep\n", true, Given({{kStartMonth, 8}})},
    {"MonthSEPT", "STARTMONTH=SEPT\n", true, Given({{kStartMonth, 8}})},
    {"MonthDollarSeptember", "STARTMONTH=$September\n", true, Given({{kStartMonth, 8}})},
    {"MonthBlanksAndDollar", "startmonth = $ dec\n", true, Given({{kStartMonth, 11}})},
    {"MonthTwoLetters", "STARTMONTH=Ju\n", false, Given({})},
    {"MonthEmpty", "STARTMONTH=\n", false, Given({})},
    {"MonthNumber", "STARTMONTH=6\n", false, Given({})},
    {"EqualsAtTheEnd", "MORTGAGE 100000 =\n", true, Given({{kAmount, 0}})},
    {"NoEquals", "MORTGAGE 100000\n", false, Given({})},
    {"KeywordAlone", "MONTHS\n", false, Given({})},
    {"RepeatedKeyword", "MONTHS=360\nMONTHS=12\n", false, Given({{kMonths, 360}})},
    {"RepeatedInOtherCase", "MONTHS=360\nmonths=360\n", false, Given({{kMonths, 360}})},
    {"TrailingComment", "MONTHS=360 ; thirty years\n", true, Given({{kMonths, 360}})},
    {"LongerFirstWord", "MONTHSTOTAL=12\n", true, Given({{kMonths, 12}})},
    {"ShortFirstWord", "MORT=5\n", false, Given({})},
    {"UnknownWord", "LOAN=5\n", false, Given({})},
    {"OnlyEquals", "=5\n", false, Given({})},
    {"StartYear", "STARTYEAR=1998\n", true, Given({{kStartYear, 1998}})},
    // A start year is a whole number below 2^53 in magnitude, so that the
    // schedule can count it on; any other number makes the line bad.
    {"YearNegative", "STARTYEAR=-44\n", true, Given({{kStartYear, -44}})},
    {"YearZero", "STARTYEAR=0\n", true, Given({{kStartYear, 0}})},
    {"YearMinusZeroIsZero", "STARTYEAR=-0\n", true, Given({{kStartYear, 0}})},
    {"YearUnderflowingToMinusZero", "STARTYEAR=-1e-400\n", true, Given({{kStartYear, 0}})},
    {"YearNoNumberIsZero", "STARTYEAR=abc\n", true, Given({{kStartYear, 0}})},
    {"YearEmptyIsZero", "STARTYEAR=\n", true, Given({{kStartYear, 0}})},
    {"YearWholeWithPointAndExponent", "STARTYEAR=2.024000e3 AD\n", true,
     Given({{kStartYear, 2024}})},
    {"YearSixteenDigits", "STARTYEAR=1234567890123456\n", true,
     Given({{kStartYear, 1234567890123456}})},
    {"YearBelowTwoToThe53", "STARTYEAR=9007199254740991\n", true,
     Given({{kStartYear, 9007199254740991}})},
    {"YearAboveMinusTwoToThe53", "STARTYEAR=-9007199254740991\n", true,
     Given({{kStartYear, -9007199254740991}})},
    {"YearTwoToThe53", "STARTYEAR=9007199254740992\n", false, Given({})},
    {"YearMinusTwoToThe53", "STARTYEAR=-9007199254740992\n", false, Given({})},
    {"YearHuge", "STARTYEAR=1e300\n", false, Given({})},
    {"YearNotANumber", "STARTYEAR=nan\n", false, Given({})},
    {"YearInfinite", "STARTYEAR=inf\n", false, Given({})},
    {"YearMinusInfinity", "STARTYEAR=-inf\n", false, Given({})},
    {"YearWithAHalf", "STARTYEAR=2024.5\n", false, Given({})},
    {"YearMinusZeroPointFour", "STARTYEAR=-0.4\n", false, Given({})},
    {"YearTinyFraction", "STARTYEAR=1e-300\n", false, Given({})},
    {"YearFractionNearTwoToThe52", "STARTYEAR=4503599627370495.5\n", false, Given({})},
    {"BadYearStopsTheRead", "MONTHS=360\nSTARTYEAR=nan\nMORTGAGE=1\n", false,
     Given({{kMonths, 360}})},
    {"BadYearAtTheEndWithoutLineFeed", "MONTHS=360\nSTARTYEAR=1998.5", false,
     Given({{kMonths, 360}})},
    {"TypicalFile",
     "; loan for the house\nMORTGAGE = $100000\nINTEREST=7.5\nMONTHS=360\n"
     "STARTMONTH=June\nSTARTYEAR=1998\n",
     true,
     Given({{kAmount, 100000},
            {kInterest, 7.5},
            {kMonths, 360},
            {kStartMonth, 5},
            {kStartYear, 1998}})},
    {"AllFourAmounts", "PAYMENT=1\nMONTHS=2\nINTEREST=3\nMORTGAGE=4\n", true,
     Given({{kAmount, 4}, {kInterest, 3}, {kMonths, 2}, {kPayment, 1}})},

    // Comments, empty lines and the empty file.
    {"EmptyFile", "", true, Given({})},
    {"EmptyLine", "\n", true, Given({})},
    {"Comment", "; MORTGAGE=5\n", true, Given({})},
    {"OnlyCommentsAndEmptyLines", ";a\n\n;\n\n\n;MONTHS=1\n", true, Given({})},
    {"CommentAfterBlank", " ; note\n", false, Given({})},

    // The first bad line ends the read; later lines are never judged.
    {"BadLineStopsTheRead", "MORTGAGE=1\nBAD\nMONTHS=360\n", false, Given({{kAmount, 1}})},
    {"BadLineBeforeMonth", "x\nSTARTMONTH=oct\n", false, Given({})},

    // Text stream: CR-LF, lone CR, Ctrl-Z and the unterminated last line.
    {"CrLfLines", "MONTHS=360\r\nINTEREST=7.5\r\n", true,
     Given({{kMonths, 360}, {kInterest, 7.5}})},
    {"CrLfEmptyLine", "\r\nMONTHS=360\r\n\r\n", true, Given({{kMonths, 360}})},
    {"CrLfAfterMonth", "STARTMONTH=Oct\r\n", true, Given({{kStartMonth, 9}})},
    {"LoneCrStaysInTheLine", "MONTHS=360\rINTEREST=7.5\n", true, Given({{kMonths, 360}})},
    {"LoneCrInComment", ";note\rMONTHS=5\n", true, Given({})},
    {"LoneCrStartsALine", "\rMONTHS=360\n", false, Given({})},
    {"LoneCrAlone", "\r", false, Given({})},
    {"CrCrLf", "MONTHS=360\r\r\n", true, Given({{kMonths, 360}})},
    {"CtrlZLastByte", "MONTHS=360\n\x1a", true, Given({{kMonths, 360}})},
    {"CtrlZEndsUnterminatedLine", "MONTHS=360\x1a", true, Given({{kMonths, 360}})},
    {"CtrlZAfterCrLf", "MONTHS=360\r\n\x1a", true, Given({{kMonths, 360}})},
    {"CtrlZOnlyByte", "\x1a", true, Given({})},
    {"CtrlZNotLastIsALine", "MONTHS=360\n\x1a\n", false, Given({{kMonths, 360}})},
    {"CtrlZLineBeforeMore", "MORTGAGE=1\n\x1a\nINTEREST=2\n", false, Given({{kAmount, 1}})},
    {"TwoCtrlZ", "MONTHS=360\n\x1a\x1a", false, Given({{kMonths, 360}})},
    {"CtrlZThenText", "\x1aMONTHS=360\n", false, Given({})},
    {"LastLineWithoutLineFeed", "MORTGAGE=1\nMONTHS=360", true,
     Given({{kAmount, 1}, {kMonths, 360}})},
    {"BadLastLineWithoutLineFeed", "MORTGAGE=1\n ", false, Given({{kAmount, 1}})},
    {"MisspeltLastLineWithoutLineFeed", "MORTGAGE=1\nPAYMNET=5", false, Given({{kAmount, 1}})},
    {"CommentWithoutLineFeed", "MORTGAGE=1\n;", true, Given({{kAmount, 1}})},
    {"LastLineLoneCr", "MONTHS=360\r", true, Given({{kMonths, 360}})},
    {"MonthCutShortByTheEnd", "MONTHS=360\nSTARTMONTH=Ju", false, Given({{kMonths, 360}})},

    // A UTF-8 byte-order mark is dropped as the very first bytes of the
    // file, and only there.
    {"MarkBeforeKeyword", kMark + "MONTHS=360\n", true, Given({{kMonths, 360}})},
    {"MarkBeforeComment", kMark + "; loan\r\nMONTHS=360\r\n\x1a", true, Given({{kMonths, 360}})},
    {"MarkBeforeEmptyLine", kMark + "\nMONTHS=360\n", true, Given({{kMonths, 360}})},
    {"MarkAlone", kMark, true, Given({})},
    {"MarkAndCtrlZ", kMark + "\x1a", true, Given({})},
    {"MarkBeforeBlank", kMark + " MONTHS=360\n", false, Given({})},
    {"MarkTwice", kMark + kMark + "MONTHS=360\n", false, Given({})},
    {"MarkOnASecondLine", "MONTHS=360\n" + kMark + "MORTGAGE=1\n", false, Given({{kMonths, 360}})},
    {"MarkCutShort", kMark.substr(0, 2) + "MONTHS=360\n", false, Given({})},
    {"MarkCutShortByTheEnd", kMark.substr(0, 2), false, Given({})},
    {"MarkFirstByteThenLineFeed", kMark.substr(0, 1) + "\nMONTHS=360\n", false, Given({})},

    // Lines are judged whole, whatever their length.
    {"Comment127", ";" + std::string(126, 'c') + "\n", true, Given({})},
    {"Comment128", ";" + std::string(127, 'c') + "\n", true, Given({})},
    {"Comment200", kLong200Comment, true, Given({})},
    {"PaymentInLongComment", kPaymentPastColumn127, true, Given({})},
    {"PaymentInLongCommentThenMore", kPaymentPastColumn127 + "MONTHS=360\n", true,
     Given({{kMonths, 360}})},
    {"KeywordPastColumn127InBadLine", std::string(127, 'x') + "MONTHS=5\n", false, Given({})},
    {"ValueAfterManyBlanks", "MORTGAGE=" + std::string(300, ' ') + "5\n", true,
     Given({{kAmount, 5}})},
    {"ValueAfterManyDollars", "PAYMENT=" + std::string(200, '$') + "9\n", true,
     Given({{kPayment, 9}})},
    {"LongTrailingComment", "MONTHS=360 ;" + std::string(300, 'c') + "\n", true,
     Given({{kMonths, 360}})},
    {"EqualsPastColumn127", "MORTGAGE" + std::string(200, ' ') + "=7\n", true,
     Given({{kAmount, 7}})},
    {"MegabyteComment", ";" + std::string(1 << 20, 'c') + "\nMONTHS=360", true,
     Given({{kMonths, 360}})},

    // A NUL byte is a character like any other for the line structure.
    {"NulAfterNumber", "MONTHS=360\0junk\n"s, true, Given({{kMonths, 360}})},
    {"NulInComment", ";\0\nMONTHS=1\n"s, true, Given({{kMonths, 1}})},
    {"NulLineIsNotEmpty", "\0\n"s, false, Given({})},
};

class FileTable : public testing::TestWithParam<FileCase> {};

TEST_P(FileTable, ReadParamBytes) {
    const FileCase& c = GetParam();
    ParamSet p;
    EXPECT_EQ(ReadParamBytes(c.bytes, p), c.ok);
    ExpectSame(p, c.want);
}

// The same image fed a byte at a time must give the same result: a line
// end or a Ctrl-Z split across two reads may not change anything.
TEST_P(FileTable, FedOneByteAtATime) {
    const FileCase& c = GetParam();
    ParamSet p;
    LineReader reader;
    for (char ch : c.bytes)
        FeedBytes(reader, std::string_view(&ch, 1), p);
    FinishBytes(reader, p);
    EXPECT_EQ(!reader.bad, c.ok);
    ExpectSame(p, c.want);
}

// The same image as a real file, read by the reader the program uses,
// which ends the last line at the end of the file in a step of its own.
TEST_P(FileTable, ReadParamFile) {
    const FileCase& c = GetParam();
    e2e::ScratchDir dir;
    const std::string path = dir.Write("loan.txt", c.bytes);
    ParamSet p;
    EXPECT_EQ(ReadParamFile(path, p), c.ok ? FileStatus::kOk : FileStatus::kBadLine);
    ExpectSame(p, c.want);
}

// The plain whole-line reader that the reference test and the fuzzer
// trust must itself give every verdict and value of the table.
TEST_P(FileTable, WholeLineReaderAgrees) {
    const FileCase& c = GetParam();
    ParamSet p;
    EXPECT_EQ(whole_line::WholeFile(c.bytes, p), c.ok);
    ExpectSame(p, c.want);
}

INSTANTIATE_TEST_SUITE_P(Lines, FileTable, testing::ValuesIn(kFileCases),
                         [](const testing::TestParamInfo<FileCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------
// JudgeLine on single lines

TEST(JudgeLine, EmptyLineOnlyWhenTerminated) {
    ParamSet p;
    EXPECT_TRUE(JudgeLine("", true, p));
    ExpectSame(p, ParamSet{});
}

TEST(JudgeLine, KeywordsAreTriedInSlotOrder) {
    // STARTMONTH and STARTYEAR share a prefix; each must land in its slot.
    ParamSet p;
    EXPECT_TRUE(JudgeLine("STARTYEAR=2001", true, p));
    EXPECT_TRUE(JudgeLine("STARTMONTH=feb", true, p));
    ExpectSame(p, Given({{kStartMonth, 1}, {kStartYear, 2001}}));
}

TEST(JudgeLine, RepeatedKeywordKeepsTheFirstValue) {
    ParamSet p;
    EXPECT_TRUE(JudgeLine("PAYMENT=100", true, p));
    EXPECT_FALSE(JudgeLine("PAYMENT=200", true, p));
    EXPECT_EQ(p.Value[kPayment], 100.0);
}

// A line is text, and a NUL ends text: nothing after it is seen.  Yet a
// line that starts with a NUL is still a line, neither empty nor a comment.
// The whole-line reader the reference test trusts must agree.
TEST(JudgeLine, NulEndsWhatTheLineSays) {
    const FileCase lines[] = {
        {"OnlyNul", "\0"s, false, Given({})},
        {"ThreeNuls", "\0\0\0"s, false, Given({})},
        {"ManyNuls", std::string(300, '\0'), false, Given({})},
        {"NulBeforeEquals", "MONTHS\0=5"s, false, Given({})},
        {"NulAfterEquals", "MONTHS=\0"s, true, Given({{kMonths, 0}})},
        {"NulBeforeDigits", "MONTHS=\0"s + "5", true, Given({{kMonths, 0}})},
        {"NulAfterDollars", "PAYMENT=$$\0"s, true, Given({{kPayment, 0}})},
        {"NulBeforeMonth", "STARTMONTH=\0jan"s, false, Given({})},
        {"NulInMonth", "STARTMONTH=ja\0n"s, false, Given({})},
        {"NulAfterMonth", "STARTMONTH=jan\0x"s, true, Given({{kStartMonth, 0}})},
        {"NulBeforeSemicolon", "\0;"s, false, Given({})},
        {"NulInComment", ";\0"s, true, Given({})},
    };
    for (const FileCase& c : lines) {
        for (bool terminated : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (terminated ? " with a line feed" : " at the end"));
            ParamSet p;
            EXPECT_EQ(JudgeLine(c.bytes, terminated, p), c.ok);
            ExpectSame(p, c.want);
            ParamSet q;
            EXPECT_EQ(ReadParamBytes(c.bytes + (terminated ? "\n" : ""), q), c.ok);
            ExpectSame(q, c.want);
            ParamSet w;
            EXPECT_EQ(whole_line::WholeLine(c.bytes, terminated, w), c.ok);
            ExpectSame(w, c.want);
        }
    }
}

// ---------------------------------------------------------------------
// Reading real files

// A comment line that fills a 64 KiB read block but for its last byte.
std::string BlockHead() {
    std::string head(65535, 'x');
    head.front() = ';';
    head.back() = '\n';
    return head;
}

TEST(ReadParamFile, CrLfSplitAcrossReadBlocks) {
    // The file is read in blocks of 64 KiB; put the CR of an otherwise
    // empty CR-LF line on the last byte of the first block.
    std::string head = BlockHead();
    ASSERT_EQ(head.size(), 65535u);
    e2e::ScratchDir dir;
    std::string path = dir.Write("loan.txt", head + "\r\nMONTHS=360\n");
    ParamSet p;
    EXPECT_EQ(ReadParamFile(path, p), FileStatus::kOk);
    ExpectSame(p, Given({{kMonths, 360}}));
}

TEST(ReadParamFile, CtrlZAtTheEndOfABlockIsNotTheEndOfTheFile) {
    std::string head = BlockHead();
    e2e::ScratchDir dir;
    std::string path = dir.Write("loan.txt", head + "\x1a\nMONTHS=360\n");
    ParamSet p;
    EXPECT_EQ(ReadParamFile(path, p), FileStatus::kBadLine);
    EXPECT_EQ(p.Spec[kMonths], 0);
}

// The last line has no line feed, so it is judged only once the file ends.
TEST(ReadParamFile, LongCommentAcrossBlocksHidesItsPayment) {
    std::string bytes = "MORTGAGE=1\n;";
    bytes.append(70000, ' ');
    bytes.append("PAYMENT=5");
    bytes.append(70000, ' ');
    bytes.append("\nMONTHS=360");
    e2e::ScratchDir dir;
    std::string path = dir.Write("loan.txt", bytes);
    ParamSet p;
    EXPECT_EQ(ReadParamFile(path, p), FileStatus::kOk);
    ExpectSame(p, Given({{kAmount, 1}, {kMonths, 360}}));
}

// Root may read any file whatever its mode.  For as long as this lives,
// the process lacks the two capabilities that allow that, so a file
// without read permission is closed to it as to anyone else.  They stay
// permitted, so the next test in the same process has them back.
class NoFileOverride {
  public:
    NoFileOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH));
        lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~NoFileOverride() {
        if (lowered_)
            static_cast<void>(syscall(SYS_capset, &header_, saved_));
    }
    NoFileOverride(const NoFileOverride&) = delete;
    NoFileOverride& operator=(const NoFileOverride&) = delete;

  private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

// Files that cannot be opened, or open and then cannot be read; none may
// pass for an empty file.  Each is named from a fresh scratch folder.
struct UnopenableCase {
    const char* name;
    std::string (*make)(const e2e::ScratchDir& dir);
};

void PrintTo(const UnopenableCase& c, std::ostream* os) { *os << c.name; }

const UnopenableCase kUnopenableCases[] = {
    {"MissingFile", [](const e2e::ScratchDir& dir) { return dir / "absent.txt"; }},
    {"Folder", [](const e2e::ScratchDir& dir) { return dir.path().string(); }},
    {"FolderAsDot", [](const e2e::ScratchDir& dir) { return dir / "."; }},
    // This process's memory opens fine, and reading it from address 0
    // fails with an I/O error.
    {"ProcSelfMem", [](const e2e::ScratchDir&) { return std::string("/proc/self/mem"); }},
    {"NoReadPermission",
     [](const e2e::ScratchDir& dir) {
         std::string path = dir.Write("secret.txt", "MONTHS=360\n");
         EXPECT_EQ(chmod(path.c_str(), 0), 0);
         return path;
     }},
};

class Unopenable : public testing::TestWithParam<UnopenableCase> {};

TEST_P(Unopenable, ReadsNothingAndIsNamedAsGiven) {
    e2e::ScratchDir dir;
    const std::string name = GetParam().make(dir);
    NoFileOverride no_override;
    ParamSet p;
    EXPECT_EQ(ReadParamFile(name, p), FileStatus::kCannotOpen);
    ExpectSame(p, ParamSet{});

    ParamSet q;
    RunState run;
    std::ostringstream out;
    EXPECT_EQ(ReadParameterFile(name, q, run, out), 2);
    EXPECT_EQ(out.str(), "\nERROR! - Cannot open \"" + name + "\".\n");
    ExpectSame(q, ParamSet{});
}

INSTANTIATE_TEST_SUITE_P(Files, Unopenable, testing::ValuesIn(kUnopenableCases),
                         [](const testing::TestParamInfo<UnopenableCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------
// Messages and statuses

TEST(ReadParameterFile, GoodFileSaysNothing) {
    e2e::ScratchDir dir;
    std::string path = dir.Write("loan.txt", "MORTGAGE=100000\nINTEREST=7.5\nMONTHS=360\n");
    ParamSet p;
    RunState run;
    run.Schedule = kScheduleWanted;
    std::ostringstream out;
    EXPECT_EQ(ReadParameterFile(path, p, run, out), 0);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(run.Schedule, kScheduleWanted);
    ExpectSame(p, Given({{kAmount, 100000}, {kInterest, 7.5}, {kMonths, 360}}));
}

TEST(ReadParameterFile, BadLineStopsWithStatus2) {
    e2e::ScratchDir dir;
    std::string path = dir.Write("loan.txt", "MORTGAGE=1\nMORTGAGE=2\nMONTHS=3\n");
    ParamSet p;
    RunState run;
    std::ostringstream out;
    EXPECT_EQ(ReadParameterFile(path, p, run, out), 2);
    EXPECT_EQ(out.str(), "\nERROR! - Invalid syntax in source file \"" + path + "\".\n");
    EXPECT_EQ(run.Schedule, kStop);
}

}  // namespace
}  // namespace homeloan
