// The stored record term in both layouts and loading it back.
#include "platform_layer/extdb/term_codec.h"
#include "platform_layer/facts/term_text.h"
#include "record_db/fixture.h"

namespace velmor::record_db::testing {
namespace {

using facts::read_term;
using facts::write_term;

// Stores records, compares the terms they become as text, and loads them back into the store's
// current record. The first layout keeps names, values and types together in an r term; the second
// keeps the names in a separate "templates" chain that r2 terms refer to by number. Settings added
// to cfg choose the layout and each field's type at the time of writing, so their order relative
// to add() matters. The last test takes the same kind of field list through search templates.
TEST_F(StoreTest, FirstLayoutTermAndListValues) {
  // Declared in lower case, yet it applies to the field "Authors" below, whose own spelling is
  // what gets stored.
  cfg.add(st::prop_type{"authors", "list"});
  store().open_db();
  // Lists are stored last item first and read back in typed order, joined by "; ". So "a; b;c" is
  // cut into a, b, c, stored as c, b, a and read as "a; b; c". A trailing separator adds no item,
  // while a leading one keeps an empty first item.
  const struct {
    const char* text;
    const char* stored;
    const char* read_back;
  } cases[] = {
      {"a;b", "sl([\"b\",\"a\"])", "a; b"},
      {"a; b;c", "sl([\"c\",\"b\",\"a\"])", "a; b; c"},
      {"a;", "sl([\"a\"])", "a"},
      {";a", "sl([\"a\",\"\"])", "; a"},
      {"", "sl([])", ""},
  };
  for (const auto& c : cases) {
    const Ref r = add("T", {{"Authors", c.text}, {"source", "c"}});
    const facts::Term t = store().bib().term(r);
    EXPECT_EQ(write_term(t), std::string("r(\"T\",[[pr(\"Authors\",") + c.stored +
                                 ",\"list\"),pr(\"source\",s(\"c\"),\"string\")]],\"\")");
    // Stored as the engine encodes that term.
    std::string bytes;
    store().bib().term_encoded(r, bytes);
    // Comparing bytes as well catches an encoding that differs yet decodes to the same term.
    EXPECT_EQ(bytes, extdb::encode_term(t));
    store().read_value(r);
    EXPECT_EQ(store().current.values, (std::vector<Field>{{"Authors", c.read_back}, {"source", "c"}}));
    EXPECT_EQ(store().current.type, "T");
    EXPECT_EQ(store().current.mark, "0");
  }
  // During import the database's listsep cuts; outside it ";" does.
  cfg.add(st::listsep{","});
  // The same text "a, b" gives two items in import mode, with the blank after the comma dropped,
  // and a single item "a, b" in search mode.
  main.replace(st::w_mode{"import"});
  store().current.values = {{"authors", "a, b"}};
  EXPECT_EQ(write_term(store().get_rec().args()[1]), "[[pr(\"authors\",sl([\"b\",\"a\"]),\"list\")]]");
  main.replace(st::w_mode{"search"});
  EXPECT_EQ(write_term(store().get_rec().args()[1]), "[[pr(\"authors\",sl([\"a, b\"]),\"list\")]]");
  // A field's type follows the settings as they change.
  cfg.remove_all<st::prop_type>();
  // With no declared type the field falls back to "string", and its text is kept whole instead of
  // being cut.
  EXPECT_EQ(write_term(store().get_rec().args()[1]), "[[pr(\"authors\",s(\"a, b\"),\"string\")]]");
  cfg.add(st::prop_type{"authors", "multiline"});
  EXPECT_EQ(write_term(store().bib().term(add("T", {{"Authors", "a"}}))),
            "r(\"T\",[[pr(\"Authors\",s(\"a\"),\"multiline\")]],\"\")");
  store().close_db();
}

// Three records with two fields each, differing only in values and in the case of one name, show
// when a name list is reused.
TEST_F(StoreTest, SecondLayoutSharesFieldNameLists) {
  cfg.add(st::db_format{2});
  store().open_db();
  const Ref a = add("x", {{"title", "A"}, {"year", "1990"}});
  const Ref b = add("y", {{"title", "B"}, {"year", "1991"}});
  const Ref c = add("z", {{"Title", "C"}, {"year", "1992"}});
  // a and b share one list; c spells "Title" with a capital, so it gets its own. Names are
  // compared with case here.
  EXPECT_EQ(chain("templates").size(), 2u);
  EXPECT_EQ(write_term(store().bib().term(chain("templates")[0])),
            "[prn(\"title\",\"string\"),prn(\"year\",\"string\")]");
  for (auto [ref, type, title] : {std::tuple{a, "x", "A"}, {b, "y", "B"}, {c, "z", "C"}}) {
    store().read_value(ref);
    EXPECT_EQ(store().current.type, type);
    EXPECT_EQ(store().current.values.front().value, title);
  }
  // The record term, stored as the engine encodes it.
  const std::string names = std::to_string(chain("templates")[0].value());
  // The record holds the number of its name list and the bare values, which pair with the names by
  // position: "A" with title, "1990" with year.
  const facts::Term t = store().bib().term(a);
  EXPECT_EQ(write_term(t), "r2(\"x\",obrf(" + names + ",[s(\"A\"),s(\"1990\")]),\"\")");
  std::string bytes;
  store().bib().term_encoded(a, bytes);
  EXPECT_EQ(bytes, extdb::encode_term(t));
  // Layout-2 records add no keys.
  EXPECT_TRUE(keys("type").empty());
  store().close_db();
}

// The format setting governs writing only. The first record is added with no db_format set and is
// still read correctly once format 2 is in force, so one file can hold both layouts.
TEST_F(StoreTest, ARecordIsReadByTheLayoutItWasStoredIn) {
  store().open_db();
  const Ref one = add("old", {{"title", "First"}});
  store().close_db();
  cfg.add(st::db_format{2});
  store().open_db();
  const Ref two = add("new", {{"title", "Second"}});
  store().read_value(one);
  EXPECT_EQ(store().current.values, (std::vector<Field>{{"title", "First"}}));
  EXPECT_FALSE(store().current.unreadable);
  store().read_value(two);
  EXPECT_EQ(store().current.values, (std::vector<Field>{{"title", "Second"}}));
  store().close_db();
}

TEST_F(StoreTest, AnUndecodableRecordLoadsEmptyAndUpdateRefusesIt) {
  store().open_db();
  // The field part is [] where a stored record has a nested list such as [[...]], so loading
  // fails. The type "t" is not kept either: a failed load leaves no half-filled record.
  const Ref r = store().bib().chain_append("general", read_term("r(\"t\",[],\"\")"));
  // Makes the bad record the current one, so the key press below is aimed at it.
  main.replace(st::current_ref{r.value()});
  store().read_value(r);
  EXPECT_TRUE(store().current.unreadable);
  EXPECT_EQ(store().current.type, "");
  EXPECT_EQ(store().current.mark, "0");
  EXPECT_TRUE(store().current.values.empty());
  // Fields typed after the failed load must not replace the stored term; the update ends in a beep
  // and an error message, and the term stays as it was.
  store().current.values = {{"title", "typed over"}};
  store().key_react(Key::f(4));
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(questions.last().kind, gui::QuestionKind::Error);
  EXPECT_EQ(write_term(store().bib().term(r)), "r(\"t\",[],\"\")");
  store().close_db();
}

// A template is the current record in lower case: type, field names and values, Cyrillic included.
// "B;A" becomes the items b, a, stored in reverse as a, b.
TEST_F(StoreTest, TemplatesFromTheCurrentRecord) {
  cfg.add(st::prop_type{"keywords", "list"});
  store().current.type = "ARTICLE";
  store().current.values = {{"Title", "Жук"}, {"Keywords", "B;A"}};
  EXPECT_EQ(write_term(store().get_templ()),
            "tmpl(\"article\",[[pr(\"title\",s(\"жук\"),\"string\"),pr(\"keywords\",sl([\"a\",\"b\"]),\"list\")]])");
  EXPECT_EQ(write_term(store().get_templ_empty()),
            "tmpl(\"article\",[[pr(\"title\",s(\"\"),\"string\"),pr(\"keywords\",sl([]),\"list\")]])");
  EXPECT_EQ(store().current.values.size(), 2u);  // left as it was

  store().save_templ();
  // Saving the same template twice must leave one entry.
  store().save_templ();
  EXPECT_EQ(templates.count<st::template_>(), 1u);
  store().current.clear();
  store().restore_templ();
  EXPECT_EQ(store().current.type, "article");
  EXPECT_EQ(store().current.values, (std::vector<Field>{{"title", "жук"}, {"keywords", "b; a"}}));
  // Building a template from the restored record gives the saved term again, so the trip through
  // "b; a" loses nothing.
  EXPECT_EQ(store().get_templ(), templates.first<st::template_>()->templ);

  store().save_r_templ();
  store().current.clear();
  store().restore_r_templ();
  // This pair brings back the field names with empty values, unlike the pair above, which keeps
  // the values.
  EXPECT_EQ(store().current.values, (std::vector<Field>{{"title", ""}, {"keywords", ""}}));
  templates.clear();
  // With no template to restore, the fields left by the previous step are cleared and the type is
  // unset, not merely empty.
  store().restore_templ();
  EXPECT_FALSE(store().current.type.has_value());
  EXPECT_TRUE(store().current.values.empty());
}

}  // namespace
}  // namespace velmor::record_db::testing
