"""A plain reference evaluator of topographic queries, for the differential test.

It answers a query by brute force over a database held in Python lists: no
object stores, no aggregate queries, no pre-queries, no skip lists. Every
object block looks at every object of its type; every start monad of an
element is worked out from its set of possible starts, not from an iterator.

What it models of the engine's behaviour, all of it observable in results:

- the universe U and substrate Su (top level: the IN set cut to the
  database's monads; inside an object: its range and its own monads; inside
  a gap: the gap's monads);
- where each element may begin (object blocks in Su, a gap block in the gaps
  of Su, an optional gap anywhere in U, a STAR that may repeat zero times
  anywhere in Su, OR over the union of its alternatives' starts);
- the implicit optional gap between two elements not joined by "!" in a
  context whose objects may have gaps (the top level and objects with
  multiple ranges);
- whole gaps only; NIL entries where an element consumes no monad; the
  retrieval filter; failed versus empty sheaves;
- STAR: zero repetitions first, then one, two, ...; a repetition from the
  second on must end later than the straw it grew from (otherwise it matched
  no monad and is dropped), which ends a STAR over an element that can match
  without consuming monads;
- power blocks (the number of monads skipped lies within the limits);
- NOTEXIST (first in its blocks: anywhere in U; else from its start monad on);
- FIRST/LAST against the substrate;
- object references: the own or an enclosing block's candidate object, or an
  object matched for the referenced block earlier in the straw being built
  (looking into inner sheaves), the constraint holding for at least one such
  object;
- the features each block retrieves: its GET list, then each feature named by
  an object reference usage of it that the list lacks, in the order the
  usages are written.

The result is written in the engine's console form, so that the two can be
compared as text.
"""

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
        self.features = features      # feature name -> "integer", "string" or an enum name
        self.objects = []


class Database:
    def __init__(self):
        self.enums = {}   # name -> list of (constant, value)
        self.types = {}   # name -> ObjType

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
    def __init__(self, bs):
        self.bs = bs  # BlockString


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


class Power:
    def __init__(self, lo, hi):
        self.lo = lo
        self.hi = hi


class ObjBlock:
    def __init__(self, otype, ref=None, retrieval=1, firstlast=3, cons=None, get=None,
                 inner=None, notexist=False):
        self.otype = otype
        self.ref = ref
        self.retrieval = 0 if notexist else retrieval
        self.firstlast = firstlast
        self.cons = cons
        self.get = list(get or [])
        self.inner = inner
        self.notexist = notexist
        self.is_first = False
        self.retrieved = []   # feature names, filled by prepare()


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
    for b in object_blocks(blocks):
        for ref, feature in usages(b.cons):
            target = declared[ref]
            if feature not in target.retrieved:
                target.retrieved.append(feature)


def weed_blocks(blocks):
    weed_bs(blocks.bs, True, True)


def weed_bs(bs, is_first, is_last):
    if len(bs.alts) == 1:
        weed_seq(bs.alts[0], is_first, is_last)
    else:
        for seq in bs.alts:
            weed_seq(seq, True, True)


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
    for seq in blocks.bs.alts:
        for item in seq.items:
            yield from element_tree(item.el)


def element_tree(el):
    yield el
    if isinstance(el, (ObjBlock, Gap)) and el.inner:
        yield from elements(el.inner)
    elif isinstance(el, Bracket):
        yield from elements(Blocks(el.bs))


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


