// Sentence parts as English: the formal-slot rule, chains, adverbials in
// their passes, objects, and words in their forms.
#include <gtest/gtest.h>

#include <vector>

#include "english_writer/phrase_cases.h"
#include "english_writer/writer_fixture.h"

namespace velmor::english::testing {
namespace {

// Each formal form: its name without the flag; while a wh-question is
// written, nothing for a plain formal and the phrase for a labelled one.
TEST_F(Phrases, FormalSlots) {
  auto sub = [](Phrases& t, const S& x, bool q) {
    return t.write<subjp>(x, [](Writer& w, const subjp& s) { return w.write_subjp(s); }, q);
  };
  auto det = [](Phrases& t, const S& x, bool q) {
    return t.write<determ>(x, [](Writer& w, const determ& d) { return w.write_determ(d); }, q);
  };
  auto obj_ = [](Phrases& t, const S& x, bool q) {
    return t.write<dirobj>(x, [](Writer& w, const dirobj& d) { return w.write_dirobj(0, d); }, q);
  };
  auto io = [](Phrases& t, const S& x, bool q) {
    return t.write<indirobj>(x, [](Writer& w, const indirobj& i) { return w.write_indirobj(i); }, q);
  };
  auto pr = [](Phrases& t, const S& x, bool q) {
    return t.write<predp>(x, [](Writer& w, const predp& p) { return w.write_predp(p); }, q);
  };
  auto np = [](Phrases& t, const S& x, bool q) {
    return t.write<nounp1>(x, [](Writer& w, const nounp1& n) { return w.write_nounp1(0, n); }, q);
  };
  using Fn = S (*)(Phrases&, const S&, bool);
  struct Row {
    Fn fn;
    S text, plain, in_question;
  };
  const std::vector<Row> rows = {
      {sub, "f(\"X\")", " X", ""},
      {sub, "fs(\"X\"," + nps(noun("dog")) + ")", " X", " dog"},
      {det, "f(\"X\")", " X", ""},
      {det, "fd(\"X\"," + one(w("red", "red", "adj([])", 1)) + ")", " X", " red"},
      {obj_, "fd(\"X\"," + nps(noun("dog")) + ")", " X", " dog"},
      {io, "fi(\"X\"," + one(pp("to", noun("dog"))) + ")", " X", " to dog"},
      {pr, "fp(\"X\",vp(" + one(vp(verb("swims", "swim", 5))) + "))", " X", " swims"},
      {np, "fn(\"X\"," + np1(noun("dog")) + ")", " X", " dog"},
      // A labelled phrase that cannot be written fails; the name is not
      // written instead.
      {sub, "fs(\"X\"," + nps("fun(\"f\",[])") + ")", " X", "fails"},
      {io, "fi(\"X\"," + one("p(\"to\",f(\"Y\"))") + ")", " X", "fails"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.fn(*this, r.text, false), r.plain) << r.text;
    EXPECT_EQ(r.fn(*this, r.text, true), r.in_question) << r.text;
  }
}

TEST_F(Phrases, ChainElementsThatWriteNothingKeepTheirSeparator) {
  const S chain_text = "n(" + chain({{"", "f(\"X\")"}, {"", np1(noun("dog"))}}) + ")";
  auto write_np = [&](bool question) {
    return write<nounp>(chain_text, [](Writer& w, const nounp& n) { return w.write_nounp(0, n); }, question,
                        " I like");
  };
  EXPECT_EQ(write_np(true), " I like, dog");
  EXPECT_EQ(write_np(false), " I like X, dog");
  // An open chain with no element writes its mark and takes nothing back.
  EXPECT_EQ(write<nounp>("n(ml(0,n1))", [](Writer& w, const nounp& n) { return w.write_nounp(0, n); }, false,
                         " John likes"),
            " John likes|");
}

TEST_F(Phrases, AdverbialsInTheirPasses) {
  const S adverbs = "a(" + chain({{"", often}, {"", quickly}}) + ")";
  EXPECT_EQ(advm(Pass::p, adverbs), " often");
  EXPECT_EQ(advm(Pass::n, adverbs), " quickly");
  EXPECT_EQ(advm(Pass::all, adverbs), " often, quickly");
  EXPECT_EQ(advm(Pass::all, advs(in_the_library)), " in the library");

  struct Row {
    S adverbial, p, n, all;
  };
  const std::vector<Row> rows = {
      {"no(\"\"," + often + ")", " not often", "", " not often"},
      {"no(\"\"," + in_the_library + ")", "", " not in the library", " not in the library"},
      {"a(vp(" + verb("swim", "swim", 0) + ",n,n,n,n),\"prp\")", "", " tu swim", " tu swim"},
      {"a(ca(sc(\"when\"," + subj(pro("he")) + "," + pred(vp(verb("came", "come", 2))) + ")),\"t\")", "",
       " when he came", " when he came"},
      {"a(ap(n),\"m\")", "", "", ""},
      {"a(a(n),\"m\")", "", "fails", "fails"},
      {"a(v(\"x\"),\"m\")", "", "fails", "fails"},
      {"a(p(\"in\",f(\"X\")),\"p\")", "", "fails", "fails"},
      {"fa(\"Advm1\",f(\"Advm2\"),\"t\")", "", " Advm1", " Advm1"},
      {"a(f(\"X\"),\"t\")", "", " X", " X"},
      {"no(\"\",f(\"X\"))", "", " not X", " not X"},
      // The type symbol is carried along and never written.
      {"a(a(" + adv("quickly") + "),\"t\")", "", " quickly", " quickly"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(advm1(Pass::p, r.adverbial), r.p) << r.adverbial;
    EXPECT_EQ(advm1(Pass::n, r.adverbial), r.n) << r.adverbial;
    EXPECT_EQ(advm1(Pass::all, r.adverbial), r.all) << r.adverbial;
  }
  // While a wh-question is written.
  EXPECT_EQ(advm1(Pass::n, "fa(\"Advm1\",f(\"Advm2\"),\"t\")", true), "");
  EXPECT_EQ(advm1(Pass::n, "no(\"\",f(\"X\"))", true), " not");
  EXPECT_EQ(advm(Pass::all, "a(" + chain({{"", "fa(\"A\",f(\"B\"),\"t\")"}, {"", quickly}}) + ")", true),
            " quickly");
  EXPECT_EQ(advm(Pass::all, "a(" + chain({{"", "fa(\"A\",f(\"B\"),\"t\")"}, {"", quickly}}) + ")"),
            " A, quickly");
  // A formal slot of adverbs is written once: after the object.
  EXPECT_EQ(advm(Pass::p, "f(\"X\")"), "");
  EXPECT_EQ(advm(Pass::n, "f(\"X\")"), " X");
  EXPECT_EQ(advm(Pass::n, "f(\"X\")", true), "");
}

TEST_F(Phrases, DirectObjects) {
  auto object = [&](const S& text, int modal, const S& in = "") {
    return write<dirobj>(text, [&](Writer& w, const dirobj& d) { return w.write_dirobj(modal, d); }, false, in);
  };
  EXPECT_EQ(object("n1", 0, " John likes"), " John likes|");
  EXPECT_EQ(object("n1", 0), "|");
  EXPECT_EQ(object("n", 0, " x"), " x");
  // A verbal noun gets "tu" except as the object of a modal verb.
  const S infinitives = "d(n(" + chain({{"and", vp(verb("swim", "swim", 0))}, {"", vp(verb("run", "run", 0))}}) + "))";
  EXPECT_EQ(object(infinitives, 0), " tu swim and tu run");
  EXPECT_EQ(object(infinitives, 1), " swim and run");
}

// The "do" a question took out of a modal verb's object: one flag is used
// up for each empty verb written " do"; no "tu" while any flag stands.
TEST_F(Phrases, ModalFlagsAndTheEmptyVerb) {
  const auto object_verb = term<verbp1>(vp("n", obj(vp(verb("swim", "swim", 0)))));
  auto run = [&](int flags, const grammar::verbp1& v) {
    S text;
    Writer w(forms, values, text);
    for (int k = 0; k < flags; ++k) w.add_modal_do();
    bool ok = w.write_verbp1(1, 0, v);
    return std::pair{ok ? text : S("fails"), w.modal_do_flags()};
  };
  EXPECT_EQ(run(2, object_verb), (std::pair{S(" do swim"), 1}));
  EXPECT_EQ(run(1, object_verb), (std::pair{S(" do tu swim"), 0}));
  EXPECT_EQ(run(0, object_verb), (std::pair{S(" tu swim"), 0}));
  EXPECT_EQ(run(1, term<verbp1>(vp("n1", obj(vp(verb("swim", "swim", 0)))))), (std::pair{S(" swim"), 1}));
}

TEST_F(Phrases, WordsInTheirForms) {
  auto word = [&](const S& text, bool question = false) {
    return write<words1>(text, [](Writer& w, const words1& x) { return w.write_word(x); }, question);
  };
  struct Row {
    S word, text;
  };
  const std::vector<Row> rows = {
      {verb("loved", "love", 0x8005), " is loved"},
      {verb("loved", "love", 0x8004), " been loved"},
      {verb("loved", "love", 0x8008), " was loved"},
      {verb("loved", "love", 0x8002), " was loved"},
      {verb("go", "go", 10), " will go"},
      {verb("going", "go", 12), " going"},
      {verb("go", "go", 0), " go"},
      // The future and the passive are forms of verbs only.
      {w("dogs", "dog", "n([])", 10), " dogs"},
      {w("red", "red", "adj([])", 0x8005), " red"},
      {"n", ""},
      {"n1", ""},
      {"i(3)", " 3"},
      {"i(-3)", " -3"},
      {"r(2.5)", " 2.5"},
      {"r(8.0)", " 8"},
      {"r(1234567890.0)", " 1.23456789E+09"},
      {"s(\"a b\")", " \"a b\""},
      {"p([\"SMITH\",\"JOHN\"])", " JOHN SMITH"},
      {"f(\"X\")", " X"},
      {"v(\"@N\")", " @N"},
      {"e(c(\"+\",[i(1),i(2)]))", " _Expression"},
      {"no(\"\"," + noun("dog") + ")", " not dog"},
      {"no(\"\",n)", " not"},
      {"no(\"\",no(\"\"," + noun("dog") + "))", " not not dog"},
      {"fun(\"f\",[])", "fails"},
      {"no(\"\",pred(\"p\",[]))", "fails"},
  };
  for (const Row& r : rows) EXPECT_EQ(word(r.word), r.text) << r.word;
  EXPECT_EQ(word("f(\"X\")", true), " ");

  values.vars["@N"] = "7";
  values.value = 3.0;
  EXPECT_EQ(word("v(\"@N\")"), " 7");
  EXPECT_EQ(word("e(c(\"+\",[i(1),i(2)]))"), " 3");
  values.unbound = true;
  EXPECT_THROW(word("e(c(\"+\",[v(\"@X\"),i(2)]))"), core::RuntimeError);
  // Without "be" in the dictionary a passive participle stands alone.
  forms.no_be = true;
  EXPECT_EQ(word(verb("loved", "love", 0x8005)), " loved");
}

}  // namespace
}  // namespace velmor::english::testing
