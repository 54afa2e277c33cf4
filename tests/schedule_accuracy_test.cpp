// Every row of every schedule over a grid of loans, against the exact loan
// worked out here in 113 bits.  The program's rows must print what the
// print rule gives for the figures of the exact loan: the given figures as
// held (the rate as the double I / 100 / 12) and the computed one at its
// exact value.
//
// The reference never runs the debt forward.  Each row's debt and
// principal come from the closed forms, with the powers of 1 + r taken
// from two small tables of e^(-j |ln(1 + r)|) and their e^x - 1, so that
// no row depends on the rows before it and nothing cancels: for r > 0 the
// debt after k payments is P (1 - (1 + r)^-(N - k)) / r, for r < 0 it is
// A q^k (1 - q^(N - k)) / (1 - q^N) with q = 1 + r, which keeps every power
// at or below 1.  N is the exact term: the given count, or the count
// solved from the payment.  The total interest is the sum of the exact
// interests, which all have one sign.
//
// A figure within a relative 1e-12 of a rounding boundary may print either
// way; the sweep counts those and says how close the closest one that
// printed the other way came to the limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "quad_reference.h"
#include "schedule.h"
#include "solver.h"

#ifdef HOMELOAN_QUAD_REFERENCE

namespace {

using namespace quad_reference;
using homeloan::SolveOutcome;

// ---- The print rule --------------------------------------------------------

// How close, relatively, an exact figure may come to a rounding boundary
// before it may print either way.
constexpr double kNear = 1e-12;

Quad Pow10(int k) { return PowInt(10, static_cast<unsigned long>(k)); }

bool AtLeastPow10(Quad x, int k) { return k >= 0 ? x >= Pow10(k) : x * Pow10(-k) >= 1; }

// The text of a magnitude x >= 0: rounded to 15 significant digits, then
// half away from zero to 2 decimals.
std::string Printed(Quad x) {
    if (!(x >= Quad(0.001)))
        return "0.00";  // the 15 digits cannot carry it to half a cent
    const double wide = static_cast<double>(x);
    if (!std::isfinite(wide))
        return "infinity";
    int e = static_cast<int>(std::floor(std::log10(wide)));
    while (!AtLeastPow10(x, e))
        --e;
    while (AtLeastPow10(x, e + 1))
        ++e;
    const Quad scaled = e >= 14 ? x / Pow10(e - 14) : x * Pow10(14 - e);
    const auto digits = static_cast<std::uint64_t>(scaled + Quad(0.5));
    std::string text;
    if (e >= 12) {
        text = std::to_string(digits) + std::string(static_cast<std::size_t>(e - 12), '0');
    } else {
        std::uint64_t unit = 1;
        for (int i = e; i < 12; ++i)
            unit *= 10;
        text = std::to_string((digits + unit / 2) / unit);
    }
    if (text.size() < 3)
        text.insert(0, 3 - text.size(), '0');
    text.insert(text.size() - 2, ".");
    return text;
}

// Orders two texts of magnitudes with two decimals and no leading zeros.
int Compare(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

// Whether some figure within kNear of x, relatively, could print as the
// other text than x's own.  Below 1e12 a cheap look at the cents decides
// nearly every figure.
bool NearBoundary(Quad x) {
    if (x < Quad(1e12)) {
        const Quad cents = x * 100;
        const Quad fraction = cents - static_cast<Quad>(static_cast<std::uint64_t>(cents));
        if (Abs(fraction - Quad(0.5)) > cents * (2 * kNear) + Quad(1e-12))
            return false;
    }
    return Printed(x * (1 - Quad(kNear))) != Printed(x * (1 + Quad(kNear)));
}

// How far, relatively, x must move to print as `text`; beyond kNear when
// it cannot within the allowance.
double DistanceTo(Quad x, const std::string& text) {
    const int side = Compare(text, Printed(x));
    auto reaches = [&](Quad d) {
        const std::string moved = Printed(x * (1 + side * d));
        return side > 0 ? Compare(moved, text) >= 0 : Compare(moved, text) <= 0;
    };
    if (!reaches(Quad(kNear)))
        return 2 * kNear;
    Quad lo = 0;
    Quad hi = kNear;
    for (int i = 0; i < 60; ++i) {
        const Quad mid = (lo + hi) / 2;
        (reaches(mid) ? hi : lo) = mid;
    }
    return static_cast<double>(hi);
}

// x in decimal, to 25 significant digits: enough to tell how far it lies
// from a boundary.
std::string Exact(Quad x) {
    if (x == 0)
        return "0";
    std::string sign = x < 0 ? "-" : "";
    x = Abs(x);
    if (static_cast<double>(x) == 0) {
        // Below the doubles: its power of ten says enough.
        const Quad power = Log(x) / Log(10);
        return sign + "1e" +
               std::to_string(static_cast<long>(std::floor(static_cast<double>(power))) + 1) +
               " or less";
    }
    int e = static_cast<int>(std::floor(std::log10(static_cast<double>(x))));
    const Quad scaled = e >= 24 ? x / Pow10(e - 24) : x * Pow10(24 - e);
    // An integer of 25 digits, in two parts that fit 64 bits.
    const Quad whole = scaled + Quad(0.5);
    auto high = static_cast<std::int64_t>(whole / Quad(1e12));
    auto low = static_cast<std::int64_t>(whole - Quad(high) * Quad(1e12));
    if (low < 0) {
        --high;
        low += 1000000000000;
    }
    std::string digits = std::to_string(high);
    const std::string tail = std::to_string(low);
    digits += std::string(12 - std::min<std::size_t>(12, tail.size()), '0') + tail;
    e += static_cast<int>(digits.size()) - 25;
    if (e < -6 || e > 30)
        return sign + digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(e);
    if (e < 0)
        return sign + "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + digits;
    return sign + digits.insert(static_cast<std::size_t>(e) + 1, ".");
}

// ---- Loans -----------------------------------------------------------------

const char* const kFigureNames[4] = {"interest", "principal", "remaining debt", "total interest"};

// The given figures; the one computed is left out.  Rows start in the
// month after June 1998.
struct Loan {
    double value[homeloan::kAmountSlots];
    int computed;
};

constexpr int kStartMonth = 5;
constexpr int kStartYear = 1998;

double MonthlyRate(double annual) { return annual / 100.0 / 12.0; }

// The loan as a parameter file, which reproduces it with `homeloan FILE -s`.
std::string FileText(const Loan& loan) {
    std::string text;
    char buf[64];
    for (int s = 0; s < homeloan::kAmountSlots; ++s) {
        if (s == loan.computed)
            continue;
        std::snprintf(buf, sizeof buf, "%s=%.17g\n", homeloan::Key[s], loan.value[s]);
        text += buf;
    }
    return text + "STARTMONTH=June\nSTARTYEAR=1998\n";
}

// A figure of the exact loan.  Its sign and whether it is exactly 0 come
// from the loan itself, not from the magnitude, which may underflow.
struct Figure {
    Quad size = 0;
    bool negative = false;
    bool zero = true;
};

// e^(-x |ln(1 + r)|) and e^(-x |ln(1 + r)|) - 1 at x = f + j, f the
// fraction of the term and j a whole number up to its whole part plus one,
// each from a table entry for j mod 64, one for j / 64 and one for f.
class Powers {
  public:
    Powers(Quad r, Quad fraction, std::int64_t whole) {
        const Quad u = Abs(Log1p(r));
        for (int i = 0; i < 64; ++i) {
            low_e_.push_back(Exp(-i * u));
            low_g_.push_back(Expm1(-i * u));
        }
        for (std::int64_t h = 0; h <= whole / 64 + 1; ++h) {
            high_e_.push_back(Exp(-static_cast<Quad>(64 * h) * u));
            high_g_.push_back(Expm1(-static_cast<Quad>(64 * h) * u));
        }
        fraction_e_ = Exp(-fraction * u);
        fraction_g_ = Expm1(-fraction * u);
    }
    // At j whole months.
    Quad E(std::int64_t j) const { return low_e_[j % 64] * high_e_[j / 64]; }
    Quad G(std::int64_t j) const { return Join(low_g_[j % 64], high_g_[j / 64]); }
    // At the fraction and j whole months.
    Quad FractionE(std::int64_t j) const { return fraction_e_ * E(j); }
    Quad FractionG(std::int64_t j) const { return Join(fraction_g_, G(j)); }

  private:
    // e^(x + y) - 1 from e^x - 1 and e^y - 1, both in (-1, 0]: the sum of
    // two terms of one sign.
    static Quad Join(Quad x, Quad y) { return x + y + x * y; }
    std::vector<Quad> low_e_, low_g_, high_e_, high_g_;
    Quad fraction_e_ = 1;
    Quad fraction_g_ = 0;
};

// The exact loan, as the positive one it is or whose signs it flips.
struct ExactLoan {
    Quad amount = 0;   // at least 0
    Quad payment = 0;  // at least 0
    Quad rate = 0;     // a month
    Quad months = 0;   // the exact term, above 0
    bool negative = false;
    bool months_computed = false;
};

// Row figures of a positive loan, from the closed forms.
class Rows {
  public:
    explicit Rows(const ExactLoan& loan)
        : loan_(loan),
          whole_(static_cast<std::int64_t>(loan.months)),
          fraction_(loan.months - static_cast<Quad>(whole_)),
          powers_(loan.rate == 0 || loan.rate == -1 ? Quad(0) : loan.rate, fraction_, whole_) {}

    std::int64_t Whole() const { return whole_; }
    bool Fractional() const { return fraction_ != 0; }

    // Debt after k payments, k <= the whole part of the term.
    Quad DebtAfter(std::int64_t k) const {
        const Quad r = loan_.rate;
        if (k == 0)
            return loan_.amount;
        if (r == -1)
            return 0;
        if (r == 0)
            return loan_.months_computed ? loan_.amount - k * loan_.payment
                                         : loan_.payment * (loan_.months - k);
        if (r > 0)
            return loan_.payment * -powers_.FractionG(whole_ - k) / r;
        return loan_.amount * powers_.E(k) *
               (powers_.FractionG(whole_ - k) / powers_.FractionG(whole_));
    }

    // The figures of row k (from 1) before the signs.
    void Row(std::int64_t k, Figure out[3]) const {
        const Quad r = loan_.rate;
        for (int i = 0; i < 3; ++i)
            out[i] = Figure{};
        // At -100 % a month the first month's interest takes the whole
        // debt, and the first payment repays it.
        const bool owing = r == -1 ? k == 1 : k - 1 < whole_ || (k - 1 == whole_ && Fractional());
        if (loan_.amount == 0 || !owing)
            return;  // nothing is owed: all three are 0
        if (r == -1) {
            out[0] = {loan_.amount, false, false};
            out[1] = {loan_.amount, false, false};
            return;
        }
        const Quad before = DebtAfter(k - 1);
        out[0] = {before * Abs(r), false, r == 0};
        if (k > whole_) {
            // The last fraction of the term: the payment is more than the
            // debt plus its interest, so it repays just the debt.
            out[1] = {before, false, false};
            return;
        }
        Quad principal = 0;
        if (r == 0)
            principal = loan_.payment;
        else if (r > 0)
            principal = loan_.payment * powers_.FractionE(whole_ - k + 1);
        else
            principal = loan_.amount * -r * powers_.E(k - 1) / -powers_.FractionG(whole_);
        out[1] = {principal, false, false};
        const bool paid_off = k == whole_ && !Fractional();
        out[2] = {paid_off ? Quad(0) : DebtAfter(k), false, paid_off};
    }

  private:
    ExactLoan loan_;
    std::int64_t whole_;
    Quad fraction_;
    Powers powers_;
};

// A yes, a no, or either where the figure deciding it is within kNear of
// its boundary.
enum class Verdict { kNo, kYes, kEither };

// What the program must do with a loan.
struct Expected {
    SolveOutcome outcome = SolveOutcome::kSolved;
    bool either_outcome = false;  // a rate at the edge of what a double holds
    ExactLoan loan;
    // Row counts that are right: one, or two where the month rule's
    // figures are within kNear of a boundary.
    std::uint64_t rows_low = 0;
    std::uint64_t rows_high = 0;
    std::string why;      // how the month count was reached
    bool beyond = false;  // a computed count past the grid's longest term
};

// The month rule, for a computed count c > 0: rounded down to the whole
// number w below it only when c is within a relative 1e-9 of w and the
// debt left after w payments prints 0.00; otherwise rounded up.
void CountRows(const Rows& rows, Expected& e) {
    const Quad c = e.loan.months;
    const std::int64_t w = rows.Whole();
    const auto up = static_cast<std::uint64_t>(w) + (rows.Fractional() ? 1 : 0);
    e.rows_low = e.rows_high = up;
    if (!rows.Fractional() || w == 0)
        return;
    const Quad band = Quad(1e-9) * w;
    const Quad excess = c - w;
    Verdict close = excess <= band ? Verdict::kYes : Verdict::kNo;
    if (Abs(excess - band) <= Quad(kNear) * c)
        close = Verdict::kEither;
    if (close == Verdict::kNo)
        return;
    const Quad left = rows.DebtAfter(w);
    Verdict cleared = Printed(left) == "0.00" ? Verdict::kYes : Verdict::kNo;
    if (NearBoundary(left))
        cleared = Verdict::kEither;
    e.why = "count " + Exact(c) + ", debt after " + std::to_string(w) + " payments " + Exact(left);
    if (cleared == Verdict::kNo)
        return;
    e.rows_low = static_cast<std::uint64_t>(w);
    if (close == Verdict::kYes && cleared == Verdict::kYes)
        e.rows_high = e.rows_low;
}

Expected Reference(const Loan& loan) {
    Expected e;
    const double a = loan.value[homeloan::kAmount];
    const double n = loan.value[homeloan::kMonths];
    const double p = loan.value[homeloan::kPayment];
    const double r =
        loan.computed == homeloan::kInterest ? 0.0 : MonthlyRate(loan.value[homeloan::kInterest]);
    ExactLoan& x = e.loan;
    x.rate = r;
    x.amount = Abs(a);
    x.payment = Abs(p);
    x.months = n;
    auto none = [&](SolveOutcome outcome) {
        e.outcome = outcome;
        return e;
    };
    switch (loan.computed) {
    case homeloan::kPayment:
        x.negative = a < 0;
        // At -100 % a month the first interest takes the whole debt.
        x.payment = r == -1 ? Quad(0) : Payment(x.amount, r, n);
        if (!Finite(x.payment))
            return none(SolveOutcome::kNoSolution);
        break;
    case homeloan::kAmount:
        x.negative = p < 0;
        if (r <= -1)
            return none(SolveOutcome::kNoSolution);
        x.amount = Amount(x.payment, r, n);
        if (!Finite(x.amount))
            return none(SolveOutcome::kNoSolution);
        break;
    case homeloan::kMonths:
        x.negative = a < 0;
        x.months_computed = true;
        // A negative loan is the positive one with its signs flipped.  The
        // solver's own test is made in doubles, as it documents it.
        if (std::fabs(a) * r >= std::fabs(p))
            return none(SolveOutcome::kNeverPaidOff);
        // Nor does any count repay the loan where the exact interest, unlike
        // its double, is not below the payment.
        if (r == -1 || x.amount * r >= x.payment)
            return none(SolveOutcome::kNoSolution);
        x.months = Months(std::fabs(a), r, std::fabs(p));
        if (!Finite(x.months))
            return none(SolveOutcome::kNoSolution);
        e.beyond = x.months > 7000;
        break;
    case homeloan::kInterest: {
        x.negative = a < 0;
        if (!((a > 0 && p > 0) || (a < 0 && p < 0)))
            return none(SolveOutcome::kNoSolution);
        x.rate = RateByBisection(std::fabs(a), n, std::fabs(p));
        // Where 1 + r nears 2^-54 the solver may give up.
        e.either_outcome = 1 + x.rate < Pow2(-50);
        break;
    }
    default:
        break;
    }
    e.rows_low = e.rows_high = static_cast<std::uint64_t>(std::ceil(n));
    return e;
}

// ---- Running the program and checking it -----------------------------------

struct Run {
    SolveOutcome outcome = SolveOutcome::kSolved;
    std::string schedule;  // the rows, after the header
};

Run RunProgram(const Loan& loan) {
    homeloan::ParamSet params;
    homeloan::RunState state;
    for (int s = 0; s < homeloan::kAmountSlots; ++s) {
        params.Value[s] = s == loan.computed ? 0.0 : loan.value[s];
        params.Spec[s] = s == loan.computed ? 0 : 1;
    }
    params.Value[homeloan::kStartMonth] = kStartMonth;
    params.Value[homeloan::kStartYear] = kStartYear;
    state.Schedule = homeloan::kScheduleWanted;
    std::ostringstream report;
    Run run;
    run.outcome = homeloan::Solve(params, state, report);
    if (run.outcome != SolveOutcome::kSolved)
        return run;
    std::ostringstream out;
    homeloan::PrintSchedule(params, state, out);
    run.schedule = out.str();
    const std::string header = homeloan::kScheduleHeader;
    if (run.schedule.compare(0, header.size(), header) == 0)
        run.schedule.erase(0, header.size());
    else
        run.schedule = "no header\n" + run.schedule;
    return run;
}

// What the sweep saw.
struct Tally {
    long cases = 0;
    long unsolved = 0;  // never paid off or no solution, as expected
    long skipped = 0;   // counts past the grid's longest term
    long rows = 0;
    long figures = 0;
    long near = 0;       // within kNear of a boundary: either text
    long other_way = 0;  // of those, printed as the text beyond it
    long large = 0;      // 1e13 and above, where 15 digits are coarser than a cent
    long either_counts = 0;
    long rounded_down = 0;
    double closest = 0;  // the largest distance of a figure printed the other way
    std::string closest_at;
    long failures = 0;
    // Failures by kind: the four figures, then the row count, the solve's
    // outcome, and the date or layout of a row.
    long failed[7] = {};
    double worst_miss = 0;  // the largest relative miss of a figure
    std::string worst_miss_at;

    void Fail(int kind, const std::string& what, double miss = 0) {
        ++failed[kind];
        if (miss > worst_miss) {
            worst_miss = miss;
            worst_miss_at = what;
        }
        if (++failures <= 20)
            ADD_FAILURE() << what;
    }

    void Print(const char* what) const {
        std::printf(
            "%s: %ld schedules, %ld rows, %ld figures; %ld loans not solved, as expected; "
            "%ld counts past 7000 months not run\n",
            what, cases, rows, figures, unsolved, skipped);
        std::printf(
            "  %ld figures near a rounding boundary, accepted either way (%ld at 1e13 or more), "
            "%ld of them printed the other way\n",
            near, large, other_way);
        if (other_way > 0)
            std::printf("  worst: %.3g from the boundary, relatively: %s\n", closest,
                        closest_at.c_str());
        if (rounded_down > 0 || either_counts > 0)
            std::printf("  month counts rounded down: %ld; either way: %ld\n", rounded_down,
                        either_counts);
        if (failures == 0)
            return;
        std::printf("  %ld failures (the first 20 are shown):", failures);
        const char* const kinds[7] = {"interest",  "principal", "remaining debt", "total interest",
                                      "row count", "outcome",   "date or layout"};
        for (int k = 0; k < 7; ++k)
            if (failed[k] != 0)
                std::printf(" %s %ld", kinds[k], failed[k]);
        std::printf("\n");
        if (worst_miss > 0)
            std::printf("  the largest miss, %.3g of the figure: %s\n", worst_miss,
                        worst_miss_at.c_str());
    }
};

const char* OutcomeName(SolveOutcome outcome) {
    switch (outcome) {
    case SolveOutcome::kSolved:
        return "solved";
    case SolveOutcome::kNeverPaidOff:
        return "never paid off";
    default:
        return "no solution";
    }
}

// Splits a row into its date and figures: month, year, four figures.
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

// The row as the layout sets it out, from the texts of its parts.
std::string Layout(const std::string parts[6]) {
    char buf[2048];
    std::snprintf(buf, sizeof buf, "%-10s %4s   %10s   %10s    %10s    %12s", parts[0].c_str(),
                  parts[1].c_str(), parts[2].c_str(), parts[3].c_str(), parts[4].c_str(),
                  parts[5].c_str());
    return buf;
}

// Checks one printed figure; `at` names it, and is only asked for when the
// figure needs naming.
template <typename At>
void CheckFigure(int kind, const Figure& f, const std::string& text, Tally& tally, const At& at) {
    ++tally.figures;
    const bool minus = f.negative && !f.zero;
    const std::string own = (minus ? "-" : "") + Printed(f.zero ? Quad(0) : f.size);
    const bool near = !f.zero && NearBoundary(f.size);
    if (near) {
        ++tally.near;
        if (f.size >= Quad(1e13))
            ++tally.large;
    }
    if (text == own)
        return;
    const bool text_minus = !text.empty() && text[0] == '-';
    const std::string magnitude = text_minus ? text.substr(1) : text;
    if (near && text_minus == minus) {
        const double d = DistanceTo(f.size, magnitude);
        if (d <= kNear) {
            ++tally.other_way;
            if (d >= tally.closest) {
                tally.closest = d;
                tally.closest_at =
                    at() + ": printed " + text + ", exact " + (minus ? "-" : "") + Exact(f.size);
            }
            return;
        }
    }
    const Quad exact = f.zero ? Quad(0) : minus ? -f.size : f.size;
    const Quad miss =
        Abs(Quad(std::strtod(text.c_str(), nullptr)) - exact) / std::max(Abs(exact), Quad(0.005));
    tally.Fail(kind,
               at() + ": printed " + text + ", the exact loan's figure " +
                   (f.zero ? std::string("0 exactly") : Exact(exact)) + " prints " + own,
               static_cast<double>(miss));
}

void Check(const Loan& loan, Tally& tally) {
    Expected e = Reference(loan);
    const std::string where = "loan\n" + FileText(loan);
    if (e.beyond) {
        ++tally.skipped;
        return;
    }
    const Run run = RunProgram(loan);
    if (run.outcome != e.outcome && !e.either_outcome) {
        tally.Fail(
            5,
            where + "the solver's outcome is " + OutcomeName(run.outcome) +
                ", that of the exact loan " + OutcomeName(e.outcome) +
                (e.outcome == SolveOutcome::kSolved ? " (term " + Exact(e.loan.months) + ")" : ""));
        return;
    }
    if (run.outcome != SolveOutcome::kSolved) {
        ++tally.unsolved;
        return;
    }
    ++tally.cases;
    const Rows rows(e.loan);
    if (e.loan.months_computed)
        CountRows(rows, e);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < run.schedule.size();) {
        std::size_t end = run.schedule.find('\n', at);
        if (end == std::string::npos) {
            tally.Fail(6, where + "the last row has no line feed");
            end = run.schedule.size();
        }
        lines.push_back(run.schedule.substr(at, end - at));
        at = end + 1;
    }
    const std::uint64_t count = lines.size();
    if (count < e.rows_low || count > e.rows_high) {
        tally.Fail(4, where + std::to_string(count) + " rows, expected " +
                          std::to_string(e.rows_low) +
                          (e.rows_high != e.rows_low ? " or " + std::to_string(e.rows_high) : "") +
                          (e.why.empty() ? "" : " (" + e.why + ")"));
    }
    if (e.rows_low != e.rows_high)
        ++tally.either_counts;
    if (e.loan.months_computed && rows.Fractional() &&
        count == static_cast<std::uint64_t>(rows.Whole()))
        ++tally.rounded_down;

    const bool flip = e.loan.negative;
    const bool rate_negative = e.loan.rate < 0;
    Quad total = 0;
    bool total_zero = true;
    for (std::uint64_t k = 1; k <= count; ++k) {
        ++tally.rows;
        const int month = static_cast<int>((kStartMonth + k) % 12);
        const std::string year = std::to_string(kStartYear + (kStartMonth + k) / 12);
        auto at = [&] {
            return where + "row " + std::to_string(k) + " (" + homeloan::MonthName[month] + " " +
                   year + ")";
        };
        std::string parts[6];
        if (!SplitRow(lines[k - 1], parts) || Layout(parts) != lines[k - 1]) {
            tally.Fail(6, at() + ": not a row: \"" + lines[k - 1] + "\"");
            continue;
        }
        if (parts[0] != homeloan::MonthName[month] || parts[1] != year)
            tally.Fail(6, at() + ": dated " + parts[0] + " " + parts[1]);
        Figure f[4];
        rows.Row(static_cast<std::int64_t>(k), f);
        total += f[0].size;
        total_zero = total_zero && f[0].zero;
        f[3] = {total, false, total_zero};
        f[0].negative = rate_negative != flip;
        f[1].negative = flip;
        f[2].negative = flip;
        f[3].negative = rate_negative != flip;
        for (int i = 0; i < 4; ++i)
            CheckFigure(i, f[i], parts[i + 2], tally,
                        [&] { return at() + ", " + kFigureNames[i]; });
    }
}

// ---- The grid --------------------------------------------------------------

// Amounts from a cent to 1e15, each also as a negative loan; annual rates
// from -1200 % to 1000 %, zero and both sides of it; terms from half a
// month to 6000 months, whole and fractional.
constexpr double kAmounts[] = {0.01, 1234.56, 100000, 987654321, 1e15};
constexpr double kRates[] = {-1200, -1199, -99, -12, -1e-6, 0,   1e-13, 1e-6, 3.3,
                             7.5,   19.99, 36,  48,  99,    250, 951.9, 1000};
constexpr double kTerms[] = {0.5, 1, 2, 12, 12.5, 59, 360, 480.75, 900, 6000};

// The payment that repays the amount over the term at the rate, as a
// double: exact, or rounded to cents as a user would write it.
double GridPayment(double a, double annual, double n, bool cents) {
    const double r = MonthlyRate(annual);
    const auto p = r == -1 ? 0.0 : static_cast<double>(Payment(a, r, n));
    if (!cents || std::fabs(p) < 0.01)
        return p;
    return std::round(p * 100) / 100;
}

template <typename Each>
void ForGrid(std::initializer_list<double> signs, Each&& each) {
    for (double amount : kAmounts)
        for (double sign : signs)
            for (double annual : kRates)
                for (double n : kTerms)
                    each(sign * amount, annual, n);
}

TEST(ScheduleAccuracy, PaymentComputed) {
    Tally tally;
    ForGrid({1.0, -1.0}, [&](double a, double annual, double n) {
        Check({{a, annual, n, 0}, homeloan::kPayment}, tally);
    });
    tally.Print("payment computed");
    EXPECT_EQ(tally.failures, 0);
}

TEST(ScheduleAccuracy, AmountComputed) {
    Tally tally;
    ForGrid({1.0, -1.0}, [&](double a, double annual, double n) {
        Check({{0, annual, n, GridPayment(a, annual, n, true)}, homeloan::kAmount}, tally);
    });
    tally.Print("amount computed");
    EXPECT_EQ(tally.failures, 0);
}

// The exact payment solves back to a count a hair from the term, where the
// month rule decides; the payment in cents gives a fractional count.
void CheckMonthsComputed(double sign, const char* what) {
    Tally tally;
    ForGrid({sign}, [&](double a, double annual, double n) {
        for (bool cents : {false, true})
            Check({{a, annual, 0, GridPayment(a, annual, n, cents)}, homeloan::kMonths}, tally);
    });
    tally.Print(what);
    EXPECT_EQ(tally.failures, 0);
}

TEST(ScheduleAccuracy, MonthsComputed) { CheckMonthsComputed(1, "months computed"); }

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
                    Quad p = (Quad(a) - left) / w;
                    if (r != 0) {
                        const Quad y = w * Log1p(r);
                        p = (a * Exp(y) - left) * r / Expm1(y);
                    }
                    // Past 1e16 the payment's rounding swamps the smaller
                    // amounts left, and the loan comes round again.
                    if (static_cast<double>(p) == last)
                        continue;
                    last = static_cast<double>(p);
                    Check({{a, annual, 0, last}, homeloan::kMonths}, tally);
                }
            }
    tally.Print("months computed, just past a whole count");
    EXPECT_EQ(tally.failures, 0);
}

