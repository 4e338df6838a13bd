// Question answering over a knowledge base of generated facts, beside the
// same queries in SWI-Prolog over the same facts (timed inside swipl, so
// that its start-up does not count), with the ratio:
//   - "Whom does John like?" with 1,000, 10,000 and 100,000 answers, each
//     written to the answer file (the time to the last line; the growth of
//     the peak resident memory over the answers is printed, which stays flat
//     as one solution is held at a time);
//   - "How many books did John buy?" over 10,000 facts (their sum);
//   - "What do you know about John?" over 1,000, 10,000 and 100,000 facts, a
//     tenth of them about John (the constant, microseconds per fact, is
//     printed for each size: it stays the same as the knowledge base grows).
// Build in Release; never fails.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include "app_shell/program.h"
#include "english_writer/english_writer.h"
#include "grammar/parse.h"
#include "knowledge_base/engine.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/facts/term_text.h"
#include "platform_layer/gui/gui.h"
#include "platform_layer/gui/questions.h"
#include "program_state/program_state.h"
#include "question_answering/question_answering.h"
#include "ratio_reporter.h"
#include "term_conversion/conversion.h"

namespace {

namespace fs = std::filesystem;
using namespace velmor;

std::string name_np(const std::string& upper) { return "n(n,p([\"" + upper + "\"]),n)"; }
std::string nps(const std::string& np) { return "n(ml(0,ll(\"\"," + np + ",n)))"; }
// Subject, verb word, object phrase (or n), sentence type.
std::string sentence(const std::string& subject, const std::string& verb, const std::string& object,
                     const std::string& type) {
  return "s(s(" + nps(subject) + "),p(vp(ml(0,ll(\"\",vp(" + verb + "," + object + ",n,n,n),n)))),"
         + type + ")";
}
const std::string kLikes = R"(w("likes","like",v([]),5))";
const std::string kBought = R"(w("bought","buy",v([258,260]),2))";
std::string books(const std::string& det) { return "d(" + nps("n(" + det + ",w(\"books\",\"book\",n([]),2),n)") + ")"; }

grammar::sent sent_of(const std::string& text) { return *grammar::from_facts<grammar::sent>(facts::read_term(text)); }

// The peak resident memory of the process in KiB (VmHWM), and its reset to
// the memory resident now, so that the peak of one stretch can be read.
long peak_rss_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}
long rss_kb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The program headless in a fresh folder, with an engine and the answerer.
struct Bench {
  Bench()
      : folder(fs::temp_directory_path() / ("velmor-qa-bench-" + std::to_string(std::random_device{}()))) {
    fs::create_directories(folder);
    gui.use(&dialogs);
    shell::ProgramOptions options;
    options.folder = folder;
    options.data_dir = fs::path(VELMOR_DATA_DIR);
    program = std::make_unique<shell::Program>(gui, options);
    program->start();
    engine = std::make_unique<kb::Engine>(heap, program->kb, program->semantics, program->state.output, host,
                                          builtins);
    forms = std::make_unique<grammar::DictionaryForms>(program->dictionary);
    writer = std::make_unique<english::EnglishWriter>(*forms, values);
    qa = std::make_unique<qa::QuestionAnswering>(*engine, *writer);
  }
  ~Bench() {
    qa.reset();
    writer.reset();
    engine.reset();
    program.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  void store(const std::string& s) {
    program->kb.insert_kb(1, "general", *conv::sent_list(sent_of(s)), grammar::sterm::a{"true"});
  }

  fs::path folder;
  gui::Gui gui;
  gui::ScriptedQuestions dialogs;
  std::unique_ptr<shell::Program> program;
  kb::Heap heap;
  kb::EngineHost host;
  kb::Builtins builtins;
  std::unique_ptr<kb::Engine> engine;
  std::unique_ptr<grammar::DictionaryForms> forms;
  english::NoWordValues values;
  std::unique_ptr<english::EnglishWriter> writer;
  std::unique_ptr<qa::QuestionAnswering> qa;
};

// Times each iteration of f; gives the mean seconds of one.
template <class F>
double timed(benchmark::State& state, F&& f) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    f();
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(t);
    total += t;
  }
  return state.iterations() > 0 ? total / static_cast<double>(state.iterations()) : 0;
}

// The constant of a walk over n facts: microseconds per fact.
void per_fact(benchmark::State& state, double seconds, int n) {
  state.counters["us_per_fact"] = seconds / n * 1e6;
}

