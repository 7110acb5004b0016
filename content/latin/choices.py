"""The questions of the quizzes as a learner meets them.

The question page of a multiple-choice quiz offers four analyses: the form's
analyses that fit the exercise's pattern first (the right answers), then
wrong candidates drawn at random from every analysis of the document that
fits the pattern. This module builds, for every exercise and every form it
asks, the right answers and the whole set of wrong candidates the program
can draw from, the way the program's choice-list builder does, so that
checks.py can judge every question and not one random draw.

Expressions are used as the program uses them: a pattern alternative is
searched (unanchored) in one analysis enclosed in colons; the alternatives
joined as ":A:|:B:" are searched in a form's whole "tags" text; an
exercise's expression and its pattern select forms by whole-text matches.
The content's expressions are plain enough (letters, digits, ".", "|",
groups) that Python's re reads them as the program's POSIX reader does.
"""

import re

CHOICES_PER_QUESTION = 4

# The program's part-of-speech search for Latin: the first text found
# anywhere in the tags decides the code.
POS_SEARCH = [(":V", "V"), (":PP", "PP"), (":PX", "PX"), (":PO", "PO"), (":PR", "PR"),
              (":PD", "PD"), (":PT", "PT"), (":PI", "PI"), (":A", "A"), (":D", "D"),
              (":N", "N")]

_compiled = {}


def _regex(expression):
    if expression not in _compiled:
        try:
            _compiled[expression] = re.compile(expression)
        except re.error:
            _compiled[expression] = None
    return _compiled[expression]


def search(expression, text):
    pattern = _regex(expression)
    return pattern is not None and pattern.search(text) is not None


def whole(expression, text):
    """The quiz unit's match: the expression wrapped in ^ and $."""
    return search("^" + expression + "$", text)


def analyses(tags):
    """The analyses of a "tags" text, without their colons."""
    return [a for a in tags[1:-1].split(":") if a]


def pos_code(tags):
    for text, code in POS_SEARCH:
        if text in tags:
            return code
    return None


_normalized = {}


def normalize(analysis):
    """An analysis (without colons) with its code as the program rewrites
    it; None when the program finds no code in it."""
    if analysis not in _normalized:
        code = pos_code(":" + analysis + ":")
        _normalized[analysis] = None if code is None else code + analysis[len(code):]
    return _normalized[analysis]


def alternatives(pattern):
    return [a for a in pattern.split("|") if a]


class Question:
    def __init__(self, exercise, form_id, right, pool):
        self.exercise = exercise  # the exercise dict
        self.form_id = form_id
        self.right = right        # normalised right answers, in order
        self._pool = pool         # every fitting analysis of the document

    def is_wrong_choice(self, analysis):
        """Whether the list can offer the analysis as a wrong choice."""
        return analysis in self._pool and analysis not in self.right

    @property
    def wrong(self):
        """Every wrong candidate the list can draw, in the program's order."""
        return [c for c in self._pool if c not in self.right]

    def wrong_count(self):
        return len(self._pool) - sum(1 for r in self.right if r in self._pool)

    def offered_right(self):
        return min(len(self.right), CHOICES_PER_QUESTION)

    def wrong_slots(self):
        return min(CHOICES_PER_QUESTION - self.offered_right(), self.wrong_count())


class Simulator:
    """The questions of one language's content (the object under its key)."""

    def __init__(self, content):
        self.images = content["imagelist"]["images"]
        self.ids = sorted(self.images, key=lambda k: k.encode("utf-8"))
        self.order = {form_id: n for n, form_id in enumerate(self.ids)}
        self.analyses = {form_id: analyses(self.images[form_id]["tags"]) for form_id in self.ids}
        self.by_quiz_name = {}
        self.by_analysis = {}
        for form_id in self.ids:
            self.by_quiz_name.setdefault(self.images[form_id]["quiz_name"], []).append(form_id)
            for analysis in self.analyses[form_id]:
                self.by_analysis.setdefault(analysis, []).append(form_id)
        self._fitting = {}
        self._candidates = {}
        self._selected = {}

    def fitting(self, pattern):
        """The analyses of the document that one alternative of the pattern
        matches (searched in the analysis enclosed in colons)."""
        if pattern not in self._fitting:
            parts = alternatives(pattern)
            # One search of the alternatives joined is a search of each.
            expression = _regex(":(?:" + "|".join(parts) + ")")
            first = {a[0] for a in parts if a[0].isalnum()}
            self._fitting[pattern] = {
                t for t in self.by_analysis
                if (t[:1] in first or len(first) < len(parts)) and expression is not None
                and expression.search(":" + t + ":") is not None}
        return self._fitting[pattern]

    def exercise_forms(self, exercise):
        """The form ids an exercise asks, in key order."""
        pattern = exercise["pattern"]
        selected = self._selected.setdefault(pattern, {})
        found = []
        for quiz_name, form_ids in self.by_quiz_name.items():
            if not whole(exercise["exercise"], quiz_name):
                continue
            for form_id in form_ids:
                for analysis in self.analyses[form_id]:
                    if analysis not in selected:
                        selected[analysis] = whole(pattern, analysis)
                    if selected[analysis]:
                        found.append(form_id)
                        break
        return sorted(found, key=self.order.get)

    def right_answers(self, form_id, pattern):
        """The form's analyses that an alternative matches, once each."""
        right = []
        fitting = self.fitting(pattern)
        for analysis in self.analyses[form_id]:
            if analysis in fitting:
                normalized = normalize(analysis)
                if normalized not in right:
                    right.append(normalized)
        return right

    def all_candidates(self, pattern):
        """Every analysis the wrong candidates of the pattern come from, in
        the order the program first meets them (before the right answers of
        a question are taken out). Only forms with a fitting analysis can
        add one, so only they are searched."""
        if pattern not in self._candidates:
            fitting = self.fitting(pattern)
            combined = ":" + ":|:".join(alternatives(pattern)) + ":"
            form_ids = sorted({f for t in fitting for f in self.by_analysis[t]},
                              key=self.order.get)
            found = {}
            for form_id in form_ids:
                if not search(combined, self.images[form_id]["tags"]):
                    continue
                for analysis in self.analyses[form_id]:
                    normalized = normalize(analysis)
                    if normalized not in found and analysis in fitting:
                        found[normalized] = form_id
            self._candidates[pattern] = found
        return self._candidates[pattern]

    def question(self, exercise, form_id):
        right = self.right_answers(form_id, exercise["pattern"])
        return Question(exercise, form_id, right, self.all_candidates(exercise["pattern"]))

    def questions(self, exercise):
        return [self.question(exercise, f) for f in self.exercise_forms(exercise)]


def walk_exercises(nodes, path=""):
    """(where, quiz node, exercise) for every exercise of a category list."""
    for node in nodes:
        where = path + "/" + node.get("anchor", "?")
        if node["type"] == "exercise_container":
            for number, exercise in enumerate(node["content"], 1):
                yield "%s exercise %d" % (where, number), node, exercise
        else:
            yield from walk_exercises(node["content"], where)
