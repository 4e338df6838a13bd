// Tests of the add-word dialogue, answered by scripted questions.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"
#include "lexicon/add_word.h"

namespace velmor::lexicon {
namespace {

using gui::Fields;
using gui::QuestionKind;

// Test fixture that plays the user's side of the add-word dialogue. A test queues its answers on q
// in the order the dialogue will ask for them, then calls run, which drives add_w against the
// fixture dictionary. What the dialogue prints goes through out into sink, and q keeps a record of
// each question, so a test can check the text shown, the questions asked and the entries stored.
class AddWordTest : public testing::FixtureTest {
 protected:
  void SetUp() override {
    FixtureTest::SetUp();
    out.set_current(sink);
  }
  // add and yes send the same empty Fields, and decline and no the same nullopt. The names only
  // show which dialog a script line is meant for, so the order of the calls decides what gets
  // answered.
  void add() { q.answerCustom(Fields{}); }
  void decline() { q.answerCustom(std::nullopt); }
  void line(const std::string& text) { q.answerCustom(Fields{{"text", text}}); }
  void yes() { q.answerCustom(Fields{}); }
  void no() { q.answerCustom(std::nullopt); }
  bool run(const std::string& word) {
    // The result tells whether the opening question was accepted, not whether anything was stored:
    // a cancelled word or a line without valid codes still gives true.
    bool r = add_w(dic, q, out, word);
    EXPECT_EQ(q.pending(), 0u) << "answers left over";
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(q.failures().empty()) << q.failures().front();
    return r;
  }
  // The questions asked of one custom dialog, in order.
  std::vector<gui::CustomRequest> asked(const std::string& name) {
    // This local vector hides the member out, the output router, until the method returns.
    std::vector<gui::CustomRequest> out;
    for (const gui::Question& x : q.asked())
      if (x.kind == QuestionKind::Custom && x.custom.name == name) out.push_back(x.custom);
    return out;
  }

  gui::ScriptedQuestions q;
  // Declared before out, so the sink outlives the router that points to it.
  core::StringSink sink;
  core::OutputRouter out;
};

// The first test compares this text exactly as the start of the output, so spaces and line breaks
// count.
const char* kHelp =
    "\n v   - verb,   n - noun,        a - adjective,"
    "\n adv - adverb, p - preposition, c - conjunction,"
    "\n pro - pronoun (a group follows: pers - personal, pos - possessive,"
    "\n                refl - reflexive, demo - demonstrative, int - interrogative,"
    "\n                rel - relative, conj - conjunctive, def - defining,"
    "\n                indef - indefinite, neg - negative),"
    "\n"
    "\n You can join several part names with spaces between them."
    "\n name - a personal name: a capitalised first word then reads as the name.";

TEST_F(AddWordTest, DoublingVerbWithItsTranscript) {
  add();
  line("grab");
  line("v");
  // The number is an index into Yes, No, Help. No is the preselected item, so doubling has to be
  // chosen on purpose.
  q.answerList(0);  // Yes, double
  yes();
  EXPECT_TRUE(run("grab"));
  EXPECT_EQ(sink.text(), std::string(kHelp) +
                             "\n\n\n\n                  Must I double end letter?"
                             "\ngrab  verb, last consonant doubled"
                             "\n1  grab  infinitive"
                             "\n2  grabbed  past"
                             "\n3  grabbing  present participle"
                             "\n4  grabbed  past participle"
                             "\n5  grabs  third person singular"
                             "\n                                Are all forms correct ?");
  const auto& all = q.asked();
  // An assertion rather than an expectation: with fewer questions the indexing below would run
  // past the end.
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0].custom.name, "add_word");
  EXPECT_EQ(all[0].custom.title, "Unknown word");
  EXPECT_EQ(all[1].custom.fields.at("prompt"), "Edit word>> ");
  EXPECT_EQ(all[1].custom.fields.at("text"), "grab");
  EXPECT_EQ(all[1].custom.title, "Add word");
  EXPECT_EQ(all[2].custom.title, "Add word");
  EXPECT_EQ(all[2].custom.fields.at("text"), "");
  EXPECT_EQ(all[2].custom.fields.at("prompt"),
            " Input part of speech >>\n\nv-verb, n-noun, a-adjective, adv-adverb,\n"
            "p-preposition, c-conjunction, pro-pronoun.\n\n"
            "You can join several part names with spaces between them.");
  EXPECT_EQ(all[3].title, "Choose");
  EXPECT_EQ(all[3].items, (std::vector<std::string>{"Yes", "No", "Help"}));
  EXPECT_EQ(all[3].preselected, 1);
  // The dialog gets the same table as the output, but with three spaces after the word instead of
  // two and no leading line break.
  EXPECT_EQ(all[4].custom.fields.at("lines"),
            "grab   verb, last consonant doubled\n1  grab  infinitive\n2  grabbed  past\n"
            "3  grabbing  present participle\n4  grabbed  past participle\n"
            "5  grabs  third person singular");
  // Form 3 is found through the rules: 512 in the part marks the doubled consonant, which turns
  // "grab" into "grabbing".
  EXPECT_EQ(dic.readings("grabbing"), (std::vector<Reading>{{"grab", Part::verb({512}), 3}}));
}

