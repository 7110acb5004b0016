"""The paradigm rules of Latin inflection.

Every function returns the forms of one lemma as a list of (form, analysis)
pairs in paradigm order. An analysis is written in the layout of tags.txt:
the part-of-speech code, then one character per field (the conjugation takes
three), a hyphen where a category does not apply. Forms carry no macrons.
"""

PERSONS = [("1", "S"), ("2", "S"), ("3", "S"), ("1", "P"), ("2", "P"), ("3", "P")]
CASES6 = ["N", "G", "D", "A", "B", "V"]
CASES5 = ["N", "G", "D", "A", "B"]

TENSES = {"pres": "P", "impf": "I", "fut": "F", "perf": "R", "plupf": "L", "futpf": "T"}
MOODS = {"ind": "I", "subj": "S", "imp": "M", "inf": "N"}
VOICES = {"act": "A", "pass": "P"}

CONJUGATION_FIELD = {"1": "1st", "2": "2nd", "3": "3rd", "3io": "3io", "4": "4th", "irr": "irr"}


def verb_tag(tense, voice, mood, person="-", number="-", gender="-", conj="irr"):
    return "V" + tense + voice + mood + person + number + gender + CONJUGATION_FIELD[conj]


def _six(stem, endings):
    return [stem + e for e in endings.split()]


# Present-system endings by conjugation: (row, endings after the stem).
# Row keys are MOOD.TENSE.VOICE; the imperfect subjunctive is built from the
# infinitive instead (amare-m, amare-r), the same in every conjugation.
PRESENT_SYSTEM = {
    "1": {
        "ind.pres.act": "o as at amus atis ant",
        "ind.impf.act": "abam abas abat abamus abatis abant",
        "ind.fut.act": "abo abis abit abimus abitis abunt",
        "subj.pres.act": "em es et emus etis ent",
        "ind.pres.pass": "or aris atur amur amini antur",
        "ind.impf.pass": "abar abaris abatur abamur abamini abantur",
        "ind.fut.pass": "abor aberis abitur abimur abimini abuntur",
        "subj.pres.pass": "er eris etur emur emini entur",
        "imp.pres.act": "a ate",
        "imp.pres.pass": "are amini",
        "imp.fut.act": "ato ato atote anto",
        "inf.pres.pass": "ari",
    },
    "2": {
        "ind.pres.act": "eo es et emus etis ent",
        "ind.impf.act": "ebam ebas ebat ebamus ebatis ebant",
        "ind.fut.act": "ebo ebis ebit ebimus ebitis ebunt",
        "subj.pres.act": "eam eas eat eamus eatis eant",
        "ind.pres.pass": "eor eris etur emur emini entur",
        "ind.impf.pass": "ebar ebaris ebatur ebamur ebamini ebantur",
        "ind.fut.pass": "ebor eberis ebitur ebimur ebimini ebuntur",
        "subj.pres.pass": "ear earis eatur eamur eamini eantur",
        "imp.pres.act": "e ete",
        "imp.pres.pass": "ere emini",
        "imp.fut.act": "eto eto etote ento",
        "inf.pres.pass": "eri",
    },
    "3": {
        "ind.pres.act": "o is it imus itis unt",
        "ind.impf.act": "ebam ebas ebat ebamus ebatis ebant",
        "ind.fut.act": "am es et emus etis ent",
        "subj.pres.act": "am as at amus atis ant",
        "ind.pres.pass": "or eris itur imur imini untur",
        "ind.impf.pass": "ebar ebaris ebatur ebamur ebamini ebantur",
        "ind.fut.pass": "ar eris etur emur emini entur",
        "subj.pres.pass": "ar aris atur amur amini antur",
        "imp.pres.act": "e ite",
        "imp.pres.pass": "ere imini",
        "imp.fut.act": "ito ito itote unto",
        "inf.pres.pass": "i",
    },
    "3io": {
        "ind.pres.act": "io is it imus itis iunt",
        "ind.impf.act": "iebam iebas iebat iebamus iebatis iebant",
        "ind.fut.act": "iam ies iet iemus ietis ient",
        "subj.pres.act": "iam ias iat iamus iatis iant",
        "ind.pres.pass": "ior eris itur imur imini iuntur",
        "ind.impf.pass": "iebar iebaris iebatur iebamur iebamini iebantur",
        "ind.fut.pass": "iar ieris ietur iemur iemini ientur",
        "subj.pres.pass": "iar iaris iatur iamur iamini iantur",
        "imp.pres.act": "e ite",
        "imp.pres.pass": "ere imini",
        "imp.fut.act": "ito ito itote iunto",
        "inf.pres.pass": "i",
    },
    "4": {
        "ind.pres.act": "io is it imus itis iunt",
        "ind.impf.act": "iebam iebas iebat iebamus iebatis iebant",
        "ind.fut.act": "iam ies iet iemus ietis ient",
        "subj.pres.act": "iam ias iat iamus iatis iant",
        "ind.pres.pass": "ior iris itur imur imini iuntur",
        "ind.impf.pass": "iebar iebaris iebatur iebamur iebamini iebantur",
        "ind.fut.pass": "iar ieris ietur iemur iemini ientur",
        "subj.pres.pass": "iar iaris iatur iamur iamini iantur",
        "imp.pres.act": "i ite",
        "imp.pres.pass": "ire imini",
        "imp.fut.act": "ito ito itote iunto",
        "inf.pres.pass": "iri",
    },
}

