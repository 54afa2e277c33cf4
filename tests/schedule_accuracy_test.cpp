// Every printed figure of every loan over a grid, against the exact loan
// worked out independently with MPFR (mpfr_reference.h): the computed
// result and every row's interest, principal, debt and total interest
// must be the exact figure's text, with no allowance at all.
//
// The program is driven only through Solve, PrintResults and
// PrintSchedule, and its texts are read back, so the test does not care
// how the program works the figures out.  A miss prints the loan as the
// lines of a parameter file (rows start in December 1997, so
// `homeloan FILE -s` with STARTMONTH=Nov and STARTYEAR=1997 shows them),
// the row, and both texts.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "homeloan.h"
#include "mpfr_reference.h"
#include "report.h"
#include "schedule.h"
#include "solver.h"

namespace {

using mpfr_reference::Expected;
using mpfr_reference::Loan;
using mpfr_reference::MonthlyRate;
using mpfr_reference::Outcome;

constexpr int kA = homeloan::kAmount;
constexpr int kI = homeloan::kInterest;
constexpr int kM = homeloan::kMonths;
constexpr int kP = homeloan::kPayment;

// Rows start in the month after November 1997.
constexpr int kStartMonth = 10;
constexpr int kStartYear = 1997;

const char* const kFigureNames[4] = {"interest", "principal", "remaining debt", "total interest"};

// The loan as the lines of a parameter file.
std::string FileText(const Loan& loan) {
    const double values[4] = {loan.amount, loan.interest, loan.months, loan.payment};
    std::string text;
    char line[80];
    for (int s = 0; s < homeloan::kAmountSlots; ++s) {
        if (s == loan.computed)
            continue;
        std::snprintf(line, sizeof line, "%s=%.17g\n", homeloan::Key[s], values[s]);
        text += line;
    }
    return text;
}

// ---- Running the program ---------------------------------------------------

struct Printed {
    Outcome outcome = Outcome::kSolved;
    std::string result;  // the computed figure's text
    std::vector<std::string> rows;
    std::string problem;  // a layout the test cannot read
};

Printed RunProgram(const Loan& loan) {
    homeloan::ParamSet params;
    homeloan::RunState state;
    const double values[4] = {loan.amount, loan.interest, loan.months, loan.payment};
    for (int s = 0; s < homeloan::kAmountSlots; ++s) {
        params.Value[s] = s == loan.computed ? 0.0 : values[s];
        params.Spec[s] = s == loan.computed ? 0 : 1;
    }
    params.Value[homeloan::kStartMonth] = kStartMonth;
    params.Value[homeloan::kStartYear] = kStartYear;
    params.Spec[homeloan::kStartMonth] = 1;
    params.Spec[homeloan::kStartYear] = 1;
    state.Schedule = homeloan::kScheduleWanted;
    Printed run;
    std::ostringstream messages;
    switch (homeloan::Solve(params, state, messages)) {
    case homeloan::SolveOutcome::kSolved:
        break;
    case homeloan::SolveOutcome::kNeverPaidOff:
        run.outcome = Outcome::kNeverPaidOff;
        return run;
    default:
        run.outcome = Outcome::kNoSolution;
        return run;
    }
    homeloan::Output output;
    std::ostringstream screen;
    homeloan::PrintResults(params, state, output, screen);
    const std::string results = screen.str();
    const std::string label = std::string("\n") + homeloan::Prompt[loan.computed];
    const std::string mark = " (computed)\n";
    const std::size_t at = results.find(label);
    const std::size_t end = at == std::string::npos ? at : results.find(mark, at);
    if (end == std::string::npos)
        run.problem = "no computed result in \"" + results + "\"";
    else
        run.result = results.substr(at + label.size(), end - at - label.size());

    std::ostringstream out;
    homeloan::PrintSchedule(params, state, out);
    const std::string schedule = out.str();
    const std::string header = homeloan::kScheduleHeader;
    if (schedule.compare(0, header.size(), header) != 0) {
        run.problem = "no schedule header";
        return run;
    }
    for (std::size_t from = header.size(); from < schedule.size();) {
        std::size_t stop = schedule.find('\n', from);
        if (stop == std::string::npos) {
            run.problem = "the last row has no line feed";
            stop = schedule.size();
        }
        run.rows.push_back(schedule.substr(from, stop - from));
        from = stop + 1;
    }
    return run;
}

// Splits a row into its month, year and four figures.
bool SplitRow(const std::string& line, std::string parts[6]) {
    std::size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        at = line.find_first_not_of(' ', at);
        if (at == std::string::npos)
            return false;
        const std::size_t end = std::min(line.find(' ', at), line.size());
        parts[i] = line.substr(at, end - at);
        at = end;
    }
    return line.find_first_not_of(' ', at) == std::string::npos;
}

