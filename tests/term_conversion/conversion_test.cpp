// The converters between typed sentence terms and the generic term: every
// tag and every typed alternative as a table checked in both directions, and
// the terms that come back in another form.
#include "term_conversion/conversion.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "term_conversion/conversion_rows.h"
#include "term_conversion/notation.h"

namespace velmor::conv::testing {
namespace {

// Every tag and every typed alternative with a generic form.
std::vector<Row> tag_table() {
  // Each row uses the default Dir::both, and both results are compared as text, so a notation must
  // be spelled exactly as the term prints. An absent part n becomes a("n"), a formal f("X")
  // becomes v("X"), and a label "L" becomes s("L"), while the end of an ll chain stays a bare n or
  // n1. VP1 therefore turns into "vp1" with its verb and four a("n"). Labels differ in shape:
  // "fvp1" nests the labelled phrase as one argument, but "fnp1" takes over the three fields of
  // the noun phrase directly.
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
  // The direction names the half that holds; the other half is left unchecked, but both texts must
  // still parse, because row() reads the typed one in either case. For example, typed v("X") goes
  // forward to v("X"), which reads back as f("X"), so only f("X") can have a row for both
  // directions. As a noun phrase, v("X") reads back with "@X", v("@X") gets no second "@", and the
  // empty name gives just "@". A lone i(3) read as a determiner is wrapped into a chain of one
  // link.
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

// The tags of c(Tag, ..) terms in a generic notation.
std::set<S> tags_in(const S& generic_text) {
  // A set, because a tag occurs in many rows and often several times in one. A text without such a
  // term, like ml(0,n), gives an empty set.
  std::set<S> tags;
  // The search goes on one character after the last match, not after the whole term, so tags
  // nested in the arguments are found too. The match is purely textual: another functor ending in
  // c and followed by a quote would count as well, and the generic texts of tag_table() contain
  // none.
  for (std::size_t at = generic_text.find("c(\""); at != S::npos;
       at = generic_text.find("c(\"", at + 1)) {
    // The offset 3 skips the opening c(" itself. In c("sp",[..]) found at 0 the tag starts at 3
    // and the closing quote is at 5, so two characters are taken. For the tag "," the quote is at
    // 4 and the comma alone is taken.
    std::size_t end = generic_text.find('"', at + 3);
    tags.insert(generic_text.substr(at + 3, end - at - 3));
  }
  return tags;
}

// Checks each row and at the same time gathers the tags of its generic text, so that the table is
// tested for completeness as well as for correct conversions. Rows of one_way_table() do not
// count, since they may cover a single direction.
TEST(Conversion, EveryTagInBothDirections) {
  std::set<S> seen;
  for (const Row& r : tag_table()) {
    r.check();
    // The whole generic text is scanned, so a row adds the tags of its nested phrases too: the
    // first full sentence brings in "sp", "np", "np1", "pp", "vp", "vp1" and "st" besides "s".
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
  // Equality works both ways: a tag that lost its last row is missing from seen, and a row with a
  // new tag or operator puts something there that the list lacks. Either way the list and the
  // table have to change together. The last three entries, ">", "a" and "+", are the operators.
  // Typed alternatives that share a tag or have none are not guarded by this.
  EXPECT_EQ(seen, all);
}

TEST(Conversion, VariablesAndLoneWordsComeBackInTheirOwnForm) {
  // The generic texts are not collected here, so a tag that appears only in these rows would not
  // satisfy the check of the full tag list.
  for (const Row& r : one_way_table()) r.check();
}
}  // namespace
}  // namespace velmor::conv::testing
