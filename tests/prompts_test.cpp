// The console dialogue: typed answers, the amount prompts and the start
// date, over string streams.
#include "prompts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "homeloan.h"
#include "param_set_helpers.h"

namespace homeloan {
namespace {

using testing_helpers::ExpectSame;
using testing_helpers::Given;

// Drains what the stream still holds, so a test can prove how far the dialogue read. The text is
// consumed, so call this after the code under test has finished with the stream. The iterators
// take characters straight from the buffer, so white space and line ends come back too.
std::string Rest(std::istream& in) {
    in.clear();
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The prompts run together because the typed answers and their line ends go through the input
// stream and never reach the output.
const std::string kAllPrompts =
    "Mortgage Amount: $Annual Interest: Number of Months: Monthly Payment: $";
// What is printed when the first three answers settle the matter and the payment is not asked.
const std::string kThreePrompts = "Mortgage Amount: $Annual Interest: Number of Months: ";
// Goes with status 3. The leading line feed ends the line on which the last prompt was left
// standing.
const std::string kTooMany = "\nERROR! - Can't compute with more than one parameter missing.\n";
// Goes with status 0: this is a warning, and the run carries on.
const std::string kAllFour =
    "\nWARNING - All parameters have been specified.  Recomputing payment.\n";

// ---------------------------------------------------------------------
// One typed answer

struct AnswerCase {
    // Raw bytes as typed, line ends included. An empty string holds no answer at all, while a lone
    // line feed holds one empty answer.
    std::string input;
    std::vector<std::string> answers;  // the answers read before end of input
};

// An answer is kept only as its length, its first three characters and
// its number; the texts below say what those must be.
void ExpectAnswer(const Answer& got, const std::string& want, const std::string& context) {
    // The length is checked against the whole expected text, so a long answer cannot pass on its
    // first three characters alone. For an answer shorter than three, substr returns just what
    // there is.
    EXPECT_EQ(got.length, want.size()) << context;
    EXPECT_EQ(std::string(got.Head()), want.substr(0, 3)) << context;
}

TEST(ReadAnswer, LineEnds) {
    // A CR is dropped only directly before a line feed: "abc\r\rdef\r\n" loses its last CR and
    // keeps the two in the middle, giving a length of 8.
    const AnswerCase cases[] = {
        {"abc\n", {"abc"}},
        {"abc\r\n", {"abc"}},
        {"abc\rdef\n", {"abc\rdef"}},
        {"abc\r\rdef\r\n", {"abc\r\rdef"}},
        {"abc", {"abc"}},
        {"abc\r", {"abc\r"}},  // no line feed follows, so the CR stays
        {"\n", {""}},
        {"\r\n", {""}},
        {"\r", {"\r"}},
        {"\ra\n", {"\ra"}},
        {"one\ntwo\r\nthree", {"one", "two", "three"}},
        {"\n\n", {"", ""}},
        {"  \t \n", {"  \t "}},
        {"", {}},
        // A Ctrl-Z that is the last byte ends the input; anywhere else it
        // is a character.
        {"\x1a", {}},
        {"abc\x1a", {"abc"}},
        {"abc\n\x1a", {"abc"}},
        {"\x1a\n", {"\x1a"}},
        {"a\x1a\x1a", {"a\x1a"}},
        {"\x1a\x1a\n", {"\x1a\x1a"}},
        {"ab\r\x1a", {"ab\r"}},
        {"ab\x1a\r\n", {"ab\x1a"}},
        {"\x1a\r", {"\x1a\r"}},
    };
    for (const AnswerCase& c : cases) {
        std::istringstream in(c.input);
        std::vector<std::string> got_heads;
        // One object serves every read of a case, so a length left over from the answer before
        // would show up in the checks after end of input.
        Answer answer;
        std::size_t n = 0;
        while (ReadAnswer(in, answer)) {
            // Guards the index into the expected answers, and also stops the loop should the
            // reader never report end of input. PrintToString escapes control characters, which
            // keeps a failure message readable.
            ASSERT_LT(n, c.answers.size()) << testing::PrintToString(c.input);
            ExpectAnswer(answer, c.answers[n], testing::PrintToString(c.input));
            ++n;
        }
        // Catches too few answers; the assertion in the loop catches too many.
        EXPECT_EQ(n, c.answers.size()) << testing::PrintToString(c.input);
        EXPECT_EQ(answer.length, 0u) << "after end of input";
        // End of input stays end of input.
        EXPECT_FALSE(ReadAnswer(in, answer));
        // A failed read must leave an empty answer behind, also when it is repeated.
        EXPECT_EQ(answer.length, 0u);
    }
}

TEST(ReadAnswer, NumberIsReadFromTheWholeAnswer) {
    // The two long inputs need all their digits. A 1 with 400 zeros is 1e400, beyond a double,
    // hence infinity. In the other, the 1 stands at decimal place 401, so the value is 1e-401 *
    // 1e405 = 1e4; a reader that cut the text short would lose the exponent.
    const std::pair<std::string, double> cases[] = {
        {"699.21\n", 699.21},
        {"  \t1e3 dollars\n", 1000.0},
        {"1e\n", 1.0},
        {"$5\n", 0.0},
        {"\r42\n", 42.0},  // a leading CR is white space to the number
        {"12\x1a", 12.0},
        // The digits of a long answer all count towards the exponent.
        {"1" + std::string(400, '0') + "\n", std::numeric_limits<double>::infinity()},
        {"0." + std::string(400, '0') + "1e405\n", 1e4},
    };
    for (const auto& [input, want] : cases) {
        std::istringstream in(input);
        Answer answer;
        ASSERT_TRUE(ReadAnswer(in, answer)) << testing::PrintToString(input);
        // Exact comparison is intended, and it also works for infinity, which equals itself.
        EXPECT_EQ(answer.number, want) << testing::PrintToString(input);
    }
}

TEST(ReadAnswer, MegabyteAnswerIsOneAnswer) {
    // 1 << 20 is 1048576 characters, and the length must come back as exactly that.
    std::string big(1 << 20, 'x');
    std::istringstream in(big + "\r\nnext\n");
    Answer answer;
    ASSERT_TRUE(ReadAnswer(in, answer));
    ExpectAnswer(answer, big, "megabyte");
    // Reading "next" here proves that the long line was consumed to its end, CR-LF included, with
    // no remainder returned as a second answer.
    ASSERT_TRUE(ReadAnswer(in, answer));
    ExpectAnswer(answer, "next", "after the megabyte");
}

// ---------------------------------------------------------------------
// Completing the amounts

struct AmountCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    ParamSet before;
    std::string input;
    std::string out;
    // 0 when at most one amount is missing, 3 when more are.
    int status;
    // Compared slot by slot, flags as well as values, so a slot changed by mistake fails the case.
    ParamSet after;
    std::string left;  // input the dialogue must not have touched
};

// GoogleTest finds this by argument-dependent lookup; otherwise it would print the struct as raw
// bytes.
void PrintTo(const AmountCase& c, std::ostream* os) { *os << c.name; }

// Built at start-up from the prompt strings above, so those must stay defined before it. An answer
// counts as given unless it is empty, even if it holds no number: blanks store 0 and set the flag.
// In CrInsideAnAnswerStays the first line is a single answer read as 100000, so 360 moves up to
// the interest and 699.21 to the months.
const AmountCase kAmountCases[] = {
    {"PaymentNotAskedOnceThreeAreKnown", Given({}), "100000\n7.5\n360\n699.21\n",
     "Mortgage Amount: $Annual Interest: Number of Months: ", 0,
     Given({{kAmount, 100000}, {kInterest, 7.5}, {kMonths, 360}}), "699.21\n"},
    {"EmptyAmountAnswerPicksTheAmount", Given({}), "\n7.5\n360\n699.21\n", kAllPrompts, 0,
     Given({{kInterest, 7.5}, {kMonths, 360}, {kPayment, 699.21}}), ""},
    {"TwoEmptyAnswers", Given({}), "\n\n360\n699.21\nmore\n", kAllPrompts + kTooMany, 3,
     Given({{kMonths, 360}, {kPayment, 699.21}}), "more\n"},
    {"BlanksAreNotEmpty", Given({}), "   \n7.5\n360\n", kThreePrompts, 0,
     Given({{kAmount, 0}, {kInterest, 7.5}, {kMonths, 360}}), ""},
    {"TabIsNotEmpty", Given({}), "\t5\n7.5\n360\n", kThreePrompts, 0,
     Given({{kAmount, 5}, {kInterest, 7.5}, {kMonths, 360}}), ""},
    {"DollarIsNotSkipped", Given({}), "$100000\n7.5\n360\n", kThreePrompts, 0,
     Given({{kAmount, 0}, {kInterest, 7.5}, {kMonths, 360}}), ""},
    {"TextAfterTheNumberIgnored", Given({}), "1e3 dollars\n7.5%\n360 months\n", kThreePrompts, 0,
     Given({{kAmount, 1000}, {kInterest, 7.5}, {kMonths, 360}}), ""},
    {"CrLfAnswers", Given({}), "100000\r\n7.5\r\n360\r\n", kThreePrompts, 0,
     Given({{kAmount, 100000}, {kInterest, 7.5}, {kMonths, 360}}), ""},
    {"CrLfAloneIsEmpty", Given({}), "\r\n7.5\r\n360\r\n699.21\r\n", kAllPrompts, 0,
     Given({{kInterest, 7.5}, {kMonths, 360}, {kPayment, 699.21}}), ""},
    // A lone CR is kept, and an answer that starts with one is empty.
    {"LeadingCrIsEmpty", Given({}), "\r100000\n7.5\n360\n699.21\n", kAllPrompts, 0,
     Given({{kInterest, 7.5}, {kMonths, 360}, {kPayment, 699.21}}), ""},
    {"CrInsideAnAnswerStays", Given({}), "100000\r7.5\n360\n699.21\n", kThreePrompts, 0,
     Given({{kAmount, 100000}, {kInterest, 360}, {kMonths, 699.21}}), ""},
    {"EndOfInputAtOnce", Given({}), "", kAllPrompts + kTooMany, 3, Given({}), ""},
    {"EndOfInputAfterOneAnswer", Given({}), "100000\n", kAllPrompts + kTooMany, 3,
     Given({{kAmount, 100000}}), ""},
    {"EndOfInputAfterUnterminatedAnswer", Given({}), "100000\n7.5", kAllPrompts + kTooMany, 3,
     Given({{kAmount, 100000}, {kInterest, 7.5}}), ""},
    {"UnterminatedLastAnswerCounts", Given({}), "100000\n7.5\n360", kThreePrompts, 0,
     Given({{kAmount, 100000}, {kInterest, 7.5}, {kMonths, 360}}), ""},
    {"EndOfInputWithTwoFromTheFile", Given({{kAmount, 1}, {kInterest, 2}}), "",
     "Number of Months: Monthly Payment: $" + kTooMany, 3, Given({{kAmount, 1}, {kInterest, 2}}),
     ""},
    {"OnlyTheMissingAreAsked", Given({{kAmount, 1}, {kPayment, 4}}), "\n3\nrest\n",
     "Annual Interest: Number of Months: ", 0, Given({{kAmount, 1}, {kMonths, 3}, {kPayment, 4}}),
     "rest\n"},
    {"ThreeKnownAsksNothing", Given({{kAmount, 1}, {kInterest, 2}, {kPayment, 4}}), "5\n", "", 0,
     Given({{kAmount, 1}, {kInterest, 2}, {kPayment, 4}}), "5\n"},
    {"AllFourWarnsAndRecomputesPayment",
     Given({{kAmount, 100000}, {kInterest, 7.5}, {kMonths, 360}, {kPayment, 1}}), "5\n", kAllFour,
     0,
     [] {
         // Given sets value and flag together, so a payment that keeps its value 1 with its flag
         // cleared has to be put together by hand.
         ParamSet p = Given({{kAmount, 100000}, {kInterest, 7.5}, {kMonths, 360}});
         p.Value[kPayment] = 1;  // kept until the solver overwrites it
         return p;
     }(),
     "5\n"},
    // The start-date slots play no part in the count.
    {"DateSlotsDoNotCount", Given({{kAmount, 1}, {kStartMonth, 2}, {kStartYear, 1999}}), "",
     "Annual Interest: Number of Months: Monthly Payment: $" + kTooMany, 3,
     Given({{kAmount, 1}, {kStartMonth, 2}, {kStartYear, 1999}}), ""},
};

class AmountTable : public testing::TestWithParam<AmountCase> {};

TEST_P(AmountTable, CompleteAmounts) {
    const AmountCase& c = GetParam();
    // A copy, because the case is const and the dialogue changes the set in place.
    ParamSet p = c.before;
    std::istringstream in(c.input);
    std::ostringstream out;
    EXPECT_EQ(CompleteAmounts(p, in, out), c.status);
    EXPECT_EQ(out.str(), c.out);
    ExpectSame(p, c.after);
    // Input left over shows that nothing was read beyond the last answer needed.
    EXPECT_EQ(Rest(in), c.left);
}

INSTANTIATE_TEST_SUITE_P(Answers, AmountTable, testing::ValuesIn(kAmountCases),
                         [](const testing::TestParamInfo<AmountCase>& info) {
                             // Names each test after its case instead of its index, so a failure
                             // can be found in the table and run alone.
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------
// Each prompt is flushed before its answer is read

// Holds written text back until the stream is flushed, like a terminal
// behind a buffer; `screen` is what the user can see.
class HeldBackOutput : public std::streambuf {
  public:
    std::string screen;

  protected:
    // No put area is ever set, so each character written singly arrives here.
    int_type overflow(int_type ch) override {
        if (!traits_type::eq_int_type(ch, traits_type::eof()))
            held_.push_back(traits_type::to_char_type(ch));
        // Returning eof would report a failed write and put the stream in a bad state; not_eof
        // gives some other value even when ch is eof.
        return traits_type::not_eof(ch);
    }
    // Takes whole strings at once. They must be held back just like single characters, or a
    // missing flush would go unnoticed.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        held_.append(s, static_cast<std::size_t>(n));
        return n;
    }
    // Reached through the stream's flush, and the only place where text moves to the screen.
    // Returning 0 reports success.
    int sync() override {
        screen += held_;
        held_.clear();
        return 0;
    }

  private:
    std::string held_;
};

// Hands out its text one character at a time and, whenever a new answer
// starts, notes what was on the screen at that moment.
class WatchingInput : public std::streambuf {
  public:
    // Only a reference to the screen is kept, so the output buffer must outlive this object.
    WatchingInput(std::string text, const HeldBackOutput& screen)
        : text_(std::move(text)), screen_(screen) {}
    std::vector<std::string> seen;  // the screen when each answer began

  protected:
    // Called only once the character handed out last has been taken.
    int_type underflow() override {
        // The get area holds one character, so being called again means that character was taken.
        // Its position is settled first because NoteStart relies on both pos_ and at_start_.
        if (handed_) {
            at_start_ = text_[pos_] == '\n';
            ++pos_;
            handed_ = false;
        }
        // Comes before the end check, so an answer that begins at end of input is noted as well.
        NoteStart();
        if (pos_ >= text_.size())
            return traits_type::eof();
        ch_ = text_[pos_];
        // A window of one character forces the next read back through underflow; a larger one
        // would hide when an answer starts.
        setg(&ch_, &ch_, &ch_ + 1);
        handed_ = true;
        return traits_type::to_int_type(ch_);
    }

  private:
    void NoteStart() {
        // At end of input pos_ no longer moves and repeated reads arrive here again; comparing
        // with noted_ records that start once.
        if (at_start_ && noted_ != pos_) {
            seen.push_back(screen_.screen);
            noted_ = pos_;
        }
    }
    std::string text_;
    const HeldBackOutput& screen_;
    std::size_t pos_ = 0;
    // No real position has this value, so the start at position 0 still counts as not noted.
    std::size_t noted_ = static_cast<std::size_t>(-1);
    bool at_start_ = true;
    bool handed_ = false;
    // The get area points at this member, so it has to outlive the call to underflow.
    char ch_ = 0;
};

TEST(Prompts, EachPromptIsOnScreenBeforeItsAnswerIsRead) {
    HeldBackOutput screen;
    std::ostream out(&screen);
    // The empty first answer leaves the amount open, which makes the dialogue ask for the payment
    // too: four amounts and two date answers, six starts in all.
    WatchingInput keys("\n7.5\n360\n699.21\njun\n1998\n", screen);
    // The stream is not tied to the output, so reading from it flushes nothing; a prompt reaches
    // the screen only if the dialogue flushes it.
    std::istream in(&keys);
    ParamSet p;
    EXPECT_EQ(CompleteAmounts(p, in, out), 0);
    AskStartDate(p, in, out);
    // Must hold before seen is indexed. It also fails if anything looks past the final line feed,
    // since that would note a seventh start.
    ASSERT_EQ(keys.seen.size(), 6u);
    EXPECT_EQ(keys.seen[0], "Mortgage Amount: $");
    EXPECT_EQ(keys.seen[1], "Mortgage Amount: $Annual Interest: ");
    EXPECT_EQ(keys.seen[2], "Mortgage Amount: $Annual Interest: Number of Months: ");
    EXPECT_EQ(keys.seen[3], kAllPrompts);
    EXPECT_EQ(keys.seen[4], kAllPrompts + "Start Month : ");
    EXPECT_EQ(keys.seen[5], kAllPrompts + "Start Month : Start Year: ");
}

// ---------------------------------------------------------------------
// The start date

TEST(StartDateWanted, OnlyWithAScheduleAndAMissingDate) {
    struct Case {
        int schedule;
        int month_given;
        int year_given;
        bool want;
    };
    // One missing half of the date is enough to ask, but only when a schedule is wanted; kStop
    // gives false even with both halves missing.
    const Case cases[] = {
        {kScheduleWanted, 0, 0, true}, {kScheduleWanted, 1, 0, true},
        {kScheduleWanted, 0, 1, true}, {kScheduleWanted, 1, 1, false},
        {kNoSchedule, 0, 0, false},    {kNoSchedule, 1, 0, false},
        {kStop, 0, 0, false},          {kStop, 0, 1, false},
    };
    for (const Case& c : cases) {
        ParamSet p;
        p.Spec[kStartMonth] = c.month_given;
        p.Spec[kStartYear] = c.year_given;
        RunState run;
        run.Schedule = c.schedule;
        EXPECT_EQ(StartDateWanted(p, run), c.want) << "schedule " << c.schedule << ", month "
                                                   << c.month_given << ", year " << c.year_given;
    }
}

struct DateCase {
    std::string input;
    std::string out;
    double month;  // what the slots hold afterwards; they start at 3 and 2020
    double year;
    // After an unusable month the year line must still be here, unread.
    std::string left;
};

TEST(AskStartDate, Answers) {
    const std::string both = "Start Month : Start Year: ";
    const std::string month_only = "Start Month : ";
    // Months count from 0, so "oct" gives 9 and "december" 11. Case and letters after the third do
    // not matter, but "Oc" is too short and " jan" starts with a blank. Years are stored as typed:
    // 98 stays 98. A year line starting with a CR is read as a number, whereas the amount prompts
    // treat such an answer as empty.
    const DateCase cases[] = {
        {"oct\n1999\n", both, 9, 1999, ""},
        {"OCTOBER\n98\n", both, 9, 98, ""},
        {"Oc\n1999\n", month_only, 3, 2020, "1999\n"},  // the year is not asked
        {"\n1999\n", month_only, 3, 2020, "1999\n"},
        {"\r\n1999\n", month_only, 3, 2020, "1999\n"},
        {" jan\n1999\n", month_only, 3, 2020, "1999\n"},
        {"10\n1999\n", month_only, 3, 2020, "1999\n"},
        {"", month_only, 3, 2020, ""},
        {"Oct\r\n2001\r\n", both, 9, 2001, ""},
        {"december\n2001 AD\n", both, 11, 2001, ""},
        {"may\n\n", both, 4, 2020, ""},    // an empty year keeps the year
        {"may\n\r\n", both, 4, 2020, ""},  // so does a CR-LF alone
        {"may", both, 4, 2020, ""},        // and end of input
        {"may\n", both, 4, 2020, ""},
        // Only an empty year answer keeps the year; anything else is read.
        {"may\n \n", both, 4, 0, ""},
        {"may\nabc\n", both, 4, 0, ""},
        {"may\n$1999\n", both, 4, 0, ""},
        {"may\n\r1999\n", both, 4, 1999, ""},
        {"may\n\t1999\n", both, 4, 1999, ""},
        // A number that is no year keeps the year too: it must be whole
        // and below 2^53 in magnitude.  A year of -0 is the year 0.
        {"may\n-0\n", both, 4, 0, ""},
        {"may\n-44\n", both, 4, -44, ""},
        {"may\n9007199254740991\n", both, 4, 9007199254740991, ""},
        {"may\n-9007199254740991\n", both, 4, -9007199254740991, ""},
        {"may\n9007199254740992\n", both, 4, 2020, ""},
        {"may\n1e300\n", both, 4, 2020, ""},
        {"may\nnan\n", both, 4, 2020, ""},
        {"may\ninf\n", both, 4, 2020, ""},
        {"may\n-inf\n", both, 4, 2020, ""},
        {"may\n2024.5\n", both, 4, 2020, ""},
        {"may\n-0.4\n", both, 4, 2020, ""},
    };
    for (const DateCase& c : cases) {
        // Names the failing input in each message, cut to 40 characters.
        SCOPED_TRACE(testing::PrintToString(c.input.substr(0, 40)));
        ParamSet p;
        // Starting values that differ from the answers typed, so a kept value can be told from a
        // stored one.
        p.Value[kStartMonth] = 3;
        p.Value[kStartYear] = 2020;
        std::istringstream in(c.input);
        std::ostringstream out;
        AskStartDate(p, in, out);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(p.Value[kStartMonth], c.month);
        EXPECT_EQ(p.Value[kStartYear], c.year);
        // 0 and -0 compare equal, so the sign needs its own check: "-0" must be stored as plain 0.
        EXPECT_EQ(std::signbit(p.Value[kStartYear]), std::signbit(c.year));
        EXPECT_EQ(p.Spec[kStartMonth], 0);
        EXPECT_EQ(p.Spec[kStartYear], 0);
        EXPECT_EQ(Rest(in), c.left);
    }
}

TEST(AskStartDate, NeverChangesTheFlags) {
    // One flag set and one clear, so that setting and clearing would both be noticed. The month is
    // asked and replaced although it is flagged.
    ParamSet p = Given({{kStartMonth, 5}});
    p.Value[kStartYear] = 2024;
    std::istringstream in("feb\n2000\n");
    std::ostringstream out;
    AskStartDate(p, in, out);
    EXPECT_EQ(p.Value[kStartMonth], 1);
    EXPECT_EQ(p.Value[kStartYear], 2000);
    EXPECT_EQ(p.Spec[kStartMonth], 1);
    EXPECT_EQ(p.Spec[kStartYear], 0);
}

TEST(AskStartDate, EmptyMonthKeepsTheFileMonthAndClockYear) {
    ParamSet p = Given({{kStartMonth, 5}});
    p.Value[kStartYear] = 2024;
    // An empty month ends the dialogue before the year prompt, so both values stay as they were.
    std::istringstream in("\n");
    std::ostringstream out;
    AskStartDate(p, in, out);
    EXPECT_EQ(out.str(), "Start Month : ");
    EXPECT_EQ(p.Value[kStartMonth], 5);
    EXPECT_EQ(p.Value[kStartYear], 2024);
}

}  // namespace
}  // namespace homeloan