// ---- Comparing -------------------------------------------------------------

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::kSolved:
        return "solved";
    case Outcome::kNeverPaidOff:
        return "never paid off";
    default:
        return "no solution";
    }
}

// What a case saw.
struct Tally {
    long loans = 0;     // solved and compared
    long unsolved = 0;  // not solved, as expected
    long beyond = 0;    // counts past the longest, not run
    long rows = 0;
    long figures = 0;
    long misses = 0;
    long outcome_misses = 0;  // of those, loans solved when they must not be, or not when they must
    long missed_loans = 0;
    long undecided = 0;  // loans the reference could not decide
    long printed = 0;
    long highest_precision = 0;
    double slowest = 0;  // seconds the reference took for one loan
    std::string slowest_loan;

    // Prints a miss in full, the first few dozen of a case.
    void Miss(const Loan& loan, const std::string& where, const std::string& program,
              const std::string& reference) {
        ++misses;
        if (++printed > 40)
            return;
        std::printf("miss: %s%s: printed \"%s\", the exact loan's \"%s\"\n", FileText(loan).c_str(),
                    where.c_str(), program.c_str(), reference.c_str());
    }

    void Print(const char* what) const {
        std::printf(
            "%s: %ld loans, %ld rows, %ld figures, %ld misses in %ld schedules, %ld of them "
            "outcomes (%ld not solved, as expected; %ld counts past %.0f months not run; highest "
            "precision %ld bits)\n",
            what, loans, rows, figures, misses, missed_loans, outcome_misses, unsolved, beyond,
            mpfr_reference::kLongestCount, highest_precision);
        std::printf("  the slowest loan took the reference %.2f s:\n%s", slowest,
                    slowest_loan.c_str());
        std::fflush(stdout);
    }
};

std::string RowName(std::size_t k) {
    const std::size_t months = kStartMonth + k;
    return "row " + std::to_string(k) + " (" + homeloan::MonthName[months % 12] + " " +
           std::to_string(kStartYear + months / 12) + ")";
}

// Compares every figure the program prints for a loan with the exact
// loan's text.
void Check(const Loan& loan, Tally& tally) {
    const auto start = std::chrono::steady_clock::now();
    const Expected e = mpfr_reference::Reference(loan);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() > tally.slowest) {
        tally.slowest = took.count();
        tally.slowest_loan = FileText(loan);
    }
    if (!e.decided) {
        ++tally.undecided;
        ADD_FAILURE() << "the reference could not decide a text at "
                      << mpfr_reference::kMaxPrecision << " bits:\n"
                      << FileText(loan);
        return;
    }
    if (e.beyond) {
        ++tally.beyond;
        return;
    }
    tally.highest_precision = std::max<long>(tally.highest_precision, e.precision);
    const Printed run = RunProgram(loan);
    const long before = tally.misses;
    if (run.outcome != e.outcome) {
        if (!e.either_outcome) {
            ++tally.figures;
            tally.Miss(loan, "outcome", OutcomeName(run.outcome), OutcomeName(e.outcome));
            ++tally.outcome_misses;
            ++tally.missed_loans;
        }
        return;
    }
    if (run.outcome != Outcome::kSolved) {
        ++tally.unsolved;
        return;
    }
    ++tally.loans;
    if (!run.problem.empty())
        tally.Miss(loan, "layout", run.problem, "");
    tally.figures += 2;
    if (run.result != e.result)
        tally.Miss(loan, "computed result", run.result, e.result);
    if (run.rows.size() != e.rows.size())
        tally.Miss(loan, "row count", std::to_string(run.rows.size()),
                   std::to_string(e.rows.size()));
    const std::size_t rows = std::min(run.rows.size(), e.rows.size());
    tally.rows += static_cast<long>(rows);
    for (std::size_t k = 1; k <= rows; ++k) {
        std::string parts[6];
        const std::size_t months = kStartMonth + k;
        if (!SplitRow(run.rows[k - 1], parts) || parts[0] != homeloan::MonthName[months % 12] ||
            parts[1] != std::to_string(kStartYear + months / 12)) {
            tally.Miss(loan, RowName(k), run.rows[k - 1], "a row of that date");
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            ++tally.figures;
            if (parts[i + 2] != e.rows[k - 1][static_cast<std::size_t>(i)])
                tally.Miss(loan, RowName(k) + ", " + kFigureNames[i], parts[i + 2],
                           e.rows[k - 1][static_cast<std::size_t>(i)]);
        }
    }
    if (tally.misses > before) {
        ++tally.missed_loans;
        std::printf("  %ld misses in the schedule of\n%s", tally.misses - before,
                    FileText(loan).c_str());
    }
}

