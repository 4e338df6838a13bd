// Benchmark of the With text and Table reports over 40,000 marked records,
// beside the same rows read from a plain SQLite table of the same records
// and written by a plain loop. Prints report / plain time at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform_layer/gui/questions.h"
#include "program_state/fact_stores.h"
#include "ratio_reporter.h"
#include "record_db/record_db.h"
#include "record_db/reports.h"

namespace {

namespace st = velmor::state;
namespace rdb = velmor::record_db;
namespace fs = std::filesystem;

// Sets the size of both data sets. The benchmark names and the reporter's label spell 40k and
// 40,000 out as plain text, so they do not follow a change here.
constexpr int kRecords = 40000;

// Values depend on i alone, so both stores get identical rows. Record 5001 has Author 1 (5001 %
// 5000), Coauthor 6, year 1981 (1950 + 31) and Journal 201. The plain table binds these fields by
// position, so their order must stay title, authors, year, source1.
std::vector<rdb::Field> generated(int i) {
  return {{"title", "Studies in parsing " + std::to_string(i)},
          {"authors", "Author " + std::to_string(i % 5000) + "; Coauthor " + std::to_string(i % 37)},
          {"year", std::to_string(1950 + i % 70)},
          {"source1", "Journal " + std::to_string(i % 300)}};
}
std::string text_of(int i) { return "An abstract of record " + std::to_string(i) + " in one line.\nAnd a second line."; }

// Members are destroyed in reverse order: writer before store, and both before the facts,
// questions and output they were built from. Keep those two declared after the rest. The questions
// callback captures this, so the object must stay where it was built.
struct Shared {
  fs::path folder = fs::temp_directory_path() / ("report-bench-" + std::to_string(::getpid()));
  st::MainFacts main;
  st::DbConfig cfg;
  st::TemplateStore templates;
  st::NextFlags flags;
  st::FieldSynonyms thesaurus;
  st::CharPairs pairs;
  velmor::extdb::Registry databases;
  velmor::gui::ScriptedQuestions questions;
  velmor::core::OutputRouter output;
  std::unique_ptr<rdb::RecordStore> store;
  std::unique_ptr<rdb::ReportWriter> writer;
  sqlite3* plain = nullptr;

