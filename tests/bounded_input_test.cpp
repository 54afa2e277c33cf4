// Input of any length in bounded memory, end to end.  Each case runs the
// program twice with its parameter file or its answers streamed through a
// pipe, so that nothing here needs the disk space: first with a short line,
// to find the least address space that run needs, and then with a line of
// hundreds of megabytes under a cap only a little above that.  A reader
// that kept even a few megabytes of the long line would run out of memory.
// Under AddressSanitizer, which allows no cap, each case runs once,
// uncapped, with a line of 10 MiB.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

constexpr std::size_t kMiB = 1 << 20;

// The long run may map this much more than the short one needed.  Reading
// happens in blocks of a fixed size, so a long line needs nothing more.
constexpr rlim_t kSlack = 2 * kMiB;

// Limits are searched to this step.
constexpr rlim_t kStep = 64 * 1024;

// Far more than the program ever needs, and far less than a long line.
constexpr rlim_t kPlenty = 256 * kMiB;

const std::string kPayment1000 =
    "\nMortgage Amount: $1000.00\nAnnual Interest: 5.00\nNumber of Months: 12.00\n"
    "Monthly Payment: $85.61 (computed)\n";

struct LongCase {
    std::string name;
    std::vector<std::string> args;
    // Writes the input, its long part `n` bytes long.
    std::function<void(e2e::Pipe&, std::size_t n)> feed;
    std::size_t n;    // the length of the long run
    std::string out;  // after the banner, the same for a short and a long run
    int status;
};

void PrintTo(const LongCase& c, std::ostream* os) { *os << c.name; }

// A cap of 0 maps without limit.
e2e::Result RunCapped(const LongCase& c, std::size_t n, rlim_t cap) {
    e2e::Options options;
    options.in = e2e::Stdin::kPipe;
    options.feed = [&c, n](e2e::Pipe& p) { c.feed(p, n); };
    options.address_space = cap;
    // A reader that looks for a line end that never comes is stopped too.
    options.cpu_seconds = 60;
    return e2e::Run(c.args, "", "/", options);
}

bool Passes(const LongCase& c, const e2e::Result& r) {
    return r.status == c.status && r.out == e2e::kBanner + c.out && r.err.empty();
}

class LongLine : public testing::TestWithParam<LongCase> {};

TEST_P(LongLine, NeedsNoMoreMemoryThanAShortOne) {
    const LongCase& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer maps terabytes for its shadow, so no address-space
    // cap can be set and bounded memory is not checked in this build.  The
    // sanitizers still watch a long line read whole, uncapped, at a length
    // the instrumented program gets through in a few seconds.
    constexpr std::size_t kSanitizedLength = 10 * kMiB;
    e2e::Result r = RunCapped(c, std::min(c.n, kSanitizedLength), 0);
    EXPECT_TRUE(Passes(c, r)) << "status " << r.status << "\n" << r.out << r.err;
#else
    constexpr std::size_t kShort = 1000;
    e2e::Result plenty = RunCapped(c, kShort, kPlenty);
    ASSERT_TRUE(Passes(c, plenty)) << "status " << plenty.status << "\n"
                                   << plenty.out << plenty.err;
    // The least limit under which the short run still gives its outcome.
    rlim_t fails = 0;
    rlim_t passes = kPlenty;
    while (passes - fails > kStep) {
        rlim_t mid = (fails + passes) / 2 / kStep * kStep;
        (Passes(c, RunCapped(c, kShort, mid)) ? passes : fails) = mid;
    }
    const rlim_t cap = passes + kSlack;

    e2e::Result big = RunCapped(c, c.n, cap);
    EXPECT_EQ(big.out, e2e::kBanner + c.out);
    EXPECT_EQ(big.status, c.status);
    EXPECT_EQ(big.err, "");
    std::printf(
        "%s: the short run needs %llu KiB of address space; under a cap of %llu KiB the "
        "peak resident set is %ld KiB for %zu bytes, %ld KiB for %zu bytes\n",
        c.name.c_str(), static_cast<unsigned long long>(passes / 1024),
        static_cast<unsigned long long>(cap / 1024), RunCapped(c, kShort, cap).peak_kib, kShort,
        big.peak_kib, c.n);
#endif
}

// The loan after the long part.
void Loan(e2e::Pipe& p) { p.Write("INTEREST=5\nMONTHS=12\n"); }

