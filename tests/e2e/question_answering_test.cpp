// Questions typed into the Command bar of the real program and answered
// from the knowledge base: full and short answers, the answer file, amounts,
// how, when and where questions and what is known about a thing, and a
// question answered while a chapter is told. Proper names are written as
// the writers write them (capitals) and articles are not kept by the
// grammar, so the expected lines read " JOHN runs in park.".
//
// The calculate order's fold and the answers to sentence terms that cannot
// be typed are in answer_folds_test.cpp.
#include <QTimer>
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "grammar/sentence_term.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/facts/term_text.h"
#include "reaction/reaction.h"
#include "support/dialogue_harness.h"
#include "support/recording_reaction.h"
#include "term_conversion/conversion.h"

namespace velmor {
namespace {

using testing::DialogueSession;

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The answer mode as the orders "Turn on short answers." and "Turn on full
// answers." leave it, and the adding of answers to the answer file.
void short_answers(DialogueSession& s, bool on) {
  s.dialogue().session().remove_all<dialogue::flag>();
  if (on) s.dialogue().session().add(dialogue::flag{1, 1});
}
void add_answers(DialogueSession& s, bool on) {
  s.dialogue().session().remove_all<dialogue::add_flag>();
  if (on) s.dialogue().session().add(dialogue::add_flag{});
}

// The sentence term of one typed sentence, as the dialogue reads it.
grammar::sent read_one(DialogueSession& s, const std::string& text) {
  testing::RecordingReaction record;
  s.dialogue().set_reaction(record);
  s.run(text);
  s.dialogue().set_reaction(s.program().reaction);
  if (record.seen.size() != 1) throw std::logic_error("does not read as one sentence: " + text);
  return *grammar::from_facts<grammar::sent>(facts::read_term(record.seen[0].term));
}

// ---- Through the program --------------------------------------------------------------

// A statement about a common noun answers its yes/no question as one about
// a name does, whether the noun came with "the", "a" or none, typed first
// or after another word; another noun or adjective stays unproved.
TEST(Answering, YesNoQuestionsAboutCommonNouns) {
  const struct {
    const char* statement;
    const char* question;
    const char* answer;
  } cases[] = {
      {"John is tall.", "Is John tall?", " Yes."},
      {"The hall is clean.", "Is the hall clean?", " Yes."},
      {"The hall is clean.", "Is the room clean?", " No."},
      {"The hall is clean.", "Is the hall old?", " No."},
      {"A dog runs.", "Does a dog run?", " Yes."},
      {"The books are old.", "Are the books old?", " Yes."},
      {"John reads the book.", "Does John read the book?", " Yes."},
      {"The dog sees a cat.", "Does the dog see a cat?", " Yes."},
  };
  for (const auto& c : cases) {
    DialogueSession s;
    s.run(std::string(c.statement) + " " + c.question);
    EXPECT_EQ(s.run_messages(), "\nAccepted.\n" + std::string(c.answer) + "\nSet cursor in front of the sentence.")
        << c.statement << " " << c.question;
  }
}

TEST(Answering, WhQuestionInFullAndShortFormOneLinePerSolution) {
  DialogueSession s;
  s.run("John likes Mary. John likes Ann. Whom does John like?");
  EXPECT_EQ(s.answer_file(), " JOHN likes MARY.\n JOHN likes ANN.\n") << s.run_messages();
  EXPECT_EQ(s.answers(), s.answer_file());  // the window shows every answer
  short_answers(s, true);
  s.run("Whom does John like?");
  EXPECT_EQ(s.answer_file(), " MARY\n ANN\n");
  // No answer at all: one empty line, and it is not "I don't know".
  s.run("Whom does Bob like?");
  EXPECT_EQ(s.answer_file(), "\n");
  EXPECT_EQ(s.run_messages(), "\nSet cursor in front of the sentence.");
  EXPECT_FALSE(s.dialogue().session().contains<dialogue::answer_flag>());
  // A solution found twice is written twice.
  s.run("John likes Ann. Whom does John like?");
  EXPECT_EQ(s.answer_file(), " MARY\n ANN\n ANN\n");
}

// The short answer is the asked part even where a variable of the user's
// is met before the question's own in the proof.
TEST(Answering, ShortAnswerIsTheAskedPart) {
  DialogueSession s;
  s.run("John likes Mary. Bob likes Ann.");
  short_answers(s, true);
  s.run("Whom does @P like?");
  EXPECT_EQ(s.answer_file(), " MARY\n ANN\n") << s.run_messages();
  s.run("Who likes @Q?");
  EXPECT_EQ(s.answer_file(), " JOHN\n BOB\n");
  short_answers(s, false);
  s.run("Whom does @P like?");
  EXPECT_EQ(s.answer_file(), " JOHN likes MARY.\n BOB likes ANN.\n");
}

// Questions as people type them: "which" asks as "what" does, a subject
// question, a capitalised first word, a statement with "?".
TEST(Answering, QuestionsAsPeopleTypeThem) {
  DialogueSession s;
  s.run("John likes Mary. Bob likes a girl. John likes a dog. Mary likes books.");
  const struct {
    const char* question;
    const char* file;
  } cases[] = {
      {"Which dog does John like?", " JOHN likes dog.\n"},
      {"What dog does John like?", " JOHN likes dog.\n"},
      {"Who likes Mary?", " JOHN likes MARY.\n"},
      {"Which books does Mary like?", " MARY likes books.\n"},
      {"Whom does Bob like?", " BOB likes girl.\n"},
  };
  for (const auto& c : cases) {
    s.run(c.question);
    EXPECT_EQ(s.answer_file(), c.file) << c.question << s.run_messages();
  }
  s.run("John likes Mary? John likes Ann? Does Bob like a girl?");
  EXPECT_EQ(s.run_messages(), "\n Yes.\n No.\n Yes.\nSet cursor in front of the sentence.");
}

TEST(Answering, AnswerFileHoldsTheLastQuestionUnlessAnswersAreAdded) {
  DialogueSession s;
  s.run("John likes Mary. Bob likes Ann. Whom does John like? Whom does Bob like?");
  EXPECT_EQ(s.answer_file(), " BOB likes ANN.\n");
  add_answers(s, true);
  s.run("Whom does John like? Whom does Bob like?");
  EXPECT_EQ(s.answer_file(), " BOB likes ANN.\n JOHN likes MARY.\n BOB likes ANN.\n");
}

TEST(Answering, YesNoQuestionsAreProvedOnceAndWriteNoAnswer) {
  DialogueSession s;
  s.run("John is tall. John is tall.");
  s.run("Is John tall? Is Mary tall?");
  EXPECT_EQ(s.run_messages(), "\n Yes.\n No.\nSet cursor in front of the sentence.");
  EXPECT_FALSE(s.answer_file_exists());
}

TEST(Answering, HowManyAddsTheNumbersOfEverySolution) {
  DialogueSession s;
  s.run("John bought 5 books. John bought 3 books. How many books did John buy?");
  EXPECT_EQ(s.answer_file(), " JOHN bought 8 books.\n") << s.run_messages();
  EXPECT_EQ(s.answers(), s.answer_file());
  // An or-joined determiner gives nothing; a question without solutions
  // one empty line.
  s.run("John bought 5 or 6 books. How many books did John buy?");
  EXPECT_EQ(s.answer_file(), " JOHN bought 8 books.\n");
  s.run("How many books did Mary buy?");
  EXPECT_EQ(s.answer_file(), "\n");
}

// Every phrase of a stored list counts once for each fact that holds it,
// whether or not the same phrase came in an answer before; a phrase of the
// list that is not the asked one never counts, however often it comes. More
// different phrases come than an answer keeps track of at once.
TEST(Answering, HowManyCountsRepeatedPhrasesOfListsAsOften) {
  DialogueSession s;
  std::string facts;
  for (int round = 0; round < 2; ++round)
    for (int i = 1; i <= 20; ++i)
      facts += "John bought " + std::to_string(i) + " books and " + std::to_string(i + 100) + " pens. ";
  s.run(facts + "John bought 5 pens and 4 books. How many books did John buy?");
  EXPECT_EQ(s.answer_file(), " JOHN bought 424 books.\n") << s.run_messages();
  s.run("How many pens did John buy?");
  EXPECT_EQ(s.answer_file(), " JOHN bought 4425 pens.\n") << s.run_messages();
}

TEST(Answering, HowWhenAndWhereQuestionsKeepTheAdverbialsOfTheirKind) {
  DialogueSession s;
  s.run("John runs in the park. John runs quickly. John runs at noon. John runs into the house.");
  const struct {
    const char* question;
    const char* file;
  } cases[] = {
      {"Where does John run?", " JOHN runs in park.\n JOHN runs into house.\n"},
      {"When does John run?", " JOHN runs at noon.\n"},
      {"How does John run?", " JOHN runs quickly.\n"},
      {"When does Mary run?", "\n"},
  };
  for (const auto& c : cases) {
    s.run(c.question);
    EXPECT_EQ(s.answer_file(), c.file) << c.question << s.run_messages();
  }
  // A statement whose only adverbial is of another kind answers nothing.
  s.run("Mary sings loudly. When does Mary sing?");
  EXPECT_EQ(s.answer_file(), "\n");
  // The line is the whole answer, every adverbial of the solution kept.
  s.run("Ann sings loudly at noon. When does Ann sing?");
  EXPECT_EQ(s.answer_file(), " ANN sings loudly at noon.\n");
  // Adverbials joined by "or" answer nothing.
  s.run("Bob sleeps at noon or at night. When does Bob sleep?");
  EXPECT_EQ(s.answer_file(), "\n");
}

TEST(Answering, WhatIsKnownAboutANounPhrase) {
  DialogueSession s;
  s.run("John likes Mary. Mary likes John. Bob is tall. John is happy if John is rich. John likes John. "
        "Mary likes John.");
  // A stored question is no fact; a fact of a problem's chain is one.
  kb::KnowledgeBase& kb = s.program().kb;
  kb.insert_kb(1, "general", *conv::sent_list(read_one(s, "Does John like Ann?")), grammar::sterm::a{"true"});
  kb.insert_kb(1, "pr_sp_p", *conv::sent_list(read_one(s, "John likes Bob.")), grammar::sterm::a{"true"});
  s.run("What do you know about John?");
  EXPECT_EQ(s.answer_file(),
            " JOHN likes MARY.\n MARY likes JOHN.\n JOHN likes JOHN.\n MARY likes JOHN.\n JOHN likes BOB.\n")
      << s.run_messages();
  EXPECT_EQ(s.answers(), s.answer_file());
  s.run("What do you know about Ann?");
  EXPECT_EQ(s.answer_file(), "");
  EXPECT_EQ(s.answers(), "");
}

// Each fact is judged by its own phrases however many other phrases came
// before it: here more than the answerer keeps the outcomes of, each fact
// about Ann naming someone not met before.
TEST(Answering, WhatIsKnownHoldsOverManyDifferentPhrases) {
  DialogueSession s;
  const char* names[] = {"Al",  "Bea", "Cal", "Dan", "Eve", "Fay", "Gus", "Hal", "Ike", "Jan",
                         "Kim", "Lee", "Max", "Ned", "Ola", "Pam", "Rex", "Sue", "Tom", "Una"};
  std::string facts = "Al likes Bea. ";
  std::string known;
  for (const char* name : names) {
    facts += std::string(name) + " likes Ann. ";
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    known += " " + upper + " likes ANN.\n";
  }
  s.run(facts + "Ann likes Al.");
  s.run("What do you know about Ann?");
  EXPECT_EQ(s.answer_file(), known + " ANN likes AL.\n") << s.run_messages();
}

// The facts passed over unread are those that cannot match: what is known
// still comes through a name's words, a variable, an is-a or a synonym.
TEST(Answering, WhatIsKnownComesThroughNamesVariablesAndTheSemantics) {
  DialogueSession s;
  s.program().semantics.add(grammar::is0{"dog", "animal"});
  s.program().semantics.add(grammar::eq0{"hound", "dog"});
  s.dialogs.answerAsk(1);  // the changed semantics are not saved at the end
  s.run("John likes Mary. Bob likes cake. @X likes Ann. John Smith sleeps. Mary sleeps. The dog sleeps. "
        "The hound barks. The stone falls. The animal eats.");
  s.run("What do you know about John?");
  EXPECT_EQ(s.answer_file(), " JOHN likes MARY.\n @X likes ANN.\n JOHN SMITH sleeps.\n") << s.run_messages();
  s.run("What do you know about the animal?");
  EXPECT_EQ(s.answer_file(), " @X likes ANN.\n dog sleeps.\n hound barks.\n animal eats.\n") << s.run_messages();
}

// A wh-question answered while a chapter is told (here by the program's
// reaction from an event handled during the telling, as a timer's rules or
// a peer's text would ask it) sets its answers off from the told text with
// a line break; a yes/no question adds nothing to the told text.
TEST(Answering, AQuestionAskedWhileAChapterIsToldIsSetOffFromTheTelling) {
  DialogueSession s;
  s.run("start block: \"chapter\"; \"intro\"; John is a boy.\nend block: \"chapter\"; \"intro\".\n"
        "John likes Mary.");
  const grammar::sent whom = read_one(s, "Whom does John like?");
  const grammar::sent does = read_one(s, "Does John like Mary?");
  add_answers(s, true);
  s.run("Whom does John like?");
  ASSERT_EQ(s.answer_file(), " JOHN likes MARY.\n");
  dialogue::Dialogue& d = s.dialogue();
  bool asked = false;
  QTimer during;
  during.setInterval(0);
  QObject::connect(&during, &QTimer::timeout, [&] {
    if (asked || !d.session().contains<dialogue::tell_flag>()) return;
    asked = true;
    s.program().reaction.react(d, 0, "", does);
    s.program().reaction.react(d, 0, "", whom);
  });
  during.start();
  s.run("use chapter: \"intro\".");
  ASSERT_TRUE(asked);
  EXPECT_EQ(s.answer_file(), " JOHN likes MARY.\n\n JOHN is boy.\n\n JOHN likes MARY.\n") << s.run_messages();
  EXPECT_TRUE(has(s.run_messages(), "\n Yes.")) << s.run_messages();
}

}  // namespace
}  // namespace velmor