  Shared() {
    fs::create_directories(folder);
    main.replace(st::exe_dir{folder.string() + "/"});
    main.replace(st::db_name{(folder / "books.dba").string()});
    for (const char* f : {"title", "authors", "year", "source1"}) cfg.add(st::repfield{f});
    store = std::make_unique<rdb::RecordStore>(rdb::RecordStore::Env{
        main, cfg, templates, flags, databases, [this]() -> velmor::gui::Questions& { return questions; }, output,
        [] {}});
    writer = std::make_unique<rdb::ReportWriter>(rdb::ReportWriter::Env{*store, main, cfg, thesaurus, pairs, output});
    store->open_db();
    store->atomically([&] {
      for (int i = 0; i < kRecords; ++i) {
        // The one current record is refilled for each add, so it is cleared first to carry nothing
        // over from the record before.
        store->current.clear();
        store->current.type = "Article";
        store->current.values = generated(i);
        store->current.obj = text_of(i);
        store->add_rec();
      }
    });
    store->set_selection();

    sqlite3_open((folder / "plain.db").c_str(), &plain);
    // The text columns have no declared type, so SQLite keeps year as the text it was bound as.
    sqlite3_exec(plain, "CREATE TABLE rec(id INTEGER PRIMARY KEY, title, authors, year, source1, text);"
                        "CREATE TABLE marks(n INTEGER PRIMARY KEY, id INTEGER)", nullptr, nullptr, nullptr);
    // One transaction spans all the inserts up to the COMMIT below; otherwise each insert would be
    // committed by itself, which is far slower.
    sqlite3_exec(plain, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(plain, "INSERT INTO rec VALUES(?,?,?,?,?,?)", -1, &ins, nullptr);
    for (int i = 0; i < kRecords; ++i) {
      auto f = generated(i);
      sqlite3_bind_int(ins, 1, i + 1);
      // Parameter 1 is the id, so fields 0 to 3 go to parameters 2 to 5 and the text to 6.
      // SQLITE_TRANSIENT makes SQLite take its own copy, as f ends with each round.
      for (int c = 0; c < 4; ++c) sqlite3_bind_text(ins, c + 2, f[c].value.c_str(), -1, SQLITE_TRANSIENT);
      const std::string t = text_of(i);
      sqlite3_bind_text(ins, 6, t.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    // n is not given, so SQLite numbers the marks as they are inserted, and the plain query later
    // sorts by that number.
    sqlite3_exec(plain, "INSERT INTO marks(id) SELECT id FROM rec; COMMIT", nullptr, nullptr, nullptr);
  }
  // Both databases are closed before their folder is removed. A failed removal lands in ec and is
  // ignored instead of throwing from the destructor.
  ~Shared() {
    store->close_db();
    sqlite3_close(plain);
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

void report_ours(benchmark::State& state, Shared& s, rdb::ReportKind kind) {
  for (auto _ : state) {
    velmor::core::StringSink sink;
    // Declared after the sink, so the scope ends before the sink it refers to. Both are new in
    // each round, and their cost is part of the measured time.
    velmor::core::OutputScope scope(s.output, sink);
    s.writer->rep_g(kind, [](std::size_t, std::size_t) { return true; });
    benchmark::DoNotOptimize(sink.text().size());
  }
}

// The peer: the marked rows in mark order, each written as the same layout.
void report_plain(benchmark::State& state, Shared& s, rdb::ReportKind kind) {
  sqlite3_stmt* q = nullptr;
  // Prepared once, before the timed loop, so the rounds measure stepping and writing but not SQL
  // compilation.
  sqlite3_prepare_v2(s.plain,
                     "SELECT title, authors, year, source1, text FROM marks JOIN rec ON rec.id = marks.id ORDER BY n",
                     -1, &q, nullptr);
  for (auto _ : state) {
    std::string out;
    // Copies the text at once, since SQLite's pointer does not outlast the next step. A NULL
    // column would give a null pointer, so every column must hold text, as the set-up ensures.
    auto col = [&](int c) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, c))); };
    static const char* const names[] = {"title", "authors", "year", "source1"};
    bool first = true;
    while (sqlite3_step(q) == SQLITE_ROW) {
      if (kind == rdb::ReportKind::table) {
        for (int c = 0; c < 4; ++c) out += (c ? "\t\"" : "\"") + col(c) + "\"";
        out += "\r\n";
      } else {
        // Each record already ends with an empty line, so this adds a second one between records
        // and none before the first.
        if (!first) out += "\r\n";
        for (int c = 0; c < 4; ++c) out += std::string(names[c]) + ": " + col(c) + "\r\n";
        out += "Text:\r\n" + col(4) + "\r\n\r\n";
      }
      first = false;
    }
    // Rewinds the query so that the next round reads all the rows again.
    sqlite3_reset(q);
    benchmark::DoNotOptimize(out.size());
  }
  sqlite3_finalize(q);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("Building %d marked records...\n", kRecords);
  Shared shared;
  auto reg = [&](const char* name, void (*f)(benchmark::State&, Shared&, rdb::ReportKind), rdb::ReportKind k) {
    // f and k are copied because they end when reg returns, while shared is held by reference and
    // must outlive the run below.
    benchmark::RegisterBenchmark(name, [f, k, &shared](benchmark::State& s) { f(s, shared, k); })
        ->Unit(benchmark::kMillisecond);
  };
  // The names in a pair differ only in their ending, report or plain, the same two words given to
  // the reporter.
  reg("with_text_40k_report", report_ours, rdb::ReportKind::with_text);
  reg("with_text_40k_plain", report_plain, rdb::ReportKind::with_text);
  reg("table_40k_report", report_ours, rdb::ReportKind::table);
  reg("table_40k_plain", report_plain, rdb::ReportKind::table);
  RatioReporter reporter("report", "plain",
                         "reports of 40,000 marked records / plain SQLite rows written by a loop (target: within 3 "
                         "times)");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