ACTIVE_ENDINGS = "m s t mus tis nt"
PASSIVE_ENDINGS = "r ris tur mur mini ntur"

PERFECT_ACTIVE = {
    "ind.perf.act": "i isti it imus istis erunt",
    "ind.plupf.act": "eram eras erat eramus eratis erant",
    "ind.futpf.act": "ero eris erit erimus eritis erint",
    "subj.perf.act": "erim eris erit erimus eritis erint",
    "subj.plupf.act": "issem isses isset issemus issetis issent",
    "inf.perf.act": "isse",
}

# The perfect passive system: the perfect participle with a form of sum, in
# each gender. A neuter subject is a thing spoken of, so the neuter rows have
# the third persons only.
AUXILIARY = {
    "ind.perf.pass": "sum es est sumus estis sunt",
    "ind.plupf.pass": "eram eras erat eramus eratis erant",
    "ind.futpf.pass": "ero eris erit erimus eritis erunt",
    "subj.perf.pass": "sim sis sit simus sitis sint",
    "subj.plupf.pass": "essem esses esset essemus essetis essent",
}

PARTICIPLE_ENDINGS = {"m": ("us", "i"), "f": ("a", "ae"), "n": ("um", "a")}
PARTICIPLE_GENDERS = ["m", "f", "n"]
COMPOUND_TENSES = ("perf", "plupf", "futpf")

IMPERATIVE_PERSONS = {
    "imp.pres": [("2", "S"), ("2", "P")],
    "imp.fut": [("2", "S"), ("3", "S"), ("2", "P"), ("3", "P")],
}

# The order in which a verb's rows are listed; the perfect passive rows come
# once per gender of the participle (KEY.m, KEY.f, KEY.n).
_ROWS = [
    "ind.pres.act", "ind.impf.act", "ind.fut.act",
    "ind.perf.act", "ind.plupf.act", "ind.futpf.act",
    "subj.pres.act", "subj.impf.act", "subj.perf.act", "subj.plupf.act",
    "ind.pres.pass", "ind.impf.pass", "ind.fut.pass",
    "ind.perf.pass", "ind.plupf.pass", "ind.futpf.pass",
    "subj.pres.pass", "subj.impf.pass", "subj.perf.pass", "subj.plupf.pass",
    "imp.pres.act", "imp.pres.pass", "imp.fut.act",
    "inf.pres.act", "inf.pres.pass", "inf.perf.act", "inf.perf.pass",
    "inf.fut.act", "inf.fut.pass",
]
ROW_ORDER = [key + "." + g if key in AUXILIARY else key
             for key in _ROWS for g in (PARTICIPLE_GENDERS if key in AUXILIARY else [""])]


def present_stem(conj, present, infinitive):
    if conj == "1":
        return infinitive[:-3]
    if conj == "2":
        return infinitive[:-3]
    if conj == "3":
        return present[:-1]
    return present[:-2]  # 3io and 4: the stem before -io


def verb_rows(conj, present, infinitive, perfect, supine, future_participle,
              has_passive, imperative=None):
    """The rows of a verb: row key -> list of forms ("" where none)."""
    rows = {}
    if conj in PRESENT_SYSTEM:
        stem = present_stem(conj, present, infinitive)
        for key, endings in PRESENT_SYSTEM[conj].items():
            rows[key] = _six(stem, endings)
        rows["subj.impf.act"] = _six(infinitive, ACTIVE_ENDINGS)
        rows["subj.impf.pass"] = _six(infinitive, PASSIVE_ENDINGS)
        rows["inf.pres.act"] = [infinitive]
        if imperative:
            rows["imp.pres.act"] = [imperative, rows["imp.pres.act"][1]]
    if perfect:
        perfect_stem = perfect[:-1]
        for key, endings in PERFECT_ACTIVE.items():
            rows[key] = _six(perfect_stem, endings)
    if supine and has_passive:
        stem = supine[:-2]
        for key, auxiliary in AUXILIARY.items():
            forms = auxiliary.split()
            for gender in PARTICIPLE_GENDERS:
                singular, plural = (stem + e for e in PARTICIPLE_ENDINGS[gender])
                rows[key + "." + gender] = [
                    "" if gender == "n" and i % 3 != 2 else
                    (singular if i < 3 else plural) + " " + forms[i] for i in range(6)]
        rows["inf.perf.pass"] = [stem + "us esse"]
        rows["inf.fut.pass"] = [supine + " iri"]
    if future_participle:
        rows["inf.fut.act"] = [future_participle + " esse"]
    if not has_passive:
        for key in list(rows):
            if ".pass" in key:
                del rows[key]
    return rows


