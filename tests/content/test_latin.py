#!/usr/bin/env python3
"""Checks the generated Latin content document.

    test_latin.py --json LATIN.json --images DIR --paradigms DIR --identify PATH

The paradigm tables under paradigms/ were typed in from a standard grammar,
independently of the generator; every cell is compared with the forms that
the document gives the model word for that cell.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import unicodedata
import unittest

ARGS = None

# The stored images that the toolbar, the home page, the evaluation page and
# the About page name.
NAMED_IMAGES = [
    "toolbar_background.png", "left_arrow.png", "right_arrow.png", "home.png", "latin.png",
    "toolbar_program_icon.png", "Button-Latin.png", "trophy.png",
    "portrait-lexicographer.png", "portrait-grammarian.png", "portrait-scribe.png",
    "portrait-engineer.png",
]

MODEL_WORDS = {
    "verbs.txt": ["amo", "moneo", "video", "rego", "capio", "audio", "sum", "possum", "eo",
                  "volo", "fero"],
    "nouns.txt": ["rosa", "dominus", "filius", "bellum", "rex", "nomen", "urbs", "hostis",
                  "manus", "cornu", "res", "deus", "domus", "vis", "bos"],
    "adjectives.txt": ["bonus", "fortis", "acer", "felix"],
    "pronouns.txt": ["ego", "tu", "is", "hic", "ille", "qui", "quis"],
}

CASES6 = "NGDABV"
PERSONS = [("1", "S"), ("2", "S"), ("3", "S"), ("1", "P"), ("2", "P"), ("3", "P")]
TENSES = {"pres": "P", "impf": "I", "fut": "F", "perf": "R", "plupf": "L", "futpf": "T"}
MOODS = {"ind": "I", "subj": "S"}
NUMBERS = {"sg": "S", "pl": "P"}
INFINITIVES = [("P", "A"), ("P", "P"), ("R", "A"), ("R", "P"), ("F", "A")]
COMPOUND_TENSES = ("perf", "plupf", "futpf")


def latin(document):
    return document["latin"]


def split_analyses(tags):
    return [a for a in tags[1:-1].split(":") if a]


def decode(analysis, structure):
    """The analysis as {category: value}, or None when it fits no layout."""
    options = structure["tag_options"]
    for code, categories in structure["tag_sequence"].items():
        if not analysis.startswith(code):
            continue
        rest, fields = analysis[len(code):], {"pos": code}
        for category in categories:
            width = len(options[category][0])
            value, rest = rest[:width], rest[width:]
            if len(value) != width or (value not in options[category] and value != "-" * width):
                break
            fields[category] = value
        else:
            if rest == "":
                return fields
    return None


def plain(form):
    """A table form as the document writes it: no macrons, blanks for "_"."""
    decomposed = unicodedata.normalize("NFD", form.replace("_", " "))
    return unicodedata.normalize("NFC", decomposed.replace("\u0304", ""))


def read_tables(path):
    words, current = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("@"):
                current = plain(line[1:].strip()).split(",")[0].split()[0]
                words[current] = []
            else:
                key, *cells = line.split()
                words[current].append((key, cells))
    return words


def verb_cells(key, count, has_passive):
    """The cells of a table row. A verb without a passive has no voice: its
    forms carry voice "-", those of a verb with both voices "A" or "P". The
    perfect passive rows are masculine unless the key ends in .f or .n;
    infinitives and the other rows have no gender."""
    def voice(name):
        if name == "act" and not has_passive:
            return "-"
        return {"act": "A", "pass": "P"}[name]

    parts = key.split(".")
    if parts[0] == "inf":
        return [{"tense": t, "voice": voice("act" if v == "A" else "pass"), "mood": "N",
                 "person": "-", "number": "-", "gender": "-"}
                for t, v in INFINITIVES][:count]
    mood, tense, voice_name = parts[:3]
    gender = "-"
    if voice_name == "pass" and tense in COMPOUND_TENSES:
        gender = parts[3].upper() if len(parts) == 4 else "M"
    if mood == "imp":
        persons = [("2", "S"), ("2", "P")] if tense == "pres" else \
            [("2", "S"), ("3", "S"), ("2", "P"), ("3", "P")]
        return [{"tense": TENSES[tense], "voice": voice(voice_name), "mood": "M",
                 "person": p, "number": n, "gender": gender} for p, n in persons]
    return [{"tense": TENSES[tense], "voice": voice(voice_name), "mood": MOODS[mood],
             "person": p, "number": n, "gender": gender} for p, n in PERSONS]


def declined_cells(key, count):
    fields = key.split(".")
    cell = {}
    for field in fields:
        if field in NUMBERS:
            cell["number"] = NUMBERS[field]
        elif field in ("m", "f", "n"):
            cell["gender"] = field.upper()
        elif field in ("pos", "comp", "sup"):
            cell["degree"] = {"pos": "P", "comp": "C", "sup": "S"}[field]
    return [dict(cell, case=c) for c in CASES6[:count]]


def matches(fields, cell):
    for category, wanted in cell.items():
        value = fields.get(category)
        if isinstance(wanted, set):
            if value not in wanted:
                return False
        elif value != wanted:
            return False
    return True


class LatinContentTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(ARGS.json, encoding="utf-8") as f:
            cls.content = latin(json.load(f))
        cls.structure = cls.content["tag_structure"]
        cls.images = cls.content["imagelist"]["images"]
        cls.lemmas = cls.content["imagelist"]["lemmas"]

    def forms_of(self, citation):
        ids = [k for k, v in self.lemmas.items() if v == citation]
        self.assertEqual(len(ids), 1, "lemma %s" % citation)
        result = []
        for entry in self.images.values():
            if entry["lemma"] == ids[0]:
                for analysis in split_analyses(entry["tags"]):
                    result.append((entry["form"], decode(analysis, self.structure)))
        return result

    def test_model_words_match_the_paradigm_tables_cell_by_cell(self):
        if not os.path.isdir(ARGS.paradigms):
            self.skipTest("no paradigm tables at " + ARGS.paradigms)
        problems, cells = [], 0
        for name, models in MODEL_WORDS.items():
            path = os.path.join(ARGS.paradigms, name)
            if not os.path.exists(path):
                problems.append("no table file " + name)
                continue
            tables = read_tables(path)
            for word in models:
                if word not in tables:
                    problems.append("%s: no table for %s" % (name, word))
                    continue
                forms = self.forms_of(word)
                has_passive = any(".pass" in key for key, _ in tables[word])
                for key, row in tables[word]:
                    if name == "verbs.txt":
                        row_cells = verb_cells(key, len(row), has_passive)
                    else:
                        row_cells = declined_cells(key, len(row))
                    for cell, written in zip(row_cells, row):
                        cells += 1
                        ours = sorted({f for f, fields in forms if fields and matches(fields, cell)})
                        accepted = [plain(f) for f in written.split("|")] if written != "-" else []
                        if (accepted and accepted[0] not in ours) or \
                                any(f not in accepted for f in ours):
                            problems.append("%s %s %s: table %s, generated %s" % (
                                word, key, sorted(cell.items()), written, ours or "nothing"))
        self.assertGreater(cells, 1000)
        self.assertEqual(problems, [], "\n" + "\n".join(problems))

    def test_every_analysis_fits_the_tag_structure(self):
        bad = [(k, a) for k, e in self.images.items() for a in split_analyses(e["tags"])
               if decode(a, self.structure) is None]
        self.assertEqual(bad, [])

    def test_every_exercise_selects_a_form(self):
        forms = {}
        for e in self.images.values():
            forms.setdefault(e["quiz_name"], set()).update(split_analyses(e["tags"]))

        def whole(expression, text):
            return re.search("^" + expression + "$", text) is not None

        empty, count = [], 0

        def visit(nodes):
            nonlocal count
            for node in nodes:
                if node["type"] != "exercise_container":
                    visit(node["content"])
                    continue
                for ex in node["content"]:
                    count += 1
                    if not any(whole(ex["exercise"], q) and any(whole(ex["pattern"], a) for a in al)
                               for q, al in forms.items()):
                        empty.append((node["anchor"], ex["description"]))

        visit(self.content["quizzes"]["latin"])
        self.assertGreater(count, 0)
        self.assertEqual(empty, [])

    def test_verb_quiz_labels_name_what_their_parts_ask(self):
        """A verb quiz's chooser label and heading name the same moods,
        voices and tenses; each one named is asked; a label that names some
        asks no other (every mood of a part of its own is named also beside
        "every form")."""
        words = {"mood": {"I": "indicative", "S": "subjunctive", "M": "imperatives?",
                          "N": "infinitives?"},
                 "voice": {"A": "active", "P": "passive"},
                 "tense": {"P": "present", "I": "imperfect", "F": r"future(?! perfect)",
                           "R": r"(?<!future )perfect", "L": "pluperfect", "T": "future perfect"}}

        def named(text):
            text = re.sub(r"<lemmaimg [^>]*>|'[^']*'", "", text).lower()
            return {c: {v for v, w in ws.items() if re.search(r"\b%s\b" % w, text)}
                    for c, ws in words.items()}

        forms = {}
        for e in self.images.values():
            forms.setdefault(e["quiz_name"], set()).update(split_analyses(e["tags"]))

        def asked(ex):
            result = {c: set() for c in words}
            for q, analyses in forms.items():
                if re.fullmatch(ex["exercise"], q):
                    for a in analyses:
                        if re.fullmatch(ex["pattern"], a):
                            fields = decode(a, self.structure)
                            for c in words:
                                result[c].add(fields[c])
            return result

        problems, quizzes = [], 0

        def visit(nodes):
            nonlocal quizzes
            for node in nodes:
                if node["type"] != "exercise_container":
                    visit(node["content"])
                    continue
                if not node["anchor"].startswith("verbs-"):
                    continue
                quizzes += 1
                label, heading = named(node["description"]), named(node["accumulated_description"])
                if label != heading:
                    problems.append("%s: the label names %s, the heading %s" % (node["anchor"], label, heading))
                parts = [(ex["description"], asked(ex)) for ex in node["content"]]
                every = "every form" in node["description"]
                for c in words:
                    whole = set().union(*(a[c] for _, a in parts))
                    if label[c] - whole:
                        problems.append("%s: names %s %s, asks %s" % (node["anchor"], c, label[c], whole))
                    if not label[c]:
                        continue
                    # Beside "every form", the parts that ask one kind alone.
                    alone = set().union(*(a[c] for d, a in parts if not d.startswith("Every"))) \
                        if every else whole
                    if alone - label[c]:
                        problems.append("%s: names %s %s, its parts ask %s" % (node["anchor"], c, label[c], alone))

        visit(self.content["quizzes"]["latin"])
        self.assertGreater(quizzes, 50)
        self.assertEqual(problems, [], "\n" + "\n".join(problems))

    def test_no_punctuation_follows_a_lemma_picture(self):
        """A lemma's picture keeps a margin round its word: a colon or comma
        right after it reads as "sum :"."""
        found = []

        def visit(nodes):
            for node in nodes:
                for key in ("description", "accumulated_description"):
                    if re.search(r"<lemmaimg [^>]*>[:;,.!?]", node[key]):
                        found.append(node[key])
                if node["type"] != "exercise_container":
                    visit(node["content"])

        visit(self.content["quizzes"]["latin"])
        self.assertEqual(found, [])

    def test_home_page_quiz(self):
        fitting = set()
        for number in ("2322", "1961", "1960", "1959", "902", "904"):
            entry = self.images[number]
            self.assertEqual(self.lemmas[entry["lemma"]], "sum")
            found = [a for a in split_analyses(entry["tags"]) if re.fullmatch("VP-I......", a)]
            self.assertTrue(found, number)
        for entry in self.images.values():
            fitting |= {a for a in split_analyses(entry["tags"]) if re.fullmatch("VP-I......", a)}
        self.assertGreaterEqual(len(fitting), 4)

    def test_lexical_forms_name_forms_the_lemma_has(self):
        """A dictionary entry names forms by their place: a noun's nominative
        and genitive, a verb's present, infinitive and perfect (the supine
        and the participles are not drilled). Each named form that the lemma
        has must carry the analysis its place says, or a question would grade
        the entry's own reading wrong."""
        by_lemma = {}
        for entry in self.images.values():
            forms = by_lemma.setdefault(entry["lemma"], {})
            for analysis in split_analyses(entry["tags"]):
                forms.setdefault(entry["form"], []).append((analysis[0], decode(analysis, self.structure)))
        noun = [{"case": "N"}, {"case": "G"}]
        verb = [{"tense": "P", "mood": "I", "person": "1", "number": "S"},
                {"tense": "P", "mood": "N", "voice": {"A", "-"}},
                {"tense": "R", "mood": "I", "person": "1", "number": "S"}]
        problems, named = [], 0
        for lemma, meta in self.content["imagelist"]["lemma_metadata"].items():
            forms = by_lemma.get(lemma, {})
            codes = {code for analyses in forms.values() for code, _ in analyses}
            parts = [p.strip() for p in meta["lemma"].split(",")]
            if codes == {"V"}:
                places = verb
            elif codes == {"N"}:
                places, parts = noun, [parts[0], parts[1].split()[0]]
            else:
                continue
            for form, place in zip(parts, places):
                named += 1
                if form not in forms:
                    problems.append("%s: %s is no form of the lemma" % (meta["lemma"], form))
                elif not any(f and matches(f, place) for _, f in forms[form]):
                    problems.append("%s: %s is not %s" % (meta["lemma"], form, sorted(place.items())))
        self.assertGreater(named, 200)
        self.assertEqual(problems, [], "\n" + "\n".join(problems))

    def test_ids_and_glosses(self):
        self.assertIn("10000", self.lemmas)
        self.assertTrue(all(0 < int(k) < 10000 for k in self.images))
        self.assertTrue(all(int(k) >= 10000 for k in self.lemmas))
        metadata = self.content["imagelist"]["lemma_metadata"]
        self.assertEqual(sorted(metadata), sorted(self.lemmas))
        self.assertEqual([k for k, m in metadata.items() if not m["gloss"]], [])
        seen = {}
        for number, entry in self.images.items():
            key = (entry["lemma"], entry["form"])
            self.assertNotIn(key, seen, "one id per written form of a lemma")
            seen[key] = number

    def test_named_images_exist_and_decode(self):
        names = set(NAMED_IMAGES) | {n for n in os.listdir(ARGS.images) if n.endswith(".png")}
        for name in sorted(names):
            path = os.path.join(ARGS.images, name)
            self.assertTrue(os.path.isfile(path), name)
            # -regard-warnings: a damaged file fails instead of half-decoding.
            result = subprocess.run([ARGS.identify, "-regard-warnings", "-format", "%m %w %h",
                                     path], capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, name + ": " + result.stderr)
            kind, width, height = result.stdout.split()
            self.assertEqual(kind, "PNG", name)
            self.assertGreater(int(width) * int(height), 0, name)


