"""A plain reference evaluator of topographic queries, for the differential test.

It answers a query by brute force over a database held in Python lists: no
object stores, no aggregate queries, no pre-queries, no skip lists. Every
object block looks at every object of its type; a string of blocks is tried
at every monad where a straw of it may stand, not where an iterator says.

What it models of the engine's behaviour, all of it observable in results:

- the universe U and substrate Su (top level: the IN set cut to the
  database's monads, or as written in a query that names a set, U from its
  first to its last monad; inside an object: its range and its own monads;
  inside a gap: the gap's monads);
- the composite forms by expansion, from nothing of the engine: a bracket
  is the union of its sequence with each alternative put in its place
  (so A OR B answers A's answers and B's, at every head, inside blocks,
  after a power block); a power block the union over each distance it
  admits, the monads it skips lying in U (each distance its own straw); a
  repetition the union over each count;
- where a straw stands: every monad where it may is tried (each monad of
  U, and where objects of OVERLAP blocks begin before U); an object block
  begins where its objects begin, a gap block where a gap of Su begins;
  a part that matches no monad (a NOTEXIST block, an optional gap that
  finds no gap, none of a repetition) takes no monad and stands where the
  part after it begins; with nothing after it, right after the part
  before it (after a power block, that many monads later); with nothing
  before or after it, at the first monad of its substrate; in the last
  two cases not past one monad after the substrate's end (the IN set cut
  at the database's last monad; an object's own monads, also a named set
  past the last monad; a gap's monads);
- the implicit optional gap between two elements not joined by "!" in a
  context whose objects may have gaps (the top level and objects with
  multiple ranges), which lies between their monads: after an element that
  took no monad it is not looked for;
- whole gaps only; NIL entries where an element consumes no monad; the
  retrieval filter; failed versus empty sheaves;
- STAR: zero repetitions first, then one, two, ...; a repetition from the
  second on must end later than the straw it grew from (otherwise it matched
  no monad and is dropped), which ends a STAR over an element that can match
  without consuming monads;
- NOTEXIST (first in its blocks: anywhere in U; else from its start monad on);
- FIRST/LAST against the substrate;
- a substrate reaching past the database's last monad (the IN set of a query
  that names a set, a named set) read as cut there wherever no object on
  its own monads lies: LAST of such objects, the universe they are measured
  against (from its first monad to the cut set's last), gaps, and the end
  parts that match no monad may stand at; the cut never fills a gap;
- object references: the own or an enclosing block's candidate object, or an
  object matched for the referenced block earlier in the straw being built
  (looking into inner sheaves), the constraint holding for at least one
  choice of such objects; objects of one straw are chosen together, so two
  references into an inner sheaf read objects of one of its straws;
- the features each block retrieves: its GET list, then each feature named by
  an object reference usage of it that the list lacks, in the order the
  usages are written;
- monad set relation clauses (PART_OF, OVERLAP, STARTS_IN against the
  substrate or the universe, on the objects' own monads or on a named
  set-of-monads feature, read whole for every range type): where the
  block's candidates may begin, and which hold; an object whose named set is
  empty satisfies none;
- RANGE(i, j) on a block string, unordered groups, WITH MAX RANGE, an IN
  set given by a stored monad set's name;
- list, id_d and set-of-monads features (values, GET and HAS), marks, and
  the flat sheaf (RETURNING FLAT SHEAF, with or without ON).

The result is written in the engine's console form, so that the two can be
compared as text.
"""

import bisect
import re

MAX_MONAD = 2100000000


# ---------------------------------------------------------------------------
# Monad sets: sorted lists of disjoint, non-adjacent (first, last) ranges.

def som_normal(ranges):
    out = []
    for a, b in sorted(ranges):
        if out and a <= out[-1][1] + 1:
            out[-1] = (out[-1][0], max(out[-1][1], b))
        else:
            out.append((a, b))
    return out


def som_contains(som, m):
    return any(a <= m <= b for a, b in som)


def som_part_of(inner, outer):
    return all(any(oa <= a and b <= ob for oa, ob in outer) for a, b in inner)


def som_from(som, m):
    """The set without its monads below m."""
    return [(max(a, m), b) for a, b in som if b >= m]


def som_gaps(som):
    return [(som[i][1] + 1, som[i + 1][0] - 1) for i in range(len(som) - 1)]


def som_intersect(x, y):
    out = []
    for a, b in x:
        for c, d in y:
            lo, hi = max(a, c), min(b, d)
            if lo <= hi:
                out.append((lo, hi))
    return som_normal(out)


