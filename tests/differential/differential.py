#!/usr/bin/env python3
"""The differential test of the topographic matcher.

For every seed it builds a random small database through mqlrun, runs a batch
of random queries on it and compares what the engine prints (console form)
with the reference evaluator's answer, query by query.

It then checks relations between the engine's own answers that hold whatever
the right answer is, so that they see faults the reference might share:

- "alternative": an alternative that finds nothing, added at the top or
  around an element somewhere inside ([E OR never], E a head, a NOTEXIST
  block or a gap too), changes no answer;
- "union": A OR B answers the union of what A and B answer asked alone (the
  generated alternatives of a query, and each query beside the next one):
  the same set of straws, and a failed sheaf exactly when both fail;
- "bracket": P [A OR B] S answers what P [A] S and P [B] S answer together
  (each written [A OR never], so that FIRST and LAST stay where they may),
  wherever the bracket stands (inside an object: the object's straws with
  the inner sheaves put together);
- "power": X .. Y finds at least what X ! Y finds: each straw of the
  adjacent form is in the other, its inner sheaves within theirs;
- "range": a power block with a narrower range finds no more than with a
  wider one;
- "head": a part that matches no monad (NOTEXIST of what is absent, none of
  a repetition) put before a sequence, joined by "!", keeps its answers.

A relation whose queries the reference cannot answer within its budget (an
answer growing with the power of the words) is left out and counted: the
engine may refuse such a query or take minutes over it. Any refusal of a
query that is drawn is a failure.

  differential.py --mqlrun PATH [--seeds FIRST-LAST] [--queries N] [--verbose]
                  [--keep-going] [--laws-only]

Exit status 0 when every answer agrees and every relation holds, 1 on the
first disagreement (the queries, the answers and the work folder are
reported; with --keep-going, after reporting every one), 2 on a broken run.
"""

import argparse
import copy
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from generate import (QueryMaker, alone, brackets_alone, database_mql,  # noqa: E402
                      head_matching_nothing, joined_by_power, make_database, never_alternative,
                      plain, power_ranges, query_mql, renamed_references, with_alternatives,
                      with_never_in_bracket)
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
            out.append((text, answer, q.new, q))
    return out


def small_enough(db, q):
    """Whether the reference answers the query within its budget (a power
    block without limit may make an answer too long to compare)."""
    tree = copy.deepcopy(q.blocks)
    prepare(db, tree)
    in_set = db.monad_sets[q.in_name] if q.in_name else q.in_set or [(1, MAX_MONAD)]
    try:
        sheaf = Matcher(db, budget=MAX_WORK).query(in_set, tree, q.max_range or MAX_MONAD)
    except TooBig:
        return False
    return len(console(db, sheaf)) <= MAX_ANSWER


def make_relations(rng, db, queries):
    """The relation checks on a batch of queries: a list of (name, queries,
    how the engine's answers to them must relate), and how many were left
    out as too big to answer (a query whose answer the reference cannot
    build within its budget: the engine may refuse it, or take minutes)."""
    out = []
    for i, (_, _, _, q) in enumerate(queries):
        if q.blocks.bs is None:
            continue
        never = never_alternative(rng, q)
        out.append(("alternative", [q, with_alternatives(q, [never])], "equal"))
        inside = with_never_in_bracket(rng, q, never)
        if inside is not None:
            out.append(("alternative", [q, inside], "equal"))
        alts = q.blocks.bs.alts
        if len(alts) > 1:
            out.append(("union", [plain(q)] + [alone(q, [a]) for a in alts], "union"))
        # The query beside the next one, both under this one's clauses (or
        # the next one's IN set where this one has none).
        nxt = queries[(i + 1) % len(queries)][3]
        if nxt is not q and nxt.blocks.bs is not None:
            other = renamed_references(nxt.blocks, "s").bs.alts
            pair = plain(q)
            if pair.in_set is None and pair.in_name is None:
                pair.in_set, pair.in_name = nxt.in_set, nxt.in_name
            out.append(("union", [with_alternatives(pair, other), pair, alone(pair, other)],
                        "union"))
        bracket = brackets_alone(rng, q)
        if bracket is not None:
            out.append(("bracket", bracket, "merged"))
        joined = joined_by_power(rng, q)
        if joined is not None:
            out.append(("power", list(joined), "within"))
        ranges = power_ranges(rng, q)
        if ranges is not None:
            out.append(("range", list(ranges), "within"))
        head = head_matching_nothing(rng, q)
        if head is not None:
            out.append(("head", list(head[:2]), head[2]))
    kept = [r for r in out if all(small_enough(db, rq) for rq in r[1])]
    return kept, len(out) - len(kept)


