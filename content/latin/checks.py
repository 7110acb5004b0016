"""What the program's pages need of the content, checked before it ships.

The pages insert content texts into markup and JSON without escaping, use
tag values inside regular expressions and anchors inside links, and read the
document with a JSON reader of bounded nesting. Every rule here keeps one of
those from breaking.
"""

import os
import re

import choices


class ContentError(Exception):
    def __init__(self, problems):
        super().__init__("\n".join(problems))
        self.problems = problems


# Images that the program names: the toolbar, the home page, the evaluation
# page's trophy, the About page's portraits, and the larger score table's
# divider and boxes (a rounded rectangle cut into eight pieces per colour).
SCORE_BOX_IMAGES = [
    "rounded-rectangle-dropshadow-%s-%s.png" % (colour, piece)
    for colour in ("green", "yellow", "orange", "red")
    for piece in ("top-left", "top-middle", "top-right", "left", "right",
                  "bottom-left", "bottom-middle", "bottom-right")
]
NAMED_IMAGES = [
    "toolbar_background.png", "left_arrow.png", "right_arrow.png", "home.png",
    "latin.png", "toolbar_program_icon.png", "Button-Latin.png", "trophy.png",
    "portrait-lexicographer.png", "portrait-grammarian.png",
    "portrait-scribe.png", "portrait-engineer.png", "horzdivider.png",
] + SCORE_BOX_IMAGES

# The home page's "Dip your toes" quiz.
FIXED_QUIZ_IDS = [2322, 1961, 1960, 1959, 902, 904]
FIXED_QUIZ_PATTERN = "VP-I......"
FIXED_QUIZ_LEMMA = "sum"

# Parameter names of the quiz pages; a tag category is a form field of the
# full-parsing page and must not take one of them.
PAGE_PARAMETERS = {"right_answers", "no_of_answers", "quiz_name", "question_array",
                   "quiz_kind", "question_limit", "question_image_number", "choice", "slug"}

MARKUP = set('"\\&<')
REGEX = set(".[]()*+?{}^$|\\")
ANCHOR = set("%&=?#") | MARKUP | {" ", ">", "'"}
LEMMA_IMAGE = re.compile(r"<lemmaimg ([^<>]*)>")
MAX_DEPTH = 20  # the reader's parser stack holds 100 entries
MAX_DIGITS = 10


_compiled = {}


def whole(expression, text):
    """The quiz unit's match: the expression wrapped in ^ and $."""
    if expression not in _compiled:
        try:
            _compiled[expression] = re.compile("^" + expression + "$")
        except re.error:
            _compiled[expression] = None
    pattern = _compiled[expression]
    return pattern is not None and pattern.search(text) is not None


def analyses(tags):
    return [a for a in tags[1:-1].split(":") if a]


def _bad(text, forbidden):
    return sorted(set(text) & forbidden)


def check_document(document, language, image_dir):
    problems = []
    content = document[language]
    _check_json(document, problems)
    widths = _check_tag_structure(content, problems)
    _check_strings(content["strings"], problems)
    _check_forms(content["imagelist"], widths, problems)
    _check_quizzes(content, widths, problems)
    _check_fixed_quiz(content["imagelist"], problems)
    _check_questions(content, widths, problems)
    _check_images(image_dir, problems)
    if problems:
        raise ContentError(problems)


def _check_json(value, problems, depth=1):
    if depth > MAX_DEPTH:
        problems.append("the document nests deeper than %d" % MAX_DEPTH)
        return
    if isinstance(value, dict):
        for key, item in value.items():
            _check_text(key, problems)
            _check_json(item, problems, depth + 1)
    elif isinstance(value, list):
        for item in value:
            _check_json(item, problems, depth + 1)
    elif isinstance(value, bool) or value is None:
        pass
    elif isinstance(value, int):
        if len(str(abs(value))) > MAX_DIGITS:
            problems.append("integer of more than %d digits: %d" % (MAX_DIGITS, value))
    elif isinstance(value, str):
        _check_text(value, problems)
    else:
        problems.append("not an integer: %r" % (value,))


def _check_text(text, problems):
    if "\\" in text or '"' in text:
        problems.append("quote or backslash in %r" % text)


