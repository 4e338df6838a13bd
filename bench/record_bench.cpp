// Benchmark of the record store over 100,000 generated bibliographic
// records beside the same work done by plain SQLite over an equivalent
// table, in the same run: adding them, importing them from a RIS file with
// the shipped settings (beside the sqlite3 shell's .import of the same
// fields from a CSV file), marking the 1 % that a template finds and the
// records of a year interval, the engine's walk of the stored records that
// every such search makes, browsing to a match 50,000 records away, a
// search whose only match is the last record, and positioning in a field
// dictionary of 1,000,000 keys. Prints store / plain time at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "program_state/fact_stores.h"
#include "platform_layer/gui/questions.h"
#include "plain_sqlite.h"
#include "ratio_reporter.h"
#include "record_db/import.h"
#include "record_db/record_db.h"

namespace {

namespace st = velmor::state;
namespace rdb = velmor::record_db;
namespace fs = std::filesystem;
using velmor::extdb::Ref;

// Sizes both databases and both import files. The benchmark names spell out 100k as plain text,
// and the browse search needs record 50000 to exist, so a new value has to be carried over to
// both.
constexpr int kRecords = 100000;
constexpr int kKeys = 1000000;

// Builds record i from i alone, so the store, the peer and the import files get equal data. Record
// 50007 is "Annals of 50007" by "Author 7; Coauthor 20", dated 1977, in "Journal 207". The order
// of the fields is fixed: Plain::add_records and ImportFiles pick them by position.
std::vector<rdb::Field> generated(int i) {
  return {{"Title", (i % 100 == 7 ? "Annals of " : "Studies in ") + std::to_string(i)},
          {"Authors", "Author " + std::to_string(i % 5000) + "; Coauthor " + std::to_string(i % 37)},
          {"Date", std::to_string(1950 + i % 70)},
          {"Source", "Journal " + std::to_string(i % 300)},
          {"n", std::to_string(i)}};
}

// The zero padding makes byte order equal number order: 42 gives "author 0000042", which sorts
// before "author 0000100". Seven digits hold all numbers below kKeys.
std::string dictionary_key(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "author %07d", i);
  return buf;
}

