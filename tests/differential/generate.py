"""Random small databases and random topographic queries, with their MQL text.

The queries stay within what the reference evaluator models: sequences of
object blocks with feature constraints, gap and optional gap blocks, power
blocks with and without limits, OR, STAR with and without monad sets, inner
blocks, NOTEXIST, FIRST/LAST, object references, monad set relation clauses
(own monads and named sets with gaps; named sets and IN sets that reach
past the last monad, some with a gap there, beside objects on their own
monads against the universe), RANGE, unordered groups, WITH MAX
RANGE, IN a stored monad set, list, id_d and set-of-monads features with
HAS, marks, and flat sheaves. Every query passes the
engine's checks: power blocks only between two elements, no two gap blocks
or power blocks side by side, FIRST/LAST only where they are allowed, object
references only where they are visible and of a matching type.
"""

import copy
import random

from reference import (OVERLAP, PART_OF, STARTS_IN, Blocks, BlockString, Bracket, Database,
                       Gap, Item, MAX_MONAD, Obj, ObjBlock, ObjType, Power, Seq, monad_set_names,
                       som_normal)

SURFACES = ["amo", "amas", "amat", "rex", "regis", "lux", "lucis", "et", "in", "bellum",
            "belli", "puer", "puella", "videt", "venit", "ad", "urbem", "aqua"]
POS = [("noun", 1), ("verb", 2), ("adj", 3), ("adv", 4)]


# ---------------------------------------------------------------------------
# Databases.

def make_database(rng):
    db = Database()
    db.enums["pos_t"] = list(POS)
    db.types["word"] = ObjType("word", 2, {"surface": "string", "pos": "pos_t",
                                          "num": "integer", "nums": "list_integer",
                                          "head": "id_d", "refs": "list_id_d",
                                          "span": "som"})
    db.types["phrase"] = ObjType("phrase", 0, {"kind": "integer", "tags": "list_pos_t",
                                              "span": "som"})
    db.types["clause"] = ObjType("clause", 1, {"kind": "integer", "span": "som"})
    n = rng.randint(120, 300)
    ids = rng.sample(range(1, 20 * n), 3 * n)
    take = iter(ids)
    for m in range(1, n + 1):
        db.types["word"].objects.append(Obj(next(take), [(m, m)], {
            "surface": rng.choice(SURFACES), "pos": rng.choice(POS)[1],
            # No word has num 99, nor a phrase kind 9: the alternatives that
            # find nothing (never_alternative) rely on it.
            "num": rng.randint(0, 5), "nums": rng.sample(range(0, 8), rng.randint(0, 3)),
            "head": rng.choice([0, rng.randint(1, 40)]),
            "refs": rng.sample(range(1, 40), rng.randint(0, 2)),
            "span": some_set(rng, m, m + rng.randint(2, 8), n, GAPPED)}))
    m = 1
    while m <= n:
        length = rng.randint(4, 18)
        end = min(n, m + length - 1)
        db.types["clause"].objects.append(Obj(next(take), [(m, end)],
                                              {"kind": rng.randint(0, 2),
                                               "span": some_set(rng, m, end, n, GAPPED)}))
        add_phrases(rng, db, m, end, take)
        m = end + 1 + (1 if rng.random() < 0.2 else 0)
    for _ in range(rng.randint(0, 4)):
        # Phrases that cross clause boundaries, and a second phrase at a start.
        a = rng.randint(1, n)
        b = min(n, a + rng.randint(0, 6))
        db.types["phrase"].objects.append(Obj(next(take), [(a, b)], phrase_values(rng, a, b, n)))
    db.monad_sets["chosen"] = some_set(rng, 1, n, n) or [(1, 3)]
    reach_past_the_end(rng, db, n)
    return db


def reach_past_the_end(rng, db, n):
    """Half the objects near the last monad get a named set that reaches past
    it, where no object lies: a third with a gap past it too, a third with
    a gap over the last monad itself."""
    for t in db.types.values():
        for o in t.objects:
            if o.last >= n - 6 and rng.random() < 0.5:
                e = n + rng.randint(1, 4)
                kind = rng.randint(0, 2)
                if kind == 2:
                    before = n - rng.randint(1, 3)
                    past = [(min(o.first, before), before), (n + 1 + rng.randint(0, 2), e + 3)]
                else:
                    past = [(max(o.first, n - rng.randint(0, 3)), e)]
                if kind == 1:
                    past.append((e + 2, e + 2 + rng.randint(0, 2)))
                o.values["span"] = som_normal(o.values["span"] + past)


# The named sets of the types of single ranges and single monads have more
# ranges, so that most have gaps: read whole, a gap is no part of the set.
GAPPED = (2, 4)


def some_set(rng, first, last, n, ranges=(1, 3)):
    """A set of monads near first..last, often inside it, sometimes reaching
    out of it, and sometimes empty."""
    r = rng.random()
    if r < 0.15:
        return []
    lo = max(1, first - (rng.randint(0, 3) if r > 0.8 else 0))
    hi = min(n + 2, last + (rng.randint(0, 3) if r > 0.85 else 0))
    out = []
    for _ in range(rng.randint(*ranges)):
        a = rng.randint(lo, hi)
        out.append((a, min(hi, a + rng.randint(0, 4))))
    return som_normal(out)


