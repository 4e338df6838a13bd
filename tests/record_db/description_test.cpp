// The description text: writing the fields and parsing them back.
#include <gtest/gtest.h>

#include "record_db/current_record.h"

namespace velmor::record_db {
namespace {

// Checks that a description text splits into named fields, that written fields read back
// unchanged, and how a record looks its values up. The helper parses into a fresh record, so no
// case sees the fields of another. Writing empties the record, so the round trip compares with a
// separate copy.
std::vector<Field> parse(const std::string& text) {
  CurrentRecord r;
  parse_descr(text, r);
  return r.values;
}

TEST(Description, ParseCases) {
  // Text before the first "#" is dropped, and so is an item with no colon. A name runs to the next
  // colon, even over a line break, so "#date 1\n#b: 2" is one field. Repeated names stay separate,
  // and a backslash escapes only "#" and itself.
  const struct {
    const char* text;
    std::vector<Field> fields;
  } cases[] = {
      {"#authors: report\n#title: A: B\n", {{"authors", "report"}, {"title", "A: B"}}},
      {"address\n#a: 1", {{"a", "1"}}},
      {"#a:1#b:2", {{"a", "1"}, {"b", "2"}}},
      {"#a: line1\nline2\n#b: x", {{"a", "line1\nline2"}, {"b", "x"}}},
      {"#a:\n#b: 2", {{"a", ""}, {"b", "2"}}},
      {"# a : b", {{" a ", "b"}}},
      {"#: v", {{"", "v"}}},
      {"#date 1\n#b: 2", {{"date 1\n#b", "2"}}},
      {"#abc", {}},
      {"no item", {}},
      {"#a: 1 #x", {{"a", "1"}}},
      {"#a: 1\n#a: 2\n", {{"a", "1"}, {"a", "2"}}},
      {"#a: \\# and \\\\ \\n", {{"a", "# and \\ \\n"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.fields) << c.text;
}

TEST(Description, WritingConsumesTheFieldsAndReadsBackWhole) {
  CurrentRecord r;
  r.values = {{"a", "1"}, {"b", ""}};
  EXPECT_EQ(get_descr(r), "#a: 1\n#b: \n");
  EXPECT_TRUE(r.values.empty());

  // Values holding "#" and "\" come back as themselves.
  const std::vector<Field> fields = {{"title", "C# programming"}, {"code", "#12"},
                                     {"path", "C:\\dir\\#x"}, {"empty", ""}, {"last", "\\"}};
  r.values = fields;
  const std::string text = get_descr(r);
  EXPECT_EQ(parse(text), fields) << text;
}

TEST(CurrentRecord, AccessorsAndOldValues) {
  CurrentRecord r;
  r.values = {{"Keywords", "x"}, {"a", "1"}};
  EXPECT_EQ(r.get_value1("keywords"), "x");
  // The stored name is lowered for the comparison but the argument is not, so callers must pass it
  // in lower case.
  EXPECT_EQ(r.get_value1("Keywords"), std::nullopt);
  EXPECT_EQ(r.get_val("a"), "1");
  EXPECT_EQ(r.get_val("A"), "");

  r.obj = "abc";
  EXPECT_EQ(r.get_txt(false), "abc\n");
  EXPECT_EQ(r.get_txt(true), "abc");
  r.obj = "abc\n";
  EXPECT_EQ(r.get_txt(false), "abc\n");
  r.obj.reset();
  EXPECT_EQ(r.get_txt(false), "");

  OldValues old;
  old.put("a", "1");
  old.put("b", "2");
  // Putting "a" again drops its first value and places the new one last, after "b". Restoring
  // replaces all the record's fields.
  old.put("a", "3");
  old.restore_into(r);
  EXPECT_EQ(r.values, (std::vector<Field>{{"b", "2"}, {"a", "3"}}));
}

}  // namespace
}  // namespace velmor::record_db
