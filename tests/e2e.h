// End-to-end harness: runs the built homeloan in a scratch folder with real
// arguments, files and standard input, and captures everything it prints.
#ifndef HOMELOAN_TESTS_E2E_H
#define HOMELOAN_TESTS_E2E_H

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "expected_schedules.h"

namespace e2e {

struct Result {
    std::string out;    // everything written to standard output
    std::string err;    // everything written to standard error
    int status = -1;    // exit status, or 128 + signal number
    long peak_kib = 0;  // peak resident set of the program
};

// A fresh, empty folder that is removed again with everything in it.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "homeloan-e2e-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) == nullptr)
            std::abort();
        path_ = buf.data();
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

    // Writes a file byte for byte and returns its full path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::string full = (path_ / name).string();
        std::ofstream f(full, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return full;
    }

    // Reads a file byte for byte; an absent file reads as "<missing>".
    std::string Read(const std::string& name) const { return ReadFile((path_ / name).string()); }

    static std::string ReadFile(const std::string& full) {
        std::ifstream f(full, std::ios::binary);
        if (!f)
            return "<missing>";
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }

  private:
    std::filesystem::path path_;
};

// Where standard output of the program goes.  kClosedPipe is a pipe whose
// read end no process holds, so that every write to it fails.
enum class Stdout { kCapture, kDevFull, kDevNull, kClosedPipe };

// What the program does on SIGPIPE: what it inherits from the test, which
// may have ignored it (see Run), or the default, or ignore it.
enum class Sigpipe { kInherited, kDefault, kIgnored };

// What standard input of the program is: the given bytes as a file, a pipe
// the test writes while the program runs, or something every read of which
// fails (a folder, a closed descriptor, a file open for writing only).
enum class Stdin { kFile, kPipe, kFolder, kClosed, kWriteOnly };

// The writing end of a pipe to the program.  Writes everything, stopping
// quietly once the program has stopped reading.
class Pipe {
  public:
    explicit Pipe(int fd) : fd_(fd) {}
    bool Write(const std::string& bytes) {
        std::size_t at = 0;
        while (ok_ && at < bytes.size()) {
            ssize_t n = write(fd_, bytes.data() + at, bytes.size() - at);
            if (n <= 0)
                ok_ = false;
            else
                at += static_cast<std::size_t>(n);
        }
        return ok_;
    }
    // Writes `count` copies of `c`, a mebibyte at a time, so that no line
    // of any length needs its own memory here.
    bool Repeat(char c, std::size_t count) {
        constexpr std::size_t kBlock = 1 << 20;
        const std::string block(kBlock, c);
        for (; ok_ && count >= kBlock; count -= kBlock)
            Write(block);
        return Write(std::string(count, c));
    }

  private:
    int fd_;
    bool ok_ = true;
};

struct Options {
    Stdout out = Stdout::kCapture;
    Stdin in = Stdin::kFile;
    // With Stdin::kPipe: writes standard input while the program runs.
    std::function<void(Pipe&)> feed;
    rlim_t address_space = 0;  // bytes the program may map; 0 for no limit
    rlim_t cpu_seconds = 0;    // processor time before it is killed; 0 for no limit
    Sigpipe sigpipe = Sigpipe::kInherited;
};

// In a forked child: replaces it with the built program, given args (not
// counting the program name).  Never returns.
[[noreturn]] inline void ExecProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string prog = HOMELOAN_BIN;
    argv.push_back(prog.data());
    std::vector<std::string> copies(args);
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(prog.c_str(), argv.data());
    _exit(127);
}

// In a forked child: makes `fd` descriptor `target`.
inline bool MoveTo(int fd, int target) {
    if (fd < 0 || dup2(fd, target) < 0)
        return false;
    if (fd != target)
        close(fd);
    return true;
}

inline bool Limit(int resource, rlim_t value) {
    if (value == 0)
        return true;
    rlimit limit{value, value};
    return setrlimit(resource, &limit) == 0;
}