def som_monads(som, lowest=None):
    for a, b in som:
        for m in range(a if lowest is None else max(a, lowest), b + 1):
            yield m


def som_text(som):
    parts = ["%d" % a if a == b else "%d-%d" % (a, b) for a, b in som]
    return " { " + ", ".join(parts) + " } "


# ---------------------------------------------------------------------------
# The database.

class Obj:
    def __init__(self, id_d, monads, values):
        self.id_d = id_d
        self.monads = som_normal(monads)
        self.first = self.monads[0][0]
        self.last = self.monads[-1][1]
        self.values = values  # feature name -> int or str (enumerations by value)


class ObjType:
    def __init__(self, name, range_type, features):
        self.name = name
        self.range_type = range_type  # 0 multiple ranges, 1 single range, 2 single monad
        # feature name -> "integer", "string", "id_d", "som", "list_integer",
        # "list_id_d", an enum name, or "list_" + an enum name
        self.features = features
        self.objects = []

    def largest_length(self):
        return max([o.last - o.first + 1 for o in self.objects] or [1])


class Database:
    def __init__(self):
        self.enums = {}   # name -> list of (constant, value)
        self.types = {}   # name -> ObjType
        self.monad_sets = {}  # name -> monad set

    def all_monads(self):
        firsts = [o.first for t in self.types.values() for o in t.objects]
        lasts = [o.last for t in self.types.values() for o in t.objects]
        return [(min(firsts), max(lasts))] if firsts else []

    def enum_value(self, enum, constant):
        return dict(self.enums[enum])[constant]

    def enum_name(self, enum, value):
        for c, v in self.enums[enum]:
            if v == value:
                return c
        raise KeyError(value)


# ---------------------------------------------------------------------------
# The query tree.

class Blocks:
    def __init__(self, bs, using_range=None, unordered=None):
        self.bs = bs                    # BlockString, or None for an unordered group
        self.using_range = using_range  # (i, j) of RANGE(i, j), or None
        self.unordered = unordered      # list of ObjBlock, as written


class BlockString:
    def __init__(self, alts):
        self.alts = alts  # list of Seq


class Seq:
    """A sequence of Items; item i is joined to item i+1 by "!" when adjacent[i]."""
    def __init__(self, items, adjacent=None):
        self.items = items
        self.adjacent = adjacent or [False] * (len(items) - 1)


class Item:
    def __init__(self, el, star=None):
        self.el = el        # ObjBlock, Gap, Power or Bracket
        self.star = star    # None, or a list of ranges


class Bracket:
    def __init__(self, bs):
        self.bs = bs


class Gap:
    def __init__(self, opt, retrieval=0, inner=None, implicit=False):
        self.opt = opt
        self.retrieval = retrieval
        self.inner = inner
        self.implicit = implicit
        self.kept = False


class Power:
    def __init__(self, lo, hi):
        self.lo = lo
        self.hi = hi


PART_OF, OVERLAP, STARTS_IN = 0, 1, 2


class ObjBlock:
    def __init__(self, otype, ref=None, retrieval=1, firstlast=3, cons=None, get=None,
                 inner=None, notexist=False, msr=(PART_OF, "monads", False), mark=""):
        self.otype = otype
        self.msr = msr      # (operation, monad set name, against the universe)
        self.mark = mark
        self.ref = ref
        self.retrieval = 0 if notexist else retrieval
        self.firstlast = firstlast
        self.cons = cons
        self.get = list(get or [])
        self.inner = inner
        self.notexist = notexist
        self.is_first = False
        self.retrieved = []   # feature names, filled by prepare()
        self.kept = False     # NORETRIEVE, read or read through by a later reference


# Constraints: ("cmp", feature, op, value), ("and", a, b), ("or", a, b),
# ("not", a), ("paren", a). Values: int, ("enum", name), str,
# ("ref", refname, feature), ("ints", [..]), ("enums", [..]).


# ---------------------------------------------------------------------------
# Preparation: what the weed and type steps decide.

def prepare(db, blocks):
    """Sets is_first, inserts implicit optional gaps, lists retrieved features."""
    weed_blocks(blocks)
    type_blocks(db, blocks, 0)
    for b in object_blocks(blocks):
        b.retrieved = list(b.get)
    declared = {b.ref: b for b in object_blocks(blocks) if b.ref}
    parent = {}
    enclosing(blocks, None, parent)
    for b in object_blocks(blocks):
        around = set()
        up = parent[b]
        while up is not None:
            around.add(up)
            up = parent[up]
        refs = {e.ref for e in around | {b} if isinstance(e, ObjBlock)}
        for ref, feature in usages(b.cons):
            target = declared[ref]
            if feature not in target.retrieved:
                target.retrieved.append(feature)
            if ref not in refs:
                keep_for_reference(target, around, parent)


