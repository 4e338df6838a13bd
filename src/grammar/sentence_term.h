// The sentence term (sent) and its phrase domains: what the parser makes of
// one input sentence. Every domain is a closed set of alternatives in a
// fixed order; each alternative's kPosition is its 1-based place, which is
// stored data (recorded chain steps keep whole sentence terms).
//
// Terms are values: copies share unchanged sub-terms (Box), == compares the
// whole tree. Fields that hold a phrase are Box<T>; they convert implicitly
// from T and from any alternative of T.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "grammar/sterm.h"
#include "grammar/term_box.h"
#include "grammar/tokens.h"
#include "lexicon/part.h"
#include "platform_layer/core/function_ref.h"
#include "platform_layer/core/inline_vec.h"
#include "platform_layer/facts/term.h"

namespace velmor::grammar {

struct sent;
struct cla;
struct senttype;
struct subjp;
struct predp;
struct nounp;
struct nounp1;
struct determ;
struct words1;
struct relcl;
struct subcla;
struct subcla1;
struct verbp;
struct verbp1;
struct dirobj;
struct indirobj;
struct prepp1;
struct adv_m;
struct adv_m1;
struct a_m;

// ---- Chains ----------------------------------------------------------------
//
// A list of like phrases ml(OrFlag, ll(Conj, Element, ll(..., End))) is held
// flat: the links in order and the end. OrFlag is 1 when any separator is
// "or". Conj is the separator after the element as typed: "" for a comma and
// after the last element, else "and", "but" or "or". End is n, or n1 for a
// list that the input closed with "|" (only where OpenEnd allows it).

enum class ChainEnd { n, n1 };

template <class E>
struct Link {
  std::string conj;
  Box<E> elem;
  friend bool operator==(const Link&, const Link&) = default;
};

template <class E, bool OpenEnd>
struct Chain {
  static constexpr bool kOpenEnd = OpenEnd;
  using Element = E;
  int or_flag = 0;
  // Most chains a question or a statement makes hold one link.
  InlineVec<Link<E>, 1> links;
  ChainEnd end = ChainEnd::n;