def phrase_values(rng, first, last, n):
    return {"kind": rng.randint(0, 3),
            "tags": [v for _, v in rng.sample(POS, rng.randint(0, 2))],
            "span": some_set(rng, first, last, n)}


def add_phrases(rng, db, first, last, take):
    m = first
    chunks = []
    while m <= last:
        end = min(last, m + rng.randint(0, 4))
        chunks.append((m, end))
        m = end + 1
    i = 0
    while i < len(chunks):
        ranges = [chunks[i]]
        if i + 2 < len(chunks) and rng.random() < 0.2:
            ranges.append(chunks[i + 2])   # a phrase in two parts
        if rng.random() < 0.85:
            db.types["phrase"].objects.append(Obj(next(take), ranges,
                                                  phrase_values(rng, ranges[0][0],
                                                                ranges[-1][1], last)))
        i += 1


def database_mql(db):
    out = []
    for name, constants in db.enums.items():
        out.append("CREATE ENUMERATION %s = { %s } GO\n" % (
            name, ", ".join("%s = %d" % c for c in constants)))
    kinds = {0: "WITH MULTIPLE RANGE OBJECTS", 1: "WITH SINGLE RANGE OBJECTS",
             2: "WITH SINGLE MONAD OBJECTS"}
    for name, som in db.monad_sets.items():
        out.append("CREATE MONAD SET %s WITH MONADS = %s GO\n" % (name, som_mql(som)))
    for t in db.types.values():
        features = "".join(" %s : %s;" % (f, type_mql(ftype)) for f, ftype in t.features.items())
        out.append("CREATE OBJECT TYPE %s [%s%s ] GO\n" % (kinds[t.range_type], t.name,
                                                          features))
    for t in db.types.values():
        out.append("CREATE OBJECTS WITH OBJECT TYPE [%s]\n" % t.name)
        for o in t.objects:
            monads = ", ".join("%d" % a if a == b else "%d-%d" % (a, b) for a, b in o.monads)
            # An empty set is the default, written by leaving it out.
            values = "".join(" %s := %s;" % (f, value_mql(db, t.features[f], v))
                             for f, v in o.values.items()
                             if not (t.features[f] == "som" and not v))
            out.append("CREATE OBJECT FROM MONADS = { %s } WITH ID_D = %d [%s ]\n" % (
                monads, o.id_d, values))
        out.append("GO\n")
    return "".join(out)


def type_mql(ftype):
    if ftype.startswith("list_"):
        return "LIST OF " + type_mql(ftype[len("list_"):])
    return {"integer": "INTEGER", "string": "STRING", "id_d": "ID_D",
            "som": "SET OF MONADS"}.get(ftype, ftype)


def som_mql(som):
    return "{ %s }" % ", ".join("%d" % a if a == b else "%d-%d" % (a, b) for a, b in som)


def value_mql(db, ftype, v):
    if ftype in ("integer", "id_d"):
        return str(v)
    if ftype == "string":
        return '"%s"' % v
    if ftype == "som":
        return som_mql(v)
    if ftype.startswith("list_"):
        item = ftype[len("list_"):]
        return "(%s)" % ", ".join(value_mql(db, item, x) for x in v)
    return db.enum_name(ftype, v)


# ---------------------------------------------------------------------------
# Queries.

class Query:
    """One query with the clauses around its blocks."""
    def __init__(self, blocks, in_set=None, in_name=None, max_range=None, flat=None):
        self.blocks = blocks
        self.in_set = in_set        # list of ranges, or None for all monads
        self.in_name = in_name      # a stored monad set's name instead of in_set
        self.max_range = max_range  # WITH MAX RANGE n MONADS, or None
        self.flat = flat            # None, or the types of RETURNING FLAT SHEAF ON (may be [])
        self.new = False            # uses a construct the first reference left out