class Unreadable(Exception):
    """The engine's output is not a sheaf in console form."""


def parse_sheaf(text, i=0):
    """A sheaf in console form read from text at i: None when failed, else a
    tuple of straws, each a tuple of (head, inner sheaf) entries; and the
    position after it."""
    if not text.startswith(" // ", i):
        raise Unreadable(text[i:i + 80])
    i += 4
    if text.startswith("\n", i):
        return None, i + 1
    if not text.startswith(" < ", i):
        raise Unreadable(text[i:i + 80])
    i += 3
    straws = []
    while not text.startswith(" > \n", i):
        if not text.startswith(" < ", i):
            raise Unreadable(text[i:i + 80])
        i += 3
        entries = []
        while not text.startswith(" > \n", i):
            j = text.find(" // ", i)
            if j < 0:
                raise Unreadable(text[i:i + 80])
            head = text[i:j]
            inner, i = parse_sheaf(text, j)
            if not text.startswith(" ]\n", i):
                raise Unreadable(text[i:i + 80])
            entries.append((head, inner))
            i += 3
        straws.append(tuple(entries))
        i += 4
    return tuple(straws), i + 4



def read(text):
    sheaf, end = parse_sheaf(text)
    if end != len(text):
        raise Unreadable(text[end:end + 80])
    return sheaf


def within(small, big):
    """Whether each straw of sheaf small has one in big with the same
    entries, each entry's inner sheaf within that entry's there."""
    if small is None:
        return True
    if big is None:
        return False
    by_heads = {}
    for straw in big:
        by_heads.setdefault(tuple(h for h, _ in straw), []).append(straw)
    return all(any(all(within(a[1], b[1]) for a, b in zip(straw, other))
                   for other in by_heads.get(tuple(h for h, _ in straw), []))
               for straw in small)


def merged(sheaves):
    """The straws of sheaves by their entries, the inner sheaves of equal
    entries merged alike; None when every sheaf failed."""
    live = [sheaf for sheaf in sheaves if sheaf is not None]
    if not live:
        return None
    by_heads = {}
    for sheaf in live:
        for straw in sheaf:
            # The features listed are left out: an alternative that reads a
            # feature of an earlier object by a reference has it retrieved.
            by_heads.setdefault(tuple(h.split(" (", 1)[0].rstrip() for h, _ in straw), []).append(
                tuple(inner for _, inner in straw))
    return frozenset((heads, tuple(merged(list(column)) for column in zip(*inners)))
                     for heads, inners in by_heads.items())


def holds(how, answers):
    if how == "equal":
        return answers[0] == answers[1]
    sheaves = [read(a) for a in answers]
    if how == "within":
        return within(sheaves[0], sheaves[1])
    whole, parts = sheaves[0], sheaves[1:]
    if how == "merged":
        # A bracket inside an object: its straws are the object's straws
        # with the inner sheaves of each alternative put together.
        return merged([whole]) == merged(parts)
    if whole is None or all(p is None for p in parts):
        return whole is None and all(p is None for p in parts)
    return set(whole) == set().union(*(p for p in parts if p is not None))


RELATION_TEXT = {"equal": "the answers differ",
                 "union": "the first answer is not the union of the others",
                 "merged": "the first answer is not what the others answer together",
                 "within": "the first answer is not within the second"}

# No batch of queries on a small database takes this long; one that does is
# reported as a failure rather than left to run.
TIMEOUT = 900


def run(mqlrun, folder, args, stdin_text=None):
    return subprocess.run([mqlrun] + args, cwd=folder, input=stdin_text, capture_output=True,
                          text=True, timeout=TIMEOUT)


class Outcome:
    """What one seed gave: failures found (status 1 each, 2 for a broken
    run), queries with newer constructs, relations checked, relations left
    out as too big to answer."""
    def __init__(self):
        self.status = 0
        self.new = 0
        self.related = 0
        self.too_big = 0


