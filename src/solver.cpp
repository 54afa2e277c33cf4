#include "solver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "decide.h"
#include "loan.h"
#include "loan_forms.h"
#include "number_text.h"
#include "rational_loan.h"

namespace homeloan {

using namespace forms;  // NOLINT(google-build-using-namespace): the kernel's own forms

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

bool Finite(double x) { return std::isfinite(x); }

// The rate is sought as u = ln(1 + r), which maps every rate above -1 onto
// the whole line.  As a function of u the logarithm of the payments' share
// of the amount, ln(p n / a), is nearly straight: it is exactly u for one
// month, its slope runs from n (u far below 0) through (n + 1) / 2 (at 0) to
// 1 (u far above 0), and it is concave for n > 1 and convex for n < 1.  So
// Newton's method started on the proper side never overshoots the root.
struct Target {
    double months;
    double excess;  // (p n - a) / a, with all its digits near a zero rate
    double ratio;   // p n / a
    bool near_one;  // |excess| <= 1/2
};

struct Residual {
    double value;  // ln of the payments' share at u over the one wanted
    double slope;  // its derivative in u
};

Residual Evaluate(double u, const Target& target) {
    const double n = target.months;
    const double x = n * u;  // ln (1 + r)^n
    Residual out{};
    // Both terms of the slope grow like 1/u near zero and cancel there.
    if (std::fabs(u) < 1e-3 && std::fabs(x) < 1e-3)
        out.slope = (n + 1) / 2 + u * (1 - n * n) / 12;
    else
        out.slope = 1 / -std::expm1(-u) - n / std::expm1(x);
    if (u == 0) {
        out.value = -std::log(target.ratio);
        return out;
    }
    const double r = std::expm1(u);
    if (x < -2) {
        // A negative rate over a long term: (1 + r)^-n may pass the range
        // of a double, so take its logarithm instead.
        out.value = std::log(n * -r / target.ratio) + x - std::log(-std::expm1(x));
        return out;
    }
    const double paid = -std::expm1(-x);
    const double share = n * r / paid;
    if (target.near_one && share >= 0.5 && share <= 1.5) {
        // Both sides are close to 1: compare their excesses over 1, each
        // found without cancellation, so that a tiny rate keeps its digits.
        const double excess = (n * ExpTail(u) + ExpTail(-x)) / paid;
        out.value = std::log1p((excess - target.excess) / (1 + target.excess));
    } else {
        out.value = std::log(share / target.ratio);
    }
    return out;
}

// Below u = -40, 1 + r is under 2^-57 and the rate rounds to -1; above
// u = 709.78 it is past the largest double.
constexpr double kLowest = -40;
constexpr double kHighest = 709.78;

// Newton's error squares with each step here, so once its correction is
// below 2^-40 of u what is left is at a double's rounding.  The estimate
// only needs to be close: the loan's equation in 320 bits or more settles the rate.
constexpr double kTolerance = 0x1p-40;

// A bracket this narrow, relative to u, holds the root to a double's last
// few bits.
constexpr double kNarrowest = 4 * kEpsilon;

// The root's bracket in u and the start inside it; an open end is a limit
// not yet known to enclose the root.
struct Bracket {
    double lo = 0;
    double hi = 0;
    double x = 0;
    bool lo_open = false;
    bool hi_open = false;
};

// Bounds from the slope's range and, for n > 1, from the payment per unit
// lying between r and r + 1/n.  False when the root lies beyond the rates
// a double can hold.
bool BracketRate(const Target& target, double t, Bracket& b) {
    // The tangent at zero, where the
    // slope is (n + 1) / 2, gives the start on the side Newton keeps to.
    const double wn = target.months;
    const double tangent = 2 * t / (wn + 1);
    double& lo = b.lo;
    double& hi = b.hi;
    double& x = b.x;
    if (wn > 1) {
        if (t > 0) {
            lo = std::max(tangent, std::log1p(target.excess / wn));
            hi = std::min(std::log1p(target.ratio / wn), t);
        } else {
            lo = tangent;
            hi = t / wn;
        }
        x = lo;
    } else {
        if (t > 0) {
            lo = t;
            hi = tangent;
        } else {
            // For r < 0 the payments' share is below |r| / |u| < 1 / |u|.
            lo = std::max(t / wn, -1 / target.ratio);
            hi = tangent;
        }
        x = hi;
    }
    // The bounds are exact only in exact arithmetic; loosen them a little.
    lo -= std::fabs(lo) * 0x1p-40;
    hi += std::fabs(hi) * 0x1p-40;
    if (hi < kLowest || lo > kHighest)
        return false;
    // An end moved in to a limit is not yet known to enclose the root.
    b.lo_open = lo < kLowest;
    b.hi_open = hi > kHighest;
    lo = std::max(lo, kLowest);
    hi = std::min(hi, kHighest);
    x = std::clamp(x, lo, hi);

    return true;
}

// Newton's method inside the bracket.  NaN when the root lies beyond what
// a double can hold.
double IterateRate(const Target& target, Bracket b, int& iterations) {
    double lo = b.lo;
    double hi = b.hi;
    double x = b.x;
    for (int it = 1; it <= kMaxRateEvaluations; ++it) {
        iterations = it;
        const Residual res = Evaluate(x, target);
        if (res.value == 0)
            break;
        if (res.value > 0) {
            hi = x;
            b.hi_open = false;
        } else {
            lo = x;
            b.lo_open = false;
        }
        if ((res.value < 0 && x >= kHighest) || (res.value > 0 && x <= kLowest))
            return std::numeric_limits<double>::quiet_NaN();  // beyond a double
        double next = x - res.value / res.slope;
        if (std::fabs(next - x) <= std::fabs(x) * kTolerance) {
            x = next;
            break;
        }
        // Started on the proper side, Newton stays inside the bracket; only
        // rounding next to the root could take it out.  An end that is one
        // of the limits is tried before the root is taken to lie beyond it.
        if (!(next > lo && next < hi)) {
            if (next >= hi && b.hi_open)
                next = hi;
            else if (next <= lo && b.lo_open)
                next = lo;
            else
                next = lo + (hi - lo) / 2;
        }
        x = next;
        if (hi - lo <= std::fabs(x) * kNarrowest)
            break;
    }
    return x;
}

}  // namespace

