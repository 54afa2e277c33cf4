#include "solver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "number_text.h"

namespace homeloan {

namespace {

using Wide = long double;

constexpr Wide kWideEpsilon = std::numeric_limits<Wide>::epsilon();

// 1 - (1 + r)^-n, accurate for small r.  Once n |ln(1 + r)| passes about
// 11356 a negative rate makes it minus infinity, which is the right limit
// for a factor but not for a product with 0.  A term of 0 is taken apart:
// (1 + r)^0 is 1 even where the logarithm is minus infinity (r = -1), and
// the zero keeps the sign of r, as it has near a term of 0, also for a term
// written as -0.
Wide PaidFraction(Wide r, Wide n) {
    if (n == 0)
        return std::copysign(Wide{0}, r);
    return -std::expm1(-n * std::log1p(r));
}

bool Finite(double x) { return std::isfinite(x); }

// e^y - 1 - y.  The payments' excess over the amount near a zero rate is a
// sum of two such terms, both never negative, so nothing cancels in it.
Wide ExpTail(Wide y) {
    if (std::fabs(y) >= 0.25L)
        return std::expm1(y) - y;
    Wide term = y * y / 2;
    Wide sum = term;
    for (int k = 3; std::fabs(term) > std::fabs(sum) * kWideEpsilon; ++k) {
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
    Wide months;
    Wide excess;    // (p n - a) / a, with all its digits near a zero rate
    Wide ratio;     // p n / a
    bool near_one;  // |excess| <= 1/2
};

struct Residual {
    Wide value;  // ln of the payments' share at u over the one wanted
    Wide slope;  // its derivative in u
};

Residual Evaluate(Wide u, const Target& target) {
    const Wide n = target.months;
    const Wide x = n * u;  // ln (1 + r)^n
    Residual out{};
    // Both terms of the slope grow like 1/u near zero and cancel there.
    if (std::fabs(u) < 1e-3L && std::fabs(x) < 1e-3L)
        out.slope = (n + 1) / 2 + u * (1 - n * n) / 12;
    else
        out.slope = 1 / -std::expm1(-u) - n / std::expm1(x);
    if (u == 0) {
        out.value = -std::log(target.ratio);
        return out;
    }
    const Wide r = std::expm1(u);
    if (x < -2) {
        // A negative rate over a long term: (1 + r)^-n may pass even the
        // range of a long double, so take its logarithm instead.
        out.value = std::log(n * -r / target.ratio) + x - std::log(-std::expm1(x));
        return out;
    }
    const Wide paid = -std::expm1(-x);
    const Wide share = n * r / paid;
    if (target.near_one && share >= 0.5L && share <= 1.5L) {
        // Both sides are close to 1: compare their excesses over 1, each
        // found without cancellation, so that a tiny rate keeps its digits.
        const Wide excess = (n * ExpTail(u) + ExpTail(-x)) / paid;
        out.value = std::log1p((excess - target.excess) / (1 + target.excess));
    } else {
        out.value = std::log(share / target.ratio);
    }
    return out;
}

// Below u = -40, 1 + r is under 2^-57 and the rate rounds to -1; above
// u = 710 it is past the largest double.
constexpr Wide kLowest = -40;
constexpr Wide kHighest = 710;

// Newton's error squares with each step here, so once its correction is
// below 2^-40 of u what is left is near 2^-80 of it, far below a double's
// rounding.
constexpr Wide kTolerance = 0x1p-40L;

// A bracket this narrow, relative to u, holds the root to a long double's
// last few bits.
constexpr Wide kNarrowest = 4 * kWideEpsilon;

}  // namespace

long double ExactPayment(double a, double r, double n) {
    if (r == 0.0)
        return static_cast<Wide>(a) / n;
    // At -100 % a month (1 + r)^-n is infinite for every term above 0: the
    // limit is a payment of 0, whose sign must not follow the amount's.
    if (r == -1.0 && n > 0.0)
        return 0.0L;
    return static_cast<Wide>(a) * r / PaidFraction(r, n);
}

double PaymentFor(double a, double r, double n) {
    return static_cast<double>(ExactPayment(a, r, n));
}

long double ExactAmount(double p, double r, double n) {
    // At -100 % a month every amount is repaid by payments of 0, so no one
    // amount is determined; below it 1 + r has no logarithm.
    if (!(r > -1.0))
        return std::numeric_limits<Wide>::quiet_NaN();
    // Payments of 0 repay nothing over any term, even where (1 + r)^-n
    // is past the range of a long double and 0 times it has no value.
    if (p == 0.0)
        return 0.0L;
    if (r == 0.0)
        return static_cast<Wide>(p) * n;
    return static_cast<Wide>(p) * PaidFraction(r, n) / r;
}

double AmountFor(double p, double r, double n) { return static_cast<double>(ExactAmount(p, r, n)); }

// A count too small for a double must not pass for no months at all: a
// loan of 1e-200 repaid at 1e200 a month still takes one payment.
double Count(Wide n) {
    const double narrow = static_cast<double>(n);
    if (narrow == 0.0 && n != 0)
        return std::copysign(std::numeric_limits<double>::denorm_min(), narrow);
    return narrow;
}

long double ExactMonths(double a, double r, double p) {
    // At -100 % a month the payment is 0 whatever the count, so no count
    // repays the loan.  ln(1 + r) would be minus infinity here and the
    // count a plausible but wrong 0.
    if (r == -1.0)
        return std::numeric_limits<Wide>::quiet_NaN();
    if (r == 0.0)
        return static_cast<Wide>(a) / p;
    // ln(P / (P - A r)) / ln(1 + r), without forming the quotient.
    const Wide wa = a;
    const Wide wr = r;
    const Wide wp = p;
    const Wide share = wa * wr / wp;
    // When the payment barely exceeds the interest, 1 - share cancels and
    // the rounding of the share would swamp it; the fused P - A r is exact
    // before its one rounding, so it keeps those digits.
    const Wide log_left =
        std::fabs(share) < 0.5L ? std::log1p(-share) : std::log(std::fma(-wa, wr, wp) / wp);
    return -log_left / std::log1p(wr);
}

double MonthsFor(double a, double r, double p) { return Count(ExactMonths(a, r, p)); }

namespace {

// A long double and the rounding error it leaves: about 128 bits, enough
// to run a debt forward over a term without its small remainder drowning
// in the roundings of figures a hundred million times larger.
struct Pair {
    Wide hi;
    Wide lo;
};

Pair TwoSum(Wide a, Wide b) {
    const Wide s = a + b;
    const Wide v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

// Dekker's exact product, splitting each factor into halves of 32 bits.
Pair TwoProduct(Wide a, Wide b) {
    constexpr Wide kSplit = 4294967297.0L;  // 2^32 + 1
    const Wide p = a * b;
    const Wide ta = kSplit * a;
    const Wide a_hi = ta - (ta - a);
    const Wide a_lo = a - a_hi;
    const Wide tb = kSplit * b;
    const Wide b_hi = tb - (tb - b);
    const Wide b_lo = b - b_hi;
    return {p, ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo};
}

Pair Times(Pair x, Pair y) {
    const Pair p = TwoProduct(x.hi, y.hi);
    return TwoSum(p.hi, p.lo + (x.hi * y.lo + x.lo * y.hi));
}

Pair Over(Pair x, Wide d) {
    const Wide q = x.hi / d;
    const Pair back = TwoProduct(q, d);
    return TwoSum(q, (((x.hi - back.hi) - back.lo) + x.lo) / d);
}

Pair Minus(Pair x, Pair y) {
    const Pair s = TwoSum(x.hi, -y.hi);
    return TwoSum(s.hi, s.lo + (x.lo - y.lo));
}

// Debt left after `paid` whole payments p of amount a at rate r, from
// a (1 + r)^k - p ((1 + r)^k - 1) / r = (p - (1 + r)^k (p - a r)) / r.
// The difference cancels near the end of the term, and the pairs keep
// the digits that a long double would lose there.  Where k r is tiny the
// division by r would magnify the pairs' rounding instead, and the debt is
// summed from the binomial series of the same expression,
// (a - k p) + r (k a - C(k, 2) p) + r^2 (C(k, 2) a - C(k, 3) p) + ...,
// whose first terms hold the cancelling parts exactly.  Not finite where
// (1 + r)^k is past the range of a long double.
Wide DebtByPayments(double a, double r, double p, Wide paid) {
    if (std::fabs(static_cast<Wide>(r) * paid) <= 0x1p-10L) {
        const Pair amount{a, 0};
        const Pair payment{p, 0};
        Pair sum{0, 0};
        Pair power{1, 0};    // r^j
        Pair choose{1, 0};   // C(k, j)
        Pair next{paid, 0};  // C(k, j + 1)
        for (int j = 0; j < 64 && choose.hi != 0; ++j) {
            const Pair term = Times(power, Minus(Times(choose, amount), Times(next, payment)));
            sum = TwoSum(sum.hi, sum.lo + term.hi);
            sum.lo += term.lo;
            if (std::fabs(term.hi) <= std::fabs(sum.hi) * 0x1p-120L && j > 0)
                break;
            power = Times(power, {r, 0});
            choose = next;
            next = Over(Times(next, {paid - (j + 1), 0}), j + 2);
        }
        return sum.hi + sum.lo;
    }
    const Pair owed = Minus({p, 0}, TwoProduct(a, r));
    Pair power{1, 0};
    Pair base = TwoSum(1, r);
    for (auto k = static_cast<std::uint64_t>(paid); k != 0; k >>= 1) {
        if ((k & 1) != 0)
            power = Times(power, base);
        if (k > 1)
            base = Times(base, base);
    }
    const Pair left = Minus({p, 0}, Times(power, owed));
    return (left.hi + left.lo) / r;
}

}  // namespace

ExactLoan LoanOf(const ParamSet& params, const RunState& run) {
    ExactLoan loan;
    loan.amount = params.Value[kAmount];
    loan.rate = run.MonthYield;
    loan.months = params.Value[kMonths];
    loan.payment = params.Value[kPayment];
    switch (run.Computed) {
    case kAmount:
        loan.amount = run.Exact;
        break;
    case kInterest:
        loan.rate = run.Exact;
        break;
    case kMonths:
        loan.months = run.Exact;
        loan.by_payment = true;
        break;
    case kPayment:
        loan.payment = run.Exact;
        break;
    default:
        break;
    }
    return loan;
}

long double DebtLeft(const ExactLoan& loan, long double paid) {
    const Wide m = loan.months - paid;  // months still to pay
    const Wide r = loan.rate;
    if (loan.amount == 0)
        return 0.0L;
    if (loan.by_payment && r != -1 && m > -1) {
        // Run forward from the figures as given: the count, held in a long
        // double, cannot tell a small remainder to the cent, nor whether a
        // count that looks whole leaves anything at all.
        const Wide debt = DebtByPayments(static_cast<double>(loan.amount), static_cast<double>(r),
                                         static_cast<double>(loan.payment), paid);
        if (std::isfinite(debt))
            return debt;
    }
    if (!(m > 0))
        return 0.0L;
    if (r == 0)
        return loan.amount * m / loan.months;
    if (r == -1)
        return paid == 0 ? loan.amount : 0.0L;  // the first month takes it all
    const Wide u = std::log1p(r);
    if (loan.by_payment)
        return loan.payment * -std::expm1(-m * u) / r;
    if (r > 0)
        return loan.amount * (std::expm1(-m * u) / std::expm1(-loan.months * u));
    return loan.amount * std::exp(paid * u) * (std::expm1(m * u) / std::expm1(loan.months * u));
}

long double PrincipalOf(const ExactLoan& loan, long double number) {
    const Wide m = loan.months - (number - 1);  // months to pay before it
    const Wide r = loan.rate;
    if (loan.amount == 0)
        return 0.0L;
    if (r == 0)
        return loan.by_payment ? static_cast<Wide>(loan.payment) : loan.amount / loan.months;
    if (r == -1)
        return number == 1 ? loan.amount : 0.0L;
    const Wide u = std::log1p(r);
    if (loan.by_payment)
        return loan.payment * std::exp(-m * u);
    if (r > 0)
        return loan.amount * r * std::exp(-m * u) / -std::expm1(-loan.months * u);
    return loan.amount * r * std::exp((number - 1) * u) / std::expm1(loan.months * u);
}

double RoundUpMonths(double n) {
    double nearest = std::nearbyint(n);
    if (std::fabs(n - nearest) <= 1e-9 * std::fabs(nearest))
        return nearest;
    // Up means towards plus infinity for a negative count too; adding zero
    // turns the -0 of a count just below zero into the plain 0 it is.
    return std::ceil(n) + 0.0;
}

double WholeMonths(long double n, double a, double r, double p) {
    const double count = Count(n);
    const double whole = RoundUpMonths(count);
    // A count below the whole number is rounded up to it in any case.
    if (!(count > 0.0) || whole > n)
        return whole;
    // Rounding down drops the last fraction of a payment, which is fine
    // only while what it would have paid is less than half a cent.  The
    // count as a long double may not even show that fraction, so the debt
    // after the whole payments decides.
    const long double left = DebtLeft(ExactLoan{a, r, n, p, true}, whole);
    if (DecimalText(static_cast<double>(std::fabs(left)), 2) == "0.00")
        return whole;
    return whole + 1.0;
}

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
    // The fused product is exact before its one rounding, so its sign, and
    // whether it is zero, is that of p n - a itself.
    const Wide surplus =
        std::fma(static_cast<Wide>(p), static_cast<Wide>(n), static_cast<Wide>(-a));
    if (surplus == 0) {
        out.ok = true;
        return out;  // rate exactly zero
    }