// The peak memory over the answers is printed beside the memory resident
// before them: it stays the same however many answers stream out.
void BM_wh_answers_velmor(benchmark::State& state) {
  Bench b;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) b.store(sentence(name_np("JOHN"), kLikes, "d(" + nps(name_np("P" + std::to_string(i))) + ")", "s(\"n\")"));
  const grammar::sent q = sent_of(sentence(name_np("JOHN"), kLikes, "f(\"Whom\")", "q(\"do\")"));
  const long before = rss_kb();
  reset_peak_rss();
  timed(state, [&] { b.qa->query_kb(b.program->dialogue(), q); });
  state.counters["peak_growth_kb"] = static_cast<double>(peak_rss_kb() - before);
}
BENCHMARK(BM_wh_answers_velmor)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_amount_10k_velmor(benchmark::State& state) {
  Bench b;
  for (int i = 0; i < 10000; ++i)
    b.store(sentence(name_np("JOHN"), kBought, books("d(ml(0,ll(\"\",i(" + std::to_string(i % 7 + 1) + "),n)))"), "s(\"n\")"));
  const grammar::sent q = sent_of(sentence(name_np("JOHN"), kBought, books("f(\"Many\")"), "q(\"doa\")"));
  timed(state, [&] { b.qa->query_kb(b.program->dialogue(), q); });
}
BENCHMARK(BM_amount_10k_velmor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_know_about_velmor(benchmark::State& state) {
  Bench b;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i)
    b.store(sentence(name_np(i % 10 == 0 ? "JOHN" : "P" + std::to_string(i)), kLikes,
                     "d(" + nps(name_np("Q" + std::to_string(i))) + ")", "s(\"n\")"));
  const grammar::nounp1 john = *grammar::from_facts<grammar::nounp1>(facts::read_term(name_np("JOHN")));
  core::OutputRouter& out = b.program->state.output;
  const double seconds = timed(state, [&] {
    core::StringSink sink;
    core::OutputScope to(out, sink);
    b.qa->know_about(john);
  });
  per_fact(state, seconds, n);
}
BENCHMARK(BM_know_about_velmor)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- The peer --------------------------------------------------------------------

// Runs `goal` in swipl after `setup` and gives the CPU seconds the goal took.
double swipl_seconds(const std::string& setup, const std::string& goal) {
  const std::string cmd = "swipl -q -g \"" + setup + ", statistics(cputime, T0), (" + goal +
                          "), statistics(cputime, T1), D is T1 - T0, format('~15f~n', [D])\" -t halt 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  double seconds = -1;
  if (!p || std::fscanf(p.get(), "%lf", &seconds) != 1) return -1;
  return seconds;
}

// Gives the mean seconds of one iteration.
double peer(benchmark::State& state, const std::string& setup, const std::string& goal) {
  double total = 0;
  for (auto _ : state) {
    const double s = swipl_seconds(setup, goal);
    if (s < 0) {
      state.SkipWithError("swipl is not installed or failed (Debian package swi-prolog-nox)");
      return 0;
    }
    state.SetIterationTime(s);
    total += s;
  }
  return state.iterations() > 0 ? total / static_cast<double>(state.iterations()) : 0;
}

// Each answer written as its English line to a file, as ours are.
void BM_wh_answers_swipl(benchmark::State& state) {
  const std::string last = std::to_string(state.range(0) - 1);
  peer(state, "forall(between(0, " + last + ", I), (atom_concat(p, I, P), assertz(likes(john, P))))",
       "open('/dev/null', write, S), forall(likes(john, X), format(S, ' John likes ~w.~n', [X])), close(S)");
}
BENCHMARK(BM_wh_answers_swipl)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_amount_10k_swipl(benchmark::State& state) {
  peer(state, "forall(between(0, 9999, I), (N is I mod 7 + 1, assertz(bought(john, N, books))))",
       "aggregate_all(sum(N), bought(john, N, books), T), format(atom(_), ' John bought ~w books.~n', [T])");
}
BENCHMARK(BM_amount_10k_swipl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Every fact walked, each one that names john in either place written.
void BM_know_about_swipl(benchmark::State& state) {
  const std::string n = std::to_string(state.range(0) - 1);
  const double seconds = peer(state,
       "forall(between(0, " + n + ", I), ((I mod 10 =:= 0 -> A = john ; atom_concat(p, I, A)), "
       "atom_concat(q, I, B), assertz(likes(A, B))))",
       "open('/dev/null', write, S), forall((likes(A, B), (A == john ; B == john)), "
       "format(S, ' ~w likes ~w.~n', [A, B])), close(S)");
  per_fact(state, seconds, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_know_about_swipl)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter("velmor", "swipl", "Question answering: ours, SWI-Prolog's, ratio");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
