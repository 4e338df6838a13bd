#!/usr/bin/env python3
"""Writes the open-class dictionary source (open.src) from WordNet 3.0.

Reads the index, data, exception and sense-count files of WordNet 3.0 (the
Debian package wordnet-base installs them in /usr/share/wordnet), the
hand-written closed-class source and irregular-verb table, and the hand
lists beside this script. Writes one line per (base, part) in the
dictionary source format of src/lexicon/dic_source.h, with the true forms
of every word, and a review list of the verb bases that are also irregular
forms of another verb.

The output depends on nothing but these inputs: lines are sorted, and every
choice between equals is made by a fixed order, so a second run gives the
same bytes.

Usage:
  extract_open.py [--wordnet DIR] [--full] [--out FILE] [--homographs FILE]
"""

import argparse
import os
import re
import sys
from collections import defaultdict

from wn_morph import Morphology, detachment_plural

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
DICT_DIR = os.path.join(REPO, "data", "dictionary")
LISTS = os.path.join(HERE, "lists")

# WordNet file suffixes and the part kinds they map to (a and s: adjective).
WN_POS = [("noun", "n"), ("verb", "v"), ("adj", "adj"), ("adv", "adv")]
SS_TYPE_KIND = {"1": "n", "2": "v", "3": "adj", "4": "adv", "5": "adj"}
KIND_ORDER = {"n": 0, "v": 1, "adj": 2, "adv": 3}

LEMMA_RE = re.compile(r"^[a-z]+$")
VOWELS = set("aeiou")

# Prefixes under which a verb inflects like the verb it is formed from
# (understand like stand). "be" and "for" are left out: behave and forward
# are regular, so verbs with them are listed in the table in full.
VERB_PREFIXES = ["under", "over", "with", "fore", "mis", "out", "off", "re", "un", "up"]


# ---------------------------------------------------------------- reading

def read_lines(path):
    """The lines of a text file without comments and blank lines."""
    out = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            out.append(line)
    return out


def read_word_list(path):
    return [w for line in read_lines(path) for w in line.split()]


def read_closed_bases(path):
    """Every base of the closed-class source: first field of each entry."""
    return {re.split(r"[ \t]+", line.strip())[0] for line in read_lines(path)}


def read_closed_forms(path):
    """Every form of the closed-class words: those the source writes (was,
    are, could, more) and, for its verbs, those the English rules make of
    the forms it leaves to them (does, doing)."""
    forms = set()
    for line in read_lines(path):
        fields = re.split(r"[ \t]+", line.split("#", 1)[0].strip())
        base, kind, items = fields[0], fields[1], fields[2:]
        given = set()
        for item in items:
            k, sep, form = item.partition("=")
            if sep:
                forms.add(form)
            given.add(k.lstrip("-"))
        if kind == "v":
            dbl = "dbl" in items
            made = {"2": regular_past(base, dbl), "3": regular_ing(base, dbl),
                    "4": regular_past(base, dbl), "5": add_s(base, set(), set())}
            forms.update(f for k, f in made.items() if k not in given)
    return forms


def split_variants(field):
    return [v for v in field.split("/") if v]


def read_irregular(path):
    """base -> (pasts, participles), each a list, the preferred first."""
    table = {}
    for line in read_lines(path):
        fields = line.split("\t")
        if len(fields) != 3:
            sys.exit(f"{path}: bad line: {line!r}")
        base, past, part = fields
        if base in table:
            sys.exit(f"{path}: {base} listed twice")
        table[base] = (split_variants(past), split_variants(part))
    return table


def read_comparison(path):
    """(kind, base) -> (comparatives, superlatives)."""
    table = {}
    for line in read_lines(path):
        kind, base, comp, sup = line.split("\t")
        table[(kind, base)] = (split_variants(comp), split_variants(sup))
    return table


