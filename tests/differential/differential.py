#!/usr/bin/env python3
"""The differential test of the topographic matcher.

For every seed it builds a random small database through mqlrun, runs a batch
of random queries on it and compares what the engine prints (console form)
with the reference evaluator's answer, query by query.

  differential.py --mqlrun PATH [--seeds FIRST-LAST] [--queries N] [--verbose]

Exit status 0 when every answer agrees, 1 on the first disagreement (the
query, both answers and the work folder are reported), 2 on a broken run.
"""

import argparse
import copy
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from generate import QueryMaker, database_mql, make_database, query_mql  # noqa: E402
from reference import MAX_MONAD, Matcher, TooBig, console, console_flat, prepare  # noqa: E402

# Answers longer than this are not worth a comparison (a power block without
# limit over hundreds of words); another query is drawn instead.
MAX_ANSWER = 150000
MAX_WORK = 200000


def make_queries(rng, db, count):
    maker = QueryMaker(rng, db)
    out = []
    while len(out) < count:
        q = maker.whole_query()
        text = query_mql(q)
        tree = copy.deepcopy(q.blocks)
        prepare(db, tree)
        in_set = db.monad_sets[q.in_name] if q.in_name else q.in_set or [(1, MAX_MONAD)]
        try:
            sheaf = Matcher(db, budget=MAX_WORK).query(in_set, tree,
                                                       q.max_range or MAX_MONAD)
        except TooBig:
            continue
        answer = console(db, sheaf) if q.flat is None else console_flat(db, sheaf, q.flat)
        if len(answer) <= MAX_ANSWER:
            out.append((text, answer, q.new))
    return out


def run(mqlrun, folder, args, stdin_text=None):
    return subprocess.run([mqlrun] + args, cwd=folder, input=stdin_text, capture_output=True,
                          text=True)


def check_seed(mqlrun, seed, count, verbose):
    rng = random.Random(seed)
    db = make_database(rng)
    queries = make_queries(rng, db, count)
    folder = tempfile.mkdtemp(prefix="differential-%d-" % seed)
    with open(os.path.join(folder, "schema.mql"), "w") as f:
        f.write(database_mql(db))
    with open(os.path.join(folder, "queries.mql"), "w") as f:
        f.write("".join(text for text, _, _ in queries))
    made = run(mqlrun, folder, [""], "CREATE DATABASE db GO\n")
    filled = made.returncode == 0 and run(mqlrun, folder, ["db", "schema.mql"])
    if made.returncode != 0 or filled.returncode != 0:
        print("seed %d: could not build the database in %s:\n%s%s" % (
            seed, folder, made.stderr, filled.stderr if filled else ""))
        return 2, 0
    result = run(mqlrun, folder, ["db", "queries.mql"])
    if result.returncode != 0 or result.stderr:
        print("seed %d: mqlrun failed (exit %d) in %s:\n%s" % (
            seed, result.returncode, folder, result.stderr))
        return 1, 0
    out = result.stdout
    pos = 0
    for i, (text, answer, _) in enumerate(queries):
        if out.startswith(answer, pos):
            pos += len(answer)
            continue
        # The engine's answer to this query runs up to the next top-level
        # sheaf, which always starts a line with " // ".
        end = out.find("\n //", pos)
        engine = out[pos:] if end < 0 else out[pos:end + 1]
        print("seed %d, query %d disagrees (work folder %s):\n%s\nreference:\n%s\nengine:\n%s"
              % (seed, i, folder, text, answer[:4000], engine[:4000]))
        return 1, 0
    if pos != len(out):
        print("seed %d: the engine printed more than expected:\n%s" % (seed, out[pos:pos + 2000]))
        return 1, 0
    shutil.rmtree(folder)
    if verbose:
        print("seed %d: %d queries agree" % (seed, len(queries)))
    return 0, sum(1 for _, _, new in queries if new)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mqlrun", required=True)
    parser.add_argument("--seeds", default="1-4")
    parser.add_argument("--queries", type=int, default=25)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    first, _, last = args.seeds.partition("-")
    seeds = range(int(first), int(last or first) + 1)
    mqlrun = os.path.abspath(args.mqlrun)
    pairs = new = 0
    for seed in seeds:
        status, new_here = check_seed(mqlrun, seed, args.queries, args.verbose)
        if status:
            return status
        pairs += args.queries
        new += new_here
    print("%d database/query pairs agree (seeds %s), %d of them with relation clauses, RANGE,"
          " unordered groups, MAX RANGE, stored IN sets, list, id_d or set features, HAS,"
          " marks or flat sheaves" % (pairs, args.seeds, new))
    return 0


if __name__ == "__main__":
    sys.exit(main())
