// The sentence grammar's table of readings: every example sentence with its
// exact sentence term in the facts notation, and the pieces the terms are
// written with. Shared by the grammar's tests and by the tests of what is
// built on the sentence term.
#pragma once

#include <string>
#include <vector>

namespace velmor::grammar::testing {

// ---- Pieces of the expected terms, in the facts notation ----------------------------

using S = std::string;

inline S q(const S& s) { return "\"" + s + "\""; }
inline S w(const S& surface, const S& base, const S& part, int form) {
  return "w(" + q(surface) + "," + q(base) + "," + part + "," + std::to_string(form) + ")";
}
const S kBe = "v([258,259,260,261,262,263,264,265])";
const S kIrregular = "v([258,260])";  // buy, give, see, sing, come, write, do ...
inline S be(const S& surface, int form) { return w(surface, "be", kBe, form); }
inline S noun(const S& word, int form = 1, const S& base = "") {
  return w(word, base.empty() ? word : base, "n([])", form);
}
inline S name(const S& upper) { return "p([" + q(upper) + "])"; }
inline S pro(const S& word, const S& group) { return w(word, word, "pro(" + q(group) + ")", 1); }

// One noun phrase n(Det, Noun, Rel), and a list of one: one(X).
inline S np1(const S& noun_word, const S& det = "n", const S& rel = "n") {
  return "n(" + det + "," + noun_word + "," + rel + ")";
}
inline S one(const S& x) { return "ml(0,ll(\"\"," + x + ",n))"; }
inline S nps(const S& x) { return "n(" + one(x) + ")"; }
inline S subj(const S& noun_word) { return "s(" + nps(np1(noun_word)) + ")"; }
inline S obj(const S& noun_word) { return "d(" + nps(np1(noun_word)) + ")"; }
inline S vp(const S& verb, const S& o = "n", const S& adv = "n", const S& ind = "n", const S& mod = "n") {
  return "vp(" + verb + "," + o + "," + adv + "," + ind + "," + mod + ")";
}
inline S pred(const S& one_vp) { return "p(vp(" + one(one_vp) + "))"; }
inline S ind(const S& prep, const S& noun_word) {
  return "i(" + one("p(" + q(prep) + "," + nps(np1(noun_word)) + ")") + ")";
}
inline S sen(const S& s, const S& p, const S& type) { return "s(" + s + "," + p + "," + type + ")"; }
const S kStatement = "s(\"n\")";
const S kOrder = "o";
inline S kind(const S& k) { return "q(" + q(k) + ")"; }

const S John = name("JOHN");
const S Mary = name("MARY");
const S likes = w("likes", "like", "v([])", 5);
const S john_likes_mary = sen(subj(John), pred(vp(likes, obj(Mary))), kStatement);
const S is = be("is", 5);
const S book = noun("book");
const S table = noun("table");
const S bought = w("bought", "buy", kIrregular, 2);
const S gave = w("gave", "give", kIrregular, 2);
const S on_the_table = ind("on", table);
const S the_book = obj(book);
inline S john_is(const S& what) { return sen(subj(John), pred(vp(is, obj(what))), kStatement); }
const S man = w("man", "man", "n([258])", 1);
const S boy = noun("boy");

struct Case {
  S sentence;
  S term;
};

// Every example sentence of the sentence grammar, with its reading
// (readings_table.cpp).
std::vector<Case> table_of_readings();

}  // namespace velmor::grammar::testing