def _check_tag_structure(content, problems):
    structure = content["tag_structure"]
    options = structure["tag_options"]
    widths = {}
    for category, values in options.items():
        if category in PAGE_PARAMETERS or _bad(category, MARKUP | REGEX | {":", " "}):
            problems.append("unusable category name %r" % category)
        if not values:
            problems.append("category %s has no values" % category)
            continue
        widths[category] = len(values[0])
        for value in values:
            if len(value) != widths[category]:
                problems.append("value %r of %s is not %d wide" % (value, category, widths[category]))
            if _bad(value, MARKUP | REGEX | {":", " "}) or set(value) == {"-"}:
                problems.append("unusable value %r of %s" % (value, category))
            if category + "-" + value not in content["strings"]:
                problems.append("no display string for %s-%s" % (category, value))
        if category + "-choose" not in content["strings"]:
            problems.append("no prompt for " + category)
    layouts = {}
    for code, categories in structure["tag_sequence"].items():
        if code not in content["strings"]:
            problems.append("no display name for the part of speech " + code)
        for category in categories:
            if category not in widths:
                problems.append("%s names the unknown category %s" % (code, category))
        layouts[code] = [(c, options.get(c, [])) for c in categories]
    return layouts


def valid_analysis(analysis, layouts):
    """True when the analysis is a code of tag_structure followed by one
    valid field per category (hyphens for one that does not apply)."""
    for code, layout in layouts.items():
        if not analysis.startswith(code):
            continue
        rest = analysis[len(code):]
        ok = True
        for _, values in layout:
            width = len(values[0]) if values else 0
            field, rest = rest[:width], rest[width:]
            if len(field) != width or (field not in values and field != "-" * width):
                ok = False
                break
        if ok and rest == "":
            return True
    return False


def _check_strings(strings, problems):
    for key, text in strings.items():
        if _bad(text, MARKUP):
            problems.append("display string %s holds markup characters" % key)


def _check_forms(imagelist, layouts, problems):
    images, lemmas = imagelist["images"], imagelist["lemmas"]
    if "10000" not in lemmas:
        problems.append("lemma 10000 is missing")
    for key in lemmas:
        if int(key) < 10000:
            problems.append("lemma id %s below 10000" % key)
        meta = imagelist["lemma_metadata"].get(key)
        if not meta or not meta.get("gloss") or not meta.get("lemma"):
            problems.append("lemma %s has no entry or gloss" % key)
    seen = set()
    for key, entry in images.items():
        if not key.isdigit() or not 0 < int(key) < 10000:
            problems.append("form id %s outside 1..9999" % key)
        for field in ("form", "lemma", "quiz_name", "tags"):
            if not entry.get(field):
                problems.append("form %s has no %s" % (key, field))
        if entry["lemma"] not in lemmas:
            problems.append("form %s names the unknown lemma %s" % (key, entry["lemma"]))
        if (entry["lemma"], entry["form"]) in seen:
            problems.append("form %r of lemma %s has two ids" % (entry["form"], entry["lemma"]))
        seen.add((entry["lemma"], entry["form"]))
        tags = entry["tags"]
        found = analyses(tags)
        if not (tags.startswith(":") and tags.endswith(":")) or not found \
                or "::" in tags or len(set(found)) != len(found):
            problems.append("form %s has malformed tags %r" % (key, tags))
        for analysis in found:
            if not valid_analysis(analysis, layouts):
                problems.append("form %s has the invalid analysis %r" % (key, analysis))
        if _bad(entry["quiz_name"], MARKUP | REGEX | {" "}):
            problems.append("form %s has an unusable quiz name" % key)
    if imagelist["stats"] != {"forms": len(images), "lemmas": len(lemmas)}:
        problems.append("the image list's counts are wrong")


def _check_description(text, lemmas, allow_images, where, problems):
    inner = LEMMA_IMAGE.findall(text)
    plain = LEMMA_IMAGE.sub("", text)
    if inner and not allow_images:
        problems.append("%s holds a lemma image" % where)
    for lemma in inner:
        if lemma not in lemmas:
            problems.append("%s shows the unknown lemma %r" % (where, lemma))
    if _bad(plain, MARKUP | {">"}):
        problems.append("%s holds markup characters" % where)


