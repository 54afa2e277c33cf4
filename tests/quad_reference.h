// Reference arithmetic in 113 bits, for the accuracy tests: logarithms by
// the atanh series, exponentials by range reduction and the Taylor series,
// the three closed forms of the loan, its month count and its rate by plain
// bisection on the rate itself.  None of it shares code with the program,
// which works in long double through the C library's log1p and expm1.
//
// The type is __float128 where the compiler has it, or long double where
// that is already 113 bits wide.  HOMELOAN_QUAD_REFERENCE is defined only
// when one of them exists; a test without it has no reference to check
// against.
#ifndef HOMELOAN_TESTS_QUAD_REFERENCE_H
#define HOMELOAN_TESTS_QUAD_REFERENCE_H

#include <cfloat>

#if LDBL_MANT_DIG == 113
#define HOMELOAN_QUAD_REFERENCE 1
#elif defined(__SIZEOF_FLOAT128__)
#define HOMELOAN_QUAD_REFERENCE 1
#endif

#ifdef HOMELOAN_QUAD_REFERENCE

#include <cmath>

namespace quad_reference {

#if LDBL_MANT_DIG == 113
using Quad = long double;
#else
__extension__ typedef __float128 Quad;
#endif

inline Quad Abs(Quad x) { return x < 0 ? -x : x; }

// Whether x is finite as a quad, and as a double.
inline bool QuadFinite(Quad x) { return x - x == 0; }
inline bool Finite(Quad x) { return std::isfinite(static_cast<double>(x)); }

inline Quad PowInt(Quad x, unsigned long k) {
    Quad result = 1;
    while (k != 0) {
        if (k & 1)
            result *= x;
        x *= x;
        k >>= 1;
    }
    return result;
}

// 2^k, exactly, for any k the type can hold; 0 or infinity past that.
inline Quad Pow2(long k) { return k >= 0 ? PowInt(2, k) : 1 / PowInt(2, -k); }

// atanh(z) - z = z^3 / 3 + z^5 / 5 + ..., for |z| <= 1/3.
inline Quad AtanhTail(Quad z) {
    Quad z2 = z * z;
    Quad power = z;
    Quad sum = 0;
    for (int k = 3; k < 400; k += 2) {
        power *= z2;
        Quad term = power / k;
        sum += term;
        if (Abs(term) <= Abs(sum) * 1e-36)
            break;
    }
    return sum;
}

inline Quad Atanh(Quad z) { return z + AtanhTail(z); }

inline const Quad kLn2 = 2 * Atanh(Quad(1) / 3);

// ln(x) for x > 0: split off a power of two, then the atanh series.
inline Quad Log(Quad x) {
    if (x == 0)
        return static_cast<Quad>(-HUGE_VAL);
    if (!QuadFinite(x))
        return x;
    const Quad two_1000 = Pow2(1000);
    long e = 0;
    while (x > two_1000) {
        x /= two_1000;
        e += 1000;
    }
    while (x < 1 / two_1000) {
        x *= two_1000;
        e -= 1000;
    }
    int e2 = 0;
    std::frexp(static_cast<double>(x), &e2);
    x *= Pow2(-e2);
    e += e2;
    if (x < Quad(0.70710678118654752)) {
        x *= 2;
        --e;
    }
    return e * kLn2 + 2 * Atanh((x - 1) / (x + 1));
}

// ln(1 + r) for r > -1, as 2 atanh(r / (2 + r)) near zero so that small r
// keep every digit.
inline Quad Log1p(Quad r) {
    if (Abs(r) < Quad(0.25))
        return 2 * Atanh(r / (2 + r));
    return Log(1 + r);
}

// r - ln(1 + r), which is about r^2 / 2 near zero: r - 2 atanh(z) with
// z = r / (2 + r) is r^2 / (2 + r) - 2 (atanh(z) - z).
inline Quad LogTail(Quad r) {
    if (Abs(r) < Quad(0.25))
        return r * r / (2 + r) - 2 * AtanhTail(r / (2 + r));
    return r - Log1p(r);
}

// e^y: y = k ln 2 + s with |s| <= ln 2 / 2, then the Taylor series of e^s.
inline Quad Exp(Quad y) {
    if (y > 11500)
        return static_cast<Quad>(HUGE_VAL);
    if (y < -11500)
        return 0;
    long k = std::lround(static_cast<double>(y / kLn2));
    Quad s = y - k * kLn2;
    Quad term = 1;
    Quad sum = 1;
    for (int i = 1; i < 100; ++i) {
        term *= s / i;
        sum += term;
        if (Abs(term) <= sum * 1e-36)
            break;
    }
    return sum * Pow2(k);
}

inline Quad ExpTail(Quad y);

// e^y - 1, by the series near zero.
inline Quad Expm1(Quad y) { return Abs(y) >= Quad(0.5) ? Exp(y) - 1 : y + ExpTail(y); }

// e^y - 1 - y, by the series near zero.
inline Quad ExpTail(Quad y) {
    if (Abs(y) >= Quad(0.5))
        return Exp(y) - 1 - y;
    Quad term = y * y / 2;
    Quad sum = term;
    for (int i = 3; i < 100; ++i) {
        term *= y / i;
        sum += term;
        if (Abs(term) <= Abs(sum) * 1e-36)
            break;
    }
    return sum;
}

// 1 - (1 + r)^-n for any n > 0.  Past the range of the type (1 + r)^-n
// becomes infinite or zero, which gives the right limits.
inline Quad PaidFraction(Quad r, Quad n) { return -Expm1(-n * Log1p(r)); }

inline Quad Payment(Quad a, Quad r, Quad n) {
    if (r == 0)
        return a / n;
    return a * r / PaidFraction(r, n);
}

inline Quad Amount(Quad p, Quad r, Quad n) {
    // Payments of 0 repay nothing, even where (1 + r)^-n is infinite.
    if (p == 0)
        return 0;
    if (r == 0)
        return p * n;
    return p * PaidFraction(r, n) / r;
}

// The exact number of months for amount a, monthly rate r and payment p,
// where a * r < p.
inline Quad Months(double a, double r, double p) {
    if (r == 0)
        return Quad(a) / p;
    Quad due = Quad(a) * r;  // exact: 53 + 53 bits fit in 113
    // ln(p / (p - due)); the series keeps a share of the payment that is
    // lost next to 1 (1e-300 at 1 % repaid by 1e30).
    const Quad share = due / p;
    const Quad left = Abs(share) < Quad(0.25) ? -Log1p(-share) : Log(p / (p - due));
    return left / Log1p(r);
}

// The monthly rate at which n payments of p repay a > 0, by bisection on
// the rate.  The payments' share n p / a rises with the rate, from 0 at
// r = -1 through 1 at r = 0.  Near a share of 1 the comparison is made on
// the excess over 1, n r / d - 1 = (n (r - ln(1 + r)) + e^-y - 1 + y) / d
// with y = n ln(1 + r) and d = 1 - e^-y, whose parts do not cancel.
inline Quad RateByBisection(double a, double n, double p) {
    const Quad share = Quad(p) * n / a;
    const Quad excess = (Quad(p) * n - a) / a;  // p n exact, one rounding
    if (excess == 0)
        return 0;
    const bool near_one = Abs(excess) <= Quad(0.5);
    auto above = [&](Quad r) {
        Quad y = n * Log1p(r);
        Quad paid = -Expm1(-y);
        if (!QuadFinite(paid))
            return false;  // nothing is paid at all
        if (near_one)
            return (n * LogTail(r) + ExpTail(-y)) / paid > excess;
        return n * r / paid > share;
    };
    // The payment per unit is at least r, so the rate is below p / a.
    const Quad tiny = Pow2(-13000);
    Quad lo = excess > 0 ? tiny : Quad(-1);
    Quad hi = excess > 0 ? share / n + 1 : -tiny;
    for (int i = 0; i < 1000; ++i) {
        Quad mid = lo + (hi - lo) / 2;
        // Far apart on one side of zero: halve the exponent gap first.
        if ((lo > 0 && hi > 4 * lo) || (hi < 0 && lo < 4 * hi)) {
            int e_lo = 0;
            int e_hi = 0;
            std::frexp(static_cast<long double>(Abs(lo)), &e_lo);
            std::frexp(static_cast<long double>(Abs(hi)), &e_hi);
            Quad geometric = Pow2((e_lo + e_hi) / 2);
            mid = lo > 0 ? geometric : -geometric;
            if (!(mid > lo && mid < hi))
                mid = lo + (hi - lo) / 2;
        }
        if (mid == lo || mid == hi)
            break;
        if (above(mid))
            hi = mid;
        else
            lo = mid;
    }
    return lo + (hi - lo) / 2;
}

}  // namespace quad_reference

#endif  // HOMELOAN_QUAD_REFERENCE

#endif
