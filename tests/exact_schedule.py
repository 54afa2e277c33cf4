#!/usr/bin/env python3
"""The exact schedule of a loan in fractions, for the expected texts of the
tables of loans that sit on, or a hair from, a rounding boundary.

It shares nothing with the program but the reading of the given figures as
doubles.  The rate is the double I / 100 / 12.  A computed rate is the root
X - 1 of a X^(n + 1) - (a + p) X^n + p = 0 with X > 0 (a and p both turned
positive where both are negative, which leaves the root alone), worked out
only where it is rational: X = p / a over one month, and over two the root
(p + sqrt(p^2 + 4 a p)) / (2 a) of a X^2 - p X - p = 0 where the square root
is that of a rational, or 0 where p n = a; any other computed rate is
refused.  Its text is that
of 1200 (X - 1).  A computed payment comes
from the annuity equation a = p (1 - (1 + r)^-n) / r, which is rational for
a whole n and, for n = N / 2^j, where 1 + r is a perfect 2^j-th power; a
computed month count is never needed, since its rows come from the step
alone.  The rows run the defining step D(k) = D(k - 1) (1 + r) - p: the
interest is D(k - 1) r, the principal p less it, the total the sum of the
interests.  A last fraction of a payment pays just the debt before its
interest.  Each figure is rounded to the nearest double, ties to even (past
the largest double, to 53 bits with an exponent of its own), and printed by
the print rule: 15 significant digits, then half away from zero to two
decimals.

    python3 tests/exact_schedule.py MORTGAGE=1601.466666666664 INTEREST=225 MONTHS=12
    python3 tests/exact_schedule.py MORTGAGE=1 MONTHS=2 PAYMENT=2.25
"""
import math
import sys
from decimal import ROUND_HALF_EVEN, ROUND_HALF_UP, Decimal, localcontext
from fractions import Fraction


def nearest53(x):
    """x rounded to 53 bits, ties to even, as (integer significand, exponent),
    with no limit on the exponent but the subnormal floor of a double."""
    if x == 0:
        return 0, 0
    sign = -1 if x < 0 else 1
    x = abs(x)
    e = x.numerator.bit_length() - x.denominator.bit_length()
    if Fraction(2) ** e > x:
        e -= 1
    # 2^e <= x < 2^(e + 1): 53 bits are units of 2^(e - 52), but no finer
    # than a double's smallest subnormal.
    unit = max(e - 52, -1074)
    scaled = x / Fraction(2) ** unit
    q, rest = divmod(scaled.numerator, scaled.denominator)
    twice = 2 * rest
    if twice > scaled.denominator or (twice == scaled.denominator and q % 2 == 1):
        q += 1
    return sign * q, unit


def text(x):
    """The text of an exact value: its nearest double, then the print rule."""
    q, unit = nearest53(x)
    if q == 0:
        return "0.00"
    # q 2^unit exactly: for a negative unit, q 5^-unit / 10^-unit.
    value = Decimal(q * 2**unit) if unit >= 0 else Decimal(q * 5**-unit).scaleb(unit)
    with localcontext() as ctx:
        ctx.prec = 100000
        ctx.Emax = 10**9
        ctx.Emin = -(10**9)
        digits = abs(value).adjusted()
        fifteen = abs(value).quantize(Decimal(1).scaleb(digits - 14), rounding=ROUND_HALF_EVEN)
        two = fifteen.quantize(Decimal("0.01"), rounding=ROUND_HALF_UP)
        s = format(two, "f")
    return ("-" if q < 0 else "") + s


def exact_root(x, j):
    """The 2^j-th root of a positive fraction, or None where it is not rational."""
    num, den = x.numerator, x.denominator
    for _ in range(j):
        rn, rd = math.isqrt(num), math.isqrt(den)
        if rn * rn != num or rd * rd != den:
            return None
        num, den = rn, rd
    return Fraction(num, den)


def power(x, n):
    """x^n for a double n, exactly, or None where it is not rational."""
    n = Fraction(n)
    j = n.denominator.bit_length() - 1
    root = exact_root(x, j)
    return None if root is None else root ** n.numerator


def exact_sqrt(x):
    """The square root of a fraction >= 0, or None where it is not rational."""
    num, den = x.numerator, x.denominator
    rn, rd = math.isqrt(num), math.isqrt(den)
    if rn * rn != num or rd * rd != den:
        return None
    return Fraction(rn, rd)


def rate(a, months, payment):
    """The monthly rate at which the payments repay a, exactly, or None where
    it is irrational or not worked out here."""
    a, p = Fraction(a), Fraction(payment)
    if a < 0 and p < 0:
        a, p = -a, -p
    if not (a > 0 and p > 0 and months > 0):
        return None
    if p * Fraction(months) == a:
        return Fraction(0)
    if months == 1:
        return p / a - 1
    if months == 2:
        root = exact_sqrt(p * p + 4 * a * p)
        return None if root is None else (p + root) / (2 * a) - 1
    return None


def schedule(a, interest, months=None, payment=None):
    lines = []
    if interest is None:
        r = rate(a, months, payment)
        assert r is not None, "the rate is irrational, or its term is not one or two months"
        lines.append(("rate", text(1200 * r)))
        rows = math.ceil(months)
        whole = math.floor(months)
    else:
        r = Fraction(interest / 100.0 / 12.0)
    x = 1 + r
    a = Fraction(a)
    if interest is None:
        p = Fraction(payment)
    elif payment is None:
        g = power(x, months)
        assert g is not None, "the payment is irrational"
        p = a * r * g / (g - 1) if r != 0 else a / Fraction(months)
        lines.append(("payment", text(p)))
        rows = math.ceil(months)
        whole = math.floor(months)
    else:
        p = Fraction(payment)
        rows = None
        whole = None
    debt = a
    total = Fraction(0)
    sign = -1 if a < 0 else 1
    k = 0
    while True:
        k += 1
        if rows is not None and k > rows:
            break
        after = debt * x - p
        last = (whole is not None and k > whole) or (whole is None and sign * after < 0)
        interest_k = debt * r
        if last:
            total += interest_k
            lines.append((k, text(interest_k), text(debt), "0.00", text(total)))
            break
        total += interest_k
        lines.append((k, text(interest_k), text(p - interest_k), text(after), text(total)))
        debt = after
        if whole is None and after == 0:
            break
    return lines


def main(args):
    given = {}
    for arg in args:
        key, value = arg.split("=")
        given[key.upper()] = float(value)
    lines = schedule(given["MORTGAGE"], given.get("INTEREST"), given.get("MONTHS"),
                     given.get("PAYMENT"))
    for line in lines:
        print(*line)


if __name__ == "__main__":
    main(sys.argv[1:])
