// The knowledge base: storing statements with their keys (one transaction a
// sentence, and batched) and the indexed candidates of a goal in a
// 100,000-clause knowledge base, each beside the same rows written and read
// with plain SQLite statements; and opening a 100,000-clause file, which
// compiles it into memory: the time it takes, and the memory of its
// compiled clauses (the store's own count, and the resident memory it
// added) beside the size of the file; and the time of each replace of a
// clause in a large chain, which has no peer here.
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "knowledge_base/kb_store.h"
#include "platform_layer/extdb/term_codec.h"
#include "platform_layer/facts/term_text.h"
#include "plain_sqlite.h"
#include "ratio_reporter.h"
#include "term_conversion/conversion.h"

namespace {

namespace fs = std::filesystem;
using namespace velmor;

std::string w(const std::string& base) { return "w(\"" + base + "\",\"" + base + "\",n([]),1)"; }
std::string np(const std::string& word) {
  return "n(ml(0,ll(\"\",n(n," + w(word) + ",n),n)))";
}
// "The <s> sees the <o>." with words drawn from a vocabulary of 500 nouns.
grammar::sent statement(int i) {
  const std::string s = "n" + std::to_string(i % 500), o = "n" + std::to_string((i * 7 + 3) % 500);
  const std::string text = "s(s(" + np(s) + "),p(vp(ml(0,ll(\"\",vp(" + w("see") + ",d(" + np(o) +
                           "),n,n,n),n)))),s(\"n\"))";
  return *grammar::from_facts<grammar::sent>(facts::read_term(text));
}

fs::path temp_file(const char* name) {
  return fs::temp_directory_path() / (std::string("kb-bench-") + std::to_string(::getpid()) + name);
}
void remove_db(const fs::path& f) {
  for (const char* side : {"", "-wal", "-shm"}) fs::remove(f.string() + side);
}

struct Kb {
  extdb::Registry dbs;
  state::ScreenSettings settings;
  grammar::Semantics semantics;
  core::OutputRouter out;
  std::optional<state::KbName> kb_name;
  kb::KnowledgeBase kb{dbs, settings, semantics, out, kb_name};
  fs::path file;
  explicit Kb(const char* name) : file(temp_file(name)) {
    remove_db(file);
    kb.open_kb(file.string(), extdb::Place::in_file);
    settings.add(state::indexing_flag{});
  }
  ~Kb() {
    kb.close_kb();
    remove_db(file);
  }
};

const grammar::sterm kTrue = grammar::sterm::a{"true"};

void store_ours(benchmark::State& st, bool batched) {
  const int n = static_cast<int>(st.range(0));
  std::vector<grammar::sterm> heads;
  for (int i = 0; i < n; ++i) heads.push_back(*conv::sent_list(statement(i)));
  for (auto _ : st) {
    st.PauseTiming();
    {
      Kb k("store");
      st.ResumeTiming();
      if (batched) {
        k.kb.db().atomically([&] {
          for (const auto& h : heads) k.kb.insert_kb(1, "general", h, kTrue);
        });
      } else {
        for (const auto& h : heads) k.kb.insert_kb(1, "general", h, kTrue);
      }
      st.PauseTiming();
    }
    st.ResumeTiming();
  }
}

// The same rows in plain SQLite: the clause and its dn records as the same
// encoded terms, each in its chain's order (the chain-order index, as ours
// keeps), three word keys, three refs keys, the chain key; the word's
// highest number read before each word key. Each statement's term is made
// and encoded inside the timed part, as the store does.
const std::initializer_list<const char*> kSchema = {
    "CREATE TABLE term(ref INTEGER PRIMARY KEY, chain INTEGER, pos INTEGER, body BLOB)",
    "CREATE UNIQUE INDEX term_order ON term(chain, pos)",
    "CREATE TABLE k(tree INTEGER, key BLOB, ref INTEGER, PRIMARY KEY(tree, key, ref)) WITHOUT ROWID",
};

void store_plain(benchmark::State& st, bool batched) {
  const int n = static_cast<int>(st.range(0));
  std::vector<grammar::sterm> heads;
  for (int i = 0; i < n; ++i) heads.push_back(*conv::sent_list(statement(i)));
  const facts::Term body = grammar::to_facts(kTrue);
  for (auto _ : st) {
    st.PauseTiming();
    const fs::path f = temp_file("plain");
    remove_db(f);
    {
      PlainSqlite p(f, kSchema);
      sqlite3_stmt* add = p.prepare("INSERT INTO term(chain, pos, body) VALUES(?, ?, ?)");
      sqlite3_stmt* key = p.prepare("INSERT INTO k VALUES(?, ?, ?)");
      sqlite3_stmt* last = p.prepare("SELECT key FROM k WHERE tree=? AND key<? ORDER BY key DESC LIMIT 1");
      const auto put = [&](int tree, const std::string& k, sqlite3_int64 ref) {
        sqlite3_bind_int(key, 1, tree);
        sqlite3_bind_blob(key, 2, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
        sqlite3_bind_int64(key, 3, ref);
        sqlite3_step(key);
        sqlite3_reset(key);
      };
      // The last position of each chain, kept as ours keeps it.
      sqlite3_int64 last_pos[3] = {0, 0, 0};
      const auto append = [&](int chain, const std::string& body) {
        last_pos[chain] += 1 << 24;
        sqlite3_bind_int(add, 1, chain);
        sqlite3_bind_int64(add, 2, last_pos[chain]);
        sqlite3_bind_blob(add, 3, body.data(), static_cast<int>(body.size()), SQLITE_STATIC);
        sqlite3_step(add);
        sqlite3_reset(add);
        return sqlite3_last_insert_rowid(p.db);
      };
      st.ResumeTiming();
      if (batched) p.exec("BEGIN");
      for (int i = 0; i < n; ++i) {
        if (!batched) p.exec("BEGIN");
        const sqlite3_int64 ref = append(
            1, extdb::encode_term(facts::Term::compound("c", facts::terms(grammar::to_facts(heads[i]), body))));
        const std::string words[3] = {"see", "n" + std::to_string(i % 500), "n" + std::to_string((i * 7 + 3) % 500)};
        for (int t = 0; t < 3; ++t) {
          const std::string top = kb::word_key(words[t], 2147483647);
          sqlite3_bind_int(last, 1, t);
          sqlite3_bind_blob(last, 2, top.data(), static_cast<int>(top.size()), SQLITE_STATIC);
          // The number of the word's last key; 0 when the key below is
          // another word's.
          std::uint32_t num = 0;
          if (sqlite3_step(last) == SQLITE_ROW && sqlite3_column_bytes(last, 0) == 25) {
            const auto* k = static_cast<const char*>(sqlite3_column_blob(last, 0));
            if (top.compare(0, 15, k, 15) == 0) std::from_chars(k + 15, k + 25, num);
          }
          sqlite3_reset(last);
          put(t, kb::word_key(words[t], num + 1), ref);
          const sqlite3_int64 dn = append(2, extdb::encode_term(facts::Term::compound(
                                                    "dn", facts::terms(facts::Term::integer(num + 1),
                                                                       facts::Term::integer(t)))));
          put(3, kb::refs_key(words[t], extdb::Ref(static_cast<std::uint32_t>(ref))), dn);
        }
        put(4, extdb::ref_to_text(extdb::Ref(static_cast<std::uint32_t>(ref))), 1);
        if (!batched) p.exec("COMMIT");
      }
      if (batched) p.exec("COMMIT");
      st.PauseTiming();
      for (sqlite3_stmt* s : {add, key, last}) sqlite3_finalize(s);
    }
    remove_db(f);
    st.ResumeTiming();
  }
}

void BM_store_each_ours(benchmark::State& st) { store_ours(st, false); }
void BM_store_each_plain(benchmark::State& st) { store_plain(st, false); }
void BM_store_batched_ours(benchmark::State& st) { store_ours(st, true); }
void BM_store_batched_plain(benchmark::State& st) { store_plain(st, true); }

// The candidates of "n7 sees <object>" in a 100,000-clause knowledge base,
// where every clause has the verb: the verb's keys in key order, each
// confirmed in refs by its subject and its object, and the clauses that pass
// read. Both sides on a file (WAL, synchronous=NORMAL).
constexpr int kBig = 100000;

void BM_candidates_ours(benchmark::State& st) {
  // Made once, and removed with its file when the program ends.
  static const std::unique_ptr<Kb> k = [] {
    auto made = std::make_unique<Kb>("big");
    made->kb.db().atomically([&] {
      for (int i = 0; i < kBig; ++i)
        made->kb.insert_kb(1, "general", *conv::sent_list(statement(i)), kTrue);
    });
    return made;
  }();
  const grammar::sent goal = statement(7);
  for (auto _ : st) {
    int n = 0;
    k->kb.ind_clause(goal, [&](const kb::Clause&) { return ++n, false; });
    benchmark::DoNotOptimize(n);
  }
}

// The plain peer on a file, as ours, removed with it when the program ends.
struct PlainFile {
  fs::path file = temp_file("bigplain");
  std::unique_ptr<PlainSqlite> db;
  PlainFile() {
    remove_db(file);
    db = std::make_unique<PlainSqlite>(file, kSchema);
  }
  ~PlainFile() {
    while (sqlite3_stmt* q = sqlite3_next_stmt(db->db, nullptr)) sqlite3_finalize(q);
    db.reset();
    remove_db(file);
  }
};

void BM_candidates_plain(benchmark::State& st) {
  static const std::unique_ptr<PlainFile> owner = std::make_unique<PlainFile>();
  static PlainSqlite* p = [] {
    PlainSqlite* made = owner->db.get();
    made->exec("BEGIN");
    sqlite3_stmt* add = made->prepare("INSERT INTO term(ref, chain, pos, body) VALUES(?1, 1, ?1, ?2)");
    sqlite3_stmt* key = made->prepare("INSERT INTO k VALUES(?, ?, ?)");
    for (int i = 0; i < kBig; ++i) {
      const std::string body = facts::write_term(grammar::to_facts(statement(i)));
      sqlite3_bind_int64(add, 1, i + 1);
      sqlite3_bind_blob(add, 2, body.data(), static_cast<int>(body.size()), SQLITE_TRANSIENT);
      sqlite3_step(add);
      sqlite3_reset(add);
      const std::string words[3] = {"see", "n" + std::to_string(i % 500), "n" + std::to_string((i * 7 + 3) % 500)};
      for (int t = 0; t < 3; ++t) {
        const std::string k = kb::word_key(words[t], static_cast<std::uint32_t>(i + 1));
        const std::string r = kb::refs_key(words[t], extdb::Ref(static_cast<std::uint32_t>(i + 1)));
        for (auto [tree, text] : {std::pair{t, k}, std::pair{3, r}}) {
          sqlite3_bind_int(key, 1, tree);
          sqlite3_bind_blob(key, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
          sqlite3_bind_int64(key, 3, i + 1);
          sqlite3_step(key);
          sqlite3_reset(key);
        }
      }
    }
    made->exec("COMMIT");
    sqlite3_finalize(add);
    sqlite3_finalize(key);
    return made;
  }();
  static sqlite3_stmt* keys = p->prepare("SELECT ref FROM k WHERE tree=0 AND key>=? AND key<? ORDER BY key");
  static sqlite3_stmt* check = p->prepare("SELECT 1 FROM k WHERE tree=3 AND key=?");
  static sqlite3_stmt* read = p->prepare("SELECT body FROM term WHERE ref=?");
  const std::string lo = kb::word_field("see") + "0000000000", hi = kb::word_field("see") + "9999999999";
  const std::string object = "n" + std::to_string((7 * 7 + 3) % 500);
  for (auto _ : st) {
    int n = 0;
    sqlite3_bind_blob(keys, 1, lo.data(), static_cast<int>(lo.size()), SQLITE_STATIC);
    sqlite3_bind_blob(keys, 2, hi.data(), static_cast<int>(hi.size()), SQLITE_STATIC);
    while (sqlite3_step(keys) == SQLITE_ROW) {
      const auto ref = static_cast<std::uint32_t>(sqlite3_column_int64(keys, 0));
      const auto has = [&](const std::string& word) {
        const std::string r = kb::refs_key(word, extdb::Ref(ref));
        sqlite3_bind_blob(check, 1, r.data(), static_cast<int>(r.size()), SQLITE_STATIC);
        const bool ok = sqlite3_step(check) == SQLITE_ROW;
        sqlite3_reset(check);
        return ok;
      };
      if (!(has("n7") || has("@")) || !(has(object) || has("@"))) continue;
      sqlite3_bind_int64(read, 1, ref);
      if (sqlite3_step(read) == SQLITE_ROW) {
        const std::string body(static_cast<const char*>(sqlite3_column_blob(read, 0)),
                               static_cast<std::size_t>(sqlite3_column_bytes(read, 0)));
        benchmark::DoNotOptimize(facts::read_term(body));
        ++n;
      }
      sqlite3_reset(read);
    }
    sqlite3_reset(keys);
    benchmark::DoNotOptimize(n);
  }
}

// Every clause of a chain of n statements replaced by another statement
// (other words, so other keys), one transaction in all: the time of each
// replace, which should not grow with the chain. With Indexing on, as a
// program replacing its facts runs.
void BM_replace_every_clause(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  std::vector<grammar::sterm> heads;
  for (int i = 0; i < n; ++i) heads.push_back(*conv::sent_list(statement(i + 250)));
  for (auto _ : st) {
    st.PauseTiming();
    {
      Kb k("replace");
      std::vector<extdb::Ref> refs;
      k.kb.db().atomically([&] {
        for (int i = 0; i < n; ++i) refs.push_back(k.kb.insert_kb(1, "general", *conv::sent_list(statement(i)), kTrue));
      });
      st.ResumeTiming();
      k.kb.db().atomically([&] {
        for (int i = 0; i < n; ++i) k.kb.replace_kb(refs[static_cast<std::size_t>(i)], heads[static_cast<std::size_t>(i)], kTrue);
      });
      st.PauseTiming();
    }
    st.ResumeTiming();
  }
  st.counters["per_replace"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                             benchmark::Counter::kInvert);
}

// The resident memory of the process now, in bytes.
std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

void open_big_file() {
  const fs::path file = temp_file("open");
  remove_db(file);
  {
    Kb made("openmade");
    made.kb.db().atomically([&] {
      for (int i = 0; i < kBig; ++i) made.kb.insert_kb(1, "general", *conv::sent_list(statement(i)), kTrue);
    });
    made.kb.close_kb();
    fs::rename(made.file, file);
  }
  const double file_mb = static_cast<double>(fs::file_size(file)) / 1e6;
  extdb::Registry dbs;
  state::ScreenSettings settings;
  grammar::Semantics semantics;
  core::OutputRouter out;
  std::optional<state::KbName> kb_name;
  kb::KnowledgeBase kb{dbs, settings, semantics, out, kb_name};
  // The memory the building freed goes back first, so that what the
  // opening adds shows.
  ::malloc_trim(0);
  const std::size_t before = resident_bytes();
  const std::size_t heap_before = ::mallinfo2().uordblks;
  const auto t = std::chrono::steady_clock::now();
  kb.open_kb(file.string(), extdb::Place::in_file);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  const double compiled_mb = static_cast<double>(kb.clauses().bytes()) / 1e6;
  const double resident_mb = static_cast<double>(resident_bytes() - before) / 1e6;
  const double heap_mb = static_cast<double>(::mallinfo2().uordblks - heap_before) / 1e6;
  std::printf("Opening a file of %d clauses (%.1f MB): %.2f s (target under 1 s); compiled clauses %.1f MB"
              " (%.2f times the file, target under 2); heap in use added %.1f MB (%.2f times the file), resident memory"
              " added %.1f MB (%.2f times the file, the page cache with it)\n",
              static_cast<int>(kb.clauses().record_count()), file_mb, s, compiled_mb, compiled_mb / file_mb,
              heap_mb, heap_mb / file_mb, resident_mb, resident_mb / file_mb);
  kb.close_kb();
  remove_db(file);
}

}  // namespace

BENCHMARK(BM_store_each_ours)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_store_each_plain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_store_batched_ours)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_store_batched_plain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_replace_every_clause)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_candidates_ours)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK(BM_candidates_plain)->Unit(benchmark::kMicrosecond)->Repetitions(7);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter("ours", "plain", "Knowledge base beside plain SQLite (ours, plain, ratio; target within 2):");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  open_big_file();
}