class QueryMaker:
    def __init__(self, rng, db):
        self.rng = rng
        self.db = db
        self.refs = 0
        self.new = False
        self.reach = False

    def whole_query(self):
        rng = self.rng
        self.new = False
        # Now and then a query of the last monads whose IN set reaches past
        # them, its blocks mostly on named sets or overlapping their context.
        self.reach = rng.random() < 0.2
        in_set, in_name = self.in_set(), None
        if rng.random() < 0.1 and not self.reach:
            in_name = rng.choice(list(self.db.monad_sets))
            in_set = None
            self.new = True
        if rng.random() < 0.2:
            blocks = self.shaped()
            in_set, in_name = self.shaped_in_set(), None
        elif rng.random() < 0.1:
            self.refs = 0
            self.new = True
            blocks = Blocks(None, unordered=[self.unordered_member()
                                             for _ in range(rng.randint(1, 3))])
        elif self.reach and rng.random() < 0.6:
            blocks = self.own_beside_named()
            in_set = self.gap_over_the_end()
        else:
            blocks = self.query()
            if rng.random() < 0.12:
                i = rng.randint(0, 3)
                blocks.using_range = (i, i + rng.randint(0, 4))
                self.new = True
        if in_set is None and in_name is None and set(monad_set_names(blocks)) - {"monads"}:
            # Without an IN set such a query would search every monad there is.
            while in_set is None:
                in_set = self.in_set()
        max_range = None
        if rng.random() < 0.1:
            max_range = rng.randint(1, 12)
            self.new = True
        flat = None
        if rng.random() < 0.12:
            flat = rng.sample(list(self.db.types), rng.randint(0, 2))
            self.new = True
        tame_named_overlaps(blocks)
        q = Query(blocks, in_set, in_name, max_range, flat)
        q.new = self.new
        return q

    def own_beside_named(self):
        """An object block on its own monads measured against the universe,
        OR a sequence that begins on a named set. The query names a set, so
        its IN set (one with a gap over the last monad) is read as written;
        objects on their own monads meet U only up to where the IN set cut
        at the last monad ends, not in that gap."""
        self.refs = 0
        self.new = True
        rng = self.rng
        own = self.obj(rng.choice(["word", "word", "word", "phrase", "clause"]), 2, [], True,
                       True, False, can_declare=False)
        own.msr = (rng.choice([OVERLAP, OVERLAP, OVERLAP, STARTS_IN]), "monads", True)
        if rng.random() < 0.7:
            # Mostly any object will do: those in the IN set's gaps show.
            own.cons = None
        otype = rng.choice(["word", "phrase", "clause"])
        alone = rng.random() < 0.5
        named = self.obj(otype, 2, [], True, alone, False, can_declare=False)
        named.msr = (rng.choice([PART_OF, STARTS_IN]), "span", rng.random() < 0.4)
        alt = Seq([Item(named)])
        if not alone:
            rest = self.seq(None, 1, [], False, True, barrier=True)
            alt = Seq(alt.items + rest.items, [rng.random() < 0.25] + rest.adjacent)
        alts = [Seq([Item(own)]), alt]
        rng.shuffle(alts)
        return Blocks(BlockString(alts))

    def shaped(self):
        """A query where parts that match no monad (NOTEXIST, an optional
        gap, none of a repetition, brackets of them) head sequences and
        brackets or follow a power block with a BETWEEN range, at the top or
        inside an object (often one on a named set that may reach past the
        last monad), before objects that begin where the IN set has no
        monads."""
        rng = self.rng
        self.refs = 0
        self.new = True
        self.reach = rng.random() < 0.5
        context = None
        outer = None
        if rng.random() < 0.35:
            otype = rng.choice(["clause", "phrase"])
            outer = self.obj(otype, 1, [], False, False, False, can_declare=False)
            outer.retrieval = rng.choice([1, 1, 2, 0])
            if rng.random() < 0.6:
                outer.msr = (rng.choice([PART_OF, PART_OF, STARTS_IN, OVERLAP]), "span",
                             rng.random() < 0.3)
            context = otype
        r = rng.random()
        if r < 0.4:
            # X .. BETWEEN a AND b Z, perhaps with what follows Z.
            items = [Item(self.obj(self.inner_type(context), 1, [], False, False, False,
                                   can_declare=False)),
                     Item(self.between()), self.zero(context, gap_ok=False)]
            if rng.random() < 0.3:
                items.append(self.landing(context))
        elif r < 0.75:
            # Z R: heads that match no monad before what may begin anywhere.
            items = [self.zero(context, gap_ok=True), self.landing(context)]
            if rng.random() < 0.25:
                items.insert(0, self.zero(context, gap_ok=not isinstance(items[0].el, Gap)))
        else:
            # Parts that match no monad alone, or after an object.
            items = [self.zero(context, gap_ok=True)]
            if rng.random() < 0.5:
                items.insert(0, self.landing(context))
                if isinstance(items[1].el, Gap) and rng.random() < 0.5:
                    items[1] = self.zero(context, gap_ok=False)
        adjacent = [rng.random() < 0.3 for _ in items[1:]]
        for i, item in enumerate(items[1:]):
            if isinstance(item.el, Power) or isinstance(items[i].el, Power):
                adjacent[i] = False
        alts = [Seq(items, adjacent)]
        if outer is not None:
            outer.inner = Blocks(BlockString(alts))
            alts = [Seq([Item(outer)])]
            if rng.random() < 0.3:
                alts[0].items.insert(0, self.zero(None, gap_ok=True))
                alts[0].adjacent.insert(0, rng.random() < 0.5)
        if rng.random() < 0.3:
            alts.append(Seq([Item(ObjBlock("phrase", msr=(PART_OF, "span", False),
                                           cons=("cmp", "kind", "=", 9)))]))
            if rng.random() < 0.5:
                alts.reverse()
        return Blocks(BlockString(alts))

    def shaped_in_set(self):
        """An IN set with gaps, or reaching past the last monad, or both."""
        rng = self.rng
        n = self.db.all_monads()[0][1]
        r = rng.random()
        if r < 0.3:
            self.reach = True
            return self.in_set()
        if r < 0.6:
            self.reach = False
            in_set = None
            while in_set is None:
                in_set = self.in_set()
            return in_set
        first = rng.randint(max(1, n - 40), n)
        ranges = [(first, first + rng.randint(0, 6))]
        while ranges[-1][1] < n + 2:
            a = ranges[-1][1] + 2 + rng.randint(0, 2)
            ranges.append((a, a + rng.randint(0, 6)))
        return ranges

    def between(self):
        r = self.rng.random()
        if r < 0.5:
            lo = self.rng.randint(0, 3)
            return Power(lo, lo + self.rng.randint(0, 5))
        if r < 0.9:
            return Power(0, self.rng.randint(0, 6))
        return Power(0, MAX_MONAD)

    def zero(self, context, gap_ok):
        """A part that may match no monad."""
        rng = self.rng
        otype = self.inner_type(context)
        r = rng.random()
        if r < 0.2 and gap_ok:
            return Item(Gap(True, rng.choice([0, 0, 1, 2])),
                        [(0, rng.randint(1, 2))] if rng.random() < 0.2 else None)
        if r < 0.55:
            el = self.obj(otype, 1, [], False, False, True, can_declare=False)
            if rng.random() < 0.5:
                el.cons = ("cmp", "num", "=", 99) if otype == "word" else ("cmp", "kind", "=", 9)
            return Item(el)
        if r < 0.8:
            el = self.obj(otype, 1, [], False, False, False, can_declare=False)
            return Item(el, [(0, rng.randint(0, 2))])
        alts = [Seq([self.zero(context, True)]),
                Seq([self.zero(context, True) if rng.random() < 0.5 else self.landing(context)])]
        rng.shuffle(alts)
        return Item(Bracket(BlockString(alts)))

    def landing(self, context):
        """An object block whose objects may begin where the IN set or the
        object around it has no monads: on a named set, or overlapping."""
        rng = self.rng
        otype = self.inner_type(context)
        el = self.obj(otype, 1, [], False, False, False, can_declare=False)
        r = rng.random()
        if r < 0.45:
            el.msr = (rng.choice([PART_OF, PART_OF, STARTS_IN, OVERLAP]), "span",
                      rng.random() < 0.3)
        elif r < 0.65:
            el.msr = (OVERLAP, "monads", rng.random() < 0.6)
        return Item(el)

    def unordered_member(self):
        otype = self.rng.choice(["word", "phrase", "clause"])
        el = ObjBlock(otype, retrieval=self.rng.choice([1, 1, 2]), msr=self.relation(otype),
                      mark=self.mark(),
                      cons=self.constraints(otype, [], None) if self.rng.random() < 0.5 else None)
        return el

    def relation(self, otype):
        if self.reach and self.rng.random() < 0.4:
            self.new = True
            return (OVERLAP, "monads", self.rng.random() < 0.4)
        if self.rng.random() > (0.7 if self.reach else 0.4):
            return (PART_OF, "monads", False)
        self.new = True
        name = "monads"
        # Mostly the named set: a database has few clauses, and their named
        # sets would seldom be met otherwise.
        if "span" in self.db.types[otype].features and self.rng.random() < 0.7:
            name = "span"
        return (self.rng.choice([PART_OF, OVERLAP, STARTS_IN]), name, self.rng.random() < 0.4)

    def mark(self):
        if self.rng.random() > 0.12:
            return ""
        self.new = True
        return "".join("`" + self.rng.choice(["m", "k", "x1"]) for _ in range(self.rng.randint(1, 2)))

    def in_set(self):
        n = self.db.all_monads()[0][1]
        if self.reach:
            r = self.rng.random()
            if r < 0.25:
                return [(n - self.rng.randint(5, 30), n + self.rng.randint(1, 4))]
            if r < 0.5:
                # A gap past the last monad.
                start = n + 2 + self.rng.randint(0, 2)
                return [(n - self.rng.randint(5, 30), n), (start, start + self.rng.randint(0, 3))]
            return self.gap_over_the_end()
        if self.rng.random() < 0.5:
            return None
        cuts = sorted(self.rng.sample(range(3, n - 3), self.rng.randint(1, 3)))
        ranges, start = [], 1
        for c in cuts:
            if c - 1 >= start:
                ranges.append((start, c - 1))
            start = c + self.rng.randint(1, 4)
        if start <= n:
            ranges.append((start, n + self.rng.randint(0, 3)))
        return ranges

    def gap_over_the_end(self):
        """An IN set with a gap over the last monad, and a part past it: cut
        there, the set ends before the gap, and U with it."""
        n = self.db.all_monads()[0][1]
        before = n - self.rng.randint(1, 3)
        start = n + 1 + self.rng.randint(0, 2)
        return [(n - self.rng.randint(5, 30), before), (start, start + self.rng.randint(0, 3))]

    def query(self):
        self.refs = 0
        return Blocks(self.block_string(None, 3, [], True, True))

    def block_string(self, context, depth, visible, is_first, is_last):
        """context: the enclosing object type, "gap", or None at the top."""
        r = self.rng.random()
        if depth > 1 and r < 0.12:
            alts = [self.seq(context, depth - 1, list(visible), True, True, barrier=True)
                    for _ in range(self.rng.randint(2, 3))]
            return BlockString(alts)
        return BlockString([self.seq(context, depth, visible, is_first, is_last)])

    def seq(self, context, depth, visible, is_first, is_last, barrier=False):
        length = self.rng.choice([1, 1, 2, 2, 2, 3, 3, 4] if depth > 1 else [1, 1, 2])
        items, adjacent = [], []
        prev = None
        i = 0
        while i < length:
            first, last = is_first and i == 0, is_last and i == length - 1
            kind = self.pick_kind(prev, i, length, context)
            item = self.make(kind, context, depth, visible, first, last, barrier)
            if items:
                adjacent.append(self.rng.random() < 0.25)
            items.append(item)
            prev = kind
            i += 1
        return Seq(items, adjacent)

    def pick_kind(self, prev, i, length, context):
        middle = 0 < i < length - 1
        choices = ["obj"] * 6 + ["bracket"]
        if prev not in ("gap", "power"):
            choices += ["gap", "gap"]
        if middle and prev not in ("gap", "power") and prev is not None:
            choices += ["power"] * 3
        if (context is None or context == "phrase") and self.rng.random() < 0.4:
            choices += ["notexist"]
        return self.rng.choice(choices)

    def make(self, kind, context, depth, visible, first, last, barrier):
        rng = self.rng
        if kind == "power":
            r = rng.random()
            if r < 0.3:
                return Item(Power(0, MAX_MONAD))
            if r < 0.7:
                return Item(Power(0, rng.randint(0, 4)))
            lo = rng.randint(0, 3)
            return Item(Power(lo, lo + rng.randint(0, 3)))
        if kind == "gap":
            opt = rng.random() < 0.5
            inner = None
            if not opt and depth > 1 and rng.random() < 0.3:
                word = self.obj("word", 0, visible, False, False, False)
                # The objects inside a gap are read from the context's monads,
                # which leave the gap out: an OVERLAP there would miss them.
                if word.msr[0] == OVERLAP:
                    word.msr = (PART_OF,) + word.msr[1:]
                inner = Blocks(BlockString([Seq([Item(word)])]))
            item = Item(Gap(opt, rng.choice([0, 0, 1, 2]), inner))
            if opt and rng.random() < 0.1:
                item.star = self.star()
            return item
        if kind == "bracket" and depth > 1:
            # A STAR is an export barrier: what its element declares stays inside.
            star = self.star() if rng.random() < 0.4 else None
            inner_visible = visible if star is None else list(visible)
            return Item(Bracket(self.block_string(context, depth - 1, inner_visible,
                                                  first, last)), star)
        otype = self.inner_type(context)
        starred = kind == "obj" and rng.random() < 0.15
        # A STAR is an export barrier for what the element's inner blocks declare.
        el = self.obj(otype, depth, list(visible) if starred else visible, first, last,
                      kind == "notexist", can_declare=not starred and not barrier)
        return Item(el, self.star() if starred else None)

    def inner_type(self, context):
        if context in (None, "gap"):
            return self.rng.choice(["word", "word", "phrase", "clause"])
        if context == "clause":
            return self.rng.choice(["word", "phrase"])
        return self.rng.choice(["word", "word", "word", "phrase"])

    def star(self):
        r = self.rng.random()
        if r < 0.3:
            return [(0, MAX_MONAD)]
        a = self.rng.randint(0, 2)
        return [(a, a + self.rng.randint(0, 2))]

    def obj(self, otype, depth, visible, first, last, notexist, can_declare=True):
        rng = self.rng
        ref = None
        if can_declare and not notexist and rng.random() < 0.35:
            self.refs += 1
            ref = "r%d" % self.refs
        firstlast = 3
        if rng.random() < 0.15:
            options = [f for f, ok in ((0, first), (1, last), (2, first and last)) if ok]
            if options:
                firstlast = rng.choice(options)
        cons = self.constraints(otype, visible, ref) if rng.random() < 0.5 else None
        get = []
        if rng.random() < 0.4:
            names = list(self.db.types[otype].features)
            get = rng.sample(names, rng.randint(1, len(names)))
        if any(self.db.types[otype].features[f] not in ("integer", "string", "pos_t")
               for f in get):
            self.new = True
        el = ObjBlock(otype, ref=ref, retrieval=rng.choice([1, 1, 1, 0, 2]), firstlast=firstlast,
                      cons=cons, get=get, notexist=notexist, msr=self.relation(otype),
                      mark=self.mark())
        if ref:
            visible.append((ref, otype))
        inner_visible = visible if not notexist else list(visible)
        if otype != "word" and depth > 1 and rng.random() < 0.5:
            el.inner = Blocks(self.block_string(otype, depth - 1, inner_visible, True, True))
            if rng.random() < 0.08:
                i = rng.randint(0, 2)
                el.inner.using_range = (i, i + rng.randint(0, 3))
                self.new = True
        return el

    def constraints(self, otype, visible, own_ref):
        tree = self.comparison(otype, visible, own_ref)
        for _ in range(self.rng.choice([0, 0, 1, 2])):
            other = self.comparison(otype, visible, own_ref)
            r = self.rng.random()
            if r < 0.4:
                tree = ("and", tree, other)
            elif r < 0.8:
                tree = ("or", tree, other)
            else:
                tree = ("and", tree, ("not", ("paren", other)))
        return tree

    def comparison(self, otype, visible, own_ref):
        rng = self.rng
        features = self.db.types[otype].features
        refs = list(visible)
        if own_ref:
            refs.append((own_ref, otype))
        plain = ("integer", "string", "pos_t")
        if refs and rng.random() < 0.3:
            ref, rtype = rng.choice(refs)
            pairs = [(f, g) for f in features for g in self.db.types[rtype].features
                     if features[f] == self.db.types[rtype].features[g] and features[f] in plain]
            if pairs:
                f, g = rng.choice(pairs)
                op = "=" if features[f] not in ("integer",) else rng.choice(["=", "<>", "<"])
                return ("cmp", f, op, ("ref", ref, g))
        f = rng.choice([g for g in features if features[g] != "som"])
        ftype = features[f]
        if ftype == "list_pos_t":
            self.new = True
            return ("cmp", f, "HAS", ("enum", rng.choice(POS)[0]))
        if ftype.startswith("list_"):
            self.new = True
            return ("cmp", f, "HAS", rng.randint(0, 8))
        if ftype == "id_d":
            self.new = True
            return ("cmp", f, rng.choice(["=", "<>", "<", ">="]), rng.randint(0, 40))
        if ftype == "integer":
            if rng.random() < 0.2:
                return ("cmp", f, "IN", ("ints", rng.sample(range(0, 6), rng.randint(1, 3))))
            top = 5 if f == "num" else 3
            return ("cmp", f, rng.choice(["=", "<>", "<", ">", "<=", ">="]), rng.randint(0, top))
        if ftype == "string":
            r = rng.random()
            if r < 0.4:
                return ("cmp", f, rng.choice(["~", "!~"]),
                        rng.choice(["^a", "s$", "u", "^[lr]", "e.*t"]))
            return ("cmp", f, rng.choice(["=", "<>", "<"]), rng.choice(SURFACES))
        if rng.random() < 0.25:
            return ("cmp", f, "IN", ("enums", [c for c, _ in rng.sample(POS, 2)]))
        return ("cmp", f, rng.choice(["=", "=", "<>"]), ("enum", rng.choice(POS)[0]))


