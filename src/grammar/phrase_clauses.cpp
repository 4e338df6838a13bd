// Subordinate clauses: a clause used as a noun, relative clauses after a
// head noun, and the clause after an adverbial conjunction.
#include <algorithm>
#include <array>

#include "grammar/phrase_rules_impl.h"

namespace velmor::grammar {

using phrase_detail::starts;

namespace {

// Reads a connecting word and the clause after it, and passes on a subcla1 term that holds the
// word with the clause's subject and predicate. Clauses used as nouns and relative clauses share
// onesubcla_from and differ in the word list it checks. The clause itself comes from clause3,
// which can lead back here, so nesting is held by the Step in s_onesubcla1.
constexpr std::array<std::string_view, 11> kNounClauseWords{
    "that", "whether", "who", "whom", "whose", "what", "which", "when", "where", "how", "why"};
// "whether", "what" and "how" are left out: they can open a clause used as a noun but not one
// after a head noun.
constexpr std::array<std::string_view, 8> kRelativeClauseWords{
    "that", "who", "whom", "whose", "which", "when", "where", "why"};

template <std::size_t N>
bool in_list(const std::array<std::string_view, N>& list, std::string_view w) {
  return std::find(list.begin(), list.end(), w) != list.end();
}

}  // namespace

bool PhraseGrammar::s_onesubcla1(const std::string& conj, TokSpan toks, PhraseCont<subcla1> k) {
  Step step(*this);
  if (starts<onetok::lpar>(toks)) {
    // Committed at the "(": a clause and ")", or nothing.
    return clause3(toks.subspan(1), [&](TokSpan r, const sent::s& clause) {
      // Refusing here sends clause3 back for another reading of the clause, perhaps a shorter one
      // that stops at the ")".
      if (!starts<onetok::rpar>(r)) return false;
      return k(r.subspan(1), subcla1::sc1{conj, clause.subject, clause.predicate});
    });
  }
  return clause3(toks, [&](TokSpan r, const sent::s& clause) {
    // The clause's mood is dropped; subject and predicate alone go into the term.
    return k(r, subcla1::sc{conj, clause.subject, clause.predicate});
  });
}

bool PhraseGrammar::onesubcla_from(bool relative, TokSpan toks, PhraseCont<subcla1> k) {
  if (toks.empty()) return false;
  const std::string* w = word_of(toks[0]);
  if (!w) return false;
  if (relative ? !in_list(kRelativeClauseWords, *w) : !in_list(kNounClauseWords, *w)) return false;
  return s_onesubcla1(*w, toks.subspan(1), k);
}

bool PhraseGrammar::s_onesubcla(TokSpan toks, PhraseCont<subcla1> k) {
  return onesubcla_from(false, toks, k);
}

bool PhraseGrammar::subcla_list(TokSpan toks, PhraseCont<subclas> k) {
  auto item = [this](TokSpan t, PhraseCont<subcla1> ik) { return onesubcla_from(true, t, ik); };
  return chain_of<subcla1, true>(ListMode::open, toks, item, k);
}

bool PhraseGrammar::s_subcla_d(TokSpan toks, PhraseCont<subcla> k) {
  return subcla_list(toks, [&](TokSpan r, const subclas& chain) { return k(r, subcla::sc{chain}); });
}

}  // namespace velmor::grammar