def _check_quizzes(content, layouts, problems):
    lemmas = set(content["imagelist"]["lemmas"].values())
    # The analyses of all forms by quiz name: an exercise selects a form when
    # its expression matches the quiz name and its pattern one analysis.
    forms = {}
    for e in content["imagelist"]["images"].values():
        forms.setdefault(e["quiz_name"], set()).update(analyses(e["tags"]))
    anchors = set()

    def visit(nodes, path):
        for node in nodes:
            where = path + "/" + node.get("anchor", "?")
            anchor = node["anchor"]
            if not anchor or _bad(anchor, ANCHOR):
                problems.append("%s: unusable anchor" % where)
            if anchor in anchors:
                problems.append("%s: anchor used twice" % where)
            anchors.add(anchor)
            for key in ("description", "accumulated_description"):
                _check_description(node[key], lemmas, True, where + " " + key, problems)
            if node["type"] == "exercise_container":
                if not node["content"]:
                    problems.append("%s: quiz without exercises" % where)
                for number, ex in enumerate(node["content"], 1):
                    _check_exercise(ex, "%s exercise %d" % (where, number), lemmas, layouts,
                                    forms, problems)
            else:
                visit(node["content"], where)

    visit(content["quizzes"]["latin"], "")


def _check_exercise(ex, where, lemmas, layouts, forms, problems):
    _check_description(ex["description"], lemmas, False, where, problems)
    pattern = ex["pattern"]
    if _bad(pattern, MARKUP | {" ", ":", ">"}):
        problems.append("%s: unusable pattern %r" % (where, pattern))
    for alternative in pattern.split("|"):
        if not any(alternative.startswith(code) and
                   len(alternative) == len(code) + sum(len(v[0]) for _, v in layout)
                   for code, layout in layouts.items()):
            problems.append("%s: pattern alternative %r fits no layout" % (where, alternative))
    if _bad(ex["exercise"], MARKUP | {" "}):
        problems.append("%s: unusable exercise expression" % where)
    if not any(whole(ex["exercise"], quiz_name) and any(whole(pattern, a) for a in found)
               for quiz_name, found in forms.items()):
        problems.append("%s selects no form" % where)


def _check_fixed_quiz(imagelist, problems):
    images, lemmas = imagelist["images"], imagelist["lemmas"]
    for number in FIXED_QUIZ_IDS:
        entry = images.get(str(number))
        if not entry or lemmas.get(entry["lemma"]) != FIXED_QUIZ_LEMMA or \
                not any(whole(FIXED_QUIZ_PATTERN, a) for a in analyses(entry["tags"])):
            problems.append("form %d is not an indicative form of sum" % number)
    fitting = {a for e in images.values() for a in analyses(e["tags"])
               if whole(FIXED_QUIZ_PATTERN, a)}
    if len(fitting) < 4:
        problems.append("fewer than four analyses fit the home page's quiz pattern")


def _check_images(image_dir, problems):
    for name in NAMED_IMAGES:
        path = os.path.join(image_dir, name)
        if not os.path.isfile(path):
            problems.append("image %s is missing" % name)
            continue
        with open(path, "rb") as f:
            if f.read(8) != b"\x89PNG\r\n\x1a\n":
                problems.append("image %s is not a PNG file" % name)


# The learner's side: every question of every exercise, as the question page
# builds it, must be fair.

MAX_REPORTS = 3  # problems of one kind reported per exercise


def _fields(analysis, layouts):
    """(code, [field per category]) of an analysis, or None."""
    for code, layout in layouts.items():
        if not analysis.startswith(code):
            continue
        rest, fields = analysis[len(code):], []
        for _, values in layout:
            width = len(values[0]) if values else 0
            fields.append(rest[:width])
            rest = rest[width:]
        if rest == "" and all(fields):
            return code, fields
    return None


def _not_applicable(field):
    return set(field) == {"-"}


def two_conventions(pool, layouts):
    """Pairs of analyses that say the same in two conventions: equal in every
    category but those where one of them has hyphens (a voice "-" beside
    "A", a gender "-" beside "M")."""
    groups = {}
    for analysis in pool:
        decoded = _fields(analysis, layouts)
        if decoded is None:
            continue
        code, fields = decoded
        mask = tuple(_not_applicable(f) for f in fields)
        groups.setdefault((code, mask), []).append((analysis, fields))
    found = []
    keys = sorted(groups)
    for i, (code, mask) in enumerate(keys):
        for other_code, other_mask in keys[i + 1:]:
            if other_code != code:
                continue
            keep = [n for n in range(len(mask)) if not mask[n] and not other_mask[n]]
            seen = {tuple(f[n] for n in keep): a for a, f in groups[code, mask]}
            for analysis, fields in groups[other_code, other_mask]:
                twin = seen.get(tuple(fields[n] for n in keep))
                if twin is not None:
                    found.append((twin, analysis))
    return found