TEST_F(AddWordTest, NoDoublingAndHelpAsksAgain) {
  add();
  line("grab");
  line("v");
  q.answerList(2);  // Help: a note, then the list again
  q.answerList(1);  // No
  yes();
  EXPECT_TRUE(run("grab"));
  // Without doubling the rules simply add the ending, giving "grabed". A search is used because
  // the help text comes first in the output.
  EXPECT_NE(sink.text().find("\ngrab  verb\n1  grab  infinitive\n2  grabed  past\n"), std::string::npos);
  EXPECT_EQ(dic.stored_parts("grab"), std::vector<Part>{Part::verb()});
  bool noted = false;
  for (const auto& x : q.asked()) noted |= x.kind == QuestionKind::Note && x.text == "  Help file is not available.";
  EXPECT_TRUE(noted);
}

TEST_F(AddWordTest, DecliningAsksNothingMoreAndStoresNothing) {
  decline();
  EXPECT_FALSE(run("zorg"));
  EXPECT_EQ(q.asked().size(), 1u);
  // An unstored word still gives one reading, of unknown kind, so front() has an element to look
  // at.
  EXPECT_EQ(dic.readings("zorg").front().part.kind, PartKind::unknown);
}

TEST_F(AddWordTest, EmptyWordOrNoCodeStoresNothing) {
  add();
  q.answerCustom(std::nullopt);  // Edit word>> cancelled
  EXPECT_TRUE(run("zorg"));
  EXPECT_EQ(q.asked().size(), 2u);
  add();
  line("zorg");
  // The codes are those of the prompt, in lower case: an adjective is "a", not "adj", and "V" does
  // not count as "v".
  line("art adj V");  // no valid code
  EXPECT_TRUE(run("zorg"));
  EXPECT_EQ(dic.stored_parts("zorg"), std::vector<Part>{});
}

TEST_F(AddWordTest, SeveralCodesAndSkippedTokens) {
  add();
  line("mend");
  // The comma is split off even though it touches the "v", so the tokens are x, v, the comma and
  // n.
  line("x v, n");  // "x" and "," are skipped; "mend" ends in two consonants: no doubling question
  // One confirmation for each accepted code: first the verb's table, then the noun's.
  yes();
  yes();
  EXPECT_TRUE(run("mend"));
  EXPECT_EQ(dic.stored_parts("mend"), (std::vector<Part>{Part::verb(), Part::noun()}));
  EXPECT_EQ(asked("check_forms").size(), 2u);
  for (const auto& x : q.asked()) EXPECT_NE(x.kind, QuestionKind::ListSelect);
}

