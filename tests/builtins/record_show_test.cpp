// The record-database built-ins that show a record: the record's windows
// and pictures, and the points of a graphics record's chart.
#include <QImage>
#include <QLabel>

#include <filesystem>

#include "app_shell/command_ids.h"
#include "builtin_fixture.h"
#include "graphics/graphics.h"
#include "record_calls_fixture.h"
#include "program_state/folders.h"
#include "record_db/record_db.h"
#include "record_db/record_dialogs.h"

namespace velmor::builtins::testing {
namespace {

// Browse > Search/Edit record with an empty template: the Browse dialog
// shows the first record, a graphics record, whose object is its chart.
TEST_F(RecordCalls, ShowDataMakesTheRecordsWindowsAnewAndBinReadsTheChartShown) {
  session.program().state.main_facts.replace(state::db_name{(session.folder / "lib.dba").string()});
  add_records({{"graphics", "1", "10\n20\n14\n"}, {"book", "2", "5\n6\n"}});
  // No record dialog, no chart yet.
  EXPECT_EQ(call("show", list({s("data")})), "fail");
  EXPECT_EQ(call("bin", list({i(1)})), "r(0)");
  session.menu(shell::kSearchEditRecord);
  record_db::RecordDialogs& dialogs = session.program().record_dialogs;
  ASSERT_NE(dialogs.template_dialog(), nullptr);
  dialogs.template_dialog()->control(1)->click();
  ASSERT_NE(dialogs.browse_dialog(), nullptr);

  using T = BuiltinTest;
  const struct {
    std::function<kb::terml(T&)> args;
    const char* expected;
  } cases[] = {
      {[](T& t) { return t.list({t.i(2)}); }, "r(20)"},
      {[](T& t) { return t.list({t.r(2.4)}); }, "r(20)"},
      {[](T& t) { return t.list({t.r(2.5)}); }, "r(14)"},  // halves away from zero: point 3
      {[](T& t) { return t.list({t.r(0.5)}); }, "r(10)"},
      {[](T& t) { return t.list({t.i(99)}); }, "r(0)"},
      {[](T& t) { return t.list({t.i(-1)}); }, "r(0)"},
      {[](T& t) { return t.list({t.r(-3.0)}); }, "r(0)"},
      {[](T& t) { return t.list({t.s("2")}); }, "r(0)"},  // no numeric value outside a proof
      {[](T& t) { return t.list({t.r(4294967295.0)}); }, "r(0)"},
      {[](T& t) { return t.list({t.r(4294967296.0)}); }, "error 1031"},
      {[](T& t) { return t.list({t.free(kb::Form::i)}); }, "error 1040"},
      {[](T& t) { return t.list({}); }, "fail"},
      {[](T& t) { return t.list({t.i(1), t.i(2)}); }, "fail"},
  };
  for (const auto& c : cases) EXPECT_EQ(call("bin", c.args(*this)), c.expected) << c.expected;

  // show("data") makes the description editor and the object window anew
  // for the current record, its values as they were; prevtype is cleared.
  const gui::WindowId description = dialogs.description()->id();
  records().current.prevtype = "book";
  records().current.values.push_back({"note", "typed"});
  EXPECT_EQ(call("show", list({s("datum")})), "fail");
  EXPECT_EQ(call("show", list({i(1)})), "fail");
  EXPECT_EQ(call("show", list({s("data")})), "s(\"\")");
  ASSERT_NE(dialogs.description(), nullptr);
  EXPECT_NE(dialogs.description()->id(), description);
  EXPECT_NE(dialogs.description()->editor()->text().find("#note: typed"), std::string::npos);
  // A graphics record's object window is the graphics window with its
  // chart, and the drawing window of the draw built-in.
  ASSERT_NE(dialogs.object_window(), nullptr);
  EXPECT_EQ(dialogs.object_window()->title(), "Graphics");
  EXPECT_EQ(session.program().state.main_facts.first<state::obj_flag>()->win, dialogs.object_window()->id());
  EXPECT_EQ(records().current.obj, "10\n20\n14\n");
  EXPECT_EQ(records().current.prevtype, "");
  EXPECT_EQ(call("show", list({free(kb::Form::s)})), "error 1040");

  // The next record is no graphics record: the chart read last stays.
  dialogs.browse_dialog()->control(record_db::kDownButton)->click();
  EXPECT_EQ(records().current.get_type(), "book");
  EXPECT_EQ(call("bin", list({i(3)})), "r(14)");
  // Its object window is the object editor with its text again.
  ASSERT_NE(dialogs.object_window(), nullptr);
  ASSERT_NE(dialogs.object_window()->editor(), nullptr);
  EXPECT_EQ(dialogs.object_window()->editor()->text(), "5\n6\n");
  session.quit();
}

// A graphics record's chart window has a close box: it closes the chart
// alone and gives obj_flag back to the dialogue's object window, as the Text
// window does; the Text button shows the chart again.
TEST_F(RecordCalls, TheChartWindowsCloseBoxGivesTheObjectWindowBack) {
  session.program().state.main_facts.replace(state::db_name{(session.folder / "lib.dba").string()});
  add_records({{"graphics", "1", "10\n20\n14\n"}});
  const auto obj_flag = [&] {
    const auto f = session.program().state.main_facts.first<state::obj_flag>();
    return f ? f->win : gui::WindowId{0};
  };
  const gui::WindowId dialogue_object = obj_flag();
  session.menu(shell::kSearchEditRecord);
  record_db::RecordDialogs& dialogs = session.program().record_dialogs;
  ASSERT_NE(dialogs.template_dialog(), nullptr);
  dialogs.template_dialog()->control(1)->click();
  ASSERT_NE(dialogs.browse_dialog(), nullptr);
  gui::Window* chart = dialogs.object_window();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->title(), "Graphics");
  const Qt::WindowFlags flags = chart->frame()->windowFlags();
  EXPECT_TRUE(!(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowCloseButtonHint));
  const gui::WindowId first = chart->id();

