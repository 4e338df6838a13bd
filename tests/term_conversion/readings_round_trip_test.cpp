// Every sentence of the grammar's table of readings, parsed with the
// converter wired into the parser: sentence term -> generic term -> sentence
// term, and generic term -> facts text, engine bytes and stored form -> the
// same generic term. Also statements inside logical expressions.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "grammar/parse.h"
#include "grammar/readings_table.h"
#include "grammar/sentence_bench.h"
#include "platform_layer/core/runtime_error.h"
#include "platform_layer/extdb/term_codec.h"
#include "platform_layer/facts/term_text.h"
#include "term_conversion/conversion.h"
#include "term_conversion/notation.h"
#include "term_conversion/stored_term.h"

namespace velmor::conv::testing {
namespace {

using grammar::testing::BuiltDictionary;
using grammar::testing::SentenceBench;
using grammar::testing::table_of_readings;

// The sentence grammar with the converter for statements inside logical
// expressions, as the program builds it.
grammar::SentListFn wired() {
  return [](const sent& x) { return sent_list(x); };
}

class ReadingsRoundTrip : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dict_ = std::make_unique<BuiltDictionary>(grammar::testing::fixture_sources());
  }
  static void TearDownTestSuite() { dict_.reset(); }
  static std::unique_ptr<BuiltDictionary> dict_;
};
std::unique_ptr<BuiltDictionary> ReadingsRoundTrip::dict_;

// The generic form of a parsed sentence as the program stores it: a rule's
// head and body, a compound's chain, any other sentence by sent_list.
std::optional<sterm> stored_generic(const sent& x) {
  if (const auto* rule = x.get_if<sent::c>()) {
    auto head = sent_list(grammar::cla_sent(rule->head));
    auto body = body_list(rule->body);
    if (!head || !body) return std::nullopt;
    return sterm::c{"rule", {*head, *body}};
  }
  return csent_list(x);
}

std::optional<sent> back_from(const sterm& g, const sent& like) {
  if (const auto* rule = like.get_if<sent::c>()) {
    const auto& args = g.as<sterm::c>().args;
    auto head = sent_list(args[0]);
    auto body = body_list(args[1]);
    auto clause = head ? grammar::cla_sent(*head) : std::nullopt;
    if (!clause || !body) return std::nullopt;
    (void)rule;
    return sent::c{*clause, *body};
  }
  return csent_list(g);
}

// The generic term through every stored form and back.
void expect_stored_forms_exact(const sterm& g, const std::string& what) {
  const facts::Term stored = stored_form(g);
  const std::string text = facts::write_term(stored);
  EXPECT_EQ(from_stored_form(facts::read_term(text)), g) << what << " via " << text;
  EXPECT_EQ(from_stored_form(extdb::decode_term(extdb::encode_term(stored))), g) << what;
  // Written straight, the stored bytes are the same to the byte.
  std::string written;
  extdb::TermWriter w(written);
  EXPECT_TRUE(write_stored_form(g, w, 0)) << what;
  EXPECT_EQ(written, extdb::encode_term(stored)) << what;
}

TEST_F(ReadingsRoundTrip, EverySentenceComesBackAndStoresExactly) {
  SentenceBench bench(*dict_, wired());
  int converted = 0;
  for (const auto& c : table_of_readings()) {
    auto o = bench.parse(c.sentence);
    // The converter in the parser changes no reading of the table.
    ASSERT_EQ(o.text, c.term) << c.sentence;
    const sent& x = *o.sentence;
    auto g = stored_generic(x);
    // A command whose argument is a rule, and a command whose raw tokens
    // hold a word, have no generic form.
    if (c.sentence.starts_with("remember sentence:") || c.sentence.starts_with("run: work")) {
      EXPECT_FALSE(g) << c.sentence;
      continue;
    }
    ASSERT_TRUE(g) << c.sentence;
    ++converted;
    // A formal simple noun phrase comes back as the noun phrase of a
    // variable word whose name begins with "@".
    std::string expected = c.term;
    const std::string formal = "f(\"Nounp1\")";
    for (std::size_t at; (at = expected.find(formal)) != std::string::npos;)
      expected.replace(at, formal.size(), "n(n,v(\"@Nounp1\"),n)");
    EXPECT_EQ(text(back_from(*g, x)), expected) << c.sentence;
    expect_stored_forms_exact(*g, c.sentence);
  }
  EXPECT_GT(converted, 60);
}

TEST_F(ReadingsRoundTrip, StatementsInsideLogicalExpressionsRead) {
  SentenceBench plain(*dict_);
  SentenceBench with_statements(*dict_, wired());
  const std::string sentence = "@X > 2 and John likes Mary.";
  EXPECT_EQ(plain.parse(sentence).text, "refused");
  auto o = with_statements.parse(sentence);
  ASSERT_TRUE(o.sentence) << o.written;
  auto statement = sent_list(typed<sent>(grammar::testing::john_likes_mary));
  ASSERT_TRUE(statement);
  EXPECT_EQ(o.text, "l(c(\"a\",[c(\">\",[v(\"@X\"),i(2)])," + text(statement) + "]))");
  // A lone call stands as a condition too.
  EXPECT_EQ(with_statements.parse("not #f(1) or @X = 1.").text,
            "l(c(\"o\",[c(\"n\",[c(\"fun\",[fun(\"f\",[i(1)])])]),c(\"=\",[v(\"@X\"),i(1)])]))");
}

// Every functor of the generic term, reals and texts that the notation must
// escape included, through the stored forms.
TEST(StoredForm, EveryFunctorIsExact) {
  const char* const cases[] = {
      "v(\"@12\")",
      "l(i(1),ch('x'))",
      "ml(1,ll(\"or\",n1,n))",
      "a(\"true\")",
      "i(-2147483648)",
      "r(2.5)",
      "r(-0.001)",
      "r(8.0)",
      "s(\"a \\\"q\\\" \\\\ b\\nc\")",
      "w(\"ran\",\"run\",v([258,260]),2)",
      "e(c(\"*\",[i(2),r(0.5)]))",
      "le(c(\"n\",[a(\"n\")]))",
      "p([\"YORK\",\"NEW\"])",
      "fun(\"f\",[pred(\"p\",[]),comm(\"c\",[s(\"x\")])])",
      "no(\"not\",w(\"dog\",\"dog\",n([]),1))",
      "col(16711680)",
      "c(\"s\",[a(\"n\"),a(\"n\"),a(\"or\")])",
  };
  for (const char* c : cases) expect_stored_forms_exact(generic(c), c);
}

TEST(StoredForm, RefusesASocketWithAMessage) {
  const sterm g = generic("c(\"fun\",[fun(\"send\",[ml(0,ll(\"\",sck(5),n))])])");
  try {
    stored_form(g);
    FAIL() << "a socket was stored";
  } catch (const core::RuntimeError& e) {
    EXPECT_EQ(e.code(), kNotStorableCode);
    EXPECT_STREQ(e.what(), "A term that holds a socket cannot be stored in the knowledge base.");
  }
  // Written straight, the socket deep inside is refused as well.
  std::string bytes;
  extdb::TermWriter w(bytes);
  EXPECT_FALSE(write_stored_form(g, w, 0));
  // A stored record that holds one is not read back either.
  EXPECT_FALSE(from_stored_form(facts::read_term("fun(\"f\",[sck(5)])")));
  EXPECT_FALSE(from_stored_form(facts::read_term("c(\"s\",[a(\"n\")],x)")));
}

}  // namespace
}  // namespace velmor::conv::testing
