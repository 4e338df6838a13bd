// The image canvas of a drawing window: what its primitives paint (probe
// pixels, no antialiasing), the image kept when the window grows, and the
// registry, whose entry ends with its window.
#include "platform_layer/gui/canvas.h"

#include "gui_fixture.h"

namespace velmor::gui {
namespace {

using testing::GuiTest;

inline constexpr Colour kRed = 0x0000FF, kBlue = 0xFF0000, kYellow = 0x00FFFF;

TEST_F(GuiTest, TheImageCanvasPaintsOutlinesInThePenAndAreasInTheBrush) {
  MainWindow& m = makeMain();
  Window& w = m.createChild(testing::titled("Graphics", {0, 0, 320, 260}), {});
  ImageCanvas& c = addImageCanvas(w);
  gui->processEvents();
  ASSERT_GE(c.size().width, 200);
  ASSERT_GE(c.size().height, 150);
  EXPECT_EQ(c.pixel(10, 10), kWhite);

  c.setPen(3, kBlue);
  c.setBrush(kYellow);
  c.rect({110, 60, 20, 10});  // corners in either order
  EXPECT_EQ(c.pixel(60, 35), kYellow);
  EXPECT_EQ(c.pixel(20, 35), kBlue);
  EXPECT_EQ(c.pixel(130, 35), kWhite);
  c.setPen(1, kRed);
  c.line({0, 100}, {199, 100});
  EXPECT_EQ(c.pixel(150, 100), kRed);
  EXPECT_EQ(c.pixel(150, 101), kWhite);  // one pixel wide, not smoothed
  c.ellipse({150, 110, 190, 140});
  EXPECT_EQ(c.pixel(170, 125), kYellow);
  c.polygon({{10, 110}, {60, 110}, {35, 140}});
  EXPECT_EQ(c.pixel(35, 120), kYellow);

  // Transparent text paints its letters only; text in a box stays in it.
  c.setTransparent(true);
  c.setForeColor(kRed);
  c.textInRect({10, 150, 40, 160}, "wide wide wide wide wide", kAlignLeft);
  int outside = 0;
  for (int x = 0; x < c.size().width; ++x)
    for (int y = 161; y < 180; ++y) outside += c.pixel(x, y) != kWhite;
  EXPECT_EQ(outside, 0);

  // A larger window keeps what was drawn; the new part is white.
  w.move({0, 0, 420, 360});
  gui->processEvents();
  EXPECT_EQ(c.pixel(60, 35), kYellow);
  EXPECT_EQ(c.pixel(c.size().width - 2, c.size().height - 2), kWhite);
  c.clear(kBlue);
  EXPECT_EQ(c.pixel(c.size().width - 2, c.size().height - 2), kBlue);
}

TEST_F(GuiTest, ARegisteredCanvasIsFoundOnlyWhileItsWindowLives) {
  MainWindow& m = makeMain();
  Window& w = m.createChild(testing::titled("Graphics"), {});
  ImageCanvas& c = addImageCanvas(w);
  CanvasRegistry registry;
  RecordingCanvas loose({10, 10});
  registry.add(w.id(), c, &w);
  registry.add(7, loose);
  EXPECT_EQ(registry.find(w.id()), &c);
  EXPECT_EQ(registry.find(7), &loose);
  EXPECT_EQ(registry.find(8), nullptr);
  // Nobody removes the entry: the window's going ends it.
  const WindowId id = w.id();
  w.destroy();
  gui->processEvents();
  EXPECT_EQ(registry.find(id), nullptr);
  registry.remove(7);
  EXPECT_EQ(registry.find(7), nullptr);
}

}  // namespace
}  // namespace velmor::gui
