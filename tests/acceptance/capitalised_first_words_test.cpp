// Sentences typed as people type them, with a capital first word: the
// statements, questions and orders whose first word is both a dictionary
// word and a possible name, through GO, with their exact replies; every
// order of the command table among them.
#include <gtest/gtest.h>

#include "dialogue_loop/dialogue.h"
#include "lexicon/dictionary.h"
#include "platform_layer/extdb/extdb.h"
#include "support/dialogue_harness.h"

namespace velmor::testing {
namespace {

constexpr std::string_view kEnd = "\nSet cursor in front of the sentence.";

struct Typed {
  const char* text;
  const char* messages;  // the run's messages, the closing kEnd left out
};

void run_all(DialogueSession& s, const std::vector<Typed>& cases) {
  for (const Typed& c : cases) {
    s.run(c.text);
    EXPECT_EQ(s.run_messages(), c.messages + std::string(kEnd)) << c.text;
  }
}

// The first word is read as the user meant it: a closed-class or inflected
// word is the word, a run of capitalised words one name, and a name that
// is also a verb stays the name; each statement is stored under its name,
// as the question after it shows.
TEST(CapitalisedFirstWords, StatementsAndQuestionsReadAsMeant) {
  DialogueSession s;
  run_all(s, {
                 {"John is tall. Is John tall?", "\nAccepted.\n Yes."},
                 {"Anna Smith sings. Does Anna Smith sing?", "\nAccepted.\n Yes."},
                 {"The dog sees a cat. Does the dog see a cat?", "\nAccepted.\n Yes."},
                 {"Dogs are animals!", "\nSemantics accepted."},
                 {"John likes Mary. Does John like Mary?", "\nAccepted.\n Yes."},
                 {"Turkey borders Greece. Does Turkey border Greece?", "\nAccepted.\n Yes."},
                 {"Bill pays Ann. Does Bill pay Ann?", "\nAccepted.\n Yes."},
                 {"Will is tall. Is Will tall?", "\nAccepted.\n Yes."},
                 {"May likes John. Does May like John?", "\nAccepted.\n Yes."},
                 {"Big Ben is old. Is Big Ben old?", "\nAccepted.\n Yes."},
                 {"United Kingdom borders Ireland. Does United Kingdom border Ireland?", "\nAccepted.\n Yes."},
                 {"New York is big. Is New York big?", "\nAccepted.\n Yes."},
                 {"Bob runs. Does Bob run?", "\nAccepted.\n Yes."},
                 {"Mark reads books. Does Mark read books?", "\nAccepted.\n Yes."},
                 {"Sue likes Bob. Does Sue like Bob?", "\nAccepted.\n Yes."},
             });
  s.run("Bill owns the red car. Who owns the red car?");
  EXPECT_EQ(s.run_messages(), "\nAccepted." + std::string(kEnd));
  EXPECT_EQ(s.answer_file(), " BILL owns red car.\n");
  s.dialogs.answerAsk(1);  // the semantics taught above: not saved at the end
}

// Every order of the command table, typed with a capital, is carried out
// with its reply (an order read as a statement would answer "Accepted.").
TEST(CapitalisedFirstWords, EveryOrderOfTheCommandTable) {
  DialogueSession s;
  s.run("John is happy if John is rich. Ann likes Tom. Ann likes Bob. Tom sells a lamp for 4 dollars.");
  run_all(s, {
                 {"Pause. Continue.", "\nPause.\nContinue."},
                 {"Turn on short answers. Turn on short answers.", "\nOK.\nI already turned on short answers."},
                 {"Turn on full answers. Turn on full answers.", "\nOK.\nI already turned on full answers."},
                 {"Turn on conscience. Turn off conscience.", "\nOK.\nOK."},
                 {"Add answer. Add answers. Overwrite answer.", "\nOK.\nOK.\nOK."},
                 {"Remember forecast. Forget forecast.", "\nOK.\nOK."},
                 {"Turn on trace. Turn off trace.", "\nOK.\nOK."},
                 {"Turn on sound. Turn off sound.", "\nOK.\nOK."},
                 {"Turn on object. Turn off object.", "\nOK.\nOK."},
                 {"Turn off virtual machine.", "\nOK."},
                 {"Combine a lamp.", "\nOK."},
                 {"Open the door.", "\nNow I can't execute this action."},
             });
  EXPECT_EQ(s.dialogue().session().count<dialogue::add_flag>(), 0u);
  // (The fold's result line is the answering's; here only the order counts.)
  s.run("Calculate #num(@X); Ann likes @X.");
  EXPECT_TRUE(s.run_messages().starts_with(" 2")) << s.run_messages();
  EXPECT_TRUE(s.run_messages().ends_with("\n\nOK." + std::string(kEnd))) << s.run_messages();

  s.dialogs.answerAsk(0);
  s.run("Forget rules. Is John happy?");
  EXPECT_EQ(s.run_messages(), "\n1 rules deleted.\n No." + std::string(kEnd));
  EXPECT_EQ(s.dialogs.last().text, "Erase all rules from chain \"general\"?");

  s.run("block: \"compile to\" \"goals\". Turn off virtual machine. end block: \"compile\". "
        "Turn on virtual machine.");
  EXPECT_EQ(s.run_messages(),
            "\nStarting virtual machine 1.0.\nOK.\nVirtual machine 1.0 is stopped." + std::string(kEnd));

  s.run("Stop. John is tall.");
  EXPECT_EQ(s.run_messages(), "\nStop.");
  s.dialogs.answerAsk(1);
  s.run("Erase knowledge. John is tall.");
  EXPECT_EQ(s.run_messages(), "\nKnowledge base was not erased.");
  s.dialogs.answerAsk(0);
  s.run("Erase knowledge.");
  EXPECT_EQ(s.run_messages(), "\nKnowledge base was erased.");
}

// A work folder whose word file was made before the names list: the program
// gives it the starter dictionary's names once, keeping the user's words, so
// that a name that is also a verb makes a statement there too.
TEST(CapitalisedFirstWords, AWordFileFromBeforeTheNamesListGetsTheStartersNames) {
  DialogueSession s;
  lexicon::Dictionary* dic = &s.program().dictionary;
  dic->add_word("glorp", lexicon::Part::verb(), {});
  s.quit();  // the user's word goes to the folder's fdic.dic
  {
    extdb::Registry registry;
    extdb::Database& words = registry.open("old", extdb::Place::in_file, s.folder.path() / lexicon::kWordsFile);
    ASSERT_TRUE(words.delete_tree("names"));
    ASSERT_TRUE(words.delete_chain("names"));
    registry.close("old");
  }
  s.start();
  s.menu(10098);  // File > Dialogue
  dic = &s.program().dictionary;
  EXPECT_TRUE(dic->has_names_list());
  EXPECT_NE(s.messages().find("had no names list"), std::string::npos) << s.messages();
  EXPECT_TRUE(dic->is_name("bob"));
  EXPECT_EQ(dic->readings("glorp").front(), (lexicon::Reading{"glorp", lexicon::Part::verb(), 1}));
  run_all(s, {{"Bob runs. Does Bob run?", "\nAccepted.\n Yes."}});

  // Taken once: the names are in the user's file from now on.
  s.quit();
  s.start();
  dic = &s.program().dictionary;
  EXPECT_EQ(s.messages().find("had no names list"), std::string::npos) << s.messages();
  EXPECT_TRUE(dic->is_name("bob"));
  EXPECT_FALSE(dic->readings("glorp").empty());
  EXPECT_EQ(dic->readings("glorp").front().base, "glorp");
}

}  // namespace
}  // namespace velmor::testing
