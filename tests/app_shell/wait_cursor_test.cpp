// The wait cursor of long operations, on the windows of a running program.
#include <gtest/gtest.h>

#include "app_shell/program_fixture.h"
#include "platform_layer/gui/gui.h"
#include "program_state/program_state.h"
#include "program_state/window_rects.h"

namespace velmor::shell {
namespace {

using namespace state;

class WaitCursorTest : public testing::ProgramTest {};

TEST_F(WaitCursorTest, OnlyTheLastWindowsCursorIsRemembered) {
  Program& p = start();
  gui::Window& a = win();
  gui::Window& b = win().messageWindow()->window();
  ASSERT_NE(&a, &b);
  a.setCursor(gui::CursorShape::Cross);
  set_wait_cursor(p.state.main_facts, a);
  set_wait_cursor(p.state.main_facts, a);  // remembers the wait cursor now
  reset_cursor(p.state.main_facts, a);
  EXPECT_EQ(a.cursor(), gui::CursorShape::Wait);

  a.setCursor(gui::CursorShape::Cross);
  set_wait_cursor(p.state.main_facts, a);
  set_wait_cursor(p.state.main_facts, b);
  reset_cursor(p.state.main_facts, a);  // only b's cursor is remembered: the arrow
  EXPECT_EQ(a.cursor(), gui::CursorShape::Arrow);
}

}  // namespace
}  // namespace velmor::shell
