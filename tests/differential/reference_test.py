#!/usr/bin/env python3
"""Checks of the reference evaluator itself on a tiny database, case by case
against answers worked out by hand, so that the differential test compares
the engine with something known to be right."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from reference import (MAX_MONAD, OVERLAP, PART_OF, STARTS_IN, Blocks, BlockString,  # noqa: E402
                       Bracket, Database, Gap, Item, Matcher, Obj, ObjBlock, ObjType, Power, Seq,
                       console, console_flat, prepare)


def tiny():
    # Words at 1-9 (id_d 100 + monad, num = monad % 3); one phrase over 2-3,
    # one over {5, 7}.
    db = Database()
    db.types["word"] = ObjType("word", 2, {"num": "integer"})
    db.types["phrase"] = ObjType("phrase", 0, {"kind": "integer", "span": "som"})
    for m in range(1, 10):
        db.types["word"].objects.append(Obj(100 + m, [(m, m)], {"num": m % 3}))
    db.types["phrase"].objects.append(Obj(7, [(2, 3)], {"kind": 1, "span": [(3, 4)]}))
    db.types["phrase"].objects.append(Obj(8, [(5, 5), (7, 7)], {"kind": 2, "span": []}))
    return db


def seq(*items, adjacent=None):
    return Seq([i if isinstance(i, Item) else Item(i) for i in items], adjacent)


def answer(db, in_set, *alternatives, using_range=None):
    blocks = Blocks(BlockString(list(alternatives)), using_range)
    return run(db, in_set, blocks)


def run(db, in_set, blocks):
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

    def test_two_references_into_an_inner_sheaf_read_one_of_its_straws(self):
        # Phrase 9 over 1-3 has the inner matches 101-102 and 102-103; word
        # 104 after it (num 1) agrees with a = 101 of the first and exceeds
        # b = 103 of the second only. Phrase 8 {5, 7} has 105-107 alone.
        db = tiny()
        db.types["phrase"].objects.append(Obj(9, [(1, 3)], {"kind": 3, "span": []}))
        phrase = ObjBlock("phrase", inner=Blocks(BlockString([seq(word(ref="a"),
                                                                  word(ref="b"))])))
        after = word(cons=("and", ("cmp", "num", "=", ("ref", "a", "num")),
                           ("cmp", "num", ">", ("ref", "b", "num"))))
        self.assertEqual(answer(db, self.all, seq(phrase, after)), [[("obj", 8), w(8)]])

    def test_reference_into_an_inner_noretrieve_block_reads_its_object(self):
        # a is the first word of each phrase: 101 of phrase 9 (1-3) agrees
        # with 104 after it, 105 of phrase 8 {5, 7} with 108; NORETRIEVE
        # finds the same and leaves a out of what is printed.
        db = tiny()
        db.types["phrase"].objects.append(Obj(9, [(1, 3)], {"kind": 3, "span": []}))

        def query(retrieval):
            first = word(ref="a", retrieval=retrieval, firstlast=0)
            phrase = ObjBlock("phrase", inner=Blocks(BlockString([seq(first)])))
            after = word(cons=("cmp", "num", "=", ("ref", "a", "num")))
            blocks = Blocks(BlockString([seq(phrase, after)]))
            found = run(db, self.all, blocks)
            return found, console(db, Matcher(db).query(self.all, blocks))
        found, text = query(0)
        self.assertEqual(found, [[("obj", 9), w(4)], [("obj", 8), w(8)]])
        self.assertEqual(found, query(1)[0])
        self.assertNotIn("word 101", text)
        self.assertIn("word 101", query(1)[1])

    def test_bracket_with_star_and_or(self):
        inner = Bracket(BlockString([seq(word(cons=("cmp", "num", "=", 1))),
                                     seq(word(cons=("cmp", "num", "=", 2)))]))
        got = answer(self.db, [(1, 3)], seq(Item(inner, star=[(2, 2)])))
        self.assertEqual(got, [[w(1), w(2)]])


    def test_monad_set_relations(self):
        # Su = {5-9}: phrase 8 {5, 7} is part of it; phrase 7 {2-3} is not,
        # overlaps nothing of it and does not start in it.
        def phrases(op, universe=False, in_set=((5, 9),), name="monads"):
            got = answer(self.db, list(in_set),
                         seq(ObjBlock("phrase", msr=(op, name, universe))))
            return None if got is None else [entries[0][1] for entries in got]
        self.assertEqual(phrases(PART_OF), [8])
        self.assertEqual(phrases(OVERLAP, in_set=[(3, 5)]), [7, 8])
        self.assertEqual(phrases(STARTS_IN, in_set=[(3, 5)]), [8])
        self.assertIsNone(phrases(PART_OF, in_set=[(3, 5)]))
        # The universe of {1-2, 5} reaches over the gap 3-4.
        self.assertEqual(phrases(STARTS_IN, True, in_set=[(1, 1), (5, 5)]), [7, 8])
        # The named set: phrase 7's {3-4} starts in {3-5}; phrase 8's is
        # empty and satisfies no clause.
        self.assertEqual(phrases(STARTS_IN, in_set=[(3, 5)], name="span"), [7])
        self.assertEqual(phrases(OVERLAP, True, in_set=[(1, 9)], name="span"), [7])

    def test_named_set_of_single_ranges_or_monads_is_read_whole(self):
        # Clause 20 over 1-9 (single range) and mark 30 at 1 (single monad)
        # both have span {2-3, 7-8}: words 104-106 lie in its gap, whether
        # the inner block has a constraint (read inside out by the engine) or
        # not.
        db = tiny()
        for name, range_type, id_d, monads in (("clause", 1, 20, [(1, 9)]),
                                               ("mark", 2, 30, [(1, 1)])):
            db.types[name] = ObjType(name, range_type, {"span": "som"})
            db.types[name].objects.append(Obj(id_d, monads, {"span": [(2, 3), (7, 8)]}))
            for cons in (None, ("cmp", "num", ">=", 0)):
                outer = ObjBlock(name, msr=(PART_OF, "span", False),
                                 inner=Blocks(BlockString([seq(word(cons=cons))])))
                blocks = Blocks(BlockString([seq(outer)]))
                prepare(db, blocks)
                [[(_, _, found, inner, monads)]] = [e for e, _ in Matcher(db).query(
                    [(1, 9)], blocks)]
                self.assertEqual((found.id_d, monads), (id_d, [(2, 3), (7, 8)]))
                self.assertEqual([e[0][2].id_d for e, _ in inner], [102, 103, 107, 108])

    def test_a_set_past_the_last_monad_answers_as_the_set_cut_there(self):
        # Mark 30 at 1 has span {8-12}; the last monad is 9. Overlapping its
        # set, as lying in it, words 108 and 109 lie there.
        db = tiny()
        db.types["mark"] = ObjType("mark", 2, {"span": "som"})
        db.types["mark"].objects.append(Obj(30, [(1, 1)], {"span": [(8, 12)]}))
        for op, universe in ((PART_OF, False), (OVERLAP, False), (OVERLAP, True)):
            outer = ObjBlock("mark", msr=(OVERLAP, "span", False),
                             inner=Blocks(BlockString([seq(word(msr=(op, "monads", universe)))])))
            sheaf = Matcher(db).query([(1, 9)], self.prepared(db, outer)) or []
            inner = [entries[0][3] for entries, _ in sheaf]
            self.assertEqual([[e[0][2].id_d for e, _ in i] for i in inner], [[108, 109]])
        # An IN set past the last monad, the query naming a set: word 102
        # (num 2) overlaps it, then phrase 7's span {3-4} lies in its universe.
        for in_set in ([(1, 9)], [(1, 12)]):
            got = answer(self.db, in_set,
                         seq(word(msr=(OVERLAP, "monads", False), cons=("cmp", "num", "=", 2)),
                             ObjBlock("phrase", msr=(PART_OF, "span", True)), adjacent=[True]))
            self.assertEqual(got, [[w(2), ("obj", 7)]])

    def test_last_and_gaps_read_a_set_past_the_last_monad_as_cut_there(self):
        # The last monad is 9. An alternative that names a set (and finds
        # nothing) leaves the IN set uncut; word 109 is LAST all the same,
        # and neither a gap from 10 nor one past 9 counts.
        never = ObjBlock("phrase", msr=(PART_OF, "span", False), cons=("cmp", "kind", "=", 9))
        for alts in ((seq(word(firstlast=1)),), (seq(word(firstlast=1)), seq(never))):
            self.assertEqual(answer(self.db, [(1, 12)], *alts), [[w(9)]])
        gap = Gap(False, retrieval=1)
        for in_set in ([(1, 9), (11, 12)], [(1, 9), (11, 12), (14, 15)]):
            self.assertIsNone(answer(self.db, in_set, seq(word(), gap), seq(never)))
        # Mark 30's set {8-9, 11-12}: 109 ends it, no gap follows.
        db = tiny()
        db.types["mark"] = ObjType("mark", 2, {"span": "som"})
        db.types["mark"].objects.append(Obj(30, [(1, 1)], {"span": [(8, 9), (11, 12)]}))
        for inner, found in ((seq(word(firstlast=1)), [[109]]), (seq(word(), gap), None)):
            outer = ObjBlock("mark", msr=(OVERLAP, "span", False),
                             inner=Blocks(BlockString([inner])))
            sheaf = Matcher(db).query([(1, 9)], self.prepared(db, outer))
            got = sheaf and [[e[0][2].id_d for e, _ in entries[0][3]] for entries, _ in sheaf]
            self.assertEqual(got, found)

    def test_or_answers_what_each_alternative_answers_alone(self):
        # Word 103 lies in the gap of {1-2, 4-5} and overlaps its universe;
        # mark 30's set {11-12} begins past the last monad 9, after a NOTEXIST
        # that finds nothing. An alternative that finds nothing, at the top
        # or after a power block, takes none of them away.
        db = tiny()
        db.types["mark"] = ObjType("mark", 2, {"span": "som"})
        db.types["mark"].objects.append(Obj(30, [(1, 1)], {"span": [(11, 12)]}))

        def never():
            return seq(word(cons=("cmp", "num", "=", 99)))

        def notexist_then_mark():
            return seq(ObjBlock("phrase", notexist=True, msr=(PART_OF, "span", False),
                                cons=("cmp", "kind", "=", 9)),
                       ObjBlock("mark", msr=(PART_OF, "span", False)))
        overlap = [w(m) for m in range(1, 6)]
        for in_set, alone, found in (
                ([(1, 2), (4, 5)], lambda: seq(word(msr=(OVERLAP, "monads", True))),
                 [[x] for x in overlap]),
                ([(1, 15)], notexist_then_mark, [[("obj", 30)]])):
            self.assertEqual(answer(db, in_set, alone()), found)
            self.assertEqual(answer(db, in_set, alone(), never()), found)
            self.assertEqual(answer(db, in_set, never(), alone()), found)
        # A NOTEXIST head stands where word 107 begins; the implicit gap after
        # it, which lies between two elements' monads, takes no gap (4-6):
        # 107 once, with the alternative as without it. An optional gap
        # written there takes it where it begins.
        def one(gap=False):
            items = [ObjBlock("word", notexist=True, cons=("cmp", "num", "=", 99)),
                     word(cons=("cmp", "num", "=", 1))]
            return seq(*(items[:1] + [Gap(True)] + items[1:] if gap else items))
        once = [[w(1)], [w(7)]]
        self.assertEqual(answer(db, [(1, 3), (7, 9)], one()), once)
        self.assertEqual(answer(db, [(1, 3), (7, 9)], one(),
                                seq(Gap(True), word(cons=("cmp", "num", "=", 99)))), once)
        self.assertEqual(answer(db, [(1, 3), (7, 9)], one(gap=True)), [[w(1)], [w(7)], [w(7)]])
        # After a power block: word 101, then the alternatives from 102 on.
        first = word(cons=("cmp", "num", "=", 1))
        after = Bracket(BlockString([seq(word(msr=(OVERLAP, "monads", True),
                                              cons=("cmp", "num", "=", 0))), never()]))
        self.assertEqual(answer(db, [(1, 2), (4, 5)], seq(first, Power(0, MAX_MONAD), after)),
                         [[w(1), w(3)]])

    def test_an_element_matching_no_monad_begins_past_the_last_monad_where_the_rest_does(self):
        # Mark 30's set {11-12} begins past the last monad 9: an optional
        # gap, a NOTEXIST or zero repetitions before it, or a power block
        # after word 109, let it be found there as alone.
        db = tiny()
        db.types["mark"] = ObjType("mark", 2, {"span": "som"})
        db.types["mark"].objects.append(Obj(30, [(1, 1)], {"span": [(11, 12)]}))

        def mark():
            return ObjBlock("mark", msr=(PART_OF, "span", False))
        for first in (Gap(True), ObjBlock("phrase", notexist=True, cons=("cmp", "kind", "=", 9)),
                      Item(word(cons=("cmp", "num", "=", 9)), star=[(0, 1)])):
            self.assertEqual(answer(db, [(1, 12)], seq(first, mark())), [[("obj", 30)]])
        self.assertEqual(answer(db, [(9, 12)], seq(word(), Power(0, 1), Gap(True), mark())),
                         [[w(9), ("obj", 30)]])
        # Zero or one mark: once, where the mark begins. A NOTEXIST after a
        # power block: at the first monad past the last, right after 109.
        self.assertEqual(answer(db, [(1, 12)], seq(Item(mark(), star=[(0, 1)]))),
                         [[("obj", 30)]])
        absent = ObjBlock("phrase", notexist=True, msr=(PART_OF, "span", False),
                          cons=("cmp", "kind", "=", 9))
        self.assertEqual(answer(db, [(9, 12)], seq(word(), Power(0, 1), absent)), [[w(9)]])

    @staticmethod
    def prepared(db, el):
        blocks = Blocks(BlockString([seq(el)]))
        prepare(db, blocks)
        return blocks

    def test_range_counts_retrieved_straws_across_start_monads(self):
        got = answer(self.db, [(1, 9)], seq(word()), using_range=(2, 5))
        self.assertEqual(got, [[w(3)], [w(4)], [w(5)]])

    def test_unordered_group_lists_the_last_block_first_and_needs_all(self):
        group = [word(cons=("cmp", "num", "=", 0)), ObjBlock("phrase")]
        got = run(self.db, [(1, 6)], Blocks(None, unordered=group))
        self.assertEqual(got, [[("obj", 7)], [w(3)], [w(6)]])
        absent = [word(cons=("cmp", "num", "=", 9)), ObjBlock("phrase")]
        self.assertIsNone(run(self.db, [(1, 6)], Blocks(None, unordered=absent)))

    def test_flat_sheaf_gathers_each_type_depth_first(self):
        phrase = ObjBlock("phrase", inner=Blocks(BlockString([seq(word())])))
        blocks = Blocks(BlockString([seq(phrase)]))
        prepare(self.db, blocks)
        sheaf = Matcher(self.db).query([(1, 9)], blocks)
        text = console_flat(self.db, sheaf)
        order = [line.split()[0:2] for line in text.split("[")[1:]]
        self.assertEqual(order, [["word", "102"], ["word", "103"], ["word", "105"],
                                 ["word", "107"], ["phrase", "7"], ["phrase", "8"]])
        # With ON, a named type without entries still has its straw.
        self.assertIn(" <  > ", console_flat(self.db, [], ["word"]))


def rule_db():
    """Words 101-105 at 1-5 (n = 1 2 1 2 1; 5 is the last monad); marks 301
    (k 1) and 302 (k 2) on the named sets {7-8} and {9-10}; units 401 on
    1-2 and 402 on 3-5."""
    db = Database()
    db.types["w"] = ObjType("w", 2, {"n": "integer"})
    db.types["m"] = ObjType("m", 2, {"k": "integer", "span": "som"})
    db.types["u"] = ObjType("u", 1, {})
    for i, n in enumerate([1, 2, 1, 2, 1]):
        db.types["w"].objects.append(Obj(101 + i, [(i + 1, i + 1)], {"n": n}))
    db.types["m"].objects.append(Obj(301, [(1, 1)], {"k": 1, "span": [(7, 8)]}))
    db.types["m"].objects.append(Obj(302, [(2, 2)], {"k": 2, "span": [(9, 10)]}))
    db.types["u"].objects.append(Obj(401, [(1, 2)], {}))
    db.types["u"].objects.append(Obj(402, [(3, 5)], {}))
    return db


def wn(n=None, **kw):
    return ObjBlock("w", cons=None if n is None else ("cmp", "n", "=", n), **kw)


def mk(k=None, **kw):
    return ObjBlock("m", msr=(PART_OF, "span", False),
                    cons=None if k is None else ("cmp", "k", "=", k), **kw)


def absent(el):
    el.notexist, el.retrieval = True, 0
    return el


def either(*alts):
    return Bracket(BlockString(list(alts)))


def inside(outer, *items):
    outer.inner = Blocks(BlockString([seq(*items)]))
    return outer


class PartsMatchingNoMonadTest(unittest.TestCase):
    """A part that matches no monad stands where the part after it begins;
    with nothing after it right after the part before it (after "..", that
    many monads later); alone, at its substrate's first monad; in the last
    two cases at most one monad past the substrate's end (an IN set cut at
    the last monad; an object's own monads)."""

    def test_rows(self):
        all_monads = [(1, MAX_MONAD)]
        past = [(6, 20)]
        rows = [
            # Each distance gives its own straw, within the end of the IN set
            # + 1 (6): 102 at d 3, 104 at d 1; a wider range finds as much.
            ([(1, 5)], lambda: [seq(wn(2), Power(1, 5), absent(wn(1)))], [[102], [104]]),
            ([(1, 5)], lambda: [seq(wn(2), Power(0, 5), absent(wn(1)))], [[102], [104]]),
            ([(1, 5)], lambda: [seq(wn(2), Power(0, 2), absent(wn(99)))],
             [[102], [102], [102], [104], [104]]),
            # Inside unit 401 {1-2} the NOTEXIST may stand at 3 only (d 0).
            (all_monads, lambda: [seq(inside(ObjBlock("u"), wn(2), Power(1, 3),
                                             absent(wn(1))))], [[402]]),
            (all_monads, lambda: [seq(inside(ObjBlock("u"), wn(2), Power(0, 3),
                                             absent(wn(1))))], [[401], [402]]),
            # Cut at the last monad {1-4, 6-20} ends at 4: the NOTEXIST stands
            # at 5 at most, with an alternative that names a set or without.
            ([(1, 4), (6, 20)], lambda: [seq(wn(1), Power(0, 2), absent(wn(2)))], [[103]]),
            ([(1, 4), (6, 20)], lambda: [seq(wn(1), Power(0, 2), absent(wn(2))), seq(mk(9))],
             [[103]]),
            # Before marks on named sets past the last monad, at every head.
            (past, lambda: [seq(absent(wn(99)), mk())], [[301], [302]]),
            (past, lambda: [seq(either(seq(absent(wn(99))), seq(wn(99))), mk())], [[301], [302]]),
            (past, lambda: [seq(either(seq(Gap(True)), seq(wn(99))), mk())], [[301], [302]]),
            (past, lambda: [seq(either(seq(Item(mk(9), star=[(0, 1)])), seq(wn(99))), mk())],
             [[301], [302]]),
            ([(1, 20)], lambda: [seq(wn(2), Power(0, MAX_MONAD),
                                     either(seq(absent(wn(99))), seq(wn(99))), mk())],
             [[102, 301], [102, 302], [104, 301], [104, 302]]),
            # Inside a mark on a named set past the last monad, alone.
            ([(1, 20)], lambda: [seq(inside(mk(2), absent(mk(1))))], [[302]]),
            ([(1, 20)], lambda: [seq(inside(mk(), absent(wn())))], [[301], [302]]),
            ([(1, 20)], lambda: [seq(inside(mk(), Item(wn(99), star=[(0, 1)])))],
             [[301], [302]]),
            ([(1, 20)], lambda: [seq(inside(mk(), Gap(True, retrieval=1)))], [[301], [302]]),
            # A head that matches nothing keeps what follows: the implicit
            # gap after it is not looked for; an optional gap written there
            # takes the gap 3 where it begins, as [gap?] alone does.
            ([(1, 2), (4, 5)], lambda: [seq(wn(msr=(OVERLAP, "monads", True)))],
             [[101], [102], [103], [104], [105]]),
            ([(1, 2), (4, 5)], lambda: [seq(absent(wn(99)), wn(msr=(OVERLAP, "monads", True)),
                                            adjacent=[True])],
             [[101], [102], [103], [104], [105]]),
            ([(1, 2), (4, 5)], lambda: [seq(Item(wn(99), star=[(0, 1)]),
                                            wn(msr=(OVERLAP, "monads", True)), adjacent=[True])],
             [[101], [102], [103], [104], [105]]),
            ([(1, 2), (4, 5)], lambda: [seq(absent(wn(99)), wn(msr=(OVERLAP, "monads", True)))],
             [[101], [102], [103], [104], [105]]),
            ([(1, 2), (4, 5)], lambda: [seq(Item(wn(99), star=[(0, 1)]),
                                            wn(msr=(OVERLAP, "monads", True)))],
             [[101], [102], [103], [104], [105]]),
            ([(1, 2), (4, 5)], lambda: [seq(absent(wn(99)), Gap(True),
                                            wn(msr=(OVERLAP, "monads", True)))],
             [[101], [102], [104], [104], [105]]),
            # The monads ".." skips lie in U {3-5}: 104 and 105, not 103.
            ([(3, 5)], lambda: [seq(absent(wn(99)), Power(1, 1),
                                    wn(msr=(OVERLAP, "monads", True)))], [[104], [105]]),
            # What follows may begin before U: unit 401 (1-2) overlaps {2-5}.
            ([(2, 5)], lambda: [seq(absent(wn(99)), ObjBlock("u", msr=(OVERLAP, "monads", False)),
                                    adjacent=[True])], [[401], [402]]),
            # And after ".." at distance 0 as "!" finds it; 402 also at 1.
            ([(2, 5)], lambda: [seq(absent(wn(99)), Power(0, 1),
                                    ObjBlock("u", msr=(OVERLAP, "monads", False)))],
             [[401], [402], [402]]),
        ]
        for in_set, alts, found in rows:
            blocks = Blocks(BlockString(alts()))
            with self.subTest(blocks=blocks_text(blocks)):
                got = run(rule_db(), in_set, blocks)
                self.assertEqual([[e[1] for e in s] for s in got or []], found)

    def test_alone_at_the_first_monad_and_never_past_the_end(self):
        # Alone it is found (a sheaf without straws, not a failed one); after
        # the last part of the IN set (cut at 5), at 6 at most: after word
        # 105 it stands at 6. Right after a part that ends past the end (the
        # mark on {9-10}, unit 402 reaching past {1-3}) it stands there;
        # where ".." skips monads to place it, not past 6.
        self.assertEqual(answer(rule_db(), [(1, 5)], seq(absent(wn(99)))), [])
        self.assertEqual(answer(rule_db(), [(3, 5)], seq(Item(wn(99), star=[(0, 1)]))), [])
        self.assertEqual(answer(rule_db(), [(1, 20)], seq(wn(), absent(wn(99)), adjacent=[True])),
                         [[("obj", 100 + m)] for m in range(1, 6)])
        self.assertEqual(answer(rule_db(), [(1, 20)], seq(mk(2), absent(wn(99)))), [[("obj", 302)]])
        self.assertEqual(answer(rule_db(), [(1, 20)], seq(mk(), absent(wn(99)))),
                         [[("obj", 301)], [("obj", 302)]])
        self.assertEqual(answer(rule_db(), [(1, 3)],
                                seq(ObjBlock("u", msr=(OVERLAP, "monads", False)), absent(wn(99)))),
                         [[("obj", 401)], [("obj", 402)]])
        self.assertIsNone(answer(rule_db(), [(1, 20)], seq(mk(), Power(1, 1), absent(wn(99)))))
        self.assertEqual(answer(rule_db(), [(1, 3)],
                                seq(ObjBlock("u", msr=(OVERLAP, "monads", False)), Power(1, 1),
                                    absent(wn(99)))), [[("obj", 401)]])


def blocks_text(blocks):
    from generate import blocks_mql
    return blocks_mql(blocks)


if __name__ == "__main__":
    unittest.main()
