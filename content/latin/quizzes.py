"""The quiz tree of the Latin content.

A category holds further categories or quizzes (exercise containers); a quiz
holds exercises. An exercise picks its forms by a regular expression over the
forms' quiz names (verb_1_amo, noun_2n_bellum, adj_3_fortis, pron_dem_hic)
and a tag pattern over their analyses: the layout of tags.txt with "." for
any value of a one-character field, alternatives separated by "|".
Anchors are unique slugs; descriptions of categories and quizzes may show a
lemma as "<lemmaimg LEMMA>", those of exercises may not (they end up inside an
attribute).
"""

# Every exercise's pattern is chosen so that a multiple-choice question is
# fair: no form has more than three analyses that fit it (the list offers
# four, the fitting ones first), and a category that has only one possible
# answer in the exercise is written out in every alternative, so that full
# parsing shows it fixed. A category is either written out in every
# alternative or left as dots in every alternative: one alternative with a
# value and another with dots would fix the category to that value.


def category(anchor, description, heading, content):
    return {"type": "category", "anchor": anchor, "description": description,
            "accumulated_description": heading, "content": content}


def quiz(anchor, description, heading, exercises):
    return {"type": "exercise_container", "anchor": anchor, "description": description,
            "accumulated_description": heading, "content": exercises}


def exercise(description, selection, pattern):
    return {"exercise": selection, "pattern": pattern, "description": description}


def either(*patterns):
    return "|".join(patterns)


# Verbs ---------------------------------------------------------------------

CONJUGATION_FIELDS = {"1": "1st", "2": "2nd", "3": "3rd", "3io": "3io", "4": "4th", "irr": "irr"}
COMPOUND_TENSES = "RLT"  # the perfect passive system has a gender


def verb(conj, tense=".", voice=".", mood=".", person=".", number=".", gender="."):
    return "V" + tense + voice + mood + person + number + gender + CONJUGATION_FIELDS[conj]


def finite(conj, tenses, voices, mood):
    """The finite forms of the tenses and voices (one alternative each):
    gender is fixed as "-" unless a perfect passive tense is among them."""
    gendered = any(t in COMPOUND_TENSES and v == "P" for t in tenses for v in voices)
    return either(*(verb(conj, t, v, mood, gender="." if gendered else "-")
                    for t in tenses for v in voices))


TENSE_NAMES = [("P", "Present"), ("I", "Imperfect"), ("F", "Future"),
               ("R", "Perfect"), ("L", "Pluperfect"), ("T", "Future perfect")]


def tense_exercises(selection, conj, tenses, voices, mood, everything):
    names = dict(TENSE_NAMES)
    result = [exercise(names[t], selection, finite(conj, t, voices, mood)) for t in tenses]
    result.append(exercise(everything, selection, finite(conj, tenses, voices, mood)))
    return result


def imperatives(conj, voices):
    return either(*(verb(conj, mood="M", voice=v, gender="-") for v in voices))


def infinitives(conj, voices):
    return either(*(verb(conj, mood="N", voice=v, person="-", number="-", gender="-")
                    for v in voices))


def imperatives_and_infinitives(conj, voices):
    # Person and number are open (the infinitive has none), gender is "-".
    return either(*(verb(conj, mood=m, voice=v, gender="-") for m in "MN" for v in voices))


CONJUGATIONS = [
    ("1", "first conjugation", "amo"),
    ("2", "second conjugation", "moneo"),
    ("3", "third conjugation", "rego"),
    ("3io", "third conjugation in -io", "capio"),
    ("4", "fourth conjugation", "audio"),
]


def conjugation_quizzes(lexicon, conj, name, model):
    sel = "verb_%s_.*" % conj
    slug = "verbs-" + conj
    title = "Verbs of the " + name

    def q(key, what, exercises):
        return quiz("%s-%s" % (slug, key), "%s: %s" % (title, what),
                    "%s: %s" % (title, what), exercises)

    lemmas = [l for l in lexicon if l.quiz_name.startswith("verb_%s_" % conj)]
    with_passive = [l for l in lemmas if any(a[2] == "P" for _, a in l.forms)]
    active = [exercise(l.entry, l.quiz_name, verb(conj, voice="A", gender="-")) for l in lemmas]
    passive = [exercise(l.entry, l.quiz_name, verb(conj, voice="P")) for l in with_passive]
    return category(slug, "The %s (<lemmaimg %s>)" % (name, model),
                    "Verbs of the %s, like <lemmaimg %s>" % (name, model), [
        q("pres-act", "present, imperfect and future indicative active",
          tense_exercises(sel, conj, "PIF", "A", "I", "All three tenses")),
        q("perf-act", "perfect, pluperfect and future perfect indicative active",
          tense_exercises(sel, conj, "RLT", "A", "I", "All three tenses")),
        q("subj-act", "the subjunctive active",
          tense_exercises(sel, conj, "PIRL", "A", "S", "All four tenses")),
        q("ind-pass", "the indicative passive",
          tense_exercises(sel, conj, "PIFRLT", "P", "I", "All six tenses")),
        q("subj-pass", "the subjunctive passive",
          tense_exercises(sel, conj, "PIRL", "P", "S", "All four tenses")),
        q("imp-inf", "imperatives and infinitives", [
            exercise("Imperatives", sel, imperatives(conj, "AP")),
            exercise("Infinitives", sel, infinitives(conj, "AP")),
            exercise("Imperatives and infinitives", sel, imperatives_and_infinitives(conj, "AP")),
        ]),
        q("all", "every form", [
            exercise("Indicative", sel, verb(conj, mood="I")),
            exercise("Subjunctive", sel, verb(conj, mood="S")),
            exercise("Every active form", sel, verb(conj, voice="A", gender="-")),
            exercise("Every passive form", sel, verb(conj, voice="P")),
        ]),
        q("one-verb", "one verb at a time, active", active),
        q("one-verb-pass", "one verb at a time, passive", passive),
    ])