// The plain peer: one table of the same records, one of the same keys.
struct Plain : PlainSqlite {
  explicit Plain(const fs::path& file)
      : PlainSqlite(file, {"CREATE TABLE rec(id INTEGER PRIMARY KEY, type TEXT, title TEXT, authors TEXT, date TEXT,"
                           " source TEXT, n TEXT)",
                           // Marks as the store keeps them: in marking order
                           // (reports), and found by their record (the mark box).
                           "CREATE TABLE marks(n INTEGER PRIMARY KEY, id INTEGER NOT NULL)",
                           "CREATE UNIQUE INDEX marks_of_record ON marks(id)",
                           "CREATE TABLE keys(key BLOB PRIMARY KEY) WITHOUT ROWID"}) {}
  // Adds the half-open range from..to-1 in one transaction, with one statement prepared once.
  // Without the BEGIN each insert would commit on its own.
  void add_records(int from, int to) {
    sqlite3_stmt* s = prepare("INSERT INTO rec(type,title,authors,date,source,n) VALUES('Article',?,?,?,?,?)");
    exec("BEGIN");
    for (int i = from; i < to; ++i) {
      const auto f = generated(i);
      // SQLite numbers its parameters from 1, hence c + 1. The five fields of generated() fall on
      // title, authors, date, source and n; the type is a literal in the statement.
      for (int c = 0; c < 5; ++c) sqlite3_bind_text(s, c + 1, f[c].value.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(s);
      // A stepped statement must be reset before new values can be bound to it.
      sqlite3_reset(s);
    }
    exec("COMMIT");
    // sqlite3_close() refuses to close a connection that still has unfinalized statements, so each
    // prepare() in this file is matched by a finalize.
    sqlite3_finalize(s);
  }
};

// The process id keeps two runs at the same time apart. Within one run each call gives the same
// folder, and creating it again does no harm.
fs::path bench_folder() {
  fs::path p = fs::temp_directory_path() / ("record-bench-" + std::to_string(::getpid()));
  fs::create_directories(p);
  return p;
}

// The record store with its stores over one folder.
struct Store {
  // Puts in the settings that the benchmarks on generated records work with; import_store replaces
  // them with the shipped ones. The database is not opened here: the caller does that with
  // open_db().
  explicit Store(const fs::path& folder, const std::string& name) {
    main.replace(st::exe_dir{folder.string() + "/"});
    main.replace(st::db_name{(folder / name).string()});
    cfg.add(st::has_dic{"authors"});
    cfg.add(st::prop_type{"authors", "list"});
    cfg.add(st::comparison{"date", "re", "interval"});
    // The lambda holds `this`, so a Store has to stay at the address where it was built.
    store = std::make_unique<rdb::RecordStore>(rdb::RecordStore::Env{
        main, cfg, templates, flags, databases, [this]() -> velmor::gui::Questions& { return questions; },
        output, [] {}});
  }
  void add_records(int from, int to) {
    // Each 10,000 records form one atomic step, and std::min cuts the last one short: 0 to 25,000
    // runs as 0-9,999, 10,000-19,999 and 20,000-24,999.
    for (int batch = from; batch < to; batch += 10000) {
      store->atomically([&] {
        for (int i = batch; i < std::min(to, batch + 10000); ++i) {
          // add_rec() takes no arguments: the record travels through store->current, which is
          // cleared first so that nothing of the record before stays in it.
          store->current.clear();
          store->current.type = "Article";
          store->current.values = generated(i);
          store->add_rec();
        }
      });
    }
  }
  st::MainFacts main;
  st::DbConfig cfg;
  st::TemplateStore templates;
  st::NextFlags flags;
  velmor::extdb::Registry databases;
  velmor::gui::ScriptedQuestions questions;
  velmor::core::OutputRouter output;
  // Declared last, so it is destroyed first, while the facts, settings and router handed to it in
  // Env still exist.
  std::unique_ptr<rdb::RecordStore> store;
};

// The databases every search benchmark shares, built once.
struct Shared {
  // Members are initialised in the order declared: the folder must come before the two databases
  // that are made in it.
  fs::path folder = bench_folder();
  Store s{folder, "books.dba"};
  Plain plain{folder / "plain.db"};
  velmor::extdb::TreeHandle keywords;