def read_plurals(path):
    """noun -> its plural, from a hand list BASE <TAB> PLURAL."""
    return dict(line.split("\t") for line in read_lines(path))


def hand_form_table(irregular, comparison, plurals):
    """(kind, base) -> the forms the hand tables write for that word: the
    irregular-verb table for verbs, comparison.tsv for adjectives and
    adverbs, plural_given.tsv for nouns."""
    forms = {("v", base): set(pasts + parts) for base, (pasts, parts) in irregular.items()}
    forms.update({key: set(comps + sups) for key, (comps, sups) in comparison.items()})
    forms.update({("n", base): {plural} for base, plural in plurals.items()})
    return forms


def read_index(wn, suffix):
    """lemma -> (synset count, tagsense count) of one index file."""
    entries = {}
    with open(os.path.join(wn, "index." + suffix), encoding="latin-1") as f:
        for line in f:
            if line.startswith(" "):
                continue
            fields = line.split()
            lemma, synset_cnt, p_cnt = fields[0], int(fields[2]), int(fields[3])
            tagsense_cnt = int(fields[5 + p_cnt])
            entries[lemma] = (synset_cnt, tagsense_cnt)
    return entries


def read_data_words(wn, suffix):
    """Every word of a data file as written (case kept, markers removed)."""
    words = set()
    with open(os.path.join(wn, "data." + suffix), encoding="latin-1") as f:
        for line in f:
            if line.startswith(" "):
                continue
            fields = line.split(" ", 5)
            count = int(fields[3], 16)
            rest = line.split(" ")[4:4 + 2 * count]
            for w in rest[0::2]:
                words.add(re.sub(r"\(.*\)$", "", w))
    return words


def read_tag_counts(wn):
    """(lemma, kind) -> sum of the sense tag counts in cntlist.rev."""
    counts = defaultdict(int)
    with open(os.path.join(wn, "cntlist.rev"), encoding="latin-1") as f:
        for line in f:
            key, _sense, cnt = line.split()
            lemma, rest = key.split("%", 1)
            counts[(lemma, SS_TYPE_KIND[rest[0]])] += int(cnt)
    return counts


# ------------------------------------------------------ English spelling
# The true forms of regular words. These are English rules, not the
# program's: the builder compares what comes out here with its own rules.

def consonant(c):
    return c.isalpha() and c not in VOWELS


def before_last_is_consonant(w):
    return len(w) >= 2 and consonant(w[-2])


def add_s(base, o_takes_s, ch_takes_s):
    """The -s form: the plural of a noun, the third person of a verb."""
    if base.endswith(("s", "x", "z", "sh")):
        return base + "es"
    if base.endswith("ch"):
        return base + ("s" if base in ch_takes_s else "es")
    if base.endswith("y") and before_last_is_consonant(base):
        return base[:-1] + "ies"
    if base.endswith("o") and before_last_is_consonant(base) and base not in o_takes_s:
        return base + "es"
    return base + "s"


def regular_past(base, dbl):
    if dbl:
        return base + base[-1] + "ed"
    if base.endswith("e"):
        return base + "d"
    if base.endswith("y") and before_last_is_consonant(base):
        return base[:-1] + "ied"
    return base + "ed"


def regular_ing(base, dbl):
    if dbl:
        return base + base[-1] + "ing"
    # dying, lying, tying, vying (and belying, untying), but birdieing.
    if base[-3:] in ("die", "lie", "tie", "vie") and base[:-3] in ("", "be", "re", "un", "under", "hog"):
        return base[:-2] + "ying"
    # agreeing, hoeing, dyeing, eyeing keep their "e"; arguing, making drop it.
    if base.endswith(("ee", "oe", "ye")):
        return base + "ing"
    if base.endswith("e") and len(base) > 2:
        return base[:-1] + "ing"
    return base + "ing"