    const Wide wn = n;
    Target target{};
    target.months = wn;
    target.excess = surplus / a;
    target.near_one = std::fabs(target.excess) <= 0.5L;
    // Close to -1 the excess has lost the share's digits; form it directly.
    const bool tiny_share = target.excess < -0.5L;
    target.ratio = tiny_share ? static_cast<Wide>(p) * wn / a : 1 + target.excess;
    const Wide t = tiny_share ? std::log(target.ratio) : std::log1p(target.excess);

    // Bounds from the slope's range and, for n > 1, from the payment per
    // unit lying between r and r + 1/n.  The tangent at zero, where the
    // slope is (n + 1) / 2, gives the start on the side Newton keeps to.
    const Wide tangent = 2 * t / (wn + 1);
    Wide lo = 0;
    Wide hi = 0;
    Wide x = 0;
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
    lo -= std::fabs(lo) * 0x1p-40L;
    hi += std::fabs(hi) * 0x1p-40L;
    if (hi < kLowest || lo > kHighest)
        return out;
    // An end moved in to a limit is not yet known to enclose the root.
    bool lo_open = lo < kLowest;
    bool hi_open = hi > kHighest;
    lo = std::max(lo, kLowest);
    hi = std::min(hi, kHighest);
    x = std::clamp(x, lo, hi);