def tame_named_overlaps(blocks):
    """OVERLAP on a named set starts from monad 1 and reaches to the largest
    monad there can be. A NOTEXIST block would then be tried at every one of
    those monads, in the engine as in the reference: such blocks get PART_OF
    instead. (The first block of an OR alternative adds only the monads
    where its objects begin to the alternatives' united starts.)"""
    if blocks.bs is None:
        return
    for seq in blocks.bs.alts:
        for item in seq.items:
            tame_element(item.el)


def tame_element(el):
    if isinstance(el, Bracket):
        tame_named_overlaps(Blocks(el.bs))
    elif isinstance(el, ObjBlock):
        op, name, universe = el.msr
        if op == OVERLAP and name != "monads" and el.notexist:
            el.msr = (PART_OF, name, universe)
        if el.inner:
            tame_named_overlaps(el.inner)
    elif isinstance(el, Gap) and el.inner:
        tame_named_overlaps(el.inner)


# ---------------------------------------------------------------------------
# Queries made from a query, whose answers must relate to its answer whatever
# the right answer is.

def never_alternative(rng, q):
    """An alternative that finds nothing: a word with num 99, or (when the
    query has an IN set, since naming a set leaves it uncut) a phrase on its
    named set with kind 9."""
    if (q.in_set is not None or q.in_name is not None) and rng.random() < 0.3:
        el = ObjBlock("phrase", msr=(PART_OF, "span", False), cons=("cmp", "kind", "=", 9))
    else:
        el = ObjBlock("word", cons=("cmp", "num", "=", 99))
    return Seq([Item(el)])


