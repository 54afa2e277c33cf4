// homeloan: solves the missing parameter of an annuity loan and prints its
// payment schedule.
//
// The driver runs the phases once each, in a fixed order, and turns every
// outcome into an exit status: 0 success, 2 a syntax or file error, 3 more
// than one amount missing, 4 no solution.
#include <chrono>
#include <ctime>
#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "homeloan.h"
#include "param_file.h"
#include "prompts.h"
#include "report.h"
#include "schedule.h"
#include "solver.h"

#if defined(_WIN32) && !defined(HOMELOAN_NO_MAIN)
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

namespace homeloan {

namespace {

constexpr char kUsage[] =
    "Syntax: Homeloan [<sourcefile>] [-s<outfile>]\n\nwhere:\n\n"
    "\t<sourcefile> contains a parameter list.  If <sourcefile> is not\n"
    "\t  specified (or incomplete), manual input is required.\n"
    "\t-s<outfile> - Outputs a payment schedule.  If <outfile> is not\n"
    "\t  specified, schedule is output to the screen.\n\n";

// Scans the arguments.  A bad switch moves the run state to stop and ends
// the scan; the last file name and the last "-s" win.
void ParseCommandLine(int argc, const char* const argv[], RunState& run) {
    for (int i = 1; i < argc && run.Schedule != kStop; ++i) {
        std::string arg = argv[i];
        if (arg.empty() || arg[0] != '-') {
            run.HasSourceFile = true;
            run.SourceFile = arg;
        } else if (arg.size() >= 2 && (arg[1] == 's' || arg[1] == 'S')) {
            run.Schedule = kScheduleWanted;
            run.HasOutFile = true;
            run.OutFile = arg.substr(2);
        } else {
            run.Schedule = kStop;
        }
    }
}

// A run whose result never reached the screen did not succeed.  The user
// is told on every path, since nothing else will show; a run that failed
// for its own reason keeps the status that says why.
int CheckScreen(int status, std::ostream& out, std::ostream& err) {
    out.flush();
    if (!out) {
        err << "homeloan: cannot write standard output\n";
        err.flush();
        if (status == 0)
            return 2;
    }
    return status;
}

int RunPhases(int argc, char* argv[], std::istream& in, std::ostream& out, std::ostream& err,
              const std::tm& now) {
    ParamSet params;
    RunState run;
    Initialise(params);
    out << kBannerName << kBannerVersion;
    SetCalendarDefaults(params, now);

    ParseCommandLine(argc, argv, run);
    if (run.Schedule == kStop) {
        out << "\nERROR! - Invalid Syntax\n" << kUsage;
        return CheckScreen(2, out, err);
    }
    if (run.HasSourceFile) {
        if (int status = ReadParameterFile(run.SourceFile, params, run, out); status != 0)
            return CheckScreen(status, out, err);
    }
    if (int status = CompleteAmounts(params, in, out); status != 0)
        return CheckScreen(status, out, err);
    if (StartDateWanted(params, run))
        AskStartDate(params, in, out);

    SolveOutcome outcome = Solve(params, run, out);
    if (outcome == SolveOutcome::kNoSolution)
        return CheckScreen(4, out, err);

    Output output;
    OpenDestination(output, run, out);
    PrintResults(params, run, output, out);
    if (run.Schedule == kScheduleWanted && output.stream != nullptr)
        PrintSchedule(params, run, *output.stream);
    bool written = CloseDestination(output, run, out);

    int status = 0;
    if (outcome == SolveOutcome::kNeverPaidOff)
        status = 4;
    else if (output.open_failed || !written)
        status = 2;
    return CheckScreen(status, out, err);
}

}  // namespace

int Run(int argc, char* argv[], std::istream& in, std::ostream& out, std::ostream& err,
        const std::tm& now) {
    // Nothing the program keeps grows with its input, but the library may
    // still fail to allocate (or a stream buffer throw); end with a message
    // and a status instead of an abort, keeping what was already printed.
    try {
        return RunPhases(argc, argv, in, out, err, now);
    } catch (const std::exception& e) {
        return Abandon(e, out, err);
    }
}

int Abandon(const std::exception& e, std::ostream& out, std::ostream& err) {
    out.flush();
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr)
        err << "homeloan: out of memory\n";
    else
        err << "homeloan: " << e.what() << '\n';
    if (!out)
        err << "homeloan: cannot write standard output\n";
    err.flush();
    return 2;
}

}  // namespace homeloan

#ifndef HOMELOAN_NO_MAIN
int main(int argc, char* argv[]) {
#ifdef _WIN32
    // The C runtime's text mode would end standard input at the first
    // Ctrl-Z wherever it stands.  Read as bytes, standard input follows the
    // program's own text rules, as a file does and as on Linux; a console
    // still ends input at a Ctrl-Z typed at the start of a line.
    static_cast<void>(_setmode(_fileno(stdin), _O_BINARY));
#endif
    try {
        // The program never mixes C and C++ streams, so they need not be in
        // step; unsynced streams buffer the schedule properly.
        std::ios::sync_with_stdio(false);
        std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm now{};
        if (const std::tm* local = std::localtime(&t))
            now = *local;
        return homeloan::Run(argc, argv, std::cin, std::cout, std::cerr, now);
    } catch (const std::exception& e) {
        return homeloan::Abandon(e, std::cout, std::cerr);
    }
}
#endif
