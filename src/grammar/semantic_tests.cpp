// The semantic word tests.
#include "grammar/semantic_tests.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace velmor::grammar {

bool equal0(const Semantics& sem, std::string_view a, std::string_view b) {
  return std::any_of(sem.eq0().begin(), sem.eq0().end(), [&](const WordPair& f) {
    return (f.first == a && f.second == b) || (f.first == b && f.second == a);
  });
}

std::optional<std::string> equal0_partner(const Semantics& sem, std::string_view a) {
  for (const auto& f : sem.eq0())
    if (f.first == a) return f.second;
  for (const auto& f : sem.eq0())
    if (f.second == a) return f.first;
  return std::nullopt;
}

bool is_a1(const Semantics& sem, std::string_view a0, std::string_view b, std::string_view prev0) {
  // The walk is a single path, so a loop over its steps replaces the
  // recursion. Each step depends only on the word and the word just left,
  // so a pair seen before means the walk goes round for ever: it fails then.
  // (A word may come round again with another word just left and go on
  // from there, so the guard is on pairs, not on words.)
  std::string a(a0), prev(prev0);
  std::vector<std::pair<std::string, std::string>> visited{{a, prev}};
  while (true) {
    if (equal0(sem, a, b)) return true;
    bool parent = std::any_of(sem.is0().begin(), sem.is0().end(),
                              [&](const WordPair& f) { return f.first == a && f.second == b; });
    if (parent) return true;
    std::optional<std::string> next = equal0_partner(sem, a);
    if (next && *next == prev) next.reset();
    if (!next) {
      for (const auto& f : sem.is0())
        if (f.first == a && f.second != prev) {
          next = f.second;
          break;
        }
    }
    if (!next) return false;
    std::pair<std::string, std::string> state{*next, a};
    if (std::find(visited.begin(), visited.end(), state) != visited.end()) return false;
    visited.push_back(std::move(state));
    prev = std::move(a);
    a = std::move(*next);
  }
}

bool is_a(const Semantics& sem, std::string_view a, std::string_view b) {
  return a == b || is_a1(sem, a, b, "");
}

bool is_time(const Semantics& sem, std::string_view word) {
  if (word == "time") return true;
  return std::any_of(sem.is0().begin(), sem.is0().end(),
                     [&](const WordPair& f) { return f.first == word && f.second == "time"; });
}

}  // namespace velmor::grammar