// "name" among the codes puts the word in the names list, beside the parts
// of speech given with it; a name given again says so.
TEST_F(AddWordTest, TheNameCodePutsTheWordInTheNamesList) {
  add();
  line("zed");
  line("name n");
  yes();  // the noun's forms
  EXPECT_TRUE(run("zed"));
  EXPECT_TRUE(dic.is_name("zed"));
  EXPECT_EQ(dic.stored_parts("zed"), std::vector<Part>{Part::noun()});
  add();
  // The capital makes no difference: "Zed" is matched with the "zed" added above.
  line("Zed");
  line("name");
  EXPECT_TRUE(run("Zed"));
  EXPECT_TRUE(sink.text().ends_with("\n This name is already in the dictionary!")) << sink.text();
  EXPECT_EQ(dic.stored_parts("zed"), std::vector<Part>{Part::noun()});
}

TEST_F(AddWordTest, ClosedClassesShowNoFormsAndPronounsKeepTheirGroup) {
  add();
  line("zif");
  // Only the three "pro" codes ask something, one group each. The code "p" is stored as the part
  // "pre".
  line("p c pt pro pro pro");
  q.answerString("demo");
  q.answerString(std::nullopt);  // the second group cancelled: that code skipped
  q.answerString(" Personal ");  // a full name is stored under its short name
  EXPECT_TRUE(run("zif"));
  // One entry each; the engine keeps duplicate keys in the order of the
  // shared part terms, so only the set is fixed.
  std::vector<std::string> parts;
  for (const Part& p : dic.stored_parts("zif")) parts.push_back(part_text(p));
  std::sort(parts.begin(), parts.end());
  EXPECT_EQ(parts, (std::vector<std::string>{"c", "pre", "pro(\"demo\")", "pro(\"pers\")", "pt"}));
  EXPECT_TRUE(asked("check_forms").empty());
  // Questions 0 to 2 are the opening dialog, the word and the codes. The codes p, c and pt ask
  // nothing, so the first group question is number 3.
  const gui::Question& group = q.asked().at(3);
  EXPECT_EQ(group.kind, QuestionKind::GetString);
  EXPECT_EQ(group.title, "");
  EXPECT_EQ(group.initial, "");
  EXPECT_EQ(group.text,
            "The group of the pronoun? Type its short name:\n"
            "\npers - personal, pos - possessive, refl - reflexive"
            "\ndemo - demonstrative, int - interrogative, rel - relative"
            "\nconj - conjunctive, def - defining, indef - indefinite"
            "\nneg - negative.\n\n");
}

TEST_F(AddWordTest, CorrectionsBuildTheListNewestFirst) {
  add();
  line("frob");
  line("v");
  q.answerList(1);  // no doubling
  no();
  line("x");       // not a number: asked again
  line("7");       // no such form for a verb: asked again
  line("2");
  line("frobbt");
  no();
  line("4");
  line("Frobbn");  // stored lower-case
  yes();
  EXPECT_TRUE(run("frob"));
  // Correcting form 2 adds 258 and correcting form 4 adds 260. The later correction goes to the
  // front, hence 260 before 258.
  Part p = Part::verb({260, 258});
  EXPECT_EQ(dic.stored_parts("frob"), std::vector<Part>{p});
  EXPECT_EQ(dic.readings("frobbt"), (std::vector<Reading>{{"frob", p, 2}}));
  EXPECT_EQ(dic.readings("frobbn"), (std::vector<Reading>{{"frob", p, 4}}));
  auto checks = asked("check_forms");
  // One table at the start and one after each of the two corrections. The rejected inputs "x" and
  // "7" do not show the table again.
  ASSERT_EQ(checks.size(), 3u);
  EXPECT_EQ(checks[1].fields.at("part"), "v([258])");
  EXPECT_EQ(checks[2].fields.at("lines").find("frob   verb, irregular forms 2 and 4\n"), 0u);
  EXPECT_NE(checks[2].fields.at("lines").find("\n2  frobbt  past\n"), std::string::npos);
  EXPECT_NE(checks[2].fields.at("lines").find("\n4  frobbn  past participle\n"), std::string::npos);
  auto lines = asked("myinpline");
  // The input lines run "frob", "v", "x", "7", "2", "frobbt", "4", "Frobbn", so index 2 is the
  // first request for a number and index 5 the edit of form 2.
  EXPECT_EQ(lines[2].title, "Correct form");
  EXPECT_EQ(lines[2].fields.at("prompt"), " Input the number of wrong form >>  ");
  EXPECT_EQ(lines[5].fields.at("prompt"), "Edit word>> ");
  EXPECT_EQ(lines[5].fields.at("text"), "frobed");  // the generated form is offered
  EXPECT_NE(sink.text().find("        No\n Input empty string if word has no form with this number."),
            std::string::npos);
  EXPECT_EQ(round_trip_problems(dic), std::vector<std::string>{});
}

