// The tokenizer over the fixture dictionary and the add-word dialogue, the
// dialogue answered by scripted questions.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "grammar/dictionary_words.h"
#include "grammar/tokenizer.h"
#include "lexicon/fixture.h"

namespace velmor::grammar {
namespace {

using gui::Fields;
using lexicon::Part;
using lexicon::PartKind;

const Part kUnknown = Part::simple(PartKind::unknown);

class TokenizerDictionaryTest : public lexicon::testing::FixtureTest {
 protected:
  void SetUp() override {
    FixtureTest::SetUp();
    out.set_current(sink);
  }

  // Tokenizes `text` with a fresh reading cache; the tokenizer writes to the
  // same current output as the dialogue, as in a session.
  TokenizeResult run(std::string_view text) {
    readings.clear_tw();
    return tokl(0, text, words, readings, out);
  }
  // The script of a dialogue that adds `word` as a noun whose forms are
  // accepted.
  void add_noun(const std::string& word) {
    q.answerCustom(Fields{});                  // Add word to dictionary
    q.answerCustom(Fields{{"text", word}});    // Edit word>>
    q.answerCustom(Fields{{"text", "n"}});     // the part of speech
    q.answerCustom(Fields{});                  // all forms correct
  }
  void decline() { q.answerCustom(std::nullopt); }  // Continue dialogue
  void expect_script_done() {
    EXPECT_EQ(q.pending(), 0u) << "answers left over";
    EXPECT_TRUE(q.failures().empty()) << q.failures().front();
  }

