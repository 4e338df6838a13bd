// The bibliography of bibliography_fixture.h imported from RIS and from
// EndNote-tagged text with the shipped settings: every record, every field
// of it checked against its BibTeX entry (authors exactly, no stray tag,
// every URL and DOI kept), and the source fields made for the reports.
#include <gtest/gtest.h>

#include "platform_layer/facts/term_text.h"
#include "program_state/record_names.h"
#include "record_db/bibliography_fixture.h"

namespace velmor::record_db::testing {
namespace {

const std::map<std::string, std::string> kMonthNumber = {{"jan", "01"}, {"feb", "02"}, {"mar", "03"}, {"apr", "04"},
    {"may", "05"}, {"jun", "06"}, {"jul", "07"}, {"aug", "08"}, {"sep", "09"}, {"oct", "10"}, {"nov", "11"},
    {"dec", "12"}};
const std::map<std::string, std::string> kMonthName = {{"jan", "January"}, {"feb", "February"}, {"mar", "March"},
    {"apr", "April"}, {"may", "May"}, {"jun", "June"}, {"jul", "July"}, {"aug", "August"}, {"sep", "September"},
    {"oct", "October"}, {"nov", "November"}, {"dec", "December"}};

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& s : items) out += (out.empty() ? "" : "; ") + s;
  return out;
}

// "A and B" as the converters write the names: one a line, with the
// typographic apostrophe.
std::string names(const std::string& bib) {
  std::vector<std::string> out;
  for (std::size_t at = 0;;) {
    const std::size_t next = bib.find(" and ", at);
    std::string name = bib.substr(at, next - at);
    for (std::size_t q; (q = name.find('\'')) != std::string::npos;) name.replace(q, 1, "\u2019");
    out.push_back(name);
    if (next == std::string::npos) break;
    at = next + 5;
  }
  return joined(out);
}

std::vector<std::string> keyword_items(const std::string& bib) {
  std::vector<std::string> out;
  for (std::size_t at = 0;;) {
    const std::size_t next = bib.find(';', at);
    std::string k = bib.substr(at, next - at);
    while (!k.empty() && k.front() == ' ') k.erase(0, 1);
    out.push_back(k);
    if (next == std::string::npos) break;
    at = next + 1;
  }
  return out;
}

// What both formats give alike.
void common_fields(const BibEntry& e, FieldValues& f) {
  auto put = [&](const std::string& field, const std::string& value) {
    if (!value.empty()) f[field].push_back(value);
  };
  put("authors", e.one("author").empty() ? "" : names(e.one("author")));
  put("editors", e.one("editor").empty() ? "" : names(e.one("editor")));
  put("title", e.one("title"));
  put("journal", e.one("journal"));
  put("year", e.one("year"));
  put("volume", e.one("volume"));
  put("number", e.one("number"));
  put("abstract", e.one("abstract"));
  put("language", e.one("language"));
  put("edition", e.one("edition"));
  put("note", e.one("note"));
  put("key", e.key);
  put("isbn", e.one("isbn").empty() ? e.one("issn") : e.one("isbn"));
  put("keywords", e.one("keywords").empty() ? "" : joined(keyword_items(e.one("keywords"))));
  put("doi", e.one("doi"));
  // The converters add the DOI's address after the entry's own URLs.
  std::vector<std::string> urls = e.all("url");
  if (!e.one("doi").empty()) urls.push_back("https://doi.org/" + e.one("doi"));
  put("url", joined(urls));
  for (const char* p : {"publisher", "institution", "organization", "howpublished"})
    if (!e.one(p).empty()) {
      put("publisher", e.one(p));
      break;
    }
}

std::string thesis_kind(const BibEntry& e) {
  return e.kind == "phdthesis" ? "Ph.D. thesis" : e.kind == "mastersthesis" ? "Masters thesis" : "";
}

