// A program with a record database of two records, "First" and "Second",
// for the tests of the Report and Settings commands.
#pragma once

#include <string>

#include "app_shell/command_ids.h"
#include "app_shell/program_fixture.h"
#include "program_state/program_state.h"
#include "record_db/record_db.h"

namespace velmor::shell::testing {

class ReportCommandsTest : public ProgramTest {
 protected:
  Program& start_with_records() {
    Program& p = start();
    dialogs.answerSaveFile(db());
    menu(kNewDatabase);
    record_db::OpenDb open(p.records);
    for (const char* title : {"First", "Second"}) {
      p.records.current.clear();
      p.records.current.type = "book";
      p.records.current.values = {{"title", title}, {"note", "n"}};
      EXPECT_TRUE(p.records.add_rec());
    }
    p.state.db_config.add(state::repfield{"title"});
    return p;
  }
  std::string db() { return (folder / "books.dba").string(); }
};

}  // namespace velmor::shell::testing
