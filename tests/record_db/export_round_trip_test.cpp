// Report > Export of a whole database imported into an empty one gives the
// same database: every record with its type, its mark, its fields in their
// order and its text.
#include <gtest/gtest.h>

#include "program_state/record_names.h"
#include "record_db/import_fixture.h"
#include "record_db/reports.h"

namespace velmor::record_db::testing {
namespace {

// The defaulted equality compares the fields as a vector, so a changed order or a lost repeated
// name counts as a difference.
struct Whole {
  std::string type, mark;
  std::vector<Field> fields;
  std::string text;
  friend bool operator==(const Whole&, const Whole&) = default;
};

std::ostream& operator<<(std::ostream& os, const Whole& w) {
  os << w.type << " mark " << w.mark << " [";
  for (const Field& f : w.fields) os << f.name << "=\"" << f.value << "\" ";
  return os << "] text=\"" << w.text << "\"";
}

class RoundTrip : public ImportTest {
 protected:
  // Fills cfg before the first store() call, which builds the store over it.
  RoundTrip() {
    // The settings the database and its copy share.
    cfg.add(st::imp_fldnst_val{"#"});
    cfg.add(st::prop_type{"source", "bib source"});
    cfg.add(st::prop_type{"authors", "multiline"});
    cfg.add(st::prop_type{"keywords", "list"});
  }
  // Opens the database that db_name names at the time of the call, so the same method reads first
  // the original and later the copy. The caller must have closed the store; each record read
  // replaces store().current.
  std::vector<Whole> database() {
    std::vector<Whole> out;
    OpenDb open(store());
    for (Ref r : chain("general")) {
      store().read_value(r);
      out.push_back({store().current.get_type(), store().current.mark.value_or(""), store().current.values,
                     store().current.get_obj()});
    }
    return out;
  }
};

TEST_F(RoundTrip, OfAWholeDatabaseKeepsTypesMarksFieldsAndTexts) {
  store().open_db();
  const std::vector<std::pair<std::string, std::vector<Field>>> records = {
      {"Article", {{"title", "C# in depth"}, {"authors", "Knuth, Donald; Müller, Hans"}, {"keywords", "a; b; c"}}},
      {"book", {{"source1", "Berlin: Springer"}, {"source2", "1998. P. 1-2"}, {"year", "1998"}}},
      {"graphics", {{"title", "#1 on a line of its own"}, {"note", "first line\nsecond line"}}},
      {"text", {{"title", "Война и мир"}, {"title", "a second title"}}},
      {"Thesis kind", {{"title", "\\back slash"}}},
  };
  // Paired with records by index. The first text has a line that starts with "#", the character
  // configured above for field lines, so the round trip has to keep it as text.
  const std::vector<std::string> texts = {"An abstract.\n#include <x>\n", "", "10\n20\n14\n", "", "one line\n"};
  std::vector<Ref> refs;
  for (std::size_t i = 0; i < records.size(); ++i) {
    store().current.clear();
    store().current.type = records[i].first;
    store().current.values = records[i].second;
    store().current.obj = texts[i];
    refs.push_back(store().add_rec().value());
  }
  for (std::size_t i : {3u, 0u}) {  // marked out of chain order
    main.replace(st::current_ref{refs[i].value()});
    store().read_value(refs[i]);
    store().key_react(Key::space());
  }
  // database() opens the store for itself.
  store().close_db();
  const std::vector<Whole> original = database();
  // Fatal on purpose: original[0] below must exist.
  ASSERT_EQ(original.size(), 5u);
  // Record 0 was marked after record 3, yet it is the one expected to carry "1".
  EXPECT_EQ(original[0].mark, "1");

  // Report > Export with the empty template: every record.
  st::FieldSynonyms thesaurus;
  st::CharPairs pairs;
  ReportWriter writer({store(), main, cfg, thesaurus, pairs, output});
  st::set_w_mode(main, "export");
  store().open_db();
  store().current.clear();
  // Queued before the export runs, which takes its file name from this answer; expectDone() at the
  // end checks that it was used up.
  questions.answerSaveFile((folder / "all.txt").string());
  ASSERT_EQ(store().proc_templ([&](Ref r) { writer.export_rec(r); }), SearchResult::done);

  // From here on the import and database() work on the new file, while original keeps the records
  // read earlier.
  main.replace(st::db_name{(folder / "copy.dba").string()});
  const ImportSummary sum = import({(folder / "all.txt").string()});
  EXPECT_EQ(sum.stored, 5);
  EXPECT_EQ(sum.errors + sum.warnings + sum.notes, 0) << log();
  EXPECT_EQ(database(), original);
  questions.expectDone();
}

}  // namespace
}  // namespace velmor::record_db::testing