// A BibTeX entry as the RIS file gives it, imported with the RIS settings.
FieldValues ris_record(const BibEntry& e) {
  static const std::map<std::string, std::string> kType = {{"article", "JOUR"}, {"book", "BOOK"},
      {"phdthesis", "THES"}, {"mastersthesis", "THES"}, {"inproceedings", "CONF"}, {"techreport", "RPRT"},
      {"incollection", "CHAP"}, {"misc", "STD"}, {"unpublished", "UNPB"}, {"manual", "STD"}};
  FieldValues f;
  common_fields(e, f);
  f["reftype"] = {kType.at(e.kind)};
  const std::string m = e.one("month");
  f["date"] = {e.one("year") + "/" + (m.empty() ? "" : kMonthNumber.at(m)) + "/"};
  if (!e.one("booktitle").empty()) f["booktitle"] = {e.one("booktitle")};
  if (!e.one("series").empty()) f["series"] = {e.one("series")};
  if (!e.one("address").empty()) f["address"] = {e.one("address")};
  // A thesis's school is its publisher, the kind of thesis a user field.
  if (!e.one("school").empty()) f["publisher"] = {e.one("school")};
  if (!thesis_kind(e).empty()) f["user1"] = {thesis_kind(e)};
  if (const std::string p = e.one("pages"); !p.empty()) {
    f["start_page"] = {p.substr(0, p.find("--"))};
    f["end_page"] = {p.substr(p.find("--") + 2)};
  }
  return f;
}

// The same entry as the EndNote-tagged file gives it.
FieldValues endnote_record(const BibEntry& e) {
  static const std::map<std::string, std::string> kType = {{"article", "Journal Article"}, {"book", "Book"},
      {"phdthesis", "Thesis"}, {"mastersthesis", "Thesis"}, {"inproceedings", "Conference Proceedings"},
      {"techreport", "Report"}, {"incollection", "Book Section"}, {"misc", "Generic"},
      {"unpublished", "Unpublished Work"}, {"manual", "Generic"}};
  FieldValues f;
  common_fields(e, f);
  f["reftype"] = {kType.at(e.kind)};
  if (const std::string m = e.one("month"); !m.empty()) f["date"] = {kMonthName.at(m)};
  // A collection's title is its book title; a conference's is a series
  // title, written before the series itself: the field is given twice.
  if (e.kind == "incollection") f["booktitle"] = {e.one("booktitle")};
  if (e.kind == "inproceedings") f["series"].push_back(e.one("booktitle"));
  if (!e.one("series").empty()) f["series"].push_back(e.one("series"));
  // A thesis gives its place and its school as two places.
  if (!e.one("address").empty()) f["address"].push_back(e.one("address"));
  if (!e.one("school").empty()) f["address"].push_back(e.one("school"));
  if (e.kind == "unpublished") f["type_of_work"] = {"unpublished"};
  if (!thesis_kind(e).empty()) f["type_of_work"] = {thesis_kind(e)};
  if (const std::string p = e.one("pages"); !p.empty())
    f["pages"] = {p.substr(0, p.find("--")) + "-" + p.substr(p.find("--") + 2)};
  return f;
}

struct Format {
  const char* settings;
  const char* file;
  FieldValues (*expected)(const BibEntry&);
};

class EveryField : public BibliographyTest, public ::testing::WithParamInterface<Format> {};

TEST_P(EveryField, OfEveryRecordIsTheBibTeXEntrys) {
  const std::vector<BibEntry> entries = corpus_entries();
  ASSERT_EQ(entries.size(), 30u);
  const ImportSummary sum = import_corpus(GetParam().settings, GetParam().file);
  EXPECT_EQ(sum.stored, 30);
  EXPECT_EQ(sum.errors + sum.warnings + sum.duplicates + sum.not_text, 0) << log();
  std::vector<FieldValues> got = stored();
  ASSERT_EQ(got.size(), entries.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    // The source fields are the reports'; they are checked below.
    got[i].erase("source1");
    got[i].erase("source2");
    EXPECT_EQ(got[i], GetParam().expected(entries[i])) << entries[i].key;
  }
  // The only notes: a field given twice is kept twice (EndNote writes a
  // thesis's place and school, a conference's title and series, with one
  // tag each).
  EXPECT_EQ(log().find("names no field"), std::string::npos) << log();
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryField,
                         ::testing::Values(Format{"ris", "corpus.ris", ris_record},
                                           Format{"endnote", "corpus.enw", endnote_record}),
                         [](const auto& info) { return std::string(info.param.settings); });