double PaymentFor(double a, double r, double n) { return SolvePayment(a, r, n).nearest; }

double MonthsFor(double a, double r, double p) { return SolveMonths(a, r, p).exact.hi; }

RateSolution SolveMonthlyRate(double a, double n, double p) {
    RateSolution out;
    if (!Finite(a) || !Finite(n) || !Finite(p) || !(n > 0.0))
        return out;
    if (!(a > 0.0 && p > 0.0) && !(a < 0.0 && p < 0.0))
        return out;
    // The equation is unchanged when amount and payment both change sign.
    if (a < 0.0) {
        a = -a;
        p = -p;
    }
    // p n - a exactly, from the split product: its sign, and whether it is
    // zero, are those of the surplus itself.
    const DD exact_surplus = Add(TwoProduct(p, n), -a);
    const double surplus = exact_surplus.hi;
    if (surplus == 0) {
        out.ok = true;
        return out;  // rate exactly zero
    }

    const double wn = n;
    Target target{};
    target.months = wn;
    target.excess = surplus / a;
    target.near_one = std::fabs(target.excess) <= 0.5;
    // Close to -1 the excess has lost the share's digits; form it directly.
    const bool tiny_share = target.excess < -0.5;
    target.ratio = tiny_share ? static_cast<double>(p) * wn / a : 1 + target.excess;
    const double t = tiny_share ? std::log(target.ratio) : std::log1p(target.excess);

    Bracket bracket;
    if (!BracketRate(target, t, bracket))
        return out;
    const double u = IterateRate(target, bracket, out.iterations);
    if (!Finite(u))
        return out;
    const Solution exact = SolveRate({std::expm1(u), 0.0}, a, n, p);
    out.rate = exact.nearest;
    out.exact_rate = exact.exact;
    out.ok = exact.ok && out.rate > -1.0;
    if (out.ok)
        out.annual = SolveAnnualRate(exact.exact, a, n, p).nearest;
    return out;
}

