#!/usr/bin/env python3
"""Writes the Latin content document from the sources.

    generate.py OUTPUT.json [--images DIR]

The document is the one JSON object that the content database stores in its
`db` object: {"latin": {"imagelist", "strings", "tag_structure", "quizzes"}}.
Before writing, the content is checked against what the pages need of it
(checks.py); any failure stops the build with the reasons.
"""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import checks  # noqa: E402
import lexicon as lex  # noqa: E402
import quizzes as qz  # noqa: E402
from sources import read_fixed_ids, read_tags, source_path  # noqa: E402

LANGUAGE = "latin"
FIRST_LEMMA_ID = 10000
IMAGE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "images")


def assign_form_ids(lemmas, fixed):
    """One id per distinct written form of a lemma, its analyses merged in
    paradigm order. Ids run from 1 in lexicon order, skipping the fixed ones.
    Returns {id: (lemma index, form, [analyses])}."""
    pinned = {(lemma, form): number for lemma, form, number in fixed}
    taken = set(pinned.values())
    entries = {}
    next_id = 1
    for index, lemma in enumerate(lemmas):
        merged = {}
        for form, analysis in lemma.forms:
            analyses = merged.setdefault(form, [])
            if analysis not in analyses:
                analyses.append(analysis)
        for form, analyses in merged.items():
            number = pinned.pop((lemma.citation, form), None)
            if number is None:
                while next_id in taken:
                    next_id += 1
                number = next_id
                next_id += 1
            entries[number] = (index, form, analyses)
    if pinned:
        raise checks.ContentError(["fixed id for a form that does not exist: %s %s"
                                   % key for key in pinned])
    return entries


def build_document():
    parts, categories = read_tags(source_path("tags.txt"))
    lemmas = lex.all_lemmas()
    forms = assign_form_ids(lemmas, read_fixed_ids(source_path("fixed_ids.txt")))

    images = {}
    for number in sorted(forms):
        index, form, analyses = forms[number]
        images[str(number)] = {
            "form": form,
            "lemma": str(FIRST_LEMMA_ID + index),
            "quiz_name": lemmas[index].quiz_name,
            "tags": ":" + ":".join(analyses) + ":",
        }
    lemma_texts = {str(FIRST_LEMMA_ID + i): l.citation for i, l in enumerate(lemmas)}
    metadata = {str(FIRST_LEMMA_ID + i): {"lemma": l.entry, "gloss": l.gloss}
                for i, l in enumerate(lemmas)}

    strings = {}
    for code, (name, _) in parts.items():
        strings[code] = name
    for cat, (prompt, values) in categories.items():
        strings[cat + "-choose"] = prompt
        for value, name in values:
            strings[cat + "-" + value] = name

    tree = qz.quiz_tree(lemmas)
    quiz_count, exercise_count, category_count = qz.count_nodes(tree)
    return {
        LANGUAGE: {
            "imagelist": {
                "images": images,
                "lemmas": lemma_texts,
                "lemma_metadata": metadata,
                "stats": {"forms": len(images), "lemmas": len(lemmas)},
            },
            "strings": strings,
            "tag_structure": {
                "tag_sequence": {code: cats for code, (_, cats) in parts.items()},
                "tag_options": {cat: [v for v, _ in values]
                                for cat, (_, values) in categories.items()},
            },
            "quizzes": {
                LANGUAGE: tree,
                "stats": {"total_quizzes": quiz_count, "total_exercises": exercise_count,
                          "total_categories": category_count},
            },
        }
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--images", default=IMAGE_DIR)
    args = parser.parse_args()
    document = build_document()
    try:
        checks.check_document(document, LANGUAGE, args.images)
    except checks.ContentError as e:
        for problem in e.problems:
            print("latin content: " + problem, file=sys.stderr)
        return 1
    text = json.dumps(document, ensure_ascii=False, indent=1, sort_keys=False)
    tmp = args.output + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text + "\n")
    os.replace(tmp, args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
