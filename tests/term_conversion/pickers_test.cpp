// The pickers' answers and their order on sentences with several subjects,
// verbs, objects and adverbials, and the forms they pass over.
#include "term_conversion/pickers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term_conversion/notation.h"

namespace velmor::conv::testing {
namespace {

using S = std::string;
using Texts = std::vector<S>;

S w(const S& word) { return "w(\"" + word + "\",\"" + word + "\",n([]),1)"; }
S np1(const S& word) { return "n(n," + w(word) + ",n)"; }
// A chain of elements, joined by "and", closed by `end`.
S chain(const Texts& items, const S& end = "n") {
  S out = end;
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    out = "ll(\"" + S(it + 1 == items.rend() ? "and" : "") + "\"," + *it + "," + out + ")";
  return "ml(0," + out + ")";
}
S nps(const Texts& words, const S& end = "n") {
  Texts items;
  for (const S& x : words) items.push_back(np1(x));
  return "n(" + chain(items, end) + ")";
}
S vp(const S& verb, const S& o = "n", const S& adv = "n", const S& ind = "n", const S& mod = "n") {
  return "vp(" + w(verb) + "," + o + "," + adv + "," + ind + "," + mod + ")";
}
S sentence(const S& subject, const Texts& vps) {
  return "s(" + subject + ",p(vp(" + chain(vps) + ")),s(\"n\"))";
}
S in(const S& prep, const Texts& words) { return "a(p(\"" + prep + "\"," + nps(words) + "),\"p\")"; }

// Every answer of a picker, as text.
template <class T = nounp1>
Texts all(bool (*picker)(const sent&, Each<T>), const sent& x) {
  Texts out;
  picker(x, [&](const T& part) {
    out.push_back(grammar::to_text(part));
    return false;
  });
  return out;
}
Texts all_with_prep(bool (*picker)(const sent&, EachWithPrep), const sent& x) {
  Texts out;
  picker(x, [&](const nounp1& np, const std::string& prep) {
    out.push_back(prep + ":" + grammar::to_text(np));
    return false;
  });
  return out;
}
Texts nps_of(const Texts& words) {
  Texts out;
  for (const S& x : words) out.push_back(np1(x));
  return out;
}

// Subject M and A; the first verb phrase with direct objects B and P, the
// indirect object "to" Y, the modifiers "in" G and H and "at" K; a second
// verb phrase with the direct object Q.
const S kWide = sentence(
    "s(" + nps({"m", "a"}, "n1") + ")",
    {vp("give", "d(" + nps({"b", "p"}) + ")", "a(" + chain({in("on", {"z"})}) + ")",
        "i(" + chain({"p(\"to\"," + nps({"y"}) + ")"}) + ")",
        "a(" + chain({in("in", {"g", "h"}), "a(a(" + w("fast") + "),\"m\")", in("at", {"k"})}) + ")"),
     vp("take", "d(" + nps({"q"}) + ")")});

TEST(Pickers, AnswersComeInChainOrderPhraseByPhrase) {
  const sent x = typed<sent>(kWide);
  EXPECT_EQ(all(get_subjnounp, x), nps_of({"m", "a"}));
  EXPECT_EQ(all<words1>(get_pred, x), (Texts{w("give"), w("take")}));
  EXPECT_EQ(all(get_dirobjnounp, x), nps_of({"b", "p", "q"}));
  EXPECT_EQ(all<words1>(get_dirobjnoun, x), (Texts{w("b"), w("p"), w("q")}));
  EXPECT_EQ(all<words1>(get_subjnoun, x), (Texts{w("m"), w("a")}));
  EXPECT_EQ(all_with_prep(get_indirobjnp_p, x), (Texts{"to:" + np1("y")}));
  // Only the modifiers are searched, not the adverbs ("on" Z).
  EXPECT_EQ(all_with_prep(get_advmnp_p, x),
            (Texts{"in:" + np1("g"), "in:" + np1("h"), "at:" + np1("k")}));
  // The subject, then everything of the first phrase, then the second's.
  EXPECT_EQ(all(get_nounp, x), nps_of({"m", "a", "b", "p", "y", "g", "h", "k", "q"}));
  EXPECT_EQ(all<dirobj>(get_dirobj, x).size(), 2u);
  EXPECT_EQ(all<indirobj>(get_indirobj, x),
            (Texts{"i(" + chain({"p(\"to\"," + nps({"y"}) + ")"}) + ")", "n"}));
}

TEST(Pickers, StopAtTheFirstAcceptedAnswer) {
  const sent x = typed<sent>(kWide);
  Texts seen;
  EXPECT_TRUE(get_nounp(x, [&](const nounp1& np) {
    seen.push_back(grammar::to_text(np));
    return seen.size() == 3;
  }));
  EXPECT_EQ(seen, nps_of({"m", "a", "b"}));
  EXPECT_FALSE(get_nounp(x, [](const nounp1&) { return false; }));
}

TEST(Pickers, PassOverFormsWithoutThePart) {
  // A labelled phrase gives its direct object only; a negated and a formal
  // phrase give nothing; the negated noun phrase is an answer without a
  // head word.
  const sent x = typed<sent>(sentence(
      "fs(\"L\"," + nps({"m"}) + ")",
      {"fvp(\"L\"," + vp("see", "d(n(" + chain({np1("b"), "no(\"no\"," + np1("c") + ")"}) + "))", "n",
                         "i(" + chain({"p(\"to\"," + nps({"y"}) + ")"}) + ")") + ")",
       "no(\"does\"," + vp("hear", "d(" + nps({"d"}) + ")") + ")", "f(\"V\")",
       vp("say", "n", "n", "n", "a(" + chain({"fa(\"L\",p(\"in\"," + nps({"g"}) + "),\"p\")", in("at", {"k"})}) + ")")}));
  EXPECT_EQ(all(get_subjnounp, x), nps_of({"m"}));
  EXPECT_EQ(all<words1>(get_pred, x), (Texts{w("see"), w("say")}));
  EXPECT_EQ(all(get_dirobjnounp, x), (Texts{np1("b"), "no(\"no\"," + np1("c") + ")"}));
  EXPECT_EQ(all<words1>(get_dirobjnoun, x), (Texts{w("b")}));
  EXPECT_EQ(all_with_prep(get_indirobjnp_p, x), Texts{});
  EXPECT_EQ(all_with_prep(get_advmnp_p, x), (Texts{"at:" + np1("k")}));
  EXPECT_EQ(all(get_nounp, x), (Texts{np1("m"), np1("b"), "no(\"no\"," + np1("c") + ")", np1("k")}));
  EXPECT_EQ(all<verbp1>(get_predp1, x).size(), 4u);
}

TEST(Pickers, SentenceTypeAndFirstSentenceOfCompounds) {
  const S question = "s(n,f(\"P\"),q(\"g\"))";
  EXPECT_EQ(text(std::optional<senttype>(*get_senttype(typed<sent>("b([" + question + ",l(i(1))])")))),
            "q(\"g\")");
  EXPECT_EQ(get_senttype(typed<sent>("b([l(i(1))," + question + "])")), nullptr);
  EXPECT_EQ(get_senttype(typed<sent>("b([])")), nullptr);
  EXPECT_EQ(get_senttype(typed<sent>("c(" + question + ",[])")), nullptr);
  EXPECT_EQ(text(first_sent(typed<sent>("b([comm(\"x\",n)," + question + "])"))), "comm(\"x\",n)");
  EXPECT_EQ(text(first_sent(typed<sent>(question))), question);
  EXPECT_EQ(text(first_sent(typed<sent>("b([])"))), "fails");
  EXPECT_EQ(text(first_sent(typed<sent>("l(i(1))"))), "fails");
  // Sentence pickers read no compound, even one whose first clause is simple.
  EXPECT_EQ(get_subjp(typed<sent>("b([" + question + "])")), nullptr);
}

TEST(Pickers, CalculationFunction) {
  auto calc = [](const S& objects) {
    auto got = get_calc_fun(typed<sent>(sentence("n", {vp("calculate", "d(n(" + objects + "))")})));
    return got ? got->first + "/" + got->second : S("fails");
  };
  const S fun_x = "n(n,fun(\"amount\",[v(\"X\")]),n)";
  EXPECT_EQ(calc(chain({np1("sum"), fun_x})), "amount/X");
  EXPECT_EQ(calc(chain({"n(n,fun(\"amount\",[v(\"X\"),v(\"Y\")]),n)"})), "fails");
  EXPECT_EQ(calc(chain({"n(n,fun(\"amount\",[]),n)"})), "fails");
  EXPECT_EQ(calc(chain({"n(n,fun(\"amount\",[i(1)]),n)", "n(n,fun(\"max\",[v(\"Y\")]),n)"})), "max/Y");
}

}  // namespace
}  // namespace velmor::conv::testing
