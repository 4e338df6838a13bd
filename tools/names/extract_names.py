#!/usr/bin/env python3
"""Writes the names source (names.src) of the starter dictionary from SCOWL.

Reads the proper-name word lists of SCOWL (the Debian package scowl installs
them in /usr/share/dict/scowl): the "proper-names" and "upper" categories of
the spelling-neutral English lists ("english-"), up to size 50, the size at
which SCOWL adds the 1990 US Census's most common first and last names.
SCOWL does not keep personal names apart from other proper names, so the
list holds every proper name of those sizes (people, places, peoples); what
the program asks of it is only whether a capitalised first word is a name.

Keeps the names that are one capital followed by lower-case letters (no
possessive "'s", no accents, no inner capital) and at least two letters
long, and writes each once, lower-cased, in sorted order, as a line
"NAME<TAB>name" of the dictionary source format (src/lexicon/dic_source.h).
The output depends on nothing but the input lists, so a second run gives
the same bytes.

Usage:
  extract_names.py [--scowl DIR] [--out FILE]
"""

import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(REPO, "data", "dictionary", "names.src")

CATEGORIES = ["proper-names", "upper"]
MAX_SIZE = 50
NAME_RE = re.compile(r"^[A-Z][a-z]+$")

HEADER = """\
# Proper names of the starter English dictionary, made from SCOWL (Debian
# package scowl) by tools/names/extract_names.py: do not edit by hand, run
# the extractor again (see data/dictionary/README.md).
# A capitalised first word of a sentence that is one of these names reads
# as the name rather than as an order verb ("Bob runs.", "Mark reads books.").
# Each line: the name in lower case, then "name".
# SCOWL word lists Copyright 2000-2018 by Kevin Atkinson; see SCOWL-LICENSE.
"""


def list_files(scowl):
    """The SCOWL lists read, in a fixed order."""
    files = []
    for name in sorted(os.listdir(scowl)):
        m = re.match(r"^english-(proper-names|upper)\.(\d+)$", name)
        if m and int(m.group(2)) <= MAX_SIZE:
            files.append(os.path.join(scowl, name))
    return files


def read_names(files):
    names = set()
    for path in files:
        # The lists are UTF-8; a stray byte is no name this extract keeps.
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                word = line.strip()
                if NAME_RE.match(word):
                    names.add(word.lower())
    return sorted(names)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--scowl", default="/usr/share/dict/scowl")
    ap.add_argument("--out", default=OUT)
    args = ap.parse_args()
    files = list_files(args.scowl)
    if not files:
        sys.exit("no SCOWL lists found in %s (package scowl)" % args.scowl)
    names = read_names(files)
    with open(args.out, "w", encoding="utf-8", newline="\n") as out:
        out.write(HEADER)
        for n in names:
            out.write(n + "\tname\n")
    print("%d names from %d lists -> %s" % (len(names), len(files), args.out), file=sys.stderr)


if __name__ == "__main__":
    main()
