// Adding, rewriting and deleting records, and the field dictionaries.
#include <filesystem>
#include <stdexcept>

#include "platform_layer/facts/term_text.h"
#include "record_db/fixture.h"

namespace velmor::record_db::testing {
namespace {

using facts::write_term;

TEST_F(StoreTest, AddUpdateDeleteAndReferencesNeverReused) {
  cfg.add(st::has_dic{"authors"});
  store().open_db();
  const Ref a = add("Book", {{"Authors", "a"}});
  const Ref b = add("Book", {{"Authors", "a"}});
  EXPECT_NE(a, b);
  EXPECT_NE(a, kPlaceholder);
  EXPECT_NE(b, kPlaceholder);
  EXPECT_EQ(key_texts("authors"), (std::vector<std::string>{"a"}));

  store().current.values = {{"Authors", "b"}};
  store().update_rec(a);
  EXPECT_EQ(key_texts("authors"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(chain("general"), (std::vector<Ref>{a, b}));  // the place stays

  store().delete_rec(a);
  EXPECT_EQ(chain("general"), (std::vector<Ref>{b}));
  EXPECT_EQ(key_texts("type"), (std::vector<std::string>{"Book"}));
  const Ref c = add("Paper", {});
  EXPECT_GT(c.value(), b.value());
  store().close_db();

  // Reopened, the counter goes on: the deleted reference is not given again.
  store().open_db();
  EXPECT_GT(add("x", {}).value(), c.value());
  store().close_db();
}

TEST_F(StoreTest, DictionaryKeys) {
  cfg.add(st::has_dic{"authors"});
  cfg.add(st::has_dic{"keywords"});
  cfg.add(st::prop_type{"keywords", "list"});
  cfg.add(st::dic_case{"upper", "authors"});
  store().open_db();
  add("Book", {{"Authors", "Smith"}, {"Keywords", "x; y; z"}, {"Title", "not kept"}});
  add("Book", {{"Authors", std::string(250, 'q')}});
  EXPECT_EQ(key_texts("type"), (std::vector<std::string>{"Book"}));
  EXPECT_EQ(key_texts("authors"), (std::vector<std::string>{std::string(200, 'Q'), "SMITH"}));
  EXPECT_EQ(key_texts("keywords"), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_FALSE(store().get_bt_sel("bib", "title").has_value());
  for (auto& k : keys("authors")) EXPECT_EQ(k.ref, kPlaceholder);
  store().close_db();
}

// With no field dictionary a record's one key is its type's: each type is
// filed once, as its dictionary's case and length make it, whichever record
// brings it first.
TEST_F(StoreTest, TypeKeysWithoutFieldDictionaries) {
  cfg.add(st::dic_case{"lower", "type"});
  store().open_db();
  const std::string long_type(250, 'A');
  std::vector<Ref> refs;
  for (const std::string& type : {std::string("Book"), std::string("book"), std::string("Film"), long_type,
                                  std::string("BOOK"), long_type + "B"})
    refs.push_back(add(type, {{"Title", type}}));
  EXPECT_EQ(key_texts("type"), (std::vector<std::string>{std::string(200, 'a'), "book", "film"}));
  EXPECT_EQ(chain("general"), refs);
  store().read_value(refs[4]);
  EXPECT_EQ(store().current.type, "BOOK");
  EXPECT_EQ(store().current.values, (std::vector<Field>{{"Title", "BOOK"}}));
  store().close_db();
}

// A type found filed is taken as filed only while its key can still be
// there: once a rollback, a deleted key or another database file may have
// taken it away, the next record of the type files it again.
TEST_F(StoreTest, TypeKeyFiledAgainOnceItMayBeGone) {
  store().open_db();
  extdb::Database& db = store().bib();
  EXPECT_THROW(db.atomically([&] {
    add("Book", {});
    add("Book", {});  // found filed by the record before
    throw std::runtime_error("undone");
  }),
               std::runtime_error);
  EXPECT_EQ(key_texts("type"), std::vector<std::string>{});
  add("Book", {});
  EXPECT_EQ(key_texts("type"), (std::vector<std::string>{"Book"}));

  add("Book", {});
  db.key_delete(*store().get_bt_sel("bib", "type"), "Book", kPlaceholder);
  add("Book", {});
  EXPECT_EQ(key_texts("type"), (std::vector<std::string>{"Book"}));
  store().close_db();

  std::filesystem::remove(folder / "books.dba");
  store().open_db();
  add("Book", {});
  EXPECT_EQ(key_texts("type"), (std::vector<std::string>{"Book"}));
  store().close_db();
}

TEST_F(StoreTest, RecordListsOfKeysUnderFormat3) {
  cfg.add(st::has_dic{"authors"});
  cfg.add(st::db_format{3});
  store().open_db();
  const Ref a = add("t", {{"authors", "k"}});
  const Ref b = add("t", {{"authors", "k"}});
  const Ref c = add("t", {{"authors", "k"}});
  const auto k = keys("authors");
  ASSERT_EQ(k.size(), 1u);
  // "refnums": the type key's list and the authors key's list, each whole.
  std::vector<std::string> terms;
  for (Ref r : chain("refnums")) terms.push_back(write_term(store().bib().term(r)));
  const Ref head = k[0].ref;
  const auto refs = chain("refnums");
  const auto at = std::find(refs.begin(), refs.end(), head) - refs.begin();
  ASSERT_LE(at + 3, static_cast<long>(refs.size()));
  EXPECT_EQ(terms[at], "rf2(" + std::to_string(a.value()) + "," + std::to_string(refs[at + 2].value()) + ")");
  EXPECT_EQ(terms[at + 1], "rf1(" + std::to_string(b.value()) + ")");
  EXPECT_EQ(terms[at + 2], "rf1(" + std::to_string(c.value()) + ")");
  store().close_db();
}

TEST_F(StoreTest, GenerateDictionariesRebuildsFromTheRecordsLeft) {
  cfg.add(st::has_dic{"authors"});
  store().open_db();
  const Ref a = add("Book", {{"authors", "Smith"}});
  add("Paper", {{"authors", "Jones"}});
  store().current.type = "Book";
  store().current.values = {{"authors", "Brown"}};
  store().set_selection();
  store().update_rec(a);
  EXPECT_EQ(key_texts("authors"), (std::vector<std::string>{"Brown", "Jones", "Smith"}));
  store().gen_dics();
  EXPECT_EQ(key_texts("authors"), (std::vector<std::string>{"Brown", "Jones"}));
  EXPECT_EQ(key_texts("type"), (std::vector<std::string>{"Book", "Paper"}));
  EXPECT_EQ(keys("selection").size(), 2u);  // marks are untouched
  store().close_db();
}

TEST_F(StoreTest, DuplicateCheckAsksAndLogs) {
  cfg.add(st::has_dic{"isbn"});
  cfg.add(st::ident{"isbn"});
  cfg.add(st::imp_chk_double_flag{});
  store().open_db();
  store().open_log(folder / "pexa.log");
  add("b", {{"isbn", "1"}});

  // Asked, not logged: Skip stores nothing, Add stores, Break stops.
  store().current.values = {{"isbn", "1"}};
  questions.answerAsk(0);
  EXPECT_FALSE(store().add_rec().has_value());
  EXPECT_EQ(questions.last().title, "Doubles");
  EXPECT_EQ(questions.last().text, "This isbn already exists: 1");
  EXPECT_EQ(questions.last().buttons, (std::vector<std::string>{"Skip", "Add", "Break"}));
  questions.answerAsk(1);
  EXPECT_TRUE(store().add_rec().has_value());
  questions.answerAsk(2);
  try {
    store().add_rec();
    FAIL() << "not stopped";
  } catch (const core::RuntimeError& e) {
    EXPECT_TRUE(e.is_break());
  }
  EXPECT_EQ(chain("general").size(), 2u);
  EXPECT_EQ(folder.read("pexa.log"), "");

  // Logged and non-stop: skipped without a question, two lines each.
  cfg.add(st::imp_out_log_flag{});
  cfg.add(st::imp_nonstop_flag{});
  const auto asked = questions.asked().size();
  EXPECT_FALSE(store().add_rec().has_value());
  store().current.values = {{"isbn", "2"}};
  EXPECT_TRUE(store().add_rec().has_value());
  EXPECT_EQ(questions.asked().size(), asked);
  store().close_log();
  EXPECT_EQ(folder.read("pexa.log"), "This isbn already exists: 1\nSkip.\n");
  questions.expectDone();
  store().close_db();
}

}  // namespace
}  // namespace velmor::record_db::testing
