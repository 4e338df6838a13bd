// A record store over a fresh folder, with scripted questions and counted
// beeps, helpers to add records, and the QApplication of window tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_state/fact_stores.h"
#include "app_shell/temp_folder.h"
#include "platform_layer/gui/gui.h"
#include "platform_layer/gui/questions.h"
#include "record_db/record_db.h"
#include "support/qt_application.h"

namespace velmor::record_db::testing {

namespace st = ::velmor::state;

// The QApplication of the tests that make windows (offscreen).
using velmor::testing::ensure_qapplication;

class StoreTest : public ::testing::Test {
 protected:
  StoreTest() {
    main.replace(st::exe_dir{folder.path().string() + "/"});
    main.replace(st::db_name{(folder / "books.dba").string()});
  }

  // The record store, made on first use so that a test can set db_config.
  RecordStore& store() {
    if (!store_)
      store_ = std::make_unique<RecordStore>(RecordStore::Env{
          main, cfg, templates, search_flags, databases,
          [this]() -> gui::Questions& { return questions; }, output, [this] { ++beeps; }});
    return *store_;
  }

  // Adds a record of `type` with `fields` through the current record.
  Ref add(const std::string& type, const std::vector<Field>& fields) {
    store().current.clear();
    store().current.type = type;
    store().current.values = fields;
    auto r = store().add_rec();
    EXPECT_TRUE(r.has_value());
    return r.value_or(Ref());
  }

  // The entries of an open tree of bib, in order.
  std::vector<extdb::KeyRef> keys(const std::string& tree) {
    std::vector<extdb::KeyRef> out;
    auto h = store().get_bt_sel("bib", tree);
    if (!h) return out;
    extdb::Database& db = store().bib();
    extdb::Cursor c = db.new_cursor(*h);
    for (bool ok = db.key_first(c); ok; ok = db.key_next(c)) out.push_back(*db.key_current(c));
    return out;
  }
  std::vector<std::string> key_texts(const std::string& tree) {
    std::vector<std::string> out;
    for (auto& k : keys(tree)) out.push_back(k.key);
    return out;
  }
  std::vector<Ref> chain(const std::string& name) {
    std::vector<Ref> out;
    store().bib().chain_terms(name, [&](Ref r, const facts::Term&) {
      out.push_back(r);
      return false;
    });
    return out;
  }
  std::optional<Ref> current_ref() const {
    auto c = main.first<st::current_ref>();
    return c ? std::optional<Ref>(Ref(c->ref)) : std::nullopt;
  }

  ::velmor::shell::testing::TempFolder folder;
  st::MainFacts main;
  st::DbConfig cfg;
  st::TemplateStore templates;
  st::NextFlags search_flags;
  extdb::Registry databases;
  gui::ScriptedQuestions questions;
  core::OutputRouter output;
  int beeps = 0;

 private:
  std::unique_ptr<RecordStore> store_;
};

// The store with a main window offscreen whose questions are the script's.
class WindowTest : public StoreTest {
 protected:
  WindowTest() {
    ensure_qapplication();
    gui_ = std::make_unique<gui::Gui>();
    gui_->use(&questions);
    win_ = &gui_->createMainWindow({}, [](gui::Window&, const gui::Event&) { return false; });
  }

  std::unique_ptr<gui::Gui> gui_;
  gui::MainWindow* win_ = nullptr;
};

}  // namespace velmor::record_db::testing
