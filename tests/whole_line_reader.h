// The parameter file read the obvious way, with each line whole in
// memory.  The real reader keeps only a few bytes of a line; its verdicts
// and values must be exactly these, which the reference test and the
// parameter-file fuzzer check.
#ifndef HOMELOAN_TESTS_WHOLE_LINE_READER_H
#define HOMELOAN_TESTS_WHOLE_LINE_READER_H

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "homeloan.h"
#include "number_text.h"

namespace whole_line {

using homeloan::Key;
using homeloan::kSlots;
using homeloan::kStartMonth;
using homeloan::kStartYear;
using homeloan::MonthLookup;
using homeloan::ParamSet;
using homeloan::PrefixEqualNoCase;
using homeloan::ReadDecimal;

// Judges one whole line (line end removed) the obvious way.
inline bool WholeLine(std::string_view line, bool terminated, ParamSet& params) {
    if (line.empty() && terminated)
        return true;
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
            } else if (slot == kStartYear) {
                // A year is a whole number between -2^53 and 2^53, both
                // excluded; -0 is the year 0.
                double year = ReadDecimal(value);
                if (!(std::floor(year) == year && year > -9007199254740992.0 &&
                      year < 9007199254740992.0))
                    return false;
                params.Value[kStartYear] = year == 0 ? 0.0 : year;
            } else {
                params.Value[slot] = ReadDecimal(value);
            }
            params.Spec[slot] = 1;
            return true;
        }
    }
    return !line.empty() && line[0] == ';';
}

// Splits a file image into lines as a text stream does and judges each
// whole: CR-LF ends a line like LF, and a Ctrl-Z as the last byte is not
// part of the file, nor is a UTF-8 byte-order mark as its first bytes.
inline bool WholeFile(std::string bytes, ParamSet& params) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.erase(0, 3);
    if (!bytes.empty() && bytes.back() == '\x1a')
        bytes.pop_back();
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t lf = bytes.find('\n', at);
        bool terminated = lf != std::string::npos;
        std::string_view line(bytes.data() + at, (terminated ? lf : bytes.size()) - at);
        if (terminated && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!WholeLine(line, terminated, params))
            return false;
        at = terminated ? lf + 1 : bytes.size();
    }
    return true;
}

}  // namespace whole_line

#endif
