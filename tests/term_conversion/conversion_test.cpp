// The converters between typed sentence terms and the generic term: every
// tag and every typed alternative as a table checked in both directions,
// the inputs each direction refuses, and the round trip of every sentence
// of the grammar's table of readings.
#include "term_conversion/conversion.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "term_conversion/notation.h"

namespace velmor::conv::testing {
namespace {

using S = std::string;

// The converter of each typed type, in both directions.
template <class T>
struct Conv;
#define CONVERTER(T, fn)                                                  \
  template <>                                                             \
  struct Conv<T> {                                                        \
    static const char* name() { return #fn; }                             \
    static std::optional<sterm> to(const T& x) { return fn(x); }          \
    static std::optional<T> from(const sterm& g) { return fn(g); }        \
  };
CONVERTER(sent, sent_list)
CONVERTER(senttype, senttype_list)
CONVERTER(clalist, body_list)
CONVERTER(logexp, logexp_list)
CONVERTER(subjp, subjp_list)
CONVERTER(predp, predp_list)
CONVERTER(verbp, verbp_list)
CONVERTER(verbp1, verbp1_list)
CONVERTER(nounp, nounp_list)
CONVERTER(nounp1, nounp1_list)
CONVERTER(determ, determ_list)
CONVERTER(relcl, relcl_list)
CONVERTER(subcla1, subcla1_list)
CONVERTER(dirobj, dirobj_list)
CONVERTER(indirobj, indirobj_list)
CONVERTER(prepp1, prepp_list)
CONVERTER(adv_m, adv_m_list)
CONVERTER(adv_m1, adv_m1_list)
CONVERTER(a_m, am_list)
CONVERTER(words1, word_list)
CONVERTER(words, wordl_list)
#undef CONVERTER

// A row: a typed term, its generic form, and which directions hold.
enum class Dir { both, forward_only, backward_only };
struct Row {
  S generic;  // the generic notation (for the tag census)
  std::function<void()> check;
};

template <class T>
Row row(const S& typed_text, const S& generic_text, Dir dir = Dir::both) {
  return {generic_text, [=] {
            SCOPED_TRACE(S(Conv<T>::name()) + ": " + typed_text + " <-> " + generic_text);
            T x = typed<T>(typed_text);
            if (dir != Dir::backward_only) {
              EXPECT_EQ(text(Conv<T>::to(x)), generic_text);
            }
            if (dir != Dir::forward_only) {
              EXPECT_EQ(text(Conv<T>::from(generic(generic_text))), typed_text);
            }
          }};
}

// Pieces: a word, a noun phrase of one noun, a verb phrase of one verb.
const S W = "w(\"dog\",\"dog\",n([]),1)";
const S ADV = "w(\"fast\",\"fast\",adv([]),1)";
const S NP1 = "n(n," + W + ",n)";
const S NP1g = "c(\"np1\",[a(\"n\")," + W + ",a(\"n\")])";
const S NP = "n(ml(0,ll(\"\"," + NP1 + ",n)))";
const S NPg = "c(\"np\",[ml(0,ll(\"\"," + NP1g + ",n))])";
const S VP1 = "vp(" + W + ",n,n,n,n)";
const S VP1g = "c(\"vp1\",[" + W + ",a(\"n\"),a(\"n\"),a(\"n\"),a(\"n\")])";
const S VPS = "ml(0,ll(\"\"," + VP1 + ",n))";
const S VPSg = "ml(0,ll(\"\"," + VP1g + ",n))";
const S SC = "sc(\"that\",n,n)";
const S SCg = "c(\"sc1\",[s(\"that\"),a(\"n\"),a(\"n\")])";
const S ORDER = "s(n,n,o)";
const S ORDERg = "c(\"s\",[a(\"n\"),a(\"n\"),a(\"or\")])";

// Every tag and every typed alternative with a generic form.
std::vector<Row> tag_table() {
  return {
      // Sentences and sentence types.
      row<clalist>("[l(i(1)),fun(\"f\",[])]",
                   "c(\",\",[c(\"l\",[i(1)]),c(\",\",[c(\"fun\",[fun(\"f\",[])]),a(\"true\")])])"),
      row<clalist>("[]", "a(\"true\")"),
      row<sent>("s(s(" + NP + "),p(vp(" + VPS + ")),s(\"n\"))",
                "c(\"s\",[c(\"sp\",[" + NPg + "]),c(\"pp\",[c(\"vp\",[" + VPSg + "])]),c(\"st\",[a(\"n\")])])"),
      row<sent>("l(c(\">\",[v(\"@X\"),i(2)]))", "c(\"l\",[c(\">\",[v(\"@X\"),i(2)])])"),
      row<sent>("fun(\"f\",[i(1)])", "c(\"fun\",[fun(\"f\",[i(1)])])"),
      row<sent>("pred(\"p\",[v(\"X\")])", "c(\"pred\",[pred(\"p\",[v(\"X\")])])"),
      row<sent>("comm(\"remember\"," + ORDER + ")", "c(\"comm\",[comm(\"remember\",[" + ORDERg + "])])"),
      row<sent>("comm(\"\",n)", "c(\"comm\",[comm(\"\",[])])"),
      // A command without argument converts whatever its name.
      row<sent>("comm(\"stop\",n)", "c(\"comm\",[comm(\"stop\",[])])"),
      row<sent>("comm1(\"run\",[s(\"x\"),r(2.5),i(2),v(\"@X\")])",
                "c(\"comm1\",[comm(\"run\",[s(\"x\"),r(2.5),i(2),v(\"@X\")])])"),
      row<sent>("comm1(\"run\",[])", "c(\"comm1\",[comm(\"run\",[])])"),
      row<sent>("comm2(\":=\",[s(\"@X\"),i(1)])", "c(\"comm2\",[comm(\":=\",[s(\"@X\"),i(1)])])"),
      row<senttype>("s(\"e\")", "c(\"st\",[a(\"e\")])"),
      row<senttype>("q(\"sp\")", "c(\"q\",[a(\"sp\")])"),
      row<senttype>("o", "a(\"or\")"),
      row<logexp>("n", "a(\"n\")"),
      row<logexp>("le(c(\"a\",[i(1),i(2)]))", "le(c(\"a\",[i(1),i(2)]))"),
      // Subject, predicate and verb phrases.
      row<subjp>("n", "a(\"n\")"),
      row<subjp>("f(\"Who\")", "v(\"Who\")"),
      row<subjp>("s(" + NP + ")", "c(\"sp\",[" + NPg + "])"),
      row<subjp>("fs(\"L\"," + NP + ")", "c(\"fsp\",[s(\"L\")," + NPg + "])"),
      row<predp>("n", "a(\"n\")"),
      row<predp>("f(\"P\")", "v(\"P\")"),
      row<predp>("p(vp(" + VPS + "))", "c(\"pp\",[c(\"vp\",[" + VPSg + "])])"),
      row<predp>("fp(\"Does\",vp(" + VPS + "))", "c(\"fpp\",[s(\"Does\"),c(\"vp\",[" + VPSg + "])])"),
      row<verbp>("f(\"V\")", "v(\"V\")"),
      row<verbp>("fvp(\"L\"," + VPS + ")", "c(\"fvp\",[s(\"L\")," + VPSg + "])"),
      row<verbp>("vp(ml(1,ll(\"or\"," + VP1 + ",ll(\"\"," + VP1 + ",n))))",
                 "c(\"vp\",[ml(1,ll(\"or\"," + VP1g + ",ll(\"\"," + VP1g + ",n)))])"),
      row<verbp1>("f(\"V\")", "v(\"V\")"),
      row<verbp1>(VP1, VP1g),
      row<verbp1>("no(\"\"," + VP1 + ")", "no(\"\"," + VP1g + ")"),
      row<verbp1>("fvp(\"A\",fvp(\"B\"," + VP1 + "))",
                  "c(\"fvp1\",[s(\"A\"),c(\"fvp1\",[s(\"B\")," + VP1g + "])])"),
      // Noun phrases.
      row<nounp>("f(\"X\")", "v(\"X\")"),
      row<nounp>(NP, NPg),
      row<nounp>("n(ml(7,n1))", "c(\"np\",[ml(7,n1)])"),
      row<nounp>("fn(\"L\",ml(0,n))", "c(\"fnp\",[s(\"L\"),ml(0,n)])"),
      row<nounp1>(NP1, NP1g),
      row<nounp1>(VP1, VP1g),
      row<nounp1>("cn(" + SC + ")", "c(\"cnp1\",[" + SCg + "])"),
      row<nounp1>("fn(\"L\"," + NP1 + ")", "c(\"fnp1\",[s(\"L\"),a(\"n\")," + W + ",a(\"n\")])"),
      row<nounp1>("no(\"a\",no(\"b\"," + NP1 + "))", "no(\"a\",no(\"b\"," + NP1g + "))"),
      // Determiners, relative parts and clauses.
      row<determ>("n", "a(\"n\")"),
      row<determ>("f(\"Determ\")", "v(\"Determ\")"),
      row<determ>("d(ml(0,ll(\"\"," + W + ",n)))", "c(\"d\",[ml(0,ll(\"\"," + W + ",n))])"),
      row<determ>("fd(\"Many\",ml(0,n))", "c(\"fd\",[s(\"Many\"),ml(0,n)])"),
      row<relcl>("n", "a(\"n\")"),
      row<relcl>("r(\"that\"," + VP1 + ")", "c(\"re\",[s(\"that\")," + VP1g + "])"),
      row<relcl>("cd(sc(ml(1,ll(\"or\"," + SC + ",ll(\"\",sc1(\"if\",n,n),n1)))))",
                 "c(\"c\",[c(\"sc\",[ml(1,ll(\"or\"," + SCg +
                     ",ll(\"\",c(\"sc11\",[s(\"if\"),a(\"n\"),a(\"n\")]),n1)))])])"),
      row<relcl>("p(\"of\"," + NP + ")", "c(\"pr\",[s(\"of\")," + NPg + "])"),
      row<subcla1>(SC, SCg),
      row<subcla1>("sc1(\"because\",f(\"S\"),f(\"P\"))", "c(\"sc11\",[s(\"because\"),v(\"S\"),v(\"P\")])"),
      // Objects and prepositional phrases.
      row<dirobj>("n", "a(\"n\")"),
      row<dirobj>("n1", "a(\"n1\")"),
      row<dirobj>("f(\"What\")", "v(\"What\")"),
      row<dirobj>("d(" + NP + ")", "c(\"do\",[" + NPg + "])"),
      row<dirobj>("fd(\"L\"," + NP + ")", "c(\"fdo\",[s(\"L\")," + NPg + "])"),
      row<indirobj>("n", "a(\"n\")"),
      row<indirobj>("f(\"I\")", "v(\"I\")"),
      row<indirobj>("i(ml(0,ll(\"\",p(\"to\"," + NP + "),n)))",
                    "c(\"io\",[ml(0,ll(\"\",c(\"pr\",[s(\"to\")," + NPg + "]),n))])"),
      row<indirobj>("fi(\"Whom\",ml(0,n))", "c(\"fio\",[s(\"Whom\"),ml(0,n)])"),
      row<prepp1>("f(\"X\")", "v(\"X\")"),
      row<prepp1>("p(\"in\"," + NP + ")", "c(\"pr\",[s(\"in\")," + NPg + "])"),
      row<prepp1>("no(\"not\",p(\"in\"," + NP + "))", "no(\"not\",c(\"pr\",[s(\"in\")," + NPg + "]))"),
      row<prepp1>("fp(\"A\",fp(\"B\",p(\"in\"," + NP + ")))",
                  "c(\"fpr\",[s(\"A\"),c(\"fpr\",[s(\"B\"),c(\"pr\",[s(\"in\")," + NPg + "])])])"),
      // Adverbials.
      row<adv_m>("n", "a(\"n\")"),
      row<adv_m>("f(\"Advm\")", "v(\"Advm\")"),
      row<adv_m>("a(ml(0,ll(\"and\",a(a(" + ADV + "),\"m\"),ll(\"\",f(\"A\"),n))))",
                 "c(\"am\",[ml(0,ll(\"and\",c(\"a1\",[c(\"ad\",[" + ADV + "]),s(\"m\")]),ll(\"\",v(\"A\"),n)))])"),
      row<adv_m>("fa(\"Advm\",ml(0,n))", "c(\"fam\",[s(\"Advm\"),ml(0,n)])"),
      row<adv_m1>("a(ap(" + ADV + "),\"t\")", "c(\"a1\",[c(\"adp\",[" + ADV + "]),s(\"t\")])"),
      row<adv_m1>("no(\"not\",a(a(" + ADV + "),\"m\"))", "no(\"not\",c(\"a1\",[c(\"ad\",[" + ADV + "]),s(\"m\")]))"),
      row<adv_m1>("fa(\"L\",f(\"X\"),\"p\")", "c(\"fa1\",[s(\"L\"),v(\"X\"),s(\"p\")])"),
      // A kind the grammar never makes comes back as that symbol.
      row<adv_m1>("a(f(\"X\"),\"zz\")", "c(\"a1\",[v(\"X\"),s(\"zz\")])"),
      row<a_m>("p(\"in\"," + NP + ")", "c(\"pr\",[s(\"in\")," + NPg + "])"),
      row<a_m>(VP1, VP1g),
      row<a_m>("ca(" + SC + ")", "c(\"ca\",[" + SCg + "])"),
      row<a_m>("a(" + ADV + ")", "c(\"ad\",[" + ADV + "])"),
      row<a_m>("ap(" + ADV + ")", "c(\"adp\",[" + ADV + "])"),
      // Words.
      row<words1>("n", "a(\"n\")"),
      row<words1>("f(\"X\")", "v(\"X\")"),
      row<words1>(W, W),
      row<words1>("i(-7)", "i(-7)"),
      row<words1>("r(2.5)", "r(2.5)"),
      row<words1>("s(\"a \\\"b\\\"\")", "s(\"a \\\"b\\\"\")"),
      row<words1>("p([\"SMITH\",\"JOHN\"])", "p([\"SMITH\",\"JOHN\"])"),
      row<words1>("e(c(\"+\",[v(\"@X\"),i(1)]))", "e(c(\"+\",[v(\"@X\"),i(1)]))"),
      row<words1>("no(\"not\",no(\"\"," + W + "))", "no(\"not\",no(\"\"," + W + "))"),
      row<words>("ml(1,ll(\"or\"," + W + ",ll(\"\",i(3),n)))", "ml(1,ll(\"or\"," + W + ",ll(\"\",i(3),n)))"),
      row<words>("ml(0,n)", "ml(0,n)"),
  };
}

// The cases where a term converted forward and back is not the term itself.
std::vector<Row> one_way_table() {
  return {
      // A variable word and an expression that is a lone variable come back
      // as the formal word.
      row<words1>("v(\"X\")", "v(\"X\")", Dir::forward_only),
      row<words1>("e(v(\"X\"))", "v(\"X\")", Dir::forward_only),
      row<words1>("f(\"X\")", "v(\"X\")"),
      // A variable read back as a simple noun phrase gets "@".
      row<nounp1>("f(\"X\")", "v(\"X\")", Dir::forward_only),
      row<nounp1>("n(n,v(\"@X\"),n)", "v(\"X\")", Dir::backward_only),
      row<nounp1>("n(n,v(\"@X\"),n)", "v(\"@X\")", Dir::backward_only),
      row<nounp1>("n(n,v(\"@\"),n)", "v(\"\")", Dir::backward_only),
      row<nounp1>("n(n,v(\"@X\"),n)", "c(\"np1\",[a(\"n\"),v(\"@X\"),a(\"n\")])", Dir::forward_only),
      // A lone word read back as a determiner is a one-word determiner.
      row<determ>("d(ml(0,ll(\"\",i(3),n)))", "i(3)", Dir::backward_only),
      row<determ>("d(ml(0,ll(\"\",no(\"not\",s(\"x\")),n)))", "no(\"not\",s(\"x\"))", Dir::backward_only),
      // Any preposition reads back as a relative part.
      row<relcl>("p(\"in\"," + NP + ")", "c(\"pr\",[s(\"in\")," + NPg + "])", Dir::backward_only),
  };
}

// Generic terms that their converter refuses.
template <class T>
Row refused_back(const S& generic_text) {
  return {generic_text, [=] {
            SCOPED_TRACE(S(Conv<T>::name()) + " refuses " + generic_text);
            EXPECT_EQ(text(Conv<T>::from(generic(generic_text))), "fails");
          }};
}
// Typed terms that have no generic form.
template <class T>
Row refused_forward(const S& typed_text) {
  return {"", [=] {
            SCOPED_TRACE(S(Conv<T>::name()) + " refuses " + typed_text);
            EXPECT_EQ(text(Conv<T>::to(typed<T>(typed_text))), "fails");
          }};
}

std::vector<Row> refused_table() {
  return {
      refused_back<sent>("c(\"s\",[a(\"n\"),a(\"n\")])"),
      refused_back<sent>("c(\"S\",[a(\"n\"),a(\"n\"),a(\"or\")])"),
      refused_back<sent>("c(\"fun\",[pred(\"p\",[])])"),
      refused_back<sent>("c(\"comm\",[comm(\"x\",[" + ORDERg + "," + ORDERg + "])])"),
      refused_back<sent>("c(\"comm1\",[comm(\"x\",[a(\"n\")])])"),
      refused_back<sent>("a(\"true\")"),
      refused_back<clalist>("c(\",\",[" + ORDERg + "])"),
      refused_back<clalist>("c(\",\",[" + ORDERg + "," + ORDERg + "])"),
      refused_back<clalist>("a(\"false\")"),
      refused_back<senttype>("c(\"st\",[s(\"n\")])"),
      refused_back<senttype>("a(\"o\")"),
      refused_back<logexp>("c(\"l\",[i(1)])"),
      refused_back<subjp>("a(\"N\")"),
      refused_back<subjp>("a(\"\")"),
      refused_back<subjp>("c(\"sp\",[])"),
      refused_back<subjp>("c(\"sp\",[" + NPg + "," + NPg + "])"),
      refused_back<predp>("c(\"fpp\",[a(\"L\"),c(\"vp\",[" + VPSg + "])])"),
      refused_back<predp>("c(\"fpp\",[v(\"L\"),c(\"vp\",[" + VPSg + "])])"),
      refused_back<verbp>("a(\"n\")"),
      refused_back<verbp>("c(\"vp\",[ml(0,n1)])"),
      refused_back<verbp>("c(\"vp\",[" + VP1g + "])"),
      refused_back<verbp1>("c(\"vp1\",[" + W + ",a(\"n\"),a(\"n\"),a(\"n\")])"),
      refused_back<verbp1>("no(\"\",v(\"V\"))"),
      refused_back<nounp>("c(\"np\",[v(\"X\")])"),
      refused_back<nounp>("c(\"fnp\",[a(\"L\"),ml(0,n)])"),
      refused_back<nounp1>("c(\"np1\",[a(\"n\")," + W + "])"),
      refused_back<nounp1>("c(\"np1\",[a(\"n\")," + W + ",a(\"n\"),a(\"n\")])"),
      refused_back<nounp1>("c(\"Np1\",[a(\"n\")," + W + ",a(\"n\")])"),
      refused_back<nounp1>("c(\"fnp1\",[v(\"L\"),a(\"n\")," + W + ",a(\"n\")])"),
      refused_back<determ>("a(\"x\")"),
      refused_back<determ>("c(\"d\",[])"),
      refused_back<determ>("c(\"d\",[i(3)])"),
      refused_back<determ>("c(\"fd\",[v(\"X\"),ml(0,n)])"),
      refused_back<determ>("c(\"fd\",[s(\"X\")])"),
      refused_back<relcl>("v(\"X\")"),
      refused_back<relcl>("c(\"fpr\",[s(\"L\"),c(\"pr\",[s(\"in\")," + NPg + "])])"),
      refused_back<subcla1>("c(\"sc1\",[v(\"W\"),a(\"n\"),a(\"n\")])"),
      refused_back<subcla1>("c(\"sc\",[" + SCg + "])"),
      refused_back<dirobj>("c(\"do\",[])"),
      refused_back<dirobj>("c(\"fdo\",[v(\"X\")," + NPg + "])"),
      refused_back<dirobj>("c(\"fdo\",[s(\"X\")])"),
      refused_back<indirobj>("a(\"n1\")"),
      refused_back<indirobj>("c(\"io\",[ml(0,n1)])"),
      refused_back<prepp1>("no(\"n\",c(\"fpr\",[s(\"L\"),c(\"pr\",[s(\"in\")," + NPg + "])]))"),
      refused_back<adv_m>("a(\"n1\")"),
      refused_back<adv_m>("c(\"am\",[ml(0,n1)])"),
      refused_back<adv_m1>("c(\"a1\",[v(\"X\")])"),
      refused_back<adv_m1>("c(\"a1\",[v(\"X\"),a(\"t\")])"),
      refused_back<adv_m1>("c(\"fa1\",[v(\"L\"),v(\"X\"),s(\"t\")])"),
      refused_back<a_m>("c(\"fpr\",[s(\"L\"),c(\"pr\",[s(\"in\")," + NPg + "])])"),
      refused_back<a_m>("no(\"n\",c(\"pr\",[s(\"in\")," + NPg + "]))"),
      refused_back<a_m>("c(\"vp1\",[" + W + ",a(\"n\"),a(\"n\"),a(\"n\")])"),
      refused_back<words1>("a(\"N\")"),
      refused_back<words1>("c(\"np\",[])"),
      refused_back<words1>("ml(0,n)"),
      refused_back<words1>("sck(3)"),
      refused_back<words>("ml(0,ll(\"\",c(\"x\",[]),n))"),
      refused_back<words>(W),
      refused_forward<sent>("n"),
      refused_forward<sent>("b([])"),
      refused_forward<sent>("c(l(i(1)),[])"),
      refused_forward<sent>("comm1(\"run\",[s(\"a\"),t(\"x\")])"),
      refused_forward<clalist>("[l(i(1)),comm(\"x\",b([]))]"),
      refused_forward<verbp1>("no(\"\",f(\"V\"))"),
      refused_forward<verbp1>("no(\"\",no(\"\"," + VP1 + "))"),
      refused_forward<nounp1>("fn(\"L\",f(\"X\"))"),
      refused_forward<nounp1>("fn(\"L\"," + VP1 + ")"),
      refused_forward<prepp1>("no(\"n\",f(\"X\"))"),
      refused_forward<adv_m1>("no(\"n\",no(\"n\",a(f(\"X\"),\"t\")))"),
      refused_forward<adv_m1>("a(v(\"X\"),\"t\")"),
      refused_forward<words1>("n1"),
      refused_forward<words1>("no(\"n\",n1)"),
      refused_forward<words1>("fun(\"f\",[])"),
  };
}

// The tags of c(Tag, ..) terms in a generic notation.
std::set<S> tags_in(const S& generic_text) {
  std::set<S> tags;
  for (std::size_t at = generic_text.find("c(\""); at != S::npos;
       at = generic_text.find("c(\"", at + 1)) {
    std::size_t end = generic_text.find('"', at + 3);
    tags.insert(generic_text.substr(at + 3, end - at - 3));
  }
  return tags;
}

TEST(Conversion, EveryTagInBothDirections) {
  std::set<S> seen;
  for (const Row& r : tag_table()) {
    r.check();
    auto tags = tags_in(r.generic);
    seen.insert(tags.begin(), tags.end());
  }
  // The 43 tags of the stored form, and the expression operators of the rows.
  const std::set<S> all = {",",    "s",   "l",   "fun", "pred", "comm", "comm1", "comm2", "st",
                           "q",    "sp",  "fsp", "pp",  "fpp",  "vp",   "fvp",   "vp1",   "fvp1",
                           "np",   "fnp", "np1", "fnp1", "cnp1", "d",   "fd",    "re",    "c",
                           "sc",   "sc1", "sc11", "do", "fdo",  "io",   "fio",   "pr",    "fpr",
                           "am",   "fam", "a1",  "fa1", "ca",   "ad",   "adp",   ">",     "a",
                           "+"};
  EXPECT_EQ(seen, all);
}

TEST(Conversion, VariablesAndLoneWordsComeBackInTheirOwnForm) {
  for (const Row& r : one_way_table()) r.check();
}

TEST(Conversion, RefusesTermsWithoutARule) {
  for (const Row& r : refused_table()) r.check();
}

TEST(Conversion, CompoundsAndBodies) {
  const S clause = "s(n,n,o)";
  sent compound = typed<sent>("b([" + clause + ",l(i(1))])");
  const S chain = "c(\",\",[" + ORDERg + ",c(\",\",[c(\"l\",[i(1)]),a(\"true\")])])";
  EXPECT_EQ(text(csent_list(compound)), chain);
  EXPECT_EQ(text(csent_list(generic(chain))), "b([" + clause + ",l(i(1))])");
  EXPECT_EQ(text(csent_list(typed<sent>("b([])"))), "a(\"true\")");
  EXPECT_EQ(text(csent_list(generic("a(\"true\")"))), "b([])");
  // A lone sentence term is a simple sentence, not a body.
  EXPECT_EQ(text(csent_list(generic(ORDERg))), ORDER);
  EXPECT_EQ(text(csent_list(typed<sent>(ORDER))), ORDERg);
  // A rule has no generic form as a whole; a compound with a command
  // without argument now stores.
  EXPECT_EQ(text(csent_list(typed<sent>("c(" + clause + ",[" + clause + "])"))), "fails");
  EXPECT_EQ(text(csent_list(typed<sent>("b([" + clause + ",comm(\"stop\",n)])"))),
            "c(\",\",[" + ORDERg + ",c(\",\",[c(\"comm\",[comm(\"stop\",[])]),a(\"true\")])])");
}

// A simple noun phrase f(N) read back is no longer f(N), and forward again
// it is the noun phrase of a variable word.
TEST(Conversion, FormalNounPhraseSettlesAfterOneRoundTrip) {
  auto g = nounp1_list(typed<nounp1>("f(\"X\")"));
  ASSERT_TRUE(g);
  auto back = nounp1_list(*g);
  ASSERT_TRUE(back);
  EXPECT_EQ(text(nounp1_list(*back)), "c(\"np1\",[a(\"n\"),v(\"@X\"),a(\"n\")])");
}

TEST(Conversion, TermListByTopTag) {
  struct Case {
    S generic;
    S part;
  };
  const std::vector<Case> cases = {
      {ORDERg, "stsent(" + ORDER + ")"},
      {"c(\"sp\",[" + NPg + "])", "stsubjp(s(" + NP + "))"},
      {"c(\"pp\",[c(\"vp\",[" + VPSg + "])])", "stpredp(p(vp(" + VPS + ")))"},
      {"c(\"do\",[" + NPg + "])", "stdirobj(d(" + NP + "))"},
      {"c(\"io\",[ml(0,n)])", "stindirobj(i(ml(0,n)))"},
      {NPg, "stnounp(" + NP + ")"},
      {"c(\"am\",[ml(0,n)])", "stadv_m(a(ml(0,n)))"},
      {"c(\"d\",[ml(0,n)])", "stdeterm(d(ml(0,n)))"},
      {"i(7)", "stword(i(7))"},
      {"s(\"t\")", "stword(s(\"t\"))"},
      {"v(\"N\")", "stword(f(\"N\"))"},
      {"a(\"n\")", "stword(n)"},
      {"a(\"x\")", "fails"},
      {NP1g, "fails"},
      {"c(\"S\",[a(\"n\"),a(\"n\"),a(\"or\")])", "fails"},
      {"c(\"fsp\",[s(\"L\")," + NPg + "])", "fails"},
      {"c(\"sp\",[v(\"X\"),v(\"Y\")])", "fails"},
      {"c(\"comm1\",[comm(\"x\",[])])", "fails"},
      {"le(i(1))", "fails"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(term_list(generic(c.generic))), c.part) << c.generic;
}

// Chains are walked with loops: a list far longer than any nesting bound
// converts both ways; nesting beyond the bound fails cleanly.
TEST(Conversion, LongChainsConvertAndDeepNestingFails) {
  nounps chain;
  const nounp1 dog = typed<nounp1>(NP1);
  for (int k = 0; k < 20000; ++k) chain.links.push_back({k % 2 ? "and" : "", dog});
  subjp subject = subjp::s{nounp::n{chain}};
  auto g = subjp_list(subject);
  ASSERT_TRUE(g);
  auto back = subjp_list(*g);
  ASSERT_TRUE(back);
  EXPECT_TRUE(*back == subject);

  nounp1 deep = dog;
  for (int k = 0; k < 1500; ++k) deep = nounp1::no{"not", deep};
  EXPECT_FALSE(nounp1_list(deep));
  sterm g_deep = *nounp1_list(dog);
  for (int k = 0; k < 1500; ++k) g_deep = sterm::no{"not", g_deep};
  EXPECT_FALSE(nounp1_list(g_deep));
}

}  // namespace
}  // namespace velmor::conv::testing
