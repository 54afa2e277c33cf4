#include "solver.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "loan.h"
#include "number_text.h"

namespace homeloan {

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

bool Finite(double x) { return std::isfinite(x); }

// e^y - 1 - y.  The payments' excess over the amount near a zero rate is a
// sum of two such terms, both never negative, so nothing cancels in it.
double ExpTail(double y) {
    if (std::fabs(y) >= 0.25)
        return std::expm1(y) - y;
    double term = y * y / 2;
    double sum = term;
    for (int k = 3; std::fabs(term) > std::fabs(sum) * kEpsilon; ++k) {
        term *= y / k;
        sum += term;
    }
    return sum;
}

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

}  // namespace homeloan
