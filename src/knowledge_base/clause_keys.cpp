// The keys by which a goal rules candidate clauses out before it tries
// them: what a compiled head holds, and what a goal's engine arguments
// require of a head that can match them.
//
// A key is an interned text whose first byte says what it stands for:
//   t<text>  a word's base, a text, a proper name as written
//   n<name>  one word of a proper name
//   a<atom>  a symbol            #<n>  a number, rounded to an integer
//   h<char>  a character         k<form>/<name>  a call of that name
//   p<i>/<x> the key x of a predicate call's i-th argument: c<tag>/<arity>
//            for a compound, a, #, h, k as above, * for a variable
//
// The rules follow the unifier (unify.cpp), so that a clause left out
// could not have matched: a leaf of the goal can only be matched by a
// stored leaf of the same key, by one that is-a reaches (the goal's word
// widened by the semantics), by a name holding the goal's name words, or
// by a variable; a goal's part that matches by other rules (a negation, a
// condition, an expression, an "or" list, a determiner, an absent part)
// gives no key. Where the semantics relate phrases (is and eq facts) any
// noun phrase may match any other, and the goal's words ask nothing.
#include <algorithm>
#include <cmath>

#include "grammar/semantic_tests.h"
#include "knowledge_base/clause_store.h"
#include "knowledge_base/engine_impl.h"
#include "platform_layer/core/text_case.h"

namespace velmor::kb {

using lexicon::PartKind;

namespace {

constexpr std::size_t kMaxArgumentKeys = 8;
constexpr std::size_t kMaxLeafRequirements = 8;
constexpr int kMaxGoalNodes = 256;

std::string number_key(double x) {
  return "#" + std::to_string(static_cast<long long>(std::llround(x)));
}
bool keyed_number(double x) { return std::isfinite(x) && std::fabs(x) < 9.0e18; }

std::string form_name_of(PKind k) {
  switch (k) {
    case PKind::fun: return "fun";
    case PKind::pred: return "pred";
    default: return "comm";
  }
}

// The written form of a proper name: its names in reading order (stored
// last first), each with its first letter in upper case.
template <class Names>
std::string written_name(const Names& names) {
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!out.empty()) out += ' ';
    std::string name(*it);
    if (!name.empty()) {
      std::size_t len = 1;
      const auto lead = static_cast<unsigned char>(name[0]);
      if (lead >= 0xC0) len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      len = std::min(len, name.size());
      name = core::to_upper(name.substr(0, len)) + name.substr(len);
    }
    out += name;
  }
  return out;
}

// ---- The keys of a compiled head ------------------------------------------------

class HeadKeys {
 public:
  HeadKeys(ClauseStore& store, Record& r) : store_(store), r_(r), p_(r.pattern) {}

  void run() {
    const PNode& head = p_.node(r_.head);
    walk(r_.head);
    // The arguments of a predicate or user-function call, position by
    // position.
    if (head.kind == PKind::c && p_.count(head) == 1) {
      const PNode& call = p_.node(head.first);
      if (call.kind == PKind::pred || call.kind == PKind::fun) {
        const std::uint32_t n = std::min<std::uint32_t>(p_.count(call), kMaxArgumentKeys);
        for (std::uint32_t i = 0; i < n; ++i) add("p" + std::to_string(i) + "/" + argument(call.first + i));
      }
    }
    std::sort(r_.keys.begin(), r_.keys.end());
    r_.keys.erase(std::unique(r_.keys.begin(), r_.keys.end()), r_.keys.end());
  }

 private:
  void add(const std::string& key) { r_.keys.push_back(store_.symbols().intern(key)); }

