// The dialogue on a real terminal: every prompt must be on the screen
// before the program sits waiting for its answer.  The program runs on a
// pseudo-terminal, and each answer is typed only once its prompt has
// appeared; a prompt left in a buffer would make the test time out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "e2e.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds kPatience{10};

class Terminal {
  public:
    Terminal(const std::vector<std::string>& args, const std::string& cwd) {
        // Everything the child needs is built before the fork.
        std::vector<std::string> copies;
        copies.push_back(HOMELOAN_BIN);
        copies.insert(copies.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            if (chdir(cwd.c_str()) == 0)
                execv(argv[0], argv.data());
            _exit(127);
        }
    }

    ~Terminal() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0)
            close(master_);
    }

    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool started() const { return pid_ > 0 && master_ >= 0; }

    // Waits until the screen ends with `prompt`: the program has printed it
    // and printed nothing after it.
    bool WaitForPrompt(const std::string& prompt) {
        Clock::time_point deadline = Clock::now() + kPatience;
        while (!EndsWith(screen_, prompt)) {
            if (!ReadSome(deadline))
                return false;
        }
        return true;
    }

    void Type(const std::string& keys) {
        std::size_t done = 0;
        while (done < keys.size()) {
            ssize_t n = write(master_, keys.data() + done, keys.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
    }

    // Reads until the program has closed the terminal and returns its exit
    // status, or -1 if it did not finish in time.
    int Finish() {
        Clock::time_point deadline = Clock::now() + kPatience;
        while (ReadSome(deadline)) {
        }
        while (Clock::now() < deadline) {
            int raw = 0;
            pid_t got = waitpid(pid_, &raw, WNOHANG);
            if (got == pid_) {
                reaped_ = true;
                return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            }
            poll(nullptr, 0, 10);
        }
        return -1;
    }

    // The screen as the user sees it: the terminal turns each line feed
    // into CR-LF, both in output and in the echo of typed keys.
    std::string Screen() const {
        std::string s;
        for (std::size_t i = 0; i < screen_.size(); ++i) {
            if (screen_[i] == '\r' && i + 1 < screen_.size() && screen_[i + 1] == '\n')
                continue;
            s += screen_[i];
        }
        return s;
    }

  private:
    static bool EndsWith(const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }

    // Appends whatever arrives before the deadline.  False at the deadline
    // and once the program has closed its side.
    bool ReadSome(Clock::time_point deadline) {
        for (;;) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{master_, POLLIN, 0};
            int ready = poll(&p, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
            char buf[4096];
            ssize_t n = read(master_, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;  // EIO: the program has gone
            screen_.append(buf, static_cast<std::size_t>(n));
            return true;
        }
    }

    pid_t pid_ = -1;
    int master_ = -1;
    bool reaped_ = false;
    std::string screen_;
};

const std::string kResults =
    "Mortgage Amount: $100000.00\nAnnual Interest: 7.50\nNumber of Months: 360.00\n"
    "Monthly Payment: $699.21 (computed)\n";

// One dialogue: before each answer is typed, its prompt must stand last
// on the screen.
struct DialogueCase {
    const char* name;
    std::vector<std::string> args;
    std::string file;                                        // written as loan.txt unless empty
    std::vector<std::pair<std::string, std::string>> steps;  // prompt, then the keys typed
    int status;
    std::string screen;  // after the banner
};

void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.name; }

class Dialogue : public testing::TestWithParam<DialogueCase> {};

TEST_P(Dialogue, EachPromptIsShownBeforeItsAnswer) {
    const DialogueCase& c = GetParam();
    e2e::ScratchDir dir;
    if (!c.file.empty())
        dir.Write("loan.txt", c.file);
    Terminal t(c.args, dir.path().string());
    ASSERT_TRUE(t.started());
    for (const auto& [prompt, keys] : c.steps) {
        ASSERT_TRUE(t.WaitForPrompt(prompt)) << t.Screen();
        t.Type(keys);
    }
    EXPECT_EQ(t.Finish(), c.status);
    EXPECT_EQ(t.Screen(), e2e::kBanner + c.screen);
}

const DialogueCase kDialogues[] = {
    {"AmountPromptsNoFile",
     {},
     "",
     {{"Mortgage Amount: $", "100000\n"},
      {"Annual Interest: ", "7.5\n"},
      {"Number of Months: ", "360\n"}},
     0,
     "Mortgage Amount: $100000\nAnnual Interest: 7.5\nNumber of Months: 360\n\n" + kResults},
    // Enter alone leaves the amount to compute.
    {"EmptyAmountIsComputed",
     {},
     "",
     {{"Mortgage Amount: $", "\n"},
      {"Annual Interest: ", "7.5\n"},
      {"Number of Months: ", "360\n"},
      {"Monthly Payment: $", "699.21\n"}},
     0,
     "Mortgage Amount: $\nAnnual Interest: 7.5\nNumber of Months: 360\n"
     "Monthly Payment: $699.21\n\n"
     "Mortgage Amount: $99999.36 (computed)\nAnnual Interest: 7.50\n"
     "Number of Months: 360.00\nMonthly Payment: $699.21\n"},
    // Amount 1000 at 12 % over 12 months from November 1997; rows worked
    // out apart from the program.
    {"StartDatePromptsWithSchedule",
     {"loan.txt", "-s"},
     "MORTGAGE=1000\nINTEREST=12\nMONTHS=12\n",
     {{"Start Month : ", "nov\n"}, {"Start Year: ", "1997\n"}},
     0,
     "Start Month : nov\nStart Year: 1997\n\n"
     "Mortgage Amount: $1000.00\nAnnual Interest: 12.00\nNumber of Months: 12.00\n"
     "Monthly Payment: $88.85 (computed)\n" +
         e2e::kScheduleHeader + e2e::kOneYearRows},
    // Ctrl-D ends the input, and every later prompt counts as answered
    // empty without waiting.
    {"EmptyAnswerThenEndOfInput",
     {},
     "",
     {{"Mortgage Amount: $", "\n"}, {"Annual Interest: ", "\x04"}},
     3,
     "Mortgage Amount: $\nAnnual Interest: Number of Months: Monthly Payment: $\n"
     "ERROR! - Can't compute with more than one parameter missing.\n"},
};

INSTANTIATE_TEST_SUITE_P(Terminal, Dialogue, testing::ValuesIn(kDialogues),
                         [](const testing::TestParamInfo<DialogueCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