IRREGULAR_VERBS = ["sum", "possum", "eo", "volo", "nolo", "malo", "fero"]


def irregular_verb_quizzes(lexicon):
    by_name = {l.citation: l for l in lexicon if l.quiz_name.startswith("verb_irr_")}
    content = []
    for name in IRREGULAR_VERBS:
        lemma = by_name[name]
        sel = lemma.quiz_name
        moods = {a[3] for _, a in lemma.forms}
        # A verb without a passive has no voice ("-"); fero has both. The
        # pattern names the verb's voices: the wrong choices then come from
        # verbs of the same kind.
        voices = "".join(sorted({a[2] for _, a in lemma.forms}))
        slug = "verbs-irr-" + name
        quizzes = [
            quiz(slug + "-ind", "The verb '%s' in the indicative" % name,
                 "The verb <lemmaimg %s> in the indicative" % name,
                 tense_exercises(sel, "irr", "PIFRLT", voices, "I", "All six tenses")),
            quiz(slug + "-subj", "The verb '%s' in the subjunctive" % name,
                 "The verb <lemmaimg %s> in the subjunctive" % name,
                 tense_exercises(sel, "irr", "PIRL", voices, "S", "All four tenses")),
        ]
        other = [exercise("Infinitives", sel, infinitives("irr", voices))]
        what = "infinitives and every form"
        if "M" in moods:
            other.insert(0, exercise("Imperatives", sel, imperatives("irr", voices)))
            what = "imperatives, " + what
        gendered = "P" in voices
        other.append(exercise("Every form", sel, either(
            *(verb("irr", voice=v, gender="." if gendered else "-") for v in voices))))
        # No punctuation right after a lemma's picture: its margin would
        # stand as a space before it.
        quizzes.append(quiz(slug + "-other", "The verb '%s': %s" % (name, what),
                            "%s of the verb <lemmaimg %s>" % (what[0].upper() + what[1:], name), other))
        content.append(category(slug, "The verb <lemmaimg %s>" % name,
                                "The irregular verb <lemmaimg %s>" % name, quizzes))
    return category("verbs-irr", "Irregular verbs", "Irregular verbs", content)


# Nouns ---------------------------------------------------------------------

def noun(case=".", number=".", gender="."):
    return "N" + case + number + gender


CASE_NAMES = [("N", "Nominative"), ("G", "Genitive"), ("D", "Dative"),
              ("A", "Accusative"), ("B", "Ablative"), ("V", "Vocative")]
GENDER_NAMES = [("M", "masculine"), ("F", "feminine"), ("N", "neuter")]
NUMBER_NAMES = [("S", "singular"), ("P", "plural")]

# Singular and plural exercises, with the selections they apply to: in the
# singular the neuters of the fourth declension (cornu) and bos (of either
# gender) have more forms alike than a question can offer, so they are asked
# by case and, for the irregular nouns, by gender.
DECLENSIONS = [
    ("1", "(1)", "first declension", "rosa", "by number"),
    ("2", "(2|2n)", "second declension", "dominus", "by number"),
    ("3", "(3|3n|3i|3in)", "third declension", "rex", "by number"),
    ("4", "(4|4n)", "fourth declension", "manus", "fourth"),
    ("5", "(5)", "fifth declension", "res", "by number"),
    ("irr", "(irr)", "irregular nouns", "domus", "by gender"),
]


