// The scripted modal questions: answers in order, every question recorded,
// a missing or wrong answer fails loudly, also through an event handler.
#include "gui_fixture.h"

namespace velmor::gui {
namespace {

using testing::GuiTest;

// One queue serves every kind of question. The nine answers queued here are taken front to back by
// the nine questions that need one; note and error take none but are recorded too, which makes
// eleven records.
TEST(ScriptedQuestions, AnswersInOrderAndRecordsEveryQuestion) {
  ScriptedQuestions q;
  q.answerAsk(1);
  q.answerString("; ");
  // A queued nullopt is an answer in its own right: getString returns it, whereas an empty queue
  // makes the question throw.
  q.answerString(std::nullopt);
  q.answerList(2);
  q.answerOpenFile("/data/pexa.dba");
  q.answerSaveFile("");
  q.answerOpenFiles({"/in/a.txt", "/in/b.txt"});
  q.answerCustom(Fields{{"word", "glorp"}, {"part", "noun"}});
  q.answerCustom(std::nullopt);

  q.note("About", "Version 5.1");
  EXPECT_EQ(q.ask("Warning", "Erase inf.kbo?", {"&OK", "&Cancel"}), 1);
  EXPECT_EQ(q.getString("", "List separator:", ";"), "; ");
  EXPECT_EQ(q.getString("Word", "Base form:", "glorps"), std::nullopt);
  EXPECT_EQ(q.listSelect("Forms", {"a", "b", "c"}, 0), 2);
  const FileRequest open{"Open database", "*.dba", {{"*.dba", "*.dba"}}, ""};
  EXPECT_EQ(q.openFileName(open), "/data/pexa.dba");
  EXPECT_EQ(q.saveFileName({"Save as", "*.dba", {{"*.dba", "*.dba"}}, ""}), "");
  EXPECT_EQ(q.openFileNames({"", "*.txt", {{"*.txt", "*.txt"}, {"*.*", "*.*"}}, ""}),
            (std::vector<std::string>{"/in/a.txt", "/in/b.txt"}));
  EXPECT_EQ(q.custom({"add_word", "Unknown word", {{"word", "glorps"}}}),
            (Fields{{"word", "glorp"}, {"part", "noun"}}));
  EXPECT_EQ(q.custom({"add_word", "Unknown word", {}}), std::nullopt);
  q.error("Error", "Cannot open file");
  EXPECT_EQ(q.pending(), 0u);
  EXPECT_NO_THROW(q.expectDone());

  // Records stand in the order of the calls, so the indices below follow the sequence above: a[0]
  // is the note, a[4] the list, a[7] the request for several files and a[10] the error.
  const auto& a = q.asked();
  ASSERT_EQ(a.size(), 11u);
  EXPECT_EQ(a[0].kind, QuestionKind::Note);
  EXPECT_EQ(a[0].text, "Version 5.1");
  EXPECT_EQ(a[1].kind, QuestionKind::Ask);
  EXPECT_EQ(a[1].title, "Warning");
  EXPECT_EQ(a[1].text, "Erase inf.kbo?");
  EXPECT_EQ(a[1].buttons, (std::vector<std::string>{"&OK", "&Cancel"}));
  EXPECT_EQ(a[2].text, "List separator:");
  EXPECT_EQ(a[2].initial, ";");
  EXPECT_EQ(a[4].items, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(a[4].preselected, 0);
  EXPECT_EQ(a[5].title, "Open database");
  EXPECT_EQ(a[5].initial, "*.dba");
  ASSERT_EQ(a[7].file.filters.size(), 2u);
  EXPECT_EQ(a[7].file.filters[1].pattern, "*.*");
  EXPECT_EQ(a[8].custom.name, "add_word");
  EXPECT_EQ(a[8].custom.fields.at("word"), "glorps");
  EXPECT_EQ(q.last().kind, QuestionKind::Error);
}

// Covers three ways to fail: nothing queued, an answer meant for another kind of question, and an
// index outside the choices.
TEST(ScriptedQuestions, MissingWrongOrOutOfRangeAnswersThrowAndAreKept) {
  ScriptedQuestions q;
  EXPECT_THROW(q.ask("Warning", "Erase?", {"&OK", "&Cancel"}), ScriptError);
  q.answerString("x");
  EXPECT_THROW(q.listSelect("Forms", {"a"}, -1), ScriptError);  // the answer is for get_string
  EXPECT_EQ(q.pending(), 1u);                                    // and stays queued
  EXPECT_EQ(q.getString("", "p", ""), "x");
  // Button answers count from 0, so two buttons allow 0 and 1. Unlike the mismatched answer above,
  // this one is used up by the failing call, or the list question below would meet it first.
  q.answerAsk(2);
  EXPECT_THROW(q.ask("Warning", "Erase?", {"&OK", "&Cancel"}), ScriptError);
  q.answerList(-1);
  EXPECT_EQ(q.listSelect("Forms", {"a"}, 0), -1);  // closed without a choice
  ASSERT_EQ(q.failures().size(), 3u);
  EXPECT_NE(q.failures()[0].find("no scripted answer for ask \"Warning\""), std::string::npos);
  EXPECT_NE(q.failures()[1].find("for get_string, asked list_select"), std::string::npos);
  // The recorded failures are enough to make this throw, even after the caller has caught each
  // exception.
  EXPECT_THROW(q.expectDone(), ScriptError);

  // An answer nobody asked for fails too, here with no failure recorded.
  ScriptedQuestions left;
  left.answerOpenFile("/x");
  EXPECT_THROW(left.expectDone(), ScriptError);
}

TEST_F(GuiTest, AQuestionFailingInsideAHandlerStillFailsTheScript) {
  ScriptedQuestions script;
  // The script is a local object, so it has to be taken out again with use(nullptr) before the
  // test returns.
  gui->use(&script);
  MainWindow& m = makeMain();
  reply = [this](Window&, const Event& e) {
    if (e.kind != EventKind::Menu) return false;
    gui->questions().getString("", "List separator:", ";");
    return true;
  };
  m.send(Event::menu(10139));  // the handler's error is trapped and reported
  ASSERT_EQ(errors.size(), 1u);
  // The window swallows the exception, so this record is what lets expectDone still fail the test.
  EXPECT_EQ(script.failures().size(), 1u);
  EXPECT_THROW(script.expectDone(), ScriptError);
  gui->use(nullptr);
  EXPECT_EQ(&gui->questions(), &gui->qtQuestions());
}

TEST(QtQuestions, AnUnregisteredCustomDialogIsAnError) {
  testing::app();
  QtQuestions q;
  EXPECT_THROW(q.custom({"no_such_dialog", "", {}}), std::invalid_argument);
  // The handler stands in for a real dialog: it gets the request's fields and its return value
  // becomes the result of custom.
  q.registerCustom("add_word", [](QWidget*, const CustomRequest& r) -> std::optional<Fields> {
    Fields f = r.fields;
    f["part"] = "noun";
    return f;
  });
  EXPECT_EQ(q.custom({"add_word", "", {{"word", "glorp"}}}), (Fields{{"part", "noun"}, {"word", "glorp"}}));
}

}  // namespace
}  // namespace velmor::gui
