// The loan's closed forms, each written once over a number type: double
// (the solver's first estimates), double-double (every figure's first try)
// and the dyadic numbers of any precision (the slow path).  Each form
// returns its value with the magnitude its error is measured against: the
// error is at most mag e, with e = 2^-96 for double-double and
// 2^-(bits - 24) at `bits` bits.  The bounds are stated beside each form
// and summed up in loan.h.  Internal to the kernel: loan.cpp, decide.cpp
// and solver.cpp.
#ifndef HOMELOAN_LOAN_FORMS_H
#define HOMELOAN_LOAN_FORMS_H

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "double_double.h"
#include "dyadic.h"
#include "loan.h"

// The error terms of double-double and the bounds below assume that every
// operation on doubles is rounded to double, never held wider.
static_assert(FLT_EVAL_METHOD == 0, "doubles must be evaluated in double");

namespace homeloan::forms {

// The slow path's numbers: binary floating point of the working precision
// (dyadic.h), rounded to nearest in every operation, with elementary
// functions within 2 u of the exact value and an exponent range no figure
// leaves.  The bounds below allow 2^-(bits - 24).
using Big = Dyadic;

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- What the formulas need of a number type -------------------------------

template <class T>
T Of(double x) {
    if constexpr (std::is_same_v<T, DD>)
        return DD{x, 0.0};
    else
        return T(x);
}

inline double Hi(double x) { return x; }
inline double Hi(const DD& x) { return x.hi; }
inline double Hi(const Big& x) { return x.ToDouble(); }

inline double AbsT(double x) { return std::fabs(x); }
inline DD AbsT(const DD& x) { return Abs(x); }
inline Big AbsT(const Big& x) { return Abs(x); }

inline double Expm1T(double x) { return std::expm1(x); }
inline DD ExpT(const DD& x) { return Exp(x); }
inline DD Expm1T(const DD& x) { return Expm1(x); }
inline Big ExpT(const Big& x) { return Exp(x); }
inline Big Expm1T(const Big& x) { return Expm1(x); }
inline Big Log1pT(const Big& x) { return Log1p(x); }

// A term of a series below this share of its sum no longer counts.
template <class T>
T Tiny() {
    if constexpr (std::is_same_v<T, double>)
        return 0x1p-53;
    else if constexpr (std::is_same_v<T, DD>)
        return DD{0x1p-112, 0.0};
    else
        return Big::Pow2(-(WorkingBits() + 10));
}

// e^y - 1 - y without cancellation: the series where |y| < 1/4.
template <class T>
T ExpTail(const T& y) {
    if (std::fabs(Hi(y)) >= 0.25)
        return Expm1T(y) - y;
    T term = y * y / Of<T>(2.0);
    T sum = term;
    for (int j = 3; !(term == Of<T>(0.0)); ++j) {
        term = term * y / Of<T>(j);
        sum = sum + term;
        if (AbsT(term) < AbsT(sum) * Tiny<T>())
            break;
    }
    return sum;
}

template <class T>
double Eps() {
    if constexpr (std::is_same_v<T, DD>)
        return 0x1p-96;
    else
        return 0.0;  // unused: the slow path scales its bound itself
}

// The slow path's unit of error, 2^-(bits - 24): room for the rounding
// of every operation of a formula and of its functions.
inline int EpsExponent() { return -(WorkingBits() - 24); }

// The magnitude a bound is measured against: a double for the
// double-double, whose figures stay in a double's range, and the slow
// path's own type there, so that a bound on a figure past the largest
// double, or below the smallest, neither overflows nor flushes to 0.
template <class T>
struct MagOf {
    using type = T;
};
template <>
struct MagOf<DD> {
    using type = double;
};
template <class T>
using Mag = typename MagOf<T>::type;

inline double Size(const DD& x) { return std::fabs(x.hi); }
inline Big Size(const Big& x) { return Abs(x); }

// A value and the magnitude its error is measured against: the error is
// at most mag * e, with e the type's unit.
template <class T>
struct Val {
    T x;
    Mag<T> mag = 0.0;
    bool exact = false;  // the formula gives the figure itself, no rounding
    // Where split is set, x is base + rest, base is exact and the error is
    // rest's alone: a figure a hair from a midpoint that base sits on is
    // then told by the sign of rest.
    bool split = false;
    T base{};
    T rest{};
    // The sign of the exact rest, proven by the loan's algebra (0: none),
    // which holds even where rest itself flushes to 0 below the exponent
    // range.
    int rest_sign = 0;
    // The rest is the figure less its base, and carries the figure's
    // whole error rather than one relative to itself.
    bool rest_has_figure_error = false;
    // The rest is exact.
    bool rest_exact = false;
};

template <class T>
int SignOf(const T& x) {
    return x > Of<T>(0.0) ? 1 : x < Of<T>(0.0) ? -1 : 0;
}

// ---- The loan in a number type ---------------------------------------------

template <class T>
struct LoanT {
    T a, r, n, p, u, v;
    T em1_nv;  // expm1(n v)
    bool by_payment = false;
    int kind = 1;           // 0: r = 0, -1: r = -1, 1: otherwise
    bool exact_ar = false;  // a and r are doubles as given
    bool exact_p = false;   // p is the double as given
    bool exact_a = false;   // a is the double as given
    double abs_u = 0.0;
    double n_hi = 0.0;
};

template <class T>
void Derive(LoanT<T>& L) {
    L.kind = L.r == Of<T>(0.0) ? 0 : L.r == Of<T>(-1.0) ? -1 : 1;
    if (L.kind != 1)
        return;
    L.u = Log1pT(L.r);
    L.v = Hi(L.u) > 0 ? -L.u : L.u;
    L.abs_u = std::fabs(Hi(L.u));
    L.n_hi = Hi(L.n);
    L.em1_nv = Expm1T(L.n * L.v);
}

// The closed forms of the solved figures.
template <class T>
Val<T> PaymentT(const T& a, const T& r, const T& n) {
    if (r == Of<T>(0.0)) {
        const T x = a / n;
        return {x, 4 * Size(x)};
    }
    if (r == Of<T>(-1.0))
        return {Of<T>(0.0), 0.0, true};
    const T u = Log1pT(r);
    const T x = a * r / -Expm1T(-(n * u));
    return {x, (std::fabs(Hi(n) * Hi(u)) + 16) * Size(x)};
}

template <class T>
Val<T> AmountT(const T& p, const T& r, const T& n) {
    if (!(Hi(r) > -1.0))
        return {Of<T>(kNaN), kInf};
    if (p == Of<T>(0.0))
        return {Of<T>(0.0), 0.0, true};
    if (r == Of<T>(0.0))
        return {p * n, 0.0};
    const T u = Log1pT(r);
    const T x = p * -Expm1T(-(n * u)) / r;
    return {x, (std::fabs(Hi(n) * Hi(u)) + 16) * Size(x)};
}

template <class T>
Val<T> MonthsT(const T& a, const T& r, const T& p) {
    if (r == Of<T>(-1.0))
        return {Of<T>(kNaN), kInf};
    if (r == Of<T>(0.0)) {
        const T x = a / p;
        return {x, 4 * Size(x)};
    }
    // ln(p / (p - a r)) / ln(1 + r); a r is exact, so where the payment
    // barely exceeds the interest p - a r keeps its digits.
    const T share = a * r / p;
    const T left =
        std::fabs(Hi(share)) < 0.5 ? Log1pT(-share) : Log1pT((p - a * r) / p - Of<T>(1.0));
    const T x = -left / Log1pT(r);
    return {x, 16 * Size(x)};
}

// The rate at which n payments p repay a, by Newton's method on
// g(u) = p (1 - e^(-n u)) - a (e^u - 1), which is 0 where r = e^u - 1 is the
// rate.  Near a zero rate g is summed as u (p n - a) - p tail(-n u) -
// a tail(u), with tail(y) = e^y - 1 - y, free of the cancellation between
// its two parts.
template <class T>
T RateT(const T& start, double a, double n, double p) {
    const T A = Of<T>(a);
    const T N = Of<T>(n);
    const T P = Of<T>(p);
    const T surplus = P * N - A;
    T u = Log1pT(start);
    for (int it = 0; it < 12; ++it) {
        // Away from a zero rate the two parts no longer cancel, while the
        // tails would: u (p n - a) and p tail(-n u) both grow like n u.
        const T nu = N * u;
        const bool near_zero = std::fabs(Hi(nu)) <= 1 && std::fabs(Hi(u)) <= 1;
        const T g = near_zero ? u * surplus - P * ExpTail(-nu) - A * ExpTail(u)
                              : -(P * Expm1T(-nu)) - A * Expm1T(u);
        const T slope = P * N * ExpT(-nu) - A * ExpT(u);
        const T step = g / slope;
        u = u - step;
        if (AbsT(step) <= AbsT(u) * Tiny<T>() || step == Of<T>(0.0))
            break;
    }
    return Expm1T(u);
}

template <class T>
LoanT<T> Rebuild(const Loan& loan) {
    LoanT<T> L;
    L.a = Of<T>(loan.given[kAmount]);
    L.r = Of<T>(loan.given[kInterest]);
    L.n = Of<T>(loan.given[kMonths]);
    L.p = Of<T>(loan.given[kPayment]);
    L.by_payment = loan.by_payment;
    L.exact_ar = loan.computed != kAmount && loan.computed != kInterest;
    L.exact_p = loan.computed != kPayment;
    L.exact_a = loan.computed != kAmount;
    switch (loan.computed) {
    case kAmount:
        L.a = AmountT(L.p, L.r, L.n).x;
        break;
    case kInterest: {
        // A rate of exactly 0 is exact (p n = a); any other is settled by
        // Newton from the double-double rate, which doubles its digits
        // each step.
        if (loan.rate.hi == 0)
            break;
        T start = Of<T>(loan.rate.hi);
        start = start + Of<T>(loan.rate.lo);
        const double sign = loan.given[kAmount] < 0 ? -1.0 : 1.0;
        L.r = RateT(start, sign * loan.given[kAmount], loan.given[kMonths],
                    sign * loan.given[kPayment]);
        break;
    }
    case kMonths:
        L.n = MonthsT(L.a, L.r, L.p).x;
        break;
    case kPayment:
        L.p = PaymentT(L.a, L.r, L.n).x;
        break;
    default:
        break;
    }
    Derive(L);
    return L;
}

inline LoanT<DD> Fast(const Loan& loan) {
    LoanT<DD> L;
    L.a = loan.amount;
    L.r = loan.rate;
    L.n = loan.months;
    L.p = loan.payment;
    L.by_payment = loan.by_payment;
    L.exact_ar = loan.computed != kAmount && loan.computed != kInterest;
    L.kind = L.r == DD{0.0, 0.0} ? 0 : L.r == DD{-1.0, 0.0} ? -1 : 1;
    if (L.kind == 1) {
        L.u = loan.growth;
        L.v = L.u.hi > 0 ? -L.u : L.u;
        L.abs_u = std::fabs(L.u.hi);
        L.n_hi = L.n.hi;
        L.em1_nv = loan.expm1_term;
    }
    return L;
}

// ---- The figures -----------------------------------------------------------

template <class T>
Val<T> DebtT(const LoanT<T>& L, double k) {
    if (k == 0)
        return {L.a, 0.0, true};
    const T m = L.n - Of<T>(k);
    // From the payment only in the last month of a solved term, where the
    // sign of what is left decides the last row; before it the term's form
    // keeps the digits that the payment's would lose to cancellation.  The
    // solved count's own error (2^-104 of it) then adds n (|u| + 1/m) units.
    double count_error = 0;
    if (L.by_payment) {
        if (L.kind == 0) {
            // a - k p, exact but for the one rounding of a double-double.
            const T x = L.a - L.p * Of<T>(k);
            return {x, Mag<T>(Size(x)), Hi(x) == 0};
        }
        if (!(Hi(m) >= 1)) {
            const T owed = L.a * L.r - L.p;
            const T s = owed * Expm1T(L.u * Of<T>(k)) / L.r;
            return {L.a + s, 4 * Size(L.a) + (k * L.abs_u + 16) * Size(s)};
        }
        count_error = L.n_hi * (L.abs_u + 1 / Hi(m) + 1 / L.n_hi);
    }
    if (L.kind == -1 || Hi(m) == 0)
        return {Of<T>(0.0), 0.0, true};  // nothing is left at the end of the term
    if (L.kind == 0) {
        const T x = L.a * m / L.n;
        return {x, 16 * Size(x)};
    }
    T x = L.a * Expm1T(L.v * m) / L.em1_nv;
    if (Hi(L.u) < 0)
        x = x * ExpT(L.u * Of<T>(k));
    const double factor = (k + std::fabs(Hi(m)) + L.n_hi) * L.abs_u + 16 + count_error;
    return {x, factor * Size(x)};
}

template <class T>
Val<T> PrincipalT(const LoanT<T>& L, double k) {
    if (L.by_payment) {
        if (L.kind == 0)
            return {L.p, 0.0, true};
        const T ar = L.a * L.r;
        const T first = L.p - ar;
        const T x = first * ExpT(L.u * Of<T>(k - 1));
        Val<T> out{x, (k * L.abs_u + 16) * Size(x)};
        // The first principal p - a r, exact where both are given and
        // close enough in magnitude, and its growth since: the principal
        // may lie a hair from a midpoint that p - a r sits on.  Only the
        // slow path splits.
        if constexpr (!std::is_same_v<T, DD>) {
            if (L.exact_p && L.exact_ar && Hi(ar) != 0 && Hi(L.p) != 0 &&
                std::abs(std::ilogb(Hi(L.p)) - std::ilogb(Hi(ar))) < 200) {
                out.split = true;
                out.base = first;
                out.rest = first * Expm1T(L.u * Of<T>(k - 1));
                // The principal grows by 1 + r a month: (1 + r)^(k - 1) - 1
                // has the rate's sign from the second month on.
                out.rest_sign = k > 1 ? SignOf(first) * SignOf(L.r) : 0;
            }
        }
        return out;
    }
    if (L.kind == -1)
        return {k == 1 ? L.a : Of<T>(0.0), 0.0, true};
    if (L.kind == 0) {
        const T x = L.a / L.n;
        return {x, 4 * Size(x)};
    }
    const T j = Hi(L.u) > 0 ? L.n - Of<T>(k - 1) : Of<T>(k - 1);
    const T x = L.a * AbsT(L.r) * ExpT(L.v * j) / -L.em1_nv;
    Val<T> out{x, ((Size(j) + L.n_hi) * L.abs_u + 16) * Size(x)};
    // Below a zero rate the first principal is -a r / (1 - (1 + r)^n):
    // -a r, exact where both are given, and a share (1 + r)^n / (1 - (1 +
    // r)^n) of it more, of its sign.  Over a long term the share lies far
    // below anything a precision holds, and -a r may sit on a midpoint.
    //   -1600.2933333333308 at -225 % over 1e10 months: -a r is the
    //   midpoint -300.054999999999..., and the principal lies just beyond
    //   it: -300.06
    if constexpr (!std::is_same_v<T, DD>) {
        if (k == 1 && Hi(L.u) < 0 && L.exact_ar) {
            out.split = true;
            out.base = L.a * AbsT(L.r);
            out.rest = out.base * ExpT(L.u * L.n) / -L.em1_nv;
            out.rest_sign = SignOf(L.a);
        }
    }
    return out;
}

// The principal repaid by the first k whole payments, a - D(k), in forms
// that do not cancel: the payments' excess over the interest grows by
// 1 + r a month.
template <class T>
Val<T> RepaidT(const LoanT<T>& L, double k) {
    if (L.by_payment) {
        if (L.kind == 0)
            return {L.p * Of<T>(k), 0.0, true};
        const T x = (L.p - L.a * L.r) * Expm1T(L.u * Of<T>(k)) / L.r;
        return {x, (k * L.abs_u + 16) * Size(x)};
    }
    if (L.kind == -1)
        return {L.a, 0.0, true};
    const T m = L.n - Of<T>(k);
    if (L.kind == 0) {
        const T x = L.a * Of<T>(k) / L.n;
        return {x, 16 * Size(x)};
    }
    T x = L.a * Expm1T(L.v * Of<T>(k)) / L.em1_nv;
    if (Hi(L.u) > 0)
        x = x * ExpT(L.v * m);
    const double factor = (k + std::fabs(Hi(m)) + L.n_hi) * L.abs_u + 16;
    return {x, factor * Size(x)};
}

template <class T>
Val<T> InterestT(const LoanT<T>& L, double k) {
    const Val<T> before = DebtT(L, k - 1);
    const T x = L.r * before.x;
    // The first interest of a loan whose amount and rate are both doubles
    // is their exact product.
    const bool exact = k == 1 && L.exact_ar &&
                       (Hi(x) == 0 ? Hi(L.a) == 0 || Hi(L.r) == 0 : std::fabs(Hi(x)) > 0x1p-960);
    Val<T> out{x, Size(L.r) * before.mag + (exact ? Mag<T>(0.0) : Mag<T>(4 * Size(x))),
               exact || (before.exact && Hi(before.x) == 0)};
    // r a less r times the principal repaid: r a is exact where both are
    // given, and may sit on a midpoint that only the rest can tell from.
    // Only the slow path splits; the double-double never can tell so fine
    // a difference, so it need not work the principal repaid out.
    if constexpr (!std::is_same_v<T, DD>) {
        if (L.exact_ar && L.kind == 1 && k > 1) {
            const Val<T> repaid = RepaidT(L, k - 1);
            out.split = true;
            out.base = L.r * L.a;
            out.rest = -(L.r * repaid.x);
            // Every payment before the last repays principal of the
            // loan's sign, so the rest has the opposite of r a's.
            out.rest_sign = -SignOf(L.r) * SignOf(L.a);
        }
    }
    return out;
}

// The total after k payments, k >= 2, is k r a less r times the principal
// repaid before each of them, which has the loan's sign: where a and r are
// given, k r a is exact (at most 159 bits), and a total a hair from the
// midpoint it sits on lies on the far side of it from r a's sign.
//   1603.053333333332 at 225 % over 1e10 months: 2 r a is the midpoint
//   601.144999999999470..., and the total after two payments lies just
//   below it: 601.14, though the even double prints 601.15.
template <class T>
Val<T> SplitTotal(const LoanT<T>& L, double k, Val<T> out) {
    if constexpr (!std::is_same_v<T, DD>) {
        if (!out.split && L.exact_ar && L.kind == 1 && k >= 2) {
            out.split = true;
            out.base = L.r * L.a * Of<T>(k);
            out.rest = out.x - out.base;
            out.rest_sign = -SignOf(L.r) * SignOf(L.a);
            out.rest_has_figure_error = true;
        }
    }
    return out;
}

template <class T>
Val<T> TotalT(const LoanT<T>& L, double k) {
    if (k == 0 || L.kind == 0)
        return {Of<T>(0.0), 0.0, true};
    if (L.kind == -1)
        return {Of<T>(0.0) - L.a, 0.0, true};
    // The total after one payment is its interest, exact where a and r
    // are given.
    if (k == 1)
        return InterestT(L, 1);
    // At the end of a term the payments have paid the amount and the
    // interest: k p - a, which is exact where both are given.  Its parts
    // are exact and may be far apart in size, so the slow path decides it
    // from them.
    if (!L.by_payment && L.exact_p && L.exact_a && Hi(L.n) == k) {
        const T paid = L.p * Of<T>(k);
        const T x = paid - L.a;
        Val<T> out{x, 4 * (Size(paid) + Size(L.a))};
        if constexpr (!std::is_same_v<T, DD>) {
            out.split = true;
            out.base = paid;
            out.rest = -L.a;
            out.rest_exact = true;
        }
        return out;
    }
    const double kr = k * std::fabs(Hi(L.r));
    if (Hi(L.u) > 0 && kr > 0.125) {
        // k p less the principal repaid.  k p is exact where the payment
        // is given; the principal repaid carries the error, relative to
        // itself, and may be far below the last unit of k p.
        const T paid = L.p * Of<T>(k);
        const Val<T> repaid = RepaidT(L, k);
        const T x = paid - repaid.x;
        const Mag<T> mag = 4 * (Size(paid) + Size(repaid.x));
        return SplitTotal(
            L, k, Val<T>{x, mag + repaid.mag, false, L.exact_p, paid, -repaid.x, -SignOf(L.a)});
    }
    const T owed = L.p - L.a * L.r;
    T q;
    if (kr <= 0.125) {
        // Q(k) = sum over j >= 2 of C(k, j) r^(j - 2); each term is at most
        // k |r| / 3 of the one before.
        T c = Of<T>(k) * Of<T>(k - 1) / Of<T>(2.0);
        q = c;
        for (int j = 2; !(c == Of<T>(0.0)); ++j) {
            c = c * Of<T>(k - j) / Of<T>(j + 1) * L.r;
            q = q + c;
            if (AbsT(c) < AbsT(q) * Tiny<T>())
                break;
        }
    } else {
        q = (Expm1T(L.u * Of<T>(k)) - L.r * Of<T>(k)) / (L.r * L.r);
    }
    const T ka = L.a * Of<T>(k);
    const T oq = owed * q;
    const T x = L.r * (ka - oq);
    const Mag<T> mag = (k * L.abs_u + 32) * Size(L.r) * (Size(ka) + Size(oq));
    return SplitTotal(L, k, Val<T>{x, mag});
}

template <class T>
Val<T> FigureT(const LoanT<T>& L, Quantity q, double k) {
    switch (q) {
    case Quantity::kDebt:
        return DebtT(L, k);
    case Quantity::kPrincipal:
        return PrincipalT(L, k);
    case Quantity::kInterest:
        return InterestT(L, k);
    case Quantity::kFinalTotal: {
        const Val<T> whole = TotalT(L, k - 1);
        const Val<T> last = InterestT(L, k);
        const T x = whole.x + last.x;
        return {x, whole.mag + last.mag + 4 * Size(x), whole.exact && last.exact};
    }
    case Quantity::kTotal:
    default:
        return TotalT(L, k);
    }
}

}  // namespace homeloan::forms

#endif
