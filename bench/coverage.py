#!/usr/bin/env python3
"""How many words of ordinary English text the starter dictionary knows,
beside hunspell's en_US on the same words.

The text is one nobody here wrote, made from what Debian ships on this
machine, always in the same order: the licence texts of
/usr/share/common-licenses, twelve man pages of the base system as `man`
writes them, then the docstrings of Python standard-library modules, until
the word list holds 100,000 words.

Words are cut as the tokenizer cuts names (letters; a run that holds a digit
or "_" is a number or an identifier, not a word) and lower-cased, since the
dictionary never sees a capitalised word; a possessive "'s" is taken off and
a contraction ("don't") is left out, since users of the dialogue write "do
not". Every word counts as often as it occurs.

Run, from a Release build:
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF
  cmake --build build-bench --target starter_data dic_bench
  bench/coverage.py build-bench/bench/dic_bench [--dictionary DIR] [--keep DIR]

Prints both coverages, their ratio (ours/hunspell) and the most frequent
words the dictionary does not know. It never fails on the figures.
"""

import argparse
import ast
import os
import re
import shutil
import subprocess
import sys
import tempfile
from collections import Counter

WORDS = 100_000
LICENCES = "/usr/share/common-licenses"
MAN_PAGES = ["ls", "cp", "mv", "rm", "chmod", "find", "grep", "sed", "tar", "gzip", "sort", "xargs"]
PYTHON_MODULES = [
    "argparse", "shutil", "subprocess", "tempfile", "textwrap", "tarfile", "zipfile",
    "csv", "datetime", "calendar", "string", "random", "statistics", "fractions",
    "heapq", "bisect", "pathlib", "glob", "fnmatch", "configparser", "logging/__init__",
    "json/__init__", "json/decoder", "json/encoder", "email/message", "http/client",
    "urllib/parse", "urllib/request", "collections/__init__", "functools", "inspect",
    "threading", "queue", "sched", "difflib", "pprint", "gettext", "locale",
    "codecs", "base64", "hashlib", "hmac", "secrets", "uuid", "ipaddress", "smtplib",
    "ftplib", "imaplib", "poplib", "mailbox", "socketserver", "optparse", "getopt",
    "os", "posixpath", "ntpath", "genericpath", "stat", "filecmp", "fileinput",
    "shlex", "cmd", "pdb", "bdb", "trace", "timeit", "doctest", "unittest/case",
    "unittest/mock", "typing", "enum", "dataclasses", "abc", "contextlib", "copy",
    "pickle", "shelve", "dbm/__init__", "sqlite3/__init__", "wave", "sunau",
    "aifc", "colorsys", "imghdr", "sndhdr", "mimetypes", "quopri", "uu", "binhex",
]

CHUNK = re.compile(r"[\w']+")


def words_of(text):
    out = []
    for chunk in CHUNK.findall(text):
        chunk = chunk.strip("'")
        if chunk.endswith("'s"):
            chunk = chunk[:-2]
        if chunk.isalpha():  # no digit, "_" or apostrophe left
            out.append(chunk.lower())
    return out


def licence_texts():
    for name in sorted(os.listdir(LICENCES)):
        path = os.path.join(LICENCES, name)
        if os.path.isfile(path) and not os.path.islink(path):
            with open(path, encoding="utf-8", errors="replace") as f:
                yield f.read()


def man_texts():
    if not shutil.which("man"):
        print("man is not installed; the man pages are left out", file=sys.stderr)
        return
    env = dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="", LANG="C.UTF-8")
    for page in MAN_PAGES:
        # Neither hyphenated nor justified: every word whole.
        r = subprocess.run(["man", "--nh", "--nj", "-P", "cat", page],
                           capture_output=True, text=True, env=env)
        if r.returncode != 0:
            print(f"man page {page} not found; left out", file=sys.stderr)
            continue
        # Whatever backspace overstriking is left: keep the last character.
        yield re.sub(r".\x08", "", r.stdout)


def docstring_texts():
    lib = os.path.dirname(os.__file__)
    for module in PYTHON_MODULES:
        path = os.path.join(lib, module + ".py")
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as f:
            tree = ast.parse(f.read())
        for node in ast.walk(tree):
            if isinstance(node, (ast.Module, ast.ClassDef, ast.FunctionDef, ast.AsyncFunctionDef)):
                doc = ast.get_docstring(node)
                if doc:
                    yield doc


def corpus_words():
    words = []
    for source in (licence_texts, man_texts, docstring_texts):
        for text in source():
            words.extend(words_of(text))
            if len(words) >= WORDS:
                return words[:WORDS]
    return words


def hunspell_unknown(words_file):
    """The words hunspell (en_US) does not know, one per occurrence."""
    r = subprocess.run(["hunspell", "-d", "en_US", "-l", words_file],
                       capture_output=True, text=True, check=True)
    return r.stdout.split()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("dic_bench", help="path to the dic_bench program of a build")
    ap.add_argument("--dictionary", help="folder of another fdic.prt, fdic.dic and alphab.dic")
    ap.add_argument("--keep", help="write the corpus word list into this folder and keep it")
    ap.add_argument("--top", type=int, default=30, help="how many unknown words to list")
    args = ap.parse_args()
    if not shutil.which("hunspell"):
        sys.exit("hunspell is not installed")

    words = corpus_words()
    folder = args.keep or tempfile.mkdtemp()
    os.makedirs(folder, exist_ok=True)
    words_file = os.path.join(folder, "coverage-words.txt")
    with open(words_file, "w", encoding="utf-8") as f:
        f.write("\n".join(words) + "\n")

    command = [args.dic_bench]
    if args.dictionary:
        command.append(f"--dictionary={args.dictionary}")
    command.append(f"--unknown-words={words_file}")
    r = subprocess.run(command, capture_output=True, text=True, check=True)
    ours_unknown = r.stdout.split()
    theirs_unknown = hunspell_unknown(words_file)
    if not args.keep:
        shutil.rmtree(folder)

    n = len(words)
    ours = 100.0 * (n - len(ours_unknown)) / n
    theirs = 100.0 * (n - len(theirs_unknown)) / n
    print(f"words in the corpus:         {n} ({len(set(words))} different)")
    print(f"starter dictionary knows:    {ours:.1f} %")
    print(f"hunspell en_US knows:        {theirs:.1f} %")
    print(f"ratio ours/hunspell:         {ours / theirs:.3f}")
    print(f"most frequent words the dictionary does not know:")
    for word, count in Counter(ours_unknown).most_common(args.top):
        print(f"  {count:6}  {word}")


if __name__ == "__main__":
    main()
