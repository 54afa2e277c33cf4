#include "report.h"

#include "number_text.h"

namespace homeloan {

void OpenDestination(Output& output, const RunState& run, std::ostream& screen) {
    if (run.Schedule != kScheduleWanted)
        return;
    if (run.OutFile.empty()) {
        output.stream = &screen;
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
