// Whole sentences as English: calls, commands and logical expressions,
// listings, the text so far, the flags of one call and the nesting bound.
#include <gtest/gtest.h>

#include "english_writer/sentence_cases.h"

namespace velmor::english::testing {
namespace {

TEST_F(Sentences, CallsCommandsAndLogicalExpressions) {
  check(*this, {
      {"fun(\"wait\",[i(100)])", " #wait( 100)"},
      {"fun(\"wait\",[])", " #wait()"},
      {"pred(\"wait\",[i(1),i(2)])", " _wait( 1, 2)"},
      // Arguments that are no word are written "_X_"; strings keep their quotes.
      {"fun(\"f\",[c(\"np\",[]),a(\"n\"),s(\"a\\\"b\"),v(\"@X\"),r(2.5)])", " #f( _X_, _X_, \"a\\\"b\", @X, 2.5)"},
      {"comm(\"variables\",n)", " variables:"},
      {"comm(\"remember\"," + sen(subj(he), pred(vp(swims)), kind("g")) + ")", " remember: does he swim?"},
      {"comm(\"remember\"," + sen(subj(he), "n", kind("g")) + ")", "fails"},
      {"comm2(\":=\",[i(1),i(2)])", " :=: 1, 2."},
      {"comm2(\":=\",[s(\"@X\"),i(1)])", " :=: \"@X\", 1."},
      {"comm2(\":=\",[])", " :=:."},
      {"comm1(\"run\",[t(\"remember\"),t(\"contents\")])", " run: remember, contents."},
      {"comm1(\"run\",[])", " run:."},
      {"comm1(\"block\",[s(\"rules\"),comma,ge,r(2.5),f(\"@X\",\"np\"),p([\"YORK\",\"NEW\"]),eol])",
       " block: \"rules\", ,, >=, 2.5, @npX, NEW YORK, |."},
      {"comm1(\"run\",[fun(\"f\",[])])", "fails"},
      {"l(a(\"true\"))", " true"},
      {"l(a(\"false\"))", "fails"},
      {"l(a(\"True\"))", "fails"},
      {"l(c(\">\",[v(\"@X\"),i(2)]))", "fails"},
      {"c(s(n,n,o),[])", " <Rule>"},
      {"b([])", " <Compound sentence>"},
  });
}

// A listing shows every sentence: one without text shows its placeholder.
TEST_F(Sentences, ListingsShowAPlaceholderForWhatHasNoText) {
  EXPECT_EQ(writer.sentence_text(term<grammar::sent>("l(c(\">\",[v(\"@X\"),i(2)]))"), "  "), "   <Condition>");
  EXPECT_EQ(writer.sentence_text(grammar::sent::n{}), " <Sentence>");
  EXPECT_EQ(writer.sentence_text(term<grammar::sent>(sen(subj(he), pred(vp(swims))))), " he swims.");
}

// The text so far is kept in front.
TEST_F(Sentences, TextSoFarComesFirst) {
  EXPECT_EQ(writer.write_sent(term<grammar::sent>(sen(subj(he), pred(vp(swims)))), "  "), "   he swims.");
}

// Answers written one after another through one string, as a question's
// answers are: each is appended after what the string holds and reads as
// it does written alone; one that fails or throws leaves the string as it
// was.
TEST_F(Sentences, AppendedThroughOneStringAsWrittenAlone) {
  const S A = np1(name("ann")), B = np1(name("BOB")), C = np1("p([\"smith\",\"john\"])");
  const S E = np1("p([\"\xc3\xa9mile\"])");  // a name whose first letter is two bytes
  const S works = pred(vp(verb("work", "work", 1)));
  const std::vector<S> sentences = {
      sen(subj(John), pred(vp(likes, obj(Mary)))),
      sen("s(n(" + chain({{"", A}, {"and", B}, {"", C}}) + "))", works),
      sen(subj(E), pred(vp(likes, obj(A)))),
      sen(subj(pro("she")), pred(vp(loved, obj(pro("him"))))),
      sen(subj(John), pred("no(\"does\"," + vp(verb("like", "like", 1), obj(Mary)) + ")")),
      sen(subj(John), pred(vp(likes, obj(Mary))), "s(\"x\")"),  // no end mark: fails
  };
  S line;
  for (const S& text : sentences) {
    const grammar::sent s = term<grammar::sent>(text);
    line = "> ";
    const auto alone = writer.write_sent(s);
    EXPECT_EQ(writer.append_sent(s, line), alone.has_value()) << text;
    EXPECT_EQ(line, "> " + alone.value_or("")) << text;
  }
  EXPECT_EQ(writer.write_sent(term<grammar::sent>(sentences[1])), " Ann, BOB and John Smith work.");
  EXPECT_EQ(writer.write_sent(term<grammar::sent>(sentences[2])), " \xc3\x89mile likes Ann.");

  // A part of a sentence, as a short answer is written.
  line = ">";
  EXPECT_TRUE(writer.append_sentterm(sentterm::stsubjp{term<grammar::subjp>(subj(A))}, line));
  EXPECT_EQ(line, "> Ann");

  values.unbound = true;
  line = "> ";
  EXPECT_THROW(writer.append_sent(term<grammar::sent>(sen(subj(John), pred(vp(likes, obj(np1("e(i(1))")))))), line),
               core::RuntimeError);
  EXPECT_EQ(line, "> ");
}

// The two flags belong to one call: a modal question leaves nothing that
// changes the next text, and an error inside a wh-question leaves no flag.
TEST_F(Sentences, FlagsLiveForOneCallOnly) {
  const S modal_question = sen(subj(he), pred(vp(can, obj(vp(swim0)))), kind("g"));
  const sentterm predicate = sentterm::stpredp{term<grammar::predp>(pred(vp("n", obj(vp(swim0)))))};
  EXPECT_EQ(sentence(modal_question), " can he swim?");
  EXPECT_EQ(writer.write_sentterm(predicate), " tu swim");

  values.unbound = true;
  const S failing_question = sen("f(\"Who\")", pred(vp(swims, obj(np1("e(i(1))")))), kind("sp"));
  try {
    sentence(failing_question);
    ADD_FAILURE() << "no error";
  } catch (const core::RuntimeError& e) {
    EXPECT_EQ(e.code(), 1040);
  }
  EXPECT_EQ(sentence(sen("f(\"X\")", pred(vp(swims)))), " X swims.");
}

// A term nested deeper than any stored term is refused with an error, not
// a crash.
TEST_F(Sentences, DeepNestingIsBounded) {
  grammar::words1 word = grammar::words1::n{};
  for (int k = 0; k < 3 * facts::kMaxTermDepth; ++k) word = grammar::words1::no{"", word};
  EXPECT_THROW(writer.write_sentterm(sentterm::stword{word}), core::LimitError);
  grammar::words1 shallow = grammar::words1::n{};
  for (int k = 0; k < 3; ++k) shallow = grammar::words1::no{"", shallow};
  EXPECT_EQ(writer.write_sentterm(sentterm::stword{shallow}), " not not not");

  // Noun phrases nested through relative clauses: "man who likes man who ...".
  auto nested = [&](int levels) {
    using namespace grammar;
    const auto man = term<words1>(noun("man"));
    const auto likes_word = term<words1>(likes);
    nounp1 np = nounp1::n{determ::n{}, man, relcl::n{}};
    for (int k = 0; k < levels; ++k) {
      verbp1 who = verbp1::vp{likes_word, dirobj::d{nounp::n{nounps::single(np)}}, adv_m::n{}, indirobj::n{}, adv_m::n{}};
      np = nounp1::n{determ::n{}, man, relcl::r{"who", who}};
    }
    return np;
  };
  // Each level is three nested phrases (noun phrase, relative verb phrase,
  // its verb phrase).
  auto text = writer.write_nounp1(0, nested(facts::kMaxTermDepth / 4));
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->starts_with(" man who likes man who likes"));
  EXPECT_THROW(writer.write_nounp1(0, nested(facts::kMaxTermDepth / 2)), core::LimitError);

  // Through prepositional parts ("roof of roof of ..."): each level is two
  // nested phrases (the noun phrase, its part after the noun), as in a
  // prepositional phrase.
  auto of_nested = [&](int levels) {
    using namespace grammar;
    const auto roof = term<words1>(noun("roof"));
    nounp1 np = nounp1::n{determ::n{}, roof, relcl::n{}};
    for (int k = 0; k < levels; ++k) np = nounp1::n{determ::n{}, roof, relcl::p{"of", nounp::n{nounps::single(np)}}};
    return np;
  };
  EXPECT_EQ(writer.write_nounp1(0, of_nested(2)), " roof of roof of roof");
  EXPECT_TRUE(writer.write_nounp1(0, of_nested(facts::kMaxTermDepth / 2 - 1)));
  EXPECT_THROW(writer.write_nounp1(0, of_nested(facts::kMaxTermDepth / 2 + 1)), core::LimitError);
}

}  // namespace
}  // namespace velmor::english::testing
