// The record-database built-ins' fixture: a program whose record database
// holds the records a test stores.
#pragma once

#include <initializer_list>
#include <string>

#include "builtin_fixture.h"
#include "record_db/record_db.h"

namespace velmor::builtins::testing {

class RecordCalls : public BuiltinTest {
 public:
  record_db::RecordStore& records() { return session.program().records; }
  // Stores records of the given types, each with a field "pages" and, when
  // given, an object.
  struct Rec {
    const char* type;
    const char* pages;
    const char* obj = nullptr;
  };
  void add_records(std::initializer_list<Rec> recs) {
    records().open_db();
    for (const Rec& r : recs) {
      records().current.clear();
      records().current.type = r.type;
      records().current.values = {{"pages", r.pages}, {"title", "T"}};
      if (r.obj != nullptr) records().current.obj = r.obj;
      ASSERT_TRUE(records().add_rec());
    }
    records().close_db();
  }
  std::string type() { return records().current.get_type(); }
};

}  // namespace velmor::builtins::testing
