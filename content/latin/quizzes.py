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

ANY_CONJUGATION = "..."


def category(anchor, description, heading, content):
    return {"type": "category", "anchor": anchor, "description": description,
            "accumulated_description": heading, "content": content}


def quiz(anchor, description, heading, exercises):
    return {"type": "exercise_container", "anchor": anchor, "description": description,
            "accumulated_description": heading, "content": exercises}


def exercise(description, selection, pattern):
    return {"exercise": selection, "pattern": pattern, "description": description}


def verb(tense=".", voice=".", mood=".", person=".", number=".", gender="."):
    return "V" + tense + voice + mood + person + number + gender + ANY_CONJUGATION


def either(*patterns):
    return "|".join(patterns)


TENSE_NAMES = [("P", "Present"), ("I", "Imperfect"), ("F", "Future"),
               ("R", "Perfect"), ("L", "Pluperfect"), ("T", "Future perfect")]


def tense_exercises(selection, tenses, voice, mood, everything):
    names = dict(TENSE_NAMES)
    result = [exercise(names[t], selection, verb(t, voice, mood)) for t in tenses]
    result.append(exercise(everything, selection,
                           either(*(verb(t, voice, mood) for t in tenses))))
    return result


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

    one_verb = [exercise(l.entry, l.quiz_name, verb()) for l in lexicon
                if l.quiz_name.startswith("verb_%s_" % conj)]
    return category(slug, "The %s (<lemmaimg %s>)" % (name, model),
                    "Verbs of the %s, like <lemmaimg %s>" % (name, model), [
        q("pres-act", "present, imperfect and future indicative active",
          tense_exercises(sel, "PIF", "A", "I", "All three tenses")),
        q("perf-act", "perfect, pluperfect and future perfect indicative active",
          tense_exercises(sel, "RLT", "A", "I", "All three tenses")),
        q("subj-act", "the subjunctive active",
          tense_exercises(sel, "PIRL", "A", "S", "All four tenses")),
        q("ind-pass", "the indicative passive",
          tense_exercises(sel, "PIFRLT", "P", "I", "All six tenses")),
        q("subj-pass", "the subjunctive passive",
          tense_exercises(sel, "PIRL", "P", "S", "All four tenses")),
        q("imp-inf", "imperatives and infinitives", [
            exercise("Imperatives", sel, verb(mood="M")),
            exercise("Infinitives", sel, verb(mood="N")),
            exercise("Imperatives and infinitives", sel,
                     either(verb(mood="M"), verb(mood="N"))),
        ]),
        q("all", "every form", [
            exercise("Indicative", sel, verb(mood="I")),
            exercise("Subjunctive", sel, verb(mood="S")),
            exercise("Every form", sel, verb()),
        ]),
        q("one-verb", "one verb at a time", one_verb),
    ])


IRREGULAR_VERBS = ["sum", "possum", "eo", "volo", "nolo", "malo", "fero"]


def irregular_verb_quizzes(lexicon):
    by_name = {l.citation: l for l in lexicon if l.quiz_name.startswith("verb_irr_")}
    content = []
    for name in IRREGULAR_VERBS:
        lemma = by_name[name]
        sel = lemma.quiz_name
        moods = {a[3] for _, a in lemma.forms}
        slug = "verbs-irr-" + name
        quizzes = [
            quiz(slug + "-ind", "The verb '%s' in the indicative" % name,
                 "The verb <lemmaimg %s> in the indicative" % name,
                 tense_exercises(sel, "PIFRLT", ".", "I", "All six tenses")),
            quiz(slug + "-subj", "The verb '%s' in the subjunctive" % name,
                 "The verb <lemmaimg %s> in the subjunctive" % name,
                 tense_exercises(sel, "PIRL", ".", "S", "All four tenses")),
        ]
        other = [exercise("Infinitives", sel, verb(mood="N"))]
        if "M" in moods:
            other.insert(0, exercise("Imperatives", sel, verb(mood="M")))
        other.append(exercise("Every form", sel, verb()))
        quizzes.append(quiz(slug + "-other", "The verb '%s': infinitives, every form" % name,
                            "The verb <lemmaimg %s>: infinitives and every form" % name, other))
        content.append(category(slug, "The verb <lemmaimg %s>" % name,
                                "The irregular verb <lemmaimg %s>" % name, quizzes))
    return category("verbs-irr", "Irregular verbs", "Irregular verbs", content)