def verb_by_forms(rows):
    """Standard by-forms of a verb's rows: the second person singular passive
    in -re beside -ris (amaris, amare) and the third person plural perfect in
    -ere beside -erunt (viderunt, videre). Returns {row key: [(position,
    form)]}; verb_forms keeps one only where the verb has that spelling anyway
    (amare, videre), so that no spelling of the verb lacks an analysis it
    has."""
    by = {}
    for key, forms in rows.items():
        mood, tense, voice = key.split(".")[:3]
        if mood in ("ind", "subj") and voice == "pass" and tense not in COMPOUND_TENSES \
                and forms[1].endswith("ris"):
            by.setdefault(key, []).append((1, forms[1][:-3] + "re"))
        if key == "ind.perf.act" and forms[5].endswith("erunt"):
            by.setdefault(key, []).append((5, forms[5][:-5] + "ere"))
    return by


def verb_forms(rows, conj, voiceless=False):
    """Turns the rows of a verb into (form, analysis) pairs; the by-forms of
    verb_by_forms follow where the verb has their spelling."""
    result = []
    cells = {}
    for key in ROW_ORDER:
        if key not in rows:
            continue
        for position, (form, analysis) in _verb_cells(key, rows[key], conj, voiceless):
            cells[key, position] = analysis
            result.append((form, analysis))
    spelled = {form for form, _ in result}
    for key, extra in verb_by_forms(rows).items():
        for position, form in extra:
            if form in spelled and (key, position) in cells:
                result.append((form, cells[key, position]))
    return result


def _verb_cells(key, forms, conj, voiceless):
    """(position, (form, analysis)) for the filled cells of one row."""
    mood, tense, voice = key.split(".")[:3]
    gender = key.split(".")[3].upper() if key.count(".") == 3 else "-"
    t, m = TENSES[tense], MOODS[mood]
    v = "-" if voiceless else VOICES[voice]
    if mood == "inf":
        # Compound infinitives (amatus esse, amaturus esse) name the
        # participle's citation form; like every infinitive they have no
        # person, number or gender.
        return [(0, (forms[0], verb_tag(t, v, m, conj=conj)))]
    persons = IMPERATIVE_PERSONS[mood + "." + tense] if mood == "imp" else PERSONS
    if len(forms) != len(persons):
        raise ValueError("row %s has %d forms, wants %d" % (key, len(forms), len(persons)))
    return [(i, (form, verb_tag(t, v, m, person, number, gender, conj)))
            for i, (form, (person, number)) in enumerate(zip(forms, persons))
            if form and form != "-"]


# Nouns ---------------------------------------------------------------------

# Endings by declension: singular and plural, in the order of CASES6; "~"
# stands for the nominative singular itself.
NOUN_ENDINGS = {
    "1":   ("a ae ae am a a", "ae arum is as is ae"),
    "2":   ("us i o um o e", "i orum is os is i"),
    "2n":  ("um i o um o um", "a orum is a is a"),
    "3":   ("~ is i em e ~", "es um ibus es ibus es"),
    "3n":  ("~ is i ~ e ~", "a um ibus a ibus a"),
    "3i":  ("~ is i em e ~", "es ium ibus es ibus es"),
    "3in": ("~ is i ~ i ~", "ia ium ibus ia ibus ia"),
    "4":   ("us us ui um u us", "us uum ibus us ibus us"),
    "4n":  ("u us u u u u", "ua uum ibus ua ibus ua"),
    "5":   ("es ei ei em e es", "es erum ebus es ebus es"),
}


def noun_stem(decl, nominative, genitive):
    if decl in ("2", "2n"):
        return genitive[:-1]  # domini -> domin, pueri -> puer
    if decl == "5":
        return nominative[:-2]  # res -> r, dies -> di
    return genitive[:-2]  # rosae -> ros, regis -> reg, manus -> man


