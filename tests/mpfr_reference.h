// The exact loan, worked out with MPFR, for the schedule's accuracy sweep.
//
// Nothing here comes from the program's formulas.  The computed figure is
// found from the annuity equation A = P (1 - (1 + r)^-n) / r itself: the
// payment and the amount from its closed form, the rate as its root (a
// bisection, then Newton's method, then a check that the equation changes
// sign across the bracket), the month count from its logarithms.  The
// rows come from the schedule's defining step carried out forward: the
// interest is the debt times r, the debt grows by it and falls by the
// payment, the last payment of a fractional term pays just the debt
// before its interest, and once the debt is paid the rows are 0.
//
// Every quantity is an interval [lo, hi] whose ends are rounded outwards
// at each operation (MPFR rounds each one correctly in the direction
// asked), so the exact value lies inside it whatever the precision.  The
// precision is chosen from the loan's growth: an error made k months
// before the end is multiplied by up to (1 + r)^k, so the working
// precision starts at 128 bits plus log2 of (1 + r)^n, and falls month by
// month as fewer months remain.  A figure's text is decided when both
// ends of its interval print the same: the text is monotonic in the
// value, so everything between prints that too.  Where the ends print
// differently, the whole loan is worked out again at twice the precision.
// Rational figures (A r, A - k P, and every figure of a month count
// solved from the payment) are exact once the precision holds all their
// bits, and their interval then shrinks to a point, which rounds to even
// on a tie.  A debt that is exactly 0 by the equation (the end of a whole
// term) is set to 0 rather than computed, and the interest of a whole term
// is taken as n P - A, what the interests add up to, which is rational
// when the amount and the payment are given.
//
// The rate's root is checked, not trusted: the equation is evaluated in
// intervals on either side of Newton's result, and must change sign.  Over
// one or two months the root also has a closed form, X = 1 + r = P / A or
// the positive root (P + sqrt(P^2 + 4 A P)) / (2 A) of A X^2 - P X - P = 0;
// where MPFR works that out with no rounding at all, and it lies inside the
// checked interval, the rate is that point, and the figures built from it
// shrink to points too.  Over one month the interest is also P - A, exact
// where the rate is not.  The computed rate's text is that of 1200 r.  A
// figure whose ends still print differently at 2^20 bits is reported as
// undecided, and fails the test.
#ifndef HOMELOAN_TESTS_MPFR_REFERENCE_H
#define HOMELOAN_TESTS_MPFR_REFERENCE_H

#include <mpfr.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "homeloan.h"
#include "number_text.h"