def regular_comparison(base, dbl):
    if dbl:
        stem = base + base[-1]
    elif base.endswith("e"):
        stem = base[:-1]
    elif base.endswith("y") and before_last_is_consonant(base):
        stem = base[:-1] + "i"
    else:
        stem = base
    return stem + "er", stem + "est"


def syllables(word):
    n = len(re.findall(r"[aeiouy]+", word))
    if word.endswith("e") and not word.endswith("le") and n > 1:
        n -= 1
    if word.endswith("ely") and n > 1:
        n -= 1
    return max(n, 1)


def adjective_compares(base):
    """Whether an adjective that WordNet gives no comparative takes -er and
    -est: words of one syllable, and of two ending in -y, -le or -ow
    (happy, simple, narrow). The others compare with "more" and
    "most", which the dictionary does not make, so they have no forms 2 and
    3 (no "beautifuler"). A one-syllable word ending in a single consonant
    after a single vowel would double it; WordNet lists the doubled forms of
    those that compare (bigger), so one without them does not (set, dead).
    """
    n = syllables(base)
    if n == 1:
        cvc = (len(base) >= 3 and consonant(base[-1]) and base[-1] not in "wxy"
               and base[-2] in VOWELS and consonant(base[-3]))
        return not cvc
    return n == 2 and base.endswith(("y", "le", "ow"))


# ------------------------------------------------------ reference forms