def check_seed(mqlrun, seed, count, verbose, keep_going=False, laws_only=False):
    out = Outcome()
    rng = random.Random(seed)
    db = make_database(rng)
    queries = make_queries(rng, db, count)
    relations, out.too_big = make_relations(random.Random("relations %d" % seed), db, queries)
    texts = [text for text, _, _, _ in queries]
    for _, rqs, _ in relations:
        texts.extend(query_mql(q) for q in rqs)
    folder = tempfile.mkdtemp(prefix="differential-%d-" % seed)
    with open(os.path.join(folder, "schema.mql"), "w") as f:
        f.write(database_mql(db))
    with open(os.path.join(folder, "queries.mql"), "w") as f:
        f.write("".join(texts))
    made = run(mqlrun, folder, [""], "CREATE DATABASE db GO\n")
    filled = made.returncode == 0 and run(mqlrun, folder, ["db", "schema.mql"])
    if made.returncode != 0 or filled.returncode != 0:
        print("seed %d: could not build the database in %s:\n%s%s" % (
            seed, folder, made.stderr, filled.stderr if filled else ""))
        out.status = 2
        return out
    try:
        result = run(mqlrun, folder, ["db", "queries.mql"])
    except subprocess.TimeoutExpired:
        print("seed %d: mqlrun took longer than %d s in %s" % (seed, TIMEOUT, folder))
        out.status = 1
        return out
    if result.returncode != 0 or result.stderr:
        print("seed %d: mqlrun failed (exit %d) in %s:\n%s" % (
            seed, result.returncode, folder, result.stderr))
        out.status = 1
        return out
    # Each answer begins a line with " //"; nothing else does.
    answers = re.split(r"(?m)^(?= //)", result.stdout)[1:]
    if len(answers) != len(texts):
        print("seed %d: %d answers to %d queries in %s" % (seed, len(answers), len(texts),
                                                            folder))
        out.status = 1
        return out
    failed = 0
    for i, (text, answer, _, _) in enumerate(queries):
        if answers[i] != answer and not laws_only:
            print("seed %d, query %d disagrees (work folder %s):\n%s\nreference:\n%s\n"
                  "engine:\n%s" % (seed, i, folder, text, answer[:4000], answers[i][:4000]))
            failed += 1
            if not keep_going:
                out.status = 1
                return out
    at = len(queries)
    for name, rqs, how in relations:
        got = answers[at:at + len(rqs)]
        at += len(rqs)
        try:
            ok = holds(how, got)
        except Unreadable as e:
            print("seed %d: an answer could not be read at %r (work folder %s)" % (
                seed, str(e), folder))
            out.status = 1
            return out
        if not ok:
            print("seed %d, relation %s: %s (work folder %s):" % (seed, name, RELATION_TEXT[how],
                                                                  folder))
            for q, a in zip(rqs, got):
                print("%s%s" % (query_mql(q), a[:3000]))
            failed += 1
            if not keep_going:
                out.status = 1
                return out
    if failed:
        out.status = 1
        return out
    shutil.rmtree(folder)
    if verbose:
        print("seed %d: %d queries agree, %d relations hold" % (seed, len(queries),
                                                               len(relations)))
    out.new = sum(1 for _, _, new, _ in queries if new)
    out.related = len(relations)
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mqlrun", required=True)
    parser.add_argument("--seeds", default="1-4")
    parser.add_argument("--queries", type=int, default=25)
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--keep-going", action="store_true",
                        help="report every disagreement and broken relation, not only the first")
    parser.add_argument("--laws-only", action="store_true",
                        help="check only the relations between the engine's answers")
    args = parser.parse_args()
    first, _, last = args.seeds.partition("-")
    seeds = range(int(first), int(last or first) + 1)
    mqlrun = os.path.abspath(args.mqlrun)
    pairs = new = related = too_big = 0
    status = 0
    for seed in seeds:
        got = check_seed(mqlrun, seed, args.queries, args.verbose, args.keep_going,
                         args.laws_only)
        too_big += got.too_big
        if got.status:
            status = max(status, got.status)
            if not args.keep_going:
                break
            continue
        pairs += args.queries
        new += got.new
        related += got.related
    if status:
        print("%d relations left out as too big to answer" % too_big)
        return status
    print("%d database/query pairs agree (seeds %s), %d of them with relation clauses, RANGE,"
          " unordered groups, MAX RANGE, stored IN sets, list, id_d or set features, HAS,"
          " marks or flat sheaves; %d relations between answers hold; %d relations left out"
          " as too big to answer" % (pairs, args.seeds, new, related, too_big))
    return 0


if __name__ == "__main__":
    sys.exit(main())