SolveOutcome Solve(ParamSet& params, RunState& run, std::ostream& out) {
    int k = 0;
    while (k < kAmountSlots - 1 && params.Spec[k] != 0)
        ++k;
    const double a = params.Value[kAmount];
    const double interest = params.Value[kInterest];
    const double n = params.Value[kMonths];
    const double p = params.Value[kPayment];

    double r = k == kInterest ? 0.0 : interest / 100.0 / 12.0;
    double result = 0.0;
    DD exact{0.0, 0.0};
    Solution solved;
    bool inputs_finite = Finite(r);
    for (int s = 0; s < kAmountSlots; ++s)
        if (s != k && !Finite(params.Value[s]))
            inputs_finite = false;

    if (inputs_finite) {
        switch (k) {
        case kAmount:
            solved = SolveAmount(p, r, n);
            exact = solved.exact;
            result = solved.ok ? solved.nearest : std::numeric_limits<double>::quiet_NaN();
            break;
        case kInterest: {
            RateSolution sol = SolveMonthlyRate(a, n, p);
            if (!sol.ok) {
                result = std::numeric_limits<double>::quiet_NaN();
                break;
            }
            r = sol.rate;
            exact = sol.exact_rate;
            result = sol.annual;
            break;
        }
        case kMonths: {
            double interest_due = a * r;
            // An interest past the largest double has no figure to name.
            if (!Finite(interest_due)) {
                result = std::numeric_limits<double>::quiet_NaN();
                break;
            }
            // A loan whose amount and payment are both negative is the
            // positive one with every sign turned, and so is its test.
            // The interest as held is compared exactly: 0.1 a month exceeds
            // the interest on 10 at 1 %, 10 * 0.01 rounded, by a hair.
            const bool negative_loan = a < 0.0 && p <= 0.0;
            const double excess = Add(TwoProduct(a, r), -p).hi;
            if (negative_loan ? excess <= 0.0 : excess >= 0.0) {
                out << "\nWARNING! - The $" << DecimalText(p, 2) << " payment is less than the $"
                    << DecimalText(interest_due, 2)
                    << " interest.\nThe mortgage will never be paid off.\n";
                run.Schedule = kStop;
                run.MonthYield = r;
                return SolveOutcome::kNeverPaidOff;
            }
            solved = SolveMonths(a, r, p);
            exact = solved.exact;
            result =
                solved.ok ? WholeMonths(exact, a, r, p) : std::numeric_limits<double>::quiet_NaN();
            break;
        }
        default:
            solved = SolvePayment(a, r, n);
            exact = solved.exact;
            result = solved.ok ? solved.nearest : std::numeric_limits<double>::quiet_NaN();
            break;
        }
    }

    // Never report nan or infinity as an answer.
    if (!inputs_finite || !Finite(result)) {
        out << "\nERROR! - Could not solve problem.\n";
        return SolveOutcome::kNoSolution;
    }
    params.Value[k] = result;
    run.Computed = k;
    run.Exact = exact;
    run.MonthYield = r;
    return SolveOutcome::kSolved;
}

// ---- The exact solved figures ----------------------------------------------

namespace {

// The nearest double to a solved figure, worked out in more bits each
// time, with no cap, until the bound places it.  Split, where given,
// returns the figure as an exact base and the rest with its bound, for a
// figure that may lie a hair from a midpoint that the base sits on: no
// precision tells those.  Exact gives the figure as a fraction where it is
// rational and its powers stay within the bits it is given: a figure
// exactly on a midpoint is told by nothing else.
template <class Solve, class Split, class Exact>
Solution Solved(Solve solve, Split split, Exact exact) {
    Solution out;
    ScaledDouble d{0, 0};
    Big first;
    for (int bits = kFirstBits;; bits *= 2) {
        const PrecisionScope scope(bits);
        const Val<Big> v = solve();
        if (v.x.IsNaN())
            return out;
        if (bits == kFirstBits)
            first = v.x;
        const Big bound = v.exact ? Big(0) : v.mag * Big::Pow2(EpsExponent());
        Big base;
        Big rest;
        Big rest_bound;
        int rest_sign = 0;
        if (BigNearest(v.x, bound, d) || (split(base, rest, rest_bound, rest_sign) &&
                                          SplitNearest(base, rest, rest_bound, rest_sign, d)))
            break;
        if (const std::optional<Rational> fraction = exact(FractionBits(bits), v.x)) {
            d = NearestOf(*fraction);
            break;
        }
    }
    out.nearest = d.exponent == 0 ? d.significand : std::ldexp(d.significand, 2000);
    const PrecisionScope scope(kFirstBits);
    double hi = first.ToDouble();
    // A count too small for a double must not pass for none at all: a loan
    // of 1e-300 repaid at 1e30 a month still takes one payment.
    if (hi == 0 && !first.IsZero())
        hi = first.Sign() > 0 ? std::numeric_limits<double>::denorm_min()
                              : -std::numeric_limits<double>::denorm_min();
    out.exact = {hi, hi == 0 || std::fabs(hi) < 0x1p-1000 ? 0.0 : (first - Big(hi)).ToDouble()};
    out.ok = std::isfinite(out.nearest);
    return out;
}

template <class Solve>
Solution Solved(Solve solve) {
    return Solved(
        solve, [](Big&, Big&, Big&, int&) { return false; },
        [](long, const Big&) { return std::optional<Rational>(); });
}

}  // namespace