    for (int it = 1; it <= kMaxRateEvaluations; ++it) {
        out.iterations = it;
        const Residual res = Evaluate(x, target);
        if (res.value == 0)
            break;
        if (res.value > 0) {
            hi = x;
            hi_open = false;
        } else {
            lo = x;
            lo_open = false;
        }
        if ((res.value < 0 && x >= kHighest) || (res.value > 0 && x <= kLowest))
            return out;  // the root is beyond what a double can hold
        Wide next = x - res.value / res.slope;
        if (std::fabs(next - x) <= std::fabs(x) * kTolerance) {
            x = next;
            break;
        }
        // Started on the proper side, Newton stays inside the bracket; only
        // rounding next to the root could take it out.  An end that is one
        // of the limits is tried before the root is taken to lie beyond it.
        if (!(next > lo && next < hi)) {
            if (next >= hi && hi_open)
                next = hi;
            else if (next <= lo && lo_open)
                next = lo;
            else
                next = lo + (hi - lo) / 2;
        }
        x = next;
        if (hi - lo <= std::fabs(x) * kNarrowest)
            break;
    }
    out.exact_rate = std::expm1(x);
    out.rate = static_cast<double>(out.exact_rate);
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
    Wide exact = 0.0L;
    bool inputs_finite = Finite(r);
    for (int s = 0; s < kAmountSlots; ++s)
        if (s != k && !Finite(params.Value[s]))
            inputs_finite = false;

