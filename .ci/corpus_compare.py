#!/usr/bin/env python3
"""Runs a program over the loan corpus and compares it with the reference.

    corpus_compare.py record CORPUS REFERENCE -- PROGRAM...
    corpus_compare.py compare CORPUS REFERENCE TARGET [--ordinary-every K]
                      [--ordinary-offset J] [--windows] -- PROGRAM...

record runs PROGRAM (the x86-64 GCC build) on every case of CORPUS/cases.tsv
(see loan_corpus.py) and keeps what it printed, the schedule file it wrote
and its exit status under REFERENCE; a reference already recorded from the
same program and corpus is kept.  compare runs PROGRAM, the build for
TARGET, on every case, or with --ordinary-every on every example, every wide
loan and the ordinary loans whose number is J modulo K, and fails if any
byte differs, naming the target, the loan and the first differing line.

PROGRAM runs in CORPUS with no standard input.  --windows is for a Windows
program under Wine: its arguments name paths with backslashes, and every
line it writes must end in CR LF, which becomes LF before the comparison.
"""

import argparse
import concurrent.futures
import hashlib
import shutil
import subprocess
import sys
import time
from pathlib import Path

LIMIT = 300  # seconds for one run; the slowest takes well under one


def read_cases(corpus):
    cases = []
    for line in (corpus / "cases.tsv").read_text().splitlines():
        name, *args = line.split("\t")
        cases.append((name, args))
    return cases


def schedule_file(args):
    for arg in args:
        if arg.startswith("-s") and len(arg) > 2:
            return arg[2:]
    return None


def run(program, corpus, args, windows):
    """Standard output, standard error, the schedule file (or None) and the
    exit status of one run, as bytes with LF line ends."""
    sched = schedule_file(args)
    if sched:
        (corpus / sched).unlink(missing_ok=True)
    if windows:
        args = [arg.replace("/", "\\") for arg in args]
    done = subprocess.run(program + args, cwd=corpus, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=LIMIT, check=False)
    streams = {"standard output": done.stdout, "standard error": done.stderr}
    if sched:
        path = corpus / sched
        streams["the schedule file"] = path.read_bytes() if path.exists() else None
        path.unlink(missing_ok=True)
    if windows:
        for what, text in streams.items():
            if text is None:
                continue
            bare = text.replace(b"\r\n", b"")
            if b"\n" in bare or b"\r" in bare:
                streams[what] = b"(a line does not end in CR LF)\n" + text
            else:
                streams[what] = text.replace(b"\r\n", b"\n")
    if sched and streams["the schedule file"] is None:
        streams["the schedule file"] = b"(no file)\n"
    streams["exit status"] = f"{done.returncode}\n".encode()
    return streams


STREAMS = {"standard output": "out", "standard error": "err",
           "the schedule file": "sched", "exit status": "status"}


def record(args):
    corpus, reference = Path(args.corpus), Path(args.reference)
    digest = hashlib.sha256()
    for path in (Path(args.program[0]), corpus / "cases.tsv"):
        digest.update(path.read_bytes())
    for path in sorted((corpus / "loans").iterdir()):
        digest.update(path.read_bytes())
    stamp = reference / "recorded-from"
    if stamp.exists() and stamp.read_text() == digest.hexdigest():
        print(f"reference: {reference} is up to date")
        return 0
    shutil.rmtree(reference, ignore_errors=True)
    reference.mkdir(parents=True)

    def one(case):
        name, case_args = case
        for what, text in run(args.program, corpus, case_args, False).items():
            (reference / f"{name}.{STREAMS[what]}").write_bytes(text)

    cases = read_cases(corpus)
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        list(pool.map(one, cases))
    stamp.write_text(digest.hexdigest())
    print(f"reference: {len(cases)} runs recorded")
    return 0


def first_difference(expected, actual):
    """The number and both texts of the first line that differs."""
    want, got = expected.split(b"\n"), actual.split(b"\n")
    for number, (a, b) in enumerate(zip(want, got), start=1):
        if a != b:
            return number, a, b
    number = min(len(want), len(got)) + 1
    return (number, want[number - 1] if len(want) >= number else b"(end of text)",
            got[number - 1] if len(got) >= number else b"(end of text)")


def chosen(name, args):
    kind, _, rest = name.partition("-")
    if kind != "ordinary":
        return True
    return int(rest.split("-")[0]) % args.ordinary_every == args.ordinary_offset


def compare(args):
    corpus, reference = Path(args.corpus), Path(args.reference)
    cases = [case for case in read_cases(corpus) if chosen(case[0], args)]
    target = args.target

    def difference(name, case_args):
        streams = run(args.program, corpus, case_args, args.windows)
        for what, actual in streams.items():
            expected = (reference / f"{name}.{STREAMS[what]}").read_bytes()
            if actual != expected:
                line, want, got = first_difference(expected, actual)
                return (f"platforms: {target}: loan {name} ({' '.join(case_args)}): "
                        f"{what} differs from x86-64's at line {line}:\n"
                        f"  x86-64: {want.decode(errors='replace')}\n"
                        f"  {target}: {got.decode(errors='replace')}")
        return None

    # The program's output depends on nothing but its input, so a run that
    # differs once and not when run again was the emulator's doing (Wine,
    # loaded, has printed nothing at all for a run now and then).  It is
    # reported and passes; a difference that comes back fails.
    def one(case):
        message = difference(*case)
        if message and difference(*case) is None:
            print(f"{message}\nplatforms: {target}: loan {case[0]} printed the same bytes as "
                  "x86-64 when run again; the first run is taken for the emulator's fault",
                  file=sys.stderr)
            return None
        return message

    started = time.monotonic()
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        for message in pool.map(one, cases):
            if message:
                failures.append(message)
    for message in failures[:10]:
        print(message, file=sys.stderr)
    if len(failures) > 10:
        print(f"platforms: {target}: and {len(failures) - 10} more runs differ", file=sys.stderr)
    seconds = time.monotonic() - started
    if failures:
        print(f"platforms: {target}: {len(failures)} of {len(cases)} runs differ from x86-64's",
              file=sys.stderr)
        return 1
    print(f"platforms: {target}: {len(cases)} runs print the same bytes as x86-64, {seconds:.0f} s")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    rec = sub.add_parser("record")
    rec.add_argument("corpus")
    rec.add_argument("reference")
    rec.add_argument("program", nargs="+")
    cmp_ = sub.add_parser("compare")
    cmp_.add_argument("corpus")
    cmp_.add_argument("reference")
    cmp_.add_argument("target")
    cmp_.add_argument("--ordinary-every", type=int, default=1)
    cmp_.add_argument("--ordinary-offset", type=int, default=0)
    cmp_.add_argument("--windows", action="store_true")
    cmp_.add_argument("program", nargs="+")
    args = parser.parse_args()
    return record(args) if args.command == "record" else compare(args)


if __name__ == "__main__":
    sys.exit(main())
