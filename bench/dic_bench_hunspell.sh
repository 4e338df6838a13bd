#!/bin/sh
# Word lookup speed of the dictionary beside hunspell's analyser on the same
# words: those of bench/corpus/english-10k.txt, as dic_bench cuts them.
#
# Run, from a Release build:
#   cmake -S . -B build-dicbench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF
#   cmake --build build-dicbench --target starter_data dic_bench
#   bench/dic_bench_hunspell.sh build-dicbench/bench/dic_bench [repeats]
#
# hunspell (-m -d en_US) reads the word list, one word a line, `repeats`
# times over (default 50) so that its start-up is small; the time of a run
# on an empty input is then subtracted. Each run is timed three times and
# the fastest kept. Prints words per second of both and the ratio
# ours/hunspell (above 1: ours is faster).
set -eu

bench=${1:?usage: dic_bench_hunspell.sh path/to/dic_bench [repeats]}
repeats=${2:-50}
command -v hunspell >/dev/null || { echo "hunspell is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --write-words="$work/words.txt"
words=$(wc -l < "$work/words.txt")
i=0
while [ "$i" -lt "$repeats" ]; do cat "$work/words.txt"; i=$((i + 1)); done > "$work/many.txt"
: > "$work/empty.txt"

# Fastest of three runs of hunspell on $1, in nanoseconds.
time_hunspell() {
  best=
  for _ in 1 2 3; do
    t0=$(date +%s%N)
    hunspell -m -d en_US < "$1" > /dev/null
    t=$(( $(date +%s%N) - t0 ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}

full=$(time_hunspell "$work/many.txt")
empty=$(time_hunspell "$work/empty.txt")
theirs=$(awk -v n="$words" -v r="$repeats" -v f="$full" -v e="$empty" \
  'BEGIN { printf "%.0f", n * r / ((f - e) / 1e9) }')

"$bench" --benchmark_filter='BM_Ddic$' --benchmark_repetitions=3 \
  --benchmark_format=json --benchmark_out="$work/ours.json" > /dev/null
# The best repetition's words_per_second.
ours=$(awk -F': ' '/"run_type": "iteration"/ { it = 1 }
  it && /"words_per_second"/ { v = $2 + 0; if (v > best) best = v; it = 0 }
  END { printf "%.0f", best }' "$work/ours.json")

echo "words in the list:       $words"
echo "hunspell start-up:       $(awk -v e="$empty" 'BEGIN { printf "%.1f ms", e / 1e6 }')"
echo "hunspell -m words/s:     $theirs"
echo "ddic words/s:            $ours"
awk -v o="$ours" -v t="$theirs" 'BEGIN { printf "ratio ours/hunspell:     %.2f\n", o / t }'
