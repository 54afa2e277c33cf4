#include "param_file.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "number_text.h"

namespace homeloan {

namespace {

using Line = LineReader::Line;

constexpr unsigned kAllKeywords = (1U << kSlots) - 1;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void Reject(LineReader& r) {
    r.bad = true;
    r.line = Line::kRest;
}

void Commit(LineReader& r, double value, ParamSet& params) {
    params.Value[r.slot] = value;
    params.Spec[r.slot] = 1;
    r.line = Line::kRest;
}

// Ends a number value.  A start year must be one the schedule can count on
// from; anything else makes the line bad, as a month that names no month
// does.  Adding 0 turns a year of -0 into 0.
void CommitNumber(LineReader& r, double value, ParamSet& params) {
    if (r.slot == kStartYear) {
        if (!IsYear(value)) {
            Reject(r);
            return;
        }
        value += 0.0;
    }
    Commit(r, value, params);
}

// Takes one character of a line, never its line feed.  A NUL ends all the
// line says, as it would for any C text routine, so it settles the verdict
// just as the end of the line does; the bytes after it are unseen.
void LineChar(LineReader& r, char c, ParamSet& params) {
    switch (r.line) {
    case Line::kStart:
        if (c == ';') {
            r.line = Line::kRest;  // a comment
            return;
        }
        r.candidates = kAllKeywords;
        r.matched = 0;
        r.line = Line::kKeyword;
        LineChar(r, c, params);
        return;
    case Line::kKeyword: {
        if (c == '\0') {
            Reject(r);
            return;
        }
        // No keyword is the start of another, so at most one can match.
        const char u = Upper(c);
        for (int k = 0; k < kSlots; ++k) {
            const unsigned bit = 1U << k;
            if ((r.candidates & bit) != 0 && Key[k][r.matched] != u)
                r.candidates &= ~bit;
        }
        ++r.matched;
        if (r.candidates == 0) {
            Reject(r);
            return;
        }
        for (int k = 0; k < kSlots; ++k) {
            if ((r.candidates & (1U << k)) != 0 && Key[k][r.matched] == '\0') {
                r.slot = k;
                // A keyword given twice is bad whatever follows it.
                if (params.Spec[k] != 0)
                    Reject(r);
                else
                    r.line = Line::kFindEqual;
            }
        }
        return;
    }
    case Line::kFindEqual:
        if (c == '\0')
            Reject(r);
        else if (c == '=')
            r.line = Line::kSkip;
        return;
    case Line::kSkip:
        if (c == ' ' || c == '$')
            return;
        if (r.slot == kStartMonth) {
            r.month_len = 0;
            r.line = Line::kMonth;
        } else {
            r.number = DecimalScanner{};
            r.line = Line::kNumber;
        }
        LineChar(r, c, params);
        return;
    case Line::kMonth: {
        // Three letters decide the month; fewer match no name.
        if (c == '\0') {
            Reject(r);
            return;
        }
        r.month[r.month_len++] = c;
        if (r.month_len < 3)
            return;
        const int month = MonthLookup(std::string_view(r.month, 3), 12);
        if (month < 0)
            Reject(r);
        else
            Commit(r, month, params);
        return;
    }
    case Line::kNumber:
        if (c == '\0' || !ScanDecimal(r.number, c))
            CommitNumber(r, FinishDecimal(r.number), params);
        return;
    case Line::kRest:
        return;
    }
}

// Ends a line: its end settles the verdict as a NUL would.  An empty
// line, and the nothing after a file's last line feed, are fine.
void LineEnd(LineReader& r, ParamSet& params) {
    if (r.line != Line::kStart)
        LineChar(r, '\0', params);
    r.line = Line::kStart;
}

}  // namespace

bool JudgeLine(std::string_view line, bool terminated, ParamSet& params) {
    if (line.empty())
        return terminated;
    LineReader r;
    for (char c : line) {
        LineChar(r, c, params);
        if (r.line == Line::kRest)
            break;  // the verdict stands
    }
    LineEnd(r, params);
    return !r.bad;
}

namespace {

// The UTF-8 byte-order mark that some editors put at the start of a file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void FeedText(LineReader& reader, std::string_view bytes, ParamSet& params) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    auto take = [&reader, &params](char c) { LineChar(reader, c, params); };
    while (p < end && !reader.bad) {
        if (reader.line == Line::kRest) {
            // Nothing more of this line matters but where it ends.
            reader.text = TextStream{};
            const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            if (lf == nullptr)
                return;
            p = static_cast<const char*>(lf) + 1;
            LineEnd(reader, params);
            continue;
        }
        if (TextByte(reader.text, *p++, take))
            LineEnd(reader, params);
    }
}

// Bytes held back while they may still be a byte-order mark turn out to
// be text after all: the start of the first line.
void ReleaseMark(LineReader& reader, ParamSet& params) {
    const auto held = static_cast<std::size_t>(reader.mark);
    reader.mark = LineReader::kPastMark;
    FeedText(reader, kByteOrderMark.substr(0, held), params);
}

}  // namespace