  std::string argument(std::uint32_t at) {
    const PNode& n = p_.node(at);
    switch (n.kind) {
      case PKind::c:
        if (n.sub & (kLabelled | kLabelled2)) return "*";
        if (n.sub & kSubClause) return "csc1/" + std::to_string(p_.count(n));
        return "c" + *n.v.s + "/" + std::to_string(p_.count(n));
      case PKind::a: return "a" + *n.v.s;
      case PKind::i: return "#" + std::to_string(n.v.i);
      case PKind::r: return keyed_number(n.v.r) ? number_key(n.v.r) : "*";
      case PKind::ch: return "h" + std::string(1, static_cast<char>(n.v.i));
      case PKind::pred:
      case PKind::fun:
      case PKind::comm: return "k" + form_name_of(n.kind) + "/" + *n.v.s;
      case PKind::v: return "*";
      default: return "-";  // matched only by a key a goal never asks
    }
  }

  void walk(std::uint32_t at) {
    const PNode& n = p_.node(at);
    switch (n.kind) {
      case PKind::v: r_.open = true; return;
      case PKind::c:
        if (n.sub & (kLabelled | kLabelled2)) r_.open = true;
        break;
      case PKind::w: add("t" + *p_.node(n.first + 1).v.s); return;
      case PKind::s: add("t" + *n.v.s); return;
      case PKind::p: {
        std::vector<std::string_view> names;
        for (std::uint32_t k = 0; k < p_.count(n); ++k) {
          names.push_back(*p_.node(n.first + k).v.s);
          add("n" + *p_.node(n.first + k).v.s);
        }
        add("t" + written_name(names));
        return;
      }
      case PKind::a: add("a" + *n.v.s); return;
      case PKind::i: add("#" + std::to_string(n.v.i)); return;
      case PKind::r:
        if (keyed_number(n.v.r)) add(number_key(n.v.r));
        return;
      case PKind::ch: add("h" + std::string(1, static_cast<char>(n.v.i))); return;
      case PKind::pred:
      case PKind::fun:
      case PKind::comm: add("k" + form_name_of(n.kind) + "/" + *n.v.s); break;
      case PKind::text:
      case PKind::number:
      case PKind::part: return;
      default: break;
    }
    const std::uint32_t k = p_.count(n);
    for (std::uint32_t j = 0; j < k; ++j) walk(n.first + j);
  }

  ClauseStore& store_;
  Record& r_;
  const Pattern& p_;
};

// ---- What a goal asks --------------------------------------------------------------

class GoalKeys {
 public:
  GoalKeys(ClauseStore& store, const Heap& h, GoalKey& out)
      : store_(store), h_(h), out_(out), symbols_(store.symbols()),
        widening_(store.semantics().contains<grammar::is0>() || store.semantics().contains<grammar::eq0>()),
        phrases_(store.semantics().contains<grammar::is_>() || store.semantics().contains<grammar::eq>()) {}

  void run(std::string_view tag, term args) {
    const term list = h_.deref(args);
    if (!phrases_) walk(list, 0);
    if (tag != "pred" && tag != "fun") return;
    if (h_.kind(list) != CellKind::pair) return;
    const term call = h_.deref(h_.head(list));
    if (!h_.is_form(call, Form::pred) && !h_.is_form(call, Form::fun)) return;
    std::size_t i = 0;
    for (term cur = h_.deref(h_.field(call, 1)); h_.kind(cur) == CellKind::pair && i < kMaxArgumentKeys;
         cur = h_.deref(h_.tail(cur)), ++i) {
      auto key = argument(h_.deref(h_.head(cur)));
      if (!key) continue;
      const std::string prefix = "p" + std::to_string(i) + "/";
      Requirement q;
      q.whole_head = false;
      if (Key k = symbols_.find(prefix + *key)) q.keys.push_back(k);
      if (Key k = symbols_.find(prefix + "*")) q.keys.push_back(k);
      out_.reqs.push_back(std::move(q));
    }
  }

