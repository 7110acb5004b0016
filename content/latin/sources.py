"""Readers of the human-readable sources under sources/.

Each reader returns plain records; the lemmas get their forms in lexicon.py.
Every malformed line raises SourceError naming the file and line.
"""

import os


class SourceError(Exception):
    pass


def _lines(path):
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            yield number, line


def _split_gloss(path, number, line):
    if "|" not in line:
        raise SourceError("%s:%d: no '|' before the gloss" % (path, number))
    head, gloss = line.rsplit("|", 1)
    return head.split(), gloss.strip()


def read_tags(path):
    """Returns (parts of speech, categories): parts maps a code to (name,
    categories); categories maps a name to (prompt, [(value, name)])."""
    parts, categories = {}, {}
    for number, line in _lines(path):
        keyword, rest = line.split(None, 1)
        fields = [f.strip() for f in rest.split("|")]
        if keyword == "pos" and len(fields) == 3:
            parts[fields[0]] = (fields[1], fields[2].split())
        elif keyword == "category" and len(fields) == 2:
            categories[fields[0]] = (fields[1], [])
        elif keyword == "value" and len(fields) == 2:
            category, value = fields[0].split()
            if category not in categories:
                raise SourceError("%s:%d: value of an unknown category" % (path, number))
            categories[category][1].append((value, fields[1]))
        else:
            raise SourceError("%s:%d: cannot read this line" % (path, number))
    return parts, categories


def read_table(path, columns):
    """Lines of `columns` blank-separated fields (an optional flags column
    after them) and a gloss after '|'."""
    records = []
    for number, line in _lines(path):
        fields, gloss = _split_gloss(path, number, line)
        if len(fields) not in (columns, columns + 1):
            raise SourceError("%s:%d: wants %d fields" % (path, number, columns))
        records.append((fields[:columns], fields[columns:], gloss))
    return records


def read_blocks(path):
    """Blocks that begin with "@ head | head | ..." followed by rows
    "KEY form form ...". Returns [(head fields, {key: [forms]})] with "_" in
    forms turned into a blank."""
    blocks = []
    for number, line in _lines(path):
        if line.startswith("@"):
            head = [f.strip() for f in line[1:].split("|")]
            blocks.append((head, {}))
            continue
        if not blocks:
            raise SourceError("%s:%d: row before the first '@'" % (path, number))
        key, *forms = line.split()
        if key in blocks[-1][1]:
            raise SourceError("%s:%d: row %s twice" % (path, number, key))
        blocks[-1][1][key] = [f.replace("_", " ") for f in forms]
    return blocks


def read_fixed_ids(path):
    """Lines "LEMMA FORM ID": form ids that other parts of the program name."""
    fixed = []
    for number, line in _lines(path):
        fields = line.split()
        if len(fields) != 3 or not fields[2].isdigit():
            raise SourceError("%s:%d: wants LEMMA FORM ID" % (path, number))
        fixed.append((fields[0], fields[1], int(fields[2])))
    return fixed


def source_path(name):
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "sources", name)