void Finish(const Tally& tally, const char* what) {
    tally.Print(what);
    EXPECT_EQ(tally.misses, 0);
    EXPECT_EQ(tally.undecided, 0);
}

// ---- Grid inputs -------------------------------------------------------------

// The exact payment that repays a over n months at the annual rate, as the
// nearest double, or rounded to cents as a user would write it.
double GridPayment(double a, double annual, double n, bool cents) {
    const double r = MonthlyRate(annual);
    double p = 0;
    if (r == 0) {
        p = a / n;
    } else if (r != -1) {
        mpfr_reference::Big q(512), power(512), top(512);
        mpfr_set_d(q.v, r, MPFR_RNDN);
        mpfr_add_ui(q.v, q.v, 1, MPFR_RNDN);
        mpfr_set_d(top.v, n, MPFR_RNDN);
        mpfr_pow(power.v, q.v, top.v, MPFR_RNDN);
        mpfr_mul_d(top.v, power.v, a, MPFR_RNDN);
        mpfr_mul_d(top.v, top.v, r, MPFR_RNDN);
        mpfr_sub_ui(power.v, power.v, 1, MPFR_RNDN);
        mpfr_div(top.v, top.v, power.v, MPFR_RNDN);
        p = mpfr_get_d(top.v, MPFR_RNDN);
    }
    if (!cents || std::fabs(p) < 0.01 || std::fabs(p) > 1e15)
        return p;
    return std::round(p * 100) / 100;
}