Solution SolvePayment(double a, double r, double n) {
    // Above a zero rate the payment is the interest a r, exact, and a
    // share a r / (e^(n u) - 1) of the same sign.
    const auto split = [&](Big& base, Big& rest, Big& bound, int& rest_sign) {
        if (!(r > 0) || !std::isfinite(n))
            return false;
        base = Big(a) * Big(r);
        const Big nu = Big(n) * Log1pT(Big(r));
        rest = base / Expm1T(nu);
        bound = Abs(rest) * Big::Pow2(EpsExponent()) * Big(std::fabs(nu.ToDouble()) + 16);
        // (1 + r)^n - 1 > 0, however far past the exponent range.
        rest_sign = a > 0 ? 1 : a < 0 ? -1 : 0;
        return true;
    };
    return Solved([&] { return PaymentT(Big(a), Big(r), Big(n)); }, split,
                  [&](long bits, const Big&) { return ExactPayment(a, r, n, bits); });
}

Solution SolveAmount(double p, double r, double n) {
    return Solved([&] { return AmountT(Big(p), Big(r), Big(n)); },
                  [](Big&, Big&, Big&, int&) { return false; },
                  [&](long bits, const Big&) { return ExactAmount(p, r, n, bits); });
}

Solution SolveMonths(double a, double r, double p) {
    return Solved([&] { return MonthsT(Big(a), Big(r), Big(p)); });
}

namespace {

// The rate by Newton's method from start, times scale: 1 for the monthly
// rate, 1200 for the annual.  Where no precision places it, it may sit
// exactly on a midpoint M: the rate M / scale is then a rational root of
// the loan's equation a r X^n = p (X^n - 1), X = 1 + r, which fractions
// tell.  That needs X^n rational and not too large: a rational rate other
// than 0 needs a short term anyway.
//   1 repaid by one payment of 0.9175 (the double): 1200 r is the
//   midpoint -99.0000000000000213..., printed -99.00
Solution ScaledRate(DD start, double a, double n, double p, int scale) {
    const double sign = a < 0 ? -1.0 : 1.0;
    const auto solve = [&] {
        const Big r = RateT(Big(start.hi) + Big(start.lo), sign * a, n, sign * p) * Big(scale);
        return Val<Big>{r, 64 * Abs(r)};
    };
    const auto on_midpoint = [&](long bits, const Big& x) -> std::optional<Rational> {
        const double d = x.ToDouble();
        if (!std::isfinite(d) || !std::isfinite(a) || !std::isfinite(p))
            return std::nullopt;
        for (const double other : {PrevDouble(d), NextDouble(d)}) {
            const Rational m = (Rational(d) + Rational(other)) / 2;
            if (IsRateRoot(a, n, p, m / scale, bits))
                return m;
        }
        return std::nullopt;
    };
    return Solved(
        solve, [](Big&, Big&, Big&, int&) { return false; }, on_midpoint);
}

}  // namespace

Solution SolveRate(DD estimate, double a, double n, double p) {
    return ScaledRate(estimate, a, n, p, 1);
}

Solution SolveAnnualRate(DD monthly, double a, double n, double p) {
    return ScaledRate(monthly, a, n, p, 1200);
}

double RoundUpMonths(double n) {
    const double nearest = std::nearbyint(n);
    if (std::fabs(n - nearest) <= 1e-9 * std::fabs(nearest))
        return nearest;
    // Up means towards plus infinity for a negative count too; adding zero
    // turns the -0 of a count just below zero into the plain 0 it is.
    return std::ceil(n) + 0.0;
}

double WholeMonths(DD n, double a, double r, double p) {
    const double whole = RoundUpMonths(n.hi);
    // A count below the whole number is rounded up to it in any case.
    if (!(n.hi > 0.0) || n.hi < whole)
        return whole;
    const double nearest = whole;
    // Near a whole count the debt it leaves decides, with its sign taken
    // from the loan's: overpaid or printing as 0.00 ends the loan there.
    Loan loan;
    loan.given[kAmount] = a;
    loan.given[kInterest] = r;
    loan.given[kMonths] = nearest;
    loan.given[kPayment] = p;
    loan.computed = -1;
    loan.by_payment = true;
    loan.amount = {a, 0};
    loan.rate = {r, 0};
    loan.months = n;
    loan.payment = {p, 0};
    loan.growth = Log1p(loan.rate);
    loan.expm1_term = Expm1(Mul(loan.months, loan.growth.hi > 0 ? Neg(loan.growth) : loan.growth));
    const double sign = a < 0 ? -1.0 : 1.0;
    const int owed = DebtSign(loan, nearest) * static_cast<int>(sign);
    if (owed <= 0)
        return nearest;
    const ScaledDouble left = Decide(loan, Quantity::kDebt, nearest, Debt(loan, nearest));
    if (left.exponent == 0 && DecimalText(std::fabs(left.significand), 2) == "0.00")
        return nearest;
    return nearest + 1.0;
}

}  // namespace homeloan
