// The record and picture views of the dialogue's built-ins: browsing by the
// saved templates, the picture placement, and pictures drawn offscreen.
#include <QImage>
#include <QLabel>
#include <QWidget>

#include "platform_layer/gui/gui.h"
#include "record_db/dialogue_views.h"
#include "record_db/fixture.h"

namespace velmor::record_db::testing {
namespace {

// Checks the placement arithmetic alone, then browsing through a small store, then real pictures
// drawn in an offscreen window. The placement is a plain function of mode, picture size and
// window. Browsing and drawing also depend on the shared program state: the saved templates, the
// current record and the work folder. Boxes include both corners, so 0 to 199 is 200 pixels.
TEST(AdjRectPict, PlacesThePictureByModeAndShape) {
  const PixelBox window{0, 0, 199, 199};
  struct Case {
    const char* what;
    int mode, w, h;
    PictureRects expected;
  };
  // Each expected pair is the part of the picture used, then where it goes in the window. A 100 by
  // 50 picture doubles to 200 by 100, leaving 50 rows above and below, hence rows 50 to 149. To
  // fill, it grows four times and the window shows 50 of its 100 columns, 25 to 74.
  const Case cases[] = {
      // Fit: the whole picture, centred, white margins.
      {"wide fits", 0, 100, 50, {{0, 0, 99, 49}, {0, 50, 199, 149}}},
      {"tall fits", 0, 50, 100, {{0, 0, 49, 99}, {50, 0, 149, 199}}},
      {"square fits", 2, 100, 100, {{0, 0, 99, 99}, {0, 0, 199, 199}}},
      // Fill: the middle part of the picture that the window shows, in
      // picture pixels, stretched over the whole window.
      {"wide fills", 1, 100, 50, {{25, 0, 74, 49}, window}},
      {"tall fills", 1, 50, 100, {{0, 25, 49, 74}, window}},
  };
  for (const Case& c : cases) EXPECT_EQ(adj_rect_pict(c.mode, c.w, c.h, window), c.expected) << c.what;
  // A picture with no width, or a window whose right edge is left of its left edge, gives no
  // placement at all.
  EXPECT_FALSE(adj_rect_pict(0, 0, 50, window));
  EXPECT_FALSE(adj_rect_pict(1, 50, 50, {0, 0, -1, 10}));
}

class BrowseViewTest : public StoreTest {
 protected:
  void SetUp() override {
    store().open_db();
    // A paper lies between the two books, so a step that ignored the template would show Beta.
    for (auto [type, title] : {std::pair{"book", "Alpha"}, {"paper", "Beta"}, {"book", "Gamma"}})
      refs.push_back(add(type, {{"title", title}}));
    store().get_first_term();
  }
  void TearDown() override { store().close_db(); }
  void save_template(const std::string& type) {
    // The template is built from the current record, so fields left by the last record read must
    // be cleared or they would become conditions too.
    store().current.clear();
    store().current.type = type;
    templates.add(st::template_{store().get_templ()});
  }
  std::vector<Ref> refs;
};

TEST_F(BrowseViewTest, StepsThroughTheMatchesOfTheSavedTemplates) {
  EXPECT_FALSE(browse(store(), templates, main, "datum", "down"));  // no template saved
  save_template("book");
  EXPECT_FALSE(browse(store(), templates, main, "record", "down"));
  // The first step shows Alpha itself, and the next one passes over Beta to Gamma.
  EXPECT_TRUE(browse(store(), templates, main, "datum", "down"));
  EXPECT_EQ(store().current.get_val("title"), "Alpha");
  EXPECT_EQ(main.first<st::search_dir>()->dir.text, "down");
  EXPECT_TRUE(browse(store(), templates, main, "datum", "down"));
  EXPECT_EQ(store().current.get_val("title"), "Gamma");
  // Going to the end while already on the last match still succeeds.
  EXPECT_TRUE(browse(store(), templates, main, "datum", "end"));
  EXPECT_EQ(store().current.get_val("title"), "Gamma");
  EXPECT_TRUE(browse(store(), templates, main, "datum", "home"));
  EXPECT_EQ(store().current.get_val("title"), "Alpha");
}

class PictureTest : public StoreTest {
 protected:
  void SetUp() override {
    // Qt needs its application object before any widget is made, so this comes before the windows.
    ensure_qapplication();
    gui_ = std::make_unique<gui::Gui>();
    win_ = &gui_->createMainWindow({}, [](gui::Window&, const gui::Event&) { return false; });
    win_->move({0, 0, 600, 500});
    gui::ChildSpec child;
    child.title = "Text";
    child.rect = {0, 0, 220, 240};
    obj_ = &win_->createChild(child, [](gui::Window&, const gui::Event&) { return false; });
    main.replace(st::work_dir{folder.path().string() + "/"});
  }
  QImage shown() {
    auto* label = obj_->client()->findChild<QLabel*>("picture");
    // A null image means that no picture label exists yet.
    return label ? label->pixmap().toImage() : QImage();
  }
  // Owns the GUI in which the windows below are made; the two plain pointers only refer to them.
  std::unique_ptr<gui::Gui> gui_;
  gui::MainWindow* win_ = nullptr;
  gui::Window* obj_ = nullptr;
};

TEST_F(PictureTest, DrawsAPictureFromTheWorkFolderOnly) {
  // A picture half red, half blue from left to right.
  QImage pic(40, 20, QImage::Format_RGB32);
  for (int x = 0; x < 40; ++x)
    for (int y = 0; y < 20; ++y) pic.setPixel(x, y, x < 20 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
  ASSERT_TRUE(pic.save(QString::fromStdString((folder / "pic.png").string())));

  // Another kind of record is declined with false, not with an exception.
  EXPECT_FALSE(show_picture(main, "datum", "pic.png", 0, *obj_));
  ASSERT_TRUE(show_picture(main, "picture", "pic.png", 0, *obj_));
  EXPECT_EQ(obj_->title(), "Picture");
  QImage img = shown();
  ASSERT_FALSE(img.isNull());
  const int cx = img.width() / 2, cy = img.height() / 2;
  EXPECT_EQ(img.pixel(2, cy), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(img.width() - 3, cy), qRgb(0, 0, 255));
  // The picture is twice as wide as high and the window is not, so fitting it leaves white above
  // and below.
  EXPECT_EQ(img.pixel(cx, 1), qRgb(255, 255, 255));  // the margin above a wide picture

  // An empty name succeeds and blanks the view: the point that was red turns white.
  ASSERT_TRUE(show_picture(main, "picture", "", 0, *obj_));
  img = shown();
  EXPECT_EQ(img.pixel(2, cy), qRgb(255, 255, 255));

  // A link of the work folder that points out of it is refused too.
  shell::testing::TempFolder elsewhere;
  // A real picture lies behind the link, so "away/pic.png" is refused for where it leads and not
  // because the file is missing.
  ASSERT_TRUE(pic.save(QString::fromStdString((elsewhere.path() / "pic.png").string())));
  std::filesystem::create_directory_symlink(elsewhere.path(), folder / "away");
  for (const char* outside : {"../pic.png", "/etc/hostname", "sub/../../pic.png", "away/pic.png"})
    EXPECT_THROW(show_picture(main, "picture", outside, 0, *obj_), core::RuntimeError) << outside;
  EXPECT_THROW(show_picture(main, "picture", "missing.png", 0, *obj_), core::RuntimeError);
  // With no work folder set, the call returns false even for a picture that was drawn before.
  main.remove_all<st::work_dir>();
  EXPECT_FALSE(show_picture(main, "picture", "pic.png", 0, *obj_));
}

}  // namespace
}  // namespace velmor::record_db::testing
