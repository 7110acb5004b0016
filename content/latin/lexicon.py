"""The lemmas of the Latin content with their generated forms."""

import paradigms as P
from sources import SourceError, read_blocks, read_table, source_path


class Lemma:
    def __init__(self, citation, entry, gloss, quiz_name, forms):
        self.citation = citation    # the lemma as looked up ("amo")
        self.entry = entry          # the dictionary entry shown ("amo, amare, amavi, amatum")
        self.gloss = gloss
        self.quiz_name = quiz_name  # what exercises select on
        self.forms = forms          # [(form, analysis)] in paradigm order


def irregular_verbs():
    lemmas = []
    for head, rows in read_blocks(source_path("irregular_verbs.txt")):
        present, infinitive, perfect, supine, participle, voice, gloss = head
        supine = None if supine == "-" else supine
        participle = None if participle == "-" else participle
        # The perfect system follows the rules; the written rows override.
        generated = P.verb_rows("irr", present, infinitive, perfect, supine,
                                participle, voice == "both")
        generated.update(rows)
        forms = P.verb_forms(generated, "irr", voiceless=(voice == "none"))
        parts = [present, infinitive, perfect] + ([supine] if supine else [])
        if not supine and participle:
            parts.append(participle)  # sum, esse, fui, futurus
        lemmas.append(Lemma(present, ", ".join(parts), gloss, "verb_irr_" + present, forms))
    return lemmas


def regular_verbs():
    lemmas = []
    for (conj, present, infinitive, perfect, supine), flags, gloss in \
            read_table(source_path("verbs.txt"), 5):
        if conj not in P.PRESENT_SYSTEM:
            raise SourceError("verbs.txt: unknown conjugation " + conj)
        imperative = None
        intransitive = False
        for flag in flags:
            if flag == "intr":
                intransitive = True
            elif flag.startswith("imp="):
                imperative = flag[4:]
            else:
                raise SourceError("verbs.txt: unknown flag " + flag)
        participle = supine[:-2] + "urus"
        rows = P.verb_rows(conj, present, infinitive, perfect, supine, participle,
                           not intransitive, imperative)
        forms = P.verb_forms(rows, conj)
        entry = ", ".join([present, infinitive, perfect, supine])
        lemmas.append(Lemma(present, entry, gloss, "verb_%s_%s" % (conj, present), forms))
    return lemmas


GENDER_NAMES = {"m": "m.", "f": "f.", "n": "n."}


def gender_name(genders):
    """"m" gives "m.", "m/f" (a noun of either gender, bos) "m./f."."""
    return "/".join(GENDER_NAMES[g] for g in genders.split("/"))


def regular_nouns():
    lemmas = []
    for (decl, nominative, genitive, gender), _flags, gloss in \
            read_table(source_path("nouns.txt"), 4):
        if decl not in P.NOUN_ENDINGS:
            raise SourceError("nouns.txt: unknown declension " + decl)
        rows = P.noun_rows(decl, nominative, genitive)
        g = gender.upper()
        forms = P.case_forms("N", rows, lambda key: ({"sg": "S", "pl": "P"}[key], g),
                             by_forms=P.noun_by_forms(decl, nominative, rows))
        entry = "%s, %s %s" % (nominative, genitive, GENDER_NAMES[gender])
        lemmas.append(Lemma(nominative, entry, gloss, "noun_%s_%s" % (decl, nominative), forms))
    return lemmas


def irregular_nouns():
    lemmas = []
    for head, rows in read_blocks(source_path("irregular_nouns.txt")):
        entry, genders, gloss = head
        citation = entry.split(",")[0]
        forms = []
        for gender in genders.split("/"):
            g = gender.upper()
            forms += P.case_forms("N", rows, lambda key: ({"sg": "S", "pl": "P"}[key], g))
        lemmas.append(Lemma(citation, "%s %s" % (entry, gender_name(genders)), gloss,
                            "noun_irr_" + citation, forms))
    return lemmas


def adjectives():
    lemmas = []
    for (klass, masculine, second, neuter, comparative, superlative), _flags, gloss in \
            read_table(source_path("adjectives.txt"), 6):
        if klass == "12":
            rows = P.first_second_rows(masculine, second, neuter)
            degrees = [("P", rows, None)]
        elif klass == "3":
            rows = P.third_rows(masculine, second, neuter)
            degrees = [("P", rows, P.third_by_forms(rows))]
        else:
            raise SourceError("adjectives.txt: unknown class " + klass)
        if comparative != "-":
            degrees.append(("C", P.comparative_rows(comparative), None))
            degrees.append(("S", P.superlative_rows(superlative), None))
        forms = []
        for degree, rows, by_forms in degrees:
            forms += P.case_forms("A", rows, P.gender_number, extra=degree, by_forms=by_forms)
        if klass == "3" and neuter == masculine and second != masculine:
            entry = "%s, %s" % (masculine, second)  # felix, felicis
        elif klass == "3" and second == masculine:
            entry = "%s, %s" % (masculine, neuter)  # fortis, forte
        else:
            entry = "%s, %s, %s" % (masculine, second, neuter)
        lemmas.append(Lemma(masculine, entry, gloss, "adj_%s_%s" % (klass, masculine), forms))
    return lemmas


PRONOUN_KINDS = {"PP": "pers", "PD": "dem", "PR": "rel", "PI": "int"}


def pronouns():
    lemmas = []
    for head, rows in read_blocks(source_path("pronouns.txt")):
        citation, code, entry, gloss = head
        if code not in PRONOUN_KINDS:
            raise SourceError("pronouns.txt: unknown code " + code)

        def row_key(key):
            if key in ("sg", "pl"):
                return {"sg": "S", "pl": "P"}[key], "-"
            return P.gender_number(key)

        forms = P.case_forms(code, rows, row_key, cases=P.CASES5)
        lemmas.append(Lemma(citation, entry, gloss,
                            "pron_%s_%s" % (PRONOUN_KINDS[code], citation), forms))
    return lemmas


def all_lemmas():
    """Every lemma in id order: the first gets the lemma id 10000."""
    return (irregular_verbs() + regular_verbs() + regular_nouns() + irregular_nouns()
            + adjectives() + pronouns())
