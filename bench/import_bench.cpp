// Benchmark of the record import: 100,000 BibTeX entries converted to RIS
// by bibutils and imported as one file (one transaction) with the shipped
// RIS settings, beside bibutils converting the same corpus (bib2xml piped
// into xml2ris). Prints import / conversion time at the end, and the
// resident memory sampled during the import, which stays flat: a record is
// held only while it is gathered. VELMOR_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "program_state/fact_stores.h"
#include "platform_layer/gui/questions.h"
#include "ratio_reporter.h"
#include "record_db/bib_corpus.h"
#include "record_db/import.h"
#include "record_db/record_db.h"

namespace {

namespace st = velmor::state;
namespace rdb = velmor::record_db;
namespace fs = std::filesystem;

int records() {
  const char* n = std::getenv("VELMOR_BENCH_RECORDS");
  return n ? std::atoi(n) : 100000;
}

const fs::path& folder() {
  static const fs::path f = fs::temp_directory_path() / ("velmor-import-bench-" + std::to_string(getpid()));
  return f;
}

// Resident memory in KiB.
long rss_kib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::string convert_command() {
  return "cd '" + folder().string() + "' && bib2xml -i utf8 corpus.bib 2>/dev/null | xml2ris -o utf8 2>/dev/null > corpus.ris";
}

void convert_bibutils(benchmark::State& state) {
  for (auto _ : state)
    if (std::system(convert_command().c_str()) != 0) state.SkipWithError("bibutils failed");
}

void import_ours(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(folder() / "bench.dba");
    st::MainFacts main;
    st::DbConfig cfg;
    st::TemplateStore templates;
    st::NextFlags flags;
    st::FieldSynonyms syn;
    st::HtmlSymbols symbols;
    velmor::extdb::Registry databases;
    velmor::gui::ScriptedQuestions questions;
    velmor::core::OutputRouter output;
    main.replace(st::exe_dir{folder().string() + "/"});
    main.replace(st::db_name{(folder() / "bench.dba").string()});
    main.replace(st::pnthr_name{std::string(VELMOR_DATA_DIR) + "/import/ris.thr"});
    cfg.consult(std::string(VELMOR_DATA_DIR) + "/import/ris.cfg");
    rdb::RecordStore store({main, cfg, templates, flags, databases,
                            [&]() -> velmor::gui::Questions& { return questions; }, output, [] {}});
    long first = 0, low = 0, high = 0;
    int samples = 0;
    rdb::ImportEnv env{store, cfg, main, syn, symbols, [&](const std::string&) {
                         const long r = rss_kib();
                         // From the tenth sample on the import runs at full size.
                         if (++samples == 10) first = low = high = r;
                         if (samples > 10) low = std::min(low, r), high = std::max(high, r);
                       }};
    state.ResumeTiming();
    const rdb::ImportSummary sum = rdb::import_files(env, {(folder() / "corpus.ris").string()}, folder() / "pexa.log");
    state.PauseTiming();
    if (sum.stored != records()) state.SkipWithError("not every record was stored");
    state.counters["records"] = sum.stored;
    state.counters["rss_kib_at_10th_sample"] = static_cast<double>(first);
    state.counters["rss_kib_growth_after"] = static_cast<double>(high - low);
    state.ResumeTiming();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (std::system("command -v bib2xml >/dev/null 2>&1") != 0) {
    std::printf("bibutils is not installed (scripts/install-deps installs it): nothing to compare.\n");
    return 0;
  }
  fs::create_directories(folder());
  std::ofstream(folder() / "corpus.bib") << velmor::record_db::testing::bib_corpus(records());
  if (std::system(convert_command().c_str()) != 0) return 1;
  benchmark::RegisterBenchmark("import_ris_bibutils", convert_bibutils)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("import_ris_ours", import_ours)->Iterations(1)->Unit(benchmark::kMillisecond);
  RatioReporter reporter("ours", "bibutils",
                         "Import of " + std::to_string(records()) +
                             " records beside bibutils converting them (ours, bibutils, ours / bibutils):");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  fs::remove_all(folder());
  return 0;
}
