// Word lookup speed: every word of bench/corpus/english-10k.txt, cut and
// lower-cased as the tokenizer does, looked up with ddic in the starter
// dictionary after it has been copied into memory as at start-up. Reports
// words per second. With --write-words=FILE it writes the same word list,
// one word a line, and exits (for the comparison script beside it). With
// --unknown-words=FILE it reads a word list, one word a line, and writes
// every word of it that the dictionary does not know, once per line it
// stands on, and exits (for the coverage script beside it); --dictionary=DIR
// before it names another folder with fdic.prt, fdic.dic and alphab.dic.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lexicon/dictionary.h"
#include "platform_layer/core/text_case.h"

namespace {

namespace fs = std::filesystem;
using velmor::lexicon::Reading;

// The tokenizer's letters: ASCII letters and every byte of a non-ASCII
// character.
bool is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The names of `text` as the tokenizer cuts them (a letter, then letters,
// digits and "_"), lower-cased. Numbers and punctuation are not words.
std::vector<std::string> corpus_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (is_digit(c)) {  // a number, letters after it included ("1990s")
      while (i < text.size() && (is_digit(text[i]) || is_letter(text[i]))) ++i;
    } else if (is_letter(c)) {
      std::size_t end = i + 1;
      while (end < text.size() && (is_letter(text[end]) || is_digit(text[end]) || text[end] == '_')) ++end;
      words.push_back(velmor::core::to_lower(text.substr(i, end - i)));
      i = end;
    } else {
      ++i;
    }
  }
  return words;
}

const std::vector<std::string>& words() {
  static const std::vector<std::string> w = [] {
    std::ifstream in(DIC_BENCH_CORPUS, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + DIC_BENCH_CORPUS);
    std::ostringstream s;
    s << in.rdbuf();
    return corpus_words(s.str());
  }();
  return w;
}

// The starter dictionary, started once for all benchmarks.
struct Started {
  velmor::extdb::Registry registry;
  velmor::lexicon::Dictionary dic{registry};
  Started() { dic.begin_dic(fs::path(VELMOR_DATA_DIR)); }
};

Started& started() {
  static Started s;
  return s;
}

void report(benchmark::State& state, std::size_t readings) {
  const double n = static_cast<double>(words().size());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words().size()));
  state.counters["words"] = n;
  state.counters["readings_per_word"] = static_cast<double>(readings) / n;
  state.counters["words_per_second"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
}

// Every reading of every word through the continuation: the lookup alone.
void BM_Ddic(benchmark::State& state) {
  auto& dic = started().dic;
  std::size_t readings = 0;
  for (auto _ : state) {
    readings = 0;
    for (const std::string& w : words()) {
      dic.ddic(w, [&](const Reading& r) {
        benchmark::DoNotOptimize(r.form_no);
        ++readings;
        return false;
      });
    }
  }
  report(state, readings);
}
BENCHMARK(BM_Ddic)->Unit(benchmark::kMillisecond);

// The readings gathered in a vector, as a caller that keeps them does.
void BM_Readings(benchmark::State& state) {
  auto& dic = started().dic;
  std::size_t readings = 0;
  for (auto _ : state) {
    readings = 0;
    for (const std::string& w : words()) {
      auto r = dic.readings(w);
      readings += r.size();
      benchmark::DoNotOptimize(r.data());
    }
  }
  report(state, readings);
}
BENCHMARK(BM_Readings)->Unit(benchmark::kMillisecond);

int write_words(const char* file) {
  std::ofstream out(file, std::ios::binary);
  for (const std::string& w : words()) out << w << '\n';
  out.close();
  if (!out) {
    std::cerr << "cannot write " << file << '\n';
    return 1;
  }
  return 0;
}

int unknown_words(const char* file, const fs::path& dictionary) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << file << '\n';
    return 1;
  }
  velmor::extdb::Registry registry;
  velmor::lexicon::Dictionary dic{registry};
  try {
    dic.begin_dic(dictionary);
  } catch (const std::exception& e) {
    std::cerr << "cannot start the dictionary in " << dictionary.string() << ": " << e.what() << '\n';
    return 1;
  }
  for (std::string w; std::getline(in, w);) {
    if (w.empty()) continue;
    bool known = false;
    dic.ddic(w, [&](const Reading& r) {
      known = r.part.kind != velmor::lexicon::PartKind::unknown;
      return known;
    });
    if (!known) std::cout << w << '\n';
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr std::string_view kWrite = "--write-words=";
  constexpr std::string_view kUnknown = "--unknown-words=";
  constexpr std::string_view kDictionary = "--dictionary=";
  fs::path dictionary = VELMOR_DATA_DIR;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with(kWrite)) return write_words(argv[i] + kWrite.size());
    if (arg.starts_with(kDictionary)) dictionary = arg.substr(kDictionary.size());
    if (arg.starts_with(kUnknown)) return unknown_words(argv[i] + kUnknown.size(), dictionary);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
