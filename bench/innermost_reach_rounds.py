#!/usr/bin/env python3
"""Innermost First under a named set on a large database, next to the same
question asked outside in, compared across builds.

The corpus (built with the first build's mqlrun when the file does not exist
yet) holds one word per monad with an integer "pos" (0-9), phrases of 1-4
words, clauses of 8-20 words and sentences of 2-4 clauses (single-range
objects; a sentence's "span" is its own monads), and every 50 monads a
one-monad quote whose "span" lies 100 to 140 monads after it. Each query is
asked inside out (constraints only on the innermost block) and outside in
(an unconstrained [word NORETRIEVE] innermost):

  sentence  [sentence OVERLAP(span, UNIVERSE) [clause [phrase [word pos = 3]]]]
  quote     [quote OVERLAP(span, UNIVERSE) [word pos = 3]]

all IN { 1000-1100 }. Every query runs as one mqlrun process per build, the
builds taking turns round by round: wall time (min and median of the rounds)
and peak resident size of each; with --callgrind also the instructions of
one run under valgrind's callgrind (the whole process; the line "none" is an
mqlrun that opens the database and asks nothing, for the fixed part), and
the number of objects each build printed, its outside-in answer compared
with its inside-out one.

  innermost_reach_rounds.py [--words N] [--rounds R] [--callgrind] DB MQLRUN...
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

IN = "IN { 1000-1100 }"
QUERIES = {
    "none": "",
    "sentence in": "[sentence OVERLAP(span, UNIVERSE) [clause [phrase [word pos = 3]]]]",
    "sentence out": "[sentence OVERLAP(span, UNIVERSE) [clause [phrase "
                    "[word pos = 3 [word NORETRIEVE]]]]]",
    "quote in": "[quote OVERLAP(span, UNIVERSE) [word pos = 3]]",
    "quote out": "[quote OVERLAP(span, UNIVERSE) [word pos = 3 [word NORETRIEVE]]]",
}


class Lcg:
    def __init__(self):
        self.state = 20261217

    def next(self, bound):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        return (self.state >> 33) % bound


def corpus(words):
    """The MQL text that builds the corpus."""
    r = Lcg()
    out = ["CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS HAVING UNIQUE FIRST MONADS "
           "[word pos : INTEGER;] GO",
           "CREATE OBJECT TYPE WITH SINGLE RANGE OBJECTS [phrase kind : INTEGER;] GO",
           "CREATE OBJECT TYPE WITH SINGLE RANGE OBJECTS [clause kind : INTEGER;] GO",
           "CREATE OBJECT TYPE WITH SINGLE RANGE OBJECTS [sentence span : SET OF MONADS;] GO",
           "CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS [quote span : SET OF MONADS;] GO",
           "CREATE OBJECTS WITH OBJECT TYPE [word]"]
    out += ["CREATE OBJECT FROM MONADS = { %d } [pos := %d;]" % (m, r.next(10))
            for m in range(1, words + 1)]
    out.append("GO")
    phrases, clauses, sentences = [], [], []
    m, clause_first, clause_length = 1, 1, 8 + r.next(13)
    sentence_first, sentence_clauses = 1, 2 + r.next(3)
    while m <= words:
        last = min(words, m + r.next(4))
        phrases.append((m, last))
        m = last + 1
        if m - clause_first >= clause_length or m > words:
            clauses.append((clause_first, last))
            clause_first, clause_length = m, 8 + r.next(13)
            sentence_clauses -= 1
            if sentence_clauses == 0 or m > words:
                sentences.append((sentence_first, last))
                sentence_first, sentence_clauses = m, 2 + r.next(3)
    for kind, objects in (("phrase", phrases), ("clause", clauses)):
        out.append("CREATE OBJECTS WITH OBJECT TYPE [%s]" % kind)
        out += ["CREATE OBJECT FROM MONADS = { %d-%d } [kind := %d;]" % (f, l, r.next(4))
                for f, l in objects]
        out.append("GO")
    out.append("CREATE OBJECTS WITH OBJECT TYPE [sentence]")
    out += ["CREATE OBJECT FROM MONADS = { %d-%d } [span := { %d-%d };]" % (f, l, f, l)
            for f, l in sentences]
    out.append("GO")
    out.append("CREATE OBJECTS WITH OBJECT TYPE [quote]")
    out += ["CREATE OBJECT FROM MONADS = { %d } [span := { %d-%d };]" % (q, q + 100, q + 140)
            for q in range(1, words - 140, 50)]
    out.append("GO")
    return "\n".join(out) + "\n"


def build(db, mqlrun, words):
    with tempfile.NamedTemporaryFile("w", suffix=".mql") as script:
        script.write(corpus(words))
        script.flush()
        folder, name = os.path.split(os.path.abspath(db))
        subprocess.run([mqlrun, ""], input="CREATE DATABASE '%s' GO\n" % name,
                       cwd=folder, text=True, check=True, stdout=subprocess.DEVNULL)
        subprocess.run([mqlrun, db, script.name], check=True, stdout=subprocess.DEVNULL)


def statement(name):
    if not QUERIES[name]:
        return "SELECT OBJECT TYPES GO\n"
    return "SELECT ALL OBJECTS %s WHERE %s GO\n" % (IN, QUERIES[name])


def run(mqlrun, db, script):
    """Wall seconds, peak resident KiB and standard output of one run."""
    peak = script + ".peak"
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak, mqlrun, db, script],
                          stdout=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("%s failed on %s" % (mqlrun, script))
    with open(peak) as f:
        return seconds, int(f.read().split()[-1]), done.stdout


def instructions(mqlrun, db, script):
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                           mqlrun, db, script], capture_output=True, text=True, check=True)
    return int(re.search(r"Collected : (\d+)", done.stderr).group(1))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--words", type=int, default=100000)
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--callgrind", action="store_true")
    parser.add_argument("db")
    parser.add_argument("mqlrun", nargs="+")
    args = parser.parse_args()
    if not os.path.exists(args.db):
        build(args.db, args.mqlrun[0], args.words)
    inside = {}
    with tempfile.TemporaryDirectory() as folder:
        for name in QUERIES:
            script = os.path.join(folder, "q.mql")
            with open(script, "w") as f:
                f.write(statement(name))
            times = {b: [] for b in args.mqlrun}
            peaks = {b: 0 for b in args.mqlrun}
            answers = {}
            for r in range(args.rounds):
                order = args.mqlrun if r % 2 == 0 else list(reversed(args.mqlrun))
                for b in order:
                    seconds, peak, out = run(b, args.db, script)
                    times[b].append(seconds)
                    peaks[b] = max(peaks[b], peak)
                    answers[b] = out
            print(name)
            for b in args.mqlrun:
                t = sorted(times[b])
                line = "  %-50s min %8.1f ms  med %8.1f ms  peak %7.1f MB" % (
                    b, t[0] * 1e3, t[len(t) // 2] * 1e3, peaks[b] / 1024)
                if args.callgrind:
                    line += "  Ir %12d" % instructions(b, args.db, script)
                # Objects printed; the outside-in form must print what the
                # same build printed inside out.
                line += "  %4d objects" % answers[b].count(b"[ ")
                if name.endswith(" in"):
                    inside[b] = answers[b]
                elif name.endswith(" out"):
                    line += "  %s" % ("= inside out" if answers[b] == inside[b]
                                      else "differs from inside out")
                print(line, flush=True)


if __name__ == "__main__":
    main()