def enclosing(blocks, around, parent):
    """Maps each element to the object or gap block around it (None at the
    top), brackets left out."""
    written = blocks.unordered if blocks.bs is None else [
        item.el for seq in blocks.bs.alts for item in seq.items]
    for el in written:
        parent[el] = around
        if isinstance(el, (ObjBlock, Gap)) and el.inner:
            enclosing(el.inner, el, parent)
        elif isinstance(el, Bracket):
            enclosing(Blocks(el.bs), around, parent)


def keep_for_reference(target, around_user, parent):
    """A NORETRIEVE target, and each NORETRIEVE block or gap around it below
    the one whose sequence the referring block follows, keep their objects
    in inner sheaves."""
    chain = [target]
    up = parent[target]
    while up is not None and up not in around_user:
        chain.append(up)
        up = parent[up]
    for el in chain[:1] + chain[1:-1]:
        if el.retrieval == 0 and not getattr(el, "notexist", False):
            el.kept = True


def weed_blocks(blocks):
    if blocks.bs is None:
        for b in blocks.unordered:
            b.is_first = True
            if b.inner:
                weed_blocks(b.inner)
        return
    weed_bs(blocks.bs, True, True)


def weed_bs(bs, is_first, is_last):
    if len(bs.alts) == 1:
        weed_seq(bs.alts[0], is_first, is_last)
    else:
        for seq in bs.alts:
            weed_seq(seq, True, True)
        if not is_first:
            not_first_at_heads(bs)


def not_first_at_heads(bs):
    """A NOTEXIST block heading an alternative of a bracket that stands
    after other elements searches from where it is matched, as with that
    alternative alone, not from the blocks' start."""
    for seq in bs.alts:
        el = seq.items[0].el
        if isinstance(el, Bracket):
            not_first_at_heads(el.bs)
        elif isinstance(el, ObjBlock) and el.notexist:
            el.is_first = False


def weed_seq(seq, is_first, is_last):
    n = len(seq.items)
    for i, item in enumerate(seq.items):
        weed_el(item.el, is_first and i == 0, is_last and i == n - 1)


def weed_el(el, is_first, is_last):
    if isinstance(el, ObjBlock):
        el.is_first = is_first
        if el.inner:
            weed_blocks(el.inner)
    elif isinstance(el, Gap):
        if el.inner:
            weed_blocks(el.inner)
    elif isinstance(el, Bracket):
        weed_bs(el.bs, is_first, is_last)


def is_gapish(item):
    return isinstance(item.el, (Gap, Power))


def type_blocks(db, blocks, context):
    if blocks.bs is None:
        for b in blocks.unordered:
            type_el(db, b, context)
        return
    type_bs(db, blocks.bs, context)


def type_bs(db, bs, context):
    for seq in bs.alts:
        items, adjacent = [], []
        for i, item in enumerate(seq.items):
            type_el(db, item.el, context)
            if i > 0:
                prev = seq.items[i - 1]
                if (context == 0 and not is_gapish(prev) and not is_gapish(item)
                        and not seq.adjacent[i - 1]):
                    items.append(Item(Gap(True, implicit=True)))
                    adjacent.append(False)
                adjacent.append(seq.adjacent[i - 1])
            items.append(item)
        seq.items, seq.adjacent = items, adjacent


def type_el(db, el, context):
    if isinstance(el, ObjBlock) and el.inner:
        type_blocks(db, el.inner, db.types[el.otype].range_type)
    elif isinstance(el, Gap) and el.inner:
        type_blocks(db, el.inner, 1)
    elif isinstance(el, Bracket):
        type_bs(db, el.bs, context)


def elements(blocks):
    """Every element of the tree, depth first, in written order."""
    if blocks.bs is None:
        for b in blocks.unordered:
            yield from element_tree(b)
        return
    for seq in blocks.bs.alts:
        for item in seq.items:
            yield from element_tree(item.el)


def element_tree(el):
    yield el
    if isinstance(el, (ObjBlock, Gap)) and el.inner:
        yield from elements(el.inner)
    elif isinstance(el, Bracket):
        yield from elements(Blocks(el.bs))


def bs_elements(bs):
    """The elements of a block string, brackets opened, inner blocks not."""
    for seq in bs.alts:
        for item in seq.items:
            yield item.el
            if isinstance(item.el, Bracket):
                yield from bs_elements(item.el.bs)