def plain(q):
    """The query with its blocks unchanged, the normal sheaf, no RANGE."""
    out = copy.deepcopy(q)
    out.flat = None
    if out.blocks.bs is not None:
        out.blocks.using_range = None
    return out


def with_alternatives(q, alts):
    """The query's block string with alternatives after its own."""
    out = copy.deepcopy(q)
    out.blocks.bs.alts += copy.deepcopy(alts)
    return out


def alone(q, alts):
    """The plain query asking only the given alternatives."""
    out = plain(q)
    out.blocks.bs.alts = copy.deepcopy(alts)
    return out


def with_never_in_bracket(rng, q, never):
    """The query with one element E, somewhere inside, written [E OR never]
    (or [never OR E]); None when no element can be so written without
    changing what it means: a power block, an element declaring a reference
    (an OR keeps it inside). A gap block so written is joined to its
    neighbours by "!", as no implicit gap stood beside it."""
    out = copy.deepcopy(q)
    slots = [(seq, i) for seq in sequences(out.blocks) for i, item in enumerate(seq.items)
             if not isinstance(item.el, Power) and not declares(item.el)]
    if not slots:
        return None
    seq, i = rng.choice(slots)
    alts = [Seq([seq.items[i]]), copy.deepcopy(never)]
    if rng.random() < 0.3:
        alts.reverse()
    if isinstance(seq.items[i].el, Gap):
        if i > 0:
            seq.adjacent[i - 1] = True
        if i < len(seq.items) - 1:
            seq.adjacent[i] = True
    seq.items[i] = Item(Bracket(BlockString(alts)))
    return out