// The source of a record, as the Bibliographic references report writes
// it: the journal, book or place and publisher, then year, volume, issue
// and pages.
TEST_F(BibliographyTest, SourceFieldsAreMadeFromJournalVolumeIssuePagesOrPublisherAndPlace) {
  import_corpus("ris", "corpus.ris");
  std::map<std::string, std::pair<std::string, std::string>> source;
  for (FieldValues& r : stored())
    source[r["key"].at(0)] = {r["source1"].empty() ? "-" : r["source1"].at(0),
                              r["source2"].empty() ? "-" : r["source2"].at(0)};
  const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> cases = {
      {"knuth1974", {"Communications of the ACM", "1974. Vol. 17, no. 12. P. 667-673"}},
      {"mueller1998", {"Berlin: Springer", "1998"}},
      {"ivanov2005", {"Москва: Московский государственный университет", "2005"}},
      {"papadopoulos2010",
       {"Proceedings of the Workshop on Controlled Natural Language. Heidelberg: Springer", "2010. Vol. 5972. P. 101-118"}},
      {"dvorak1999", {"Praha: Charles University", "1999, no. TR-1999-04"}},
      {"mueller2020", {"-", "2020"}},
  };
  for (const auto& [key, expected] : cases) EXPECT_EQ(source[key], expected) << key;
}

// Tag lines that no rule names end the open field: they never join the
// authors, and each such tag is logged once.
TEST_F(BibliographyTest, AnUnnamedTagEndsTheAuthorsAndIsLoggedOnce) {
  ASSERT_TRUE(cfg.consult(kShippedImport / "ris.cfg").ok());
  main.replace(st::pnthr_name{(kShippedImport / "ris.thr").string()});
  folder.write("new.ris",
               "TY  - BOOK\nAU  - Knuth, Donald E.\nXY  - 1st\nAU  - Second, Author\nTI  - T1\nER  - \n"
               "TY  - BOOK\nAU  - Third, Author\nXY  - again\nER  - \n");
  const ImportSummary sum = import({(folder / "new.ris").string()});
  EXPECT_EQ(sum.stored, 2);
  const std::vector<FieldValues> got = stored();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].at("authors"), std::vector<std::string>{"Knuth, Donald E.; Second, Author"});
  EXPECT_EQ(got[1].at("authors"), std::vector<std::string>{"Third, Author"});
  const std::string l = log();
  const std::string line = "the tag \"xy\" names no field of the import settings; its lines are left out";
  EXPECT_NE(l.find("new.ris, line 3: " + line), std::string::npos) << l;
  EXPECT_EQ(l.find(line), l.rfind(line)) << l;
  EXPECT_EQ(sum.notes, 1);
}

// A single-line field named twice keeps both values and says so; a list
// field gathers them.
TEST_F(BibliographyTest, ASecondValueIsKeptAndLogged) {
  ASSERT_TRUE(cfg.consult(kShippedImport / "endnote.cfg").ok());
  main.replace(st::pnthr_name{(kShippedImport / "endnote.thr").string()});
  folder.write("t.enw", "%0 Thesis\n%C Wien\n%C Universität Wien\n%U http://a/1\n%U http://a/2\n%R 10.1/x\n");
  const ImportSummary sum = import({(folder / "t.enw").string()});
  ASSERT_EQ(sum.stored, 1);
  const FieldValues got = stored().at(0);
  EXPECT_EQ(got.at("address"), (std::vector<std::string>{"Wien", "Universität Wien"}));
  EXPECT_EQ(got.at("url"), std::vector<std::string>{"http://a/1; http://a/2"});
  EXPECT_NE(log().find("t.enw, line 3: the field \"address\" is given a second value; both values are kept"),
            std::string::npos)
      << log();
  // The list is stored as its items.
  OpenDb open(store());
  const std::string rec = facts::write_term(store().bib().term(chain("general").at(0)));
  EXPECT_NE(rec.find("pr(\"url\",sl([\"http://a/2\",\"http://a/1\"]),\"list\")"), std::string::npos) << rec;
}

}  // namespace
}  // namespace velmor::record_db::testing
