// The question variables: setting, reading and the amount variable.
#include <gtest/gtest.h>

#include "grammar/first_clause.h"
#include "grammar/passive.h"
#include "grammar/phrase_fixture.h"
#include "grammar/question_vars.h"

namespace velmor::grammar::testing {
namespace {

// An empty slot becomes the bare variable, and a filled one keeps its content behind the variable.
// For "yesterday" the new first link carries the asked type "p" and the old modifier moves to the
// second link. A slot that already holds a formal gives no value, so a variable is not placed over
// another.
TEST(QuestionVars, SettersPutTheVariableFirst) {
  PhraseBench b;
  auto s = clause(b, "he swims yesterday");
  const auto& vp = single_verb_phrase(*s.predicate)->as<verbp1::vp>();
  EXPECT_EQ(to_text(*set_am("t", adv_m::n{})), R"(f("Advm"))");
  EXPECT_EQ(to_text(*set_am("p", *vp.modifiers)),
            R"(fa("Advm",ml(0,ll("",fa("Advm1",f("Advm2"),"p"),ll("",a(a(w("yesterday","yesterday",adv([]),1)),"unknown"),n)))))");
  EXPECT_FALSE(set_am("t", adv_m::f{"@A"}));

  // An empty name falls back to "Predp", just as set_det falls back to "Determ".
  EXPECT_EQ(to_text(*set_predp("", predp::n{})), R"(f("Predp"))");
  EXPECT_EQ(to_text(*set_predp("Will", predp::n{})), R"(f("Will"))");
  auto likes = clause(b, "he likes the dog");
  // The verb slot is emptied to n, since the verb is what is asked for, while the object "the dog"
  // stays.
  EXPECT_EQ(to_text(*set_predp("Does", *likes.predicate)),
            R"(fp("Does",vp(ml(0,ll("",vp(n,d(n(ml(0,ll("",n(n,w("dog","dog",n([]),1),n),n)))),n,n,n),n)))))");
  EXPECT_EQ(take_pp_var(*set_predp("Will", *likes.predicate)), "will");
  // Two joined verb phrases leave no single verb to replace, so no value comes back.
  EXPECT_FALSE(set_predp("", *clause(b, "he swims and likes the dog").predicate));

  EXPECT_EQ(to_text(*set_det("Many", determ::n{})), R"(f("Many"))");
  words big = words::single(words1::s{"big"});
  EXPECT_EQ(to_text(*set_det("", determ::d{big})), R"(fd("Determ",ml(0,ll("",f("Determ1"),ll("",s("big"),n)))))");
  EXPECT_FALSE(set_det("", determ::f{"@A"}));
}

// The question word is the variable's name in lower case, whatever body goes with it. An empty
// slot or an empty name gives no value. take_det_var2 is the exception and returns the name with
// its capital.
TEST(QuestionVars, ReadersGiveTheQuestionWordBack) {
  EXPECT_EQ(take_det_var(determ::fd{"Many", {}}), "many");
  EXPECT_EQ(take_do_var(dirobj::f{"What"}), "what");
  EXPECT_EQ(take_pp_var(predp::fp{"Does", verbp::f{"@A"}}), "does");
  EXPECT_FALSE(take_do_var(dirobj::n{}));
  EXPECT_FALSE(take_det_var(determ::f{""}));
  EXPECT_FALSE(varname_str(""));
  EXPECT_EQ(take_det_var2(determ::fd{"Much", {}}), "Much");
}

TEST(QuestionVars, AmountVariableOfTheAskedPart) {
  PhraseBench b;
  // Works on a copy, so the parsed noun phrase it is given keeps its own determiner.
  auto with_det = [](nounp1 np, const std::string& name) {
    auto n = np.as<nounp1::n>();
    n.det = determ::f{name};
    return nounp1{n};
  };
  // "many dogs like the cat": the subject holds the variable.
  auto s = clause(b, "dogs like the cat");
  auto subject = s.subject->as<subjp::s>().np->as<nounp::n>().chain;
  subject.links[0].elem = with_det(*subject.links[0].elem, "Many");
  // Only the subject is rebuilt; the predicate is reused. "doa" then finds no variable, because
  // the determiner of "the cat" was left alone.
  sent active = sent::s{subjp::s{nounp::n{subject}}, s.predicate, senttype::q{"sa"}};
  EXPECT_EQ(take_det_var1("sa", active), "Many");
  EXPECT_FALSE(take_det_var1("doa", active));
  EXPECT_FALSE(take_det_var1("amm", active));
  // Passive: the asked subject has become the direct object.
  auto p = clause(b, "the letter was written by him");
  // The conversion gives the new subject first and the new predicate second. "the letter" moves
  // into the object slot, which is why the variable is planted there below and "sa" must still
  // find it.
  auto conv = *chk_pred_form_parse(0, *p.subject, *p.predicate);
  auto vp = single_verb_phrase(conv.second)->as<verbp1::vp>();
  auto obj = vp.object->as<dirobj::d>().np->as<nounp::n>().chain;
  obj.links[0].elem = with_det(*obj.links[0].elem, "Many");
  vp.object = dirobj::d{nounp::n{obj}};
  sent passive = sent::s{conv.first, predp::p{verbp::vp{verbps::single(vp)}}, senttype::q{"sa"}};
  EXPECT_EQ(take_det_var1("sa", passive), "Many");
  EXPECT_FALSE(take_det_var1("doa", passive));  // the subject has no formal determiner
}

}  // namespace
}  // namespace velmor::grammar::testing