def places(blocks, under_star=False):
    """(sequence, index, whether a STAR lies around it) of every element
    whose part of the answer grows as it finds more: not inside NOTEXIST
    blocks nor blocks with RANGE."""
    if blocks.bs is None or blocks.using_range is not None:
        return
    yield from bs_places(blocks.bs, under_star)


def bs_places(bs, under_star):
    for seq in bs.alts:
        for i, item in enumerate(seq.items):
            yield seq, i, under_star
            el, starred = item.el, under_star or item.star is not None
            if isinstance(el, Bracket):
                yield from bs_places(el.bs, starred)
            elif isinstance(el, (ObjBlock, Gap)) and el.inner is not None:
                if not getattr(el, "notexist", False):
                    yield from places(el.inner, starred)


def nth_place(q, n):
    """A copy of the plain query and its n-th place."""
    out = plain(q)
    return out, list(places(out.blocks))[n]


def brackets_alone(rng, q):
    """For a bracket [A OR B ...] somewhere in the query (no STAR on or
    around it): the query, then the query with [A OR never] in its place,
    with [B OR never] ...; None when there is none. (An alternative that
    finds nothing changes no answer; with it each alternative stays where
    FIRST and LAST may stand, as in a bracket of alternatives.)"""
    if q.blocks.bs is None:
        return None
    found = [n for n, (seq, i, starred) in enumerate(places(plain(q).blocks))
             if not starred and seq.items[i].star is None and isinstance(seq.items[i].el, Bracket)
             and len(seq.items[i].el.bs.alts) > 1]
    if not found:
        return None
    n = rng.choice(found)
    whole, (seq, i, _) = nth_place(q, n)
    out = [whole]
    for k in range(len(seq.items[i].el.bs.alts)):
        one, (seq1, i1, _) = nth_place(q, n)
        bs = seq1.items[i1].el.bs
        bs.alts = [bs.alts[k], Seq([Item(ObjBlock("word", cons=("cmp", "num", "=", 99)))])]
        out.append(one)
    return out


