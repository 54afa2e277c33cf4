#include "report.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "number_text.h"

namespace homeloan {

namespace {

// True when both names reach one existing file, whatever the path, the
// case (where the file system ignores it) or the links.  The names are
// UTF-8 on every system; a path built from a plain string would be read in
// the ANSI code page on Windows and miss a Cyrillic name.  A name that does
// not exist yet, or cannot be looked at, is taken as another file.
bool SameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ec;
    bool same = fs::equivalent(fs::path(std::u8string(a.begin(), a.end())),
                               fs::path(std::u8string(b.begin(), b.end())), ec);
    return same && !ec;
}

}  // namespace

void OpenDestination(Output& output, const RunState& run, std::ostream& screen) {
    if (run.Schedule != kScheduleWanted)
        return;
    if (run.OutFile.empty()) {
        output.stream = &screen;
        return;
    }
    // Truncating the parameter file would destroy the loan it describes.
    if (run.HasSourceFile && SameFile(run.SourceFile, run.OutFile)) {
        screen << "\nWARNING - Cannot open \"" << run.OutFile
               << "\" for output: it is the parameter file.\n";
        output.open_failed = true;
        return;
    }
    output.file.open(run.OutFile, std::ios::out | std::ios::trunc);
    if (!output.file.is_open()) {
        screen << "\nWARNING - Cannot open \"" << run.OutFile << "\" for output.\n";
        output.open_failed = true;
        return;
    }
    output.stream = &output.file;
    output.named = true;
}

void PrintResults(const ParamSet& params, const RunState& run, Output& output,
                  std::ostream& screen) {
    screen << '\n';
    std::ostream* file = output.named ? output.stream : nullptr;
    if (file != nullptr)
        *file << kBannerName << kBannerVersion;
    if (run.Schedule == kStop)
        return;
    char number[kDecimalTextMax];
    for (int slot = 0; slot < kAmountSlots; ++slot) {
        std::size_t len = FormatDecimal(number, params.Value[slot], 2, 0);
        const char* end = params.Spec[slot] != 0 ? "\n" : " (computed)\n";
        screen << Prompt[slot];
        screen.write(number, static_cast<std::streamsize>(len));
        screen << end;
        if (file != nullptr) {
            *file << Prompt[slot];
            file->write(number, static_cast<std::streamsize>(len));
            *file << end;
        }
    }
}

bool CloseDestination(Output& output, const RunState& run, std::ostream& screen) {
    if (!output.named)
        return true;
    output.file.close();  // flushes; a failed flush or close sets failbit
    bool ok = !output.file.fail();
    output.named = false;
    output.stream = nullptr;
    if (!ok)
        screen << "\nERROR! - Cannot write \"" << run.OutFile << "\".\n";
    return ok;
}

}  // namespace homeloan