  chart->frame()->close();  // as a click on the close box asks
  session.gui().processEvents();
  EXPECT_EQ(dialogs.object_window(), nullptr);
  EXPECT_EQ(obj_flag(), dialogue_object);
  EXPECT_EQ(session.program().graphics.canvases().find(first), nullptr);

  dialogs.browse_dialog()->control(record_db::kTextButton)->click();
  ASSERT_NE(dialogs.object_window(), nullptr);
  EXPECT_EQ(dialogs.object_window()->title(), "Graphics");
  EXPECT_EQ(obj_flag(), dialogs.object_window()->id());
  session.quit();
}

TEST_F(RecordCalls, ShowPictureDrawsAPictureOfTheWorkFolderInTheObjectWindow) {
  QImage pic(40, 20, QImage::Format_RGB32);
  pic.fill(qRgb(255, 0, 0));
  ASSERT_TRUE(pic.save(QString::fromStdString((session.folder / "pic.png").string())));
  const auto object = [&]() -> gui::Window* {
    const auto f = session.program().state.main_facts.first<state::obj_flag>();
    return f ? session.gui().find(f->win) : nullptr;
  };
  const auto centre = [&] {
    auto* label = object()->client()->findChild<QLabel*>("picture");
    const QImage img = label ? label->pixmap().toImage() : QImage();
    return img.isNull() ? QRgb(0) : img.pixel(img.width() / 2, img.height() / 2);
  };
  ASSERT_NE(object(), nullptr);  // the Command bar's Object window
  EXPECT_EQ(call("show", list({s("picture"), s("pic.png"), i(1)})), "s(\"\")");
  EXPECT_EQ(object()->title(), "Picture");
  EXPECT_EQ(centre(), qRgb(255, 0, 0));
  EXPECT_EQ(call("show", list({s("picture"), s("")})), "s(\"\")");
  EXPECT_EQ(centre(), qRgb(255, 255, 255));
  EXPECT_EQ(call("show", list({s("picture"), s("pic.png")})), "s(\"\")");
  EXPECT_EQ(centre(), qRgb(255, 0, 0));

  EXPECT_EQ(call("show", list({s("pictures"), s("pic.png")})), "fail");
  EXPECT_EQ(call("show", list({s("picture"), i(3)})), "fail");
  EXPECT_EQ(call("show", list({s("picture"), s("pic.png"), r(1)})), "fail");
  EXPECT_EQ(call("show", list({s("picture"), s("missing.png")})), "error 1100");
  EXPECT_EQ(call("show", list({s("picture"), s("../pic.png")})), "error 1100");
  EXPECT_EQ(call("show", list({s("picture"), free(kb::Form::s)})), "error 1040");
  // Without an object window the picture forms fail.
  session.dialogue().command_bar()->destroy();
  session.gui().processEvents();
  ASSERT_EQ(object(), nullptr);
  EXPECT_EQ(call("show", list({s("picture"), s("pic.png")})), "fail");
}

}  // namespace
}  // namespace velmor::builtins::testing