def power_ranges(rng, q):
    """For a power block somewhere in the query: the query with a narrower
    range in its place and the query itself, or the query and one with a
    wider range; None when there is none."""
    if q.blocks.bs is None:
        return None
    found = [n for n, (seq, i, _) in enumerate(places(plain(q).blocks))
             if isinstance(seq.items[i].el, Power)]
    if not found:
        return None
    n = rng.choice(found)
    given, (seq, i, _) = nth_place(q, n)
    other, (seq2, _, _) = nth_place(q, n)
    pw = seq.items[i].el
    if rng.random() < 0.5:
        hi = pw.hi if pw.hi < MAX_MONAD else pw.lo + rng.randint(0, 6)
        lo = rng.randint(pw.lo, hi)
        seq2.items[i] = Item(Power(lo, rng.randint(lo, hi)))
        return other, given
    lo = max(0, pw.lo - rng.randint(0, 2))
    hi = MAX_MONAD if pw.hi == MAX_MONAD or rng.random() < 0.2 else pw.hi + rng.randint(0, 3)
    seq2.items[i] = Item(Power(lo, hi))
    return given, other


def head_matching_nothing(rng, q):
    """For a sequence somewhere in the query (its first element no FIRST
    block): the query, and the query with a part that matches no monad put
    before that sequence, joined to it by "!": NOTEXIST of what is absent or
    none of a repetition. None when there is no such sequence."""
    if q.blocks.bs is None:
        return None
    found = [n for n, (seq, i, _) in enumerate(places(plain(q).blocks))
             if i == 0 and not begins_with_first(seq.items[0])]
    if not found:
        return None
    n = rng.choice(found)
    given, _ = nth_place(q, n)
    other, (seq, _, _) = nth_place(q, n)
    never = ObjBlock("word", cons=("cmp", "num", "=", 99))
    if rng.random() < 0.5:
        never.notexist, never.retrieval = True, 0
        head = Item(never)
    else:
        head = Item(never, star=[(0, rng.randint(0, 2))])
    # A NOTEXIST heading the sequence alone searches all of its context;
    # after the new head only from where it stands, so finds no less.
    how = "within" if begins_with_notexist(seq.items[0]) else "equal"
    seq.items.insert(0, head)
    seq.adjacent.insert(0, True)
    return given, other, how


def begins_with_first(item):
    if isinstance(item.el, ObjBlock):
        return item.el.firstlast in (0, 2)
    return isinstance(item.el, Bracket) and any(
        begins_with_first(seq.items[0]) for seq in item.el.bs.alts)


def joined_by_power(rng, q):
    """Two neighbouring elements X Y (or X ! Y) somewhere in the query:
    the query with them adjacent (X ! Y) and the one with a power block
    between them (X .. Y, with or without a limit; WITH MAX RANGE still
    admits a distance of 0). None when there are no such two outside
    NOTEXIST blocks and blocks with RANGE, whose answers may shrink as a
    part of them finds more."""
    out = plain(q)
    if out.blocks.bs is None:
        return None
    slots = [(seq, i) for seq in sequences(out.blocks, growing=True)
             for i in range(len(seq.items) - 1)
             if not any(isinstance(item.el, (Gap, Power)) for item in seq.items[i:i + 2])]
    if not slots:
        return None
    seq, i = rng.choice(slots)
    seq.adjacent[i] = True
    adjacent = copy.deepcopy(out)
    limit = rng.choice([0, 0, 1, 2, 3, MAX_MONAD])
    seq.items.insert(i + 1, Item(Power(0, limit)))
    seq.adjacent[i:i + 1] = [False, False]
    return adjacent, out


def sequences(blocks, growing=False):
    """Every sequence of the query tree. With growing, only those where more
    matches of a part give more answers of the whole."""
    if blocks.bs is None or (growing and blocks.using_range is not None):
        return
    yield from bs_sequences(blocks.bs, growing)


def bs_sequences(bs, growing):
    for seq in bs.alts:
        yield seq
        for item in seq.items:
            el = item.el
            if isinstance(el, Bracket):
                yield from bs_sequences(el.bs, growing)
            elif isinstance(el, (ObjBlock, Gap)) and el.inner is not None:
                if not (growing and getattr(el, "notexist", False)):
                    yield from sequences(el.inner, growing)


def declares(el):
    if isinstance(el, ObjBlock) and el.ref:
        return True
    inner = el.inner if isinstance(el, (ObjBlock, Gap)) else None
    if isinstance(el, Bracket):
        inner = Blocks(el.bs)
    return inner is not None and any(
        declares(item.el) for seq in sequences(inner) for item in seq.items)


