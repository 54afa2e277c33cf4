// Input of any length in bounded memory, end to end.  The program runs as
// a child under an address-space limit far below the size of the line it
// reads, with its parameter file or its answers streamed through a pipe,
// so that nothing here needs the disk space either.  Each run prints its
// peak resident set for comparison.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer reserves terabytes of address space for its shadow, so
// an address-space limit cannot be set on an instrumented program.
constexpr bool kCanLimit = false;
#else
constexpr bool kCanLimit = true;
#endif

constexpr std::size_t kMiB = 1 << 20;
constexpr rlim_t kLimit = 400 * kMiB;

struct Limited {
    e2e::Result result;
    long peak_kib = 0;  // peak resident set of the child
};

// Writes everything, stopping quietly when the program has stopped reading.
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
    // Writes `count` copies of `c`, a mebibyte at a time.
    bool Repeat(char c, std::size_t count) {
        const std::string block(kMiB, c);
        for (; ok_ && count >= kMiB; count -= kMiB)
            Write(block);
        return Write(std::string(count, c));
    }

  private:
    int fd_;
    bool ok_ = true;
};

// Runs the program with `args`, its standard input fed by `feed` through a
// pipe, under an address-space limit of `limit` bytes (none when 0).
Limited RunLimited(const std::vector<std::string>& args, const std::function<void(Pipe&)>& feed,
                   rlim_t limit) {
    std::signal(SIGPIPE, SIG_IGN);
    e2e::ScratchDir io;
    std::string out_path = io / "stdout";
    std::string err_path = io / "stderr";
    int fds[2];
    if (pipe(fds) != 0)
        std::abort();
    pid_t pid = fork();
    if (pid < 0)
        std::abort();
    if (pid == 0) {
        close(fds[1]);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0)
            _exit(127);
        dup2(fds[0], 0);
        dup2(out, 1);
        dup2(err, 2);
        if (limit != 0 && kCanLimit) {
            rlimit as{limit, limit};
            if (setrlimit(RLIMIT_AS, &as) != 0)
                _exit(126);
        }
        e2e::ExecProgram(args);
    }
    close(fds[0]);
    {
        Pipe pipe_in(fds[1]);
        feed(pipe_in);
    }
    close(fds[1]);
    int raw = 0;
    rusage usage{};
    wait4(pid, &raw, 0, &usage);
    Limited r;
    r.result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.result.out = e2e::ScratchDir::ReadFile(out_path);
    r.result.err = e2e::ScratchDir::ReadFile(err_path);
    r.peak_kib = usage.ru_maxrss;
    return r;
}

const std::string kPayment1000 =
    e2e::kBanner +
    "\nMortgage Amount: $1000.00\nAnnual Interest: 5.00\nNumber of Months: 12.00\n"
    "Monthly Payment: $85.61 (computed)\n";

// The file's first line holds the amount and then `blanks` blanks; the
// rest of the file follows it.
std::function<void(Pipe&)> LongFirstLine(std::size_t blanks) {
    return [blanks](Pipe& p) {
        p.Write("MORTGAGE=1000");
        p.Repeat(' ', blanks);
        p.Write("\nINTEREST=5\nMONTHS=12\n");
    };
}

TEST(BoundedInput, ParameterLineOf300MBUnder400MBOfAddressSpace) {
    Limited small = RunLimited({"/dev/stdin"}, LongFirstLine(1024), kLimit);
    Limited big = RunLimited({"/dev/stdin"}, LongFirstLine(300 * kMiB), kLimit);
    EXPECT_EQ(small.result.status, 0);
    EXPECT_EQ(small.result.out, kPayment1000);
    EXPECT_EQ(big.result.status, 0);
    EXPECT_EQ(big.result.out, kPayment1000);
    EXPECT_EQ(big.result.err, "");
    std::printf("peak resident set: %ld KiB for a 1 KB line, %ld KiB for a 300 MB line%s\n",
                small.peak_kib, big.peak_kib,
                kCanLimit ? "" : " (no address-space limit under the sanitizer)");
}

TEST(BoundedInput, TypedAnswerOf300MB) {
    auto feed = [](Pipe& p) {
        p.Write("1000");
        p.Repeat(' ', 300 * kMiB);
        p.Write("\n5\n12\n");
    };
    Limited r = RunLimited({}, feed, kLimit);
    EXPECT_EQ(r.result.status, 0);
    EXPECT_EQ(r.result.out, e2e::kBanner + "Mortgage Amount: $Annual Interest: Number of Months: " +
                                kPayment1000.substr(e2e::kBanner.size()));
}

TEST(BoundedInput, EndlessAnswerThatStopsWithoutALineFeed) {
    // 300 MB of digits with no line end: one answer, and then end of input.
    auto feed = [](Pipe& p) {
        p.Write("1");
        p.Repeat('0', 300 * kMiB);
    };
    Limited r = RunLimited({}, feed, kLimit);
    EXPECT_EQ(r.result.status, 3);
    EXPECT_EQ(r.result.out,
              e2e::kBanner +
                  "Mortgage Amount: $Annual Interest: Number of Months: Monthly Payment: $"
                  "\nERROR! - Can't compute with more than one parameter missing.\n");
}

// An endless file of NUL bytes is bad from its first byte on; the reading
// must stop there instead of looking for a line end that never comes.
TEST(BoundedInput, DevZeroIsABadLineAtOnce) {
    Limited r = RunLimited({"/dev/zero"}, [](Pipe&) {}, 1000000 * rlim_t{1024});
    EXPECT_EQ(r.result.status, 2);
    EXPECT_EQ(r.result.out,
              e2e::kBanner + "\nERROR! - Invalid syntax in source file \"/dev/zero\".\n");
    EXPECT_EQ(r.result.err, "");
}

// The exponent is counted exactly however many digits come before it:
// 0.(99,999,999 zeros)1 is 10^-100000000.
TEST(BoundedInput, ExponentAfterAHundredMillionZeros) {
    auto amount = [](const std::string& exponent) {
        return [exponent](Pipe& p) {
            p.Write("INTEREST=7.5\nMONTHS=360\nMORTGAGE=0.");
            p.Repeat('0', 99999999);
            p.Write("1e" + exponent + "\n");
        };
    };
    // 10^-100000000 * 10^100000005 = 100000.
    Limited finite = RunLimited({"/dev/stdin"}, amount("100000005"), kLimit);
    EXPECT_EQ(finite.result.status, 0);
    EXPECT_EQ(finite.result.out,
              e2e::kBanner +
                  "\nMortgage Amount: $100000.00\nAnnual Interest: 7.50\nNumber of Months: 360.00\n"
                  "Monthly Payment: $699.21 (computed)\n");
    // 10^900000005 is no double: the amount is infinite and nothing solves.
    Limited huge = RunLimited({"/dev/stdin"}, amount("1000000005"), kLimit);
    EXPECT_EQ(huge.result.status, 4);
    EXPECT_EQ(huge.result.out, e2e::kBanner + "\nERROR! - Could not solve problem.\n");
}

}  // namespace