class Matcher:
    def __init__(self, db, budget=None):
        self.db = db
        self.budget = budget
        self.all_m = db.all_monads()
        self.current = {}   # object block -> candidate object now being tried
        self.bound = []     # stack of prefix straws of the sequences being matched
        self.regexes = {}
        self.starting = {}  # (type, monad) -> objects starting there, by id_d
        for name, t in db.types.items():
            for o in t.objects:
                self.starting.setdefault((name, o.first), []).append(o)
        for objs in self.starting.values():
            objs.sort(key=lambda o: o.id_d)

    def query(self, in_set, blocks):
        su = som_intersect(som_normal(in_set), self.all_m)
        if not su:
            return None
        u = [(su[0][0], su[-1][1])]
        return self.blocks(u, su, blocks, MAX_MONAD)

    # Blocks and start monads ------------------------------------------------

    def blocks(self, u, su, blocks, max_range):
        found = False
        result = []
        for sm in self.bs_starts(blocks.bs, u, su, su[0][0]):
            straws = self.block_string(u, su, sm, max_range, blocks.bs)
            if straws:
                found = True
                result.extend(retrieved(straws))
        return result if found else None

    def bs_starts(self, bs, u, su, sm):
        if len(bs.alts) == 1:
            return self.item_starts(bs.alts[0].items[0], u, su, sm)
        union = set()
        for seq in bs.alts:
            union |= set(self.item_start_set(seq.items[0], u, su, sm))
        start = min([sm] + list(union))
        return sorted(m for m in union if m >= start)

    def item_starts(self, item, u, su, sm):
        return sorted(m for m in self.item_start_set(item, u, su, sm) if m >= sm)

    def item_start_set(self, item, u, su, sm):
        """The set of monads where the element may begin (not cut at sm for
        gap kinds, as the engine unites whole sets for OR)."""
        if item.star is not None and som_contains(item.star, 0):
            return list(som_monads(su))
        el = item.el
        if isinstance(el, Bracket):
            return self.bs_starts(el.bs, u, su, sm)
        if isinstance(el, Gap):
            return list(som_monads(u)) if el.opt else list(som_monads(som_gaps(su)))
        if isinstance(el, ObjBlock):
            return self.obj_start_set(su, sm)
        raise AssertionError("power block as first element")

    def obj_start_set(self, su, sm):
        if not su or not self.all_m:
            return []
        s = max(sm, self.all_m[0][0])
        hi = min(self.all_m[0][1], su[-1][1])
        if s > hi:
            return []
        return list(som_monads(som_intersect(su, [(s, hi)])))

    # Block strings ------------------------------------------------------------

    def block_string(self, u, su, sm, max_range, bs):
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
            for t_entries, t_last in self.seq(u, su, last + 1, max_range, items[1:]):
                if entries or t_entries:
                    self.spend(len(entries) + len(t_entries))
                    out.append((entries + t_entries, t_last))
            self.bound.pop()
        return out

    def power(self, u, su, sm, max_range, items):
        first = self.item(u, su, sm, max_range, items[0])
        pw = items[1].el
        hi = min(pw.hi, max_range)
        lo = min(pw.lo, hi)
        out = []
        for entries, last in first:
            self.bound.append(entries)
            start = last + lo + 1
            u2, su2 = som_from(u, start), som_from(su, start)
            if u2 and su2:
                limit = su2[-1][1] if hi == MAX_MONAD else min(last + 1 + hi, su2[-1][1])
                for m in self.item_starts(items[2], u2, su2, start):
                    if m > limit:
                        break
                    for t_entries, t_last in self.seq(u, su, m, max_range, items[2:]):
                        if entries or t_entries:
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
        for (a, b), (c, d) in zip(su, su[1:]):
            if sm == b + 1:
                g = [(sm, c - 1)]
                inner = None
                if el.inner:
                    inner = self.blocks(g, g, el.inner, MAX_MONAD)
                    if inner is None:
                        return []
                return [([("gap", el, g, inner)], c - 1)]
        return [([("nil", sm - 1)], sm - 1)] if el.opt else []

    def object_block(self, u, su, sm, el):
        out = []
        for o in self.starting.get((el.otype, sm), []):
            if el.firstlast in (0, 2) and sm != su[0][0]:
                continue
            if el.firstlast in (1, 2) and o.last != su[-1][1]:
                continue
            if not som_part_of(o.monads, su):
                continue
            self.current[el] = o
            try:
                if not self.holds(el, o):
                    continue
                inner = None
                if el.inner:
                    inner = self.blocks([(o.first, o.last)], o.monads, el.inner, MAX_MONAD)
                    if inner is None:
                        continue
            finally:
                del self.current[el]
            out.append(([("obj", el, o, inner)], o.last))
        return out

    def notexist(self, u, su, sm, el):
        if el.is_first:
            u2, su2, start = u, su, u[0][0]
        else:
            u2, su2, start = som_from(u, sm), som_from(su, sm), sm
        if su2 and u2:
            for m in self.obj_start_set(su2, start):
                if self.object_block(u2, su2, m, el):
                    return []
        return [([("nil", sm - 1)], sm - 1)]

    # Constraints ----------------------------------------------------------------

    def holds(self, el, o):
        if el.cons is None:
            return True
        refs = sorted({r for r, _ in usages(el.cons) if not self.own_or_enclosing(r)})
        if not refs:
            return self.evaluate(el, o, el.cons, {})
        choices = [self.bound_objects(r) for r in refs]
        return any(self.evaluate(el, o, el.cons, dict(zip(refs, pick)))
                   for pick in product(choices))

    def own_or_enclosing(self, ref):
        return any(b.ref == ref for b in self.current)

    def bound_objects(self, ref):
        found = []
        for entries in self.bound:
            walk_entries(entries, ref, found)
        return found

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


def product(choices):
    if not choices:
        yield ()
        return
    for x in choices[0]:
        for rest in product(choices[1:]):
            yield (x,) + rest


def walk_entries(entries, ref, found):
    for e in entries:
        if e[0] in ("obj", "gap") and e[3]:
            if e[0] == "obj" and e[1].ref == ref:
                found.append(e[2])
            for straw_entries, _ in e[3]:
                walk_entries(straw_entries, ref, found)
        elif e[0] == "obj" and e[1].ref == ref:
            found.append(e[2])


def is_retrieved(e):
    return e[0] in ("obj", "gap") and e[1].retrieval != 0


def retrieved(straws):
    """The retrieval filter."""
    out = []
    for entries, last in straws:
        kept = [e for e in entries if is_retrieved(e)]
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


def console_entry(db, e):
    kind, block, what, inner = e
    focus = "true " if block.retrieval == 2 else "false "
    if kind == "gap":
        head = "[ pow_m" + som_text(what) + focus
    else:
        head = "[ %s %d%s%s" % (block.otype, what.id_d, som_text(what.monads), focus)
        if block.retrieved:
            ftypes = db.types[block.otype].features
            values = []
            for f in block.retrieved:
                v = what.values[f]
                if ftypes[f] not in ("integer", "string"):
                    v = db.enum_name(ftypes[f], v)
                values.append('%s="%s"' % (f, v))
            head += "(" + ",".join(values) + ")"
    return head + console(db, inner if inner else []) + " ]\n"
