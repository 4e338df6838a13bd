// The template test of a stored record read in place from its bytes agrees
// with the test of its decoded term, on records of both layouts and on
// stored terms of other forms.
#include "platform_layer/extdb/term_codec.h"
#include "platform_layer/facts/term_text.h"
#include "record_db/fixture.h"

namespace velmor::record_db::testing {
namespace {

using facts::read_term;

class StoredMatchTest : public StoreTest {
 protected:
  void SetUp() override {
    cfg.add(st::prop_type{"authors", "list"});
    cfg.add(st::comparison{"year", "re", "interval"});
    store().open_db();
    // Layout 1.
    put("a", add("Article", {{"Title", "Жуков и ЁЖ"}, {"Authors", "Smith, J.; Ørsted, H."}, {"year", "1995"}}));
    put("b", add("BOOK", {{"title", "He said \"no\" \\ then\nsecond line"}, {"YEAR", " 12 "}, {"Authors", ""}}));
    put("c", add("note", {{"Title", "#hash start"}, {"year", "n.d."}, {"Title", "Annals"}}));
    // Layout 2.
    cfg.add(st::db_format{2});
    put("d", add("article", {{"Title", "Ёлка Annals"}, {"Authors", "Иванов; Petrov"}, {"year", "2001"}}));
    put("e", add("", {{"Title", "johnson, anderson"}, {"year", "1999.5"}}));
    const std::string names = std::to_string(store().bib().term(refs["d"]).args()[1].args()[0].as_int());
    // Stored terms of other forms.
    const struct {
      const char* name;
      std::string term;
    } odd[] = {
        // A prr property, a number where a text was, a list with a number.
        {"f", "r(\"odd\",[[prr(\"x\"),pr(\"title\",s(5),\"string\"),pr(\"authors\",sl([\"Smith\",7]),\"list\"),"
              "pr(\"year\",s(\"1997\"),\"string\")]],\"\")"},
        {"g", "r(\"t\",[[pr(\"title\",s(\"Annals\"),\"string\")]],0)"},  // a number for the object
        {"h", "r2(\"t\",obrf(99999,[s(\"x\")]),\"\")"},                  // no such name list
        {"i", "r2(\"t\",obrf(" + names + ",[s(\"a\"),sl([]),s(\"1\"),s(\"x\")]),\"\")"},  // a value too many
        {"j", "r2(\"t\",obrf(" + names + ",[s(\"Annals\"),sl([\"Petrov\"])]),\"\")"},     // fewer values
        {"k", "r(\"t\",[],\"\")"},
        {"l", "r(\"t\",[[],[]],\"\")"},
        {"m", "x"},
        {"n", "r(\"t\",[[pr(\"title\",s(\"Annals\"),\"string\")]],\"\",1)"},
    };
    for (const auto& o : odd) put(o.name, store().bib().chain_append("general", read_term(o.term)));
  }
  void TearDown() override { store().close_db(); }

  void put(const std::string& name, Ref r) {
    refs[name] = r;
    order.push_back(name);
  }
  std::string bytes(Ref r) {
    std::string b;
    store().bib().term_encoded(r, b);
    return b;
  }