def object_blocks(blocks):
    return [el for el in elements(blocks) if isinstance(el, ObjBlock)]


def usages(cons):
    if cons is None:
        return []
    if cons[0] == "cmp":
        v = cons[3]
        return [(v[1], v[2])] if isinstance(v, tuple) and v[0] == "ref" else []
    if cons[0] in ("and", "or"):
        return usages(cons[1]) + usages(cons[2])
    return usages(cons[1])


# ---------------------------------------------------------------------------
# Matching. A straw is (entries, last); an entry is ("obj", block, obj,
# inner), ("gap", block, ranges, inner) or ("nil", monad). A sheaf is None
# (failed) or a list of straws.

class TooBig(Exception):
    """The answer grew past the matcher's budget of straws."""


def monad_set_names(blocks):
    """The monad set names of the clauses of the object blocks of a context,
    brackets included, inner blocks not."""
    if blocks.bs is None:
        return [b.msr[1] for b in blocks.unordered]
    names = []
    for seq in blocks.bs.alts:
        for item in seq.items:
            if isinstance(item.el, ObjBlock):
                names.append(item.el.msr[1])
            elif isinstance(item.el, Bracket):
                names.extend(monad_set_names(Blocks(item.el.bs)))
    return names


def is_nil(e):
    return e[0] == "nil"


def trailing_nil(entries):
    """The monad before the place where the parts that match no monad at the
    end of a straw stand, or None when its last part takes monads."""
    return entries[-1][1] if entries and is_nil(entries[-1]) else None


def taken_last(entries):
    """The last monad of the last part of a straw that took monads, or None."""
    for e in reversed(entries):
        if e[0] == "obj":
            return e[4][-1][1]
        if e[0] == "gap":
            return e[2][-1][1]
    return None


