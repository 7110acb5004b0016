#!/usr/bin/env python3
"""Checks of the reference evaluator itself on a tiny database, case by case
against answers worked out by hand, so that the differential test compares
the engine with something known to be right."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from reference import (MAX_MONAD, Blocks, BlockString, Bracket, Database, Gap, Item,  # noqa: E402
                       Matcher, Obj, ObjBlock, ObjType, Power, Seq, prepare)


def tiny():
    # Words at 1-9 (id_d 100 + monad, num = monad % 3); one phrase over 2-3,
    # one over {5, 7}.
    db = Database()
    db.types["word"] = ObjType("word", 2, {"num": "integer"})
    db.types["phrase"] = ObjType("phrase", 0, {"kind": "integer"})
    for m in range(1, 10):
        db.types["word"].objects.append(Obj(100 + m, [(m, m)], {"num": m % 3}))
    db.types["phrase"].objects.append(Obj(7, [(2, 3)], {"kind": 1}))
    db.types["phrase"].objects.append(Obj(8, [(5, 5), (7, 7)], {"kind": 2}))
    return db


def seq(*items, adjacent=None):
    return Seq([i if isinstance(i, Item) else Item(i) for i in items], adjacent)


def answer(db, in_set, *alternatives):
    blocks = Blocks(BlockString(list(alternatives)))
    prepare(db, blocks)
    sheaf = Matcher(db).query(in_set, blocks)
    if sheaf is None:
        return None
    return [[(e[0], e[2].id_d if e[0] == "obj" else e[2]) for e in entries]
            for entries, _ in sheaf]


def word(**kw):
    return ObjBlock("word", **kw)


def w(m):
    return ("obj", 100 + m)


class ReferenceTest(unittest.TestCase):
    def setUp(self):
        self.db = tiny()
        self.all = [(1, MAX_MONAD)]

    def test_sequence_takes_one_whole_gap_unless_joined_by_exclamation(self):
        gappy = [(1, 3), (7, 9)]
        two = answer(self.db, gappy, seq(word(), word()))
        self.assertEqual(two, [[w(1), w(2)], [w(2), w(3)], [w(3), w(7)], [w(7), w(8)],
                               [w(8), w(9)]])
        joined = answer(self.db, gappy, seq(word(), word(), adjacent=[True]))
        self.assertNotIn([w(3), w(7)], joined)

    def test_gap_is_matched_whole_and_only_where_it_begins(self):
        gap = Gap(False, retrieval=1)
        got = answer(self.db, [(1, 3), (7, 9)], seq(word(), gap, word()))
        self.assertEqual(got, [[w(3), ("gap", [(4, 6)]), w(7)]])

    def test_optional_gap_without_gap_leaves_nothing_in_the_sheaf(self):
        got = answer(self.db, [(1, 2)], seq(Gap(True, retrieval=1), word()))
        self.assertEqual(got, [[w(1)], [w(2)]])

    def test_power_block_limits(self):
        cases = [(Power(0, MAX_MONAD), [4, 5, 6]), (Power(0, 1), [4, 5]), (Power(2, 2), [6])]
        for power, seconds in cases:
            got = answer(self.db, [(3, 6)], seq(word(cons=("cmp", "num", "=", 0)), power,
                                                word()))
            self.assertEqual(got, [[w(3), w(m)] for m in seconds])

    def test_star_lists_zero_then_one_then_more_repetitions(self):
        star = Item(word(), star=[(0, MAX_MONAD)])
        got = answer(self.db, [(1, 3)], seq(star, word(cons=("cmp", "num", "=", 0))))
        # Only word 3 has num 0; zero repetitions come first at each start.
        self.assertEqual(got, [[w(1), w(2), w(3)], [w(2), w(3)], [w(3)]])
        two_three = Item(word(), star=[(2, 3)])
        self.assertEqual(answer(self.db, [(1, 3)], seq(two_three)),
                         [[w(1), w(2)], [w(1), w(2), w(3)], [w(2), w(3)]])

    def test_star_over_an_element_that_matches_nothing_ends(self):
        star = Item(Gap(True), star=[(0, MAX_MONAD)])
        self.assertEqual(answer(self.db, [(1, 2)], seq(star, word())), [[w(1)], [w(1)],
                                                                          [w(2)], [w(2)]])

    def test_inner_blocks_see_the_objects_monads_as_substrate(self):
        phrase = ObjBlock("phrase", retrieval=0,
                          inner=Blocks(BlockString([seq(word(), Gap(False, retrieval=1))])))
        # Only phrase 8 ({5, 7}) has a gap inside; NORETRIEVE leaves a sheaf
        # without straws, which is not a failed one.
        self.assertEqual(answer(self.db, self.all, seq(phrase)), [])
        got = answer(tiny(), self.all, seq(ObjBlock("phrase", inner=Blocks(BlockString(
            [seq(word(), Gap(False, retrieval=1))])))))
        self.assertEqual(got, [[("obj", 8)]])

    def test_notexist_first_fails_everywhere_once_one_object_exists(self):
        absent = ObjBlock("word", notexist=True, cons=("cmp", "num", "=", 2))
        self.assertIsNone(answer(self.db, [(3, 5)], seq(absent, word())))
        later = ObjBlock("word", notexist=True, cons=("cmp", "num", "=", 2))
        self.assertEqual(answer(self.db, [(1, 4)], seq(word(), later)),
                         [[w(2)], [w(3)], [w(4)]])

    def test_first_and_last_refer_to_the_substrate(self):
        got = answer(self.db, [(2, 4)], seq(word(firstlast=0)), seq(word(firstlast=1)))
        self.assertEqual(got, [[w(2)], [w(4)]])

    def test_or_keeps_duplicates_first_alternative_first(self):
        got = answer(self.db, [(1, 1)], seq(word()), seq(word(retrieval=2)))
        self.assertEqual(got, [[w(1)], [w(1)]])

    def test_object_reference_reads_the_object_matched_earlier(self):
        first = word(ref="a")
        second = word(cons=("cmp", "num", "=", ("ref", "a", "num")))
        got = answer(self.db, [(1, 7)], seq(first, Power(0, MAX_MONAD), second))
        self.assertEqual(got, [[w(1), w(4)], [w(1), w(7)], [w(2), w(5)], [w(3), w(6)],
                               [w(4), w(7)]])
        self.assertEqual(first.retrieved, ["num"])

    def test_bracket_with_star_and_or(self):
        inner = Bracket(BlockString([seq(word(cons=("cmp", "num", "=", 1))),
                                     seq(word(cons=("cmp", "num", "=", 2)))]))
        got = answer(self.db, [(1, 3)], seq(Item(inner, star=[(2, 2)])))
        self.assertEqual(got, [[w(1), w(2)]])


if __name__ == "__main__":
    unittest.main()
