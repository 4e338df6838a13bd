// Passive conversion in both directions.
#include <gtest/gtest.h>

#include "grammar/passive.h"
#include "grammar/first_clause.h"
#include "grammar/phrase_fixture.h"

namespace velmor::grammar::testing {
namespace {

// An empty result prints as "-", so a clause that was not converted shows up as a text mismatch
// instead of a read through an empty optional.
std::string pair_text(const std::optional<std::pair<subjp, predp>>& p) {
  if (!p) return "-";
  return to_text(p->first) + " " + to_text(p->second);
}

// A row makes three trips: the passive clause is parsed to active order, written back to passive,
// and parsed again. The last text must equal the first active one, so the row needs no expected
// text for the passive form in between.
TEST(Passive, ParsingPutsTheAgentFirstAndWritingPutsItBack) {
  PhraseBench b;
  const std::string letter = R"(d(n(ml(0,ll("",n(n,w("letter","letter",n([]),1),n),n)))))";
  const std::string written = R"(w("written","write",v([]),32776))";
  const std::string to_mary = R"(p("to",n(ml(0,ll("",n(n,p(["MARY"]),n),n)))))";
  struct Case {
    const char* text;
    std::string active;
  };
  // In the expected terms the surface subject moves into the d(..) slot and the noun phrase after
  // "by" becomes the subject, with its pronoun changed: "him" gives "he", "her" gives "she".
  // Without a "by" phrase the subject is n. In the third row "by her" leaves the i(..) list, and
  // "to Mary" keeps the connective "and" that stood between them.
  const Case cases[] = {
      {"the letter was written by him, to Mary",
       R"(s(n(ml(0,ll("",n(n,w("he","he",pro("pers"),1),n),n)))) p(vp(ml(0,ll("",vp()" + written + "," +
           letter + ",n,i(ml(0,ll(\"\"," + to_mary + ",n))),n),n))))"},
      {"the letter was written",
       "n p(vp(ml(0,ll(\"\",vp(" + written + "," + letter + ",n,n,n),n))))"},
      {"it was written to Mary and by her",
       R"(s(n(ml(0,ll("",n(n,w("she","she",pro("pers"),1),n),n)))) p(vp(ml(0,ll("",vp()" + written +
           R"(,d(n(ml(0,ll("",n(n,w("it","it",pro("pers"),1),n),n)))),n,i(ml(0,ll("and",)" + to_mary +
           ",n))),n),n))))"},
      {"everybody was written",
       "n p(vp(ml(0,ll(\"\",vp(" + written +
           R"(,d(n(ml(0,ll("",n(n,w("everybody","everybody",pro("indef"),1),n),n)))),n,n,n),n)))))"},
  };
  for (const auto& c : cases) {
    auto s = clause(b, c.text);
    auto active = chk_pred_form_parse(0, *s.subject, *s.predicate);
    EXPECT_EQ(pair_text(active), c.active) << c.text;
    ASSERT_TRUE(active);
    // Writing it back gives the passive order, the "by" phrase first.
    auto back = chk_pred_form_write(1, active->first, active->second);
    ASSERT_TRUE(back) << c.text;
    // Flag 1 gives an empty result for a clause that is not converted, so a passive that was
    // written back wrongly cannot pass by coming back unchanged.
    auto again = chk_pred_form_parse(1, back->first, back->second);
    EXPECT_EQ(pair_text(again), c.active) << c.text;
  }
  // The written order does not depend on the order that was read. The input has "to Mary" before
  // "by her", yet the result starts its list with "by" under an empty connective and joins "to
  // Mary" with "and". The subject "she" turns back into "her", and the direct object slot is n
  // again because "it" has returned to the front.
  auto s = clause(b, "it was written to Mary and by her");
  auto active = *chk_pred_form_parse(0, *s.subject, *s.predicate);
  auto back = chk_pred_form_write(0, active.first, active.second);
  EXPECT_EQ(pair_text(back),
            R"(s(n(ml(0,ll("",n(n,w("it","it",pro("pers"),1),n),n)))) p(vp(ml(0,ll("",vp()" + written +
                R"(,n,n,i(ml(0,ll("",p("by",n(ml(0,ll("",n(n,w("her","her",pro("pers"),1),n),n)))),ll("and",)" +
                to_mary + ",n)))),n),n))))");
}

// check_qdirobj refuses only "what" before one plain "have" or "be" phrase.
TEST(Passive, WhatBeforeHaveOrBeIsNoObjectQuestion) {
  PhraseBench b;
  const struct {
    const char* qword;
    const char* clause;
    bool holds;
  } cases[] = {
      {"what", "the dog is old", false},
      {"what", "the dog has a cat", false},
      {"who", "the dog is old", true},
      {"what", "the dog barks", true},
      {"what", "the dog is old and has a cat", true},  // two phrases
  };
  for (const auto& c : cases) {
    // The question word is passed apart from the clause, which is parsed as a plain statement;
    // only its predicate is handed to the check.
    auto s = clause(b, c.clause);
    EXPECT_EQ(check_qdirobj(b.readings, c.qword, *s.predicate), c.holds) << c.qword << " " << c.clause;
  }
}

// The four clauses are a passive that already has a direct object, an active clause, two joined
// verb phrases, and a passive with "@spA" as its subject. With flag 0 the pair comes back
// unchanged; with flag 1 the result is empty, which lets a caller tell "not converted" from
// "converted".
TEST(Passive, SentencesThatAreNotConvertedAndTheFlag) {
  PhraseBench b;
  for (const char* text : {"the letter was written a book", "he likes the dog",
                           "the letter was written and was sold", "@spA was written"}) {
    auto s = clause(b, text);
    EXPECT_EQ(pair_text(chk_pred_form_parse(0, *s.subject, *s.predicate)),
              to_text(*s.subject) + " " + to_text(*s.predicate))
        << text;
    EXPECT_FALSE(chk_pred_form_parse(1, *s.subject, *s.predicate)) << text;
  }
  // An "or" list of indirect objects without "by" has no rule: not converted.
  auto s = clause(b, "the letter was written to Mary or to John");
  EXPECT_FALSE(chk_pred_form_parse(1, *s.subject, *s.predicate));
}

TEST(Passive, AgentQuestionAndPassiveTests) {
  PhraseBench b;
  auto s = clause(b, "the letter was written");
  // For the preposition "by" and a passive without an agent, the variable becomes the subject as
  // f("Whom") while the predicate stays as it was. Another preposition such as "to" leaves the
  // subject alone, and so does "by" when the clause already has an indirect object, as in "written
  // to Mary" below.
  auto [subject, predicate] = chk_pred_form2("by", "Whom", *s.subject, *s.predicate);
  EXPECT_EQ(to_text(subject), R"(f("Whom"))");
  EXPECT_EQ(predicate, *s.predicate);
  EXPECT_EQ(chk_pred_form2("to", "Whom", *s.subject, *s.predicate).first, *s.subject);
  EXPECT_TRUE(chk_p_v(s));
  EXPECT_FALSE(chk_p_v(clause(b, "he likes the dog")));
  auto to = clause(b, "the letter was written to Mary");
  EXPECT_EQ(chk_pred_form2("by", "Whom", *to.subject, *to.predicate).first, *to.subject);

  // An integer is widened, so 3 gives 3.0, but an e(..) holding 1 gives 0.0 and not 1.0. The
  // string "5" is not read as a number.
  EXPECT_EQ(is_num(words1::r{2.5}), 2.5);
  EXPECT_EQ(is_num(words1::i{3}), 3.0);
  EXPECT_EQ(is_num(words1::e{sterm::i{1}}), 0.0);
  EXPECT_FALSE(is_num(words1::s{"5"}));
  // The flag picks the direction: true asks for the object form and false for the subject form. A
  // pronoun without a separate form, such as "everybody", gives an empty result.
  EXPECT_EQ(prn_obj_case("whoever", true), "whomever");
  EXPECT_EQ(prn_obj_case("us", false), "we");
  EXPECT_FALSE(prn_obj_case("everybody", true));
}

}  // namespace
}  // namespace velmor::grammar::testing
