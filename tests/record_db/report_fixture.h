// The reports' fixture: a small database of marked records and the report
// writer over it, and the text helpers the report tests share.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "program_state/record_names.h"
#include "record_db/fixture.h"
#include "record_db/reports.h"

namespace velmor::record_db::testing {

// Puts a "\r" before each "\n", so that expected texts can be written with plain line feeds: "a\n"
// becomes "a\r\n". A text that already holds "\r\n" would get a second "\r".
inline std::string crlf(std::string s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

inline std::string read_file(const std::filesystem::path& p) {
  // Binary mode keeps the "\r\n" bytes as they were written. A file that cannot be opened reads as
  // "", the same as an empty one.
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ReportTest : public StoreTest {
 protected:
  void SetUp() override {
    for (const char* f : {"title", "authors", "year"}) cfg.add(st::repfield{f});
    store().open_db();
  }
  void TearDown() override {
    // A test may have closed the database itself.
    if (store().is_open()) store().close_db();
  }

  Ref add_with_text(const std::string& type, const std::vector<Field>& fields, std::optional<std::string> text) {
    // Cleared first, so that nothing of the record read or added before goes into this one.
    store().current.clear();
    store().current.type = type;
    store().current.values = fields;
    store().current.obj = text;
    return store().add_rec().value();
  }
  // The space key toggles, so marking the same record twice takes its mark off again.
  void mark(Ref r) {
    main.replace(st::current_ref{r.value()});
    store().read_value(r);
    store().key_react(Key::space());
  }
  // The two records of the layouts' examples, marked in chain order.
  void two_records() {
    r1 = add_with_text("book", {{"title", "Parsing"}, {"authors", "Smith J."}, {"year", "1999"}}, "Abstract one");
    r2 = add_with_text("book", {{"title", "Second"}, {"authors", "Brown K."}}, std::nullopt);
    mark(r1);
    mark(r2);
  }

  ReportWriter& writer() {
    if (!writer_) writer_.emplace(ReportWriter::Env{store(), main, cfg, thesaurus, pairs, output});
    return *writer_;
  }
  std::string report(ReportKind kind) {
    core::StringSink sink;
    core::OutputScope scope(output, sink);
    // The callback never asks for a cancel, so the report has to run to its end.
    EXPECT_TRUE(writer().rep_g(kind, [](std::size_t, std::size_t) { return true; }));
    return sink.text();
  }
  std::string exported(Ref r) {
    core::StringSink sink;
    core::OutputScope scope(output, sink);
    // The record is loaded before the writer gets its reference, and it stays the current one
    // afterwards.
    store().read_value(r);
    writer().export_rec(r);
    return sink.text();
  }

  st::FieldSynonyms thesaurus;
  st::CharPairs pairs;
  Ref r1, r2;

 private:
  std::optional<ReportWriter> writer_;
};

}  // namespace velmor::record_db::testing
