// The dialogue loop through GO of the real program: how texts are cut into
// sentences, where the caret goes back, and what the run writes.
#include <gtest/gtest.h>

#include <filesystem>

#include "lexicon/dictionary.h"
#include "support/dialogue_harness.h"
#include "support/recording_reaction.h"

namespace velmor {
namespace {

using testing::DialogueSession;
using testing::RecordingReaction;

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(DialogueRun, TwoSentencesRunToTheEndOfTheText) {
  DialogueSession s;
  RecordingReaction r;
  s.dialogue().set_reaction(r);
  s.run("Tom is a man. Does Tom like Mary?");
  ASSERT_EQ(r.texts(), (std::vector<std::string>{"Tom is a man.", "Does Tom like Mary?"})) << s.run_messages();
  EXPECT_EQ(r.seen[1].offset, 1);  // the blank before the second sentence
  EXPECT_EQ(s.err_pos(), 15);
  EXPECT_EQ(s.caret(), 14u);
  EXPECT_EQ(s.run_messages(), "\nSet cursor in front of the sentence.");
  EXPECT_TRUE(s.dialogs.asked().empty());
}

// Sentences typed as people type them, with a capital first word: the
// grammar decides per sentence whether that word is a name or a word.
TEST(DialogueRun, ACapitalisedFirstWordReadsAsTheUserMeantIt) {
  DialogueSession s;
  RecordingReaction r;
  s.dialogue().set_reaction(r);
  s.run("Is John tall? Who owns the car? John likes Mary. Continue.");
  ASSERT_EQ(r.seen.size(), 4u) << s.run_messages();
  EXPECT_TRUE(has(r.seen[0].term, "q(\"g\")")) << r.seen[0].term;
  EXPECT_TRUE(has(r.seen[1].term, "q(\"sp\")")) << r.seen[1].term;
  EXPECT_TRUE(has(r.seen[2].term, "JOHN")) << r.seen[2].term;  // the name
  EXPECT_FALSE(has(r.seen[2].term, "q(")) << r.seen[2].term;
  EXPECT_TRUE(r.seen[3].term.ends_with(",o)")) << r.seen[3].term;  // an order
  EXPECT_FALSE(has(r.seen[3].term, "CONTINUE")) << r.seen[3].term;
}

// Caret before GO, the cursor and the caret after the run, over texts with
// blanks, line feeds and comments. err_pos is 1-based, the caret 0-based.
TEST(DialogueRun, CaretTable) {
  struct Case {
    const char* text;
    std::size_t caret_before;
    std::vector<std::string> processed;
    int err_pos;
    std::size_t caret_after;
  };
  const Case cases[] = {
      {"Tom is a man.", 0, {"Tom is a man."}, 1, 0},
      {"  Tom is a man.", 0, {"Tom is a man."}, 3, 2},
      {"\n\nTom is a man.\n", 0, {"Tom is a man."}, 3, 2},
      {"Tom is a man.\n  Ann is a woman.", 0, {"Tom is a man.", "Ann is a woman."}, 17, 16},
      {"Tom is a man.\n  Ann is a woman.", 13, {"Ann is a woman."}, 17, 16},
      {"% note. Tom is a man.", 0, {"Tom is a man."}, 9, 8},
      {"Tom is a man. % a comment at the end.", 0, {"Tom is a man."}, 1, 0},
      {"% only a comment.", 0, {}, 0, 0},
      {"Tom is a man.   ", 13, {}, 0, 0},  // nothing after the caret: err_pos keeps its value
      {"Tom is a man", 0, {"Tom is a man"}, 1, 0},  // no end mark: one sentence
  };
  for (const Case& c : cases) {
    DialogueSession s;
    RecordingReaction r;
    s.dialogue().set_reaction(r);
    s.run(c.text, c.caret_before);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(r.texts(), c.processed);
    EXPECT_EQ(s.err_pos(), c.err_pos);
    EXPECT_EQ(s.caret(), c.caret_after);
    EXPECT_TRUE(has(s.run_messages(), "Set cursor in front of the sentence.")) << s.run_messages();
  }
}

TEST(DialogueRun, EndMarksInsideNumbersAndQuotesDoNotCut) {
  DialogueSession s;
  RecordingReaction r;
  s.dialogue().set_reaction(r);
  s.run("@X := 3.5. Tom said \"stop. now.\" loudly.");
  ASSERT_EQ(r.texts().size(), 2u) << s.run_messages();
  EXPECT_EQ(r.texts()[0], "@X := 3.5.");
  EXPECT_EQ(r.texts()[1], "Tom said \"stop. now.\" loudly.");
}

TEST(DialogueRun, ACommentWithAnOddQuoteIsSkipped) {
  DialogueSession s;
  RecordingReaction r;
  s.dialogue().set_reaction(r);
  s.run("% he said \"hi. Tom is a man.");
  EXPECT_EQ(r.texts(), (std::vector<std::string>{"Tom is a man."}));
  EXPECT_FALSE(has(s.run_messages(), "Quotation marks")) << s.run_messages();
}

TEST(DialogueRun, AnUnclosedQuoteStopsWithTheCaretAtTheQuote) {
  DialogueSession s;
  RecordingReaction r;
  s.dialogue().set_reaction(r);
  s.run("Tom is a man. Tom said \"stop.");
  EXPECT_EQ(r.texts(), (std::vector<std::string>{"Tom is a man."}));
  EXPECT_EQ(s.run_messages(), "\n   Quotation marks not closed.");
  EXPECT_EQ(s.caret(), 23u);  // the quote
}

TEST(DialogueRun, ASentenceThatDoesNotParseStopsTheRunThere) {
  DialogueSession s;
  RecordingReaction r;
  s.dialogue().set_reaction(r);
  s.run("Tom is a man. #f(1) John likes Mary. Ann is a woman.");
  EXPECT_EQ(r.texts(), (std::vector<std::string>{"Tom is a man."}));
  EXPECT_EQ(s.run_messages(), "\nI don't understand this sentence.");
  EXPECT_EQ(s.err_pos(), 15);
  EXPECT_EQ(s.caret(), 14u);
  EXPECT_EQ(s.pos(), 13);  // the cursor stays before the sentence
  // GO again from there stops at the same sentence.
  s.go();
  EXPECT_EQ(s.caret(), 14u);
}

TEST(DialogueRun, ScanErrorsPutTheCaretAtTheFault) {
  DialogueSession s;
  s.run("Tom is a man. Tom likes #f(x).");
  EXPECT_TRUE(has(s.run_messages(), "Syntax error in function")) << s.run_messages();
  EXPECT_EQ(s.caret(), 24u);  // the "#"
  // The message names the call and what in it could not be read.
  s.run("Write: #to_str(2 + 3 * 4).");
  EXPECT_EQ(s.run_messages(),
            "\nSyntax error in function #to_str: \"+\" cannot stand among its arguments, which are numbers, "
            "strings and variables separated by commas.");
  EXPECT_EQ(s.caret(), 7u);
}

// A long run can be scrolled back through: the message window keeps every
// line of it, not the last hundred.
TEST(DialogueRun, TheMessageWindowKeepsALongRun) {
  DialogueSession s;
  std::string text;
  for (int i = 0; i < 300; ++i) text += "Tom is a man. ";
  s.run(text);
  const std::string all = s.messages();
  std::size_t accepted = 0;
  for (std::size_t at = all.find("\nAccepted."); at != std::string::npos; at = all.find("\nAccepted.", at + 1))
    ++accepted;
  EXPECT_EQ(accepted, 300u);
}

TEST(DialogueRun, UnknownWordRefusedStopsAtItsSentence) {
  DialogueSession s;
  RecordingReaction r;
  s.dialogue().set_reaction(r);
  s.dialogs.answerCustom(std::nullopt);  // "Unknown word": Continue dialogue
  s.run("Tom is a man. Tom is a blorf. Ann is a woman.");
  EXPECT_EQ(r.texts(), (std::vector<std::string>{"Tom is a man."}));
  EXPECT_TRUE(has(s.run_messages(), "\n>> Unknown word: blorf")) << s.run_messages();
  ASSERT_EQ(s.dialogs.asked().size(), 1u);
  EXPECT_EQ(s.dialogs.asked()[0].custom.name, "add_word");
  EXPECT_EQ(s.caret(), 14u);
  EXPECT_EQ(s.dialogs.pending(), 0u);
}

TEST(DialogueRun, UnknownWordAddedIsKnownFromThenOn) {
  DialogueSession s;
  RecordingReaction r;
  s.dialogue().set_reaction(r);
  s.dialogs.answerCustom(gui::Fields{});                      // Add word to dictionary
  s.dialogs.answerCustom(gui::Fields{{"text", "blorf"}});     // the base form
  s.dialogs.answerCustom(gui::Fields{{"text", "n"}});         // a noun
  s.dialogs.answerCustom(gui::Fields{});                      // all forms correct
  s.run("Tom is a blorf. Ann is a blorf.");
  EXPECT_EQ(r.texts(), (std::vector<std::string>{"Tom is a blorf.", "Ann is a blorf."})) << s.run_messages();
  EXPECT_EQ(s.dialogs.pending(), 0u);
  EXPECT_EQ(s.dialogs.asked().size(), 4u);  // asked once: the second time the word is known
}

// The words read in one run are kept for the next; a change of the
// dictionary between two GOs is seen by the second all the same.
TEST(DialogueRun, AChangeOfTheDictionaryBetweenTwoRunsIsSeenByTheSecond) {
  DialogueSession s;
  RecordingReaction r;
  s.dialogue().set_reaction(r);
  lexicon::Dictionary& dic = s.program().dictionary;
  const std::filesystem::path plain = s.folder / "plain.dic";
  dic.save_as(plain);
  const std::string text = "Tom is a blorf.";
  s.dialogs.answerCustom(std::nullopt);  // "Unknown word": Continue dialogue
  s.run(text);
  EXPECT_TRUE(r.texts().empty());
  // Stored past the add-word dialogue.
  dic.add_word("blorf", lexicon::Part::noun(), {});
  s.run(text);
  EXPECT_EQ(r.texts(), (std::vector<std::string>{text})) << s.run_messages();
  // The pair saved before it was stored.
  dic.load(plain, extdb::Place::in_memory, "");
  s.dialogs.answerCustom(std::nullopt);
  s.run(text);
  EXPECT_EQ(r.texts().size(), 1u);
  EXPECT_TRUE(has(s.run_messages(), "\n>> Unknown word: blorf")) << s.run_messages();
  EXPECT_EQ(s.dialogs.pending(), 0u);
  EXPECT_EQ(s.dialogs.asked().size(), 2u);
}

TEST(DialogueRun, TalkToARemotePartnerWithoutPeerStopsAtTheSentence) {
  DialogueSession s;
  RecordingReaction r;
  s.dialogue().set_reaction(r);
  s.run("#talk_to(\"remote_user\"). % still a comment. Tom is a man.");
  EXPECT_TRUE(r.texts().empty());
  EXPECT_EQ(s.run_messages(), "\nTalk to remote_user.\nNot connected.");
  EXPECT_EQ(s.caret(), 44u);  // "Tom"
  // A blank after "#" is allowed; a blank before the parenthesis makes the
  // directive an ordinary sentence (here a lone call), which is not sent.
  s.run("# talk_to(\"local\"). Tom is a man. #talk_to (\"x\").");
  EXPECT_EQ(r.texts(), (std::vector<std::string>{"Tom is a man.", "#talk_to (\"x\")."}));
  EXPECT_EQ(s.run_messages(), "\nTalk to local.\nSet cursor in front of the sentence.");
}

TEST(DialogueRun, AJumpOfTheReactionMovesTheCursor) {
  DialogueSession s;
  RecordingReaction r;
  // The first sentence jumps over the second.
  r.step = [](dialogue::Dialogue& d, std::size_t i, const std::string&) {
    if (i != 0) return;
    d.session().replace(dialogue::pos{28});
    d.session().add(dialogue::not_shift_pos_flag{});
  };
  s.dialogue().set_reaction(r);
  s.run("Tom is a man. Ann is a cat. Ann is a woman.");
  EXPECT_EQ(r.texts(), (std::vector<std::string>{"Tom is a man.", "Ann is a woman."}));
}

TEST(DialogueRun, NulBytesAndOverlongSentencesAreRefusedWithAMessage) {
  DialogueSession s;
  RecordingReaction r;
  s.dialogue().set_reaction(r);
  s.run(std::string("Tom is a man. Tom \0 is. Ann is a woman.", 40));
  EXPECT_EQ(r.texts(), (std::vector<std::string>{"Tom is a man."}));
  EXPECT_TRUE(has(s.run_messages(), "Unknown character")) << s.run_messages();

  std::string huge = "Tom is a man. ";
  for (int i = 0; i < 30000; ++i) huge += "and Tom ";
  s.run(huge);
  EXPECT_EQ(r.texts().size(), 2u);
  EXPECT_TRUE(has(s.run_messages(), "The sentence is too long (239999 characters); end it with")) << s.run_messages();
  EXPECT_EQ(s.caret(), 14u);
  // One that has its end mark is told that it is too long, not to end it.
  s.run(huge + "is a man.");
  EXPECT_TRUE(has(s.run_messages(), "The sentence is too long (240009 characters): a sentence may have at most "
                                    "100000 bytes."))
      << s.run_messages();
  EXPECT_FALSE(has(s.run_messages(), "end it with")) << s.run_messages();
}

}  // namespace
}  // namespace velmor