// Runs the built program with args (not counting the program name), in the
// folder cwd.  With Stdin::kFile, `input` is its whole standard input, so
// the program sees end of input after the last byte.
inline Result Run(const std::vector<std::string>& args, const std::string& input,
                  const std::string& cwd, const Options& options) {
    ScratchDir io;
    std::string in_path = io.Write("stdin", input);
    std::string out_path = io / "stdout";
    std::string err_path = io / "stderr";
    int fds[2] = {-1, -1};
    if (options.in == Stdin::kPipe) {
        // A program that stops reading must not kill the test.
        std::signal(SIGPIPE, SIG_IGN);
        if (pipe(fds) != 0)
            std::abort();
    }
    // The read end is closed before the fork, so that the program never
    // holds it: a write would otherwise wait for a reader for ever.
    int closed_pipe = -1;
    if (options.out == Stdout::kClosedPipe) {
        int ends[2];
        if (pipe(ends) != 0)
            std::abort();
        close(ends[0]);
        closed_pipe = ends[1];
    }

    pid_t pid = fork();
    if (pid < 0)
        std::abort();
    if (pid == 0) {
        const char* out_name = options.out == Stdout::kDevFull   ? "/dev/full"
                               : options.out == Stdout::kDevNull ? "/dev/null"
                                                                 : out_path.c_str();
        bool ok = MoveTo(options.out == Stdout::kClosedPipe
                             ? closed_pipe
                             : open(out_name, O_WRONLY | O_CREAT | O_TRUNC, 0600),
                         1) &&
                  MoveTo(open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        switch (options.in) {
        case Stdin::kFile:
            ok = ok && MoveTo(open(in_path.c_str(), O_RDONLY), 0);
            break;
        case Stdin::kPipe:
            close(fds[1]);
            ok = ok && MoveTo(fds[0], 0);
            break;
        case Stdin::kFolder:
            ok = ok && MoveTo(open("/", O_RDONLY), 0);
            break;
        case Stdin::kClosed:
            close(0);
            break;
        case Stdin::kWriteOnly:
            ok = ok && MoveTo(open(in_path.c_str(), O_WRONLY), 0);
            break;
        }
        if (options.sigpipe != Sigpipe::kInherited)
            ok = ok &&
                 std::signal(SIGPIPE, options.sigpipe == Sigpipe::kDefault ? SIG_DFL : SIG_IGN) !=
                     SIG_ERR;
        if (!ok || chdir(cwd.c_str()) != 0)
            _exit(127);
        if (!Limit(RLIMIT_AS, options.address_space) || !Limit(RLIMIT_CPU, options.cpu_seconds))
            _exit(126);
        ExecProgram(args);
    }
    if (closed_pipe >= 0)
        close(closed_pipe);
    if (options.in == Stdin::kPipe) {
        close(fds[0]);
        {
            Pipe writer(fds[1]);
            if (options.feed)
                options.feed(writer);
        }
        close(fds[1]);
    }
    int raw = 0;
    rusage usage{};
    wait4(pid, &raw, 0, &usage);
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = options.out == Stdout::kCapture ? ScratchDir::ReadFile(out_path) : "";
    r.err = ScratchDir::ReadFile(err_path);
    r.peak_kib = usage.ru_maxrss;
    return r;
}

inline Result Run(const std::vector<std::string>& args, const std::string& input,
                  const std::string& cwd, Stdout where = Stdout::kCapture) {
    Options options;
    options.out = where;
    return Run(args, input, cwd, options);
}

// The banner every run starts with.
inline const std::string kBanner = "Homeloan parameter calculation program version 1.10\n\n";

// The usage text printed after a bad switch.
inline const std::string kUsage =
    "Syntax: Homeloan [<sourcefile>] [-s<outfile>]\n\nwhere:\n\n"
    "\t<sourcefile> contains a parameter list.  If <sourcefile> is not\n"
    "\t  specified (or incomplete), manual input is required.\n"
    "\t-s<outfile> - Outputs a payment schedule.  If <outfile> is not\n"
    "\t  specified, schedule is output to the screen.\n\n";

// The results report after the banner: the empty line and the four
// amounts as printed, the slot `computed` marked as the computed one.
inline std::string Report(const char* amount, const char* interest, const char* months,
                          const char* payment, int computed) {
    const char* labels[] = {"Mortgage Amount: $",
                            "Annual Interest: ", "Number of Months: ", "Monthly Payment: $"};
    const char* values[] = {amount, interest, months, payment};
    std::string text = "\n";
    for (int slot = 0; slot < 4; ++slot)
        text +=
            std::string(labels[slot]) + values[slot] + (slot == computed ? " (computed)\n" : "\n");
    return text;
}

// Path of a shipped example file.
inline std::string Example(const std::string& name) {
    return std::string(HOMELOAN_SOURCE_DIR) + "/examples/" + name;
}

}  // namespace e2e

#endif
