// The parameter file: keyword lines, comments and empty lines.
#ifndef HOMELOAN_PARAM_FILE_H
#define HOMELOAN_PARAM_FILE_H

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "homeloan.h"

namespace homeloan {

// Judges one line of the file, without its line end.  `terminated` says
// whether a line feed ended it.  An accepted keyword line sets its slot and
// flag.  Returns false for a bad line.
bool JudgeLine(std::string_view line, bool terminated, ParamSet& params);

// Splits a byte stream into lines as a text stream would: a CR-LF pair
// ends a line like a lone LF, a lone CR stays, and a Ctrl-Z that is the
// very last byte is dropped.  Lines of any length are judged whole.
struct LineReader {
    std::string pending;  // the start of a line whose end has not come yet
    bool bad = false;     // a bad line was seen; nothing more is judged
};

void FeedBytes(LineReader& reader, std::string_view bytes, ParamSet& params);
void FinishBytes(LineReader& reader, ParamSet& params);

// Reads a whole file image.  Returns false for a bad line.
bool ReadParamBytes(std::string_view bytes, ParamSet& params);

enum class FileStatus { kOk, kCannotOpen, kBadLine };

// Reads the named file into params.  A file that cannot be opened or read
// (a directory, say) is kCannotOpen.  Prints nothing.
FileStatus ReadParamFile(const std::string& name, ParamSet& params);

// Reads the file and prints the error for either failure.  Returns the exit
// status: 0 to go on, 2 to stop.  A bad line moves the run state to stop.
int ReadParameterFile(const std::string& name, ParamSet& params, RunState& run, std::ostream& out);

}  // namespace homeloan

#endif