class Matcher:
    """Answers a query by expansion: a bracket is the union of its
    sequence with each alternative put in its place, a power block the union
    over each distance it admits, a repetition the union over each count.
    Each string of blocks is tried at every monad where a straw may stand;
    a part that matches no monad stands where the part after it begins,
    with nothing after it right after the part before it (after a power
    block, that many monads later), and with nothing before or after it at
    the first monad of its substrate; in the last two cases not past one
    monad after the substrate's end."""

    def __init__(self, db, budget=None):
        self.db = db
        self.index = {}
        self.budget = budget
        self.all_m = db.all_monads()
        self.current = {}   # object block -> candidate object now being tried
        self.bound = []     # stack of prefix straws of the sequences being matched
        self.regexes = {}
        self.absent = {}    # memo of NOTEXIST searches that read no reference
        # The last monad where any object, by its own monads or a named set,
        # begins: no straw stands after it (or after the last monad + 1).
        self.far = self.all_m[0][1] + 1 if self.all_m else 1
        for name, t in db.types.items():
            soms = [f for f, ftype in t.features.items() if ftype == "som"]
            for o in t.objects:
                self.far = max([self.far, o.first] + [som_normal(o.values[f])[0][0]
                                                      for f in soms if o.values[f]])

    def query(self, in_set, blocks, max_range=MAX_MONAD):
        # A named set may lie anywhere: a query that names one at its top
        # level searches its IN set as given, not cut to the database's monads.
        if set(monad_set_names(blocks)) <= {"monads"}:
            su = som_intersect(som_normal(in_set), self.all_m)
        else:
            su = som_normal(in_set)
        if not su:
            return None
        u = [(su[0][0], su[-1][1])]
        self.index = {}
        self.absent = {}
        # The IN set ends, for a part that matches no monad, where it ends cut
        # at the database's last monad.
        cut = self.within_db(su)
        return self.blocks(u, su, blocks, max_range, cut[-1][1] if cut else None, top=True)

    # Blocks ---------------------------------------------------------------------

    def blocks(self, u, su, blocks, max_range, end, top=False):
        """The sheaf of blocks matched in U and Su; end is the substrate's
        last monad as parts that match no monad read it (None: nowhere)."""
        if blocks.bs is None:
            return self.unordered(u, su, blocks.unordered)
        found = False
        result = []
        count = 0
        for sm in self.positions(u, su, blocks.bs):
            straws = [s for s in self.block_string(u, su, sm, max_range, blocks.bs)
                      if self.stands(s[0], sm, su, end)]
            if not straws:
                continue
            found = True
            kept = retrieved(straws, not top)
            if blocks.using_range is not None:
                i, j = blocks.using_range
                n = len(kept)
                if n == 0:
                    continue
                if count > j:
                    break
                if count + n < i:
                    count += n
                    continue
                skip = i - count if count < i else 0
                take = max(0, min(count + n, j) - (count + skip))
                kept = kept[skip:skip + take]
                count += n
            result.extend(kept)
        return result if found else None

    @staticmethod
    def stands(entries, sm, su, end):
        """Whether a straw found at Sm stands there: one made only of parts
        that match no monad stands at Su's first monad only; parts that match
        no monad at its end stand right after the last part that took monads
        (even where that part ends past the end), and where a `..` skipped
        monads to place them, at most one monad past the end."""
        if all(is_nil(e) for e in entries) and sm != su[0][0]:
            return False
        nil = trailing_nil(entries)
        if nil is None:
            return True
        return nil == taken_last(entries) or (end is not None and nil <= end)

    def positions(self, u, su, bs):
        """Every monad where a straw of the block string may stand: each
        monad of U (up to where objects end), and where objects of its
        OVERLAP blocks begin before U."""
        lo, hi = u[0][0], min(u[-1][1], max(self.far, su[0][0]))
        before = set()
        for el in bs_elements(bs):
            if isinstance(el, ObjBlock) and el.msr[0] == OVERLAP and not el.notexist:
                firsts = self.by_first(el)[1]
                before.update(firsts[:bisect.bisect_left(firsts, lo)])
        return sorted(before) + list(range(lo, hi + 1))

    def unordered(self, u, su, written):
        """The last written block's straws first; no retrieval filter."""
        result, found = [], True
        for el in reversed(written):
            straws = []
            for m in self.obj_iteration(el, u, su, su[0][0]):
                straws.extend(self.object_block(u, su, m, el))
            if not straws:
                found = False
            result.extend(straws)
        return result if found else None

    def within_db(self, som):
        """The set cut at the database's last monad: where no object on its
        own monads lies, a set reaching past it (an IN set of a query that
        names a set, a named set) reads so."""
        if not self.all_m or not som or som[-1][1] <= self.all_m[0][1]:
            return som
        return som_intersect(som, [(som[0][0], self.all_m[0][1])])

    def obj_start_set(self, el, su, sm):
        """The monads where a NOTEXIST block searches for its objects (and an
        unordered group's block begins), its lowest start s, and the last
        monad of its retrieval range."""
        op, name, _ = el.msr
        named = name != "monads"
        big_l = self.db.types[el.otype].largest_length()
        if not self.all_m:
            return [], 1, 0
        mf, ml = self.all_m[0]
        s, reach = 1, 0
        if op == OVERLAP:
            s, e = (1, MAX_MONAD) if named else (max(sm - big_l, 1), ml)
            # A substrate reaching past the database's last monad (an IN set
            # or a named set) counts as cut there: no object lies beyond.
            cut = som_intersect(su, [(su[0][0], e)]) if su and su[-1][1] > e else su
            if not su:
                a = [(s, e)] if s <= e else []
            elif cut and s <= cut[0][0]:
                a = som_normal(cut + [(s, cut[0][0]), (cut[-1][1], e)])
            else:
                a = []
        elif named:
            a = su
            reach = MAX_MONAD if op == STARTS_IN else 0
        else:
            s = max(sm, mf)
            hi = min(ml, su[-1][1]) if su else 0
            if op == STARTS_IN:
                hi = reach = min(su[-1][1] + big_l, ml) if su else 0
            a = som_intersect(su, [(s, hi)]) if su and s <= hi else []
        return a, s, (max(a[-1][1], reach) if a else 0)

    def obj_iteration(self, el, u, su, sm):
        """The monads where objects of the block begin within its start set's
        hull, not below the lowest start."""
        a, s, b_last = self.obj_start_set(el, su, sm)
        if not a:
            return []
        lo = max(a[0][0], s)
        firsts = self.by_first(el)[1]
        return firsts[bisect.bisect_left(firsts, lo):bisect.bisect_right(firsts, b_last)]

    def by_first(self, el):
        """The block's candidate objects by the first monad the engine holds
        for them, each list by id_d, and the sorted first monads."""
        key = (el.otype, el.msr[1])
        if key not in self.index:
            table = {}
            for o in self.db.types[el.otype].objects:
                if self.store_monads(el, o):
                    table.setdefault(self.store_first(el, o), []).append(o)
            for objs in table.values():
                objs.sort(key=lambda o: o.id_d)
            self.index[key] = (table, sorted(table))
        return self.index[key]

    # Block strings ------------------------------------------------------------

    def block_string(self, u, su, sm, max_range, bs):
        """Each alternative's straws at Sm, in written order."""
        out = []
        for seq in bs.alts:
            out.extend(self.seq(u, su, sm, max_range, seq.items))
        return out

    def seq(self, u, su, sm, max_range, items):
        if len(items) == 1:
            return self.item(u, su, sm, max_range, items[0])
        if isinstance(items[1].el, Power):
            return self.power(u, su, sm, max_range, items)
        out = []
        for entries, last in self.item(u, su, sm, max_range, items[0]):
            self.bound.append(entries)
            rest = items[1:]
            if isinstance(rest[0].el, Gap) and rest[0].el.implicit and is_nil(entries[-1]):
                # The implicit gap lies between the monads of two elements:
                # after one that took none it is not looked for.
                rest = rest[1:]
            for t_entries, t_last in self.seq(u, su, last + 1, max_range, rest):
                self.spend(len(entries) + len(t_entries))
                out.append((entries + t_entries, t_last))
            self.bound.pop()
        return out

    def power(self, u, su, sm, max_range, items):
        """X .. Y: for each distance d the power block admits, Y d monads
        after X; the monads skipped lie in U."""
        pw = items[1].el
        hi = min(pw.hi, max_range)
        lo = min(pw.lo, hi)
        out = []
        for entries, last in self.item(u, su, sm, max_range, items[0]):
            self.bound.append(entries)
            top = min(last + 1 + hi, max(last + 1, u[-1][1] + 1))
            for m in range(last + 1 + lo, top + 1):
                if m > last + 1 and last + 1 < u[0][0]:
                    break
                for t_entries, t_last in self.seq(u, su, m, max_range, items[2:]):
                    self.spend(len(entries) + len(t_entries))
                    out.append((entries + t_entries, t_last))
            self.bound.pop()
        return out

    def spend(self, amount):
        if self.budget is not None:
            self.budget -= amount
            if self.budget < 0:
                raise TooBig()

    def item(self, u, su, sm, max_range, item):
        """An element, or its repetitions: none first, then one, two, ...;
        a repetition from the second on that matches no monad (ends where
        the straw it grew from ends) is dropped, which ends a STAR over an
        element that may match no monad."""
        self.spend(1)
        if item.star is None:
            return self.once(u, su, sm, max_range, item.el)
        star = item.star
        nil = ([("nil", sm - 1)], sm - 1)
        first = self.once(u, su, sm, max_range, item.el)
        out = [nil] if som_contains(star, 0) else []
        if not first:
            return out
        if som_contains(star, 1):
            out.extend(first)
        previous = first
        count = 2
        while count <= star[-1][1]:
            grown = []
            for entries, last in previous:
                for t_entries, t_last in self.once(u, su, last + 1, max_range, item.el):
                    if t_last > last:
                        self.spend(len(entries) + len(t_entries))
                        grown.append((entries + t_entries, t_last))
            if not grown:
                break
            if som_contains(star, count):
                out.extend(grown)
            previous = grown
            count += 1
        return out

    def once(self, u, su, sm, max_range, el):
        if isinstance(el, Bracket):
            return self.block_string(u, su, sm, max_range, el.bs)
        if isinstance(el, Gap):
            return self.gap(su, sm, el)
        if el.notexist:
            return self.notexist(u, su, sm, el)
        return self.object_block(u, su, sm, el)

    # Single blocks --------------------------------------------------------------

    def gap(self, su, sm, el):
        for (a, b), (c, d) in zip(self.within_db(su), self.within_db(su)[1:]):
            if sm == b + 1:
                g = [(sm, c - 1)]
                inner = None
                if el.inner:
                    inner = self.blocks(g, g, el.inner, MAX_MONAD, g[0][1])
                    if inner is None:
                        return []
                return [([("gap", el, g, inner)], c - 1)]
        return [([("nil", sm - 1)], sm - 1)] if el.opt else []

    def object_block(self, u, su, sm, el):
        out = []
        for o in self.by_first(el)[0].get(sm, []):
            monads = self.store_monads(el, o)
            last = monads[-1][1]
            if el.firstlast in (0, 2) and sm != su[0][0]:
                continue
            if el.firstlast in (1, 2) and last != self.substrate_last(el, su):
                continue
            if not self.relation_holds(el, monads, u, su):
                continue
            self.current[el] = o
            try:
                if not self.holds(el, o):
                    continue
                inner = None
                if el.inner:
                    # The object's monads are its substrate, not cut at the
                    # last monad where a named set reaches past it.
                    inner = self.blocks([(sm, last)], monads, el.inner, MAX_MONAD, last)
                    if inner is None:
                        continue
            finally:
                del self.current[el]
            out.append(([("obj", el, o, inner, monads)], last))
        return out

    def substrate_last(self, el, su):
        """What LAST compares with: an object on its own monads ends within
        the database, so with Su cut there; one held by a named set, which
        may reach past, with Su as written."""
        if el.msr[1] != "monads":
            return su[-1][1]
        cut = self.within_db(su)
        return cut[-1][1] if cut else None

    def notexist(self, u, su, sm, el):
        """Succeeds where none of the block's objects is found: the first
        block of its blocks searches all of U and Su, a later one U and Su
        from where it stands."""
        key = None
        if not any(usages(b.cons) for b in element_tree(el) if isinstance(b, ObjBlock)):
            key = (id(el), tuple(u), tuple(su), None if el.is_first else sm)
            if key in self.absent:
                return [([("nil", sm - 1)], sm - 1)] if self.absent[key] else []
        if el.is_first:
            u2, su2, start = u, su, u[0][0]
        else:
            u2, su2, start = som_from(u, sm), som_from(su, sm), sm
        absent = True
        if su2 and u2:
            a, s, _ = self.obj_start_set(el, su2, start)
            for m in som_monads(a, s):
                self.spend(1)
                if self.object_block(u2, su2, m, el):
                    absent = False
                    break
        if key is not None:
            self.absent[key] = absent
        return [([("nil", sm - 1)], sm - 1)] if absent else []

    # Monad set relations ------------------------------------------------------

    def store_monads(self, el, o):
        """The monads the engine holds for the object under the block's
        clause: its own, or the named set, whole whatever the type's range
        type and however the query is read."""
        name = el.msr[1]
        if name == "monads":
            return o.monads
        return som_normal(o.values[name])

    def store_first(self, el, o):
        return self.store_monads(el, o)[0][0]

    def relation_holds(self, el, monads, u, su):
        op, name, universe = el.msr
        against = u if universe else su
        if universe and name == "monads":
            # An object on its own monads meets U as it reads where Su counts
            # as cut at the last monad: up to the cut Su's last monad.
            cut = self.within_db(su)
            against = som_intersect(u, [(u[0][0], cut[-1][1])]) if cut and u else []
        if op == PART_OF:
            return som_part_of(monads, against)
        if op == OVERLAP:
            return bool(som_intersect(monads, against))
        return som_contains(against, monads[0][0])

    # Constraints ----------------------------------------------------------------

    def holds(self, el, o):
        if el.cons is None:
            return True
        refs = sorted({r for r, _ in usages(el.cons) if not self.own_or_enclosing(r)})
        if not refs:
            return self.evaluate(el, o, el.cons, {})
        return any(self.evaluate(el, o, el.cons, binding) for binding in self.bindings(refs))

    def own_or_enclosing(self, ref):
        return any(b.ref == ref for b in self.current)

    def bindings(self, refs):
        """Every way to give each reference one object of the straws being
        built: the objects of one straw belong together, the straws of an
        inner sheaf are alternatives."""
        wanted = set(refs)
        found = [{}]
        for entries in self.bound:
            found = combine(found, straw_bindings(entries, wanted))
        return [b for b in found if len(b) == len(wanted)]

    def evaluate(self, el, o, cons, binding):
        kind = cons[0]
        if kind == "and":
            return self.evaluate(el, o, cons[1], binding) and self.evaluate(el, o, cons[2], binding)
        if kind == "or":
            return self.evaluate(el, o, cons[1], binding) or self.evaluate(el, o, cons[2], binding)
        if kind == "not":
            return not self.evaluate(el, o, cons[1], binding)
        if kind == "paren":
            return self.evaluate(el, o, cons[1], binding)
        _, feature, op, value = cons
        left = o.values[feature]
        ftype = self.db.types[el.otype].features[feature]
        if op == "HAS":
            if isinstance(value, tuple):
                value = self.db.enum_value(ftype[len("list_"):], value[1])
            return value in left
        if isinstance(value, tuple):
            if value[0] == "enum":
                value = self.db.enum_value(ftype, value[1])
            elif value[0] == "ref":
                value = self.ref_value(value[1], value[2], binding)
            elif value[0] == "ints":
                return left in value[1]
            elif value[0] == "enums":
                return left in [self.db.enum_value(ftype, c) for c in value[1]]
        if op == "~":
            return self.regex(value).search(left) is not None
        if op == "!~":
            return self.regex(value).search(left) is None
        return {"=": left == value, "<>": left != value, "<": left < value, ">": left > value,
                "<=": left <= value, ">=": left >= value}[op]

    def ref_value(self, ref, feature, binding):
        for b, o in self.current.items():
            if b.ref == ref:
                return o.values[feature]
        return binding[ref].values[feature]

    def regex(self, pattern):
        if pattern not in self.regexes:
            self.regexes[pattern] = re.compile(pattern)
        return self.regexes[pattern]