void FeedBytes(LineReader& reader, std::string_view bytes, ParamSet& params) {
    // A byte-order mark is dropped only as the very first bytes of the
    // file; anywhere else its bytes are text like any other.
    while (reader.mark != LineReader::kPastMark && !bytes.empty()) {
        const auto seen = static_cast<std::size_t>(reader.mark);
        if (bytes.front() != kByteOrderMark[seen]) {
            ReleaseMark(reader, params);
            break;
        }
        bytes.remove_prefix(1);
        reader.mark = seen + 1 == kByteOrderMark.size() ? LineReader::kPastMark : reader.mark + 1;
    }
    FeedText(reader, bytes, params);
}

void FinishBytes(LineReader& reader, ParamSet& params) {
    if (reader.mark != LineReader::kPastMark)
        ReleaseMark(reader, params);
    if (!reader.bad) {
        TextEnd(reader.text, [&reader, &params](char c) { LineChar(reader, c, params); });
        LineEnd(reader, params);
    }
    reader.text = TextStream{};
    reader.line = Line::kStart;
}

bool ReadParamBytes(std::string_view bytes, ParamSet& params) {
    LineReader reader;
    FeedBytes(reader, bytes, params);
    FinishBytes(reader, params);
    return !reader.bad;
}

FileStatus ReadParamFile(const std::string& name, ParamSet& params) {
    struct Closer {
        // Read only, so a failing close loses nothing.
        void operator()(std::FILE* f) const { static_cast<void>(std::fclose(f)); }
    };
    std::unique_ptr<std::FILE, Closer> file(std::fopen(name.c_str(), "rb"));
    if (!file)
        return FileStatus::kCannotOpen;
    LineReader reader;
    char chunk[1 << 16];
    while (!reader.bad) {
        std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
        if (got == 0)
            break;
        FeedBytes(reader, std::string_view(chunk, got), params);
    }
    // A directory, or a disk that fails under us, opens but cannot be read;
    // that must not pass for an empty file.
    if (!reader.bad && std::ferror(file.get()))
        return FileStatus::kCannotOpen;
    FinishBytes(reader, params);
    return reader.bad ? FileStatus::kBadLine : FileStatus::kOk;
}

int ReadParameterFile(const std::string& name, ParamSet& params, RunState& run, std::ostream& out) {
    switch (ReadParamFile(name, params)) {
    case FileStatus::kOk:
        return 0;
    case FileStatus::kCannotOpen:
        out << "\nERROR! - Cannot open \"" << name << "\".\n";
        return 2;
    case FileStatus::kBadLine:
        run.Schedule = kStop;
        out << "\nERROR! - Invalid syntax in source file \"" << name << "\".\n";
        return 2;
    }
    return 2;
}

}  // namespace homeloan
