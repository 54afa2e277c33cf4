// Which double a figure rounds to.  A figure's text is the print rule
// applied to its exact value rounded to the nearest double, ties to even;
// the routines here decide that double from a value and a bound on its
// error, and where the bound leaves a midpoint between two doubles in
// reach, work the figure out again: in 320 bits, then twice as many each
// time with no cap, with exact fractions after each try where the figure
// is rational.  Why this ends for every figure: an irrational figure is
// never on a midpoint, so enough bits place it; a rational one is worked
// out exactly once the fractions' size limit, which grows with the
// precision, takes in its powers; a figure on a midpoint that its exact
// base sits on, a hair away, takes its side from the proven sign of its
// rest (see loan_forms.h for each split).
#ifndef HOMELOAN_DECIDE_H
#define HOMELOAN_DECIDE_H

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "dyadic.h"
#include "loan.h"
#include "number_text.h"

namespace homeloan {

// The double-double's verdict: the double nearest to a value known to
// within its bound, ties to even; false when the interval around it holds
// a midpoint between two doubles.  Decides from the low part and the bound
// alone.
//   {1, 0x1p-60} within 0x1p-70   -> 1
//   {1, 0x1p-54} within 0          -> 1 (a tie, to even)
//   {1, 0x1p-54} within 0x1p-80    -> false
bool NearestDouble(const Approx& x, double& out);

// The same for a normal double, inline for the schedule's rows; the rest
// goes to NearestDouble.
inline bool NearestDoubleFast(const Approx& x, double& out) {
    const double h = x.value.hi;
    const auto bits = std::bit_cast<std::uint64_t>(h);
    const auto field = static_cast<unsigned>(bits >> 52) & 0x7FFU;
    if (x.error == 0 || field < 54 || field > 2045)
        return NearestDouble(x, out);
    // Half a unit in the last place, or half of that for a power of two,
    // whose lower neighbour is nearer.  The slack covers the rounding of
    // the sum.
    const double half = std::bit_cast<double>(static_cast<std::uint64_t>(field - 53) << 52);
    const double near = (bits & ((std::uint64_t{1} << 52) - 1)) == 0 ? half / 2 : half;
    constexpr double kSlack = 1 + 0x1p-50;
    if ((std::fabs(x.value.lo) + x.error) * kSlack < near) {
        out = h;
        return true;
    }
    return false;
}

// The nearest double to the exact quantity (for the total, with an
// exponent of its own), working it out again at higher precision when the
// double-double cannot decide.  `fast` is the double-double's value.  A
// figure known to lie below 0.004 in magnitude comes back as a zero of its
// sign (an exact 0 as +0: the debt of a term computed from the payment is
// worked out in fractions where it may be 0), and one whose possible
// doubles all print alike (with two decimals) as one of them: either prints
// as the nearest double would.  Otherwise the figure is worked out in 320
// bits, then in twice as many each time, with no cap: the loop ends when
// the bound places it.  After each try, a figure of a loan whose figures
// are rational (rational_loan.h) is worked out in exact fractions, with
// powers of 1 + r as large as the precision allows, so that a figure
// exactly on a midpoint rounds to even, and a rational figure is told in
// the end however long its term; an irrational one is never on a midpoint.
// A figure split into an exact base and a rest takes its side of the
// base's midpoint from the rest's sign, which the loan's algebra proves
// even where the rest lies far below anything a double holds.  The exact
// figures: the first interest and total a r, the last total n p - a of a
// term whose payment and amount are given, and an exact 0.
ScaledDouble Decide(const Loan& loan, Quantity quantity, double k, const Approx& fast);

// The sign of the exact debt after k payments: -1, 0 or 1.
int DebtSign(const Loan& loan, double k);

// For the solved figures (solver.cpp), which go through the same loop.
// The double after and before d.
inline double NextDouble(double d) {
    return std::nextafter(d, std::numeric_limits<double>::infinity());
}
inline double PrevDouble(double d) {
    return std::nextafter(d, -std::numeric_limits<double>::infinity());
}

// The nearest double to the exact value, ties to even (past the largest
// double, 53 bits and an exponent of its own), where x lies within bound
// of it and no midpoint lies within bound of x, or where the bound is 0;
// false otherwise.
bool BigNearest(const Dyadic& x, const Dyadic& bound, ScaledDouble& out);

// The nearest double to base + rest, base exact and rest within bound of
// its exact value, of the proven sign rest_sign (0: none known); false
// where no side of a midpoint is sure.
bool SplitNearest(const Dyadic& base, const Dyadic& rest, const Dyadic& bound, int rest_sign,
                  ScaledDouble& out);

// The bits of the first try at high precision; each try after it has
// twice as many.
inline constexpr int kFirstBits = 320;

// The largest power of 1 + r, in bits, that the exact fractions are worked
// out with at a given precision: it grows with the precision, so that a
// rational figure that no precision has yet told from a midpoint is worked
// out exactly in the end, however long its term.
long FractionBits(int bits);

}  // namespace homeloan

#endif
