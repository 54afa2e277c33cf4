// The console dialogue: asking for missing amounts and for the start date.
#ifndef HOMELOAN_PROMPTS_H
#define HOMELOAN_PROMPTS_H

#include <istream>
#include <ostream>
#include <string>

#include "homeloan.h"

namespace homeloan {

// Reads one typed answer of any length.  A line feed or a CR-LF pair ends
// it and is removed; a lone CR stays.  Returns false at end of input, when
// the answer is empty.
bool ReadAnswer(std::istream& in, std::string& answer);

// Prints the prompt, flushes so that it shows before the program waits,
// and reads the answer.
void Ask(std::istream& in, std::ostream& out, const char* prompt, std::string& answer);

// Asks for missing amounts until three are known.  With all four given it
// warns and makes the payment the one to compute.  Returns the exit status:
// 0 to go on, 3 when more than one amount is still missing.
int CompleteAmounts(ParamSet& params, std::istream& in, std::ostream& out);

// True when a schedule was asked for and the start month or year was not
// given in the file.
bool StartDateWanted(const ParamSet& params, const RunState& run);

// Asks for the start month and, after a valid month only, the start year.
// Never sets their flags.
void AskStartDate(ParamSet& params, std::istream& in, std::ostream& out);

}  // namespace homeloan

#endif