// The count of a negative loan is that of the positive one.
TEST(ScheduleAccuracy, MonthsComputedForNegativeLoans) {
    CheckMonthsComputed(-1, "months computed, negative loans");
}

TEST(ScheduleAccuracy, RateComputed) {
    Tally tally;
    ForGrid({1.0, -1.0}, [&](double a, double annual, double n) {
        Check({{a, 0, n, GridPayment(a, annual, n, true)}, homeloan::kInterest}, tally);
    });
    tally.Print("rate computed");
    EXPECT_EQ(tally.failures, 0);
}

// Loans the grid does not reach.  The long loans, negative loans and month
// counts the schedule once got wrong are rows of the schedule's own tables.
TEST(ScheduleAccuracy, LoansOffTheGrid) {
    constexpr int kM = homeloan::kMonths;
    constexpr int kP = homeloan::kPayment;
    constexpr int kA = homeloan::kAmount;
    const Loan loans[] = {
        // Counts too small for a double, still one payment.
        {{1e-300, 12, 0, 1e30}, kM},
        {{1e-300, 0, 0, 1e30}, kM},
        // Counts a hair above a whole number at tiny rates and large
        // payments, where the count as a long double looks whole or puts
        // the last debt cents off.
        {{1e18, 4.8e-20, 0, 1e15}, kM},
        {{1e18, 1e-13, 0, 1e15}, kM},
        {{1e17, 1e-12, 0, 1e14}, kM},
        {{1e18, 1e-17, 0, 1e15}, kM},
        {{1e18, 3e-19, 0, 1e15}, kM},
        // Every form of zero.
        {{0, 7.5, 12, 0}, kP},
        {{0, -1200, 12.5, 0}, kP},
        {{-1000, -1200, 12.5, 0}, kP},
        {{0, 7.5, 12, 0}, kA},
        {{-1000, 0, 12, 0}, kP},
    };
    Tally tally;
    for (const Loan& loan : loans)
        Check(loan, tally);
    tally.Print("loans off the grid");
    EXPECT_EQ(tally.failures, 0);
}

}  // namespace

#else

TEST(ScheduleAccuracy, NeedsA113BitReference) {
    GTEST_SKIP() << "this compiler has neither __float128 nor a 113-bit long double, so there "
                    "is no reference to check the schedule against";
}

#endif
