// The sentence grammar over a generated corpus: a few thousand sentences of
// every kind (statements, orders, the general and the fourteen special
// questions, commands, assignments, logical expressions, compounds and a few
// unreadable ones), tokenized once with the starter dictionary and parsed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "grammar/hostile_inputs.h"
#include "grammar/parse.h"
#include "grammar/phrase_fixture.h"
#include "grammar/tokenizer.h"
#include "lexicon/dictionary.h"
#include "platform_layer/extdb/extdb.h"

namespace {

namespace fs = std::filesystem;
using velmor::grammar::SentenceParser;
using velmor::grammar::SentenceReadings;
using velmor::grammar::Semantics;
using velmor::grammar::TokSpan;
using velmor::grammar::toklist;

// The started starter dictionary as word source and form source.
class StarterWords : public velmor::grammar::WordSource, public velmor::grammar::FormSource {
 public:
  StarterWords() { dic_.begin_dic(fs::path(VELMOR_DATA_DIR)); }
  std::vector<velmor::lexicon::Reading> lookup(std::string_view w) override {
    auto rs = dic_.readings(std::string(w));
    if (rs.size() == 1 && rs[0].part.kind == velmor::lexicon::PartKind::unknown) return {};
    return rs;
  }
  bool add_word(std::string_view) override { return false; }
  std::optional<std::string> check_form(const std::string& base, const velmor::lexicon::Part& part,
                                        int form_no) override {
    return forms_.check_form(base, part, form_no);
  }

 private:
  velmor::extdb::Registry registry_;
  velmor::lexicon::Dictionary dic_{registry_};
  velmor::grammar::DictionaryForms forms_{dic_};
};

// The sentence patterns; {N} {M} names, {n} {o} nouns, {s} a plural noun,
// {v} a verb's infinitive, {t} its third person, {p} its past, {i} a number.
const char* const kPatterns[] = {
    "{N} {t} the {n}.",
    "{N} {t} {M} and the {n}.",
    "the {n} is on the {o}.",
    "{N} {p} the {n} in the {o} yesterday.",
    "{N} does not {v} the {n}.",
    "{v} the {n}!",
    "there is a {n} on the {o}.",
    "does {N} {v} the {n}?",
    "is there a {n} on the {o}?",
    "can {N} {v} the {n}?",
    "will {N} {v} the {n}?",
    "have you any {s}?",
    "who {p} the {n}?",
    "what {n} is on the {o}?",
    "how many {s} are on the {o}?",
    "what does {N} do?",
    "what will {N} do?",
    "what did {N} {v}?",
    "what {n} did {N} {v}?",
    "how many {s} did {N} {v}?",
    "to whom did {N} give the {n}?",
    "whom did {N} give the {n} to?",
    "to what {n} did {N} give the {o}?",
    "how does {N} {v} the {n}?",
    "when did {N} {v} the {n}?",
    "where is the {n}?",
    "remember: {N} {t} the {n}.",
    "run: work.",
    "@X := @Y + {i}.",
    "@X > {i} and @Y < 5.",
    "{N} is a {n} if {N} {t} the {o}; {M} {t} the {n}.",
    "{N} {t} the {n}; {M} {t} the {o}.",
    "{N} works so as to {v} a {n}.",
    "{N} {t} the the {n}.",
};

// Long sentences: lists, many clauses, and lists that end unreadably, which
// make every shorter reading be tried.
const char* const kLongSentences[] = {
    "John likes Mary, Ann, Bob, Peter, the book, the table, the letter, the house, the garden, "
    "the car, the door, the window, the apple and the box.",
    "John likes Mary, Ann, Bob, Peter, the book, the table, the letter, the house, the garden, "
    "the car, the door, the window, the apple and the the.",
    "John likes the big, red book of the house on the table, in the garden, by the door, with "
    "the window and near the car.",
    "John likes Mary; Ann likes Bob; Peter likes the book; Mary likes the table; Bob likes the "
    "letter; Ann likes the house; John likes the garden.",
    "John likes Mary if Ann likes Bob; Peter likes the book; Mary likes the table; Bob likes the "
    "letter; Ann likes the house.",
    "John knows that Mary knows that Ann knows that Bob knows that Peter likes the book.",
    "does John like Mary and Ann and Bob and Peter and the book and the table and the letter and "
    "the the?",
    "what did John give to Mary, Ann, Bob, Peter, the book, the table, the letter, the house and "
    "the the?",
};

struct Verb {
  const char *inf, *third, *past;
};
const Verb kVerbs[] = {{"like", "likes", "liked"}, {"see", "sees", "saw"},
                       {"buy", "buys", "bought"},  {"sell", "sells", "sold"},
                       {"read", "reads", "read"},  {"find", "finds", "found"},
                       {"open", "opens", "opened"}, {"want", "wants", "wanted"}};
const char* const kNouns[] = {"book", "table", "letter", "house", "garden",
                              "car",  "door",  "window", "apple", "box"};
const char* const kPlurals[] = {"books", "tables", "letters", "houses", "cars", "apples"};
const char* const kNames[] = {"John", "Mary", "Ann", "Bob", "Peter"};

std::string fill(const std::string& pattern, std::size_t k) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '{' || i + 2 >= pattern.size()) {
      out += pattern[i];
      continue;
    }
    const char slot = pattern[i + 1];
    i += 2;
    const Verb& v = kVerbs[k % std::size(kVerbs)];
    switch (slot) {
      case 'N': out += kNames[k % std::size(kNames)]; break;
      case 'M': out += kNames[(k + 2) % std::size(kNames)]; break;
      case 'n': out += kNouns[k % std::size(kNouns)]; break;
      case 'o': out += kNouns[(k / 3 + 1) % std::size(kNouns)]; break;
      case 's': out += kPlurals[k % std::size(kPlurals)]; break;
      case 'v': out += v.inf; break;
      case 't': out += v.third; break;
      case 'p': out += v.past; break;
      case 'i': out += std::to_string(k % 97); break;
      default: out += slot;
    }
  }
  return out;
}