  std::map<std::string, Ref> refs;
  std::vector<std::string> order;
};

TEST_F(StoredMatchTest, InPlaceAndDecodedTestsAgree) {
  const struct {
    const char* templ;
    const char* matches;  // the names of the records it passes
  } cases[] = {
      {"tmpl(\"\",[[]])", "abcdefgj"},
      {"tmpl(\"art*\",[[pr(\"title\",s(\"\"),\"string\"),pr(\"authors\",sl([]),\"list\")]])", "ad"},
      {"tmpl(\"\",[[pr(\"title\",s(\"*ёж\"),\"string\")]])", "a"},  // the end, without regard to case
      {"tmpl(\"\",[[pr(\"title\",s(\"*son\"),\"string\")]])", "e"},
      {"tmpl(\"\",[[pr(\"title\",s(\"*\\\"no\\\" \\\\*\"),\"string\")]])", "b"},
      {"tmpl(\"\",[[pr(\"title\",s(\"*line\"),\"string\")]])", "b"},
      {"tmpl(\"\",[[pr(\"title\",s(\"#hash*\"),\"string\")]])", "c"},
      {"tmpl(\"\",[[pr(\"title\",s(\"annals\"),\"string\")]])", "cgj"},  // a later field of the name
      {"tmpl(\"\",[[pr(\"title\",s(\"*annals\"),\"string\")]])", "cdgj"},
      {"tmpl(\"\",[[pr(\"year\",s(\"1990<2000\"),\"string\")]])", "aef"},  // numbers, in both layouts
      {"tmpl(\"\",[[pr(\"year\",s(\"<15\"),\"string\")]])", "b"},
      {"tmpl(\"\",[[pr(\"authors\",sl([\"smith*\"]),\"list\")]])", "a"},
      {"tmpl(\"\",[[pr(\"authors\",sl([\"pet*\",\"иван*\"]),\"list\")]])", "d"},
      {"tmpl(\"\",[[pr(\"authors\",sl([\"ørsted*\"]),\"list\"),pr(\"year\",s(\"1995\"),\"string\")]])", "a"},
      {"tmpl(\"\",[[pr(\"title\",s(\"x\"),\"bib source\")]])", ""},  // another type matches none
      {"tmpl(\"\",[[pr(\"title\",s(\"x\"),\"string\")],[]])", ""},
  };
  for (const auto& c : cases) {
    const facts::Term templ = read_term(c.templ);
    std::string matched;
    for (const std::string& name : order) {
      const Ref r = refs[name];
      const bool in_place = store().templ_rm(templ, r);
      EXPECT_EQ(in_place, store().templ_m(templ, store().bib().term(r))) << c.templ << " on " << name;
      if (in_place) matched += name;
    }
    EXPECT_EQ(matched, c.matches) << c.templ;
  }
  EXPECT_FALSE(store().templ_rm(read_term("tmpl(\"\",[[]])"), Ref(99999)));
}

// The records of the usual form are read in place into what their terms
// give; every other form is left to the decoded term.
TEST_F(StoredMatchTest, InPlaceReadingGivesWhatTheTermGives) {
  RecordView fast, full;
  for (const std::string& name : order) {
    const Ref r = refs[name];
    const std::string b = bytes(r);  // the views of `fast` point into it
    const bool usual = read_record_bytes(b, fast);
    EXPECT_EQ(usual, std::string("abcdehij").find(name) != std::string::npos) << name;
    if (!usual) continue;
    const facts::Term t = store().bib().term(r);
    ASSERT_TRUE(read_record_view(t, full)) << name;
    EXPECT_EQ(fast.type, full.type) << name;
    EXPECT_EQ(fast.layout2, full.layout2) << name;
    EXPECT_EQ(fast.names_ref, full.names_ref) << name;
    ASSERT_EQ(fast.props.size(), full.props.size()) << name;
    for (std::size_t i = 0; i < fast.props.size(); ++i) {
      const RecordView::Prop &p = fast.props[i], &q = full.props[i];
      EXPECT_EQ(p.name, q.name) << name << i;
      EXPECT_EQ(p.type, q.type) << name << i;
      EXPECT_EQ(p.value, q.value) << name << i;
      EXPECT_EQ(p.str, q.str) << name << i;
      const auto items = [](const RecordView& v, const RecordView::Prop& x) {
        return std::vector(v.items.begin() + static_cast<std::ptrdiff_t>(x.first_item),
                           v.items.begin() + static_cast<std::ptrdiff_t>(x.first_item + x.count));
      };
      EXPECT_EQ(items(fast, p), items(full, q)) << name << i;
    }
  }
}

TEST(StoredRecordBytes, DamagedBytesAreRefusedAsDecodingRefusesThem) {
  const std::string good =
      extdb::encode_term(read_term("r(\"t\",[[pr(\"title\",s(\"Annals\"),\"string\")]],\"obj\")"));
  RecordView v;
  ASSERT_TRUE(read_record_bytes(good, v));
  for (const std::string& bad : {good.substr(0, good.size() - 1), good + "x", good.substr(0, 12), std::string()}) {
    EXPECT_THROW(extdb::decode_term(bad), extdb::Error);
    EXPECT_THROW(read_record_bytes(bad, v), extdb::Error);
  }
}

}  // namespace
}  // namespace velmor::record_db::testing