def combine(xs, ys):
    """Each partial binding of xs joined with each of ys, without repeats."""
    out, seen = [], set()
    for x in xs:
        for y in ys:
            b = dict(x, **y)
            key = tuple(sorted((r, id(o)) for r, o in b.items()))
            if key not in seen:
                seen.add(key)
                out.append(b)
    return out


def straw_bindings(entries, wanted):
    found = [{}]
    for e in entries:
        found = combine(found, entry_bindings(e, wanted))
    return found


def entry_bindings(e, wanted):
    own = {e[1].ref: e[2]} if e[0] == "obj" and e[1].ref in wanted else {}
    if e[0] not in ("obj", "gap") or not e[3]:
        return [own]
    found = []
    for straw_entries, _ in e[3]:
        found.extend(straw_bindings(straw_entries, wanted))
    return combine([own], found)


def is_retrieved(e):
    return e[0] in ("obj", "gap") and e[1].retrieval != 0


def is_kept(e):
    return e[0] in ("obj", "gap") and e[1].kept


def retrieved(straws, keep=False):
    """The retrieval filter. Inside a block (keep) the objects kept for
    references stay until the answer is printed, so that a RANGE counts the
    straws their RETRIEVE form would count."""
    out = []
    for entries, last in straws:
        kept = [e for e in entries if is_retrieved(e) or (keep and is_kept(e))]
        if kept:
            out.append((kept, last))
    return out