    if (inputs_finite) {
        switch (k) {
        case kAmount:
            exact = ExactAmount(p, r, n);
            result = static_cast<double>(exact);
            break;
        case kInterest: {
            RateSolution sol = SolveMonthlyRate(a, n, p);
            if (!sol.ok) {
                result = std::numeric_limits<double>::quiet_NaN();
                break;
            }
            r = sol.rate;
            exact = sol.exact_rate;
            result = r * 1200.0;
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
            const bool negative_loan = a < 0.0 && p <= 0.0;
            if (negative_loan ? interest_due <= p : interest_due >= p) {
                out << "\nWARNING! - The $" << DecimalText(p, 2) << " payment is less than the $"
                    << DecimalText(interest_due, 2)
                    << " interest.\nThe mortgage will never be paid off.\n";
                run.Schedule = kStop;
                run.MonthYield = r;
                run.MonthYieldP1 = r + 1.0;
                return SolveOutcome::kNeverPaidOff;
            }
            exact = ExactMonths(a, r, p);
            result = WholeMonths(exact, a, r, p);
            break;
        }
        default:
            exact = ExactPayment(a, r, n);
            result = static_cast<double>(exact);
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
    run.MonthYieldP1 = r + 1.0;
    return SolveOutcome::kSolved;
}

}  // namespace homeloan