class Extractor:
    def __init__(self, wn, full):
        self.wn = wn
        self.full = full
        self.closed = read_closed_bases(os.path.join(DICT_DIR, "closed.src"))
        self.closed_forms = read_closed_forms(os.path.join(DICT_DIR, "closed.src"))
        self.irregular = read_irregular(os.path.join(DICT_DIR, "irregular-verbs.tsv"))
        self.comparison = read_comparison(os.path.join(LISTS, "comparison.tsv"))
        self.given_plurals = read_plurals(os.path.join(LISTS, "plural_given.tsv"))
        self.hand_forms = hand_form_table(self.irregular, self.comparison, self.given_plurals)
        self.o_takes_s = set(read_word_list(os.path.join(LISTS, "plural_o_s.txt")))
        self.ch_takes_s = set(read_word_list(os.path.join(LISTS, "plural_ch_s.txt")))
        self.regular_first = set(read_word_list(os.path.join(LISTS, "plural_regular_first.txt")))
        self.zero_plural = set(read_word_list(os.path.join(LISTS, "plural_zero.txt")))
        self.plural_takes_s = self.ch_takes_s | set(read_word_list(os.path.join(LISTS, "plural_man_s.txt")))
        self.keep_homographs = set(read_word_list(os.path.join(LISTS, "keep_homographs.txt")))
        self.short = {tuple(line.split()) for line in read_lines(os.path.join(LISTS, "short_words.txt"))}
        self.morphology = Morphology(wn)
        # base -> its inflected forms, without the co-ordinated spellings
        # that the tokenizer never passes whole.
        self.exc = {kind: {base: [f for f in forms if LEMMA_RE.match(f)]
                           for base, forms in self.morphology.exception_forms(kind).items()}
                    for _suffix, kind in WN_POS}
        self.tags = read_tag_counts(wn)
        self.index = {}
        self.data_words = {}
        for suffix, kind in WN_POS:
            self.index[kind] = read_index(wn, suffix)
            self.data_words[kind] = read_data_words(wn, suffix)
        self.unclassified = []
        self.not_given_back = set()
        self.closed_clashes = []
        # Adjectives that are themselves a compared form (best, greater) or
        # a participle (blown, torn), and the hand list of those that do not
        # compare (first, same), have no forms 2 and 3.
        self.inflected_adjectives = {f for forms in self.exc["adj"].values() for f in forms}
        for lemma in self.index["adj"]:
            self.inflected_adjectives.update(regular_comparison(lemma, False))
        for pasts, parts in self.irregular.values():
            self.inflected_adjectives.update(pasts + parts)
        self.inflected_adjectives.update(read_word_list(os.path.join(LISTS, "adjective_no_comparison.txt")))

    # Lemma filters, in the documented order.
    def candidates(self, kind):
        """The lemmas of one part that the dictionary can hold."""
        kept = {}
        for lemma, (synsets, tagsenses) in self.index[kind].items():
            if not LEMMA_RE.match(lemma):
                continue
            if lemma not in self.data_words[kind]:
                continue  # only capitalised in WordNet: a proper noun or an abbreviation
            if self.is_short(lemma) and (lemma, kind) not in self.short and kind not in ("n", "adj"):
                continue
            if lemma in self.closed:
                continue  # closed.src holds the whole of this word
            kept[lemma] = (synsets, tagsenses)
        return kept

    def starter_lemmas(self):
        """kind -> lemmas of the build. The full build takes every
        candidate. The starter build takes the parts with tagged senses,
        and every part of a word none of whose parts has one: WordNet gives
        no frequency for those, and leaving them out would leave the word
        unknown ("software", "warranty"), while a rare part of a tagged
        word ("cat" as a verb) would only add a reading to a common one.
        (`leaves_out` drops a few more.)"""
        per_kind = {kind: self.candidates(kind) for _s, kind in WN_POS}
        if self.full:
            return per_kind
        tagged = {(lemma, kind) for kind, lemmas in per_kind.items() for lemma in lemmas
                  if self.tags.get((lemma, kind), 0) > 0}
        tagged_lemmas = {lemma for lemma, _kind in tagged}
        for kind, lemmas in per_kind.items():
            for lemma in list(lemmas):
                if (lemma, kind) in tagged:
                    continue
                if lemma in tagged_lemmas:
                    del lemmas[lemma]
        return per_kind

    def is_short(self, lemma):
        return len(lemma) <= 2

    def short_without_forms(self, kind, base):
        """A noun or adjective of one or two letters ("x", "id") has no
        inflected form made by rule, so that no plural or comparative of it
        can read a word ("us" as a plural of "u", "is" of "i"); a plural of
        noun.exc is stored as it stands (os, ossa)."""
        return self.is_short(base) and (base, kind) not in self.short

    def short_forms(self, kind, base):
        if kind == "n":
            return [f"2={f}" for f in self.exc["n"].get(base, [])] or ["-2"]
        return ["-2", "-3"]

    def forms(self, kind, base):
        """The items written for `base` as a word of `kind`."""
        if self.short_without_forms(kind, base):
            return self.short_forms(kind, base)
        makers = {"n": self.noun_forms, "v": self.verb_forms,
                  "adj": self.adjective_forms, "adv": self.adverb_forms}
        return self.given_back(kind, base, makers[kind](base))

    def verb_table_entry(self, base):
        """(pasts, participles) from the irregular table, directly or
        through a prefix, or None. A prefixed verb counts only when
        WordNet's exception list confirms one of its forms, or when the
        verb it is formed from keeps its base in both forms (upset)."""
        if base in self.irregular:
            return self.irregular[base]
        exc = set(self.exc["v"].get(base, []))
        for prefix in VERB_PREFIXES:
            stem = base[len(prefix):]
            if not base.startswith(prefix) or stem not in self.irregular:
                continue
            pasts, parts = self.irregular[stem]
            pasts = [prefix + p for p in pasts]
            parts = [prefix + p for p in parts]
            same = all(f == base for f in pasts + parts)
            if same or exc & set(pasts + parts):
                return pasts, parts
        return None

    def verb_forms(self, base):
        exc = self.exc["v"].get(base, [])
        last = base[-1]
        dbl = any(f in (base + last + "ed", base + last + "ing") for f in exc) and consonant(last)
        ck = base + "k" if base.endswith("c") else None
        entry = self.verb_table_entry(base)
        if entry:
            pasts, parts = entry
        elif ck and ck + "ed" in exc:
            pasts = parts = [ck + "ed"]  # panicked, trafficked
        else:
            pasts = parts = [regular_past(base, dbl)]
        ings = [f for f in exc if f.endswith("ing")]
        if ck and ck + "ing" in exc:
            ings = [ck + "ing"]
        if not ings:
            ings = [regular_ing(base, dbl)]
        threes = [f for f in exc if f.endswith("s") and not f.endswith(("ed", "ing"))]
        if not threes:
            if dbl and last == "z":
                threes = [base + "zes"]  # quizzes
            else:
                threes = [add_s(base, self.o_takes_s, self.ch_takes_s)]
        known = set(pasts + parts + ings + threes)
        for f in exc:
            if f not in known:
                self.unclassified.append((base, f))
        items = [f"2={p}" for p in pasts] + [f"3={ings[0]}"]
        items += [f"4={p}" for p in parts] + [f"5={threes[0]}"]
        if dbl:
            items.append("dbl")
        return items

    def is_plural_already(self, base):
        """A noun that is a plural itself: it ends in "s" and WordNet's
        morphology reads it as the plural of another noun written in lower
        case (years, glasses, means), or it ends in "ics" (physics,
        mathematics). Plurals without an "s" (data, oxen) are listed in
        plural_zero.txt."""
        if base.endswith("ics"):
            return True
        return base.endswith("s") and any(
            b != base and b in self.data_words["n"] for b in self.morphology.bases(base, "n"))

    def noun_forms(self, base):
        """The plurals of a noun: the plural of plural_given.tsv for the few
        whose plural noun.exc gives to another noun only (syringes); those
        of noun.exc (the regular one first for the nouns of
        plural_regular_first.txt); the base itself for the nouns of
        plural_zero.txt (sheep, deer) and for a noun that is a plural
        already (no "yearses"); otherwise WordNet's noun rules read
        backwards (women, churches, cities, photos)."""
        regular = detachment_plural(base, self.plural_takes_s)
        exc = self.exc["n"].get(base, [])
        if base in self.given_plurals:
            forms = [self.given_plurals[base]]
        elif base in self.zero_plural or (not exc and self.is_plural_already(base)):
            forms = [base] + [f for f in exc if f != base]
        elif not exc:
            forms = [regular]
        elif base in self.regular_first:
            forms = [regular] + [f for f in exc if f != regular]
        else:
            forms = exc
        return [f"2={f}" for f in forms]

    def adjective_forms(self, base):
        if ("adj", base) in self.comparison:
            comps, sups = self.comparison[("adj", base)]
            return [f"2={f}" for f in comps] + [f"3={f}" for f in sups]
        exc = self.exc["adj"].get(base, [])
        last = base[-1]
        dbl = consonant(last) and any(f in (base + last + "er", base + last + "est") for f in exc)
        sups = [f for f in exc if f.endswith("st")]  # best, worst, biggest
        comps = [f for f in exc if f not in sups]
        if not exc and (base in self.inflected_adjectives or not adjective_compares(base)):
            return ["-2", "-3"]
        rc, rs = regular_comparison(base, dbl)
        comps = comps or [rc]
        sups = sups or [rs]
        items = [f"2={f}" for f in comps] + [f"3={f}" for f in sups]
        if dbl:
            items.append("dbl")
        return items

    def adverb_forms(self, base):
        if ("adv", base) in self.comparison:
            comps, sups = self.comparison[("adv", base)]
            return [f"2={f}" for f in comps] + [f"3={f}" for f in sups]
        if base.endswith("ly"):
            return []  # no comparison, which the rules already give for -ly
        return ["-2", "-3"]

    # -------------------------------------------------- WordNet's check

    def given_back(self, kind, base, items):
        """`items` without the forms made by rule that WordNet's morphology
        does not give back to `base` (it lists "axes" under ax and axis
        only, "palled" under pal, and knows no "stickier"); a form number
        left without any form is written absent. Forms of the hand tables
        stand as they are."""
        hand = self.hand_forms.get((kind, base), set())
        kept, dropped = [], []
        for item in items:
            k, sep, form = item.partition("=")
            if sep and form not in hand and not self.morphology.gives_back(form, base, kind):
                dropped.append(k)
                self.not_given_back.add((base, kind, form))
            else:
                kept.append(item)
        written = {i.partition("=")[0] for i in kept if "=" in i}
        for k in dropped:
            if k not in written and f"-{k}" not in kept:
                kept.append(f"-{k}")
        return kept

    # -------------------------------------------------- homographs

    def leaves_out(self, kind, lemma, items):
        """Whether the starter build leaves out a part without tags because
        the word or one of its forms is a form of a closed-class word: the
        noun "are" beside the form of "be", the noun "doe", whose plural
        would read "does" before the verb "do"."""
        if self.full or self.tags.get((lemma, kind), 0) > 0:
            return False
        forms = {lemma} | {i.partition("=")[2] for i in items if "=" in i}
        clash = sorted(forms & self.closed_forms)
        if clash:
            self.closed_clashes.append((lemma, kind, clash))
        return bool(clash)

    def irregular_owners(self, verbs):
        """form -> verbs whose past or participle it is (not their base)."""
        owners = defaultdict(set)
        for base in verbs:
            entry = self.verb_table_entry(base)
            forms = set(entry[0] + entry[1]) if entry else set()
            last = base[-1]
            for f in self.exc["v"].get(base, []):
                if f.endswith(("ing", "s")) or f in (base + last + "ed",):
                    continue
                forms.add(f)
            for f in forms:
                if f != base:
                    owners[f].add(base)
        return owners

    def plural_owners(self, nouns):
        """form -> nouns whose plural it is (not their base)."""
        owners = defaultdict(set)
        for base in nouns:
            for item in self.forms("n", base):
                form = item.partition("=")[2]
                if form and form != base:
                    owners[form].add(base)
        return owners

    def homographs(self, kind, bases, owners):
        """Bases of `kind` that are also an inflected form of another word
        of that kind in this build: a verb base that is an irregular past or
        participle of another verb ("found"), a noun that is the plural of
        another noun ("men", "years"). A base listed in keep_homographs.txt
        stays; and so does one whose own tag count is at least that of every
        word it is a form of (rent beside rend, "data" beside "datum");
        every other such base loses its reading of that kind, so that
        "found" is read as the past of "find" and "men" as the plural of
        "man". Rows: (base, kind, others, count, other counts, kept)."""
        rows = []
        for base in sorted(bases):
            others = sorted(o for o in owners.get(base, ()) if o != base and o in bases)
            if not others:
                continue
            count = self.tags.get((base, kind), 0)
            other_counts = [self.tags.get((o, kind), 0) for o in others]
            keep = base in self.keep_homographs or all(count >= c for c in other_counts)
            rows.append((base, kind, others, count, other_counts, keep))
        return rows

    # -------------------------------------------------- output

    def run(self):
        per_kind = self.starter_lemmas()
        all_verbs = {l for l in self.index["v"] if LEMMA_RE.match(l) and l in self.data_words["v"]}
        all_verbs |= set(self.irregular)
        collisions = self.homographs("v", per_kind["v"], self.irregular_owners(all_verbs))
        collisions += self.homographs("n", per_kind["n"], self.plural_owners(per_kind["n"]))
        for base, kind, _others, _c, _oc, keep in collisions:
            if not keep:
                del per_kind[kind][base]
        entries = defaultdict(list)
        for kind, lemmas in per_kind.items():
            for lemma, (synsets, tagsenses) in lemmas.items():
                rank = (-self.tags.get((lemma, kind), 0), -tagsenses, -synsets, KIND_ORDER[kind])
                items = self.forms(kind, lemma)
                if self.leaves_out(kind, lemma, items):
                    continue
                entries[lemma].append((rank, kind, items))
        lines = []
        for lemma in sorted(entries):
            for _rank, kind, items in sorted(entries[lemma]):
                lines.append("\t".join([lemma, kind] + ([" ".join(items)] if items else [])))
        return lines, collisions, per_kind


