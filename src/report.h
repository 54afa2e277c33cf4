// The schedule destination and the results report.
#ifndef HOMELOAN_REPORT_H
#define HOMELOAN_REPORT_H

#include <fstream>
#include <ostream>

#include "homeloan.h"

namespace homeloan {

// Where the schedule goes: the screen, a named file, or nowhere.
struct Output {
    std::ostream* stream = nullptr;  // null: no destination
    std::ofstream file;
    bool named = false;        // a named file is open
    bool open_failed = false;  // a named file could not be created
};

// Chooses the destination.  A named file is created only when a schedule
// will really be printed (run state 1), so that a run that stops never
// truncates a file it would write nothing useful into.
void OpenDestination(Output& output, const RunState& run, std::ostream& screen);

// Prints the empty line, echoes the banner into a named file, and prints
// the four amounts with the computed one marked, unless the run stopped.
void PrintResults(const ParamSet& params, const RunState& run, Output& output,
                  std::ostream& screen);

// Closes a named file.  Returns false, after printing the error, when
// anything written to it was lost.
bool CloseDestination(Output& output, const RunState& run, std::ostream& screen);

}  // namespace homeloan

#endif