def noun(case=".", number=".", gender="."):
    return "N" + case + number + gender


CASE_NAMES = [("N", "Nominative"), ("G", "Genitive"), ("D", "Dative"),
              ("A", "Accusative"), ("B", "Ablative"), ("V", "Vocative")]

DECLENSIONS = [
    ("1", "(1)", "first declension", "rosa"),
    ("2", "(2|2n)", "second declension", "dominus"),
    ("3", "(3|3n|3i|3in)", "third declension", "rex"),
    ("4", "(4|4n)", "fourth declension", "manus"),
    ("5", "(5)", "fifth declension", "res"),
    ("irr", "(irr)", "irregular nouns", "domus"),
]


def noun_quizzes():
    content = []
    for slug, classes, name, model in DECLENSIONS:
        sel = "noun_%s_.*" % classes
        exercises = [exercise("Singular", sel, noun(number="S")),
                     exercise("Plural", sel, noun(number="P"))]
        exercises += [exercise(case, sel, noun(case=c)) for c, case in CASE_NAMES]
        exercises.append(exercise("Every form", sel, noun()))
        title = name[0].upper() + name[1:]
        content.append(quiz("nouns-" + slug, "%s (<lemmaimg %s>)" % (title, model),
                            "Nouns: %s, like <lemmaimg %s>" % (name, model), exercises))
    content.append(quiz("nouns-all", "All nouns", "Nouns of every declension", [
        exercise("Singular", "noun_.*", noun(number="S")),
        exercise("Plural", "noun_.*", noun(number="P")),
        exercise("Every form", "noun_.*", noun()),
    ]))
    return category("nouns", "Nouns", "Nouns", content)


def adjective(case=".", number=".", gender=".", degree="."):
    return "A" + case + number + gender + degree


def adjective_quizzes():
    def degrees(sel):
        return [exercise("Positive", sel, adjective(degree="P")),
                exercise("Comparative", sel, adjective(degree="C")),
                exercise("Superlative", sel, adjective(degree="S")),
                exercise("Every form", sel, adjective())]
    return category("adjectives", "Adjectives", "Adjectives", [
        quiz("adjectives-12", "First and second declension (<lemmaimg bonus>)",
             "Adjectives of the first and second declension, like <lemmaimg bonus>",
             degrees("adj_12_.*")),
        quiz("adjectives-3", "Third declension (<lemmaimg fortis>)",
             "Adjectives of the third declension, like <lemmaimg fortis>",
             degrees("adj_3_.*")),
        quiz("adjectives-comparison", "Comparison",
             "Comparative and superlative of every adjective", [
                 exercise("Comparative", "adj_.*", adjective(degree="C")),
                 exercise("Superlative", "adj_.*", adjective(degree="S")),
                 exercise("Comparative and superlative", "adj_.*",
                          either(adjective(degree="C"), adjective(degree="S"))),
             ]),
    ])


def pronoun_quizzes(lexicon):
    def forms(code, sel):
        return [exercise("Singular", sel, code + "." + "S" + "."),
                exercise("Plural", sel, code + "." + "P" + "."),
                exercise("Every form", sel, code + "...")]

    demonstratives = [l for l in lexicon if l.quiz_name.startswith("pron_dem_")]
    per_pronoun = [exercise(l.entry, l.quiz_name, "PD...") for l in demonstratives]
    per_pronoun.append(exercise("All of them", "pron_dem_.*", "PD..."))
    return category("pronouns", "Pronouns", "Pronouns", [
        quiz("pronouns-personal", "Personal pronouns (<lemmaimg ego>, <lemmaimg tu>)",
             "Personal pronouns", forms("PP", "pron_pers_.*")),
        quiz("pronouns-demonstrative", "Demonstrative pronouns (<lemmaimg hic>, <lemmaimg ille>)",
             "Demonstrative pronouns", per_pronoun),
        quiz("pronouns-relative", "The relative pronoun (<lemmaimg qui>)",
             "The relative pronoun <lemmaimg qui>", forms("PR", "pron_rel_.*")),
        quiz("pronouns-interrogative", "The interrogative pronoun (<lemmaimg quis>)",
             "The interrogative pronoun <lemmaimg quis>", forms("PI", "pron_int_.*")),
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