// 0.(n - 1 zeros)1 is 10^-n, and the exponent after it is counted exactly
// however many digits come first.
std::function<void(e2e::Pipe&, std::size_t)> AmountWithExponentAbove(std::size_t above) {
    return [above](e2e::Pipe& p, std::size_t n) {
        p.Write("INTEREST=7.5\nMONTHS=360\nMORTGAGE=0.");
        p.Repeat('0', n - 1);
        p.Write("1e" + std::to_string(n + above) + "\n");
    };
}

const LongCase kLongCases[] = {
    {"BlanksAfterAValue",
     {"/dev/stdin"},
     [](e2e::Pipe& p, std::size_t n) {
         p.Write("MORTGAGE=1000");
         p.Repeat(' ', n);
         p.Write("\n");
         Loan(p);
     },
     300 * kMiB,
     kPayment1000,
     0},
    {"Comment",
     {"/dev/stdin"},
     [](e2e::Pipe& p, std::size_t n) {
         p.Write(";");
         p.Repeat('x', n);
         p.Write("\nMORTGAGE=1000\n");
         Loan(p);
     },
     300 * kMiB,
     kPayment1000,
     0},
    // Leading zeros lose nothing of the amount, on a last line without a
    // line feed.
    {"LeadingZeros",
     {"/dev/stdin"},
     [](e2e::Pipe& p, std::size_t n) {
         Loan(p);
         p.Write("MORTGAGE=");
         p.Repeat('0', n);
         p.Write("1000");
     },
     300 * kMiB,
     kPayment1000,
     0},
    {"Junk",
     {"/dev/stdin"},
     [](e2e::Pipe& p, std::size_t n) {
         p.Repeat('x', n);
         p.Write("\n");
         Loan(p);
     },
     300 * kMiB,
     "\nERROR! - Invalid syntax in source file \"/dev/stdin\".\n",
     2},
    // 10^-100000000 * 10^100000005 = 100000.
    {"ExponentAfterAHundredMillionZeros",
     {"/dev/stdin"},
     AmountWithExponentAbove(5),
     100000000,
     "\nMortgage Amount: $100000.00\nAnnual Interest: 7.50\nNumber of Months: 360.00\n"
     "Monthly Payment: $699.21 (computed)\n",
     0},
    // 10^900000005 is no double: the amount is infinite and nothing solves.
    {"ExponentBeyondAnyDouble",
     {"/dev/stdin"},
     AmountWithExponentAbove(900000005),
     100000000,
     "\nERROR! - Could not solve problem.\n",
     4},
    // An endless file of NUL bytes is bad from its first byte on; the
    // reading must stop there instead of looking for a line end that never
    // comes.
    {"DevZero",
     {"/dev/zero"},
     [](e2e::Pipe&, std::size_t) {},
     0,
     "\nERROR! - Invalid syntax in source file \"/dev/zero\".\n",
     2},
    // Typed answers.  Only the number or month name at the start of each
    // counts; the rest of the line is never taken for the next answer (the
    // 7 after the blanks would be the rate), and the last answer ends the
    // input without a line feed.  One month at 1 %: the payment is
    // 1000 * 1.01 and the single row pays off the whole amount.
    {"TypedAnswers",
     {"-s"},
     [](e2e::Pipe& p, std::size_t n) {
         p.Write("1000");
         p.Repeat(' ', n);
         p.Write("7\n12;");
         p.Repeat('x', n);
         p.Write("\n1 month");
         p.Repeat('x', n);
         p.Write("\nNovember");
         p.Repeat('x', n);
         p.Write("\n1997");
         p.Repeat('x', n);
     },
     300 * kMiB,
     "Mortgage Amount: $Annual Interest: Number of Months: Start Month : Start Year: \n"
     "Mortgage Amount: $1000.00\nAnnual Interest: 12.00\nNumber of Months: 1.00\n"
     "Monthly Payment: $1010.00 (computed)\n" +
         e2e::kScheduleHeader +
         "December   1997        10.00      1000.00          0.00           10.00\n",
     0},
    // Digits with no line end: one answer, and then end of input.
    {"EndlessAnswer",
     {},
     [](e2e::Pipe& p, std::size_t n) {
         p.Write("1");
         p.Repeat('0', n);
     },
     300 * kMiB,
     "Mortgage Amount: $Annual Interest: Number of Months: Monthly Payment: $"
     "\nERROR! - Can't compute with more than one parameter missing.\n",
     3},
};

INSTANTIATE_TEST_SUITE_P(BoundedInput, LongLine, testing::ValuesIn(kLongCases),
                         [](const testing::TestParamInfo<LongCase>& info) {
                             return info.param.name;
                         });

}  // namespace
