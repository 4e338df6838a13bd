// Shared machinery of the phrase rules: the step guard, token tests and the
// list reader. Private to the grammar folder.
#pragma once

#include <optional>
#include <string_view>

#include "grammar/phrase_grammar.h"

namespace velmor::grammar {

// One level of a rule: a depth level and a step of the budget.
class PhraseGrammar::Step {
 public:
  explicit Step(PhraseGrammar& g) : guard_(g.budget_) { g.count_step(); }

 private:
  DepthGuard guard_;
};

namespace phrase_detail {

// The formal token at the front when its role is `role`, else nullptr.
inline const onetok::f* formal_of(TokSpan toks, std::string_view role) {
  if (toks.empty()) return nullptr;
  const auto* f = toks[0].get_if<onetok::f>();
  return f && f->role == role ? f : nullptr;
}

template <class A>
bool starts(TokSpan toks) {
  return !toks.empty() && toks[0].is<A>();
}

// ml(Flag, ll(Conj, e, Tail...)): `e` in front of `tail`.
template <class E, bool Open>
Chain<E, Open> prepend(const std::string& conj, int or_flag, const E& e,
                       const Chain<E, Open>& tail) {
  Chain<E, Open> c;
  c.or_flag = or_flag;
  c.links.reserve(tail.links.size() + 1);
  c.links.push_back(Link<E>{conj, e});
  c.links.insert(c.links.end(), tail.links.begin(), tail.links.end());
  c.end = tail.end;
  return c;
}

}  // namespace phrase_detail

template <class E, bool Open>
bool PhraseGrammar::chain_of(ListMode mode, TokSpan toks, ItemRule<E> item,
                             PhraseCont<Chain<E, Open>> k) {
  Step step(*this);
  return item(toks, [&](TokSpan r, const E& e) -> bool {
    if constexpr (Open) {
      if (mode == ListMode::open && phrase_detail::starts<onetok::eol>(r))
        return k(r.subspan(1), Chain<E, Open>{0, {Link<E>{"", e}}, ChainEnd::n1});
    }
    if (!r.empty()) {
      if (auto sep = is_separator(r[0])) {
        bool accepted = chain_of<E, Open>(
            mode, r.subspan(1), item, [&](TokSpan r2, const Chain<E, Open>& tail) {
              return k(r2, phrase_detail::prepend(sep->text, set_sep_yesno(sep->kind, tail.or_flag),
                                                  e, tail));
            });
        if (accepted) return true;
        if (mode == ListMode::determ) return false;
      }
    }
    return k(r, Chain<E, Open>{0, {Link<E>{"", e}}, ChainEnd::n});
  });
}

}  // namespace velmor::grammar
