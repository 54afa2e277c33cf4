// The parameter file: keyword lines, comments and empty lines.
#ifndef HOMELOAN_PARAM_FILE_H
#define HOMELOAN_PARAM_FILE_H

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "homeloan.h"
#include "number_text.h"

namespace homeloan {

// Judges one line of the file, without its line end.  `terminated` says
// whether a line feed ended it.  An accepted keyword line sets its slot and
// flag.  Returns false for a bad line.
bool JudgeLine(std::string_view line, bool terminated, ParamSet& params);

// Splits a byte stream into lines as a text stream would (a CR-LF pair ends
// a line like a lone LF, a lone CR stays, and a Ctrl-Z that is the very
// last byte is dropped), drops a UTF-8 byte-order mark (EF BB BF) that
// opens the stream, and judges each line as its bytes arrive.  Lines
// of any length are judged whole, yet nothing of them is kept but the few
// bytes that can still change the verdict: the start of the keyword, the
// first letters of a month name, the number at the start of a value.  So
// reading takes the same small memory for a line of any length, and a line
// that can no longer become a good one stops the reading at once.
struct LineReader {
    enum class Line {
        kStart,      // nothing of the line yet
        kKeyword,    // inside what may still become a keyword
        kFindEqual,  // after the keyword, looking for the "="
        kSkip,       // after the "=", passing blanks and "$" signs
        kMonth,      // gathering the first letters of a month name
        kNumber,     // reading the number of the value
        kRest,       // the verdict stands; waiting for the line's end
    };
    Line line = Line::kStart;
    unsigned candidates = 0;  // keywords the line can still begin with, a bit each
    int matched = 0;          // characters of the keyword seen
    int slot = -1;
    char month[3] = {};
    int month_len = 0;
    DecimalScanner number;
    TextStream text;
    bool bad = false;  // a bad line was seen; nothing more is judged
    // Bytes of a byte-order mark seen at the start of the file, held back
    // until the mark is whole; kPastMark once the mark or a text byte came.
    static constexpr int kPastMark = -1;
    int mark = 0;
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