def write_text(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--wordnet", default="/usr/share/wordnet")
    ap.add_argument("--full", action="store_true",
                    help="every part of every lemma, not only the tagged parts of tagged words")
    ap.add_argument("--out", default=os.path.join(DICT_DIR, "open.src"))
    ap.add_argument("--homographs", default=os.path.join(DICT_DIR, "homographs.txt"))
    args = ap.parse_args()

    ex = Extractor(args.wordnet, args.full)
    lines, collisions, per_kind = ex.run()
    build = "full" if args.full else "starter (tagged parts, and every part of a word without tags)"
    header = [
        "# Open-class words of the starter English dictionary, made from WordNet 3.0",
        "# by tools/wordnet/extract_open.py: do not edit by hand, change the hand",
        "# lists and run the extractor again (see data/dictionary/README.md).",
        f"# Build: {build}.",
        "# Each line: BASE, PART, the true forms of the word.",
        "# WordNet 3.0 Copyright 2006 by Princeton University; see WORDNET-LICENSE.",
    ]
    write_text(args.out, "\n".join(header + lines) + "\n")

    rows = [
        "# Bases of WordNet that are also an inflected form of another word of their",
        "# part: verbs that are an irregular past or participle of another verb,",
        "# nouns that are the plural of another noun. Written by",
        "# tools/wordnet/extract_open.py. A dropped base loses its reading of that",
        "# part (its other readings stay); list a base in",
        "# tools/wordnet/lists/keep_homographs.txt to keep it.",
        f"# Build: {build}.",
        "# BASE <TAB> PART <TAB> DECISION <TAB> TAG COUNT <TAB> FORM OF (TAG COUNT)",
    ]
    for base, kind, others, count, other_counts, keep in collisions:
        of = ", ".join(f"{o} ({c})" for o, c in zip(others, other_counts))
        rows.append(f"{base}\t{kind}\t{'kept' if keep else 'dropped'}\t{count}\t{of}")
    rows += [
        "",
        "# Forms of WordNet's verb exception list that the dictionary does not use:",
        "# not a past or participle of the irregular-verb table, nor a doubled,",
        "# -ing or -s form. Add the verb to irregular-verbs.tsv to use one.",
        "# BASE <TAB> FORM",
    ]
    rows += [f"{base}\t{form}" for base, form in ex.unclassified]
    rows += [
        "",
        "# Forms the English rules make that WordNet's morphology does not give back",
        "# to the word, and that are therefore not written (the form is absent).",
        "# BASE <TAB> PART <TAB> FORM",
    ]
    rows += [f"{base}\t{kind}\t{form}" for base, kind, form in sorted(ex.not_given_back)]
    rows += [
        "",
        "# Parts without tagged senses left out because the word or a form of it is",
        "# a form of a closed-class word, which it would be read as before that word.",
        "# BASE <TAB> PART <TAB> FORMS",
    ]
    rows += [f"{base}\t{kind}\t{' '.join(forms)}" for base, kind, forms in ex.closed_clashes]
    write_text(args.homographs, "\n".join(rows) + "\n")

    counts = {k: len(v) for k, v in per_kind.items()}
    dropped = sum(1 for c in collisions if not c[5])
    print(f"bases per part: {counts}; lines {len(lines)}; "
          f"homographs {len(collisions)} ({dropped} dropped); "
          f"verb exceptions left unclassified: {len(ex.unclassified)}", file=sys.stderr)
    for base, form in ex.unclassified:
        print(f"  unclassified: {base} {form}", file=sys.stderr)


if __name__ == "__main__":
    main()
