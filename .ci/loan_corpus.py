#!/usr/bin/env python3
"""Writes the loans that every platform's program must print alike.

    loan_corpus.py DIR

DIR gets examples/ (the shipped examples), loans/ (a parameter file for each
figure of each loan, the other three given) and cases.tsv, one run a line:
its name, then the program's arguments, relative to DIR.  Each example runs
with and without -s; each loan file runs with -sschedules/NAME.txt, so that
its schedule goes into a file.

A fixed seed gives the same loans on every run, so a difference between two
runs of CI is a difference of the programs.
"""

import math
import random
import sys
from pathlib import Path

SEED = 20261217
ORDINARY = 1000
WIDE = 300
KEYS = ("MORTGAGE", "INTEREST", "MONTHS", "PAYMENT")
FIGURES = ("amount", "interest", "months", "payment")
MONTHS = ("January", "February", "March", "April", "May", "June", "July",
          "August", "September", "October", "November", "December")


def payment(amount, annual, months):
    """The annuity payment in floating point, or None past its range.  It
    only has to be plausible: every target reads the same text."""
    r = annual / 1200.0
    if r == 0:
        return amount / months
    try:
        discount = math.exp(-months * math.log1p(r))
        return amount * r / (1.0 - discount)
    except (OverflowError, ZeroDivisionError):
        return None


def log_uniform(rng, low, high):
    return math.exp(rng.uniform(math.log(low), math.log(high)))


def ordinary(rng):
    amount = round(rng.uniform(1e3, 2e6), 2)
    annual = round(rng.uniform(0.1, 25.0), rng.choice((1, 2, 3)))
    months = rng.randint(1, 600)
    return amount, annual, months, round(payment(amount, annual, months), 2)


def wide(rng):
    amount = float(f"{log_uniform(rng, 1e-3, 1e12):.6g}")
    kind = rng.random()
    if kind < 0.05:
        annual = 0.0
    elif kind < 0.15:
        annual = rng.choice((-1, 1)) * float(f"{log_uniform(rng, 1e-9, 1e-2):.4g}")
    else:
        annual = round(rng.uniform(-50.0, 1000.0), rng.choice((0, 2, 5)))
    months = log_uniform(rng, 0.25, 20000.0)
    # About a third of the terms are fractional.
    months = round(months, 2) if rng.random() < 0.35 else max(1, round(months))
    p = payment(amount, annual, months)
    if p is None or not math.isfinite(p) or p == 0:
        p = amount * max(annual, 1.0) / 1200.0
    # Some payments fall short of the interest or overshoot, so that the
    # months warning and the unsolvable rate are compared too.
    p *= rng.choice((1.0, 1.0, 1.0, 0.5, 0.999, 1.001, 3.0))
    return amount, annual, months, float(f"{p:.10g}")


def figure_text(value):
    return repr(float(value)) if value != int(value) else str(int(value))


def write(path, text):
    """Writes a file unless it already holds the text, so that rewriting the
    corpus leaves a run that reads it undisturbed."""
    if not path.exists() or path.read_text() != text:
        path.write_text(text)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = Path(sys.argv[1])
    repo = Path(__file__).resolve().parent.parent
    for folder in ("loans", "schedules", "examples"):
        (out / folder).mkdir(parents=True, exist_ok=True)
    files = {}
    for example in (repo / "examples").glob("*.txt"):
        files[f"examples/{example.name}"] = example.read_text()

    rng = random.Random(SEED)
    lines = []
    for path in sorted(files):
        stem = Path(path).stem
        lines.append(f"example-{stem}\t{path}")
        lines.append(f"example-{stem}-s\t{path}\t-s")
    loans = [("ordinary", i, ordinary(rng)) for i in range(1, ORDINARY + 1)]
    loans += [("wide", i, wide(rng)) for i in range(1, WIDE + 1)]
    for kind, i, figures in loans:
        start = f"STARTMONTH={rng.choice(MONTHS)}\nSTARTYEAR={rng.randint(1950, 2100)}\n"
        for missing, figure in enumerate(FIGURES):
            name = f"{kind}-{i:04d}-{figure}"
            text = "".join(f"{KEYS[s]}={figure_text(figures[s])}\n"
                           for s in range(4) if s != missing)
            files[f"loans/{name}.txt"] = f"; {kind} loan {i}, {figure} computed\n" + text + start
            lines.append(f"{name}\tloans/{name}.txt\t-sschedules/{name}.txt")
    files["cases.tsv"] = "\n".join(lines) + "\n"
    for folder in ("loans", "examples"):
        for path in (out / folder).iterdir():
            if f"{folder}/{path.name}" not in files:
                path.unlink()
    for path, text in files.items():
        write(out / path, text)


if __name__ == "__main__":
    main()
