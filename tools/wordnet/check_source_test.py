#!/usr/bin/env python3
"""The WordNet check of check_source.py finds the faults it is there for.

A small source with right forms and wrong ones is checked against the
installed WordNet: every wrong form is reported, with its line, and no
right one. Exit 77 when WordNet is not installed.
"""

import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from check_source import check_morphology, hand_forms  # noqa: E402
from wn_morph import Morphology  # noqa: E402

SOURCE = """\
# right
woman\tn\t2=women
church\tn\t2=churches
sheep\tn\t2=sheep
photo\tn\t2=photos
run\tv\t2=ran 3=running 4=run 5=runs dbl
happy\tadj\t2=happier 3=happiest
far\tadj\t2=farther 3=farthest
# wrong
hero\tn\t2=heros
mouse\tn\t2=mouses
tomato\tn\t2=tomatoes 2=tomatoe
birdie\tv\t2=birdied 3=birdying 4=birdied 5=birdies
sticky\tadj\t2=stickier
"""

EXPECTED = [
    ":12: tomato n 2=tomatoe: WordNet reads 'tomatoe' as nothing",
    ":13: birdie v 3=birdying: WordNet reads 'birdying' as nothing",
    ":14: sticky adj 2=stickier: WordNet reads 'stickier' as nothing",
    ":10: hero n: noun.exc lists the plural 'heroes', which the line does not write",
    ":11: mouse n: noun.exc lists the plural 'mice', which the line does not write",
]


def main():
    wordnet = os.environ.get("WORDNET_DIR", "/usr/share/wordnet")
    if not os.path.exists(os.path.join(wordnet, "index.noun")):
        print(f"WordNet not found in {wordnet}; test skipped")
        return 77
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "t.src")
        with open(path, "w", encoding="utf-8") as f:
            f.write(SOURCE)
        faults = check_morphology(path, Morphology(wordnet), hand_forms())
        faults = [f.removeprefix(os.path.relpath(path)) for f in faults]
    if faults != EXPECTED:
        print("faults found:\n  " + "\n  ".join(faults))
        print("faults expected:\n  " + "\n  ".join(EXPECTED))
        return 1
    print(f"ok: {len(EXPECTED)} faults found")
    return 0


if __name__ == "__main__":
    sys.exit(main())