namespace mpfr_reference {

// A real number known to lie in [lo, hi].
struct Range {
    mpfr_t lo;
    mpfr_t hi;
    explicit Range(mpfr_prec_t prec) {
        mpfr_init2(lo, prec);
        mpfr_init2(hi, prec);
    }
    ~Range() {
        mpfr_clear(lo);
        mpfr_clear(hi);
    }
    Range(const Range&) = delete;
    Range& operator=(const Range&) = delete;
};

// A scratch number of its own precision.
struct Big {
    mpfr_t v;
    explicit Big(mpfr_prec_t prec) { mpfr_init2(v, prec); }
    ~Big() { mpfr_clear(v); }
    Big(const Big&) = delete;
    Big& operator=(const Big&) = delete;
};

inline void SetPrecision(Range& x, mpfr_prec_t prec) {
    mpfr_set_prec(x.lo, prec);
    mpfr_set_prec(x.hi, prec);
}

// Lowers the precision of x, keeping the interval around the same number.
inline void Narrow(Range& x, mpfr_prec_t prec) {
    mpfr_prec_round(x.lo, prec, MPFR_RNDD);
    mpfr_prec_round(x.hi, prec, MPFR_RNDU);
}

inline void Set(Range& x, double v) {
    mpfr_set_d(x.lo, v, MPFR_RNDD);
    mpfr_set_d(x.hi, v, MPFR_RNDU);
}

inline void Set(Range& x, const Range& y) {
    mpfr_set(x.lo, y.lo, MPFR_RNDD);
    mpfr_set(x.hi, y.hi, MPFR_RNDU);
}

inline bool IsPoint(const Range& x) { return mpfr_equal_p(x.lo, x.hi) != 0; }

// -1, 0 or 1 when the whole interval lies below, at or above 0; 2 when it
// holds 0 and something else.
inline int Sign(const Range& x) {
    if (mpfr_sgn(x.hi) < 0)
        return -1;
    if (mpfr_sgn(x.lo) > 0)
        return 1;
    return mpfr_zero_p(x.lo) && mpfr_zero_p(x.hi) ? 0 : 2;
}

// out = a + b; out may be a or b.
inline void Add(Range& out, const Range& a, const Range& b) {
    mpfr_add(out.lo, a.lo, b.lo, MPFR_RNDD);
    mpfr_add(out.hi, a.hi, b.hi, MPFR_RNDU);
}

// out = a - b; out may be a but not b.
inline void Sub(Range& out, const Range& a, const Range& b) {
    mpfr_sub(out.lo, a.lo, b.hi, MPFR_RNDD);
    mpfr_sub(out.hi, a.hi, b.lo, MPFR_RNDU);
}

// out = -a; out is not a.
inline void Negate(Range& out, const Range& a) {
    mpfr_neg(out.lo, a.hi, MPFR_RNDD);
    mpfr_neg(out.hi, a.lo, MPFR_RNDU);
}

// Which side of 0 an interval lies on: 1, -1, or 0 when it holds 0.
inline int Side(const Range& x) {
    if (mpfr_sgn(x.lo) >= 0)
        return 1;
    if (mpfr_sgn(x.hi) <= 0)
        return -1;
    return 0;
}

// out = a * b; out is neither a nor b.
inline void Mul(Range& out, const Range& a, const Range& b) {
    const int sa = Side(a);
    const int sb = Side(b);
    if (sa != 0 && sb != 0) {
        // The ends that give the least and the most product.
        const bool pa = sa > 0;
        const bool pb = sb > 0;
        mpfr_mul(out.lo, pb ? a.lo : a.hi, pa ? b.lo : b.hi, MPFR_RNDD);
        mpfr_mul(out.hi, pb ? a.hi : a.lo, pa ? b.hi : b.lo, MPFR_RNDU);
        return;
    }
    // An interval around 0: the least and the most of the four corners.
    Big t(mpfr_get_prec(out.lo));
    mpfr_mul(out.lo, a.lo, b.lo, MPFR_RNDD);
    mpfr_mul(out.hi, a.lo, b.lo, MPFR_RNDU);
    const mpfr_t* corners[3][2] = {{&a.lo, &b.hi}, {&a.hi, &b.lo}, {&a.hi, &b.hi}};
    for (const auto& c : corners) {
        mpfr_mul(t.v, *c[0], *c[1], MPFR_RNDD);
        mpfr_min(out.lo, out.lo, t.v, MPFR_RNDD);
        mpfr_mul(t.v, *c[0], *c[1], MPFR_RNDU);
        mpfr_max(out.hi, out.hi, t.v, MPFR_RNDU);
    }
}

// out = a / b for b on one side of 0; out is neither a nor b.
inline void Div(Range& out, const Range& a, const Range& b) {
    const int sa = Side(a);
    if (mpfr_sgn(b.lo) > 0) {
        mpfr_div(out.lo, a.lo, sa > 0 ? b.hi : b.lo, MPFR_RNDD);
        mpfr_div(out.hi, a.hi, sa < 0 ? b.hi : b.lo, MPFR_RNDU);
    } else {
        mpfr_div(out.lo, a.hi, sa < 0 ? b.lo : b.hi, MPFR_RNDD);
        mpfr_div(out.hi, a.lo, sa > 0 ? b.lo : b.hi, MPFR_RNDU);
    }
}

// out = f(a) for an increasing f; out may be a.
template <typename F>
void Increasing(Range& out, const Range& a, F f) {
    f(out.lo, a.lo, MPFR_RNDD);
    f(out.hi, a.hi, MPFR_RNDU);
}

// out = q^e for q > 0 and a fixed exponent; out is not q.
inline void Pow(Range& out, const Range& q, double e) {
    Big power(64);
    mpfr_set_d(power.v, e, MPFR_RNDN);  // exact
    if (e >= 0) {
        mpfr_pow(out.lo, q.lo, power.v, MPFR_RNDD);
        mpfr_pow(out.hi, q.hi, power.v, MPFR_RNDU);
    } else {
        mpfr_pow(out.lo, q.hi, power.v, MPFR_RNDD);
        mpfr_pow(out.hi, q.lo, power.v, MPFR_RNDU);
    }
}

// ---- Texts -----------------------------------------------------------------

// The text of an exact value: rounded to the nearest double (ties to
// even), then the print rule.  Past the largest double the value is
// rounded to 53 bits with its own exponent, and the rule gives 15
// significant digits and zeros.  A value that is exactly 0 prints 0.00,
// whatever the sign of MPFR's zero.
inline std::string TextOf(const mpfr_t x) {
    if (mpfr_zero_p(x))
        return "0.00";
    Big y(53);
    mpfr_set(y.v, x, MPFR_RNDN);
    Big largest(53);
    mpfr_set_d(largest.v, DBL_MAX, MPFR_RNDN);
    if (mpfr_cmpabs(y.v, largest.v) <= 0)
        return homeloan::DecimalText(mpfr_get_d(y.v, MPFR_RNDN), 2);
    mpfr_exp_t exponent = 0;
    char* digits = mpfr_get_str(nullptr, &exponent, 10, 15, y.v, MPFR_RNDN);
    std::string text = digits;
    mpfr_free_str(digits);
    const bool negative = text[0] == '-';
    if (negative)
        text.erase(0, 1);
    text.append(static_cast<std::size_t>(exponent) - text.size(), '0');
    return (negative ? "-" : "") + text + ".00";
}

// The text of a figure known to lie in x, or false when the two ends of x
// print differently.
inline bool Decide(const Range& x, std::string& text) {
    text = TextOf(x.lo);
    return IsPoint(x) || text == TextOf(x.hi);
}

// ---- The exact loan ----------------------------------------------------------

// A loan as the parameter file gives it: the four amounts, of which the
// one named by `computed` (a slot number) is left out.
struct Loan {
    double amount = 0;
    double interest = 0;  // annual percent
    double months = 0;
    double payment = 0;
    int computed = homeloan::kPayment;
};

enum class Outcome { kSolved, kNeverPaidOff, kNoSolution };

// What the program must print for a loan: the computed figure's text and
// the four texts of every row.
struct Expected {
    Outcome outcome = Outcome::kSolved;
    bool either_outcome = false;  // a rate a double cannot hold above -1
    bool beyond = false;          // a month count past kLongestCount, not run
    bool decided = true;          // false: not decided at the highest precision
    std::string result;
    std::vector<std::array<std::string, 4>> rows;
    mpfr_prec_t precision = 0;  // the precision that decided every text
};

// Month counts beyond this many are not run.
inline constexpr double kLongestCount = 25000;
// The precision is not raised beyond this many bits.
inline constexpr mpfr_prec_t kMaxPrecision = mpfr_prec_t{1} << 20;

inline double MonthlyRate(double annual) { return annual / 100.0 / 12.0; }

// The positive loan behind a loan (a negative one has every sign turned),
// in intervals of one precision, and the shape of its schedule.
struct Positive {
    Range amount;
    Range rate;
    Range payment;
    bool rate_zero = false;
    // At a zero rate with the payment computed, the debt after k payments
    // is A (n - k) / n, which is exact where it is a double or a midpoint.
    bool debt_by_term = false;
    double term = 0;
    std::uint64_t rows = 0;
    // The row in which the debt reaches exactly 0: its principal is the
    // debt before it, and every later row is 0.  0 for none.
    std::uint64_t end = 0;
    // Whether that row is an ordinary payment that ends a whole term.
    bool whole_end = false;
    double growth_bits = 0;  // log2(1 + r), or 0 for r <= 0
    explicit Positive(mpfr_prec_t prec) : amount(prec), rate(prec), payment(prec) {}
};

// (1 - (1 + r)^-n) / r for r != 0 in x, at the precision of out, as
// -expm1(-n log1p(r)) / r, which does not cancel however small r n is.
inline void AnnuityFactor(Range& out, const Range& r, double n) {
    const mpfr_prec_t prec = mpfr_get_prec(out.lo);
    Range log_growth(prec), times(64), exponent(prec), power(prec), numerator(prec);
    Increasing(log_growth, r,
               [](mpfr_t y, const mpfr_t x, mpfr_rnd_t rnd) { mpfr_log1p(y, x, rnd); });
    Set(times, -n);
    Mul(exponent, log_growth, times);
    Increasing(power, exponent,
               [](mpfr_t y, const mpfr_t x, mpfr_rnd_t rnd) { mpfr_expm1(y, x, rnd); });
    Negate(numerator, power);
    Div(out, numerator, r);
}

// The sign of A - P (1 - (1 + r)^-n) / r at the point r = x: 1 above the
// root, -1 below it, 0 when the precision cannot tell.
inline int RateSide(const mpfr_t x, double a, double n, double p, mpfr_prec_t prec) {
    Range r(prec);
    mpfr_set(r.lo, x, MPFR_RNDD);
    mpfr_set(r.hi, x, MPFR_RNDU);
    Range factor(prec);
    AnnuityFactor(factor, r, n);
    Range pay(prec);
    Set(pay, p);
    Range repaid(prec);
    Mul(repaid, factor, pay);
    Range amount(prec);
    Set(amount, a);
    Sub(amount, amount, repaid);
    const int s = Sign(amount);
    return s == 2 ? 0 : s;
}

// A bracket around the rate at which n payments of p repay a (all above
// 0, p n != a), narrowed by bisection to about 60 bits.
struct RateBracket {
    Big lo{256};
    Big hi{256};
    bool ok = false;
};

inline void BracketRate(double a, double n, double p, RateBracket& b) {
    Big pn(128);
    mpfr_set_d(pn.v, p, MPFR_RNDN);
    mpfr_mul_d(pn.v, pn.v, n, MPFR_RNDN);  // exact in 128 bits
    if (mpfr_cmp_d(pn.v, a) > 0) {
        // The rate is above 0 and below p / a, where the interest alone
        // is the payment.
        mpfr_set_ui(b.lo.v, 0, MPFR_RNDN);
        mpfr_set_d(b.hi.v, p, MPFR_RNDU);
        mpfr_div_d(b.hi.v, b.hi.v, a, MPFR_RNDU);
    } else {
        mpfr_set_si(b.lo.v, -1, MPFR_RNDN);
        mpfr_set_ui(b.hi.v, 0, MPFR_RNDN);
    }
    Big mid(256);
    Big width(256);
    Big scale(256);
    Big room(256);
    for (int i = 0; i < 600; ++i) {
        mpfr_add(mid.v, b.lo.v, b.hi.v, MPFR_RNDN);
        mpfr_div_2ui(mid.v, mid.v, 1, MPFR_RNDN);
        // Narrow enough relative to the rate and to 1 + r.
        mpfr_sub(width.v, b.hi.v, b.lo.v, MPFR_RNDN);
        mpfr_abs(scale.v, mid.v, MPFR_RNDN);
        mpfr_add_ui(room.v, b.lo.v, 1, MPFR_RNDN);
        mpfr_min(scale.v, scale.v, room.v, MPFR_RNDN);
        if (mpfr_zero_p(scale.v) == 0 && mpfr_get_exp(width.v) < mpfr_get_exp(scale.v) - 60)
            break;
        const int side = RateSide(mid.v, a, n, p, 192);
        if (side == 0)
            break;
        // A is above what the payments repay: the rate is below the root.
        mpfr_set(side > 0 ? b.hi.v : b.lo.v, mid.v, MPFR_RNDN);
    }
    b.ok = true;
}

// The rate root in an interval of the given precision: Newton's method
// from the bracket at doubling precision, then a check that the equation
// changes sign across [x - d, x + d].
inline bool RateRoot(const RateBracket& b, double a, double n, double p, mpfr_prec_t prec,
                     Range& out) {
    const mpfr_prec_t top = prec + 32;
    Big x(top);
    mpfr_add(x.v, b.lo.v, b.hi.v, MPFR_RNDN);
    mpfr_div_2ui(x.v, x.v, 1, MPFR_RNDN);
    Big u(top), e(top), g(top), h(top), dg(top), t(top);
    mpfr_prec_t step = 64;
    int at_top = 0;
    for (int rounds = 0; rounds < 200 && at_top < 40; ++rounds) {
        const bool last = step >= top;
        at_top += last ? 1 : 0;
        for (Big* v : {&u, &e, &g, &h, &dg, &t})
            mpfr_set_prec(v->v, step + 32);
        // e = (1 + x)^-n, g = (1 - e) / x, h = p g - a, g' = (n e / (1 + x) - g) / x.
        mpfr_log1p(u.v, x.v, MPFR_RNDN);
        mpfr_mul_d(u.v, u.v, -n, MPFR_RNDN);
        mpfr_exp(e.v, u.v, MPFR_RNDN);
        mpfr_ui_sub(g.v, 1, e.v, MPFR_RNDN);
        mpfr_div(g.v, g.v, x.v, MPFR_RNDN);
        mpfr_mul_d(h.v, g.v, p, MPFR_RNDN);
        mpfr_sub_d(h.v, h.v, a, MPFR_RNDN);
        mpfr_add_ui(t.v, x.v, 1, MPFR_RNDN);
        mpfr_div(dg.v, e.v, t.v, MPFR_RNDN);
        mpfr_mul_d(dg.v, dg.v, n, MPFR_RNDN);
        mpfr_sub(dg.v, dg.v, g.v, MPFR_RNDN);
        mpfr_div(dg.v, dg.v, x.v, MPFR_RNDN);
        mpfr_mul_d(dg.v, dg.v, p, MPFR_RNDN);
        if (mpfr_zero_p(dg.v) || !mpfr_number_p(h.v))
            break;
        mpfr_div(t.v, h.v, dg.v, MPFR_RNDN);
        mpfr_sub(u.v, x.v, t.v, MPFR_RNDN);
        // A step out of the bracket goes halfway to its end instead.
        if (mpfr_cmp(u.v, b.lo.v) <= 0 || mpfr_cmp(u.v, b.hi.v) >= 0) {
            mpfr_add(x.v, x.v, mpfr_cmp(u.v, b.lo.v) <= 0 ? b.lo.v : b.hi.v, MPFR_RNDN);
            mpfr_div_2ui(x.v, x.v, 1, MPFR_RNDN);
        } else {
            mpfr_set(x.v, u.v, MPFR_RNDN);
        }
        // Newton's method doubles the bits each step: once at the full
        // precision, it stops when the step is below it.
        if (last && (mpfr_zero_p(t.v) || mpfr_get_exp(t.v) < mpfr_get_exp(x.v) - prec - 4))
            break;
        step = std::min<mpfr_prec_t>(2 * step, top);
    }
    // x - d and x + d must lie on either side of the root.
    Big d(top), side(top);
    for (int widen = 0; widen < 4; ++widen) {
        mpfr_set_ui_2exp(d.v, 1, mpfr_get_exp(x.v) - prec + 8 + 16 * widen, MPFR_RNDN);
        mpfr_sub(side.v, x.v, d.v, MPFR_RNDD);
        const int below = RateSide(side.v, a, n, p, prec + 16);
        mpfr_set(out.lo, side.v, MPFR_RNDD);
        mpfr_add(side.v, x.v, d.v, MPFR_RNDU);
        const int above = RateSide(side.v, a, n, p, prec + 16);
        mpfr_set(out.hi, side.v, MPFR_RNDU);
        if (below == -1 && above == 1 && mpfr_cmp_si(out.lo, -1) > 0)
            return true;
    }
    return false;
}

// The rate as a point, where the closed form of a root over one or two
// months is a fraction MPFR holds exactly at the rate's precision (a
// dyadic one) and lies inside the interval the root search checked.
inline void ExactRoot(double a, double n, double p, Range& rate) {
    if (n != 1 && n != 2)
        return;
    // Enough for P (P + 4 A) of any two doubles, and for its square root.
    const mpfr_prec_t wide = 4400;
    Big x(wide), t(wide);
    bool rounded = false;
    if (n == 1) {
        mpfr_set_d(x.v, p, MPFR_RNDN);
        rounded |= mpfr_div_d(x.v, x.v, a, MPFR_RNDN) != 0;
    } else {
        mpfr_set_d(t.v, a, MPFR_RNDN);
        mpfr_mul_2ui(t.v, t.v, 2, MPFR_RNDN);
        rounded |= mpfr_add_d(t.v, t.v, p, MPFR_RNDN) != 0;
        rounded |= mpfr_mul_d(t.v, t.v, p, MPFR_RNDN) != 0;
        rounded |= mpfr_sqrt(t.v, t.v, MPFR_RNDN) != 0;
        rounded |= mpfr_add_d(t.v, t.v, p, MPFR_RNDN) != 0;
        rounded |= mpfr_div_d(x.v, t.v, a, MPFR_RNDN) != 0;
        mpfr_div_2ui(x.v, x.v, 1, MPFR_RNDN);
    }
    rounded |= mpfr_sub_ui(x.v, x.v, 1, MPFR_RNDN) != 0;
    if (rounded || mpfr_cmp(x.v, rate.lo) < 0 || mpfr_cmp(x.v, rate.hi) > 0)
        return;
    Big fits(mpfr_get_prec(rate.lo));
    if (mpfr_set(fits.v, x.v, MPFR_RNDN) != 0)
        return;
    mpfr_set(rate.lo, fits.v, MPFR_RNDN);
    mpfr_set(rate.hi, fits.v, MPFR_RNDN);
}

// The debt after k payments at a zero rate.
inline void DebtAtZeroRate(const Positive& loan, std::uint64_t k, Range& out) {
    const mpfr_prec_t prec = mpfr_get_prec(out.lo);
    if (loan.debt_by_term) {
        // A (n - k) / n
        Big left(prec + 128);
        mpfr_set_d(left.v, loan.term, MPFR_RNDN);
        mpfr_sub_ui(left.v, left.v, k, MPFR_RNDN);  // exact
        Big whole(prec + 256);
        mpfr_mul(whole.v, left.v, loan.amount.lo, MPFR_RNDN);  // exact
        mpfr_div_d(out.lo, whole.v, loan.term, MPFR_RNDD);
        mpfr_div_d(out.hi, whole.v, loan.term, MPFR_RNDU);
        return;
    }
    Range kp(prec + 128);
    Range count(64);
    Set(count, static_cast<double>(k));
    Mul(kp, loan.payment, count);
    Sub(out, loan.amount, kp);
}

// The rows of the positive loan, texts of its figures with `sign` applied;
// false when a text is not decided at this precision.
inline bool Rows(const Positive& loan, mpfr_prec_t prec, bool negative,
                 std::vector<std::array<std::string, 4>>& rows) {
    rows.clear();
    rows.reserve(static_cast<std::size_t>(loan.rows));
    const mpfr_prec_t base =
        prec -
        static_cast<mpfr_prec_t>(std::ceil(loan.growth_bits * static_cast<double>(loan.rows)));
    // The interests all have one sign, so their sum needs no more than the
    // figures' own precision; it rises with it, so that a sum of rational
    // interests becomes exact.
    const mpfr_prec_t total_prec =
        std::max<mpfr_prec_t>(base, 192) + 2 * static_cast<mpfr_prec_t>(std::log2(loan.rows + 2.0));
    Range debt(prec), interest(prec), principal(prec), total(total_prec), shown(prec);
    Range rate(prec), growth(prec + 64), grown(prec);
    Set(rate, loan.rate);
    Increasing(growth, loan.rate,
               [](mpfr_t y, const mpfr_t x, mpfr_rnd_t rnd) { mpfr_add_ui(y, x, 1, rnd); });
    // Below -50 % a month the interest takes most of the debt, and D + D r
    // would cancel: the debt is then grown as D (1 + r).
    const bool steep = mpfr_cmp_d(loan.rate.lo, -0.5) < 0;
    Set(debt, loan.amount);
    mpfr_set_ui(total.lo, 0, MPFR_RNDN);
    mpfr_set_ui(total.hi, 0, MPFR_RNDN);
    bool total_zero = true;
    std::string total_text = "0.00";
    const std::string zero = "0.00";
    auto text = [&](const Range& x, std::string& out) {
        if (!negative)
            return Decide(x, out);
        Negate(shown, x);
        return Decide(shown, out);
    };
    mpfr_prec_t current = prec;
    for (std::uint64_t k = 1; k <= loan.rows; ++k) {
        std::array<std::string, 4> row;
        if (loan.end != 0 && k > loan.end) {
            row = {zero, zero, zero, total_text};
            rows.push_back(row);
            continue;
        }
        // Later months multiply an error of this one by (1 + r) each.
        const mpfr_prec_t wanted = std::max<mpfr_prec_t>(base, 0) +
                                   static_cast<mpfr_prec_t>(std::ceil(
                                       loan.growth_bits * static_cast<double>(loan.rows - k + 1)));
        if (wanted + 64 < current) {
            current = std::max<mpfr_prec_t>(wanted, total_prec);
            Narrow(debt, current);
            SetPrecision(interest, current);
            SetPrecision(principal, current);
            SetPrecision(grown, current);
            Narrow(rate, current);
            Narrow(growth, current);
            SetPrecision(shown, std::max(current, total_prec));
        }
        const bool last = k == loan.end;
        if (loan.rate_zero) {
            row[0] = zero;
            if (!text(last ? debt : loan.payment, row[1]))
                return false;
            if (last) {
                row[2] = zero;
            } else {
                DebtAtZeroRate(loan, k, debt);
                if (!text(debt, row[2]))
                    return false;
            }
            row[3] = zero;
            rows.push_back(row);
            continue;
        }
        Mul(interest, debt, rate);
        if (last && loan.whole_end && k == 1) {
            // One payment repays the whole debt, so its interest is also
            // P - A, which is rational where the rate is not: the interest
            // lies in both intervals.
            Range repaid(prec);
            Sub(repaid, loan.payment, loan.amount);
            mpfr_max(interest.lo, interest.lo, repaid.lo, MPFR_RNDD);
            mpfr_min(interest.hi, interest.hi, repaid.hi, MPFR_RNDU);
        }
        if (!text(interest, row[0]))
            return false;
        Add(total, total, interest);
        total_zero = false;
        if (last && loan.whole_end) {
            // The interest of a whole term is all the payments less the
            // amount, which is rational where the payment and the amount
            // are, and may lie on a midpoint.
            Range count(64), paid(prec + 64);
            Set(count, static_cast<double>(k));
            Mul(paid, loan.payment, count);
            Sub(total, paid, loan.amount);
        }
        if (last) {
            if (!text(debt, row[1]))
                return false;
            row[2] = zero;
            mpfr_set_ui(debt.lo, 0, MPFR_RNDN);
            mpfr_set_ui(debt.hi, 0, MPFR_RNDN);
        } else {
            Sub(principal, loan.payment, interest);
            if (!text(principal, row[1]))
                return false;
            if (steep) {
                Mul(grown, debt, growth);
                Sub(debt, grown, loan.payment);
            } else {
                Add(debt, debt, interest);
                Sub(debt, debt, loan.payment);
            }
            if (!text(debt, row[2]))
                return false;
        }
        if (!text(total, total_text))
            return false;
        row[3] = total_zero ? zero : total_text;
        rows.push_back(row);
    }
    return true;
}

// The debt after w ordinary payments of a positive loan whose figures are
// all given (a month count solved from the payment).
inline void DebtAfter(const Positive& loan, std::uint64_t w, Range& debt) {
    const mpfr_prec_t prec = mpfr_get_prec(debt.lo);
    Set(debt, loan.amount);
    if (loan.rate_zero) {
        DebtAtZeroRate(loan, w, debt);
        return;
    }
    Range growth(prec + 64), grown(prec);
    Increasing(growth, loan.rate,
               [](mpfr_t y, const mpfr_t x, mpfr_rnd_t rnd) { mpfr_add_ui(y, x, 1, rnd); });
    for (std::uint64_t k = 1; k <= w; ++k) {
        Mul(grown, debt, growth);
        Sub(debt, grown, loan.payment);
    }
}

// Whether a figure rounds past the largest double; 2 when its ends differ.
inline int PastDouble(const Range& x) {
    Big y(53);
    Big largest(53);
    mpfr_set_d(largest.v, DBL_MAX, MPFR_RNDN);
    mpfr_set(y.v, x.lo, MPFR_RNDN);
    const bool lo = mpfr_cmpabs(y.v, largest.v) > 0;
    mpfr_set(y.v, x.hi, MPFR_RNDN);
    const bool hi = mpfr_cmpabs(y.v, largest.v) > 0;
    return lo == hi ? lo : 2;
}

// The text of a figure that may be negative.
inline bool DecideSigned(const Range& x, bool negative, std::string& text) {
    if (!negative)
        return Decide(x, text);
    Range shown(mpfr_get_prec(x.lo));
    Negate(shown, x);
    return Decide(shown, text);
}

// The month count solved from the payment: its rows, its last row, and its
// text.  False when undecided.
inline bool MonthCount(Positive& loan, mpfr_prec_t prec, Expected& e) {
    Range count(prec);
    if (loan.rate_zero) {
        Div(count, loan.amount, loan.payment);
    } else {
        // n = -ln(1 - A r / P) / ln(1 + r)
        Range ar(prec), share(prec), lost(prec), growth(prec);
        Mul(ar, loan.amount, loan.rate);
        Div(share, ar, loan.payment);
        Negate(lost, share);
        Increasing(lost, lost,
                   [](mpfr_t y, const mpfr_t x, mpfr_rnd_t rnd) { mpfr_log1p(y, x, rnd); });
        Negate(share, lost);
        Increasing(growth, loan.rate,
                   [](mpfr_t y, const mpfr_t x, mpfr_rnd_t rnd) { mpfr_log1p(y, x, rnd); });
        Div(count, share, growth);
    }
    if (mpfr_cmp_d(count.lo, kLongestCount) > 0) {
        e.beyond = true;
        return true;
    }
    if (mpfr_zero_p(loan.amount.lo)) {
        loan.rows = 0;
        e.result = "0.00";
        return true;
    }
    // The whole number below the count, and whether the count is whole.
    Big up(prec), down(prec);
    mpfr_ceil(up.v, count.lo);
    mpfr_floor(down.v, count.hi);
    std::uint64_t below = 0;
    bool whole = false;
    if (mpfr_cmp(up.v, count.hi) > 0) {
        mpfr_floor(down.v, count.lo);
        below = mpfr_get_ui(down.v, MPFR_RNDN);
    } else {
        // The interval holds a whole number w: the debt after w payments
        // tells which side of it the count lies on.
        if (!mpfr_equal_p(up.v, down.v))
            return false;
        const std::uint64_t w = mpfr_get_ui(up.v, MPFR_RNDN);
        Range debt(prec);
        DebtAfter(loan, w, debt);
        const int side = Sign(debt);
        if (side == 2 || (side < 0 && w == 0))
            return false;
        whole = side == 0;
        below = side < 0 ? w - 1 : w;
    }
    if (whole) {
        loan.rows = below;
        loan.end = below;
        loan.whole_end = true;
    } else {
        loan.rows = below + 1;
        loan.end = below + 1;
        if (below >= 1) {
            // Within a relative 1e-9 of the whole number below, the count is
            // that number when the debt left then prints as 0.00.
            Big bound(256);
            mpfr_set_ui(bound.v, below, MPFR_RNDN);
            mpfr_mul_d(bound.v, bound.v, 1e-9, MPFR_RNDN);  // exact
            mpfr_add_ui(bound.v, bound.v, below, MPFR_RNDN);
            if (mpfr_cmp(count.hi, bound.v) <= 0) {
                Range debt(prec);
                DebtAfter(loan, below, debt);
                std::string left;
                if (!Decide(debt, left))
                    return false;
                if (left == "0.00" || left == "-0.00") {
                    loan.rows = below;
                    loan.end = 0;
                }
            } else if (mpfr_cmp(count.lo, bound.v) <= 0) {
                return false;
            }
        }
    }
    e.result = homeloan::DecimalText(static_cast<double>(loan.rows), 2);
    return true;
}

// One attempt at a loan at one precision; false when some text is not
// decided.
inline bool Attempt(const Loan& given, const RateBracket& bracket, mpfr_prec_t prec, Expected& e) {
    Positive loan(prec);
    const double r = MonthlyRate(given.interest);
    const double n = given.months;
    loan.term = n;
    bool negative = false;
    e.outcome = Outcome::kSolved;
    auto none = [&](Outcome outcome) {
        e.outcome = outcome;
        return true;
    };
    auto growth_of = [](double rate) { return rate > 0 ? std::log2(1 + rate) : 0.0; };
    const int computed = given.computed;
    if (computed != homeloan::kInterest && r < -1)
        return none(Outcome::kNoSolution);
    if (computed != homeloan::kInterest) {
        Set(loan.rate, r);
        loan.rate_zero = r == 0;
        loan.growth_bits = growth_of(r);
    }
    if (computed == homeloan::kPayment || computed == homeloan::kAmount ||
        computed == homeloan::kInterest) {
        loan.rows = static_cast<std::uint64_t>(std::ceil(n));
        loan.end = loan.rows;
        loan.whole_end = n == std::floor(n);
    }
    Range* figure = nullptr;
    switch (computed) {
    case homeloan::kPayment:
        negative = given.amount < 0;
        Set(loan.amount, std::fabs(given.amount));
        figure = &loan.payment;
        if (r == -1) {
            // The first month's interest takes the whole debt.
            Set(loan.payment, 0.0);
            loan.end = 1;
        } else if (r == 0) {
            loan.debt_by_term = true;
            mpfr_div_d(loan.payment.lo, loan.amount.lo, n, MPFR_RNDD);
            mpfr_div_d(loan.payment.hi, loan.amount.hi, n, MPFR_RNDU);
        } else {
            // P = A r (1 + r)^n / ((1 + r)^n - 1)
            Range q(prec), power(prec), interest(prec), top(prec), bottom(prec), one(prec);
            Increasing(q, loan.rate,
                       [](mpfr_t y, const mpfr_t x, mpfr_rnd_t rnd) { mpfr_add_ui(y, x, 1, rnd); });
            Pow(power, q, n);
            Mul(interest, loan.amount, loan.rate);
            Mul(top, interest, power);
            Set(one, 1.0);
            Set(bottom, power);
            Sub(bottom, bottom, one);
            Div(loan.payment, top, bottom);
        }
        break;
    case homeloan::kAmount:
        negative = given.payment < 0;
        Set(loan.payment, std::fabs(given.payment));
        figure = &loan.amount;
        if (r <= -1)
            return none(Outcome::kNoSolution);
        if (r == 0) {
            mpfr_mul_d(loan.amount.lo, loan.payment.lo, n, MPFR_RNDD);
            mpfr_mul_d(loan.amount.hi, loan.payment.hi, n, MPFR_RNDU);
        } else {
            Range factor(prec);
            AnnuityFactor(factor, loan.rate, n);
            Mul(loan.amount, loan.payment, factor);
        }
        break;
    case homeloan::kInterest: {
        const double a = given.amount;
        const double p = given.payment;
        negative = a < 0;
        if (!((a > 0 && p > 0) || (a < 0 && p < 0)))
            return none(Outcome::kNoSolution);
        Set(loan.amount, std::fabs(a));
        Set(loan.payment, std::fabs(p));
        if (!bracket.ok) {
            loan.rate_zero = true;
            Set(loan.rate, 0.0);
            e.result = "0.00";
        } else {
            if (!RateRoot(bracket, std::fabs(a), n, std::fabs(p), prec, loan.rate))
                return false;
            ExactRoot(std::fabs(a), n, std::fabs(p), loan.rate);
            // The printed rate is the text of 1200 r, not of 1200 times
            // r's nearest double.
            Range twelve_hundred(64), annual(prec + 16);
            Set(twelve_hundred, 1200.0);
            Mul(annual, loan.rate, twelve_hundred);
            if (!Decide(annual, e.result))
                return false;
            Big near(64);
            mpfr_add_ui(near.v, bracket.hi.v, 1, MPFR_RNDU);
            e.either_outcome = mpfr_cmp_d(near.v, 0x1p-50) < 0;
            loan.growth_bits = growth_of(mpfr_get_d(loan.rate.hi, MPFR_RNDU));
        }
        break;
    }
    default: {
        const double a = given.amount;
        const double p = given.payment;
        // A loan whose amount and payment are both negative is the positive
        // one with every sign turned.
        negative = a < 0 && p <= 0;
        Set(loan.amount, negative ? -a : a);
        Set(loan.payment, negative ? -p : p);
        if (r == -1)
            return none(Outcome::kNoSolution);
        // The payment must exceed the interest on the whole amount, exactly.
        Big due(256);
        mpfr_set_d(due.v, negative ? -a : a, MPFR_RNDN);
        mpfr_mul_d(due.v, due.v, r, MPFR_RNDN);  // exact
        if (mpfr_cmp_d(due.v, negative ? -p : p) >= 0)
            return none(Outcome::kNeverPaidOff);
        if (p == 0)
            return none(Outcome::kNoSolution);
        // A count below 0 (amount and payment of opposite signs) has no
        // rows, and no place here.
        if ((negative ? -a : a) < 0 || (negative ? -p : p) < 0) {
            e.beyond = true;
            return true;
        }
        if (!MonthCount(loan, prec, e))
            return false;
        if (e.beyond)
            return true;
        break;
    }
    }
    if (figure != nullptr) {
        const int past = PastDouble(*figure);
        if (past == 2)
            return false;
        if (past == 1)
            return none(Outcome::kNoSolution);
        if (!DecideSigned(*figure, negative, e.result))
            return false;
    }
    return Rows(loan, prec, negative, e.rows);
}

// The exact loan's texts, at the least precision that decides them all.
inline Expected Reference(const Loan& given) {
    Expected e;
    RateBracket bracket;
    double rate = MonthlyRate(given.interest);
    double rows = given.months;
    const double a = std::fabs(given.amount);
    const double p = std::fabs(given.payment);
    if (given.computed == homeloan::kInterest && a > 0 && p > 0) {
        Big pn(128);
        mpfr_set_d(pn.v, p, MPFR_RNDN);
        mpfr_mul_d(pn.v, pn.v, given.months, MPFR_RNDN);  // exact
        if (mpfr_cmp_d(pn.v, a) != 0) {
            BracketRate(a, given.months, p, bracket);
            rate = mpfr_get_d(bracket.hi.v, MPFR_RNDU);
        }
    }
    if (given.computed == homeloan::kMonths)
        rows = rate == 0 ? a / p : std::log(p / (p - a * rate)) / std::log1p(rate);
    if (!(rows > 0 && rows <= kLongestCount))
        rows = 1;
    rows = std::ceil(rows);
    const double growth = rate > 0 ? std::log2(1 + rate) : 0.0;
    double bits = 128 + 2 * std::log2(rows + 2) + growth * rows;
    if (rate != 0 && std::isfinite(rate))
        bits += std::min(4096.0, std::max(0.0, -std::log2(std::fabs(rate))));
    auto prec = static_cast<mpfr_prec_t>(bits);
    for (;;) {
        e = Expected{};
        if (Attempt(given, bracket, prec, e)) {
            e.precision = prec;
            return e;
        }
        if (prec >= kMaxPrecision) {
            e.decided = false;
            return e;
        }
        prec = std::min(2 * prec, kMaxPrecision);
    }
}

}  // namespace mpfr_reference

#endif