def printed(straws):
    """An inner sheaf without the objects kept for references."""
    out = []
    for entries, last in straws:
        kept = [e for e in entries if not is_kept(e)]
        if kept:
            out.append((kept, last))
    return out


# ---------------------------------------------------------------------------
# The console form of a sheaf.

def console(db, sheaf):
    if sheaf is None:
        return " // \n"
    if not sheaf:
        return " //  <  > \n"
    return " //  < " + "".join(console_straw(db, s) for s in sheaf) + " > \n"


def console_straw(db, straw):
    return " < " + "".join(console_entry(db, e) for e in straw[0]) + " > \n"


def console_entry(db, e, inner_text=None):
    kind, block, what, inner = e[:4]
    focus = "true " if block.retrieval == 2 else "false "
    if kind == "gap":
        head = "[ pow_m" + som_text(what) + focus
    else:
        head = "[ %s %d%s%s" % (block.otype, what.id_d, som_text(e[4]), focus)
        if block.mark:
            head += block.mark + " "
        if block.retrieved:
            ftypes = db.types[block.otype].features
            values = ['%s="%s"' % (f, value_text(db, ftypes[f], what.values[f]))
                      for f in block.retrieved]
            head += "(" + ",".join(values) + ")"
    if inner_text is None:
        inner_text = console(db, printed(inner) if inner else [])
    return head + inner_text + " ]\n"