  gui::ScriptedQuestions q;
  core::StringSink sink;
  core::OutputRouter out;
  DictionaryWords words{dic, q, out};
  SentenceReadings readings;
};

TEST_F(TokenizerDictionaryTest, KnownWordsCacheEveryReadingInDictionaryOrder) {
  TokenizeResult r = run("the children work earlier.");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(to_text(r.tokens), R"([t("the"),t("children"),t("work"),t("earlier"),fullstop])");
  // A base's entries in stored order ("work": noun, then verb); an
  // irregular form before a regular inflection ("earlier").
  const std::vector<Tw> expected = {
      {"the", "the", Part::article("def"), 1},
      {"children", "child", Part::noun({258}), 2},
      {"work", "work", Part::noun(), 1},
      {"work", "work", Part::verb(), 1},
      {"earlier", "early", Part::adverb({258, 259}), 2},
      {"earlier", "early", Part::adjective(), 2},
  };
  EXPECT_EQ(readings.tw(), expected);
  EXPECT_EQ(sink.text(), "");
  EXPECT_TRUE(q.asked().empty());
}

TEST_F(TokenizerDictionaryTest, AnUnknownWordIsAddedAndReadAgain) {
  add_noun("zorg");
  TokenizeResult r = run("a zOrg works.");
  expect_script_done();
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(to_text(r.tokens), R"([t("a"),t("zorg"),t("works"),fullstop])");
  // The message with the word as typed, then the dialogue's own output: its
  // list of part names and the forms of the new word.
  const std::string message = "\n>> Unknown word: zOrg";
  const std::string forms =
      "\nzorg  noun"
      "\n1  zorg  singular"
      "\n2  zorgs  plural"
      "\n                                Are all forms correct ?";
  const std::string& text = sink.text();
  ASSERT_GT(text.size(), message.size() + forms.size());
  EXPECT_EQ(text.substr(0, message.size() + 13), message + "\n v   - verb,");
  EXPECT_EQ(text.substr(text.size() - forms.size()), forms);
  EXPECT_EQ(text.find(">> Unknown word:", message.size()), std::string::npos);  // asked once
  ASSERT_EQ(q.asked().size(), 4u);
  EXPECT_EQ(q.asked()[1].custom.fields.at("text"), "zOrg");  // Edit word>> starts from it
  // The unknown reading of the first lookup stays before the new one, and
  // the words after it are read as usual.
  const std::vector<Tw> expected = {
      {"a", "a", Part::article("indef"), 1},
      {"zorg", "zorg", kUnknown, 0},
      {"zorg", "zorg", Part::noun(), 1},
      {"works", "work", Part::noun(), 2},
      {"works", "work", Part::verb(), 5},
  };
  EXPECT_EQ(readings.tw(), expected);

  // Stored: a later sentence finds the word and its forms without a question.
  sink = core::StringSink{};
  r = run("zorgs and a zorg");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(sink.text(), "");
  EXPECT_EQ(q.asked().size(), 4u);
  EXPECT_EQ(readings.tw().front(), (Tw{"zorgs", "zorg", Part::noun(), 2}));
  EXPECT_EQ(readings.tw().back(), (Tw{"zorg", "zorg", Part::noun(), 1}));
}

TEST_F(TokenizerDictionaryTest, ADialogueThatStoresNothingAsksAgainUntilDeclined) {
  q.answerCustom(Fields{});       // Add word to dictionary
  q.answerCustom(std::nullopt);   // Edit word>> cancelled: nothing stored
  decline();                      // asked again about the same word
  TokenizeResult r = run("a zorg");
  expect_script_done();
  EXPECT_EQ(r.status, TokenizeResult::Status::refused);
  EXPECT_EQ(sink.text(), "\n>> Unknown word: zorg\n>> Unknown word: zorg");
  EXPECT_EQ(q.asked().size(), 3u);
}

TEST_F(TokenizerDictionaryTest, RefusalEndsTokenizingAndStoresNothing) {
  decline();
  TokenizeResult r = run("the dog likes a zorg and a cat.");
  expect_script_done();
  EXPECT_EQ(r.status, TokenizeResult::Status::refused);
  EXPECT_EQ(r.error_offset, 16);  // at "zorg"
  EXPECT_EQ(sink.text(), "\n>> Unknown word: zorg");
  EXPECT_EQ(q.asked().size(), 1u);
  // Nothing after the refused word was read.
  ASSERT_FALSE(readings.tw().empty());
  EXPECT_EQ(readings.tw().back(), (Tw{"zorg", "zorg", kUnknown, 0}));
  for (const Tw& t : readings.tw()) EXPECT_NE(t.word, "cat");
  // The dictionary is unchanged: the next run asks again.
  EXPECT_TRUE(dic.stored_parts("zorg").empty());
  decline();
  sink = core::StringSink{};
  EXPECT_EQ(run("zorg").status, TokenizeResult::Status::refused);
  EXPECT_EQ(sink.text(), "\n>> Unknown word: zorg");
  expect_script_done();
}

// A word's readings are kept from one sentence to the next; each change of
// the dictionary must be seen by the next lookup all the same, as a word
// source that has kept nothing sees it.
TEST_F(TokenizerDictionaryTest, EveryChangeOfTheDictionaryIsSeenByTheNextLookup) {
  lexicon::testing::TempDir other;
  // A second pair, "words.dic"/"words.prt", that lacks "walk".
  const auto other_dictionary = [&] {
    const std::filesystem::path src = other.path() / "other.src";
    std::ofstream(src) << "zebra\tn\n";
    lexicon::BuildOptions no_fixed;
    no_fixed.require_fixed_entries = false;
    EXPECT_TRUE(lexicon::build_dictionary_files({src}, lexicon::testing::shipped_letters(), other.path(), no_fixed)
                    .problems.empty());
    std::filesystem::rename(other.path() / "fdic.dic", other.path() / "words.dic");
    std::filesystem::rename(other.path() / "fdic.prt", other.path() / "words.prt");
    return other.path() / "words.dic";
  };
  struct Case {
    const char* change;
    const char* word;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"a reading added to a known word", "work", [&] { dic.add_word("work", Part::adjective(), {}); }},
      {"the base of an unknown form added", "zorgs", [&] { dic.add_word("zorg", Part::noun(), {}); }},
      {"another dictionary loaded", "walk",
       [&] { dic.load(other_dictionary(), extdb::Place::in_memory, dir.path().string() + "/"); }},
      {"the letter classes replaced", "stopped", [&] { dic.set_letters(lexicon::LetterClasses()); }},
      {"the dictionary closed", "works", [&] { dic.end_dic(); }},
      {"the dictionary started again", "works",
       [&] {
         dic.end_dic();
         words.lookup("works");
         dic.begin_dic(dir.path());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    dic.end_dic();
    dic.begin_dic(dir.path());
    const std::vector<lexicon::Reading> before = words.lookup(c.word);
    EXPECT_EQ(words.lookup(c.word), before);
    c.make();
    DictionaryWords fresh{dic, q, out};
    const std::vector<lexicon::Reading> after = words.lookup(c.word);
    EXPECT_EQ(after, fresh.lookup(c.word));
    EXPECT_EQ(dic.formflag(), !after.empty());
    if (std::string_view(c.change) != "the dictionary started again") {
      EXPECT_NE(after, before);
    }
  }
}

}  // namespace
}  // namespace velmor::grammar
