// A QApplication for the GUI tests, and a fixture with a main window whose
// handler records every event it is given.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <memory>
#include <vector>

#include "platform_layer/gui/gui.h"

namespace velmor::gui::testing {

inline QApplication& app() {
  static int argc = 1;
  static char name[] = "test_gui";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = new QApplication(argc, argv);
  return *instance;
}

inline ChildSpec titled(std::string title, Rect rect = {}) {
  ChildSpec c;
  c.title = std::move(title);
  c.rect = rect;
  return c;
}

inline ControlSpec control(ControlKind kind, int id, std::string text = {}, Rect rect = {}, unsigned flags = 0) {
  ControlSpec c;
  c.kind = kind;
  c.id = id;
  c.text = std::move(text);
  c.rect = rect;
  c.flags = flags;
  return c;
}

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    gui = std::make_unique<Gui>();
    gui->setErrorReporter([this](const std::string& where, const std::string& what) {
      errors.push_back(where + " | " + what);
    });
  }
  // Handlers of a test capture its locals, gone by now: the windows go
  // without them.
  void TearDown() override {
    if (MainWindow* m = gui->mainWindow()) {
      for (Window* c : m->children()) c->setHandler({});
      m->setHandler({});
    }
    gui.reset();
  }

  // The main window; its handler records events and then asks `reply`.
  MainWindow& makeMain(MainWindowSpec desc = {}) {
    return gui->createMainWindow(desc, [this](Window& w, const Event& e) {
      events.push_back(e);
      return reply ? reply(w, e) : false;
    });
  }

  std::vector<int> menuIds() const {
    std::vector<int> ids;
    for (const Event& e : events)
      if (e.kind == EventKind::Menu) ids.push_back(e.id);
    return ids;
  }

  std::unique_ptr<Gui> gui;
  std::vector<Event> events;
  std::vector<std::string> errors;
  std::function<bool(Window&, const Event&)> reply;
};

}  // namespace velmor::gui::testing
