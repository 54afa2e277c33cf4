#include "prompts.h"

#include <ios>
#include <streambuf>

#include "number_text.h"

namespace homeloan {

namespace {

void Take(Answer& answer, DecimalScanner& scanner, bool& scanning, char c) {
    if (answer.length < 3)
        answer.head[answer.length] = c;
    if (answer.length < static_cast<std::size_t>(-1))
        ++answer.length;
    if (scanning)
        scanning = ScanDecimal(scanner, c);
}

}  // namespace

bool ReadAnswer(std::istream& in, Answer& answer) {
    answer = Answer{};
    // Once the input has ended it stays ended: a terminal would otherwise
    // wait for more after the user's end-of-file key.
    std::streambuf* buf = in.good() ? in.rdbuf() : nullptr;
    if (buf == nullptr)
        return false;
    DecimalScanner scanner;
    bool scanning = true;
    auto take = [&](char c) { Take(answer, scanner, scanning, c); };
    TextStream text;
    for (;;) {
        std::streambuf::int_type next = std::streambuf::traits_type::eof();
        try {
            next = buf->sbumpc();
        } catch (const std::ios_base::failure&) {
            // Input that cannot be read (a folder, a closed descriptor)
            // holds no more answers: it ends here, as at end of input.
            in.setstate(std::ios::badbit);
        }
        if (std::streambuf::traits_type::eq_int_type(next, std::streambuf::traits_type::eof())) {
            in.setstate(std::ios::eofbit);
            TextEnd(text, take);
            break;
        }
        if (TextByte(text, std::streambuf::traits_type::to_char_type(next), take))
            break;
    }
    answer.number = FinishDecimal(scanner);
    // Only end of input with nothing read is no answer at all.
    return in.good() || answer.length > 0;
}

void Ask(std::istream& in, std::ostream& out, const char* prompt, Answer& answer) {
    out << prompt;
    out.flush();
    ReadAnswer(in, answer);
}

int CompleteAmounts(ParamSet& params, std::istream& in, std::ostream& out) {
    int known = 0;
    for (int slot = 0; slot < kAmountSlots; ++slot)
        known += params.Spec[slot] != 0;

    Answer answer;
    for (int slot = 0; slot < kAmountSlots && known < 3; ++slot) {
        if (params.Spec[slot] != 0)
            continue;
        Ask(in, out, Prompt[slot], answer);
        // An empty answer is how the user picks the amount to compute.
        const char first = answer.First();
        if (first == '\0' || first == '\n' || first == '\r')
            continue;
        params.Value[slot] = answer.number;
        params.Spec[slot] = 1;
        ++known;
    }

    if (known == 4) {
        out << "\nWARNING - All parameters have been specified.  Recomputing payment.\n";
        params.Spec[kPayment] = 0;
    } else if (known < 3) {
        out << "\nERROR! - Can't compute with more than one parameter missing.\n";
        return 3;
    }
    return 0;
}

bool StartDateWanted(const ParamSet& params, const RunState& run) {
    return run.Schedule == kScheduleWanted &&
           (params.Spec[kStartMonth] == 0 || params.Spec[kStartYear] == 0);
}

void AskStartDate(ParamSet& params, std::istream& in, std::ostream& out) {
    Answer answer;
    Ask(in, out, Prompt[kStartMonth], answer);
    int month = MonthLookup(answer.Head(), 12);
    if (month < 0)
        return;  // the start date stays as it was
    params.Value[kStartMonth] = month;
    Ask(in, out, Prompt[kStartYear], answer);
    // An answer that is no year keeps the year, as an unrecognised month
    // keeps the month; adding 0 turns a year of -0 into 0.
    if (answer.First() != '\0' && IsYear(answer.number))
        params.Value[kStartYear] = answer.number + 0.0;
}

}  // namespace homeloan
