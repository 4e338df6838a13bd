// Benchmark of the external-database engine beside the same work done with
// plain prepared SQLite statements on an equivalent table; prints the
// engine/plain time ratio of each workload at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform_layer/extdb/extdb.h"
#include "platform_layer/extdb/term_codec.h"
#include "plain_sqlite.h"
#include "ratio_reporter.h"

namespace {

using velmor::extdb::Database;
using velmor::extdb::Place;
using velmor::extdb::Ref;
using velmor::extdb::Registry;
using velmor::extdb::TreeHandle;
using velmor::facts::Term;

constexpr int kEntries = 100000;

std::string key_of(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%15s%010d", "word", i);
  return buf;
}

// A stored clause of the usual size: a compound with a few texts and numbers.
Term clause(int i) {
  return Term::compound("c", {Term::compound("s", {Term::str("subject"), Term::str("verb"),
                                                   Term::integer(i)}),
                              Term::list({Term::sym("n"), Term::integer(i * 2)})});
}

std::filesystem::path bench_file(const char* name) {
  return std::filesystem::temp_directory_path() /
         (std::string("extdb-bench-") + std::to_string(::getpid()) + "-" + name);
}

void remove_db(const std::filesystem::path& p) {
  for (const char* s : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(p.string() + s);
}

// -- Plain SQLite -----------------------------------------------------------

struct Plain : PlainSqlite {
  explicit Plain(const std::filesystem::path& file)
      : PlainSqlite(file, {"CREATE TABLE keys(key BLOB PRIMARY KEY, ref INTEGER) WITHOUT ROWID",
                           "CREATE TABLE terms(ref INTEGER PRIMARY KEY, chain INTEGER, pos INTEGER, data BLOB)",
                           "CREATE INDEX terms_order ON terms(chain, pos)"}) {}
};

// Adds term i, held as `data`, to the plain terms table.
void plain_add(sqlite3_stmt* ins, int i, std::string_view data) {
  sqlite3_bind_int64(ins, 1, i);
  sqlite3_bind_int64(ins, 2, std::int64_t{i} << 24);
  sqlite3_bind_blob(ins, 3, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
  sqlite3_step(ins);
  sqlite3_reset(ins);
}

// -- B+tree: exact search, then one step ------------------------------------

void tree_search_next_engine(benchmark::State& state) {
  Registry reg;
  Database& db = reg.create("kb", Place::in_memory, "bench");
  const TreeHandle t = db.create_tree("preds", 25, 4, false);
  db.atomically([&] {
    for (int i = 0; i < kEntries; ++i) db.key_insert(t, key_of(i), Ref(i + 1));
  });
  std::mt19937 rng(1);
  for (auto _ : state) {
    const std::string k = key_of(static_cast<int>(rng() % kEntries));
    benchmark::DoNotOptimize(db.key_search(t, k));
    benchmark::DoNotOptimize(db.key_next(t));
    benchmark::DoNotOptimize(db.key_current(t));
  }
}

void tree_search_next_plain(benchmark::State& state) {
  Plain p({});
  p.exec("BEGIN");
  sqlite3_stmt* ins = p.prepare("INSERT INTO keys VALUES (?1, ?2)");
  for (int i = 0; i < kEntries; ++i) {
    const std::string k = key_of(i);
    sqlite3_bind_blob(ins, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
    sqlite3_bind_int64(ins, 2, i + 1);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  p.exec("COMMIT");
  sqlite3_finalize(ins);
  sqlite3_stmt* seek = p.prepare("SELECT key, ref FROM keys WHERE key >= ?1 ORDER BY key LIMIT 1");
  sqlite3_stmt* next = p.prepare("SELECT key, ref FROM keys WHERE key > ?1 ORDER BY key LIMIT 1");
  std::mt19937 rng(1);
  std::string at;
  for (auto _ : state) {
    const std::string k = key_of(static_cast<int>(rng() % kEntries));
    sqlite3_bind_blob(seek, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
    if (sqlite3_step(seek) == SQLITE_ROW) {
      at.assign(static_cast<const char*>(sqlite3_column_blob(seek, 0)), sqlite3_column_bytes(seek, 0));
      benchmark::DoNotOptimize(sqlite3_column_int64(seek, 1));
    }
    sqlite3_reset(seek);
    sqlite3_bind_blob(next, 1, at.data(), static_cast<int>(at.size()), SQLITE_STATIC);
    if (sqlite3_step(next) == SQLITE_ROW) {
      at.assign(static_cast<const char*>(sqlite3_column_blob(next, 0)), sqlite3_column_bytes(next, 0));
      benchmark::DoNotOptimize(sqlite3_column_int64(next, 1));
    }
    sqlite3_reset(next);
  }
  sqlite3_finalize(seek);
  sqlite3_finalize(next);
}

// -- B+tree insert into a tree without duplicates ---------------------------
// Into a tree of 100,000 keys, the keys in scattered order, 100 inserts a
// transaction (a stored clause writes about ten keys in one). Arg 0: memory
// database; arg 1: file database.

constexpr int kInsertsPerTransaction = 100;

// The i-th key of the scattered order: a bijection on 32-bit numbers, so no
// two are equal.
std::string scattered_key(std::uint32_t i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%15s%010u", "word", i * 2654435761u);
  return buf;
}

void tree_insert_engine(benchmark::State& state) {
  const auto file = bench_file("insert-engine");
  remove_db(file);
  {
    Registry reg;
    Database& db = state.range(0) ? reg.create("kb", Place::in_file, file.string())
                                  : reg.create("kb", Place::in_memory, "bench");
    const TreeHandle t = db.create_tree("preds", 25, 4, false);
    db.atomically([&] {
      for (std::uint32_t i = 0; i < kEntries; ++i) db.key_insert(t, scattered_key(i), Ref(i + 1));
    });
    std::uint32_t i = kEntries;
    for (auto _ : state) {
      db.atomically([&] {
        for (int n = 0; n < kInsertsPerTransaction; ++n, ++i) db.key_insert(t, scattered_key(i), Ref(i));
      });
    }
  }
  remove_db(file);
}

void tree_insert_plain(benchmark::State& state) {
  const auto file = bench_file("insert-plain");
  remove_db(file);
  {
    Plain p(state.range(0) ? file : std::filesystem::path());
    sqlite3_stmt* ins = p.prepare("INSERT INTO keys VALUES (?1, ?2)");
    const auto add = [&](std::uint32_t i) {
      const std::string k = scattered_key(i);
      sqlite3_bind_blob(ins, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
      sqlite3_bind_int64(ins, 2, i);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    };
    p.exec("BEGIN");
    for (std::uint32_t i = 0; i < kEntries; ++i) add(i);
    p.exec("COMMIT");
    std::uint32_t i = kEntries;
    for (auto _ : state) {
      p.exec("BEGIN IMMEDIATE");
      for (int n = 0; n < kInsertsPerTransaction; ++n, ++i) add(i);
      p.exec("COMMIT");
    }
    sqlite3_finalize(ins);
  }
  remove_db(file);
}

// -- Chain append, each append its own transaction ---------------------------
// Arg 0: memory database; arg 1: file database (WAL, synchronous=NORMAL).

void chain_append_engine(benchmark::State& state) {
  const auto file = bench_file("append-engine");
  remove_db(file);
  {
    Registry reg;
    Database& db = state.range(0) ? reg.create("kb", Place::in_file, file.string())
                                  : reg.create("kb", Place::in_memory, "bench");
    db.atomically([&] {
      for (int i = 0; i < kEntries; ++i) db.chain_append("general", clause(i));
    });
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(db.chain_append("general", clause(++i)));
  }
  remove_db(file);
}

void chain_append_plain(benchmark::State& state) {
  const auto file = bench_file("append-plain");
  remove_db(file);
  {
    Plain p(state.range(0) ? file : std::filesystem::path());
    sqlite3_stmt* ins = p.prepare("INSERT INTO terms(ref, chain, pos, data) VALUES (?1, 1, ?2, ?3)");
    const std::string data = velmor::extdb::encode_term(clause(0));  // what the engine writes
    p.exec("BEGIN");
    for (int i = 1; i <= kEntries; ++i) plain_add(ins, i, data);
    p.exec("COMMIT");
    // Each append builds and encodes its term, as the engine's caller does.
    int i = kEntries;
    for (auto _ : state) {
      ++i;
      plain_add(ins, i, velmor::extdb::encode_term(clause(i)));
    }
    sqlite3_finalize(ins);
  }
  remove_db(file);
}

// -- Chain walk over every term ------------------------------------------------

void chain_walk_engine(benchmark::State& state) {
  Registry reg;
  Database& db = reg.create("kb", Place::in_memory, "bench");
  db.atomically([&] {
    for (int i = 0; i < kEntries; ++i) db.chain_append("general", clause(i));
  });
  for (auto _ : state) {
    std::int64_t sum = 0;
    db.chain_terms("general", [&](Ref r, const Term& t) {
      sum += r.value() + static_cast<std::int64_t>(t.args().size());
      return false;
    });
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

// The plain walk reads rows of the same encoded clauses; with `decode` it
// also turns each into a term, as a program storing terms must.
void chain_walk_plain_rows(benchmark::State& state, bool decode) {
  Plain p({});
  sqlite3_stmt* ins = p.prepare("INSERT INTO terms(ref, chain, pos, data) VALUES (?1, 1, ?2, ?3)");
  p.exec("BEGIN");
  for (int i = 1; i <= kEntries; ++i) plain_add(ins, i, velmor::extdb::encode_term(clause(i)));
  p.exec("COMMIT");
  sqlite3_finalize(ins);
  sqlite3_stmt* walk = p.prepare("SELECT ref, data FROM terms WHERE chain = 1 ORDER BY pos");
  for (auto _ : state) {
    std::int64_t sum = 0;
    std::string copy;
    while (sqlite3_step(walk) == SQLITE_ROW) {
      const std::string_view bytes(static_cast<const char*>(sqlite3_column_blob(walk, 1)),
                                   static_cast<std::size_t>(sqlite3_column_bytes(walk, 1)));
      if (decode) {
        sum += sqlite3_column_int64(walk, 0) +
               static_cast<std::int64_t>(velmor::extdb::decode_term(bytes).args().size());
      } else {
        copy.assign(bytes);
        sum += sqlite3_column_int64(walk, 0) + static_cast<std::int64_t>(copy.size());
      }
    }
    sqlite3_reset(walk);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(walk);
  state.SetItemsProcessed(state.iterations() * kEntries);
}

void chain_walk_plain(benchmark::State& state) { chain_walk_plain_rows(state, true); }
void chain_walk_plain_bytes_only(benchmark::State& state) { chain_walk_plain_rows(state, false); }

// -- Opening a 100,000-record file -----------------------------------------
// The engine judges a file by the full integrity check (every index against
// its table) before it opens it; the peer opens the same file with plain
// SQLite and runs that same check. file_quick_check_plain is the cheaper
// check that misses an index that disagrees with its table.

// A record of the record database: a type, named fields, no object.
Term record(int i) {
  const std::string n = std::to_string(i);
  return Term::compound(
      "r", {Term::str("book"),
            Term::list({Term::compound("f", {Term::str("source"), Term::str("Journal of Things " + n)}),
                        Term::compound("f", {Term::str("authors"), Term::str("Author " + n + "; Other, A.")}),
                        Term::compound("f", {Term::str("date"), Term::str("19" + n.substr(0, 2))}),
                        Term::compound("f", {Term::str("keywords"), Term::str("storage; records; " + n)})}),
            Term::integer(0)});
}

// The file of 100,000 records with three trees of keys, made once per run.
const std::filesystem::path& records_file() {
  static const std::filesystem::path file = [] {
    const auto f = bench_file("records");
    remove_db(f);
    Registry reg;
    Database& db = reg.create("bib", Place::in_file, f.string());
    const TreeHandle authors = db.create_tree("authors", 40, 4, true);
    const TreeHandle dates = db.create_tree("dates", 10, 4, true);
    const TreeHandle words = db.create_tree("keywords", 30, 4, true);
    db.atomically([&] {
      for (int i = 0; i < kEntries; ++i) {
        const Ref r = db.chain_append("records", record(i));
        db.key_insert(authors, "Author " + std::to_string(i), r);
        db.key_insert(dates, std::to_string(1900 + i % 100), r);
        db.key_insert(words, "records " + std::to_string(i % 997), r);
      }
    });
    reg.close("bib");
    return f;
  }();
  return file;
}

void file_open_engine(benchmark::State& state) {
  const std::string file = records_file().string();
  for (auto _ : state) {
    Registry reg;
    benchmark::DoNotOptimize(reg.open("bib", Place::in_file, file).chain_first("records"));
    state.PauseTiming();
    reg.close("bib");
    state.ResumeTiming();
  }
}

void plain_open_check(benchmark::State& state, const char* check) {
  const std::string file = records_file().string();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, check, -1, &s, nullptr);
    sqlite3_step(s);
    benchmark::DoNotOptimize(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
}

void file_open_plain(benchmark::State& state) { plain_open_check(state, "PRAGMA integrity_check(1)"); }
void file_quick_check_plain(benchmark::State& state) { plain_open_check(state, "PRAGMA quick_check(1)"); }

BENCHMARK(tree_search_next_engine);
BENCHMARK(tree_search_next_plain);
BENCHMARK(tree_insert_engine)->Arg(0)->Arg(1);
BENCHMARK(tree_insert_plain)->Arg(0)->Arg(1);
BENCHMARK(chain_append_engine)->Arg(0)->Arg(1);
BENCHMARK(chain_append_plain)->Arg(0)->Arg(1);
BENCHMARK(chain_walk_engine)->Unit(benchmark::kMillisecond);
BENCHMARK(chain_walk_plain)->Unit(benchmark::kMillisecond);
BENCHMARK(chain_walk_plain_bytes_only)->Unit(benchmark::kMillisecond);
BENCHMARK(file_open_engine)->Unit(benchmark::kMillisecond);
BENCHMARK(file_open_plain)->Unit(benchmark::kMillisecond);
BENCHMARK(file_quick_check_plain)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Nine repetitions of each benchmark, run in random order among the
  // others, unless the command line says otherwise: the ratios are taken
  // from the medians, and a busy moment of the machine falls on both sides.
  std::vector<char*> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=9";
  char interleaving[] = "--benchmark_enable_random_interleaving=true";
  for (char* option : {repetitions, interleaving}) {
    const std::string_view name = std::string_view(option).substr(0, std::string_view(option).find('='));
    if (std::none_of(args.begin(), args.end(), [&](const char* a) { return std::string_view(a).starts_with(name); }))
      args.insert(args.begin() + 1, option);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  RatioReporter reporter("engine", "plain", "engine / plain SQLite (target: at most 1.2)");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  remove_db(bench_file("records"));
}
