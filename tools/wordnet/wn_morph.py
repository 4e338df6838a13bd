"""WordNet 3.0's morphology, in both directions.

WordNet finds the base of an inflected word by its exception lists
(noun.exc, verb.exc, adj.exc, adv.exc) and, for a word not listed there, by
detaching one of a few endings and putting the base's ending in its place
("churches" less "ches" plus "ch"). The base it gives must be a lemma of
the index. `Morphology.bases` does exactly that; `detachment_plural`
inverts the noun rules to make a plural that the same rules give back.

The extractor makes its noun plurals with these rules, and the source check
asks `bases` of every form the dictionary source writes.
"""

import os
from collections import defaultdict

# (ending of the inflected word, ending of its base), in WordNet's order.
# Adverbs have no rules: only adv.exc.
DETACHMENT = {
    "n": [("s", ""), ("ses", "s"), ("xes", "x"), ("zes", "z"),
          ("ches", "ch"), ("shes", "sh"), ("men", "man"), ("ies", "y")],
    "v": [("s", ""), ("ies", "y"), ("es", "e"), ("es", ""),
          ("ed", "e"), ("ed", ""), ("ing", "e"), ("ing", "")],
    "adj": [("er", ""), ("est", ""), ("er", "e"), ("est", "e")],
    "adv": [],
}

FILE_SUFFIX = {"n": "noun", "v": "verb", "adj": "adj", "adv": "adv"}


def read_index_lemmas(wn, kind):
    """Every lemma of one index file, as the index writes it (lower case,
    collocations joined by "_")."""
    lemmas = set()
    with open(os.path.join(wn, "index." + FILE_SUFFIX[kind]), encoding="latin-1") as f:
        for line in f:
            if not line.startswith(" "):
                lemmas.add(line.split(" ", 1)[0])
    return lemmas


def read_exceptions(wn, kind):
    """inflected form -> its bases in file order, from one exception file,
    every line as WordNet reads it."""
    exc = {}
    with open(os.path.join(wn, FILE_SUFFIX[kind] + ".exc"), encoding="latin-1") as f:
        for line in f:
            fields = line.split()
            bases = exc.setdefault(fields[0], []) if len(fields) >= 2 else []
            bases.extend(b for b in fields[1:] if b not in bases)
    return exc


class Morphology:
    """WordNet's base forms of a word, from its files in `wn`."""

    def __init__(self, wn):
        self.lemmas = {kind: read_index_lemmas(wn, kind) for kind in DETACHMENT}
        self.exceptions = {kind: read_exceptions(wn, kind) for kind in DETACHMENT}

    def bases(self, word, kind):
        """The bases WordNet gives for `word` as a word of `kind` (n, v,
        adj, adv): the word itself when it is a lemma; then the bases its
        exception list gives it, or, when it is not listed there, every
        lemma that a detachment rule makes of it. A word listed as its own
        exception ("gas gas") is detached by no rule, and neither is a noun
        ending in "ss" or of two letters or fewer."""
        out = [word] if word in self.lemmas[kind] else []
        listed = self.exceptions[kind].get(word)
        if listed is not None:
            return out + [b for b in listed if b != word]
        if kind == "n" and (word.endswith("ss") or len(word) <= 2):
            return out
        for ending, base_ending in DETACHMENT[kind]:
            if word.endswith(ending):
                base = word[:len(word) - len(ending)] + base_ending
                if base != word and base in self.lemmas[kind] and base not in out:
                    out.append(base)
        return out

    def gives_back(self, form, base, kind):
        return base in self.bases(form, kind)

    def exception_forms(self, kind):
        """base -> its inflected forms in file order, from the exception
        list of `kind` (the list read the other way)."""
        forms = defaultdict(list)
        for form, bases in self.exceptions[kind].items():
            for base in bases:
                if base != form and form not in forms[base]:
                    forms[base].append(form)
        return forms


def detachment_plural(base, takes_s):
    """The plural of a noun that is not in the exception list, by WordNet's
    noun rules read backwards: the rule whose base ending the noun has,
    the longest ending first; "-man" gives "-men" (unless `takes_s` says
    the noun takes a plain "s", as human, talisman and the nouns in "ch"
    said with a k sound do); a "y" after a consonant gives "ies", after a
    vowel a plain "s". Every other noun takes "s"."""
    if base in takes_s:
        return base + "s"
    if base.endswith("man"):
        return base[:-3] + "men"
    if base.endswith(("s", "x", "z", "ch", "sh")):
        return base + "es"
    if base.endswith("y") and len(base) >= 2 and base[-2] not in "aeiou":
        return base[:-1] + "ies"
    return base + "s"
