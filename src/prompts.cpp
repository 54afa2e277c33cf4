#include "prompts.h"

#include "number_text.h"

namespace homeloan {

bool ReadAnswer(std::istream& in, std::string& answer) {
    answer.clear();
    if (!in.good())
        return false;
    std::getline(in, answer);
    if (in.fail())
        return false;  // nothing at all was left to read
    // getline stops at end of input without setting eof only when it found
    // a line feed; only then can a CR before it belong to a CR-LF pair.
    if (!in.eof() && !answer.empty() && answer.back() == '\r')
        answer.pop_back();
    return true;
}

void Ask(std::istream& in, std::ostream& out, const char* prompt, std::string& answer) {
    out << prompt;
    out.flush();
    ReadAnswer(in, answer);
}

int CompleteAmounts(ParamSet& params, std::istream& in, std::ostream& out) {
    int known = 0;
    for (int slot = 0; slot < kAmountSlots; ++slot)
        known += params.Spec[slot] != 0;

    std::string answer;
    for (int slot = 0; slot < kAmountSlots && known < 3; ++slot) {
        if (params.Spec[slot] != 0)
            continue;
        Ask(in, out, Prompt[slot], answer);
        // An empty answer is how the user picks the amount to compute.
        if (answer.empty() || answer[0] == '\0' || answer[0] == '\n' || answer[0] == '\r')
            continue;
        params.Value[slot] = ReadDecimal(answer);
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
    std::string answer;
    Ask(in, out, Prompt[kStartMonth], answer);
    int month = MonthLookup(answer, 12);
    if (month < 0)
        return;  // the start date stays as it was
    params.Value[kStartMonth] = month;
    Ask(in, out, Prompt[kStartYear], answer);
    if (!answer.empty() && answer[0] != '\0')
        params.Value[kStartYear] = ReadDecimal(answer);
}

}  // namespace homeloan
