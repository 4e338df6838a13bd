// The message window: its byte limit, and its use as the current output.
#include <QEventLoop>
#include <QTimer>

#include <optional>

#include "gui_fixture.h"
#include "platform_layer/core/output.h"

namespace velmor::gui {
namespace {

using testing::GuiTest;

TEST_F(GuiTest, MessageWindowKeepsTheNewestLinesUpToItsByteLimit) {
  struct Case {
    const char* name;
    std::vector<std::string> appends;
    std::string kept;
    int lines;
  };
  const Case cases[] = {
      {"under the limit", {"a\n", "b\n"}, "a\nb\n", 2},
      {"exactly the limit", {"abcde\nfghij\n"}, "abcde\nfghij\n", 2},
      {"one byte over drops the oldest line", {"abcde\nfghij\n", "k"}, "fghij\nk", 2},
      {"several lines at once", {"1\n2\n3\n4\n5\n6\n7\n8\n9\n"}, "4\n5\n6\n7\n8\n9\n", 6},
      {"pieces join into one line", {"Use ", "File", "\n"}, "Use File\n", 1},
      // Seven characters, thirteen bytes: bytes count.
      {"UTF-8 counted in bytes", {"Ошибка\n", "x\n"}, "x\n", 1},
      {"a line longer than the limit keeps its end", {"0123456789abcdef"}, "456789abcdef", 1},
      {"and is cut between characters", {"жжжжжжжж"}, "жжжжжж", 1},
  };
  MainWindow& m = makeMain();
  MessageWindow& msg = m.createMessageWindow("Messages", 12);
  EXPECT_EQ(&m.createMessageWindow("Other", 9), &msg);
  EXPECT_EQ(msg.byteLimit(), 12u);
  for (const Case& c : cases) {
    msg.clear();
    for (const std::string& a : c.appends) msg.append(a);
    EXPECT_EQ(msg.text(), c.kept) << c.name;
    EXPECT_EQ(msg.lineCount(), c.lines) << c.name;
  }
  // What was cut is not counted again: appending after a cut keeps the
  // limit exactly.
  msg.clear();
  msg.append("abcde\nfghij\n");
  msg.append("kl\n");
  msg.append("mnopq\n");
  EXPECT_EQ(msg.text(), "kl\nmnopq\n");
}

TEST_F(GuiTest, MessageWindowIsAnOutputSinkAndRefusesToClose) {
  MainWindow& m = makeMain();
  MessageWindow& msg = m.createMessageWindow("Messages", 100);
  EXPECT_EQ(msg.window().title(), "Messages");
  core::OutputRouter out(msg);
  out.write(" Use File\\Dialogue to start.");
  EXPECT_EQ(msg.text(), " Use File\\Dialogue to start.");
  EXPECT_FALSE(msg.window().close());
  EXPECT_EQ(m.messageWindow(), &msg);
  EXPECT_TRUE(msg.window().editor()->readOnly());
}

// Text reaches the window in one piece when events are let through, and
// only after the calls made before events, which commit what it reports.
TEST_F(GuiTest, MessageWindowTextShowsAfterTheCallsBeforeEvents) {
  MainWindow& m = makeMain();
  MessageWindow& msg = m.createMessageWindow("Messages", 100);
  TextEditor& shown = *msg.window().editor();
  std::vector<std::string> shown_at_call;
  std::optional<BeforeEvents> hook(gui->beforeEvents([&] { shown_at_call.push_back(shown.text()); }));

  msg.append("\nAccepted.");
  msg.append("\nAccepted.");
  EXPECT_EQ(shown.text(), "");
  gui->processEvents();
  ASSERT_FALSE(shown_at_call.empty());
  EXPECT_EQ(shown_at_call.front(), "");
  EXPECT_EQ(shown.text(), "\nAccepted.\nAccepted.");

  // Asking for the text shows what is waiting, after the calls too.
  shown_at_call.clear();
  msg.append("\nGot it.");
  EXPECT_EQ(msg.text(), "\nAccepted.\nAccepted.\nGot it.");
  EXPECT_EQ(shown_at_call, std::vector<std::string>({"\nAccepted.\nAccepted."}));

  // An event loop of its own (a modal dialog's) makes the calls as well.
  shown_at_call.clear();
  QEventLoop loop;
  QTimer::singleShot(0, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_FALSE(shown_at_call.empty());

  hook.reset();
  shown_at_call.clear();
  msg.append("\nAccepted.");
  gui->processEvents();
  EXPECT_TRUE(shown_at_call.empty());
  EXPECT_EQ(msg.lineCount(), 5);
}

}  // namespace
}  // namespace velmor::gui
