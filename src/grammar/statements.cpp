// Statements (with passive conversion), the clause rules for subordinate
// clauses and logical expressions, and the general (yes/no) question read
// as the statement it asks about.
#include "grammar/passive.h"
#include "grammar/sentence_grammar.h"
#include "grammar/word_tests.h"

#include <algorithm>

namespace velmor::grammar {

// ---- Helpers ----------------------------------------------------------------------------

const verbps* single_vp_chain(const predp& p) {
  // Only p(vp(chain)) with exactly one link passes. A predicate with a variable, or "runs and
  // jumps" with its two links, gives null. The pointer leads into p, so it must not outlive p.
  const auto* pp = p.get_if<predp::p>();
  if (!pp) return nullptr;
  const auto* vps = pp->vps->get_if<verbp::vp>();
  if (!vps || vps->chain.links.size() != 1) return nullptr;
  return &vps->chain;
}

// Changes only a first byte from a to z: "dog" becomes "Dog", while an empty word, a digit or a
// non-ASCII letter comes back as it was.
std::string cap(std::string word) {
  if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

namespace {

// The predicate of one verb phrase with `phrase` in place of the old one,
// its or-flag and connective kept.
predp with_single_phrase(const verbps& chain, verbp1 phrase) {
  // Works on a copy, so the caller's term stays as it was. links[0] must exist; callers pass a
  // chain that single_vp_chain returned.
  verbps c = chain;
  c.links[0].elem = std::move(phrase);
  return predp::p{verbp::vp{std::move(c)}};
}

// The mood comes from the unread tokens, so rest has to begin right behind the predicate, with the
// closing mark still in it.
sent::s stated(const subjp& s, const predp& p, TokSpan rest) {
  return sent::s{s, p, senttype::s{make_senttype(rest)}};
}

sent::s question(const subjp& s, const predp& p) { return sent::s{s, p, senttype::q{"g"}}; }

// A statement s(Subjp, Predp, s(Mood)) among the readings of s_stat.
const sent::s* as_statement(const sent& x) {
  // s_stat can also yield a logical expression sent::l, which has no subject or predicate to ask
  // about; it gives null here.
  const auto* s = x.get_if<sent::s>();
  return s && s->type->is<senttype::s>() ? s : nullptr;
}

}  // namespace

// ---- Statements -----------------------------------------------------------------------------

bool SentenceGrammar::s_stat(TokSpan toks, SentCont k) {
  // The search ends before k is called. If k refuses the reading found, neither another split into
  // subject and predicate nor the logical expression is tried.
  auto found = first_of<sent>([&](SentCont k1) {
    return phrases_.s_subjp(toks, [&](TokSpan r1, const subjp& s) {
      return phrases_.s_predp(r1, [&](TokSpan r2, const predp& p) {
        if (!tom(r2)) return false;
        // Flag 0 marks statement order; the passive be-question in s_gen_q passes 1. An empty
        // result drops this split and the search goes on.
        auto active = chk_pred_form_parse(0, s, p);
        return active && k1(r2, stated(active->first, active->second, r2));
      });
    });
  });
  if (found) return k(found->rest, found->value);
  return phrases_.s_logexp(toks, [&](TokSpan r, const logexp& e) {
    const auto* le = e.get_if<logexp::le>();
    return le && tom(r) && k(r, sent::l{le->exp});
  });
}

// Hands over the phrases as read: no end test and no passive conversion, so k must judge the rest
// itself. The guard charges budget_ because the phrase grammar calls this rule back for nested
// clauses.
bool SentenceGrammar::s_stat3(TokSpan toks, ClauseCont k) {
  DepthGuard guard(budget_);
  return phrases_.s_subjp(toks, [&](TokSpan r1, const subjp& s) {
    return phrases_.s_predp(r1, [&](TokSpan r2, const predp& p) { return k(r2, stated(s, p, r2)); });
  });
}

// Commits to one reading of s_stat3: k is called at most once, and its refusal is final.
bool SentenceGrammar::s_stat1(TokSpan toks, ClauseCont k) {
  auto found = first_of<sent::s>([&](ClauseCont k1) { return s_stat3(toks, k1); });
  return found && k(found->rest, found->value);
}

bool SentenceGrammar::s_stat2(TokSpan toks, ClauseCont k) {
  DepthGuard guard(budget_);
  auto found = first_of<sent::s>([&](ClauseCont k1) {
    return phrases_.s_subjp(toks, [&](TokSpan r1, const subjp& s) {
      return phrases_.s_predp(r1, [&](TokSpan r2, const predp& p) {
        // The end test is tom2, not the tom of s_stat, and the mood is fixed at "n" whatever token
        // follows the clause.
        if (!tom2(r2)) return false;
        auto active = chk_pred_form_parse(0, s, p);
        return active && k1(r2, sent::s{active->first, active->second, senttype::s{"n"}});
      });
    });
  });
  return found && k(found->rest, found->value);
}

bool SentenceGrammar::statement(TokSpan toks, ExpCont k) {
  if (!sent_list_) return false;
  bool read_statement = false;
  bool accepted = s_stat2(toks, [&](TokSpan rest, const sent::s& clause) {
    // Set before the conversion, so a clause that sent_list_ or k turns down still counts as read
    // and blocks the lone call below.
    read_statement = true;
    auto term = sent_list_(clause);
    return term && k(rest, *term);
  });
  // The statement reading commits; a lone call is tried only without one.
  if (read_statement) return accepted;
  if (toks.empty()) return false;
  const auto* f = toks[0].get_if<onetok::fun>();
  if (!f) return false;
  auto term = sent_list_(sent::fun{f->name, f->args});
  // The call is one token, so the rest starts at the second. What follows it is left for k to
  // judge.
  return term && k(toks.subspan(1), *term);
}

// ---- General questions ------------------------------------------------------------------------

std::optional<predp> SentenceGrammar::s_gen_q2(int form, const predp& p) {
  const verbps* chain = single_vp_chain(p);
  if (!chain) return std::nullopt;
  const verbp1& one = *chain->links[0].elem;
  const verbp1::vp* vp = one.get_if<verbp1::vp>();
  const verbp1::no* neg = one.get_if<verbp1::no>();
  // Looks through one negation only: no(aux, vp) is accepted, a negation inside a negation is not.
  if (!vp && neg) vp = neg->phrase->get_if<verbp1::vp>();
  if (!vp) return std::nullopt;
  if (is_be_word(readings_, *vp->verb)) return std::nullopt;
  const auto* w = vp->verb->get_if<words1::w>();
  if (!w) return std::nullopt;
  auto text = forms_.check_form(w->base, w->part, form);
  if (!text) return std::nullopt;
  // Only the surface text and form change; base, part, object and modifiers stay. With the form of
  // "did", "bark" would get its past text while its base stays "bark".
  verbp1::vp changed = *vp;
  changed.verb = words1::w{*text, w->base, w->part, form};
  if (neg) return with_single_phrase(*chain, verbp1::no{neg->aux, std::move(changed)});
  return with_single_phrase(*chain, std::move(changed));
}

// Tries the question kinds in a fixed order. In cases 1, 2, 3 and 5 a reading that was found
// settles the answer, even if k then refuses it; only a case without a reading falls through to
// the next.
bool SentenceGrammar::s_gen_q(int flag, TokSpan toks, ClauseCont k) {
  if (toks.empty()) return false;
  const std::string* w = word_of(toks[0]);
  if (!w) return false;
  TokSpan after = toks.subspan(1);

  // 1. Do-question: the tense and person of "do" go into the verb.
  if (auto d = is_do(readings_, *w)) {
    auto found = first_of<sent::s>([&](ClauseCont k1) {
      // s_stat offers at most one statement, so if s_gen_q2 refuses its verb, as with a form of
      // "be", the do-question fails and the later cases get their turn.
      return s_stat(after, [&](TokSpan r, const sent& x) {
        const sent::s* st = as_statement(x);
        if (!st || !tom(r)) return false;
        auto p1 = s_gen_q2(d->form, *st->predicate);
        return p1 && k1(r, question(*st->subject, *p1));
      });
    });
    if (found) return k(found->rest, found->value);
  }

  // Only the there-question takes the word term of "be".
  const bool be = can_be_be(readings_, *w);
  // 2. There-question.
  if (be && !after.empty() && is_word(after[0], "there")) {
    // The dereference relies on can_be_be having been true for the same word.
    const words1 be_word = std::move(*is_be(readings_, *w));
    auto found = first_of<sent::s>([&](ClauseCont k1) {
      return phrases_.s_subjp(after.subspan(1), [&](TokSpan r1, const subjp& s) {
        if (s.is<subjp::n>()) return false;
        return phrases_.s_predp_there_is(be_word, r1, [&](TokSpan r2, const predp& p) {
          return tom(r2) && k1(r2, question(s, p));
        });
      });
    });
    if (found) return k(found->rest, found->value);
  }

  // 3. Passive be-question: the verb is read behind its subject. Only a
  // past participle makes a passive verb: without one nothing would pass.
  if (be && has_participle(toks)) {
    auto found = first_of<sent::s>([&](ClauseCont k1) {
      return phrases_.s_subjp(after, [&](TokSpan r1, const subjp& s) {
        // Puts the verb back in front of the predicate: for "was the letter written by Tom ?" the
        // subject is "the letter" and moved holds "was written by Tom ?".
        toklist moved;
        moved.reserve(r1.size() + 1);
        moved.push_back(toks[0]);
        moved.insert(moved.end(), r1.begin(), r1.end());
        return phrases_.s_predp(TokSpan(moved), [&](TokSpan r2, const predp& p) {
          // The rest is a tail of the tokens after the subject, unless the
          // predicate left the moved verb unread.
          if (r2.size() > r1.size()) return false;
          // r2 views moved, which dies with this callback, so the rest is cut from r1 by length.
          // With r1 "written by Tom ?" and one token left, it is the last token of r1. The size
          // test above keeps last() within r1.
          TokSpan rest = r1.last(r2.size());
          if (!tom(rest)) return false;
          auto active = chk_pred_form_parse(1, s, p);
          return active && k1(rest, question(active->first, active->second));
        });
      });
    });
    if (found) return k(found->rest, found->value);
  }

  // 4. Have or be in question order: no commit.
  if (auto hb = is_have_be(readings_, *w)) {
    const words1 verb = std::move(*hb);
    // k is called inside the search, so after a refusal other readings can follow, and then cases
    // 5 and 6. There is no tom test here; k sees whatever rest the predicate leaves.
    bool accepted = phrases_.s_subjp(after, [&](TokSpan r1, const subjp& s) {
      if (s.is<subjp::n>()) return false;
      return phrases_.s_predp_wa_pred(0, flag, verb, r1, [&](TokSpan r2, const predp& p) {
        return k(r2, question(s, p));
      });
    });
    if (accepted) return true;
  }

  // 5. Modal question: the modal is the verb, a bare infinitive its object.
  if (is_modal_verb(readings_, *w)) {
    const words1 m = std::move(*is_verb(readings_, *w));
    auto found = first_of<sent::s>([&](ClauseCont k1) {
      return phrases_.s_subjp(after, [&](TokSpan r1, const subjp& s) {
        // The leading 1 replaces the 0 of case 4, and the caller's flag is not passed on.
        return phrases_.s_predp_wa_pred(1, 0, m, r1, [&](TokSpan r2, const predp& p) {
          return tom(r2) && k1(r2, question(s, p));
        });
      });
    });
    if (found) return k(found->rest, found->value);
  }

  // 6. Will-question: the verb takes the future code. It asks about a
  // subject: "will is tall." is no question about nobody.
  if (*w == "will") {
    return s_stat(after, [&](TokSpan r, const sent& x) {
      const sent::s* st = as_statement(x);
      if (!st || !tom(r) || st->subject->is<subjp::n>()) return false;
      const verbps* chain = single_vp_chain(*st->predicate);
      if (!chain) return false;
      // A negated phrase is verbp1::no, not vp, so it is refused here, unlike in the do-question.
      const auto* vp = chain->links[0].elem->get_if<verbp1::vp>();
      if (!vp) return false;
      const auto* verb = vp->verb->get_if<words1::w>();
      if (!verb) return false;
      verbp1::vp future = *vp;
      // The surface becomes the base form, so "will the dog bark ?" holds w("bark", "bark", part,
      // 10) without asking forms_ for a text.
      future.verb = words1::w{verb->base, verb->base, verb->part, 10};
      return k(r, question(*st->subject, with_single_phrase(*chain, std::move(future))));
    });
  }
  return false;
}

// A cheap filter over the whole sentence: a participle anywhere, even in a relative clause, lets
// case 3 run, and the predicate rule then decides.
bool SentenceGrammar::has_participle(TokSpan toks) const {
  return std::any_of(toks.begin(), toks.end(), [&](const onetok& t) {
    const std::string* w = word_of(t);
    if (!w) return false;
    for (const Tw& r : readings_.readings_of(*w))
      if (r.part.kind == lexicon::PartKind::v && r.form_no == 4) return true;
    return false;
  });
}

// Differs from case 1 of s_gen_q: the clause comes from s_stat1, so there is no end test or
// passive conversion, and "have" and negated phrases are refused as well as "be".
bool SentenceGrammar::s_gen_q1(TokSpan toks, ClauseCont k) {
  if (toks.empty()) return false;
  auto d = word_test(is_do, toks[0]);
  if (!d) return false;
  auto found = first_of<sent::s>([&](ClauseCont k1) { return s_stat1(toks.subspan(1), k1); });
  if (!found) return false;
  const sent::s& st = found->value;
  const verbps* chain = single_vp_chain(*st.predicate);
  if (!chain) return false;
  const auto* vp = chain->links[0].elem->get_if<verbp1::vp>();
  if (!vp || is_have_be_word(readings_, *vp->verb)) return false;
  const auto* w = vp->verb->get_if<words1::w>();
  if (!w) return false;
  auto text = forms_.check_form(w->base, w->part, d->form);
  if (!text) return false;
  verbp1::vp changed = *vp;
  changed.verb = words1::w{*text, w->base, w->part, d->form};
  return k(found->rest, question(*st.subject, with_single_phrase(*chain, std::move(changed))));
}

// ---- Object-question helpers -------------------------------------------------------------------

std::optional<dirobj> SentenceGrammar::set_modal_dirobj(const words1& verb, const std::string& name,
                                                        const dirobj& object) const {
  // With a modal, the object must be a single infinitive phrase, which is kept beside the variable
  // as fd. In "what can the dog do ?" the verb "do" is replaced by n; another verb would stay in
  // place.
  auto text = word_str(verb);
  if (text && is_modal_q(*text) == 1) {
    const auto* d = object.get_if<dirobj::d>();
    const auto* list = d ? d->np->get_if<nounp::n>() : nullptr;
    if (!list || list->chain.links.size() != 1) return std::nullopt;
    const auto* inf = list->chain.links[0].elem->get_if<nounp1::vp>();
    if (!inf) return std::nullopt;
    nounp1::vp emptied = *inf;
    // set_modal_dirobj1: a form of "do" asks for the action itself.
    if (const auto* v = inf->verb->get_if<words1::w>();
        v && v->base == "do" && v->part.kind == lexicon::PartKind::v)
      emptied.verb = words1::n{};
    // Copying the chain keeps its or-flag, connective and end; only the phrase is replaced.
    nounps chain = list->chain;
    chain.links[0].elem = nounp1{std::move(emptied)};
    return dirobj::fd{name, nounp::n{std::move(chain)}};
  }
  // Without a modal the variable takes the object's place, so that place must be empty; a verb
  // that already has an object gives no result.
  if (object.is<dirobj::n>()) return dirobj::f{name};
  return std::nullopt;
}

// Returns the rest with its end still unread. For "what is the dog like ?" it skips "like" and
// returns "?". After a form of "be", a "like" that does not end the clause fails at once.
std::optional<TokSpan> SentenceGrammar::s_q_do(TokSpan toks, const words1& verb) const {
  if (!toks.empty() && is_word(toks[0], "like") && is_be_word(readings_, verb)) {
    if (tom(toks.subspan(1))) return toks.subspan(1);
    return std::nullopt;
  }
  if (tom(toks)) return toks;
  return std::nullopt;
}

}  // namespace velmor::grammar