def fixed_categories(pattern, code, layouts):
    """What full parsing fixes for a form of this part of speech: {category
    index: value} for each category that every alternative writing it out
    writes alike (dots leave a category open)."""
    fixed = {}
    offset = len(code)
    for index, (_, values) in enumerate(layouts[code]):
        width = len(values[0]) if values else 0
        written = {a[offset:offset + width] for a in set(choices.alternatives(pattern))
                   if len(a) >= offset + width} - {"." * width}
        if len(written) == 1:
            fixed[index] = written.pop()
        offset += width
    return fixed


def _check_questions(content, layouts, problems):
    simulator = choices.Simulator(content)
    images = content["imagelist"]["images"]
    by_spelling = {}
    for entry in images.values():
        by_spelling.setdefault(entry["form"], set()).update(
            choices.normalize(a) for a in analyses(entry["tags"]))

    exercises = [(where, ex, simulator.questions(ex), True)
                 for where, _, ex in choices.walk_exercises(content["quizzes"]["latin"])]
    # The home page's quiz: its pattern is the program's own, so only its
    # questions are judged, not which categories it fixes.
    home = {"exercise": ".*", "pattern": FIXED_QUIZ_PATTERN, "description": "Dip your toes"}
    exercises.append(("the home page's quiz", home,
                      [simulator.question(home, str(n)) for n in FIXED_QUIZ_IDS
                       if str(n) in images], False))

    for where, ex, questions, own_pattern in exercises:
        reports = {}

        def report(kind, text):
            found = reports.setdefault(kind, [])
            found.append(text)
            if len(found) <= MAX_REPORTS:
                problems.append("%s (%s): %s" % (where, ex["description"], text))

        for q in questions:
            spelling = images[q.form_id]["form"]
            if q.wrong_slots() == 0:
                report("no wrong", "the question on %r (form %s) has no wrong choice: %d right, "
                       "%d wrong" % (spelling, q.form_id, len(q.right), q.wrong_count()))
            for analysis in sorted(by_spelling.get(spelling, ())):
                if q.is_wrong_choice(analysis):
                    report("right as wrong", "the question on %r (form %s) offers %s as wrong, "
                           "an analysis of %r" % (spelling, q.form_id, analysis, spelling))
        pool = list(simulator.all_candidates(ex["pattern"]))
        for first, second in two_conventions(pool, layouts):
            report("conventions", "%s and %s say the same in two conventions" % (first, second))
        _check_fixed(ex, questions, images, layouts, own_pattern, report)
        for kind, found in reports.items():
            if len(found) > MAX_REPORTS:
                problems.append("%s (%s): %d more of the kind above" % (
                    where, ex["description"], len(found) - MAX_REPORTS))


def _check_fixed(ex, questions, images, layouts, own_pattern, report):
    """Full parsing fixes what the pattern fixes: a category with one possible
    answer in the exercise must be fixed (where the content chooses the
    pattern), and no fixed category may shut out a right answer."""
    possible = {}
    fixed_by_code, decoded_by_analysis = {}, {}
    for q in questions:
        code = choices.pos_code(images[q.form_id]["tags"])
        if code not in layouts:
            continue
        if code not in fixed_by_code:
            fixed_by_code[code] = fixed_categories(ex["pattern"], code, layouts)
        fixed = fixed_by_code[code]
        for right in q.right:
            if right not in decoded_by_analysis:
                decoded_by_analysis[right] = _fields(right, layouts)
            decoded = decoded_by_analysis[right]
            if decoded is None or decoded[0] != code:
                continue
            for index, field in enumerate(decoded[1]):
                possible.setdefault((code, index), set()).add(field)
                if index in fixed and fixed[index] != field:
                    report("shut out", "full parsing cannot give %s for %r (form %s): %s is "
                           "fixed to %r" % (right, images[q.form_id]["form"], q.form_id,
                                            layouts[code][index][0], fixed[index]))
    for (code, index), values in sorted(possible.items()):
        if own_pattern and len(values) == 1:
            value = next(iter(values))
            if fixed_by_code[code].get(index) != value:
                report("open", "%s has the one answer %r but the pattern leaves it open"
                       % (layouts[code][index][0], value))