def value_text(db, ftype, v):
    if ftype in ("integer", "string", "id_d"):
        return str(v)
    if ftype == "som":
        return som_text(som_normal(v))
    if ftype.startswith("list_"):
        item = ftype[len("list_"):]
        if not v:
            return ""
        names = [str(x) if item in ("integer", "id_d") else db.enum_name(item, x) for x in v]
        return " " + " ".join(names) + " "
    return db.enum_name(ftype, v)


def type_order(db):
    """Object type ids follow the order in which the types were made."""
    return list(db.types)


def console_flat(db, sheaf, on=None):
    """The console form of the flat sheaf made from a sheaf: one straw per
    object type (with ON, one for each type named), in the order of their
    ids, gaps first; each straw holds its entries depth first, inner sheaves
    left out."""
    if sheaf is None:
        return " // \n"
    wanted = on if on else None
    straws = {}

    def walk(straw_list):
        for entries, _ in straw_list:
            for e in entries:
                if is_kept(e):
                    continue
                key = "pow_m" if e[0] == "gap" else e[1].otype
                if wanted is None or key in wanted:
                    straws.setdefault(key, []).append(e)
                if e[3]:
                    walk(e[3])
    walk(sheaf)
    order = ["pow_m"] + type_order(db)
    out = " // < "
    for key in order:
        # The straws of the types named after ON are made before any entry
        # comes, so they are written even when empty.
        if key in straws or (wanted and key in wanted):
            straws.setdefault(key, [])
            out += " < " + "".join(console_entry(db, e, " //  <  > \n") for e in straws[key]) + " > \n"
    return out + " >\n"
