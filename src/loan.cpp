#include "loan.h"

#include <optional>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "dyadic.h"
#include "rational_loan.h"

namespace homeloan {

namespace {

// The slow path's numbers: binary floating point of the working precision
// (dyadic.h), rounded to nearest in every operation, with elementary
// functions within 2 u of the exact value and an exponent range no figure
// leaves.  The bounds below allow 2^-(bits - 24).
using Big = Dyadic;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- What the formulas need of a number type -------------------------------

template <class T>
T Of(double x) {
    if constexpr (std::is_same_v<T, DD>)
        return DD{x, 0.0};
    else
        return T(x);
}

double Hi(const DD& x) { return x.hi; }
double Hi(const Big& x) { return x.ToDouble(); }

DD AbsT(const DD& x) { return Abs(x); }
Big AbsT(const Big& x) { return Abs(x); }

DD ExpT(const DD& x) { return Exp(x); }
DD Expm1T(const DD& x) { return Expm1(x); }
Big ExpT(const Big& x) { return Exp(x); }
Big Expm1T(const Big& x) { return Expm1(x); }
Big Log1pT(const Big& x) { return Log1p(x); }

// A term of a series below this share of its sum no longer counts.
template <class T>
T Tiny() {
    if constexpr (std::is_same_v<T, DD>)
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
int EpsExponent() { return -(WorkingBits() - 24); }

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

double Size(const DD& x) { return std::fabs(x.hi); }
Big Size(const Big& x) { return Abs(x); }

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

LoanT<DD> Fast(const Loan& loan) {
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

// ---- Rounding ----------------------------------------------------------------

double Next(double d) { return std::nextafter(d, kInf); }
double Prev(double d) { return std::nextafter(d, -kInf); }

// The nearest double to the exact value, ties to even (past the largest
// double, 53 bits and an exponent of its own), where x lies within bound
// of it and no midpoint between two doubles lies within bound of x: every
// value the bound allows then rounds alike.  False where one does.
bool BigNearest(const Big& x, const Big& bound, ScaledDouble& out) {
    if (x.IsNaN() || bound.IsNaN())
        return false;
    if (x.IsZero()) {
        if (!bound.IsZero())
            return false;
        out = {0.0, 0};
        return true;
    }
    std::int64_t exponent = 0;
    Big scaled = x;
    Big scaled_bound = bound;
    if (Abs(x) > Big(std::numeric_limits<double>::max())) {
        scaled = Frexp(x, exponent);
        scaled_bound = Ldexp(bound, -exponent);
    }
    double d = scaled.ToDouble();
    if (d == 0)
        d = x.Sign() < 0 ? -0.0 : 0.0;  // a figure below the smallest double keeps its sign
    for (int tries = 0; tries < 4; ++tries) {
        // Midpoints are exact in any precision: a double and a half unit.
        const Big mid_down = Ldexp(Big(d) + Big(Prev(d)), -1);
        const Big mid_up = Ldexp(Big(d) + Big(Next(d)), -1);
        if (scaled < mid_down) {
            d = Prev(d);
            continue;
        }
        if (scaled > mid_up) {
            d = Next(d);
            continue;
        }
        if (scaled_bound.IsZero() && (scaled == mid_down || scaled == mid_up)) {
            // The exact value on a midpoint: ties to even.
            if ((std::bit_cast<std::uint64_t>(d) & 1) != 0)
                d = scaled == mid_down ? Prev(d) : Next(d);
        } else if (!(scaled - scaled_bound > mid_down && scaled + scaled_bound < mid_up)) {
            return false;
        }
        out = {d, exponent};
        return true;
    }
    return false;
}

// The nearest double to base + rest, where base is exact and rest is
// known to within bound: each midpoint M is compared with the figure by
// the sign of (base - M) + rest, and base - M is exact, so that a figure a
// hair from a midpoint that base sits on is told by the sign of rest.
bool SplitNearest(const Big& base, const Big& rest, const Big& bound, int rest_sign,
                  ScaledDouble& out) {
    const Big x = base + rest;
    if (Abs(x) > Big(std::numeric_limits<double>::max()))
        return false;
    double d = x.ToDouble();
    // -1 where the figure lies below M, 1 above, 0 on it, 2 where no sign
    // is sure.
    auto side = [&](double m_lo, double m_hi) {
        const Big diff = base - Ldexp(Big(m_lo) + Big(m_hi), -1);  // exact: both are short
        // On the midpoint but for the rest: its proven sign tells the
        // side, however small it is.
        if (diff.IsZero() && rest_sign != 0)
            return rest_sign;
        const Big sum = diff + rest;
        // Rounded to nearest, a sum is 0 only where it is exactly 0.
        if (sum.IsZero() && bound.IsZero())
            return 0;
        // The sum's own rounding is within 2^-(bits - 1) of it.
        const Big slack = bound + Ldexp(Abs(sum), -(WorkingBits() - 1));
        if (sum > slack)
            return 1;
        if (sum < -slack)
            return -1;
        return 2;
    };
    for (int tries = 0; tries < 4; ++tries) {
        const int below = side(Prev(d), d);
        const int above = side(d, Next(d));
        if (below == 2 || above == 2)
            return false;
        if (below < 0) {
            d = Prev(d);
            continue;
        }
        if (above > 0) {
            d = Next(d);
            continue;
        }
        // On a midpoint exactly: ties to even.
        const bool odd = (std::bit_cast<std::uint64_t>(d) & 1) != 0;
        if (odd && below == 0)
            d = Prev(d);
        else if (odd && above == 0)
            d = Next(d);
        out = {d, 0};
        return true;
    }
    return false;
}

// The bits of the first try at high precision; each try after it has
// twice as many.
constexpr int kFirstBits = 320;

// The largest power of 1 + r, in bits, that the exact fractions are worked
// out with at a given precision: it grows with the precision, so that a
// rational figure that no precision has yet told from a midpoint is worked
// out exactly in the end, however long its term.
long FractionBits(int bits) { return std::max(kRationalBits, 64L * bits); }

}  // namespace

// The loan worked out again at high precision and in fractions, kept by
// the Loan from one figure to the next of the same schedule: rebuilding it
// solves the computed figure again.
struct SlowLoan {
    std::vector<std::pair<int, LoanT<Big>>> at_bits;
    std::optional<RationalLoan> fractions;
    long fraction_bits = 0;  // the size the fractions were last tried at
};

namespace {

SlowLoan& SlowOf(const Loan& loan) {
    if (!loan.slow)
        loan.slow = std::make_shared<SlowLoan>();
    return *loan.slow;
}

// The loan in the working precision.
const LoanT<Big>& Rebuilt(const Loan& loan) {
    SlowLoan& slow = SlowOf(loan);
    const int bits = WorkingBits();
    for (const auto& [b, built] : slow.at_bits)
        if (b == bits)
            return built;
    slow.at_bits.emplace_back(bits, Rebuild<Big>(loan));
    return slow.at_bits.back().second;
}

// The loan in exact fractions, where its figures are rational and its
// powers of 1 + r stay within max_bits; nothing otherwise.
const std::optional<RationalLoan>& RationalOfLoan(const Loan& loan, long max_bits) {
    SlowLoan& slow = SlowOf(loan);
    if (!slow.fractions && slow.fraction_bits < max_bits) {
        slow.fractions = RationalLoan::Of(loan, max_bits);
        slow.fraction_bits = max_bits;
    }
    return slow.fractions;
}

// The exact figure, or nothing where the loan's is irrational or too large.
std::optional<Rational> ExactFigure(const Loan& loan, Quantity quantity, double k, long max_bits) {
    const std::optional<RationalLoan>& exact = RationalOfLoan(loan, max_bits);
    if (!exact)
        return std::nullopt;
    return exact->Figure(quantity, k, max_bits);
}

// The figure at the working precision, decided where its bound allows.
bool SlowDecide(const Loan& loan, Quantity q, double k, ScaledDouble& out) {
    const LoanT<Big>& L = Rebuilt(loan);
    const Val<Big> f = FigureT(L, q, k);
    const Big eps = Big::Pow2(EpsExponent());
    const Big bound = f.exact ? Big(0) : f.mag * eps;
    if (f.split) {
        const Big rest_bound = f.rest_exact ? Big(0)
                               : f.rest_has_figure_error
                                   ? bound
                                   : Abs(f.rest) * eps * Big((k + L.n_hi + 16) * L.abs_u * 2 + 64);
        if (SplitNearest(f.base, f.rest, rest_bound, f.rest_sign, out))
            return true;
    }
    return BigNearest(f.x, bound, out);
}

}  // namespace

// ---- The interface -------------------------------------------------------------

Loan LoanOf(const ParamSet& params, const RunState& run) {
    Loan loan;
    for (int s = 0; s < kAmountSlots; ++s)
        loan.given[s] = params.Value[s];
    loan.given[kInterest] = run.MonthYield;
    loan.computed = run.Computed;
    loan.amount = {params.Value[kAmount], 0.0};
    loan.rate = {run.MonthYield, 0.0};
    loan.months = {params.Value[kMonths], 0.0};
    loan.payment = {params.Value[kPayment], 0.0};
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
    loan.growth = Log1p(loan.rate);
    loan.expm1_term = Expm1(Mul(loan.months, loan.growth.hi > 0 ? Neg(loan.growth) : loan.growth));
    return loan;
}

namespace {

// A figure below 2^-1000 may have lost digits, or all of them, to
// underflow: it is never taken as exact unless its formula makes it so.
Approx ToApprox(const Val<DD>& v) { return {v.x, v.exact ? 0.0 : v.mag * Eps<DD>() + 0x1p-1000}; }

}  // namespace

Approx Debt(const Loan& loan, double k) { return ToApprox(DebtT(Fast(loan), k)); }
Approx Principal(const Loan& loan, double k) { return ToApprox(PrincipalT(Fast(loan), k)); }
Approx Interest(const Loan& loan, double k) { return ToApprox(InterestT(Fast(loan), k)); }
Approx Total(const Loan& loan, double k) { return ToApprox(TotalT(Fast(loan), k)); }

Approx Discount(const Loan& loan) {
    // A computed rate carries an error of its own, which 1 + r magnifies
    // near -100 %.
    const DD q = Add(loan.rate, 1.0);
    const DD b = Div(DD{1.0, 0.0}, q);
    return {b, std::fabs(b.hi) * 0x1p-100 * (1 + std::fabs(loan.rate.hi / q.hi))};
}

bool NearestDouble(const Approx& x, double& out) {
    const double h = x.value.hi;
    if (!std::isfinite(h) || !std::isfinite(x.error))
        return false;
    // hi is the sum rounded to nearest, ties to even: exact values need
    // no more.
    if (x.error == 0) {
        out = h + 0.0;  // an exact zero is +0, whatever signs made it
        return true;
    }
    if (h == 0)
        return false;
    // Within the half-units on either side, with the rounding of the sum
    // of the low part and the bound allowed for.
    const double up = (Next(h) - h) / 2;
    const double down = (h - Prev(h)) / 2;
    const double lo = x.value.lo;
    constexpr double kSlack = 1 + 0x1p-50;
    if ((lo + x.error) * kSlack < up && (x.error - lo) * kSlack < down) {
        out = h;
        return true;
    }
    return false;
}

namespace {

// The sign of a figure that is not exactly 0, from the loan alone: debts
// and principals have the loan's sign, interests and totals that times the
// rate's.  0 where it is not known.
int KnownSign(const Loan& loan, Quantity quantity) {
    const int loan_sign = IsNegative(loan.amount) ? -1 : IsZero(loan.amount) ? 0 : 1;
    if (quantity == Quantity::kDebt || quantity == Quantity::kPrincipal)
        return loan_sign;
    const int rate_sign = IsNegative(loan.rate) ? -1 : IsZero(loan.rate) ? 0 : 1;
    return loan_sign * rate_sign;
}

// Only a figure's text is ever shown, and the text of a double rises with
// it: where the doubles on either side of everything the figure may be
// print alike, so does every double between them, and which of them is
// nearest does not matter.  An interest-only loan's interests lie a hair
// from a midpoint between two doubles that both print 50.00, say.  The
// ends are widened by a double each way for the rounding of their sums.
bool SameText(const Approx& x, double& out) {
    const double h = x.value.hi;
    const double reach = x.error * (1 + 0x1p-50);
    const double low = Prev(Prev(h + (x.value.lo - reach)));
    const double high = Next(Next(h + (x.value.lo + reach)));
    if (!std::isfinite(low) || !std::isfinite(high))
        return false;
    char low_text[kDecimalTextMax];
    char high_text[kDecimalTextMax];
    const std::size_t length = FormatDecimal(low_text, low, 2, 0);
    if (FormatDecimal(high_text, high, 2, 0) != length ||
        std::memcmp(low_text, high_text, length) != 0)
        return false;
    out = h;
    return true;
}

// Row k's interest, k >= 2, is r a less r times the principal repaid
// before it, which has the loan's sign: the interest lies on the far side
// of r a from it.  Where a and r are given, r a is exactly a double-double,
// and where that sits on a midpoint between two doubles, the interest lies
// a hair beside the midpoint, on the side of the rest's sign, which no
// precision could tell more surely.  The rest is bounded by the distance of
// the interest from r a: within a quarter of the doubles' spacing, which
// leaves the nearest double the one on that side.  An interest-only loan
// on a midpoint has every row so.
//   1601.466666666664 at 225 %, row 2 on: r a = 300.274999999999494...
//   is a midpoint, and the interest lies just below it: 300.27
bool InterestBesideMidpoint(const Loan& loan, double k, const Approx& fast, double& out) {
    if (k < 2 || loan.computed == kAmount || loan.computed == kInterest)
        return false;
    const double a = loan.given[kAmount];
    const double r = loan.given[kInterest];
    if (a == 0 || r == 0 || r == -1.0)
        return false;
    const DD ar = TwoProduct(a, r);
    const double h = ar.hi;
    // The product is exact away from underflow, and both neighbours of a
    // midpoint must be finite.
    if (!(std::fabs(h) > 0x1p-960) || !(std::fabs(h) < 0x1p1023) || ar.lo == 0)
        return false;
    const double up = Next(h) - h;
    const double down = h - Prev(h);
    double below = 0;
    double above = 0;
    if (ar.lo == up / 2) {
        below = h;
        above = Next(h);
    } else if (ar.lo == -down / 2) {
        below = Prev(h);
        above = h;
    } else {
        return false;
    }
    const double spacing = above - below;
    // |interest - r a| <= |(hi - h) + (lo - l)| + the error, with the two
    // differences and their sum each rounded once.
    const double high = fast.value.hi - h;
    const double low = fast.value.lo - ar.lo;
    const double rest =
        std::fabs(high + low) + (std::fabs(high) + std::fabs(low)) * 0x1p-50 + fast.error;
    if (!(rest * (1 + 0x1p-50) < spacing / 4))
        return false;
    const int rest_sign = (r > 0 ? -1 : 1) * (a > 0 ? 1 : -1);
    out = rest_sign > 0 ? above : below;
    return true;
}

}  // namespace

ScaledDouble Decide(const Loan& loan, Quantity quantity, double k, const Approx& fast) {
    double d = 0;
    if (NearestDoubleFast(fast, d))
        return {d, 0};
    // Every figure of a loan of 0 is 0.
    if (IsZero(loan.amount) && loan.amount.lo == 0)
        return {0.0, 0};
    // A figure certainly below 0.004 in magnitude prints as 0.00 or -0.00,
    // whichever double it is nearest to: only its sign counts.  That spares
    // the slow path the figures that underflow, a long loan's first
    // principals among them.
    const double v = fast.value.hi;
    if (std::fabs(v) + fast.error < 0.004) {
        const bool proven = v > fast.error || v < -fast.error;
        const int sign = v > fast.error ? 1 : v < -fast.error ? -1 : KnownSign(loan, quantity);
        // The algebra's sign is that of a figure other than 0.  The debt of
        // a term computed from the payment can be 0 exactly after its last
        // whole payment (see rational_loan.h): there the fraction tells.
        if (!proven && sign != 0 && quantity == Quantity::kDebt && loan.by_payment) {
            const std::optional<RationalLoan>& fractions =
                RationalOfLoan(loan, FractionBits(kFirstBits));
            if (fractions) {
                if (const std::optional<Rational> exact = fractions->Debt(k, kZeroDebtBits))
                    return NearestOf(*exact);
            }
        }
        if (sign != 0)
            return {sign < 0 ? -0.0 : 0.0, 0};
    }
    if (SameText(fast, d))
        return {d, 0};
    if (quantity == Quantity::kInterest && InterestBesideMidpoint(loan, k, fast, d))
        return {d, 0};
    // Then more bits, twice as many each time, with no cap; after each
    // try, the exact fraction where the figure is rational and no larger
    // than the precision allows.  An irrational figure is never on a
    // midpoint, and a rational one is told exactly in the end.
    ScaledDouble out{0.0, 0};
    for (int bits = kFirstBits;; bits *= 2) {
        const PrecisionScope scope(bits);
        if (SlowDecide(loan, quantity, k, out))
            return out;
        if (const std::optional<Rational> exact =
                ExactFigure(loan, quantity, k, FractionBits(bits)))
            return NearestOf(*exact);
    }
}

int DebtSign(const Loan& loan, double k) {
    const Approx d = Debt(loan, k);
    if (d.error == 0 || std::fabs(d.value.hi) > 2 * d.error)
        return d.value.hi > 0 ? 1 : d.value.hi < 0 ? -1 : 0;
    for (int bits = kFirstBits;; bits *= 2) {
        const PrecisionScope scope(bits);
        const Val<Big> f = DebtT(Rebuilt(loan), k);
        const Big bound = f.exact ? Big(0) : f.mag * Big::Pow2(EpsExponent());
        if (Abs(f.x) > bound || bound.IsZero())
            return f.x.Sign();
        if (const std::optional<Rational> exact =
                ExactFigure(loan, Quantity::kDebt, k, FractionBits(bits)))
            return *exact > 0 ? 1 : *exact < 0 ? -1 : 0;
    }
}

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
        for (const double other : {Prev(d), Next(d)}) {
            const Rational m = (Rational(d) + Rational(other)) / 2;
            const Rational r = m / scale;
            // A midpoint is never 0, so neither is r.
            if (r <= -1)
                continue;
            const std::optional<Rational> power = RationalPower(1 + r, n, bits);
            if (power && Rational(a) * r * *power == Rational(p) * (*power - 1))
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
