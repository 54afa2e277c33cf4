#include "solver.h"

#include <cmath>
#include <limits>

#include "number_text.h"

namespace homeloan {

namespace {

using Wide = long double;

// 1 - (1 + r)^-n, accurate for small r and finite for huge n.
Wide PaidFraction(Wide r, Wide n) { return -std::expm1(-n * std::log1p(r)); }

// Payment per unit of amount, r / (1 - (1 + r)^-n), and its derivative.
struct Ratio {
    Wide value;
    Wide slope;
};

Ratio PaymentRatio(Wide r, Wide n) {
    if (r == 0)
        return {1 / n, (n + 1) / (2 * n)};
    Wide d = PaidFraction(r, n);
    Wide value = r / d;
    // d' = n (1 + r)^(-n-1); the quotient rule gives the slope.
    Wide d_slope = n * std::exp(-n * std::log1p(r)) / (1 + r);
    Wide slope = (d - r * d_slope) / (d * d);
    return {value, slope};
}

bool Finite(double x) { return std::isfinite(x); }

}  // namespace

double PaymentFor(double a, double r, double n) {
    if (r == 0.0)
        return static_cast<double>(static_cast<Wide>(a) / n);
    return static_cast<double>(static_cast<Wide>(a) * r / PaidFraction(r, n));
}

double AmountFor(double p, double r, double n) {
    if (r == 0.0)
        return static_cast<double>(static_cast<Wide>(p) * n);
    return static_cast<double>(static_cast<Wide>(p) * PaidFraction(r, n) / r);
}

double MonthsFor(double a, double r, double p) {
    if (r == 0.0)
        return static_cast<double>(static_cast<Wide>(a) / p);
    // ln(P / (P - A r)) / ln(1 + r), without forming the quotient.
    Wide share = static_cast<Wide>(a) * r / p;
    return static_cast<double>(-std::log1p(-share) / std::log1p(static_cast<Wide>(r)));
}

double RoundUpMonths(double n) {
    double nearest = std::nearbyint(n);
    if (std::fabs(n - nearest) <= 1e-9 * std::fabs(nearest))
        return nearest;
    double whole = 0.0;
    double frac = std::modf(n, &whole);
    return frac != 0.0 ? whole + 1.0 : whole;
}

RateSolution SolveMonthlyRate(double a, double n, double p) {
    RateSolution out;
    if (!Finite(a) || !Finite(n) || !Finite(p) || n <= 0.0 || a == 0.0)
        return out;
    const double b_double = p / a;
    if (!(b_double > 0.0) || !Finite(b_double))
        return out;
    if (p * n == a) {
        out.ok = true;
        return out;  // rate exactly zero
    }

    const Wide b = static_cast<Wide>(p) / a;
    const Wide wn = n;
    // The ratio rises from 0 at r = -1 through 1/n at r = 0, and for r > 0
    // it lies between r and r + 1/n, which brackets the root.
    Wide lo, hi;
    if (b * wn > 1) {
        lo = b - 1 / wn > 0 ? b - 1 / wn : 0;
        hi = b;
    } else {
        lo = -1;
        hi = 0;
    }
    // Near r = 0 the ratio is about 1/n + r (n + 1) / 2n.
    Wide x = 2 * (b * wn - 1) / (wn + 1);
    if (!(x > lo && x < hi))
        x = (lo + hi) / 2;

    constexpr int kMaxIterations = 200;
    // The answer is stored as a double, so a long double bracket a 64th of
    // a double ulp wide is as close as it can usefully get.
    constexpr Wide kTiny = std::numeric_limits<double>::epsilon() / 64;
    // The last step and the one before it; Newton must at least halve the
    // older one to be trusted.
    Wide step = hi - lo;
    Wide step_old = step;
    for (int it = 1; it <= kMaxIterations; ++it) {
        out.iterations = it;
        Ratio g = PaymentRatio(x, wn);
        Wide h = g.value - b;
        if (h == 0)
            break;
        if (h > 0)
            hi = x;
        else
            lo = x;
        Wide next = x - h / g.slope;
        // Once Newton's correction is below what a double can hold, the
        // rest is rounding noise in the ratio; chasing it by halving the
        // bracket would only cost steps.
        if (std::fabs(next - x) <= std::fabs(x) * kTiny) {
            x = next;
            break;
        }
        // Halve the bracket instead when Newton would leave it, or when its
        // steps stop shrinking by at least half.
        if (!(next >= lo && next <= hi) || std::fabs(2 * h) > std::fabs(step_old * g.slope))
            next = lo + (hi - lo) / 2;
        step_old = step;
        step = next - x;
        x = next;
        if (std::fabs(step) <= std::fabs(x) * kTiny || hi - lo <= std::fabs(x) * kTiny)
            break;
    }
    out.rate = static_cast<double>(x);
    out.ok = Finite(out.rate) && out.rate > -1.0;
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
    bool inputs_finite = Finite(r);
    for (int s = 0; s < kAmountSlots; ++s)
        if (s != k && !Finite(params.Value[s]))
            inputs_finite = false;

    if (inputs_finite) {
        switch (k) {
        case kAmount:
            result = AmountFor(p, r, n);
            break;
        case kInterest: {
            RateSolution sol = SolveMonthlyRate(a, n, p);
            if (!sol.ok) {
                result = std::numeric_limits<double>::quiet_NaN();
                break;
            }
            r = sol.rate;
            result = r * 1200.0;
            break;
        }
        case kMonths: {
            double interest_due = a * r;
            if (interest_due >= p) {
                out << "\nWARNING! - The $" << DecimalText(p, 2) << " payment is less than the $"
                    << DecimalText(interest_due, 2)
                    << " interest.\nThe mortgage will never be paid off.\n";
                run.Schedule = kStop;
                run.MonthYield = r;
                run.MonthYieldP1 = r + 1.0;
                return SolveOutcome::kNeverPaidOff;
            }
            result = RoundUpMonths(MonthsFor(a, r, p));
            break;
        }
        default:
            result = PaymentFor(a, r, n);
            break;
        }
    }

    // Never report nan or infinity as an answer.
    if (!inputs_finite || !Finite(result)) {
        out << "\nERROR! - Could not solve problem.\n";
        return SolveOutcome::kNoSolution;
    }
    params.Value[k] = result;
    run.MonthYield = r;
    run.MonthYieldP1 = r + 1.0;
    return SolveOutcome::kSolved;
}

}  // namespace homeloan