 private:
  std::optional<std::string> argument(term d) {
    if (h_.kind(d) != CellKind::form) return std::nullopt;
    switch (h_.form(d)) {
      case Form::c: {
        const term tag = h_.deref(h_.field(d, 0));
        if (h_.kind(tag) != CellKind::text) return std::nullopt;
        const std::string_view t = h_.text_of(tag);
        // A one-word determiner matches what its word matches.
        if (t == "d") return std::nullopt;
        const auto items = count(h_.field(d, 1));
        if (!items) return std::nullopt;
        if (t == "sc1" || t == "sc11") return "csc1/" + std::to_string(*items);
        return "c" + std::string(t) + "/" + std::to_string(*items);
      }
      case Form::a: {
        const term x = h_.deref(h_.field(d, 0));
        if (h_.kind(x) != CellKind::text || h_.text_is(x, "n") || h_.text_is(x, "n1")) return std::nullopt;
        return "a" + std::string(h_.text_of(x));
      }
      case Form::i: {
        const term x = h_.deref(h_.field(d, 0));
        if (h_.kind(x) != CellKind::integer) return std::nullopt;
        return "#" + std::to_string(h_.int_of(x));
      }
      case Form::r: {
        const term x = h_.deref(h_.field(d, 0));
        if (h_.kind(x) != CellKind::real || !keyed_number(h_.real_of(x))) return std::nullopt;
        return number_key(h_.real_of(x));
      }
      case Form::ch: {
        const term x = h_.deref(h_.field(d, 0));
        if (h_.kind(x) != CellKind::character) return std::nullopt;
        return "h" + std::string(1, h_.char_of(x));
      }
      case Form::pred:
      case Form::fun:
      case Form::comm: {
        const term x = h_.deref(h_.field(d, 0));
        if (h_.kind(x) != CellKind::text) return std::nullopt;
        const char* f = h_.form(d) == Form::pred ? "pred" : h_.form(d) == Form::fun ? "fun" : "comm";
        return "k" + std::string(f) + "/" + std::string(h_.text_of(x));
      }
      default: return std::nullopt;
    }
  }

  // The number of items of a closed list; nullopt for an open one.
  std::optional<std::size_t> count(term list) {
    std::size_t n = 0;
    term cur = h_.deref(list);
    while (h_.kind(cur) == CellKind::pair) {
      ++n;
      cur = h_.deref(h_.tail(cur));
    }
    if (h_.kind(cur) != CellKind::nil) return std::nullopt;
    return n;
  }

  bool full() const { return leaves_ >= kMaxLeafRequirements || nodes_ >= kMaxGoalNodes; }

  // A leaf that a matching head must hold (or a variable anywhere in it):
  // one of `keys`, the first widened by the semantics.
  void leaf(std::initializer_list<std::string> keys, std::string_view word, bool widen) {
    Requirement q;
    for (const std::string& k : keys)
      if (Key found = symbols_.find(k)) q.keys.push_back(found);
    if (widen && widening_) {
      for (const std::string& a : store_.widened(word))
        if (Key found = symbols_.find("t" + a)) q.keys.push_back(found);
    }
    out_.reqs.push_back(std::move(q));
    ++leaves_;
  }

  void walk_list(term list, int depth) {
    for (term cur = h_.deref(list); h_.kind(cur) == CellKind::pair && !full(); cur = h_.deref(h_.tail(cur)))
      walk(h_.deref(h_.head(cur)), depth + 1);
  }

