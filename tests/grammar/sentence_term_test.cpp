// The sentence term: notation, stored form and its round trip.
#include "grammar/sentence_term.h"

#include <gtest/gtest.h>

#include "platform_layer/facts/term_text.h"


namespace velmor::grammar {
namespace {

using lexicon::Part;

words1 word(std::string s, std::string base, Part p, int form) {
  return words1::w{std::move(s), std::move(base), std::move(p), form};
}

// The determiner and the relative clause are both the empty alternative, which is why these
// phrases print as n(n,<noun>,n).
nounp1 noun_phrase(words1 noun) { return nounp1::n{determ::n{}, std::move(noun), relcl::n{}}; }

// "john likes mary and ann or bob." as the parser builds it.
sent likes_sentence() {
  // Each link carries the separator that joins it to the next one, so the last has "". With
  // or_flag 1 the list prints as ml(1,ll("and",MARY,ll("or",ANN,ll("",BOB,n)))), each name
  // standing for its whole noun phrase.
  nounps objects;
  objects.or_flag = 1;
  objects.links = {{"and", noun_phrase(words1::p{{"MARY"}})},
                   {"or", noun_phrase(words1::p{{"ANN"}})},
                   {"", noun_phrase(words1::p{{"BOB"}})}};
  // Only the direct object is filled. The adverbial slots and the indirect object are empty but
  // still hold their places, giving the three n after d(...) in the text.
  verbp1 vp = verbp1::vp{word("likes", "like", Part::verb({}), 5), dirobj::d{nounp::n{objects}},
                         adv_m::n{}, indirobj::n{}, adv_m::n{}};
  return sent::s{subjp::s{nounp::n{nounps::single(noun_phrase(words1::p{{"JOHN"}}))}},
                 predp::p{verbp::vp{verbps::single(vp)}}, senttype::s{"n"}};
}

TEST(SentenceTerm, PrintsTheNotationOfTheParts) {
  // Lists nest to the right: each ll holds its separator, its item and the rest, and a closed list
  // ends in n. A single item is still a list, so the subject reads ml(0,ll("",...,n)).
  EXPECT_EQ(to_text(likes_sentence()),
            "s(s(n(ml(0,ll(\"\",n(n,p([\"JOHN\"]),n),n)))),"
            "p(vp(ml(0,ll(\"\",vp(w(\"likes\",\"like\",v([]),5),"
            "d(n(ml(1,ll(\"and\",n(n,p([\"MARY\"]),n),ll(\"or\",n(n,p([\"ANN\"]),n),"
            "ll(\"\",n(n,p([\"BOB\"]),n),n)))))),n,n,n),n)))),s(\"n\"))");
  // Arguments held in a vector print in square brackets, unlike the ml and ll chains of phrases.
  sent assign = sent::comm2{":=", {sterm::s{"@X"}, sterm::c{"+", {sterm::v{"@X"}, sterm::i{1}}}}};
  EXPECT_EQ(to_text(assign), "comm2(\":=\",[s(\"@X\"),c(\"+\",[v(\"@X\"),i(1)])])");
  // A quote inside a string comes out with a backslash before it, and an alternative without
  // fields, such as comma, prints as its bare name.
  sent cmd = sent::comm1{"run", {onetok::s{"a \"b\""}, onetok::comma{}, onetok::r{2.5}}};
  EXPECT_EQ(to_text(cmd), "comm1(\"run\",[s(\"a \\\"b\\\"\"),comma,r(2.5)])");
}

TEST(SentenceTerm, StoredFormRoundTrips) {
  // This chain ends in n1 instead of the usual n, so the ending itself has to survive storing. It
  // is used below as the subject of a clause, where such an ending is allowed.
  nounps open;
  open.links = {{"", nounp1::no{"a", noun_phrase(word("cat", "cat", Part::noun({512}), 1))}}};
  open.end = ChainEnd::n1;
  // The cases spread over different alternatives of the sentence, clause, phrase and token types,
  // including the empty sentence, so that encoder and decoder are both exercised on nested fields
  // as well as on the outermost name.
  std::vector<sent> cases = {
      likes_sentence(),
      sent::n{},
      sent::comm{"remember", sent::s{subjp::n{}, predp::f{"@X"}, senttype::q{"g"}}},
      sent::c{cla::s{subjp::s{nounp::n{open}}, predp::n{}, senttype::o{}},
              {cla::l{sterm::c{"n", {sterm::r{0.5}}}}, cla::pred{"goal", {sterm::v{"@X"}}}}},
      sent::b{{cla::comm1{"call", {onetok::p{{"YORK", "NEW"}}, onetok::f{"@X", "sp"}}}}},
      sent::s{subjp::fs{"Who", nounp::f{"@Y"}},
              predp::p{verbp::vp{verbps::single(verbp1::no{
                  "does", verbp1::vp{word("go", "go", Part::verb({}), 0), dirobj::n1{},
                                     adv_m::a{adv_ms::single(adv_m1::a{
                                         a_m::ap{word("fast", "fast", Part::adverb({}), 1)},
                                         "m"})},
                                     indirobj::i{prepp::single(prepp1::p{
                                         "to", nounp::n{nounps::single(noun_phrase(
                                                   words1::no{"", words1::s{"x"}}))}})},
                                     adv_m::n{}}})}},
              senttype::s{"e"}},
      sent::fun{"draw", {sterm::i{1}, sterm::r{-2.5}, sterm::s{"x"}, sterm::v{"@Y"}}},
  };
  for (const auto& s : cases) {
    facts::Term stored = to_facts(s);
    auto back = sent_from_facts(stored);
    // This has to stop the test on failure, since the next lines dereference the result.
    ASSERT_TRUE(back.has_value()) << to_text(s);
    EXPECT_EQ(*back, s) << to_text(s);
    EXPECT_EQ(to_text(*back), to_text(s));
  }
}

TEST(SentenceTerm, RejectsTermsOfAnotherShape) {
  using facts::Term;
  // Each term goes wrong in one way: the name, the number of arguments, or the kind of one
  // argument. In the fourth, for example, s has its three arguments and only the innermost value,
  // a symbol where a string belongs, makes it unfit.
  std::vector<Term> bad = {
      Term::compound("x"),                                     // no such alternative
      Term::compound("s", {Term::compound("n")}),              // wrong arity
      Term::compound("comm", {Term::integer(1), Term::compound("n")}),  // int for a string
      Term::compound("s", {Term::compound("n"), Term::compound("n"),
                           Term::compound("s", {Term::sym("n")})}),  // symbol for a string
      // n1 may end only a list of noun phrases or clauses, not verb phrases.
      Term::compound("s", {Term::compound("n"),
                           Term::compound("p", {Term::compound(
                                                   "vp", {Term::compound(
                                                             "ml", {Term::integer(0),
                                                                    Term::compound("n1")})})}),
                           Term::compound("o")}),
  };
  // A misfit anywhere inside makes the whole decoding give no value; no partly filled sentence
  // comes back.
  for (const auto& t : bad) EXPECT_FALSE(sent_from_facts(t).has_value());
}

// The text of every term is the facts text of its stored form: what the
// facts writer writes, the facts reader and the decoder give back whole.
TEST(SentenceTerm, TextIsTheFactsTextAndReadsBack) {
  struct Row {
    sterm term;
    const char* text;
  };
  // Whole reals print without a decimal point, so 2.0 becomes r(2), and the r around it is what
  // makes it read back as a real and not as i(2). 100000 stays in plain digits while 1234567890
  // goes to an exponent. In the raw strings \n is a backslash and a letter, the escape expected in
  // the text. A single quote as a character is written unescaped, as '''.
  const Row rows[] = {
      {sterm::r{2.0}, "r(2)"},
      {sterm::r{100000.0}, "r(100000)"},
      {sterm::r{-0.125}, "r(-0.125)"},
      {sterm::r{1234567890.0}, "r(1.23456789E+09)"},
      {sterm::s{"say \"hi\"\\now\nand\r"}, R"(s("say \"hi\"\\now\nand\r"))"},
      {sterm::s{"Müller привет"}, "s(\"Müller привет\")"},
      {sterm::ch{'\n'}, R"(ch('\n'))"},
      {sterm::ch{'\''}, "ch(''')"},
      {sterm::c{"is", {sterm::r{2.0}, sterm::a{"x"}}}, R"(c("is",[r(2),a("x")]))"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(to_text(row.term), row.text);
    // Reading starts from the expected text, not from the writer's output, so an error made alike
    // by writer and reader cannot cancel out.
    EXPECT_EQ(from_facts<sterm>(facts::read_term(row.text)), row.term) << row.text;
  }

  // Whole sentences and token lists with such fields.
  sent said = sent::s{subjp::s{nounp::n{nounps::single(noun_phrase(words1::p{{"ЁЖ", "MÜLLER"}}))}},
                      predp::p{verbp::vp{verbps::single(verbp1::vp{
                          word("says", "say", Part::verb({258}), 5),
                          dirobj::d{nounp::n{nounps::single(
                              noun_phrase(words1::s{"line one\nline \"two\""}))}},
                          adv_m::n{}, indirobj::n{}, adv_m::n{}})}},
                      senttype::s{"n"}};
  // The reals cover a whole, a very small and a large negative value, and the string is one
  // backslash, which must be escaped or it would take the closing quote with it.
  sent call = sent::fun{"draw", {sterm::r{3.0}, sterm::r{1e-7}, sterm::r{-2.5e12}, sterm::s{"\\"}}};
  sent tokens = sent::comm1{"run", {onetok::r{100000.0}, onetok::s{"\"q\"\n"}, onetok::t{"straße"}}};
  for (const sent& x : {said, call, tokens}) {
    std::string text = facts::write_term(to_facts(x));
    // Two routes must agree to the letter: the facts writer over the stored form, and to_text
    // straight from the sentence.
    EXPECT_EQ(text, to_text(x));
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;  // one line of a facts file
    EXPECT_EQ(from_facts<sent>(facts::read_term(text)), x) << text;
  }
}

TEST(SentenceTerm, PositionsAreTheDeclaredOrder) {
  // These numbers follow the order in which the alternatives are declared, so adding or moving one
  // ahead of those named here shifts them.
  EXPECT_EQ(sent(sent::pred{}).position(), 10);
  EXPECT_EQ(cla(cla::pred{}).position(), 7);
  EXPECT_EQ(words1(words1::no{}).position(), 13);
  EXPECT_EQ(onetok(onetok::pred{}).position(), 29);
  EXPECT_EQ(sterm(sterm::col{}).position(), 22);
}

}  // namespace
}  // namespace velmor::grammar