// Numbers from a fixed seed, the same on every platform: the generator's
// output is fixed by the standard, and the conversion to [0, 1) is ours.
struct Draw {
    std::mt19937_64 engine;
    explicit Draw(std::uint64_t seed) : engine(seed) {}
    double Unit() { return static_cast<double>(engine() >> 11) * 0x1p-53; }
    double Between(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    double Rounded(double x, double unit) { return std::round(x / unit) * unit; }
};

// ---- Today's reach: a grid over every kind of loan ---------------------------

// Amounts from a cent to 1e15, each also as a negative loan; annual rates
// from -1200 % to 1000 %, zero and both sides of it; terms from half a
// month to 6000 months, whole and fractional.
constexpr double kAmounts[] = {0.01, 1234.56, 100000, 987654321, 1e15};
constexpr double kRates[] = {-1200, -1199, -99, -12, -1e-6, 0,   1e-13, 1e-6, 3.3,
                             7.5,   19.99, 36,  48,  99,    250, 951.9, 1000};
constexpr double kTerms[] = {0.5, 1, 2, 12, 12.5, 59, 360, 480.75, 900, 6000};

template <typename Each>
void ForGrid(std::initializer_list<double> signs, Each&& each) {
    for (double amount : kAmounts)
        for (double sign : signs)
            for (double annual : kRates)
                for (double n : kTerms)
                    each(sign * amount, annual, n);
}

// Positive and negative loans are cases of their own, so that each stays
// well within its time limit under the sanitizers.
void CheckPaymentComputed(double sign, const char* what) {
    Tally tally;
    ForGrid({sign}, [&](double a, double annual, double n) {
        Check({a, annual, n, 0, kP}, tally);
    });
    Finish(tally, what);
}

TEST(ScheduleAccuracy, PaymentComputed) { CheckPaymentComputed(1, "payment computed"); }
TEST(ScheduleAccuracy, PaymentComputedForNegativeLoans) {
    CheckPaymentComputed(-1, "payment computed, negative loans");
}

void CheckAmountComputed(double sign, const char* what) {
    Tally tally;
    ForGrid({sign}, [&](double a, double annual, double n) {
        Check({0, annual, n, GridPayment(a, annual, n, true), kA}, tally);
    });
    Finish(tally, what);
}

TEST(ScheduleAccuracy, AmountComputed) { CheckAmountComputed(1, "amount computed"); }
TEST(ScheduleAccuracy, AmountComputedForNegativeLoans) {
    CheckAmountComputed(-1, "amount computed, negative loans");
}

// The exact payment solves back to a count a hair from the term, where the
// month rule decides; the payment in cents gives a fractional count.
void CheckMonthsComputed(double sign, const char* what) {
    Tally tally;
    ForGrid({sign}, [&](double a, double annual, double n) {
        for (bool cents : {false, true})
            Check({a, annual, 0, GridPayment(a, annual, n, cents), kM}, tally);
    });
    Finish(tally, what);
}

TEST(ScheduleAccuracy, MonthsComputed) { CheckMonthsComputed(1, "months computed"); }

// The count of a negative loan is that of the positive one.
TEST(ScheduleAccuracy, MonthsComputedForNegativeLoans) {
    CheckMonthsComputed(-1, "months computed, negative loans");
}

// Large payments whose count lies a hair above a whole number w: the debt
// left after w payments is a few cents or more, so the count is w + 1 and
// the last row pays just that, or less than half a cent, and the count is
// w.  The payment is the one that leaves `left` after w payments.
TEST(ScheduleAccuracy, MonthsComputedJustPastAWholeCount) {
    Tally tally;
    for (double a : {1e12, 1e14, 1e15, 1e17})
        for (double annual : {-12.0, 0.0, 3.3, 7.5, 48.0, 250.0})
            for (int w : {1, 12, 360}) {
                double last = 0;
                for (double left : {0.004, 0.006, 0.013, 1.234, 98.76}) {
                    const double r = MonthlyRate(annual);
                    mpfr_reference::Big p(512), power(512);
                    if (r == 0) {
                        mpfr_set_d(p.v, a, MPFR_RNDN);
                        mpfr_sub_d(p.v, p.v, left, MPFR_RNDN);
                        mpfr_div_ui(p.v, p.v, static_cast<unsigned long>(w), MPFR_RNDN);
                    } else {
                        // P = (A (1 + r)^w - left) r / ((1 + r)^w - 1)
                        mpfr_set_d(power.v, r, MPFR_RNDN);
                        mpfr_add_ui(power.v, power.v, 1, MPFR_RNDN);
                        mpfr_pow_ui(power.v, power.v, static_cast<unsigned long>(w), MPFR_RNDN);
                        mpfr_mul_d(p.v, power.v, a, MPFR_RNDN);
                        mpfr_sub_d(p.v, p.v, left, MPFR_RNDN);
                        mpfr_mul_d(p.v, p.v, r, MPFR_RNDN);
                        mpfr_sub_ui(power.v, power.v, 1, MPFR_RNDN);
                        mpfr_div(p.v, p.v, power.v, MPFR_RNDN);
                    }
                    // Past 1e16 the payment's rounding swamps the smaller
                    // amounts left, and the loan comes round again.
                    const double payment = mpfr_get_d(p.v, MPFR_RNDN);
                    if (payment == last)
                        continue;
                    last = payment;
                    Check({a, annual, 0, payment, kM}, tally);
                }
            }
    Finish(tally, "months computed, just past a whole count");
}

void CheckRateComputed(double sign, const char* what) {
    Tally tally;
    ForGrid({sign}, [&](double a, double annual, double n) {
        Check({a, 0, n, GridPayment(a, annual, n, true), kI}, tally);
    });
    Finish(tally, what);
}

TEST(ScheduleAccuracy, RateComputed) { CheckRateComputed(1, "rate computed"); }
TEST(ScheduleAccuracy, RateComputedForNegativeLoans) {
    CheckRateComputed(-1, "rate computed, negative loans");
}

// Loans the grid does not reach.  The long loans, negative loans and month
// counts the schedule once got wrong are rows of the schedule's own tables.
TEST(ScheduleAccuracy, LoansOffTheGrid) {
    const Loan loans[] = {
        // Counts too small for a double, still one payment.
        {1e-300, 12, 0, 1e30, kM},
        {1e-300, 0, 0, 1e30, kM},
        // Counts a hair above a whole number at tiny rates and large
        // payments, where the count as a long double looks whole or puts
        // the last debt cents off.
        {1e18, 4.8e-20, 0, 1e15, kM},
        {1e18, 1e-13, 0, 1e15, kM},
        {1e17, 1e-12, 0, 1e14, kM},
        {1e18, 1e-17, 0, 1e15, kM},
        {1e18, 3e-19, 0, 1e15, kM},
        // Counts a hair from a whole number with payments of 3e17 to 1e20,
        // where the rounded count and the debt disagree.
        {1.0111003491333338e18, 19.2, 0, 5.177154771800489e17, kM},
        {8.901321614767273e18, 1.59, 0, 2.9749735094675113e18, kM},
        // A payment 3.5e-18 above the interest as held: repaid, slowly.
        {10, 12, 0, 0.1, kM},
        // Every form of zero.
        {0, 7.5, 12, 0, kP},
        {0, -1200, 12.5, 0, kP},
        {-1000, -1200, 12.5, 0, kP},
        {0, 7.5, 12, 0, kA},
        {-1000, 0, 12, 0, kP},
        // Totals past the largest double, which pass the slow path's
        // budget of figures, and some of which lie within 2^-495 of a
        // midpoint (row 8 of the 225 % loan).
        {1e308, 1200, 3000, 0, kP},
        {1.7e308, 100, 1000, 0, kP},
        {1.5e308, 24, 2000, 0, kP},
        {1e307, 1000, 3000, 0, kP},
        {1.3333333333333566e+308, 225, 2000, 0, kP},
        {1.477627692112344e+306, 375, 1598, 0, kP},
    };
    Tally tally;
    for (const Loan& loan : loans)
        Check(loan, tally);
    Finish(tally, "loans off the grid");
}

// ---- The wide domain -----------------------------------------------------------

// Amounts from 1e-3 to 1e12, annual rates from -50 % to 1000 %, terms up
// to 20,000 months, an eighth of them with half a month more.  Figures
// above 1e8 there come close to the last bits a long double holds.
std::vector<Loan> WideLoans() {
    Draw draw(20250101);
    std::vector<Loan> loans;
    for (int i = 0; i < 300; ++i) {
        Loan loan;
        loan.amount = draw.Rounded(std::pow(10.0, draw.Between(-3, 12)), 0.001);
        loan.interest = draw.Rounded(draw.Between(-50, 1000), 0.1);
        loan.months = std::floor(draw.Between(1, 20001));
        if (draw.Unit() < 0.125)
            loan.months += 0.5;
        loan.payment = GridPayment(loan.amount, loan.interest, loan.months, true);
        loans.push_back(loan);
    }
    return loans;
}

// Each figure computed in turn, over a slice of the loans: the long loans
// at high rates need thousands of bits.
void CheckWide(int computed, std::size_t from, std::size_t to, const char* what) {
    Tally tally;
    const std::vector<Loan> loans = WideLoans();
    for (std::size_t i = from; i < to && i < loans.size(); ++i) {
        Loan loan = loans[i];
        loan.computed = computed;
        Check(loan, tally);
    }
    Finish(tally, what);
}

// The payment, the amount and the rate computed, each over five slices of
// 60 loans, so that each case stays well within its time limit under the
// sanitizers: the rate alone takes thousands of bits on the long loans.
class WideLoanSlices : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(WideLoanSlices, PrintTheExactFiguresText) {
    const auto [computed, slice] = GetParam();
    const auto from = static_cast<std::size_t>(slice) * 60;
    const std::string what = "wide loans " + std::to_string(from + 1) + "-" +
                             std::to_string(from + 60) + ", " +
                             (computed == kP   ? "payment"
                              : computed == kA ? "amount"
                                               : "rate") +
                             " computed";
    CheckWide(computed, from, from + 60, what.c_str());
}

INSTANTIATE_TEST_SUITE_P(ScheduleAccuracy, WideLoanSlices,
                         testing::Combine(testing::Values(kP, kA, kI), testing::Range(0, 5)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                             const int computed = std::get<0>(info.param);
                             return std::string(computed == kP   ? "Payment"
                                                : computed == kA ? "Amount"
                                                                 : "Rate") +
                                    "ComputedSlice" + std::to_string(std::get<1>(info.param) + 1);
                         });

TEST(ScheduleAccuracy, WideMonthsComputed) { CheckWide(kM, 0, 300, "wide loans, months computed"); }

// ---- The ordinary domain -------------------------------------------------------

// Amounts from 1e3 to 2e6 in cents, 0.1 % to 25 % a year, 1 to 600 months.
void CheckOrdinary(int computed, const char* what) {
    Draw draw(19971101);
    Tally tally;
    for (int i = 0; i < 300; ++i) {
        Loan loan;
        loan.amount = draw.Rounded(std::pow(10.0, draw.Between(3, std::log10(2e6))), 0.01);
        loan.interest = draw.Rounded(draw.Between(0.1, 25), 0.001);
        loan.months = std::floor(draw.Between(1, 601));
        loan.payment = GridPayment(loan.amount, loan.interest, loan.months, true);
        loan.computed = computed;
        Check(loan, tally);
    }
    Finish(tally, what);
}

TEST(ScheduleAccuracy, OrdinaryPaymentComputed) { CheckOrdinary(kP, "ordinary, payment computed"); }
TEST(ScheduleAccuracy, OrdinaryAmountComputed) { CheckOrdinary(kA, "ordinary, amount computed"); }
TEST(ScheduleAccuracy, OrdinaryRateComputed) { CheckOrdinary(kI, "ordinary, rate computed"); }
TEST(ScheduleAccuracy, OrdinaryMonthsComputed) { CheckOrdinary(kM, "ordinary, months computed"); }

// ---- Boundaries ------------------------------------------------------------

// A figure past the largest double: 15 significant digits, then zeros.
std::string Wide(const char* digits, std::size_t zeros) {
    return digits + std::string(zeros, '0') + ".00";
}

// Loans built so that a figure lies on, or a hair from, the midpoint
// between two doubles that print differently, and other edges of the
// print rule.  The texts come from the reference, and the reference is
// held to them too.
struct BoundaryCase {
    const char* name;
    Loan loan;
    std::string result;
    std::vector<std::array<std::string, 4>> rows;
};

void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << c.name; }

