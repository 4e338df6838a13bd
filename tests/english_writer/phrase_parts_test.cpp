// Sentence parts as English: noun phrases, clauses, prepositional phrases and
// the sentence parts, and the writing half of the term-to-text built-in.
#include <gtest/gtest.h>

#include <vector>

#include "english_writer/phrase_cases.h"
#include "english_writer/writer_fixture.h"

namespace velmor::english::testing {
namespace {

// Builds small terms from text, has the writer turn one part of a sentence into English, and
// compares the exact string, leading blank included. The first three tests reach the part writers
// through write<T>, which reads the text as a term of type T before the call. The later ones call
// the fixture's own writer: write_sentterm keeps the leading blank, while to_str returns the text
// without it. A part that cannot be written shows as "fails", or as nullopt where the optional is
// compared directly.
TEST_F(Phrases, NounPhrases) {
  auto np = [&](const S& text, int modal = 0, bool question = false) {
    return write<nounp1>(text, [&](Writer& w, const nounp1& x) { return w.write_nounp1(modal, x); }, question);
  };
  const S of_phrase = "p(\"of\"," + nps(noun("house")) + ")";
  EXPECT_EQ(np(np1(noun("roof"), "n", of_phrase)), " roof of house");
  // A variable noun without a determiner is its value alone.
  EXPECT_EQ(np(np1("v(\"@X\")", "n", of_phrase)), " @X");
  // The same variable noun as above, but a determiner brings the whole phrase back: the adjective
  // before the value and the of phrase after it.
  EXPECT_EQ(np(np1("v(\"@X\")", "d(" + one(w("red", "red", "adj([])", 1)) + ")", of_phrase)), " red @X of house");
  // An empty noun keeps its blank.
  EXPECT_EQ(np(np1("f(\"N\")", "d(" + one(w("red", "red", "adj([])", 1)) + ")", of_phrase), 0, true),
            " red  of house");
  // The article comes from the string held in the negation, since noun("dog") alone is written "
  // dog".
  EXPECT_EQ(np("no(\"a\"," + np1(noun("dog")) + ")"), " not a dog");
  EXPECT_EQ(np("no(\"a\",cn(sc(\"that\",n,n)))"), "fails");
  // A bare formal noun phrase has a text of its own, its name, but under a negation it fails as a
  // whole and no lone " not" is returned.
  EXPECT_EQ(np("no(\"a\",f(\"X\"))"), "fails");
  EXPECT_EQ(np(np1("fun(\"f\",[])")), "fails");
  // A negated verb phrase: the clause form in a relative part, "not" first
  // as a verbal noun.
  const S negated = "no(\"does\"," + vp(verb("swim", "swim", 1)) + ")";
  EXPECT_EQ(np(np1(noun("man"), "n", "r(\"who\"," + negated + ")")), " man who does not swim");
  EXPECT_EQ(np(negated), " not swim");
  // A chain keeps each joining word with the element before it, so "and" belongs to red and is
  // written between red and blue.
  const S two_words = "d(" + chain({{"and", w("red", "red", "adj([])", 1)}, {"", w("blue", "blue", "adj([])", 1)}}) + ")";
  EXPECT_EQ(np(np1(noun("car"), two_words)), " red and blue car");
}

TEST_F(Phrases, SubordinateClauses) {
  auto clause = [&](const S& text) {
    return write<subcla1>(text, [](Writer& w, const subcla1& c) { return w.write_subcla1(c); });
  };
  const S he = subj(pro("he")), swims = pred(vp(verb("swims", "swim", 5)));
  EXPECT_EQ(clause("sc(\"that\",n," + swims + ")"), " that swims");
  // Unlike sc, sc1 brackets what follows the conjunction. With a subject no blank follows the
  // opening bracket; without one the verb keeps its leading blank inside, and with both parts
  // absent the brackets are still written.
  EXPECT_EQ(clause("sc1(\"that\"," + he + "," + swims + ")"), " that (he swims)");
  EXPECT_EQ(clause("sc1(\"that\",n," + swims + ")"), " that ( swims)");
  EXPECT_EQ(clause("sc1(\"that\",n,n)"), " that ()");
  EXPECT_EQ(clause("sc(\"\"," + he + "," + swims + ")"), "  he swims");
  // The verb inside the predicate cannot be written, so the whole clause fails, although its
  // conjunction and subject could be.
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
  // The string in this negation is not written, unlike the "a" of the negated noun phrase.
  EXPECT_EQ(pp1("no(\"x\"," + pp("on", noun("table")) + ")"), " not on table");
  EXPECT_EQ(pp1(pp("", noun("table"))), "  table");
  // The object of a preposition cannot be a formal, labelled or not. A negation around a formal or
  // around a second negation fails too, though negated words do nest, as in " not not dog".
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
  // Both adverbs come out in one go, as with Pass::all; Pass::p would give only " often" and
  // Pass::n only " quickly".
  EXPECT_EQ(writer.write_sentterm(sentterm::stadv_m{term<adv_m>("a(" + chain({{"", often}, {"", quickly}}) + ")")}),
            " often, quickly");
  EXPECT_EQ(writer.write_sentterm(sentterm::stsent{grammar::sent::n{}}), std::nullopt);
  EXPECT_EQ(writer.write_nounp1(0, term<nounp1>(the("dog"))), " the dog");
}

TEST_F(Phrases, TermToText) {
  auto text = [&](TextPart part) { return writer.to_str(part).value_or("fails"); };
  EXPECT_EQ(text(term<words1>("i(42)")), "42");
  // Quotes stay around a string here, while the answer word "Yes" above is written without them.
  EXPECT_EQ(text(term<words1>("s(\"abc\")")), "\"abc\"");
  EXPECT_EQ(text(term<words1>("no(\"\"," + noun("dog") + ")")), "not dog");
  // write_word accepts n and writes nothing, but to_str fails on it, so a missing word can be told
  // from a word whose text is empty.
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
  // In the generic form a chain is nested ll cells of joining word, element and rest, closed by n;
  // the two dogs are joined by the word in the first cell.
  const S dogs = "c(\"np\",[ml(0,ll(\"and\"," + dog + ",ll(\"\"," + dog + ",n)))])";
  EXPECT_EQ(text(dogs), "dog and dog");
  EXPECT_EQ(text("c(\"pr\",[s(\"on\")," + dogs + "])"), "on dog and dog");
  // The right tag is not enough: the arguments must also have the kinds and the order of the part,
  // so swapping the preposition and the noun phrase fails.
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
