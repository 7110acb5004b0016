"""Random small databases and random topographic queries, with their MQL text.

The queries stay within what the reference evaluator models: sequences of
object blocks with feature constraints, gap and optional gap blocks, power
blocks with and without limits, OR, STAR with and without monad sets, inner
blocks, NOTEXIST, FIRST/LAST and object references. Every query passes the
engine's checks: power blocks only between two elements, no two gap blocks
or power blocks side by side, FIRST/LAST only where they are allowed, object
references only where they are visible and of a matching type.
"""

import random

from reference import (Blocks, BlockString, Bracket, Database, Gap, Item, MAX_MONAD, Obj,
                       ObjBlock, ObjType, Power, Seq)

SURFACES = ["amo", "amas", "amat", "rex", "regis", "lux", "lucis", "et", "in", "bellum",
            "belli", "puer", "puella", "videt", "venit", "ad", "urbem", "aqua"]
POS = [("noun", 1), ("verb", 2), ("adj", 3), ("adv", 4)]


# ---------------------------------------------------------------------------
# Databases.

def make_database(rng):
    db = Database()
    db.enums["pos_t"] = list(POS)
    db.types["word"] = ObjType("word", 2, {"surface": "string", "pos": "pos_t",
                                          "num": "integer"})
    db.types["phrase"] = ObjType("phrase", 0, {"kind": "integer"})
    db.types["clause"] = ObjType("clause", 1, {"kind": "integer"})
    n = rng.randint(120, 300)
    ids = rng.sample(range(1, 20 * n), 3 * n)
    take = iter(ids)
    for m in range(1, n + 1):
        db.types["word"].objects.append(Obj(next(take), [(m, m)], {
            "surface": rng.choice(SURFACES), "pos": rng.choice(POS)[1],
            "num": rng.randint(0, 5)}))
    m = 1
    while m <= n:
        length = rng.randint(4, 18)
        end = min(n, m + length - 1)
        db.types["clause"].objects.append(Obj(next(take), [(m, end)],
                                              {"kind": rng.randint(0, 2)}))
        add_phrases(rng, db, m, end, take)
        m = end + 1 + (1 if rng.random() < 0.2 else 0)
    for _ in range(rng.randint(0, 4)):
        # Phrases that cross clause boundaries, and a second phrase at a start.
        a = rng.randint(1, n)
        b = min(n, a + rng.randint(0, 6))
        db.types["phrase"].objects.append(Obj(next(take), [(a, b)],
                                              {"kind": rng.randint(0, 3)}))
    return db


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
                                                  {"kind": rng.randint(0, 3)}))
        i += 1


def database_mql(db):
    out = []
    for name, constants in db.enums.items():
        out.append("CREATE ENUMERATION %s = { %s } GO\n" % (
            name, ", ".join("%s = %d" % c for c in constants)))
    kinds = {0: "WITH MULTIPLE RANGE OBJECTS", 1: "WITH SINGLE RANGE OBJECTS",
             2: "WITH SINGLE MONAD OBJECTS"}
    for t in db.types.values():
        features = "".join(" %s : %s;" % (f, ftype.upper() if ftype in ("integer", "string")
                                          else ftype) for f, ftype in t.features.items())
        out.append("CREATE OBJECT TYPE %s [%s%s ] GO\n" % (kinds[t.range_type], t.name,
                                                          features))
    for t in db.types.values():
        out.append("CREATE OBJECTS WITH OBJECT TYPE [%s]\n" % t.name)
        for o in t.objects:
            monads = ", ".join("%d" % a if a == b else "%d-%d" % (a, b) for a, b in o.monads)
            values = "".join(" %s := %s;" % (f, value_mql(db, t.features[f], v))
                             for f, v in o.values.items())
            out.append("CREATE OBJECT FROM MONADS = { %s } WITH ID_D = %d [%s ]\n" % (
                monads, o.id_d, values))
        out.append("GO\n")
    return "".join(out)


def value_mql(db, ftype, v):
    if ftype == "integer":
        return str(v)
    if ftype == "string":
        return '"%s"' % v
    return db.enum_name(ftype, v)


# ---------------------------------------------------------------------------
# Queries.

class QueryMaker:
    def __init__(self, rng, db):
        self.rng = rng
        self.db = db
        self.refs = 0

    def in_set(self):
        n = self.db.all_monads()[0][1]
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
                inner = Blocks(BlockString([Seq([Item(self.obj("word", 0, visible, False,
                                                                False, False))])]))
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
        el = ObjBlock(otype, ref=ref, retrieval=rng.choice([1, 1, 1, 0, 2]), firstlast=firstlast,
                      cons=cons, get=get, notexist=notexist)
        if ref:
            visible.append((ref, otype))
        inner_visible = visible if not notexist else list(visible)
        if otype != "word" and depth > 1 and rng.random() < 0.5:
            el.inner = Blocks(self.block_string(otype, depth - 1, inner_visible, True, True))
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
        if refs and rng.random() < 0.3:
            ref, rtype = rng.choice(refs)
            pairs = [(f, g) for f in features for g in self.db.types[rtype].features
                     if features[f] == self.db.types[rtype].features[g]]
            if pairs:
                f, g = rng.choice(pairs)
                op = "=" if features[f] not in ("integer",) else rng.choice(["=", "<>", "<"])
                return ("cmp", f, op, ("ref", ref, g))
        f = rng.choice(list(features))
        ftype = features[f]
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


# ---------------------------------------------------------------------------
# MQL text of a query.

def query_mql(in_set, blocks):
    head = "SELECT ALL OBJECTS"
    if in_set is not None:
        head += " IN { %s }" % ", ".join("%d-%d" % r for r in in_set)
    return head + " WHERE\n" + blocks_mql(blocks) + "\nGO\n"


def blocks_mql(blocks):
    return bs_mql(blocks.bs)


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
    text += el.otype
    if el.ref:
        text += " AS " + el.ref
    text += "" if el.notexist else RETRIEVAL[el.retrieval]
    text += FIRSTLAST[el.firstlast]
    if el.cons:
        text += " " + cons_mql(el.cons)
    if el.get:
        text += " GET " + ", ".join(el.get)
    if el.inner:
        text += " " + blocks_mql(el.inner)
    return text + "]"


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