  // ml(0, ll("", e, n)).
  static Chain single(Box<E> e) {
    Chain c;
    c.links.emplace_back(Link<E>{"", std::move(e)});
    return c;
  }
  friend bool operator==(const Chain&, const Chain&) = default;
};

using words = Chain<words1, false>;
using nounps = Chain<nounp1, true>;
using verbps = Chain<verbp1, false>;
using prepp = Chain<prepp1, false>;
using adv_ms = Chain<adv_m1, false>;
using subclas = Chain<subcla1, true>;

using clalist = std::vector<cla>;

// A symbol: a short constant compared by value ("n", "e", "g", "t", ...).
using symbol = std::string;

// ---- Sentences ---------------------------------------------------------------

struct senttype {
  struct s { symbol mood; VELMOR_TERM_ALT(s, "s", 1, mood) };  // "n", or "e" after "!"
  struct q { symbol kind; VELMOR_TERM_ALT(q, "q", 2, kind) };  // g, sp, sd, ... amp
  struct o { VELMOR_TERM_ALT(o, "o", 3) };                     // order
  VELMOR_TERM_DOMAIN(senttype, s, q, o)
};

// The seven simple kinds of sentence, shared by sent and cla, which hold
// them at different positions (P).
namespace simple {
template <int P>
struct s {
  Box<subjp> subject;
  Box<predp> predicate;
  Box<senttype> type;
  VELMOR_TERM_ALT(s, "s", P, subject, predicate, type)
};
template <int P>
struct l { sterm exp; VELMOR_TERM_ALT(l, "l", P, exp) };
template <int P>
struct fun { std::string name; sterml args; VELMOR_TERM_ALT(fun, "fun", P, name, args) };
template <int P>
struct pred { std::string name; sterml args; VELMOR_TERM_ALT(pred, "pred", P, name, args) };
// A command whose argument is a sentence, or n.
template <int P>
struct comm {
  std::string command;
  Box<sent> argument;
  VELMOR_TERM_ALT(comm, "comm", P, command, argument)
};
// A command whose argument is the raw tokens up to the end of the clause.
template <int P>
struct comm1 {
  std::string command;
  toklist tokens;
  VELMOR_TERM_ALT(comm1, "comm1", P, command, tokens)
};
// An assignment: op ":=", operands [s(Variable), Value].
template <int P>
struct comm2 {
  std::string op;
  sterml operands;
  VELMOR_TERM_ALT(comm2, "comm2", P, op, operands)
};
}  // namespace simple

// One clause of a compound: the seven simple kinds of sent.
struct cla {
  using s = simple::s<1>;
  using l = simple::l<2>;
  using fun = simple::fun<3>;
  using comm = simple::comm<4>;
  using comm1 = simple::comm1<5>;
  using comm2 = simple::comm2<6>;
  using pred = simple::pred<7>;
  VELMOR_TERM_DOMAIN(cla, s, l, fun, comm, comm1, comm2, pred)
};

struct sent {
  struct n { VELMOR_TERM_ALT(n, "n", 1) };  // no sentence: comm(Command, n)
  using s = simple::s<2>;
  using l = simple::l<3>;
  // A compound with "if" (head before it) or a purpose (head after it).
  struct c { cla head; clalist body; VELMOR_TERM_ALT(c, "c", 4, head, body) };
  struct b { clalist clauses; VELMOR_TERM_ALT(b, "b", 5, clauses) };  // joined by ";"
  using comm = simple::comm<6>;
  using comm1 = simple::comm1<7>;
  using comm2 = simple::comm2<8>;
  using fun = simple::fun<9>;
  using pred = simple::pred<10>;
  VELMOR_TERM_DOMAIN(sent, n, s, l, c, b, comm, comm1, comm2, fun, pred)
};

// One verb phrase vp(Verb, Dirobj, Adverbs, Indirobj, Modifiers): the verb
// word with its direct object, its adverbs (those read before and right
// after the verb, merged), its indirect objects and its adverbial modifiers
// (read at the end of the phrase). Shared by verbp1, nounp1 (a gerund or an
// infinitive used as a noun) and a_m (a participle phrase), which hold it at
// different positions (P).
template <int P>
struct verb_phrase {
  Box<words1> verb;
  Box<dirobj> object;
  Box<adv_m> adverbs;
  Box<indirobj> indirect;
  Box<adv_m> modifiers;
  VELMOR_TERM_ALT(verb_phrase, "vp", P, verb, object, adverbs, indirect, modifiers)
};

// ---- Subject and predicate ---------------------------------------------------

struct subjp {
  struct n { VELMOR_TERM_ALT(n, "n", 1) };
  struct f { std::string var; VELMOR_TERM_ALT(f, "f", 2, var) };
  struct fs { std::string var; Box<nounp> np; VELMOR_TERM_ALT(fs, "fs", 3, var, np) };
  struct s { Box<nounp> np; VELMOR_TERM_ALT(s, "s", 4, np) };
  VELMOR_TERM_DOMAIN(subjp, n, f, fs, s)
};

struct predp {
  struct n { VELMOR_TERM_ALT(n, "n", 1) };
  struct f { std::string var; VELMOR_TERM_ALT(f, "f", 2, var) };
  struct fp { std::string var; Box<verbp> vps; VELMOR_TERM_ALT(fp, "fp", 3, var, vps) };
  struct p { Box<verbp> vps; VELMOR_TERM_ALT(p, "p", 4, vps) };
  VELMOR_TERM_DOMAIN(predp, n, f, fp, p)
};

// ---- Noun phrases --------------------------------------------------------------

struct nounp {
  struct f { std::string var; VELMOR_TERM_ALT(f, "f", 1, var) };
  struct fn { std::string var; nounps chain; VELMOR_TERM_ALT(fn, "fn", 2, var, chain) };
  struct n { nounps chain; VELMOR_TERM_ALT(n, "n", 3, chain) };
  VELMOR_TERM_DOMAIN(nounp, f, fn, n)
};

struct nounp1 {
  struct f { std::string var; VELMOR_TERM_ALT(f, "f", 1, var) };
  struct fn { std::string var; Box<nounp1> phrase; VELMOR_TERM_ALT(fn, "fn", 2, var, phrase) };
  struct n {
    Box<determ> det;
    Box<words1> noun;
    Box<relcl> rel;
    VELMOR_TERM_ALT(n, "n", 3, det, noun, rel)
  };
  // A gerund (form 12) or an infinitive (form 0) used as a noun.
  using vp = verb_phrase<4>;
  struct cn { Box<subcla1> clause; VELMOR_TERM_ALT(cn, "cn", 5, clause) };
  struct no {
    std::string article;
    Box<nounp1> phrase;
    VELMOR_TERM_ALT(no, "no", 6, article, phrase)
  };
  VELMOR_TERM_DOMAIN(nounp1, f, fn, n, vp, cn, no)
};

struct determ {
  struct n { VELMOR_TERM_ALT(n, "n", 1) };
  struct f { std::string var; VELMOR_TERM_ALT(f, "f", 2, var) };
  struct d { words attrs; VELMOR_TERM_ALT(d, "d", 3, attrs) };
  struct fd { std::string var; words attrs; VELMOR_TERM_ALT(fd, "fd", 4, var, attrs) };
  VELMOR_TERM_DOMAIN(determ, n, f, d, fd)
};

// One word. Form codes of w: the dictionary's 1 to 9, 0 after "tu", 10 for
// "will" + infinitive, 12 for a gerund, and bit kPassiveBit for a passive.
struct words1 {
  static constexpr int kPassiveBit = 0x8000;
  struct n { VELMOR_TERM_ALT(n, "n", 1) };
  struct n1 { VELMOR_TERM_ALT(n1, "n1", 2) };
  struct f { std::string var; VELMOR_TERM_ALT(f, "f", 3, var) };
  struct w {
    std::string surface, base;
    lexicon::Part part;
    int form = 0;
    VELMOR_TERM_ALT(w, "w", 4, surface, base, part, form)
  };
  struct i { std::int32_t value = 0; VELMOR_TERM_ALT(i, "i", 5, value) };
  struct r { double value = 0; VELMOR_TERM_ALT(r, "r", 6, value) };
  struct s { std::string text; VELMOR_TERM_ALT(s, "s", 7, text) };
  struct e { sterm exp; VELMOR_TERM_ALT(e, "e", 8, exp) };
  // Last word first; a name is mostly one word, held without an allocation.
  struct p { InlineVec<std::string, 1> names; VELMOR_TERM_ALT(p, "p", 9, names) };
  struct v { std::string name; VELMOR_TERM_ALT(v, "v", 10, name) };
  struct fun { std::string name; sterml args; VELMOR_TERM_ALT(fun, "fun", 11, name, args) };
  struct pred { std::string name; sterml args; VELMOR_TERM_ALT(pred, "pred", 12, name, args) };
  struct no { std::string text; Box<words1> inner; VELMOR_TERM_ALT(no, "no", 13, text, inner) };
  VELMOR_TERM_DOMAIN(words1, n, n1, f, w, i, r, s, e, p, v, fun, pred, no)
};

struct relcl {
  struct n { VELMOR_TERM_ALT(n, "n", 1) };
  struct cd { Box<subcla> clauses; VELMOR_TERM_ALT(cd, "cd", 2, clauses) };
  struct p { std::string prep; Box<nounp> np; VELMOR_TERM_ALT(p, "p", 3, prep, np) };
  struct r { std::string word; Box<verbp1> phrase; VELMOR_TERM_ALT(r, "r", 4, word, phrase) };
  VELMOR_TERM_DOMAIN(relcl, n, cd, p, r)
};

// ---- Subordinate clauses -------------------------------------------------------

struct subcla {
  struct sc { subclas chain; VELMOR_TERM_ALT(sc, "sc", 1, chain) };
  VELMOR_TERM_DOMAIN(subcla, sc)
};

struct subcla1 {
  struct sc {
    std::string word;
    Box<subjp> subject;
    Box<predp> predicate;
    VELMOR_TERM_ALT(sc, "sc", 1, word, subject, predicate)
  };
  // The same clause written in brackets after its word.
  struct sc1 {
    std::string word;
    Box<subjp> subject;
    Box<predp> predicate;
    VELMOR_TERM_ALT(sc1, "sc1", 2, word, subject, predicate)
  };
  VELMOR_TERM_DOMAIN(subcla1, sc, sc1)
};

// ---- Verb phrases -----------------------------------------------------------------

struct verbp {
  struct f { std::string var; VELMOR_TERM_ALT(f, "f", 1, var) };
  struct fvp { std::string var; verbps chain; VELMOR_TERM_ALT(fvp, "fvp", 2, var, chain) };
  struct vp { verbps chain; VELMOR_TERM_ALT(vp, "vp", 3, chain) };
  VELMOR_TERM_DOMAIN(verbp, f, fvp, vp)
};

struct verbp1 {
  struct f { std::string var; VELMOR_TERM_ALT(f, "f", 1, var) };
  struct fvp { std::string var; Box<verbp1> phrase; VELMOR_TERM_ALT(fvp, "fvp", 2, var, phrase) };
  using vp = verb_phrase<3>;
  // Negated; aux is the "do" form that carried "not", or "".
  struct no { std::string aux; Box<verbp1> phrase; VELMOR_TERM_ALT(no, "no", 4, aux, phrase) };
  VELMOR_TERM_DOMAIN(verbp1, f, fvp, vp, no)
};

struct dirobj {
  struct n { VELMOR_TERM_ALT(n, "n", 1) };
  struct n1 { VELMOR_TERM_ALT(n1, "n1", 2) };  // "|" in object position
  struct f { std::string var; VELMOR_TERM_ALT(f, "f", 3, var) };
  struct fd { std::string var; Box<nounp> np; VELMOR_TERM_ALT(fd, "fd", 4, var, np) };
  struct d { Box<nounp> np; VELMOR_TERM_ALT(d, "d", 5, np) };
  VELMOR_TERM_DOMAIN(dirobj, n, n1, f, fd, d)
};

struct indirobj {
  struct n { VELMOR_TERM_ALT(n, "n", 1) };
  struct f { std::string var; VELMOR_TERM_ALT(f, "f", 2, var) };
  struct fi { std::string var; prepp chain; VELMOR_TERM_ALT(fi, "fi", 3, var, chain) };
  struct i { prepp chain; VELMOR_TERM_ALT(i, "i", 4, chain) };
  VELMOR_TERM_DOMAIN(indirobj, n, f, fi, i)
};

struct prepp1 {
  struct f { std::string var; VELMOR_TERM_ALT(f, "f", 1, var) };
  struct fp { std::string var; Box<prepp1> phrase; VELMOR_TERM_ALT(fp, "fp", 2, var, phrase) };
  struct p { std::string prep; Box<nounp> np; VELMOR_TERM_ALT(p, "p", 3, prep, np) };
  struct no { std::string text; Box<prepp1> phrase; VELMOR_TERM_ALT(no, "no", 4, text, phrase) };
  VELMOR_TERM_DOMAIN(prepp1, f, fp, p, no)
};

// ---- Adverbials -------------------------------------------------------------------

struct adv_m {
  struct n { VELMOR_TERM_ALT(n, "n", 1) };
  struct f { std::string var; VELMOR_TERM_ALT(f, "f", 2, var) };
  struct fa { std::string var; adv_ms chain; VELMOR_TERM_ALT(fa, "fa", 3, var, chain) };
  struct a { adv_ms chain; VELMOR_TERM_ALT(a, "a", 4, chain) };
  VELMOR_TERM_DOMAIN(adv_m, n, f, fa, a)
};

// Type: "t", "p", "d", "m", "c", "prp", "r", "cnc", "u" or "unknown".
struct adv_m1 {
  struct f { std::string var; VELMOR_TERM_ALT(f, "f", 1, var) };
  struct fa {
    std::string var;
    Box<a_m> content;
    symbol type;
    VELMOR_TERM_ALT(fa, "fa", 2, var, content, type)
  };
  struct a { Box<a_m> content; symbol type; VELMOR_TERM_ALT(a, "a", 3, content, type) };
  struct no { std::string text; Box<adv_m1> inner; VELMOR_TERM_ALT(no, "no", 4, text, inner) };
  VELMOR_TERM_DOMAIN(adv_m1, f, fa, a, no)
};

struct a_m {
  struct f { std::string var; VELMOR_TERM_ALT(f, "f", 1, var) };
  struct p { std::string prep; Box<nounp> np; VELMOR_TERM_ALT(p, "p", 2, prep, np) };
  using vp = verb_phrase<3>;
  struct ca { Box<subcla1> clause; VELMOR_TERM_ALT(ca, "ca", 4, clause) };
  struct a { Box<words1> adverb; VELMOR_TERM_ALT(a, "a", 5, adverb) };
  struct ap { Box<words1> adverb; VELMOR_TERM_ALT(ap, "ap", 6, adverb) };  // before the verb
  struct v { std::string name; VELMOR_TERM_ALT(v, "v", 7, name) };
  VELMOR_TERM_DOMAIN(a_m, f, p, vp, ca, a, ap, v)
};

// The result of the logical-expression entry.
struct logexp {
  struct n { VELMOR_TERM_ALT(n, "n", 1) };
  struct le { sterm exp; VELMOR_TERM_ALT(le, "le", 2, exp) };
  VELMOR_TERM_DOMAIN(logexp, n, le)
};

// ---- Clause readers -------------------------------------------------------------

// The sentence grammar's clause rules s_stat2 and s_stat3, which the phrase
// grammar and the expression parser call back. Each reads a subject and a
// predicate phrase from the front of `toks` and calls `k` with the rest and
// s(Subjp, Predp, Type), once per reading in the grammar's order, until `k`
// returns true; it then returns true. False when no reading was accepted.
using ClauseCont = FunctionRef<bool(TokSpan rest, const sent::s& clause)>;
class ClauseReader {
 public:
  virtual ~ClauseReader() = default;
  virtual bool s_stat2(TokSpan toks, ClauseCont k) = 0;
  virtual bool s_stat3(TokSpan toks, ClauseCont k) = 0;
};

// ---- Text and storage -------------------------------------------------------------
// Each domain (and each chain and list of them) has one stored form and one
// text. to_facts gives the stored form in the platform term model: every
// alternative is the compound of its functor and its fields in order (chains
// as nested ml/ll compounds, strings as strings, parts as the dictionary's
// part terms). to_text is the facts text of that term, written by the one
// facts writer (facts::write_term), e.g.
// s(s(n(ml(0,ll("",n(n,w("dog","dog",n([]),1),n),n)))),p(...),s("n")).
// Both throw core::LimitError when the term would nest deeper than
// facts::kMaxTermDepth. from_facts<T> (sterm.h) reads a stored form back.

std::string to_text(const sent& x);
facts::Term to_facts(const sent& x);
std::string to_text(const cla& x);
facts::Term to_facts(const cla& x);
std::string to_text(const senttype& x);
facts::Term to_facts(const senttype& x);
std::string to_text(const subjp& x);
facts::Term to_facts(const subjp& x);
std::string to_text(const predp& x);
facts::Term to_facts(const predp& x);
std::string to_text(const nounp& x);
facts::Term to_facts(const nounp& x);
std::string to_text(const nounp1& x);
facts::Term to_facts(const nounp1& x);
std::string to_text(const determ& x);
facts::Term to_facts(const determ& x);
std::string to_text(const words1& x);
facts::Term to_facts(const words1& x);
std::string to_text(const relcl& x);
facts::Term to_facts(const relcl& x);
std::string to_text(const subcla& x);
facts::Term to_facts(const subcla& x);
std::string to_text(const subcla1& x);
facts::Term to_facts(const subcla1& x);
std::string to_text(const verbp& x);
facts::Term to_facts(const verbp& x);
std::string to_text(const verbp1& x);
facts::Term to_facts(const verbp1& x);
std::string to_text(const dirobj& x);
facts::Term to_facts(const dirobj& x);
std::string to_text(const indirobj& x);
facts::Term to_facts(const indirobj& x);
std::string to_text(const prepp1& x);
facts::Term to_facts(const prepp1& x);
std::string to_text(const adv_m& x);
facts::Term to_facts(const adv_m& x);
std::string to_text(const adv_m1& x);
facts::Term to_facts(const adv_m1& x);
std::string to_text(const a_m& x);
facts::Term to_facts(const a_m& x);
std::string to_text(const logexp& x);
facts::Term to_facts(const logexp& x);
std::string to_text(const words& x);
facts::Term to_facts(const words& x);
std::string to_text(const nounps& x);
facts::Term to_facts(const nounps& x);
std::string to_text(const verbps& x);
facts::Term to_facts(const verbps& x);
std::string to_text(const prepp& x);
facts::Term to_facts(const prepp& x);
std::string to_text(const adv_ms& x);
facts::Term to_facts(const adv_ms& x);
std::string to_text(const subclas& x);
facts::Term to_facts(const subclas& x);
std::string to_text(const clalist& x);
facts::Term to_facts(const clalist& x);

// The sentence a stored form holds: from_facts<sent>.
inline std::optional<sent> sent_from_facts(const facts::Term& t) { return from_facts<sent>(t); }

// The boxes and chains of the phrase domains are compiled once, beside
// each domain's members (the *_members.cpp files), and not again in every
// file that makes or copies a sentence term.
extern template class Box<sent>;
extern template class Box<senttype>;
extern template class Box<subjp>;
extern template class Box<predp>;
extern template class Box<nounp>;
extern template class Box<nounp1>;
extern template class Box<determ>;
extern template class Box<words1>;
extern template class Box<relcl>;
extern template class Box<subcla>;
extern template class Box<subcla1>;
extern template class Box<verbp>;
extern template class Box<verbp1>;
extern template class Box<dirobj>;
extern template class Box<indirobj>;
extern template class Box<prepp1>;
extern template class Box<adv_m>;
extern template class Box<adv_m1>;
extern template class Box<a_m>;
extern template struct Chain<words1, false>;
extern template struct Chain<nounp1, true>;
extern template struct Chain<verbp1, false>;
extern template struct Chain<prepp1, false>;
extern template struct Chain<adv_m1, false>;
extern template struct Chain<subcla1, true>;

}  // namespace velmor::grammar