def noun_quizzes():
    content = []
    for slug, classes, name, model, split in DECLENSIONS:
        sel = "noun_%s_.*" % classes
        if split == "by number":
            exercises = [exercise("Singular", sel, noun(number="S")),
                         exercise("Plural", sel, noun(number="P"))]
        elif split == "fourth":
            exercises = [exercise("Singular (masculine and feminine)", "noun_4_.*",
                                  noun(number="S")),
                         exercise("Plural", sel, noun(number="P"))]
        else:
            exercises = [exercise("%s %s" % (g_name.capitalize(), n_name), sel,
                                  noun(number=n, gender=g))
                         for g, g_name in GENDER_NAMES[:2] for n, n_name in NUMBER_NAMES]
        exercises += [exercise(case, sel, noun(case=c)) for c, case in CASE_NAMES]
        title = name[0].upper() + name[1:]
        content.append(quiz("nouns-" + slug, "%s (<lemmaimg %s>)" % (title, model),
                            "Nouns: %s, like <lemmaimg %s>" % (name, model), exercises))
    content.append(quiz("nouns-all", "All nouns", "Nouns of every declension",
                        [exercise(case, "noun_.*", noun(case=c)) for c, case in CASE_NAMES]))
    return category("nouns", "Nouns", "Nouns", content)


# Adjectives ----------------------------------------------------------------

def adjective(case=".", number=".", gender=".", degree="."):
    return "A" + case + number + gender + degree


def gender_number_exercises(selection, degree, prefix=""):
    """One exercise per gender and number: a third-declension form like
    fortis is nine analyses at once, at most three in one gender and number."""
    return [exercise("%s%s %s" % (prefix, g_name if prefix else g_name.capitalize(), n_name),
                     selection, adjective(number=n, gender=g, degree=degree))
            for g, g_name in GENDER_NAMES for n, n_name in NUMBER_NAMES]


def adjective_quizzes():
    return category("adjectives", "Adjectives", "Adjectives", [
        quiz("adjectives-12", "First and second declension (<lemmaimg bonus>)",
             "Adjectives of the first and second declension, like <lemmaimg bonus>",
             gender_number_exercises("adj_12_.*", "P")),
        quiz("adjectives-3", "Third declension (<lemmaimg fortis>)",
             "Adjectives of the third declension, like <lemmaimg fortis>",
             gender_number_exercises("adj_3_.*", "P")),
        quiz("adjectives-comparison", "Comparison of adjectives",
             "Comparison of adjectives: the comparative and the superlative",
             gender_number_exercises("adj_.*", "C", "Comparative, ")
             + gender_number_exercises("adj_.*", "S", "Superlative, ")),
    ])


# Pronouns ------------------------------------------------------------------

def pronoun_quizzes(lexicon):
    def by_gender(code, sel, prefix=""):
        # Gendered pronouns by gender: eis is six analyses at once, at most
        # three in one gender.
        return [exercise(prefix + (g_name if prefix else g_name.capitalize()), sel,
                         code + ".." + g) for g, g_name in GENDER_NAMES]

    personal = [exercise("Singular", "pron_pers_.*", "PP.S-"),
                exercise("Plural", "pron_pers_.*", "PP.P-"),
                exercise("Every form", "pron_pers_.*", "PP..-")]
    demonstratives = [l for l in lexicon if l.quiz_name.startswith("pron_dem_")]
    per_pronoun = [quiz("pronouns-dem-" + l.citation, "<lemmaimg %s>" % l.citation,
                        "The demonstrative pronoun <lemmaimg %s>" % l.citation,
                        by_gender("PD", l.quiz_name)) for l in demonstratives]
    per_pronoun.append(quiz("pronouns-dem-all", "All of them", "Every demonstrative pronoun",
                            by_gender("PD", "pron_dem_.*")))
    return category("pronouns", "Pronouns", "Pronouns", [
        quiz("pronouns-personal", "Personal pronouns (<lemmaimg ego> and <lemmaimg tu>)",
             "Personal pronouns", personal),
        category("pronouns-demonstrative",
                 "Demonstrative pronouns (like <lemmaimg hic> and <lemmaimg ille>)",
                 "Demonstrative pronouns", per_pronoun),
        quiz("pronouns-relative", "The relative pronoun (<lemmaimg qui>)",
             "The relative pronoun <lemmaimg qui>", by_gender("PR", "pron_rel_.*")),
        quiz("pronouns-interrogative", "The interrogative pronoun (<lemmaimg quis>)",
             "The interrogative pronoun <lemmaimg quis>", by_gender("PI", "pron_int_.*")),
    ])


def quiz_tree(lexicon):
    verbs = [conjugation_quizzes(lexicon, *c) for c in CONJUGATIONS]
    verbs.append(irregular_verb_quizzes(lexicon))
    return [
        category("verbs", "Verbs", "Verbs", verbs),
        noun_quizzes(),
        adjective_quizzes(),
        pronoun_quizzes(lexicon),
    ]


def count_nodes(nodes):
    """(quizzes, exercises, categories) of the tree."""
    quizzes = exercises = categories = 0
    for node in nodes:
        if node["type"] == "exercise_container":
            quizzes += 1
            exercises += len(node["content"])
        else:
            q, e, c = count_nodes(node["content"])
            quizzes, exercises, categories = quizzes + q, exercises + e, categories + c + 1
    return quizzes, exercises, categories