  void walk(term d, int depth) {
    if (full() || depth > facts::kMaxTermDepth) return;
    ++nodes_;
    switch (h_.kind(d)) {
      case CellKind::pair: walk_list(d, depth); return;
      case CellKind::form: break;
      default: return;
    }
    switch (h_.form(d)) {
      case Form::c: {
        const term tag = h_.deref(h_.field(d, 0));
        if (h_.kind(tag) != CellKind::text || h_.text_is(tag, "d")) return;
        walk_list(h_.field(d, 1), depth);
        return;
      }
      case Form::f: walk(h_.deref(h_.field(d, 1)), depth + 1); return;
      case Form::ml: {
        // An "or" in the list lets an element be missing.
        for (term link = h_.deref(h_.field(d, 1)); h_.is_form(link, Form::ll); link = h_.deref(h_.field(link, 2))) {
          const term conj = h_.deref(h_.field(link, 0));
          if (h_.kind(conj) != CellKind::text || h_.text_is(conj, "or")) return;
        }
        walk(h_.deref(h_.field(d, 1)), depth + 1);
        return;
      }
      case Form::ll:
        walk(h_.deref(h_.field(d, 1)), depth + 1);
        walk(h_.deref(h_.field(d, 2)), depth + 1);
        return;
      case Form::w: {
        const term base = h_.deref(h_.field(d, 1));
        if (h_.kind(base) != CellKind::text) return;
        const term part = h_.deref(h_.field(d, 2));
        const bool noun = h_.is_unbound(part) || h_.is_form(part, Form::part_n) || h_.is_form(part, Form::part_pro);
        leaf({"t" + std::string(h_.text_of(base))}, h_.text_of(base), noun);
        return;
      }
      case Form::s: {
        const term text = h_.deref(h_.field(d, 0));
        if (h_.kind(text) != CellKind::text) return;
        leaf({"t" + std::string(h_.text_of(text))}, h_.text_of(text), true);
        return;
      }
      case Form::p: {
        std::vector<std::string_view> names;
        term cur = h_.deref(h_.field(d, 0));
        for (; h_.kind(cur) == CellKind::pair; cur = h_.deref(h_.tail(cur))) {
          const term n = h_.deref(h_.head(cur));
          if (h_.kind(n) != CellKind::text) return;
          names.push_back(h_.text_of(n));
        }
        if (h_.kind(cur) != CellKind::nil || names.empty()) return;
        const std::string written = written_name(names);
        leaf({"n" + std::string(names.front()), "t" + written}, written, true);
        return;
      }
      case Form::a: {
        const term x = h_.deref(h_.field(d, 0));
        if (h_.kind(x) != CellKind::text || h_.text_is(x, "n") || h_.text_is(x, "n1")) return;
        leaf({"a" + std::string(h_.text_of(x))}, {}, false);
        return;
      }
      case Form::i:
      case Form::r:
      case Form::ch:
        if (auto k = argument(d)) leaf({*k}, {}, false);
        return;
      case Form::pred:
      case Form::fun:
      case Form::comm:
        if (auto k = argument(d)) leaf({*k}, {}, false);
        walk_list(h_.field(d, 1), depth);
        return;
      default: return;  // no, le, e, n, n1, col, sck: matched by other rules
    }
  }

  ClauseStore& store_;
  const Heap& h_;
  GoalKey& out_;
  Symbols& symbols_;
  const bool widening_, phrases_;
  std::size_t leaves_ = 0;
  int nodes_ = 0;
};

}  // namespace

void clause_keys(ClauseStore& store, Record& r) { HeadKeys(store, r).run(); }

void goal_requirements(ClauseStore& store, const Heap& h, std::string_view tag, term args, GoalKey& out) {
  GoalKeys(store, h, out).run(tag, args);
}

const std::vector<std::string>& ClauseStore::widened(std::string_view word) {
  const std::uint64_t version = semantics_.changes<grammar::is0>() + semantics_.changes<grammar::eq0>();
  if (version != widened_version_) {
    widened_.clear();
    vocabulary_.clear();
    widened_version_ = version;
    semantics_.for_each<grammar::is0>([&](const grammar::is0& f) {
      vocabulary_.push_back(f.word);
      vocabulary_.push_back(f.kind);
      return false;
    });
    semantics_.for_each<grammar::eq0>([&](const grammar::eq0& f) {
      vocabulary_.push_back(f.first);
      vocabulary_.push_back(f.second);
      return false;
    });
    std::sort(vocabulary_.begin(), vocabulary_.end());
    vocabulary_.erase(std::unique(vocabulary_.begin(), vocabulary_.end()), vocabulary_.end());
  }
  auto it = widened_.find(std::string(word));
  if (it != widened_.end()) return it->second;
  std::vector<std::string> out;
  for (const std::string& a : vocabulary_)
    if (a != word && grammar::is_a(semantics_, a, word)) out.push_back(a);
  return widened_.emplace(std::string(word), std::move(out)).first->second;
}

}  // namespace velmor::kb
