#!/usr/bin/env python3
"""Checks of the differential test's own harness: a query whose answer is too
big to answer is left out and counted, not run; an engine that refuses a query
whose answer is small fails the run."""

import os
import random
import stat
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import differential  # noqa: E402
from generate import Query, query_mql  # noqa: E402
from reference import (MAX_MONAD, Blocks, BlockString, Bracket, Database, Item, Obj,  # noqa: E402
                       ObjBlock, ObjType, Seq)


def words(n):
    db = Database()
    db.types["word"] = ObjType("word", 2, {"num": "integer"})
    for m in range(1, n + 1):
        db.types["word"].objects.append(Obj(100 + m, [(m, m)], {"num": m % 3}))
    return db


def word(num=None):
    return ObjBlock("word", cons=None if num is None else ("cmp", "num", "=", num))


def doubling():
    """[[word] OR [word]]*: every run of words twice over, its answer growing
    with the power of their number."""
    either = Bracket(BlockString([Seq([Item(word())]), Seq([Item(word())])]))
    return Query(Blocks(BlockString([Seq([Item(either, star=[(0, MAX_MONAD)])])])), [(1, 40)])


def small():
    return Query(Blocks(BlockString([Seq([Item(word(1))])])), [(1, 40)])


class TooBigTest(unittest.TestCase):
    def test_a_relation_too_big_to_answer_is_left_out_and_counted(self):
        db = words(40)
        self.assertFalse(differential.small_enough(db, doubling()))
        self.assertTrue(differential.small_enough(db, small()))
        batch = [(query_mql(q), None, False, q) for q in (doubling(), small())]
        relations, too_big = differential.make_relations(random.Random(1), db, batch)
        texts = [query_mql(q) for _, rqs, _ in relations for q in rqs]
        self.assertGreater(too_big, 0)
        self.assertNotIn(query_mql(doubling()), texts)
        self.assertIn(query_mql(small()), texts)


class RefusalTest(unittest.TestCase):
    def test_a_refusal_of_a_small_answer_fails_the_run(self):
        # An engine that builds the database and then refuses every query
        # as too big: the queries drawn are small, so the run fails.
        folder = tempfile.mkdtemp(prefix="differential-harness-")
        fake = os.path.join(folder, "mqlrun")
        with open(fake, "w") as f:
            f.write("#!%s\nimport sys\nif sys.argv[1:] and sys.argv[-1] == 'queries.mql':\n"
                    "    sys.stderr.write('The answer exceeds the memory a query may use"
                    " (2 GiB).\\n')\n    sys.exit(1)\n" % sys.executable)
        os.chmod(fake, os.stat(fake).st_mode | stat.S_IEXEC)
        got = differential.check_seed(fake, 1, 2, False)
        self.assertEqual(got.status, 1)


if __name__ == "__main__":
    unittest.main()
