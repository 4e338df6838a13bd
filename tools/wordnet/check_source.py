#!/usr/bin/env python3
"""Checks dictionary sources before the builder reads them.

For the sources given (by default data/dictionary/closed.src, then
open.src), in the order the builder reads them:
  - every line parses as BASE, PART and reference items of the source
    format (src/lexicon/dic_source.h);
  - no base has two lines of the same part;
  - no base or form is longer than 40 bytes;
  - every word of tools/wordnet/lists/grammar_words.txt is a base or a
    listed form of some line.
With --wordnet DIR, the forms of the source made from WordNet (--made,
by default data/dictionary/open.src) are checked against WordNet's own
morphology as well:
  - WordNet gives every form back to its base (its exception list, or a
    detachment rule that yields a lemma), unless the hand tables
    (data/dictionary/irregular-verbs.tsv, tools/wordnet/lists/comparison.tsv,
    tools/wordnet/lists/plural_given.tsv) write that form for that word;
  - every plural that noun.exc lists for a noun of the source is one of
    that noun's plurals ("women" for woman, "men" for man).
Prints each fault with its file and line and exits with status 1 if there
was any.
"""

import argparse
import os
import re
import sys

from extract_open import hand_form_table, read_comparison, read_irregular, read_plurals
from wn_morph import Morphology

HERE = os.path.dirname(os.path.abspath(__file__))
DICT_DIR = os.path.normpath(os.path.join(HERE, "..", "..", "data", "dictionary"))
MAX_KEY = 40

PART_RE = re.compile(r'^(v|n|adj|adv|pre|c|pt|(art|pro)\((\w*|"\w*")\))$')
# Form numbers each kind may carry; "be" alone has forms 6 to 9.
FORM_RANGE = {"v": (2, 5), "n": (2, 2), "adj": (2, 3), "adv": (2, 3)}
ABSENT_RANGE = {"v": (1, 5), "n": (1, 2), "adj": (1, 3), "adv": (1, 3)}
BASE_RE = re.compile(r"^[^A-Z\s#]+$")


def check(paths, grammar_words):
    faults = []
    known = set()
    seen = {}
    for path in paths:
        name = os.path.relpath(path)
        with open(path, encoding="utf-8") as f:
            for no, raw in enumerate(f, 1):
                line = raw.rstrip("\n").split("#", 1)[0].strip()
                if not line:
                    continue
                where = f"{name}:{no}"
                fields = re.split(r"[ \t]+", line)
                if len(fields) < 2:
                    faults.append(f"{where}: no part")
                    continue
                base, part, items = fields[0], fields[1], fields[2:]
                if not BASE_RE.match(base):
                    faults.append(f"{where}: bad base {base!r}")
                if len(base.encode()) > MAX_KEY:
                    faults.append(f"{where}: base over {MAX_KEY} bytes")
                if not PART_RE.match(part):
                    faults.append(f"{where}: unknown part {part!r}")
                    continue
                kind = part.split("(")[0]
                key = (base, part.replace('"', ""))
                if key in seen:
                    faults.append(f"{where}: {base} {part} already on line {seen[key]}")
                seen[key] = where
                known.add(base)
                if items and kind not in FORM_RANGE:
                    faults.append(f"{where}: {kind} takes no forms")
                    continue
                for item in items:
                    m = re.match(r"^(\d+)=(\S+)$", item)
                    a = re.match(r"^-(\d+)$", item)
                    if m:
                        k, form = int(m.group(1)), m.group(2)
                        lo, hi = FORM_RANGE[kind]
                        if base == "be" and kind == "v":
                            hi = 9
                        if not lo <= k <= hi:
                            faults.append(f"{where}: form {k} out of range for {kind}")
                        if len(form.encode()) > MAX_KEY:
                            faults.append(f"{where}: form {form} over {MAX_KEY} bytes")
                        if not BASE_RE.match(form):
                            faults.append(f"{where}: bad form {form!r}")
                        known.add(form)
                    elif a:
                        lo, hi = ABSENT_RANGE[kind]
                        if not lo <= int(a.group(1)) <= hi:
                            faults.append(f"{where}: absent form {a.group(1)} out of range")
                    elif item != "dbl":
                        faults.append(f"{where}: bad item {item!r}")
    for word in grammar_words:
        if word not in known:
            faults.append(f"grammar word {word!r} has no reading")
    return faults


def hand_forms():
    """(kind, base) -> the forms the hand tables write for that word."""
    return hand_form_table(read_irregular(os.path.join(DICT_DIR, "irregular-verbs.tsv")),
                           read_comparison(os.path.join(HERE, "lists", "comparison.tsv")),
                           read_plurals(os.path.join(HERE, "lists", "plural_given.tsv")))


def check_morphology(path, morph, hand):
    """Faults of the forms of one source against WordNet's morphology."""
    faults = []
    name = os.path.relpath(path)
    plurals = {}
    with open(path, encoding="utf-8") as f:
        for no, raw in enumerate(f, 1):
            fields = re.split(r"[ \t]+", raw.split("#", 1)[0].strip())
            if len(fields) < 2 or fields[1] not in ("n", "v", "adj", "adv"):
                continue
            base, kind = fields[0], fields[1]
            forms = [item.partition("=") for item in fields[2:]]
            forms = [(k, form) for k, sep, form in forms if sep]
            if kind == "n":
                plurals[base] = (no, {form for _k, form in forms})
            for k, form in forms:
                if form in hand.get((kind, base), ()):
                    continue
                if not morph.gives_back(form, base, kind):
                    got = ", ".join(morph.bases(form, kind)) or "nothing"
                    faults.append(f"{name}:{no}: {base} {kind} {k}={form}: "
                                  f"WordNet reads {form!r} as {got}")
    for base, listed in sorted(morph.exception_forms("n").items()):
        if base not in plurals:
            continue
        no, written = plurals[base]
        for form in listed:
            if re.match(r"^[a-z]+$", form) and form not in written:
                faults.append(f"{name}:{no}: {base} n: noun.exc lists the plural {form!r}, "
                              f"which the line does not write")
    return faults


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("sources", nargs="*")
    ap.add_argument("--wordnet", help="check the forms of --made against WordNet in DIR")
    ap.add_argument("--made", default=os.path.join(DICT_DIR, "open.src"),
                    help="the source made from WordNet")
    args = ap.parse_args()
    paths = args.sources or [os.path.join(DICT_DIR, "closed.src"),
                             os.path.join(DICT_DIR, "open.src")]
    with open(os.path.join(HERE, "lists", "grammar_words.txt"), encoding="utf-8") as f:
        words = [w for line in f if not line.startswith("#") for w in line.split()]
    faults = check(paths, words)
    if args.wordnet:
        faults += check_morphology(args.made, Morphology(args.wordnet), hand_forms())
    for fault in faults:
        print(fault)
    if faults:
        sys.exit(1)
    print(f"ok: {', '.join(os.path.basename(p) for p in paths)}")


if __name__ == "__main__":
    main()
