// homeloan: the parameter set, its fixed texts and the run state.
//
// The whole program works on one parameter set of six slots and one run
// state.  Both are plain values owned by the driver and passed by reference
// to each phase, so that every phase can be exercised alone in a test.
#ifndef HOMELOAN_HOMELOAN_H
#define HOMELOAN_HOMELOAN_H

#include <cmath>
#include <ctime>
#include <exception>
#include <iosfwd>
#include <string>
#include <string_view>

#include "double_double.h"

namespace homeloan {

// Slot numbers.  The order is the prompting, reporting, keyword-search and
// solving order, so it must not change.
enum Slot : int {
    kAmount = 0,
    kInterest = 1,
    kMonths = 2,
    kPayment = 3,
    kStartMonth = 4,
    kStartYear = 5,
};

inline constexpr int kSlots = 6;
inline constexpr int kAmountSlots = 4;  // slots 0..3 are the amounts

// Parameter-file keywords, one per slot.
inline constexpr char Key[kSlots][32] = {
    "MORTGAGE", "INTEREST", "MONTHS", "PAYMENT", "STARTMONTH", "STARTYEAR",
};

// Prompts; the first four double as the labels of the results report.
inline constexpr char Prompt[kSlots][32] = {
    "Mortgage Amount: $", "Annual Interest: ", "Number of Months: ",
    "Monthly Payment: $", "Start Month : ",    "Start Year: ",
};

inline constexpr char MonthName[12][12] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};

inline constexpr std::string_view kBannerName = "Homeloan parameter calculation program";
inline constexpr std::string_view kBannerVersion = " version 1.10\n\n";

// The six loan parameters and whether each was given.  A computed slot
// keeps Spec at 0; the report relies on that to mark it.
struct ParamSet {
    double Value[kSlots] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    int Spec[kSlots] = {0, 0, 0, 0, 0, 0};
};

// Run state values.
inline constexpr int kNoSchedule = 0;
inline constexpr int kScheduleWanted = 1;
inline constexpr int kStop = 2;

struct RunState {
    int Schedule = kNoSchedule;  // only ever moves upwards
    bool HasSourceFile = false;
    std::string SourceFile;
    bool HasOutFile = false;  // "-s" seen; an empty OutFile means the screen
    std::string OutFile;
    double MonthYield = 0.0;  // monthly rate left by the solver
    // The slot the solver computed, or -1, and its value before it was
    // rounded to a double, as a double-double: for the interest the
    // monthly rate, for the months the count before it was rounded to
    // whole months.  The schedule is that of this exact loan.
    int Computed = -1;
    DD Exact;
};

// Clears all values and flags.
inline void Initialise(ParamSet& params) { params = ParamSet{}; }

// Compares the first n characters of a and b, folding only ASCII letters.
// A string that ends early matches only if the other ends at the same place.
inline bool PrefixEqualNoCase(std::string_view a, std::string_view b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        bool a_end = i >= a.size();
        bool b_end = i >= b.size();
        if (a_end || b_end)
            return a_end && b_end;
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'a' && ca <= 'z')
            ca = static_cast<unsigned char>(ca - 'a' + 'A');
        if (cb >= 'a' && cb <= 'z')
            cb = static_cast<unsigned char>(cb - 'a' + 'A');
        if (ca != cb)
            return false;
    }
    return true;
}

// Index of the first of the first `count` month names whose first three
// letters start `text` (case-insensitive), or -1.  "ma" matches nothing,
// because the text ends before the third letter.
inline int MonthLookup(std::string_view text, int count) {
    for (int m = 0; m < count && m < 12; ++m)
        if (PrefixEqualNoCase(text, MonthName[m], 3))
            return m;
    return -1;
}

// Whether a number read as a start year is a year: a whole number whose
// magnitude is below 2^53, so that the schedule can count it on a year at a
// time.  Not a number, the infinities, fractions and larger numbers are
// no year.  A year of -0 is stored as 0, which prints without a sign.
inline bool IsYear(double value) { return std::fabs(value) < 0x1p53 && std::trunc(value) == value; }

// Files and standard input are text streams: a CR-LF pair ends a line
// like a lone LF, a lone CR stays a character, and a Ctrl-Z that is the
// very last byte marks the end and is dropped.  Bytes come one at a time,
// so a CR or a Ctrl-Z is held until the next byte tells which it is.
struct TextStream {
    bool held_cr = false;
    bool held_ctrl_z = false;
};

// Takes the next byte.  Passes each character of the current line to
// take(c) and returns true when the byte ends the line.
template <typename Take>
bool TextByte(TextStream& s, char c, Take&& take) {
    if (s.held_ctrl_z)
        take('\x1a');  // more follows, so it was not the last byte
    if (s.held_cr && c != '\n')
        take('\r');
    s = TextStream{};
    if (c == '\n')
        return true;
    if (c == '\r')
        s.held_cr = true;
    else if (c == '\x1a')
        s.held_ctrl_z = true;
    else
        take(c);
    return false;
}

// Ends the stream: a held CR has no line feed after it, so it stays; a
// held Ctrl-Z is the end mark and is dropped.
template <typename Take>
void TextEnd(TextStream& s, Take&& take) {
    if (s.held_cr)
        take('\r');
    s = TextStream{};
}

// Sets the start month and year, without their flags, from a local time.
inline void SetCalendarDefaults(ParamSet& params, const std::tm& local) {
    int month = local.tm_mon;
    if (month < 0 || month > 11)
        month = 11;
    params.Value[kStartMonth] = month;
    params.Value[kStartYear] = 1900.0 + local.tm_year;
}

// Runs the whole program on the given streams and returns its exit status.
// `now` is the local time the start date defaults to.  Defined with the
// entry point in homeloan.cpp, which builds without main when
// HOMELOAN_NO_MAIN is defined (for the fuzzer).
int Run(int argc, char* argv[], std::istream& in, std::ostream& out, std::ostream& err,
        const std::tm& now);

// Ends a run that an exception cut short (memory ran out, say): flushes
// what was printed, names the cause on `err` and returns status 2.
int Abandon(const std::exception& e, std::ostream& out, std::ostream& err);

}  // namespace homeloan

#endif