def begins_with_notexist(item):
    if isinstance(item.el, ObjBlock):
        return item.el.notexist
    return isinstance(item.el, Bracket) and any(
        begins_with_notexist(seq.items[0]) for seq in item.el.bs.alts)


def renamed_references(blocks, prefix):
    """The blocks with their reference names given another prefix, so that
    they can stand beside a query that names its own r1, r2, ..."""
    out = copy.deepcopy(blocks)
    for seq in sequences(out):
        for item in seq.items:
            if isinstance(item.el, ObjBlock):
                if item.el.ref:
                    item.el.ref = prefix + item.el.ref
                item.el.cons = renamed_usages(item.el.cons, prefix)
    return out


def renamed_usages(cons, prefix):
    if cons is None:
        return None
    if cons[0] == "cmp":
        v = cons[3]
        if isinstance(v, tuple) and v[0] == "ref":
            return cons[:3] + (("ref", prefix + v[1], v[2]),)
        return cons
    return (cons[0],) + tuple(renamed_usages(c, prefix) for c in cons[1:])


# ---------------------------------------------------------------------------
# MQL text of a query.

def query_mql(q):
    head = "SELECT ALL OBJECTS"
    if q.in_name is not None:
        head += " IN " + q.in_name
    elif q.in_set is not None:
        head += " IN { %s }" % ", ".join("%d-%d" % r for r in q.in_set)
    if q.max_range is not None:
        head += " WITH MAX RANGE %d MONADS" % q.max_range
    if q.flat is not None:
        head += " RETURNING FLAT SHEAF"
        if q.flat:
            head += " ON " + ", ".join(q.flat)
    return head + " WHERE\n" + blocks_mql(q.blocks) + "\nGO\n"


def blocks_mql(blocks):
    text = ""
    if blocks.using_range is not None:
        text = "RANGE(%d, %d) " % blocks.using_range
    if blocks.bs is None:
        return text + "[UNORDEREDGROUP %s]" % " ".join(el_mql(el) for el in blocks.unordered)
    return text + bs_mql(blocks.bs)


def bs_mql(bs):
    return " OR ".join(seq_mql(seq) for seq in bs.alts)


def seq_mql(seq):
    out = item_mql(seq.items[0])
    for item, adjacent in zip(seq.items[1:], seq.adjacent):
        out += (" ! " if adjacent else " ") + item_mql(item)
    return out


def item_mql(item):
    text = el_mql(item.el)
    if item.star is not None:
        text += "*"
        if item.star != [(0, MAX_MONAD)]:
            text += "{%s}" % ", ".join("%d" % a if a == b else "%d-%d" % (a, b)
                                       for a, b in item.star)
    return text


RETRIEVAL = {0: " NORETRIEVE", 1: "", 2: " FOCUS"}
RELATION = {PART_OF: "PART_OF", OVERLAP: "OVERLAP", STARTS_IN: "STARTS_IN"}
FIRSTLAST = {0: " FIRST", 1: " LAST", 2: " FIRST AND LAST", 3: ""}


def el_mql(el):
    if isinstance(el, Power):
        if el.hi == MAX_MONAD and el.lo == 0:
            return ".."
        if el.lo == 0:
            return ".. <= %d" % el.hi
        return ".. BETWEEN %d AND %d" % (el.lo, el.hi)
    if isinstance(el, Gap):
        retrieval = {0: "", 1: " RETRIEVE", 2: " FOCUS"}[el.retrieval]
        inner = " " + blocks_mql(el.inner) if el.inner else ""
        return "[%s%s%s]" % ("gap?" if el.opt else "gap", retrieval, inner)
    if isinstance(el, Bracket):
        return "[" + bs_mql(el.bs) + "]"
    text = "NOTEXIST [" if el.notexist else "["
    text += el.otype + el.mark
    if el.ref:
        text += " AS " + el.ref
    text += "" if el.notexist else RETRIEVAL[el.retrieval]
    text += FIRSTLAST[el.firstlast]
    op, name, universe = el.msr
    if (op, name, universe) != (PART_OF, "monads", False) or self_written(el):
        where = "UNIVERSE" if universe else "SUBSTRATE"
        text += " %s(%s)" % (RELATION[op], where if name == "monads" else name + ", " + where)
    if el.cons:
        text += " " + cons_mql(el.cons)
    if el.get:
        text += " GET " + ", ".join(el.get)
    if el.inner:
        text += " " + blocks_mql(el.inner)
    return text + "]"


def self_written(el):
    """The default clause is sometimes written out, as a check of the parser."""
    return el.mark.endswith("k")


def cons_mql(c):
    if c[0] in ("and", "or"):
        return "(%s) %s (%s)" % (cons_mql(c[1]), c[0].upper(), cons_mql(c[2]))
    if c[0] == "not":
        return "NOT (%s)" % cons_mql(c[1])
    if c[0] == "paren":
        return "(%s)" % cons_mql(c[1])
    return factor_mql(c)


def factor_mql(c):
    _, f, op, v = c
    if isinstance(v, tuple):
        if v[0] == "enum":
            text = v[1]
        elif v[0] == "ref":
            text = "%s.%s" % (v[1], v[2])
        else:
            text = "(%s)" % ", ".join(str(x) for x in v[1])
    elif isinstance(v, str):
        text = '"%s"' % v
    else:
        text = str(v)
    return "%s %s %s" % (f, op, text)