class BoundaryRows : public testing::TestWithParam<BoundaryCase> {};

TEST_P(BoundaryRows, PrintTheExactFiguresText) {
    const BoundaryCase& c = GetParam();
    const Expected e = mpfr_reference::Reference(c.loan);
    ASSERT_TRUE(e.decided);
    EXPECT_EQ(e.result, c.result) << "reference";
    EXPECT_EQ(e.rows, c.rows) << "reference";
    Tally tally;
    Check(c.loan, tally);
    EXPECT_EQ(tally.misses, 0);
    const Printed run = RunProgram(c.loan);
    EXPECT_EQ(run.result, c.result);
    ASSERT_EQ(run.rows.size(), c.rows.size());
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
        std::string parts[6];
        ASSERT_TRUE(SplitRow(run.rows[k], parts)) << run.rows[k];
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(parts[i + 2], c.rows[k][i]) << RowName(k + 1) << ", " << kFigureNames[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Schedule, BoundaryRows,
    testing::Values(
        // At 56.25 % a year r is 3/64, and A r = 3 A / 64 has 54 bits: it
        // lies exactly on the midpoint between two doubles, which print
        // .00 and .01; the even one is the upper, though the exact value
        // itself prints .00.
        BoundaryCase{"FirstInterestOnAMidpointRoundsUpToEven",
                     {9765625000000.096, 56.25, 1, 0, kP},
                     "10223388671875.10",
                     {{"457763671875.01", "9765625000000.10", "0.00", "457763671875.01"}}},
        // The same, where the even double is the lower (.08), and the
        // exact value prints .09.
        BoundaryCase{"FirstInterestOnAMidpointRoundsDownToEven",
                     {9765625000001.803, 56.25, 1, 0, kP},
                     "10223388671876.90",
                     {{"457763671875.08", "9765625000001.80", "0.00", "457763671875.08"}}},
        // A r is 2^-106 of itself above a midpoint (2.3e-32 relatively),
        // built from r's inverse modulo 2^52: it rounds up.
        BoundaryCase{"FirstInterestJustAboveAMidpoint",
                     {1.2529859950690038e16, 7.13, 1, 0, kP},
                     "12604308201897100.00",
                     {{"74448251207016.70", "12529859950690000.00", "0.00", "74448251207016.70"}}},
        // And 2.1e-32 below one, above 1e15, where the text keeps 15
        // digits: it rounds down.
        BoundaryCase{
            "FirstInterestJustBelowAMidpointAbove1e15",
            {4.5422281878230944e17, 7.09, 1, 0, kP},
            "456906518603282000.00",
            {{"2683699820972140.00", "454222818782309000.00", "0.00", "2683699820972140.00"}}},
        // At a zero rate the first debt A - P is the midpoint between two
        // doubles that print .03 and .04; the even one is .03.  The count,
        // a hair from 3, leaves less than half a cent.
        BoundaryCase{"DebtAtAZeroRateOnAMidpoint",
                     {300000000000.05176, 0, 0, 100000000000.01726, kM},
                     "3.00",
                     {{"0.00", "100000000000.02", "200000000000.03", "0.00"},
                      {"0.00", "100000000000.02", "100000000000.02", "0.00"},
                      {"0.00", "100000000000.02", "0.00", "0.00"}}},
        // Interest and total that are exactly 0 print 0.00 in a negative
        // loan, and so does the last debt.
        BoundaryCase{"ExactZerosOfANegativeLoan",
                     {-1000, 0, 4, 0, kP},
                     "-250.00",
                     {{"0.00", "-250.00", "-750.00", "0.00"},
                      {"0.00", "-250.00", "-500.00", "0.00"},
                      {"0.00", "-250.00", "-250.00", "0.00"},
                      {"0.00", "-250.00", "0.00", "0.00"}}},
        // -1000 at 100 % a month, repaid by -2000: the one payment leaves
        // exactly 0, -1000 * 2 + 2000, which prints 0.00 and not the
        // -0.00 of a tiny negative debt.
        BoundaryCase{"ExactZeroDebtOfANegativeLoanByPayment",
                     {-1000.0, 1200.0, 0, -2000.0, kM},
                     "1.00",
                     {{"-1000.00", "-1000.00", "0.00", "-1000.00"}}},
        // At 225 % a year r is 3/16, and row 1's interest and total are
        // both a r = 300.274999999999494..., exactly the midpoint between
        // two doubles: the even one prints 300.28.  The total is the
        // payment less the principal, and must come out on the tie too.
        // Texts from exact fractions (tests/exact_schedule.py).
        BoundaryCase{"TotalOnAMidpointPaymentComputed",
                     {1601.466666666664, 225.0, 12, 0, kP},
                     "344.03",
                     {{"300.28", "43.75", "1557.72", "300.28"},
                      {"292.07", "51.95", "1505.76", "592.35"},
                      {"282.33", "61.70", "1444.07", "874.68"},
                      {"270.76", "73.26", "1370.80", "1145.44"},
                      {"257.03", "87.00", "1283.80", "1402.46"},
                      {"240.71", "103.31", "1180.49", "1643.18"},
                      {"221.34", "122.68", "1057.80", "1864.52"},
                      {"198.34", "145.69", "912.12", "2062.86"},
                      {"171.02", "173.00", "739.11", "2233.88"},
                      {"138.58", "205.44", "533.67", "2372.46"},
                      {"100.06", "243.96", "289.71", "2472.53"},
                      {"54.32", "289.71", "0.00", "2526.85"}}},
        // The same at -225 %, the months computed: row 1's total a r is a
        // midpoint whose even double prints -300.05.
        BoundaryCase{"TotalOnAMidpointMonthsComputed",
                     {1600.2933333333308, -225.0, 0, 160.03, kM},
                     "6.00",
                     {{"-300.05", "460.09", "1140.21", "-300.05"},
                      {"-213.79", "373.82", "766.39", "-513.84"},
                      {"-143.70", "303.73", "462.66", "-657.54"},
                      {"-86.75", "246.78", "215.88", "-744.29"},
                      {"-40.48", "200.51", "15.37", "-784.77"},
                      {"-2.88", "15.37", "0.00", "-787.65"}}},
        // The rate computed over one month: 1 + r = p / a, and with a =
        // 2^-45 row 1's interest and total p - a lie exactly on the
        // midpoint below p, which is the even double: 300.01, not 300.00.
        // Texts from exact fractions (tests/exact_schedule.py), as below.
        BoundaryCase{"FirstInterestOnAMidpointRateComputedOverOneMonth",
                     {2.842170943040401e-14, 0, 1, 300.00499999999954, kI},
                     "12666585058212000000.00",
                     {{"300.01", "0.00", "0.00", "300.01"}}},
        // The same with a = 3 * 2^-45, where r = p / a - 1 is no double:
        // row 1's interest is p - a, a midpoint whose even double prints
        // 302.01, and the double nearest r would put it at 302.00.
        BoundaryCase{"FirstInterestOnAMidpointRateComputedNoDouble",
                     {8.526512829121202e-14, 0, 1, 302.0049999999996, kI},
                     "4250342517075080000.00",
                     {{"302.01", "0.00", "0.00", "302.01"}}},
        // The rate computed over two months, where p^2 + 4 a p is a
        // perfect square: 1 + r = 5/8, and row 1's interest and total
        // -3 a / 8 lie on a midpoint whose even double is the one further
        // from 0, -300.66 ...
        BoundaryCase{
            "FirstInterestOnAMidpointRateComputedOverTwoMonths",
            {801.7466666666653, 0, 2, 192.72756410256378, kI},
            "-450.00",
            {{"-300.66", "493.38", "308.36", "-300.66"}, {"-115.64", "308.36", "0.00", "-416.29"}}},
        // ... and the same loan with both signs turned, whose rate is the
        // same root ...
        BoundaryCase{
            "FirstInterestOnAMidpointRateComputedNegativeLoan",
            {-801.7466666666653, 0, 2, -192.72756410256378, kI},
            "-450.00",
            {{"300.66", "-493.38", "-308.36", "300.66"}, {"115.64", "-308.36", "0.00", "416.29"}}},
        // ... and another at 5/8 whose even double is the one nearer 0.
        BoundaryCase{
            "FirstInterestOnAMidpointRateComputedRoundsTowardZero",
            {684.173333333332, 0, 2, 164.46474358974328, kI},
            "-450.00",
            {{"-256.56", "421.03", "263.14", "-256.56"}, {"-98.68", "263.14", "0.00", "-355.24"}}},
        // A payment a unit in the last place off either of those makes the
        // root irrational and moves the interest off the midpoint: up
        // takes it towards 0, down away from it.  Texts from a bisection
        // of the equation in exact fractions to 2^-400.
        BoundaryCase{
            "FirstInterestJustAboveAMidpointRateComputed",
            {801.7466666666653, 0, 2, 192.7275641025638, kI},
            "-450.00",
            {{"-300.65", "493.38", "308.36", "-300.65"}, {"-115.64", "308.36", "0.00", "-416.29"}}},
        BoundaryCase{
            "FirstInterestJustBelowAMidpointRateComputed",
            {684.173333333332, 0, 2, 164.46474358974325, kI},
            "-450.00",
            {{"-256.57", "421.03", "263.14", "-256.57"}, {"-98.68", "263.14", "0.00", "-355.24"}}},
        // Each month's interest is nearly the largest double, and the total
        // passes it.
        BoundaryCase{
            "TotalPastTheLargestDouble",
            {1000, 1e308, 3, 0, kP},
            Wide("833333333333333", 293),
            {{Wide("833333333333333", 293), "0.00", "1000.00", Wide("833333333333333", 293)},
             {Wide("833333333333333", 293), "0.00", "1000.00", Wide("166666666666667", 294)},
             {Wide("833333333333333", 293), "1000.00", "0.00", Wide("25", 307)}}}),
    [](const testing::TestParamInfo<BoundaryCase>& info) { return info.param.name; });

}  // namespace