class GeneratorChecksTest(unittest.TestCase):
    """The generator refuses content that would break a page: each case
    spoils the real document in one place and names the refusal."""

    @classmethod
    def setUpClass(cls):
        sys.path.insert(0, ARGS.generator)
        import checks
        import generate
        cls.checks = checks
        cls.document = generate.build_document()

    def spoiled(self, change):
        document = json.loads(json.dumps(self.document))
        change(document["latin"])
        with self.assertRaises(self.checks.ContentError) as caught:
            self.checks.check_document(document, "latin", ARGS.images)
        return "\n".join(caught.exception.problems)

    def test_the_real_document_passes(self):
        self.checks.check_document(self.document, "latin", ARGS.images)

    def test_each_spoiled_document_is_refused(self):
        def first_quiz(c):
            return c["quizzes"]["latin"][1]["content"][0]

        def set_in(path, value):
            def change(c):
                node = c
                for key in path[:-1]:
                    node = node[key]
                node[path[-1]] = value
            return change

        cases = [
            ("ampersand in a display string", set_in(["strings", "V"], "verb & more"),
             "display string V holds markup characters"),
            ("quote in a form", set_in(["imagelist", "images", "1", "form"], 'er"am'),
             "quote or backslash"),
            ("regular-expression character in a value",
             lambda c: c["tag_structure"]["tag_options"]["case"].append("+"),
             "unusable value '+' of case"),
            ("category named like a page parameter",
             lambda c: c["tag_structure"]["tag_options"].update(choice=["X"]),
             "unusable category name 'choice'"),
            ("invalid analysis", set_in(["imagelist", "images", "1", "tags"], ":VI-I1S-xyz:"),
             "form 1 has the invalid analysis 'VI-I1S-xyz'"),
            ("question mark in an anchor", lambda c: first_quiz(c).update(anchor="a?b"),
             "unusable anchor"),
            ("lemma image in an exercise description",
             lambda c: first_quiz(c)["content"][0].update(description="<lemmaimg rosa>"),
             "holds a lemma image"),
            ("lemma image of an unknown lemma",
             lambda c: first_quiz(c).update(description="<lemmaimg nemo>"),
             "shows the unknown lemma 'nemo'"),
            ("exercise selecting nothing",
             lambda c: first_quiz(c)["content"][0].update(exercise="noun_9_.*"),
             "selects no form"),
            ("blank in a pattern", lambda c: first_quiz(c)["content"][0].update(pattern="N. S."),
             "unusable pattern"),
            ("integer of eleven digits",
             set_in(["imagelist", "stats", "forms"], 12345678901), "more than 10 digits"),
            ("nesting beyond the reader's stack",
             set_in(["nested"], json.loads("[" * 30 + "]" * 30)), "nests deeper"),
            ("home page form that is not sum",
             set_in(["imagelist", "images", "902", "lemma"], "10001"),
             "form 902 is not an indicative form of sum"),
            ("lemma 10000 missing", lambda c: c["imagelist"]["lemmas"].pop("10000"),
             "lemma 10000 is missing"),
        ]
        for name, change, expected in cases:
            with self.subTest(name):
                self.assertIn(expected, self.spoiled(change))

    def test_each_unfair_question_is_refused(self):
        """The learner's side: each case makes some question unfair."""
        def form(c, lemma, text):
            lemma_id = [k for k, v in c["imagelist"]["lemmas"].items() if v == lemma][0]
            return [e for e in c["imagelist"]["images"].values()
                    if e["lemma"] == lemma_id and e["form"] == text][0]

        def add_analyses(lemma, text, *added):
            def change(c):
                form(c, lemma, text)["tags"] += ":".join(added) + ":"
            return change

        def exercise(anchor, description):
            def find(nodes):
                for node in nodes:
                    if node["anchor"] == anchor:
                        return [e for e in node["content"] if e["description"] == description][0]
                    if node["type"] != "exercise_container":
                        found = find(node["content"])
                        if found:
                            return found
                return None
            return lambda c: find(c["quizzes"]["latin"])

        def set_pattern(anchor, description, pattern):
            return lambda c: exercise(anchor, description)(c).update(pattern=pattern)

        cases = [
            # Four right answers fill the list: nothing left to get wrong.
            ("all-right question",
             add_analyses("amo", "amat", "VPAI1S-1st", "VPAI2S-1st", "VPAI1P-1st"),
             r"verbs-1-pres-act exercise 1 \(Present\): the question on 'amat' \(form \d+\) "
             r"has no wrong choice: 4 right"),
            # laudo's form spelt like amat: amat's third person is offered
            # as wrong for the other amat.
            ("right answer offered as wrong",
             lambda c: form(c, "laudo", "laudas").update(form="amat"),
             r"offers VPAI3S-1st as wrong, an analysis of 'amat'"),
            # A perfect passive without gender beside the gendered ones.
            ("one analysis in two conventions",
             add_analyses("amo", "amatus sum", "VRPI1S-1st"),
             r"VRPI1S[MFN]1st and VRPI1S-1st say the same in two conventions"),
            # The quiz's conjugation left to the learner.
            ("category with one answer left open",
             set_pattern("verbs-1-pres-act", "Present", "VPAI..-..."),
             r"\(Present\): conjugation has the one answer '1st' but the pattern leaves it open"),
            # Gender fixed as "-" by the present, open in the perfect: the
            # perfect passive's gender cannot be given.
            ("fixed category that shuts out the answer",
             set_pattern("verbs-1-ind-pass", "All six tenses", "VPPI..-1st|VRPI...1st"),
             r"full parsing cannot give VRPI1SM1st for '[a-z]+us sum' \(form \d+\): gender is "
             r"fixed to '-'"),
        ]
        for name, change, expected in cases:
            with self.subTest(name):
                self.assertRegex(self.spoiled(change), expected)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--json", required=True)
    parser.add_argument("--images", required=True)
    parser.add_argument("--paradigms", required=True)
    parser.add_argument("--identify", default="identify")
    parser.add_argument("--generator", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
