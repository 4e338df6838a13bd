// The semantic word tests.
#include "grammar/semantic_tests.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace velmor::grammar {

bool equal0(const Semantics& sem, std::string_view a, std::string_view b) {
  return sem.contains<eq0>([&](const eq0& f) {
    return (f.first == a && f.second == b) || (f.first == b && f.second == a);
  });
}

std::optional<std::string> equal0_partner(const Semantics& sem, std::string_view a) {
  if (auto f = sem.first<eq0>([&](const eq0& f) { return f.first == a; })) return f->second;
  if (auto f = sem.first<eq0>([&](const eq0& f) { return f.second == a; })) return f->first;
  return std::nullopt;
}

namespace {

// The is-a walk from `a0`, `prev0` being the word it came from: `at` is
// handed each word the walk stands on, in order, until it says the walk
// holds there or the walk ends; whether it held. The walk is a single
// path, so a loop over its steps replaces the recursion. Each step depends
// only on the word and the word just left, so a pair seen before means the
// walk goes round for ever: it ends then. (A word may come round again
// with another word just left and go on from there, so the guard is on
// pairs, not on words.)
template <class At>
bool is_a_walk(const Semantics& sem, std::string_view a0, std::string_view prev0, At at) {
  std::string a(a0), prev(prev0);
  std::vector<std::pair<std::string, std::string>> visited{{a, prev}};
  while (true) {
    if (at(std::as_const(a))) return true;
    // The next word: a's first synonym unless it is the word just left,
    // else a's first parent other than the word just left.
    std::string next;
    if (auto partner = equal0_partner(sem, a); partner && *partner != prev) {
      next = std::move(*partner);
    } else if (auto f = sem.first<is0>([&](const is0& f) { return f.word == a && f.kind != prev; })) {
      next = std::move(f->kind);
    } else {
      return false;
    }
    std::pair<std::string, std::string> state{next, a};
    if (std::find(visited.begin(), visited.end(), state) != visited.end()) return false;
    visited.push_back(std::move(state));
    prev = std::move(a);
    a = std::move(next);
  }
}

}  // namespace

bool is_a1(const Semantics& sem, std::string_view a, std::string_view b, std::string_view prev) {
  return is_a_walk(sem, a, prev, [&](const std::string& w) {
    return equal0(sem, w, b) || sem.contains<is0>([&](const is0& f) { return f.word == w && f.kind == b; });
  });
}

std::vector<std::string> is_a_reach(const Semantics& sem, std::string_view a) {
  // What the walk tests at each word it stands on, for every b at once.
  std::vector<std::string> out;
  is_a_walk(sem, a, "", [&](const std::string& w) {
    sem.for_each<eq0>([&](const eq0& f) {
      if (f.first == w) out.push_back(f.second);
      if (f.second == w) out.push_back(f.first);
      return false;
    });
    sem.for_each<is0>([&](const is0& f) {
      if (f.word == w) out.push_back(f.kind);
      return false;
    });
    return false;
  });
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool is_a(const Semantics& sem, std::string_view a, std::string_view b) {
  return a == b || is_a1(sem, a, b, "");
}

bool is_time(const Semantics& sem, std::string_view word) {
  if (word == "time") return true;
  return sem.contains<is0>([&](const is0& f) { return f.word == word && f.kind == "time"; });
}

bool has_meaning(const Semantics& sem, std::string_view word, std::string_view kind) {
  return sem.contains<means>([&](const means& f) { return f.word == word && f.kind == kind; });
}

std::optional<std::string> prep_phrase_type(const Semantics& sem, std::string_view prep, std::string_view noun) {
  if (has_meaning(sem, prep, "time")) return "t";
  if (is_time(sem, noun)) return "t";
  if (has_meaning(sem, prep, "place")) return "p";
  if (has_meaning(sem, prep, "direction")) return "p";
  return std::nullopt;
}

}  // namespace velmor::grammar