TEST_F(AddWordTest, AnEmptyCorrectionMarksTheFormAbsent) {
  add();
  line("blick");
  line("n");
  no();
  line("2");
  q.answerCustom(std::nullopt);  // Cancel counts as empty: no plural
  no();
  // No second edit line follows here. The code is dropped, and the correction made before it is
  // lost with it.
  line("2");  // the absent form's number ends the work on this code
  EXPECT_TRUE(run("blick"));
  EXPECT_EQ(dic.stored_parts("blick"), std::vector<Part>{});
  // An absent form is named in the heading and has no row, so the table stops after form 1.
  EXPECT_EQ(asked("check_forms")[1].fields.at("lines"), "blick   noun, without form 2\n1  blick  singular");
}

TEST_F(AddWordTest, AWordAlreadyStoredWithThePartIsRefused) {
  add();
  line("walk");
  line("v");
  // The forms are still shown and confirmed for a word that ends up refused, so the script needs
  // this answer.
  yes();
  EXPECT_TRUE(run("Walk"));
  EXPECT_NE(sink.text().find("\n This word is already in the dictionary!"), std::string::npos);
  EXPECT_EQ(dic.stored_parts("walk"), std::vector<Part>{Part::verb()});
}

TEST_F(AddWordTest, CapitalsAreStoredLowerCaseAndTheWordSurvivesReopening) {
  add();
  line("Blog");  // the word kept as typed in the edit line
  line("n");
  yes();
  EXPECT_TRUE(run("Blog"));
  EXPECT_EQ(asked("myinpline")[0].fields.at("text"), "Blog");
  // Keys are compared byte for byte, so a lookup with the capital finds nothing although "blog" is
  // stored.
  EXPECT_EQ(dic.stored_parts("Blog"), std::vector<Part>{});
  // Closing writes the changed memory copy back to its files. The second registry and dictionary
  // then read only what reached the disk.
  dic.end_dic();
  extdb::Registry reg2;
  Dictionary again(reg2);
  again.begin_dic(dir.path());
  EXPECT_EQ(again.readings("blogs"), (std::vector<Reading>{{"blog", Part::noun(), 2}}));
}

TEST_F(AddWordTest, EqualPartsShareOneTerm) {
  // Two new regular verbs take the term v([]) that the fixture holds already,
  // so the parts chain does not grow.
  std::size_t before = 0;
  registry.db(kPartsSelector).chain_terms("parts", [&](extdb::Ref, const facts::Term&) {
    ++before;
    return false;
  });
  // Both words end in two consonants, so the doubling question does not come up and the script has
  // no list answer.
  for (const char* w : {"mend", "bend"}) {
    add();
    line(w);
    line("v");
    yes();
    EXPECT_TRUE(run(w));
  }
  std::size_t after = 0;
  registry.db(kPartsSelector).chain_terms("parts", [&](extdb::Ref, const facts::Term&) {
    ++after;
    return false;
  });
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace velmor::lexicon
