// The converters between typed sentence terms and the generic term: the
// inputs each direction refuses, compounds and bodies, the term list by its
// top tag, and long chains and deep nesting.
#include "term_conversion/conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term_conversion/conversion_rows.h"
#include "term_conversion/notation.h"

namespace velmor::conv::testing {
namespace {

// Generic terms that their converter refuses.
template <class T>
Row refused_back(const S& generic_text) {
  // The lambda captures by value because the row is checked later, when the strings built in
  // refused_table() are gone. A misspelt notation does not pass quietly as a refusal: generic()
  // reports a text that is not a term at all.
  return {generic_text, [=] {
            SCOPED_TRACE(S(Conv<T>::name()) + " refuses " + generic_text);
            EXPECT_EQ(text(Conv<T>::from(generic(generic_text))), "fails");
          }};
}
// Typed terms that have no generic form.
template <class T>
Row refused_forward(const S& typed_text) {
  // The generic text stays empty because such a term has none; these rows are only checked, not
  // scanned for tags.
  return {"", [=] {
            SCOPED_TRACE(S(Conv<T>::name()) + " refuses " + typed_text);
            EXPECT_EQ(text(Conv<T>::to(typed<T>(typed_text))), "fails");
          }};
}

std::vector<Row> refused_table() {
  // The backward rows sit close to forms that do convert. ORDERg has three arguments under "s", so
  // two are refused, and so is the tag "S". A label must be s("L"), not a("L") or v("L"). The end
  // n1 is refused under "vp", although "np" takes ml(7,n1). Forward, fn("L",..) writes the fields
  // of a plain n(..) straight into "fnp1", which leaves no place for f("X") or a verb phrase. One
  // clause without a generic form makes the whole clause list fail, as comm("x",b([])) does.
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
      refused_back<relcl>("no(\"not\",c(\"pr\",[s(\"in\")," + NPg + "]))"),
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

TEST(Conversion, RefusesTermsWithoutARule) {
  // A failed EXPECT does not end the loop, so one run shows each broken row, told apart by its
  // trace.
  for (const Row& r : refused_table()) r.check();
}

TEST(Conversion, CompoundsAndBodies) {
  const S clause = "s(n,n,o)";
  sent compound = typed<sent>("b([" + clause + ",l(i(1))])");
  // A body becomes a chain nested to the right and closed by a("true"): two clauses give two ","
  // cells, the second holding l(i(1)) and the end mark. With no clauses only the end mark is left.
  const S chain = "c(\",\",[" + ORDERg + ",c(\",\",[c(\"l\",[i(1)]),a(\"true\")])])";
  EXPECT_EQ(text(csent_list(compound)), chain);
  EXPECT_EQ(text(csent_list(generic(chain))), "b([" + clause + ",l(i(1))])");
  EXPECT_EQ(text(csent_list(typed<sent>("b([])"))), "a(\"true\")");
  EXPECT_EQ(text(csent_list(generic("a(\"true\")"))), "b([])");
  // A lone sentence term is a simple sentence, not a body.
  EXPECT_EQ(text(csent_list(generic(ORDERg))), ORDER);
  // Forward, the lone sentence gets no "," cell around it either, so the two forms stay distinct
  // in both directions.
  EXPECT_EQ(text(csent_list(typed<sent>(ORDER))), ORDERg);
  // A rule has no generic form as a whole; a compound with a command
  // without argument now stores.
  EXPECT_EQ(text(csent_list(typed<sent>("c(" + clause + ",[" + clause + "])"))), "fails");
  // The missing argument n turns into an empty argument list, and the command then takes its place
  // in the chain like another clause.
  EXPECT_EQ(text(csent_list(typed<sent>("b([" + clause + ",comm(\"stop\",n)])"))),
            "c(\",\",[" + ORDERg + ",c(\",\",[c(\"comm\",[comm(\"stop\",[])]),a(\"true\")])])");
}

// A simple noun phrase f(N) read back is no longer f(N), and forward again
// it is the noun phrase of a variable word.
TEST(Conversion, FormalNounPhraseSettlesAfterOneRoundTrip) {
  // The steps are f("X") to v("X"), back to n(n,v("@X"),n), then forward to the full "np1" term.
  // The "@" added on the way back is what keeps the second result from being v("X") again. The
  // ASSERTs guard the dereferences that follow.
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
  // The top tag alone decides the part, so a form that fits several types needs one fixed answer:
  // a("n") and v("N") are also valid subjects, predicates and determiners, but count as words
  // here. NP1g and the "fsp" term fail although nounp1_list and subjp_list read them.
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
  // The generic text is added to the message because these cases set no trace of their own.
  for (const Case& c : cases) EXPECT_EQ(text(term_list(generic(c.generic))), c.part) << c.generic;
}

// Chains are walked with loops: a list far longer than any nesting bound
// converts both ways; nesting beyond the bound fails cleanly.
TEST(Conversion, LongChainsConvertAndDeepNestingFails) {
  nounps chain;
  const nounp1 dog = typed<nounp1>(NP1);
  // Even links get an empty joining word and odd ones "and", so a lost or shifted link would show
  // in the comparison below.
  for (int k = 0; k < 20000; ++k) chain.links.push_back({k % 2 ? "and" : "", dog});
  subjp subject = subjp::s{nounp::n{chain}};
  auto g = subjp_list(subject);
  ASSERT_TRUE(g);
  auto back = subjp_list(*g);
  ASSERT_TRUE(back);
  // Compares the terms themselves, which covers the links, their joining words and the end of the
  // chain at once.
  EXPECT_TRUE(*back == subject);

  nounp1 deep = dog;
  // Each round wraps the term once more, giving 1500 levels, where the chain above grew in length
  // only. Two levels of no(..) convert, so it is the depth that is refused here.
  for (int k = 0; k < 1500; ++k) deep = nounp1::no{"not", deep};
  EXPECT_FALSE(nounp1_list(deep));
  sterm g_deep = *nounp1_list(dog);
  // The deep generic term is built by hand, since the forward converter has just refused to make
  // one. This tests the bound of the backward direction separately.
  for (int k = 0; k < 1500; ++k) g_deep = sterm::no{"not", g_deep};
  EXPECT_FALSE(nounp1_list(g_deep));
}
}  // namespace
}  // namespace velmor::conv::testing
