// The record dialogs' fixture: the Template, Browse and Add dialogs of a
// program window over a small record database, and their controls.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "program_state/record_names.h"
#include "record_db/fixture.h"
#include "record_db/record_dialogs.h"
#include "record_db/reports.h"

namespace velmor::record_db::testing {

// Drives the record dialogs the way a user would, by finding controls by id, setting their text
// and clicking them, then reading results back from the open windows. SetUp stores four records
// and closes the database before the dialogs exist, so a search starts from a closed one. search()
// goes through the Template dialog; press() and the shown_ helpers then need Browse open.
class RecordDialogsTest : public WindowTest {
 protected:
  void SetUp() override {
    win_->move({0, 0, 900, 700});
    store().open_db();
    // The order fixes the indexes tests use: refs[0] and refs[2] are the books, refs[1] and
    // refs[3] the papers.
    for (auto [type, title] : {std::pair{"book", "Alpha"}, {"paper", "Beta"}, {"book", "Gamma"}, {"paper", "Delta"}})
      refs.push_back(add(type, {{"title", title}}));
    store().close_db();
    writer_.emplace(ReportWriter::Env{store(), main, cfg, thesaurus, pairs, output});
    dialogs_.emplace(RecordDialogs::Env{store(), templates, *writer_, main, cfg, databases, screen,
                                        [this] { ++template_saves; }});
  }
  void TearDown() override {
    // The dialogs go while gui_ still exists.
    dialogs_.reset();
    gui_.reset();
    EXPECT_TRUE(questions.failures().empty()) << questions.failures().front();
  }

  // Opens the Template dialog in `mode`, types `type` and presses OK.
  void search(const char* mode, const std::string& type) {
    state::set_w_mode(main, mode);
    dialogs().open_template(*win_);
    // A fatal assertion returns from this helper only, so the calling test runs on.
    ASSERT_NE(dialogs().template_dialog(), nullptr);
    dialogs().template_dialog()->control(kTypeEdit)->setText(type);
    dialogs().template_dialog()->control(1)->click();
  }
  void press(int id) { dialogs().browse_dialog()->control(id)->click(); }
  std::string shown_type() { return dialogs().browse_dialog()->control(kTypeEdit)->text(); }
  bool shown_mark() { return dialogs().browse_dialog()->control(kMarkBox)->checked(); }
  std::string shown_text() { return dialogs().description()->editor()->text(); }
  RecordDialogs& dialogs() { return *dialogs_; }

  st::FieldSynonyms thesaurus;
  st::CharPairs pairs;
  st::ScreenSettings screen;
  std::vector<Ref> refs;
  int template_saves = 0;

 private:
  // Filled before dialogs_, which is built from it, and declared first so that it is destroyed
  // after it.
  std::optional<ReportWriter> writer_;
  std::optional<RecordDialogs> dialogs_;
};

}  // namespace velmor::record_db::testing