  // Leaves the store open for the whole run; the destructor closes it. The search benchmarks open
  // it once more on top of this, as the dialogs do.
  Shared() {
    s.store->open_db();
    s.add_records(0, kRecords);
    plain.add_records(0, kRecords);
    // A field dictionary of a million keys, and the same keys in the peer.
    s.store->atomically([&] {
      keywords = s.store->bib().create_tree("keywords", 200, 4, true);
      // The keys share one placeholder as their reference, since the dictionary benchmark moves
      // over keys and reads no record through them.
      for (int i = 0; i < kKeys; ++i) s.store->bib().key_insert(keywords, dictionary_key(i), rdb::kPlaceholder);
    });
    sqlite3_stmt* ins = plain.prepare("INSERT INTO keys(key) VALUES(?)");
    plain.exec("BEGIN");
    for (int i = 0; i < kKeys; ++i) {
      const std::string k = dictionary_key(i);
      // Bound as a blob to fit the BLOB column. SQLite sorts text before blobs whatever the bytes,
      // so dictionary_plain has to bind blobs as well for its comparisons to work.
      sqlite3_bind_blob(ins, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    plain.exec("COMMIT");
    sqlite3_finalize(ins);
  }
  ~Shared() {
    s.store->close_db();
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do.
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

void add_store(benchmark::State& state) {
  for (auto _ : state) {
    // Emptying the folder, making the Store and opening it are kept off the clock; the adding is
    // what is measured.
    state.PauseTiming();
    const fs::path folder = bench_folder() / "add";
    fs::remove_all(folder);
    fs::create_directories(folder);
    Store s(folder, "add.dba");
    s.store->open_db();
    state.ResumeTiming();
    s.add_records(0, kRecords);
    state.PauseTiming();
    s.store->close_db();
    state.ResumeTiming();
  }
}

void add_plain(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path folder = bench_folder() / "addp";
    fs::remove_all(folder);
    fs::create_directories(folder);
    Plain p(folder / "plain.db");
    state.ResumeTiming();
    p.add_records(0, kRecords);
  }
}

// A marking search with the template `fields`, beside the plain query that
// marks the same records.
void mark_store(benchmark::State& state, Shared& sh, const std::vector<rdb::Field>& fields) {
  rdb::RecordStore& r = *sh.s.store;
  for (auto _ : state) {
    state.PauseTiming();
    // Drops the marks of the iteration before, so that each search starts from an empty selection.
    r.clear_sel();
    r.open_db();  // the Template dialog's open, which the run ends
    // The mode is a fact shared by all the search benchmarks, and browse_store and
    // search_last_store set it to "search". It must be set again here before proc_templ().
    sh.s.main.replace(st::w_mode{"mark"});
    r.current.clear();
    r.current.values = fields;
    state.ResumeTiming();
    r.proc_templ([](Ref) {});
    state.PauseTiming();
    // The number of marks, to be held against the peer's "marked": equal figures show that both
    // sides did the same work.
    state.counters["marked"] = static_cast<double>(r.bib().tree_stats(*r.get_bt_sel("bib", "sorting")).keys);
    state.ResumeTiming();
  }
}

void mark_plain(benchmark::State& state, Shared& sh, const char* where) {
  // `where` becomes part of the SQL text, so it must be a complete condition over the columns of
  // rec.
  const std::string insert = std::string("INSERT INTO marks(id) SELECT id FROM rec WHERE ") + where;
  for (auto _ : state) {
    state.PauseTiming();
    // The unique index on marks(id) would reject the same records in a second iteration, and
    // exec() does not report errors.
    sh.plain.exec("DELETE FROM marks");
    state.ResumeTiming();
    sh.plain.exec("BEGIN");
    sh.plain.exec(insert.c_str());
    sh.plain.exec("COMMIT");
  }
  // Counts what the last iteration left. For the title pattern that is 1,000: records 7, 107 and
  // so on up to 99,907.
  sqlite3_stmt* count = sh.plain.prepare("SELECT count(*) FROM marks");
  sqlite3_step(count);
  state.counters["marked"] = static_cast<double>(sqlite3_column_int64(count, 0));
  sqlite3_finalize(count);
}

// The engine's part of every search: handing out the stored bytes of each
// record of chain "general", with no test; beside reading every row of the
// peer.
void walk_store(benchmark::State& state, Shared& sh) {
  velmor::extdb::Database& db = sh.s.store->bib();
  for (auto _ : state) {
    std::size_t bytes = 0;
    // The callback answers false for each record, so that none ends the walk as a match. Summing
    // the sizes gives the walk a result, which DoNotOptimize keeps from being optimised away.
    db.chain_encoded("general", [&](Ref, std::string_view b) {
      bytes += b.size();
      return false;
    });
    benchmark::DoNotOptimize(bytes);
  }
}

void walk_plain(benchmark::State& state, Shared& sh) {
  // The id is the table's row id, so ORDER BY follows the storage order and needs no sort. The id
  // itself is left out of the sum, which starts at column 1.
  sqlite3_stmt* q = sh.plain.prepare("SELECT id, type, title, authors, date, source, n FROM rec ORDER BY id");
  for (auto _ : state) {
    std::size_t bytes = 0;
    while (sqlite3_step(q) == SQLITE_ROW)
      for (int c = 1; c < 7; ++c) bytes += static_cast<std::size_t>(sqlite3_column_bytes(q, c));
    sqlite3_reset(q);
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_finalize(q);
}

void browse_store(benchmark::State& state, Shared& sh) {
  rdb::RecordStore& r = *sh.s.store;
  sh.s.main.replace(st::w_mode{"search"});
  r.current.clear();
  r.current.values = {{"Title", "studies in 50000"}};
  // Built once, outside the loop: the benchmark times the search, not the making of the template.
  const velmor::facts::Term templ = r.get_templ();
  for (auto _ : state) {
    // Back to the first record, with the flags and the reference of the previous search gone.
    // Otherwise an iteration would start from what the last one left, not 50,000 records before
    // the match.
    r.get_first_term();
    sh.s.flags.clear();
    sh.s.main.remove_all<st::prev_search_ref>();
    benchmark::DoNotOptimize(r.templ_s(templ, "down"));
  }
}

void browse_plain(benchmark::State& state, Shared& sh) {
  // No index covers the title, so the rows are tested one by one and LIMIT 1 stops at the match.
  // Rows are numbered from 1 and records from 0: "Studies in 50000" is row 50,001.
  sqlite3_stmt* q = sh.plain.prepare("SELECT id FROM rec WHERE id > ? AND lower(title) = ? ORDER BY id LIMIT 1");
  for (auto _ : state) {
    sqlite3_bind_int64(q, 1, 0);
    sqlite3_bind_text(q, 2, "studies in 50000", -1, SQLITE_STATIC);
    sqlite3_step(q);
    benchmark::DoNotOptimize(sqlite3_column_int64(q, 0));
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
}

// A search whose only match is the last record: the Template dialog's OK.
void search_last_store(benchmark::State& state, Shared& sh) {
  rdb::RecordStore& r = *sh.s.store;
  for (auto _ : state) {
    state.PauseTiming();
    r.open_db();  // the Template dialog's open, which the Browse dialog keeps
    sh.s.main.replace(st::w_mode{"search"});
    r.current.clear();
    // Record 99,999 is titled "Studies in 99999", as 99,999 mod 100 is 99 and not 7. The template
    // is in lower case, so the match has to ignore case, as lower(title) does for the peer.
    r.current.values = {{"Title", "studies in " + std::to_string(kRecords - 1)}};
    state.ResumeTiming();
    if (r.proc_templ([](Ref) {}) != rdb::SearchResult::found) state.SkipWithError("the last record was not found");
    state.PauseTiming();
    // Ends this iteration's own open; the one made by Shared stays.
    r.close_db();
    state.ResumeTiming();
  }
}

void search_last_plain(benchmark::State& state, Shared& sh) {
  sqlite3_stmt* q = sh.plain.prepare("SELECT id FROM rec WHERE lower(title) = ? ORDER BY id LIMIT 1");
  // Kept outside the loop because SQLITE_STATIC makes SQLite use these bytes without a copy.
  const std::string title = "studies in " + std::to_string(kRecords - 1);
  for (auto _ : state) {
    sqlite3_bind_text(q, 1, title.c_str(), -1, SQLITE_STATIC);
    sqlite3_step(q);
    benchmark::DoNotOptimize(sqlite3_column_int64(q, 0));
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
}

// The records of generated() as a RIS file and as a CSV file of the same
// fields, written once.
struct ImportFiles {
  fs::path folder = bench_folder() / "import";
  ImportFiles() {
    fs::create_directories(folder);
    std::ofstream ris(folder / "records.ris", std::ios::binary);
    std::ofstream csv(folder / "records.csv", std::ios::binary);
    for (int i = 0; i < kRecords; ++i) {
      const auto f = generated(i);
      const std::string authors = f[1].value;
      // The two authors become two AU lines, while the CSV keeps them as one field. generated()
      // always writes the "; " that is looked for here, and semi + 2 skips it.
      const std::size_t semi = authors.find("; ");
      ris << "TY  - JOUR\nTI  - " << f[0].value << "\nAU  - " << authors.substr(0, semi) << "\nAU  - "
          << authors.substr(semi + 2) << "\nPY  - " << f[2].value << "\nJO  - " << f[3].value << "\nID  - "
          << f[4].value << "\nER  - \n";
      // Written without quotes, which holds as long as generated() puts no comma, quote or line
      // break into a value.
      csv << "JOUR," << f[0].value << ',' << authors << ',' << f[2].value << ',' << f[3].value << ','
          << f[4].value << '\n';
    }
  }
  ~ImportFiles() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

void import_store(benchmark::State& state, ImportFiles& files) {
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(files.folder / "import.dba");
    Store s(files.folder, "import.dba");
    // Removes the settings that the Store constructor added, so that the import runs with those of
    // ris.cfg alone.
    s.cfg.clear();
    s.cfg.consult(std::string(VELMOR_DATA_DIR) + "/import/ris.cfg");
    s.main.replace(st::pnthr_name{std::string(VELMOR_DATA_DIR) + "/import/ris.thr"});
    st::FieldSynonyms syn;
    st::HtmlSymbols symbols;
    rdb::ImportEnv env{*s.store, s.cfg, s.main, syn, symbols, {}};
    state.ResumeTiming();
    const rdb::ImportSummary sum = rdb::import_files(env, {(files.folder / "records.ris").string()},
                                                     files.folder / "pexa.log");
    // An import that dropped records would look faster than it is, so it counts as an error.
    if (sum.stored != kRecords) state.SkipWithError("not every record was imported");
  }
}

// The sqlite3 shell's .import of the same fields into a table of the
// engine's settings, timed by hand.
void import_plain(benchmark::State& state, ImportFiles& files) {
  const std::string db = (files.folder / "plain.db").string();
  // The table is created before .import, so the shell takes the first CSV line as data and not as
  // column names; the file has no header.
  const std::string command = "sqlite3 '" + db +
                              "' 'PRAGMA journal_mode=WAL' 'PRAGMA synchronous=NORMAL' "
                              "'CREATE TABLE rec(type TEXT, title TEXT, authors TEXT, date TEXT, source TEXT, n TEXT)' "
                              "'.import --csv " + (files.folder / "records.csv").string() + " rec' >/dev/null";
  for (auto _ : state) {
    fs::remove(db);
    // The work is done in a child process, whose CPU time the library does not count for this one,
    // so wall time is taken by hand. It includes the start of the shell.
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("the sqlite3 shell failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

// The Dictionary dialog: find the key typed, show nine lines, scroll back.
void dictionary_store(benchmark::State& state, Shared& sh) {
  rdb::RecordStore& r = *sh.s.store;
  velmor::extdb::Database& db = r.bib();
  int i = 0;
  for (auto _ : state) {
    // The stride shares no factor with kKeys, so the searches jump about the dictionary: 7919,
    // 15838, and at the 127th step 1,005,713, which wraps to 5713. The peer looks up the same
    // sequence.
    db.key_search(sh.keywords, dictionary_key((i += 7919) % kKeys));
    for (int line = 0; line < 9; ++line) {
      benchmark::DoNotOptimize(db.key_current(sh.keywords));
      r.shift_keys(sh.keywords, 1);
    }
    // Undoes the nine single steps, ending on the key that was searched for.
    r.shift_keys(sh.keywords, -9);
  }
}

void dictionary_plain(benchmark::State& state, Shared& sh) {
  // Ten rows are the key found and nine steps down. For key 7919 they end at 7928, and `up` then
  // reads the nine below it, 7927 back to 7919, the way the store goes.
  sqlite3_stmt* down = sh.plain.prepare("SELECT key FROM keys WHERE key >= ? ORDER BY key LIMIT 10");
  sqlite3_stmt* up = sh.plain.prepare("SELECT key FROM keys WHERE key < ? ORDER BY key DESC LIMIT 9");
  int i = 0;
  for (auto _ : state) {
    const std::string k = dictionary_key((i += 7919) % kKeys);
    std::string last;
    sqlite3_bind_blob(down, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
    while (sqlite3_step(down) == SQLITE_ROW)
      last.assign(static_cast<const char*>(sqlite3_column_blob(down, 0)), sqlite3_column_bytes(down, 0));
    // `last` already holds its own copy of the key: the pointer SQLite gives for a column is no
    // longer valid after the next step or reset.
    sqlite3_reset(down);
    sqlite3_bind_blob(up, 1, last.data(), static_cast<int>(last.size()), SQLITE_STATIC);
    while (sqlite3_step(up) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_blob(up, 0));
    sqlite3_reset(up);
  }
  sqlite3_finalize(down);
  sqlite3_finalize(up);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("Building %d records and a dictionary of %d keys...\n", kRecords, kKeys);
  // Built before the benchmarks are registered, because their lambdas refer to it and to
  // import_files. Being declared first, it is destroyed last and then removes the folder that
  // import_files lies in.
  Shared shared;
  // Turns a function over Shared into the one-argument form that RegisterBenchmark takes. f is
  // copied, since the parameter is gone once `with` returns; shared is held by reference.
  auto with = [&](void (*f)(benchmark::State&, Shared&)) {
    return [f, &shared](benchmark::State& s) { f(s, shared); };
  };
  ImportFiles import_files;
  // One iteration already writes all the records. The count becomes part of the reported name, so
  // both sides of a pair need the same one for RatioReporter to match them.
  benchmark::RegisterBenchmark("add_100k_store", add_store)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("add_100k_plain", add_plain)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("import_100k_store", [&](benchmark::State& s) { import_store(s, import_files); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("import_100k_plain", [&](benchmark::State& s) { import_plain(s, import_files); })
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  // The names of a pair may differ only in "_store" and "_plain": the reporter swaps one for the
  // other to find the peer.
  benchmark::RegisterBenchmark("search_last_of_100k_store", with(search_last_store))->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("search_last_of_100k_plain", with(search_last_plain))->Unit(benchmark::kMillisecond);
  // The 1 % that a title pattern finds, and the records of a decade (the
  // year compared as a number).
  const std::vector<rdb::Field> annals = {{"Title", "ANNALS*"}}, decade = {{"Date", "1960<1969"}};
  benchmark::RegisterBenchmark("mark_1pct_of_100k_store", [&](benchmark::State& s) { mark_store(s, shared, annals); })
      ->Unit(benchmark::kMillisecond);
  // LIKE ignores the case of ASCII letters in SQLite, so 'annals%' finds "Annals of 7".
  benchmark::RegisterBenchmark("mark_1pct_of_100k_plain",
                               [&](benchmark::State& s) { mark_plain(s, shared, "title LIKE 'annals%'"); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("mark_year_interval_of_100k_store",
                               [&](benchmark::State& s) { mark_store(s, shared, decade); })
      ->Unit(benchmark::kMillisecond);
  // Years repeat every 70 records: 1,428 full rounds with ten matches each, and ten more in the
  // last 40 records, make 14,290 marks.
  benchmark::RegisterBenchmark(
      "mark_year_interval_of_100k_plain",
      [&](benchmark::State& s) { mark_plain(s, shared, "CAST(date AS REAL) BETWEEN 1960 AND 1969"); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("walk_100k_store", with(walk_store))->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("walk_100k_plain", with(walk_plain))->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("browse_50k_away_store", with(browse_store))->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("browse_50k_away_plain", with(browse_plain))->Unit(benchmark::kMillisecond);
  // Microseconds here, milliseconds above: the unit is for the table, and the reporter converts
  // each time to seconds before it forms a ratio.
  benchmark::RegisterBenchmark("dictionary_1m_keys_store", with(dictionary_store))->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("dictionary_1m_keys_plain", with(dictionary_plain))->Unit(benchmark::kMicrosecond);
  RatioReporter reporter("store", "plain",
                         "record store / plain SQLite (targets: the mark under 100 ms, a dictionary position "
                         "well under a second; the import, the interval mark and the search within 3 times)");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
