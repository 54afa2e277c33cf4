// The driver over string streams: what becomes of a run that an exception
// cuts short, and the start date the clock gives; one run of the built
// program checks that date against the real clock.
#include <gtest/gtest.h>

#include <ctime>
#include <istream>
#include <new>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "e2e.h"
#include "homeloan.h"

namespace {

// Standard input whose next read cannot get memory, after `bytes`.
class StarvedInput : public std::streambuf {
  public:
    explicit StarvedInput(std::string bytes) : bytes_(std::move(bytes)) {
        setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
    }

  protected:
    int_type underflow() override { throw std::bad_alloc(); }

  private:
    std::string bytes_;
};

// Standard output that takes nothing at all.
class FullOutput : public std::streambuf {
  protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// December 2026, unless a test sets the clock.
std::tm Clock(int year = 2026, int month = 11) {
    std::tm now{};
    now.tm_year = year - 1900;
    now.tm_mon = month;
    return now;
}

int RunWith(std::vector<std::string> args, std::istream& in, std::ostream& out, std::ostream& err,
            const std::tm& now = Clock()) {
    std::vector<char*> argv;
    std::string prog = "homeloan";
    argv.push_back(prog.data());
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return homeloan::Run(static_cast<int>(args.size()) + 1, argv.data(), in, out, err, now);
}

TEST(Driver, MemoryRunningOutEndsWithStatus2AndKeepsTheOutput) {
    StarvedInput starved("100000\n");
    std::istream in(&starved);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunWith({}, in, out, err), 2);
    // The first answer was read; the second read found no memory.
    EXPECT_EQ(out.str(), e2e::kBanner + "Mortgage Amount: $Annual Interest: ");
    EXPECT_EQ(err.str(), "homeloan: out of memory\n");
}

// With the screen full as well, both troubles are named.
TEST(Driver, MemoryRunningOutOnAFullScreenNamesBoth) {
    StarvedInput starved("100000\n");
    std::istream in(&starved);
    FullOutput full;
    std::ostream out(&full);
    std::ostringstream err;
    EXPECT_EQ(RunWith({}, in, out, err), 2);
    EXPECT_EQ(err.str(), "homeloan: out of memory\nhomeloan: cannot write standard output\n");
}

TEST(Driver, OtherExceptionsAreNamed) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(homeloan::Abandon(std::runtime_error("disk on fire"), out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "homeloan: disk on fire\n");
}

// ---------------------------------------------------------------------
// The start date from the clock

struct ClockCase {
    std::string name;
    int year;                       // the clock's
    int month;                      // the clock's, from 0 for January
    std::vector<std::string> args;  // "loan.txt" is the file below
    std::string typed;
    std::string out;  // after the banner
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class StartDateFromTheClock : public testing::TestWithParam<ClockCase> {};

// A start date the file and the answers leave open comes from the clock.
// The schedule starts in the month after it.
TEST_P(StartDateFromTheClock, DatesTheSchedule) {
    const ClockCase& c = GetParam();
    e2e::ScratchDir dir;
    const std::string file =
        dir.Write("loan.txt", "MORTGAGE=1000\nINTEREST=12\nMONTHS=1\nSTARTMONTH=Nov\n");
    std::vector<std::string> args = c.args;
    for (std::string& arg : args)
        if (arg == "loan.txt")
            arg = file;
    std::istringstream in(c.typed);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunWith(args, in, out, err, Clock(c.year, c.month)), 0);
    EXPECT_EQ(out.str(), e2e::kBanner + c.out);
    EXPECT_EQ(err.str(), "");
}

// One month at 1 %: interest 10.00 and a payment of 1010.00, paid in the
// month named.
std::string OneMonth(const std::string& month_and_year) {
    return "\nMortgage Amount: $1000.00\nAnnual Interest: 12.00\nNumber of Months: 1.00\n"
           "Monthly Payment: $1010.00 (computed)\n" +
           e2e::kScheduleHeader + month_and_year +
           "        10.00      1000.00          0.00           10.00\n";
}

const std::string kAmounts = "Mortgage Amount: $Annual Interest: Number of Months: ";

const ClockCase kClockCases[] = {
    // The file's month stands; an empty month answer asks no year, and the
    // year the user would have typed is never read.
    {"FileMonthWithTheClocksYear",
     2026,
     5,
     {"loan.txt", "-s"},
     "\n1999\n",
     "Start Month : " + OneMonth("December   2026")},
    {"UnknownMonthAsksNoYear",
     2026,
     5,
     {"-s", "loan.txt"},
     "Oc\n1999\n",
     "Start Month : " + OneMonth("December   2026")},
    // With no date at all the clock's December is the start: the schedule
    // starts in January of the next year.
    {"December",
     2026,
     11,
     {"-s"},
     "1000\n12\n1\n\n",
     kAmounts + "Start Month : " + OneMonth("January    2027")},
    // A month the calendar does not have counts as December.
    {"MonthPastDecember",
     2026,
     12,
     {"-s"},
     "1000\n12\n1\n\n",
     kAmounts + "Start Month : " + OneMonth("January    2027")},
    {"MonthBeforeJanuary",
     2026,
     -1,
     {"-s"},
     "1000\n12\n1\n\n",
     kAmounts + "Start Month : " + OneMonth("January    2027")},
};

INSTANTIATE_TEST_SUITE_P(Driver, StartDateFromTheClock, testing::ValuesIn(kClockCases),
                         [](const testing::TestParamInfo<ClockCase>& info) {
                             return info.param.name;
                         });

// The date of the first row when the local clock, in the test's own time
// zone, reads `when`: the month after it, December followed by January.
std::string MonthAfter(std::time_t when) {
    static const char* const kNames[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr)
        return "<no local time>";
    std::string name = kNames[(local.tm_mon + 1) % 12];
    name.resize(11, ' ');
    return name + std::to_string(local.tm_year + 1900 + (local.tm_mon == 11 ? 1 : 0));
}

// The table above hands the driver its clock; here the built program reads
// the real one.  The clock is read just before and just after the run, so
// a run that straddles the end of a month may give either month.
TEST(StartDateFromTheLocalClock, DatesTheScheduleEndToEnd) {
    e2e::ScratchDir dir;
    dir.Write("loan.txt", "MORTGAGE=1000\nINTEREST=12\nMONTHS=1\n");
    const std::time_t before = std::time(nullptr);
    e2e::Result r = e2e::Run({"loan.txt", "-s"}, "\n", dir.path().string());
    const std::time_t after = std::time(nullptr);
    const std::string early = e2e::kBanner + "Start Month : " + OneMonth(MonthAfter(before));
    const std::string late = e2e::kBanner + "Start Month : " + OneMonth(MonthAfter(after));
    if (r.out != late) {
        EXPECT_EQ(r.out, early);
    }
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

}  // namespace
