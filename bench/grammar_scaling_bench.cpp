// Reading time against input length: the three long inputs a reader loops
// over (a sum "@X := 1 + 1 + ...", a run of capitalised words, a compound
// "A; B; C; ..."), each tokenized with the starter dictionary and parsed at
// 10k, 100k and 1M tokens. For each size it prints the time per token, the
// ratio of that time to the one of the size before (near 1 when reading is
// linear) and the same ratio for a plain peer, a split of the same text at
// blanks, measured in the same run. It never fails.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/parse.h"
#include "grammar/tokenizer.h"
#include "platform_layer/core/runtime_error.h"
#include "starter_words.h"
#include "term_conversion/conversion.h"

namespace {

using velmor::grammar::SentenceParser;
using velmor::grammar::SentenceReadings;
using velmor::grammar::TokSpan;

using velmor::bench::StarterWords;

struct Input {
  const char* name;
  // The sentence of about `tokens` tokens.
  std::function<std::string(long tokens)> make;
};

const Input kInputs[] = {
    {"sum @X := 1 + 1 + ...",
     [](long n) {
       std::string s = "@X := 1";
       for (long k = 4; k + 2 <= n; k += 2) s += " + 1";
       return s + ".";
     }},
    {"capitalised words",
     [](long n) {
       static const char* const names[] = {"John", "Mary", "Ann", "Bob", "Peter"};
       std::string s;
       for (long k = 0; k + 3 < n; ++k) s += std::string(names[k % 5]) + " ";
       return s + "likes Mary.";
     }},
    {"compound A; B; C; ...",
     [](long n) {
       static const char* const clauses[] = {"John likes Mary", "Mary sees the book",
                                             "Ann buys a car"};
       std::string s;
       long tokens = 0;
       for (long k = 0; tokens < n; ++k) {
         if (k) s += "; ";
         s += clauses[k % 3];
         tokens += k % 3 == 0 ? 4 : 5;
       }
       return s + ".";
     }},
};

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The plain peer: the text cut at blanks, every piece kept.
std::size_t split_at_blanks(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    if (j > i) pieces.push_back(text.substr(i, j - i));
    i = j;
  }
  return pieces.size();
}

}  // namespace

int main() {
  StarterWords words;
  velmor::grammar::Semantics semantics;
  const long sizes[] = {10'000, 100'000, 1'000'000};
  std::printf("%-24s %9s %12s %9s %9s %12s %9s  %s\n", "input", "tokens", "ns/token", "x before",
              "peer ns", "peer x bef.", "ours/peer", "outcome");
  for (const Input& in : kInputs) {
    double before = 0, peer_before = 0;
    for (long size : sizes) {
      const std::string text = in.make(size);
      // The tokens of the input, as the tokenizer's next-token step cuts them.
      std::size_t count = 0;
      for (auto t = velmor::grammar::next_token(text, 0); t;
           t = velmor::grammar::next_token(text, t->end))
        ++count;
      SentenceReadings readings;
      velmor::core::OutputRouter discard;
      std::string outcome;
      const auto t0 = std::chrono::steady_clock::now();
      auto toks = velmor::grammar::tokl(0, text, words, readings, discard);
      if (!toks.ok()) {
        outcome = "not tokenized";
      } else {
        SentenceParser parser(readings, semantics, words,
                              [](const velmor::grammar::sent& x) { return velmor::conv::sent_list(x); });
        try {
          outcome = parser.parse(TokSpan(toks.tokens), discard).ok() ? "read" : "not understood";
        } catch (const velmor::core::LimitError& e) {
          outcome = std::string("refused: ") + e.what();
        }
      }
      const double ours = seconds_since(t0);
      // The peer, run until it has taken a measurable time.
      int rounds = 0;
      std::size_t pieces = 0;
      const auto p0 = std::chrono::steady_clock::now();
      do {
        pieces += split_at_blanks(text);
        ++rounds;
      } while (seconds_since(p0) < 0.05);
      const double peer = seconds_since(p0) / rounds;
      const double per = ours * 1e9 / static_cast<double>(count);
      const double peer_per = peer * 1e9 / static_cast<double>(count);
      auto ratio = [](double now, double then) { return then > 0 ? now / then : 0.0; };
      std::printf("%-24s %9zu %12.1f %9.2f %9.1f %12.2f %9.1f  %s\n", in.name, count, per,
                  ratio(per, before), peer_per, ratio(peer_per, peer_before), ours / peer,
                  outcome.c_str());
      std::fflush(stdout);
      before = per;
      peer_before = peer_per;
      if (pieces == 0) std::printf("(empty input)\n");
    }
  }
  std::printf("x before: time per token over that of the size before; near 1 is linear.\n");
  return 0;
}
