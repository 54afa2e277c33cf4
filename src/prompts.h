// The console dialogue: asking for missing amounts and for the start date.
#ifndef HOMELOAN_PROMPTS_H
#define HOMELOAN_PROMPTS_H

#include <cstddef>
#include <istream>
#include <ostream>
#include <string_view>

#include "homeloan.h"

namespace homeloan {

// What the dialogue needs of one typed answer: whether it is empty, its
// first letters for a month name and the number it starts with.  These few
// bytes are all that is kept, so an answer of any length, even one that
// never ends, reads in the same small memory.
struct Answer {
    std::size_t length = 0;  // characters, saturating
    char head[3] = {};       // the first three characters
    double number = 0.0;     // what decimal reading takes from the answer

    // The first character, or NUL for an empty answer.
    [[nodiscard]] char First() const { return length > 0 ? head[0] : '\0'; }
    [[nodiscard]] std::string_view Head() const { return {head, length < 3 ? length : 3}; }
};

// Reads one typed answer of any length.  A line feed or a CR-LF pair ends
// it and is removed; a lone CR stays.  Standard input is a text stream like
// the parameter file, so a Ctrl-Z that is its very last byte is dropped.
// Returns false at end of input, when the answer is empty.
bool ReadAnswer(std::istream& in, Answer& answer);

// Prints the prompt, flushes so that it shows before the program waits,
// and reads the answer.
void Ask(std::istream& in, std::ostream& out, const char* prompt, Answer& answer);

// Asks for missing amounts until three are known.  With all four given it
// warns and makes the payment the one to compute.  Returns the exit status:
// 0 to go on, 3 when more than one amount is still missing.
int CompleteAmounts(ParamSet& params, std::istream& in, std::ostream& out);

// True when a schedule was asked for and the start month or year was not
// given in the file.
bool StartDateWanted(const ParamSet& params, const RunState& run);

// Asks for the start month and, after a valid month only, the start year.
// An answer that is no year keeps the year.  Never sets their flags.
void AskStartDate(ParamSet& params, std::istream& in, std::ostream& out);

}  // namespace homeloan

#endif
