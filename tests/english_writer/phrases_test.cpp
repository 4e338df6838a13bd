// Sentence parts as English: the formal-slot rule, chains, adverbials in
// their passes, objects, words in their forms, noun phrases, clauses and
// prepositional phrases, and the writing half of the term-to-text built-in.
#include <gtest/gtest.h>

#include <vector>

#include "english_writer/writer_fixture.h"

namespace velmor::english::testing {
namespace {

using grammar::a_m;
using grammar::adv_m;
using grammar::adv_m1;
using grammar::determ;
using grammar::dirobj;
using grammar::indirobj;
using grammar::nounp;
using grammar::nounp1;
using grammar::predp;
using grammar::prepp1;
using grammar::subcla1;
using grammar::subjp;
using grammar::verbp1;
using grammar::words1;

const S often = "a(ap(" + adv("often") + "),\"m\")";
const S quickly = "a(a(" + adv("quickly") + "),\"m\")";
const S library = nps(the("library"));
const S in_the_library = "a(p(\"in\"," + library + "),\"p\")";

class Phrases : public WriterTest {
 public:
  S advm(Pass pass, const S& text, bool question = false) {
    return with_writer([&](Writer& w) { return w.write_advm(pass, term<adv_m>(text)); }, question);
  }
  S advm1(Pass pass, const S& text, bool question = false) {
    return with_writer([&](Writer& w) { return w.write_advm1(pass, term<adv_m1>(text)); }, question);
  }
  template <class T, class F>
  S write(const S& text, F f, bool question = false, const S& in = "") {
    return with_writer([&](Writer& w) { return f(w, term<T>(text)); }, question, in);
  }
};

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
    Writer w(forms, values, "");
    for (int k = 0; k < flags; ++k) w.add_modal_do();
    bool ok = w.write_verbp1(1, 0, v);
    return std::pair{ok ? w.out : S("fails"), w.modal_do_flags()};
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

TEST_F(Phrases, NounPhrases) {
  auto np = [&](const S& text, int modal = 0, bool question = false) {
    return write<nounp1>(text, [&](Writer& w, const nounp1& x) { return w.write_nounp1(modal, x); }, question);
  };
  const S of_phrase = "p(\"of\"," + nps(noun("house")) + ")";
  EXPECT_EQ(np(np1(noun("roof"), "n", of_phrase)), " roof of house");
  // A variable noun without a determiner is its value alone.
  EXPECT_EQ(np(np1("v(\"@X\")", "n", of_phrase)), " @X");
  EXPECT_EQ(np(np1("v(\"@X\")", "d(" + one(w("red", "red", "adj([])", 1)) + ")", of_phrase)), " red @X of house");
  // An empty noun keeps its blank.
  EXPECT_EQ(np(np1("f(\"N\")", "d(" + one(w("red", "red", "adj([])", 1)) + ")", of_phrase), 0, true),
            " red  of house");
  EXPECT_EQ(np("no(\"a\"," + np1(noun("dog")) + ")"), " not a dog");
  EXPECT_EQ(np("no(\"a\",cn(sc(\"that\",n,n)))"), "fails");
  EXPECT_EQ(np("no(\"a\",f(\"X\"))"), "fails");
  EXPECT_EQ(np(np1("fun(\"f\",[])")), "fails");
  // A negated verb phrase: the clause form in a relative part, "not" first
  // as a verbal noun.
  const S negated = "no(\"does\"," + vp(verb("swim", "swim", 1)) + ")";
  EXPECT_EQ(np(np1(noun("man"), "n", "r(\"who\"," + negated + ")")), " man who does not swim");
  EXPECT_EQ(np(negated), " not swim");
  const S two_words = "d(" + chain({{"and", w("red", "red", "adj([])", 1)}, {"", w("blue", "blue", "adj([])", 1)}}) + ")";
  EXPECT_EQ(np(np1(noun("car"), two_words)), " red and blue car");
}

TEST_F(Phrases, SubordinateClauses) {
  auto clause = [&](const S& text) {
    return write<subcla1>(text, [](Writer& w, const subcla1& c) { return w.write_subcla1(c); });
  };
  const S he = subj(pro("he")), swims = pred(vp(verb("swims", "swim", 5)));
  EXPECT_EQ(clause("sc(\"that\",n," + swims + ")"), " that swims");
  EXPECT_EQ(clause("sc1(\"that\"," + he + "," + swims + ")"), " that (he swims)");
  EXPECT_EQ(clause("sc1(\"that\",n," + swims + ")"), " that ( swims)");
  EXPECT_EQ(clause("sc1(\"that\",n,n)"), " that ()");
  EXPECT_EQ(clause("sc(\"\"," + he + "," + swims + ")"), "  he swims");
  EXPECT_EQ(clause("sc1(\"that\"," + he + ",p(vp(" + one(vp("fun(\"f\",[])")) + ")))"), "fails");
  // Clauses after a noun: a chain with its open end.
  EXPECT_EQ(write<nounp1>(np1(noun("man"), "n",
                              "cd(sc(" + chain({{"", "sc(\"who\",n," + swims + ")"}}, "n1") + "))"),
                          [](Writer& w, const nounp1& x) { return w.write_nounp1(0, x); }),
            " man who swims|");
}

TEST_F(Phrases, PrepositionalPhrases) {
  auto pp1 = [&](const S& text) {
    return write<prepp1>(text, [](Writer& w, const prepp1& p) { return w.write_prepp1(p); });
  };
  EXPECT_EQ(pp1(pp("on", noun("table"))), " on table");
  EXPECT_EQ(pp1("no(\"x\"," + pp("on", noun("table")) + ")"), " not on table");
  EXPECT_EQ(pp1(pp("", noun("table"))), "  table");
  for (const S& bad : std::vector<S>{"p(\"on\",f(\"X\"))", "p(\"on\",fn(\"X\"," + one(np1(noun("t"))) + "))",
                      "no(\"\",f(\"X\"))", "no(\"\",no(\"\"," + pp("on", noun("table")) + "))"})
    EXPECT_EQ(pp1(bad), "fails") << bad;
  EXPECT_EQ(write<indirobj>("i(" + chain({{"and", pp("to", noun("man"))}, {"", pp("in", noun("park"))}}) + ")",
                            [](Writer& w, const indirobj& i) { return w.write_indirobj(i); }),
            " to man and in park");
}

// The sentence-part writer: a string answer word is written bare.
TEST_F(Phrases, SentenceParts) {
  EXPECT_EQ(writer.write_sentterm(sentterm::stword{words1::s{"Yes"}}), " Yes");
  EXPECT_EQ(writer.write_sentterm(sentterm::stword{term<words1>(noun("dog"))}), " dog");
  EXPECT_EQ(writer.write_sentterm(sentterm::stadv_m{term<adv_m>("a(" + chain({{"", often}, {"", quickly}}) + ")")}),
            " often, quickly");
  EXPECT_EQ(writer.write_sentterm(sentterm::stsent{grammar::sent::n{}}), std::nullopt);
  EXPECT_EQ(writer.write_nounp1(0, term<nounp1>(the("dog"))), " the dog");
}

TEST_F(Phrases, TermToText) {
  auto text = [&](TextPart part) { return writer.to_str(part).value_or("fails"); };
  EXPECT_EQ(text(term<words1>("i(42)")), "42");
  EXPECT_EQ(text(term<words1>("s(\"abc\")")), "\"abc\"");
  EXPECT_EQ(text(term<words1>("no(\"\"," + noun("dog") + ")")), "not dog");
  EXPECT_EQ(text(term<words1>("n")), "fails");
  EXPECT_EQ(text(term<words1>("f(\"@1\")")), "@1");
  EXPECT_EQ(text(term<nounp>(nps(the("dog")))), "the dog");
  EXPECT_EQ(text(term<prepp1>(pp("on", noun("table")))), "on table");
  EXPECT_EQ(text(term<verbp1>("no(\"does\"," + vp(verb("swim", "swim", 1)) + ")")), "does not swim");
  EXPECT_EQ(text(term<adv_m1>(often)), "often");
  // A part whose text is a single blank gives the empty text.
  EXPECT_EQ(text(term<words1>(w("", "", "n([])", 1))), "");
  EXPECT_EQ(text(term<nounp1>(np1("f(\"X\")"))), "X");
  EXPECT_EQ(text(term<subjp>("n")), "fails");
}

// The built-in from the generic term: the tag chooses the part, exactly.
TEST_F(Phrases, TermToTextFromTheGenericTerm) {
  auto text = [&](const S& generic) { return writer.to_str(term<grammar::sterm>(generic)).value_or("fails"); };
  const S dog = "c(\"np1\",[a(\"n\")," + noun("dog") + ",a(\"n\")])";
  const S dogs = "c(\"np\",[ml(0,ll(\"and\"," + dog + ",ll(\"\"," + dog + ",n)))])";
  EXPECT_EQ(text(dogs), "dog and dog");
  EXPECT_EQ(text("c(\"pr\",[s(\"on\")," + dogs + "])"), "on dog and dog");
  EXPECT_EQ(text("c(\"pr\",[" + dogs + ",s(\"on\")])"), "fails");
  EXPECT_EQ(text("c(\"sp\",[" + dogs + "," + dogs + "])"), "fails");
  EXPECT_EQ(text("c(\"NP\",[ml(0,ll(\"\"," + dog + ",n))])"), "fails");
  EXPECT_EQ(text("c(\"fdo\",[s(\"X\")," + dogs + "])"), "fails");
  EXPECT_EQ(text("i(42)"), "42");
  EXPECT_EQ(text("v(\"@1\")"), "@1");
  EXPECT_EQ(text("no(\"\"," + noun("dog") + ")"), "not dog");
  for (const S bad : {"a(\"n\")", "n", "n1", "a(\"x\")", "fun(\"f\",[])", "ch('x')"}) EXPECT_EQ(text(bad), "fails") << bad;
}

}  // namespace
}  // namespace velmor::english::testing
