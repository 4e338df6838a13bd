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
Prints each fault with its file and line and exits with status 1 if there
was any.
"""

import os
import re
import sys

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


def main():
    paths = sys.argv[1:] or [os.path.join(DICT_DIR, "closed.src"),
                             os.path.join(DICT_DIR, "open.src")]
    with open(os.path.join(HERE, "lists", "grammar_words.txt"), encoding="utf-8") as f:
        words = [w for line in f if not line.startswith("#") for w in line.split()]
    faults = check(paths, words)
    for fault in faults:
        print(fault)
    if faults:
        sys.exit(1)
    print(f"ok: {', '.join(os.path.basename(p) for p in paths)}")


if __name__ == "__main__":
    main()