// One tokenized sentence with its own reading cache.
struct Prepared {
  std::string text;
  SentenceReadings readings;
  toklist tokens;
};

struct Corpus {
  StarterWords words;
  Semantics semantics;
  std::vector<std::unique_ptr<Prepared>> sentences;
  std::size_t unknown = 0;  // sentences with a word the dictionary lacks

  Corpus() {
    constexpr std::size_t kPerPattern = 100;
    for (const char* pattern : kPatterns) {
      for (std::size_t k = 0; k < kPerPattern; ++k) {
        add(fill(pattern, k));
      }
    }
    for (const char* text : kLongSentences) add(text);
  }

  void add(std::string text) {
    auto p = std::make_unique<Prepared>();
    p->text = std::move(text);
    velmor::core::OutputRouter discard;
    auto t = velmor::grammar::tokl(0, p->text, words, p->readings, discard);
    if (!t.ok()) {
      ++unknown;
      return;
    }
    p->tokens = std::move(t.tokens);
    sentences.push_back(std::move(p));
  }
};

Corpus& corpus() {
  static Corpus c;
  return c;
}


// Every sentence parsed once per iteration; each sentence has its own parser
// over its own reading cache, built outside the timed loop.
void BM_Parse(benchmark::State& state) {
  auto& c = corpus();
  std::vector<std::unique_ptr<SentenceParser>> parsers;
  for (auto& p : c.sentences)
    parsers.push_back(std::make_unique<SentenceParser>(p->readings, c.semantics, c.words));
  velmor::core::OutputRouter no_output;  // with no sink set, the report is dropped
  std::size_t read = 0;
  for (auto _ : state) {
    read = 0;
    for (std::size_t i = 0; i < c.sentences.size(); ++i) {
      auto r = parsers[i]->parse(TokSpan(c.sentences[i]->tokens), no_output);
      read += r.ok() ? 1 : 0;
    }
  }
  const double n = static_cast<double>(c.sentences.size());
  state.counters["sentences"] = n;
  state.counters["read"] = static_cast<double>(read);
  state.counters["unknown_words"] = static_cast<double>(c.unknown);
  state.counters["sentences_per_second"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

// The slowest single sentence of the corpus, timed one by one.
void BM_SlowestSentence(benchmark::State& state) {
  auto& c = corpus();
  velmor::core::OutputRouter no_output;  // with no sink set, the report is dropped
  double slowest_ms = 0;
  std::string slowest;
  for (auto _ : state) {
    for (auto& p : c.sentences) {
      SentenceParser parser(p->readings, c.semantics, c.words);
      const auto t0 = std::chrono::steady_clock::now();
      auto r = parser.parse(TokSpan(p->tokens), no_output);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      benchmark::DoNotOptimize(r.status);
      if (ms > slowest_ms) {
        slowest_ms = ms;
        slowest = p->text;
      }
    }
  }
  state.counters["slowest_ms"] = slowest_ms;
  state.SetLabel(slowest);
}
BENCHMARK(BM_SlowestSentence)->Unit(benchmark::kMillisecond)->Iterations(3);

// The phrase fuzz test's inputs (3,000 random texts and 14 nestings 2,000
// deep) through every phrase kind of the fixture grammar, each reading
// ended by its step or depth bound: the time the whole run takes.
void BM_HostilePhraseInputs(benchmark::State& state) {
  namespace t = velmor::grammar::testing;
  std::vector<std::string> texts = t::random_texts(3000);
  for (std::string& deep : t::deep_texts(2000)) texts.push_back(std::move(deep));
  t::PhraseBench b;
  auto reject = [](TokSpan, const auto&) { return false; };
  std::size_t bounded = 0;
  for (auto _ : state) {
    bounded = 0;
    for (const std::string& text : texts) {
      b.read(text);
      auto& g = b.grammar;
      auto run = [&](auto&& read) {
        g.reset_steps();
        try {
          read();
        } catch (const velmor::grammar::DepthLimitError&) {
          ++bounded;
        } catch (const velmor::grammar::PhraseStepsError&) {
          ++bounded;
        }
      };
      run([&] { g.basic_clause(b.all(), [](TokSpan, const velmor::grammar::sent::s&) { return false; }); });
      run([&] { g.s_nounp(1, b.all(), reject); });
      run([&] { g.s_predp(b.all(), reject); });
      run([&] { g.s_adv_m(b.all(), reject); });
    }
  }
  state.counters["inputs"] = static_cast<double>(texts.size());
  state.counters["readings_ended_by_a_bound"] = static_cast<double>(bounded);
}
BENCHMARK(BM_HostilePhraseInputs)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
