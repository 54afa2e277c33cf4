// The driver over string streams: what becomes of a run that an exception
// cuts short, and of a screen that cannot be written.
#include <gtest/gtest.h>

#include <ctime>
#include <istream>
#include <new>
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

int RunWith(std::vector<std::string> args, std::istream& in, std::ostream& out,
            std::ostream& err) {
    std::vector<char*> argv;
    std::string prog = "homeloan";
    argv.push_back(prog.data());
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::tm now{};
    now.tm_year = 126;
    now.tm_mon = 11;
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

TEST(Driver, OtherExceptionsAreNamed) {
    std::ostringstream out;
    std::ostringstream err;
    homeloan::Abandon(std::runtime_error("disk on fire"), out, err);
    EXPECT_EQ(err.str(), "homeloan: disk on fire\n");
}

struct ScreenCase {
    std::string name;
    std::vector<std::string> args;
    std::string typed;
    int status;
};

class FullScreen : public testing::TestWithParam<ScreenCase> {};

// A screen that takes nothing is named on standard error on every path,
// and a run that failed for its own reason keeps its status.
TEST_P(FullScreen, IsToldWithTheRunsOwnStatus) {
    const ScreenCase& c = GetParam();
    std::istringstream in(c.typed);
    FullOutput full;
    std::ostream out(&full);
    std::ostringstream err;
    EXPECT_EQ(RunWith(c.args, in, out, err), c.status);
    EXPECT_EQ(err.str(), "homeloan: cannot write standard output\n");
}

INSTANTIATE_TEST_SUITE_P(
    Driver, FullScreen,
    testing::Values(ScreenCase{"Success", {}, "1000\n12\n12\n", 2},
                    ScreenCase{"BadSwitch", {"-q"}, "", 2},
                    ScreenCase{"MissingFile", {"/nonexistent/loan.txt"}, "", 2},
                    ScreenCase{"TooFewAmounts", {}, "", 3},
                    ScreenCase{"NeverPaidOff", {}, "1000\n12\n\n10\n", 4},
                    ScreenCase{"NoRate", {}, "1000\n\n12\n-5\n", 4}),
    [](const testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

}  // namespace
