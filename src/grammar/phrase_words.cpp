// The word and semantic tests as the phrase rules use them, and the small
// services shared with the sentence grammar.
#include <algorithm>
#include <array>

#include "grammar/phrase_rules_impl.h"
#include "grammar/semantic_tests.h"

namespace velmor::grammar {

// ---- Word tests on tokens ---------------------------------------------------------------

std::optional<Word> PhraseGrammar::word_test(WordTest test, const onetok& tok) const {
  // A token that holds no word gives nullopt before the test runs, so a WordTest can rely on
  // having a string to read.
  const std::string* w = word_of(tok);
  if (!w) return std::nullopt;
  return test(readings_, *w);
}

std::optional<words1> PhraseGrammar::head_noun(Family fam, const onetok& tok) const {
  // The subject family has a noun test of its own; object and complement both go through is_noun.
  return fam == Family::subject ? is_noun_s(readings_, tok) : is_noun(readings_, tok);
}

PhraseGrammar::Family PhraseGrammar::object_family(const words1& verb) const {
  // verb_body hands this result to dirobj_of, so what may follow the verb depends on whether it is
  // a form of "be".
  return is_be_word(readings_, verb) ? Family::complement : Family::object;
}

// ---- Semantic checks -----------------------------------------------------------------

std::optional<symbol> PhraseGrammar::select_am_type(const std::string& prep,
                                                    const std::string& noun) const {
  return prep_phrase_type(semantics_, prep, noun);
}

symbol PhraseGrammar::select_adv_type(const std::string& word) const {
  // The order of the tests decides for words with several meanings: one that has both "time" and
  // "place" gives "t". Place and direction share the type "p", and a word with none of the four
  // gives "unknown" rather than a failure.
  if (has_meaning(semantics_, word, "time")) return "t";
  if (has_meaning(semantics_, word, "place")) return "p";
  if (has_meaning(semantics_, word, "direction")) return "p";
  if (has_meaning(semantics_, word, "manner")) return "m";
  return "unknown";
}

// ---- Services -----------------------------------------------------------------------

std::pair<toklist, TokSpan> s_comm_arg(TokSpan toks) {
  toklist args;
  // The loop stops in front of the token that tom accepts and leaves it in the returned span, so
  // the caller still sees the end mark.
  while (!tom(toks)) {
    args.push_back(toks[0]);
    toks = toks.subspan(1);
  }
  return {std::move(args), toks};
}

std::optional<QwordAm> is_qword_am(std::string_view word, TokSpan after) {
  struct Row {
    std::string_view first;
    // Only "in spite of that" fills all three slots; shorter rows leave empty views, which end the
    // comparison early.
    std::array<std::string_view, 3> next;  // the words that must follow; "" ends
    std::string_view conj;
    std::string_view type;
  };
  // The first matching row wins, so a longer phrase must stand before its own beginning: "as soon
  // as", "as if" and "as though" before plain "as", and "so that" before "so". With plain "as"
  // moved up, the longer rows could not be reached.
  static constexpr std::array<Row, 28> kTable{{
      {"that", {}, "that", "t"},
      {"when", {}, "when", "t"},
      {"whenever", {}, "whenever", "t"},
      {"while", {}, "while", "t"},
      {"after", {}, "after", "t"},
      {"before", {}, "before", "t"},
      {"till", {}, "till", "t"},
      {"until", {}, "until", "t"},
      {"since", {}, "since", "t"},
      {"directly", {}, "directly", "t"},
      {"as", {"soon", "as"}, "as soon as", "t"},
      {"as", {"long", "as"}, "as long as", "t"},
      {"by", {"time"}, "by time", "t"},
      {"where", {}, "where", "p"},
      {"wherever", {}, "wherever", "p"},
      {"because", {}, "because", "c"},
      {"for", {}, "for", "c"},
      {"now", {"that"}, "now that", "c"},
      {"as", {"if"}, "as if", "m"},
      {"as", {"though"}, "as though", "m"},
      {"as", {}, "as", "m"},
      {"so", {"that"}, "so that", "prp"},
      {"in", {"order", "that"}, "in order that", "prp"},
      {"so", {}, "so", "r"},
      {"though", {}, "though", "cnc"},
      {"although", {}, "although", "cnc"},
      {"despite", {"that"}, "despite that", "cnc"},
      {"in", {"spite", "of", "that"}, "in spite of that", "cnc"},
  }};
  for (const auto& row : kTable) {
    if (row.first != word) continue;
    std::size_t used = 0;
    bool match = true;
    for (std::string_view w : row.next) {
      if (w.empty()) break;
      // The size test comes first, so a phrase cut short by the end of the span fails to match
      // instead of reading past it.
      if (used >= after.size() || !is_word(after[used], w)) {
        match = false;
        break;
      }
      ++used;
    }
    // The returned span starts after the whole conjunction. For "as" with "soon as he came" after
    // it, used is 2 and the rest begins at "he".
    if (match) return QwordAm{std::string(row.conj), after.subspan(used), std::string(row.type)};
  }
  return std::nullopt;
}

namespace {
// An adverb that stood before the verb: a(a(W), T) -> a(ap(W), T), also
// inside no(..); a formal is kept; any other adverbial has no such mark.
std::optional<adv_m1> mark_before(const adv_m1& a) {
  // Formals pass unchanged because there is no word in them to mark.
  if (a.is<adv_m1::f>()) return a;
  if (const auto* x = a.get_if<adv_m1::a>()) {
    if (const auto* w = x->content->get_if<a_m::a>()) return adv_m1::a{a_m::ap{w->adverb}, x->type};
    return std::nullopt;
  }
  if (const auto* no = a.get_if<adv_m1::no>()) {
    // Looks through one no(..) only; a negation inside a negation falls to the nullopt below.
    if (const auto* x = no->inner->get_if<adv_m1::a>())
      if (const auto* w = x->content->get_if<a_m::a>())
        return adv_m1::no{no->text, adv_m1::a{a_m::ap{w->adverb}, x->type}};
  }
  return std::nullopt;
}

const adv_ms* chain_or_empty(const adv_m& a, bool& empty) {
  // A null result has two meanings that the flag separates: empty is true for n, and false for a
  // formal, which cannot be merged.
  empty = a.is<adv_m::n>();
  if (const auto* x = a.get_if<adv_m::a>()) return &x->chain;
  return nullptr;
}
}  // namespace

std::optional<adv_m> add_adv_mm(const adv_m& before, const adv_m& after) {
  bool before_empty = false, after_empty = false;
  const adv_ms* b = chain_or_empty(before, before_empty);
  const adv_ms* a = chain_or_empty(after, after_empty);
  // Merging needs a chain or n on both sides; a formal on either side skips to the choice at the
  // end.
  if ((b || before_empty) && (a || after_empty)) {
    adv_ms merged;
    bool ok = true;
    if (b) {
      merged.or_flag = b->or_flag;
      for (const auto& link : b->links) {
        auto marked = mark_before(*link.elem);
        if (!marked) {
          ok = false;
          break;
        }
        merged.links.push_back(Link<adv_m1>{link.conj, *marked});
      }
    }
    if (ok) {
      if (a) {
        // The merged chain has one flag for both parts, so an "or" in either part marks the whole.
        merged.or_flag |= a->or_flag;
        merged.links.insert(merged.links.end(), a->links.begin(), a->links.end());
      }
      if (merged.links.empty()) return adv_m::n{};
      return adv_m::a{std::move(merged)};
    }
  }
  // With a formal involved only one side survives, and the one after the verb is preferred. When a
  // chain before the verb could not be marked, neither test holds and nullopt makes verb_body
  // reject the reading.
  if (after.is<adv_m::f>()) return after;
  if (before.is<adv_m::f>()) return before;
  return std::nullopt;
}

}  // namespace velmor::grammar
