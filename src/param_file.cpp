#include "param_file.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "number_text.h"

namespace homeloan {

bool JudgeLine(std::string_view line, bool terminated, ParamSet& params) {
    if (line.empty() && terminated)
        return true;  // an empty line
    // Like any C text routine, everything after a NUL byte is unseen.
    std::string_view text = line.substr(0, line.find('\0'));

    int slot = -1;
    for (int k = 0; k < kSlots; ++k) {
        if (PrefixEqualNoCase(text, Key[k], std::strlen(Key[k]))) {
            slot = k;
            break;
        }
    }
    if (slot >= 0) {
        std::size_t eq = text.find('=');
        if (eq != std::string_view::npos && params.Spec[slot] == 0) {
            std::size_t p = eq + 1;
            while (p < text.size() && (text[p] == ' ' || text[p] == '$'))
                ++p;
            std::string_view value = text.substr(p);
            if (slot == kStartMonth) {
                int month = MonthLookup(value, 12);
                if (month < 0)
                    return false;
                params.Value[kStartMonth] = month;
            } else {
                params.Value[slot] = ReadDecimal(value);
            }
            params.Spec[slot] = 1;
            return true;
        }
    }
    return !line.empty() && line[0] == ';';
}

namespace {

// Judges a line that ended with a line feed, dropping the CR of a CR-LF.
void JudgeTerminated(LineReader& reader, std::string_view line, ParamSet& params) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (!JudgeLine(line, true, params))
        reader.bad = true;
}

}  // namespace

void FeedBytes(LineReader& reader, std::string_view bytes, ParamSet& params) {
    while (!reader.bad && !bytes.empty()) {
        std::size_t lf = bytes.find('\n');
        if (lf == std::string_view::npos) {
            reader.pending.append(bytes);
            return;
        }
        if (reader.pending.empty()) {
            JudgeTerminated(reader, bytes.substr(0, lf), params);
        } else {
            reader.pending.append(bytes.substr(0, lf));
            JudgeTerminated(reader, reader.pending, params);
            reader.pending.clear();
        }
        bytes.remove_prefix(lf + 1);
    }
}

void FinishBytes(LineReader& reader, ParamSet& params) {
    if (reader.bad)
        return;
    std::string& last = reader.pending;
    if (!last.empty() && last.back() == '\x1a')
        last.pop_back();
    // A last line without a line feed counts like any other.
    if (!last.empty() && !JudgeLine(last, false, params))
        reader.bad = true;
    last.clear();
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