def noun_rows(decl, nominative, genitive):
    """The rows of a regular noun: "sg"/"pl" -> six forms."""
    stem = noun_stem(decl, nominative, genitive)
    singular, plural = NOUN_ENDINGS[decl]
    sg = [nominative if e == "~" else stem + e for e in singular.split()]
    pl = [stem + e for e in plural.split()]
    sg[0] = nominative
    if decl == "2":
        if nominative.endswith("ius"):
            sg[5] = nominative[:-3] + "i"  # fili
        elif not nominative.endswith("us"):
            sg[5] = nominative  # puer, ager, vir
    return {"sg": sg, "pl": pl}


def noun_by_forms(decl, nominative, rows):
    """Standard by-forms of a regular noun, {row key: [(case index, form)]}:
    the genitive singular in -i of nouns in -ius (fili beside filii) and the
    accusative plural in -is of i-stems (urbis beside urbes)."""
    by = {}
    if decl == "2" and nominative.endswith("ius"):
        by["sg"] = [(1, nominative[:-3] + "i")]
    if decl == "3i":
        by["pl"] = [(3, rows["pl"][3][:-2] + "is")]
    return by


def case_forms(code, rows, gender_of_row, cases=CASES6, extra="", by_forms=None):
    """(form, analysis) pairs of a declined word. rows maps a row key to its
    forms, a cell "A|B" holding two forms of that cell; gender_of_row gives
    (number, gender) of a row key. The by-forms ({row key: [(case index,
    form)]}) follow where the word has their spelling anyway."""
    result = []
    analysis_of = {}
    for key, forms in rows.items():
        number, gender = gender_of_row(key)
        if len(forms) != len(cases):
            raise ValueError("row %s has %d forms, wants %d" % (key, len(forms), len(cases)))
        for index, (cell, case) in enumerate(zip(forms, cases)):
            analysis_of[key, index] = code + case + number + gender + extra
            for form in cell.split("|"):
                if form and form != "-":
                    result.append((form, analysis_of[key, index]))
    spelled = {form for form, _ in result}
    for key, extra_forms in (by_forms or {}).items():
        for index, form in extra_forms:
            if form in spelled:
                result.append((form, analysis_of[key, index]))
    return result


# Adjectives ----------------------------------------------------------------

# Endings by gender and number in the order of CASES6; "m", "f" and "n" stand
# for the nominative singular of that gender, "v" for the masculine vocative.
FIRST_SECOND = {
    "m.sg": "m i o um o v", "f.sg": "f ae ae am a f", "n.sg": "n i o n o n",
    "m.pl": "i orum is os is i", "f.pl": "ae arum is as is ae", "n.pl": "a orum is a is a",
}
THIRD = {
    "m.sg": "m is i em i m", "f.sg": "f is i em i f", "n.sg": "n is i n i n",
    "m.pl": "es ium ibus es ibus es", "f.pl": "es ium ibus es ibus es",
    "n.pl": "ia ium ibus ia ibus ia",
}


def _decline(stem, table, whole):
    return {key: [whole[e] if e in whole else stem + e for e in endings.split()]
            for key, endings in table.items()}


def first_second_rows(masculine, feminine, neuter):
    stem = feminine[:-1]  # bona -> bon, pulchra -> pulchr
    vocative = stem + "e" if masculine.endswith("us") else masculine
    return _decline(stem, FIRST_SECOND,
                    {"m": masculine, "f": feminine, "n": neuter, "v": vocative})


def third_rows(masculine, second, neuter):
    """Third-declension i-stem adjective. second is the feminine nominative
    (acer, acris, acre; fortis, fortis, forte) or, for one ending, the
    genitive (felix, felicis)."""
    one_ending = neuter == masculine and second != masculine
    feminine = masculine if one_ending else second
    return _decline(second[:-2], THIRD, {"m": masculine, "f": feminine, "n": neuter})


def third_by_forms(rows):
    """The accusative plural in -is of the masculine and feminine (fortis
    beside fortes), for case_forms."""
    return {key: [(3, rows[key][3][:-2] + "is")] for key in ("m.pl", "f.pl")}


def comparative_rows(comparative):
    c = comparative
    n = comparative[:-2] + "us"  # melior -> melius, minor -> minus
    mf_sg = [c, c + "is", c + "i", c + "em", c + "e", c]
    mf_pl = [c + "es", c + "um", c + "ibus", c + "es", c + "ibus", c + "es"]
    return {
        "m.sg": mf_sg, "f.sg": list(mf_sg),
        "n.sg": [n, c + "is", c + "i", n, c + "e", n],
        "m.pl": mf_pl, "f.pl": list(mf_pl),
        "n.pl": [c + "a", c + "um", c + "ibus", c + "a", c + "ibus", c + "a"],
    }


def superlative_rows(superlative):
    stem = superlative[:-2]
    return first_second_rows(superlative, stem + "a", stem + "um")


def gender_number(key):
    gender, number = key.split(".")
    return {"sg": "S", "pl": "P"}[number], gender.upper()
