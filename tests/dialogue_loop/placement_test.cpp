// Where the dialogue's windows open, as functions of rectangles.
#include "dialogue_loop/placement.h"

#include <gtest/gtest.h>

namespace velmor::dialogue {
namespace {

using gui::Rect;

const Rect kClient{0, 0, 1000, 600};
const Rect kMessages{0, 450, 1000, 600};

TEST(Placement, CommandBarSitsAboveTheMessageWindowAtItsOwnSize) {
  const Rect bar{300, 300, 520, 340};
  // x0 = 10, bottom = 450 - 6 = 444.
  EXPECT_EQ(calc_commdlg_rect(kClient, kMessages, bar, std::nullopt), (Rect{10, 404, 230, 444}));
  const Rect remembered{1, 2, 3, 4};
  EXPECT_EQ(calc_commdlg_rect(kClient, kMessages, bar, remembered), remembered);
}

TEST(Placement, EditorsByRule) {
  const Rect mem{5, 6, 7, 8}, normal{9, 10, 11, 12};
  struct Case {
    bool maximised;
    Remembered max_mem, normal_mem;
    Rect answer, object;
  };
  const Case cases[] = {
      // Maximised: the halves from a twentieth down to 1/2.3 above the bottom
      // (600 - 260.87 = 339.13).
      {true, std::nullopt, std::nullopt, {510, 30, 990, 339}, {10, 30, 490, 339}},
      {true, mem, normal, mem, mem},
      // Not maximised: a remembered rect, else from 5 down to 5 above the bottom.
      {false, mem, normal, normal, normal},
      {false, mem, std::nullopt, {510, 5, 990, 595}, {10, 5, 490, 595}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(calc_edit_rect(kClient, c.maximised, c.max_mem, c.normal_mem), c.answer);
    EXPECT_EQ(calc_obj_rect(kClient, c.maximised, c.max_mem, c.normal_mem), c.object);
  }
}

TEST(Placement, CommandWindowAndFullWidth) {
  // left 1000 / 2.6 = 384.6, top 600 - 600 / 2.34 = 343.6; it ends with the
  // Command bar, 6 above the message window, and covers none of it.
  EXPECT_EQ(calc_comm_rect(kClient, kMessages, std::nullopt), (Rect{385, 344, 1000, 444}));
  // A message window moved up under it: the command window keeps its height.
  EXPECT_EQ(calc_comm_rect(kClient, Rect{0, 300, 1000, 400}, std::nullopt), (Rect{385, 344, 1000, 594}));
  EXPECT_EQ(calc_comm_rect(kClient, kMessages, Rect{1, 1, 2, 2}), (Rect{1, 1, 2, 2}));
  EXPECT_EQ(calc_full_rect(kClient), (Rect{13, 1, 988, 599}));  // 12.5 rounds away from zero
}

// The dialogue's windows at their first opening in the maximised main
// window of a 1280 x 1024 and a 1920 x 1080 screen (the MDI area below the
// menu and toolbar, above the help line; the message window its bottom
// quarter; the Command bar at its own size), and of a small one: none
// covers another.
TEST(Placement, NoWindowCoversAnotherAtTheFirstOpening) {
  auto overlap = [](const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  for (const Rect client : {Rect{0, 0, 1280, 940}, Rect{0, 0, 1920, 996}, Rect{0, 0, 800, 520}}) {
    const Rect msg{0, client.bottom - client.height() / 4, client.right, client.bottom};
    const Rect bar = calc_commdlg_rect(client, msg, Rect{0, 0, 240, 60}, std::nullopt);
    const std::vector<std::pair<const char*, Rect>> windows = {
        {"messages", msg},
        {"bar", bar},
        {"object", calc_obj_rect(client, true, std::nullopt, std::nullopt)},
        {"answers", calc_edit_rect(client, true, std::nullopt, std::nullopt)},
        {"command", calc_comm_rect(client, msg, std::nullopt)}};
    for (std::size_t i = 0; i < windows.size(); ++i) {
      EXPECT_FALSE(windows[i].second.empty()) << windows[i].first << " in " << client.right;
      for (std::size_t j = i + 1; j < windows.size(); ++j)
        EXPECT_FALSE(overlap(windows[i].second, windows[j].second))
            << windows[i].first << " and " << windows[j].first << " in " << client.right;
    }
  }
}

}  // namespace
}  // namespace velmor::dialogue
