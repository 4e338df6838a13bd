// The inference engine beside SWI-Prolog on the same programs: naive
// reverse of 30 elements; the ancestors of a leaf over 1,000 and 10,000
// parent facts; 10,000 sentence facts queried with the subject bound, the
// object bound and both open; a countdown loop with logical expressions;
// a forward pass; a goal with its subject bound over 1,000, 10,000 and
// 100,000 sentence facts (20 answers each), with how its time grows. Each workload is built as stored clauses of a memory
// knowledge base (Indexing on) and as the equivalent Prolog program; the
// peer times its own runs (one swipl process for all of them, started
// before the benchmarks), so process start-up is not counted. Both give
// every solution.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

#include "knowledge_base/engine.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/facts/term_text.h"
#include "ratio_reporter.h"
#include "term_conversion/conversion.h"

namespace {

namespace fs = std::filesystem;
using namespace velmor;
using grammar::sterm;
using S = std::string;

// Turns term notation into a generic term. The result of from_facts is dereferenced unchecked, so
// the text must be a well-formed term.
sterm generic(const S& text) { return *grammar::from_facts<sterm>(facts::read_term(text)); }
// The arguments come as one string already joined with commas: pred("count", "i(0)") gives
// c("pred",[pred("count",[i(0)])]).
S pred(const S& name, const S& args) { return "c(\"pred\",[pred(\"" + name + "\",[" + args + "])])"; }
// Walks the goals backwards so that the nesting leans right and ends in true: goals A and B give
// c(",",[A,c(",",[B,a("true")])]). An empty list gives a("true"), the body of a plain fact.
S body(const std::vector<S>& goals) {
  S out = "a(\"true\")";
  for (auto it = goals.rbegin(); it != goals.rend(); ++it) out = "c(\",\",[" + *it + "," + out + "])";
  return out;
}
// Adds the @ that marks a variable, so v("N") gives v("@N") and callers pass the bare name.
S v(const S& n) { return "v(\"@" + n + "\")"; }
S lexp(const S& e) { return "c(\"l\",[" + e + "])"; }
S op(const S& o, const S& a, const S& b) { return "c(\"" + o + "\",[" + a + "," + b + "])"; }

// One program's knowledge base and engine.
struct World {
  // Members are constructed in the order they are declared, and kb and engine are built from the
  // ones above them. Moving one below its user would hand over an object that is not yet
  // constructed.
  extdb::Registry dbs;
  state::ScreenSettings settings;
  grammar::Semantics semantics;
  core::OutputRouter out;
  std::optional<state::KbName> kb_name;
  kb::KnowledgeBase kb{dbs, settings, semantics, out, kb_name};
  kb::Heap heap;
  kb::EngineHost host;
  kb::Builtins builtins;
  kb::Engine engine{heap, kb, semantics, out, host, builtins};
  fs::path file;

  // The process id and the name keep the paths of two runs, or of two worlds in one run, apart.
  explicit World(const char* name)
      : file(fs::temp_directory_path() / (S("engine-bench-") + std::to_string(::getpid()) + name)) {
    kb.open_kb(file.string(), extdb::Place::in_memory);
    // Set here so that indexing is on before a program stores its first clause.
    settings.add(state::indexing_flag{});
  }
  // The knowledge base is closed before its path is removed; fs::remove does not treat a missing
  // file as an error.
  ~World() { kb.close_kb(); fs::remove(file); }
  // Without a second argument the body is true, which makes the clause a fact.
  void clause(const S& head, const S& b = "a(\"true\")") {
    kb.insert_kb(1, "general", generic(head), generic(b));
  }
  // For heads that are already terms, such as those made by sentence(), which have no text to
  // read.
  void clause(const sterm& head, const S& b = "a(\"true\")") {
    kb.insert_kb(1, "general", head, generic(b));
  }
  // Every solution of `goal`; their number.
  int all(const sterm& goal) {
    // The heap is marked before the proof and released after it, so each run of a goal starts from
    // the same heap and repeated iterations do not pile up terms.
    const auto m = heap.mark();
    int n = 0;
    {
      // The proof has a block of its own so that it is destroyed before the heap it works on is
      // released.
      kb::Proof p(engine, goal, heap.fresh());
      while (p.next()) ++n;
    }
    heap.release(m);
    return n;
  }
};

// ---- The programs, ours and the peer's ----------------------------------------

S cons_list(int n) {
  // Built from the last element to the first: cons_list(2) gives
  // c("cons",[i(1),c("cons",[i(2),a("nil")])]), and 0 gives a("nil").
  S out = "a(\"nil\")";
  for (int i = n; i > 0; --i) out = "c(\"cons\",[i(" + std::to_string(i) + ")," + out + "])";
  return out;
}
S cons(const S& h, const S& t) { return "c(\"cons\",[" + h + "," + t + "])"; }

// Each element is reversed by appending it behind the reversed rest, so the work grows with the
// square of the length. For 30 elements nrev is entered 31 times and app 1 + 2 + ... + 30 = 465
// times, 496 calls in all.
void nrev_program(World& w) {
  w.clause(pred("app", "a(\"nil\")," + v("L") + "," + v("L")));
  w.clause(pred("app", cons(v("H"), v("T")) + "," + v("L") + "," + cons(v("H"), v("R"))),
           body({pred("app", v("T") + "," + v("L") + "," + v("R"))}));
  w.clause(pred("nrev", "a(\"nil\"),a(\"nil\")"));
  w.clause(pred("nrev", cons(v("H"), v("T")) + "," + v("R")),
           body({pred("nrev", v("T") + "," + v("RT")),
                 pred("app", v("RT") + "," + cons(v("H"), "a(\"nil\")") + "," + v("R"))}));
}

// A binary tree of n parent facts: node i's parent is node (i - 1) / 2.
void ancestor_program(World& w, int n) {
  for (int i = 1; i <= n; ++i)
    w.clause(pred("parent", "s(\"n" + std::to_string((i - 1) / 2) + "\"),s(\"n" + std::to_string(i) + "\")"));
  w.clause(pred("anc", v("X") + "," + v("Y")), body({pred("parent", v("X") + "," + v("Y"))}));
  // The parent goal stands first because Y is bound in the query: it finds the one parent Z, and
  // the recursion climbs from there until n0, which has no parent fact. With the anc goal first,
  // the rule would call itself with nothing narrowed and never end.
  w.clause(pred("anc", v("X") + "," + v("Y")),
           body({pred("parent", v("Z") + "," + v("Y")), pred("anc", v("X") + "," + v("Z"))}));
}

S word(const S& base) { return "w(\"" + base + "\",\"" + base + "\",n([]),1)"; }
// The slot is either a noun() or an open f("@X"), so one frame serves both stored facts and goals.
S np(const S& slot) { return "n(ml(0,ll(\"\"," + slot + ",n)))"; }
S noun(const S& base) { return "n(n," + word(base) + ",n)"; }
// "The <s> sees the <o>." in the sentence notation; a slot "f(\"@X\")" is
// an open one.
sterm sentence(const S& subject, const S& object) {
  // Facts and goals go through this same text and the same conversion, so they differ only in
  // their two slots and can match. Both conversions are dereferenced unchecked, so the notation
  // must stay one that they accept.
  const S text = "s(s(" + np(subject) + "),p(vp(ml(0,ll(\"\",vp(w(\"sees\",\"see\",v([]),5),d(" + np(object) +
                 "),n,n,n),n)))),s(\"n\"))";
  return *conv::sent_list(*grammar::from_facts<grammar::sent>(facts::read_term(text)));
}
// Subject and object both depend only on i % 500, so 10,000 facts are 500 different sentences
// stored 20 times each. Subject n17 comes with object n122, since 17 * 7 + 3 = 122, and its 20
// solutions are equal; the expected counts rely on duplicates being kept and counted.
S subject_of(int i) { return "n" + std::to_string(i % 500); }
// As 7 and 500 share no factor, the objects also spread evenly, 20 facts to each: object n17 comes
// from i = 2, 502, 1002 and so on.
S object_of(int i) { return "n" + std::to_string((i * 7 + 3) % 500); }

void sentence_program(World& w, int n) {
  for (int i = 0; i < n; ++i) w.clause(sentence(noun(subject_of(i)), noun(object_of(i))));
}

// Sentence facts with 20 objects for each subject: a goal with its
// subject bound has 20 answers whatever the number of facts.
constexpr int kBoundAnswers = 20;
// Subject n17 covers i = 340 to 359, with the objects n340 to n359. Even the smallest size, 1,000
// facts, reaches subject n49, so the same goal has its answers at each size.
void bound_program(World& w, int n) {
  for (int i = 0; i < n; ++i)
    w.clause(sentence(noun("n" + std::to_string(i / kBoundAnswers)), noun("n" + std::to_string(i % 997))));
}

// There is no cut here, so count(0) also tries the second clause, where 0 > 0 fails; that leaves
// one solution. The = goal gives M the value N - 1 before the recursive call uses it.
void countdown_program(World& w) {
  w.clause(pred("count", "i(0)"));
  w.clause(pred("count", v("N")), body({lexp(op(">", v("N"), "i(0)")),
                                        lexp(op("=", v("M"), op("-", v("N"), "i(1)"))),
                                        pred("count", v("M"))}));
}

// Each rule has one conclusion for each base fact, so a full pass must give 1000 * 10 = 10,000.
constexpr int kForwardFacts = 1000, kForwardRules = 10;
void forward_program(World& w) {
  for (int i = 0; i < kForwardFacts; ++i) w.clause(pred("base", "i(" + std::to_string(i) + ")"));
  for (int r = 0; r < kForwardRules; ++r)
    w.clause(pred("d" + std::to_string(r), v("X")), body({pred("base", v("X"))}));
}

// All workloads share one Prolog file, so predicates that exist in several sizes carry the size in
// their name (anc1000, b100000), where our side gives each size its own World.
S prolog_programs() {
  std::ostringstream p;
  p << ":- style_check(-singleton).\n"
    << "app(nil, L, L).\napp(cons(H, T), L, cons(H, R)) :- app(T, L, R).\n"
    << "nrev(nil, nil).\nnrev(cons(H, T), R) :- nrev(T, RT), app(RT, cons(H, nil), R).\n"
    << "list(0, nil) :- !.\nlist(N, L) :- M is N - 1, list(M, T), app(T, cons(N, nil), L).\n";
  for (int n : {1000, 10000}) {
    for (int i = 1; i <= n; ++i) p << "parent" << n << "(n" << (i - 1) / 2 << ", n" << i << ").\n";
    p << "anc" << n << "(X, Y) :- parent" << n << "(X, Y).\n"
      << "anc" << n << "(X, Y) :- parent" << n << "(Z, Y), anc" << n << "(X, Z).\n";
  }
  for (int i = 0; i < 10000; ++i) p << "s(" << subject_of(i) << ", see, " << object_of(i) << ").\n";
  for (int n : {1000, 10000, 100000})
    for (int i = 0; i < n; ++i)
      p << "b" << n << "(n" << i / kBoundAnswers << ", see, n" << i % 997 << ").\n";
  p << "count(0) :- !.\ncount(N) :- N > 0, M is N - 1, count(M).\n";
  p << ":- dynamic base/1.\n";
  for (int i = 0; i < kForwardFacts; ++i) p << "base(" << i << ").\n";
  for (int r = 0; r < kForwardRules; ++r) p << ":- dynamic d" << r << "/1.\nd" << r << "(X) :- base(X).\n";
  // rule/2 finds the clauses of d0 to d9 and leaves out bodies that are just true. run/5 doubles
  // the number of runs until one batch takes over 0.1 s and restarts the clock each time, so only
  // the last batch counts: at 0.01 s a run it tries 1, 2, 4 and 8 and settles on 16. The names
  // given to bench in main are the keys that peer() looks up, so they must match the PEER names.
  p << "rule(H, B) :- between(0, " << kForwardRules - 1
    << ", R), atom_concat(d, R, F), H =.. [F, _], clause(H, B), B \\== true.\n"
    << "forward :- forall(rule(H, B), forall(call(B), true)).\n"
    // bench(Name, Goal): the mean wall time of every solution of Goal, over
    // enough runs for a tenth of a second.
    << "bench(Name, Goal) :- get_time(T0), run(Goal, 1, N, T0, T), Mean is T / N,"
    << " format('~w ~15f~n', [Name, Mean]).\n"
    << "run(Goal, K, N, T0, T) :- forall(between(1, K, _), forall(Goal, true)), get_time(T1),"
    << " D is T1 - T0, ( D > 0.1 -> N = K, T = D ; K2 is K * 2, get_time(T2), run(Goal, K2, N, T2, T) ).\n"
    << "main :- list(30, L), bench(nrev30, nrev(L, _)),"
    << " bench(ancestors_1000, anc1000(_, n999)), bench(ancestors_10000, anc10000(_, n9999)),"
    << " bench(sentences_subject_bound, s(n17, see, _)), bench(sentences_object_bound, s(_, see, n17)),"
    << " bench(sentences_both_open, s(_, see, _)), bench(countdown_10000, count(10000)),"
    << " bench(bound_1000, b1000(n17, see, _)), bench(bound_10000, b10000(n17, see, _)),"
    << " bench(bound_100000, b100000(n17, see, _)),"
    << " bench(forward_pass, forward).\n";
  return p.str();
}

// The peer's mean time of each workload, in seconds.
std::map<S, double>& peer_times() {
  // A static filled by a lambda: swipl runs once, at the first call, and later calls read the
  // finished map.
  static std::map<S, double> times = [] {
    std::map<S, double> out;
    const fs::path file = fs::temp_directory_path() / ("engine-bench-" + std::to_string(::getpid()) + ".pl");
    // The unnamed stream is closed at the end of this statement, so the program is fully written
    // before swipl opens it.
    std::ofstream(file) << prolog_programs();
    // Standard input is empty, so a swipl that tries to read from it gets end of file instead of
    // waiting for the terminal.
    const S cmd = "swipl -q -g main -t halt '" + file.string() + "' 2>/dev/null </dev/null";
    if (std::FILE* p = popen(cmd.c_str(), "r")) {
      // One byte more than the 127 characters that fscanf may store, for the closing zero. Reading
      // stops at the first line that is not a name and a number; without swipl there is no output
      // and the map stays empty.
      char name[128];
      double t;
      while (std::fscanf(p, "%127s %lf", name, &t) == 2) out[name] = t;
      pclose(p);
    }
    fs::remove(file);
    return out;
  }();
  return times;
}

void peer(benchmark::State& st, const char* name) {
  auto& times = peer_times();
  auto it = times.find(name);
  if (it == times.end()) {
    st.SkipWithError("swipl gave no time (is swi-prolog-nox installed?)");
    return;
  }
  // Nothing is run here: each iteration reports the mean already measured, which is why these
  // benchmarks are registered with UseManualTime.
  for (auto _ : st) st.SetIterationTime(it->second);
}

// ---- Ours -----------------------------------------------------------------------

void ours(benchmark::State& st, World& w, const sterm& goal, int expected) {
  for (auto _ : st) {
    const int n = w.all(goal);
    if (n != expected) {
      st.SkipWithError(("solutions: " + std::to_string(n)).c_str());
      return;
    }
  }
}

// As in the other benchmarks here, the program is stored before the timing loop starts, so only
// the proof is measured.
void BM_nrev30_ours(benchmark::State& st) {
  World w("nrev");
  nrev_program(w);
  ours(st, w, generic(pred("nrev", cons_list(30) + "," + v("R"))), 1);
}
void BM_ancestors_1000_ours(benchmark::State& st) {
  World w("anc1");
  ancestor_program(w, 1000);
  // One solution for each ancestor of n999: 499, 249, 124, 61, 30, 14, 6, 2 and 0, which makes 9.
  ours(st, w, generic(pred("anc", v("X") + ",s(\"n999\")")), 9);
}
void BM_ancestors_10000_ours(benchmark::State& st) {
  World w("anc2");
  ancestor_program(w, 10000);
  // From 9999 the parents are 4999, 2499, 1249, 624, 311, 155, 77, 38, 18, 8, 3, 1 and 0, which
  // makes 13.
  ours(st, w, generic(pred("anc", v("X") + ",s(\"n9999\")")), 13);
}
void sentences(benchmark::State& st, const S& subject, const S& object, int expected) {
  // The three sentence benchmarks ask different goals of the same 10,000 facts, so the world is
  // built at the first call and shared.
  static World* w = [] {
    auto* world = new World("sent");
    sentence_program(*world, 10000);
    return world;
  }();
  ours(st, *w, sentence(subject, object), expected);
}
void BM_sentences_subject_bound_ours(benchmark::State& st) {
  sentences(st, noun("n17"), "f(\"@O\")", 20);
}
void BM_sentences_object_bound_ours(benchmark::State& st) {
  sentences(st, "f(\"@S\")", noun("n17"), 20);
}
void BM_sentences_both_open_ours(benchmark::State& st) {
  sentences(st, "f(\"@S\")", "f(\"@O\")", 10000);
}
// The size is a template argument, and the expected count stays the same for all sizes, so a
// change in time comes from the number of facts and not from the number of answers.
template <int N>
void bound(benchmark::State& st) {
  World w("bound");
  bound_program(w, N);
  ours(st, w, sentence(noun("n17"), "f(\"@O\")"), kBoundAnswers);
}
// Plain names over the template, because BOTH builds the function name by pasting and add_growth
// in main uses the same stems.
void BM_bound_1000_ours(benchmark::State& st) { bound<1000>(st); }
void BM_bound_10000_ours(benchmark::State& st) { bound<10000>(st); }
void BM_bound_100000_ours(benchmark::State& st) { bound<100000>(st); }
void BM_countdown_10000_ours(benchmark::State& st) {
  World w("count");
  countdown_program(w);
  ours(st, w, generic(pred("count", "i(10000)")), 1);
}
// Counts conclusions instead of the solutions of a goal, so it cannot go through ours(), but it
// keeps the same order: mark, run in an inner block, release, check. The count must be the same on
// each iteration.
void BM_forward_pass_ours(benchmark::State& st) {
  World w("fwd");
  forward_program(w);
  for (auto _ : st) {
    const auto m = w.heap.mark();
    int n = 0;
    {
      kb::Engine::Forward f(w.engine);
      while (f.next()) ++n;
    }
    w.heap.release(m);
    if (n != kForwardFacts * kForwardRules) {
      st.SkipWithError("conclusions");
      return;
    }
  }
}

// The name is used twice: pasted into the function name and, as text, as the key in the peer's
// map. A name that the Prolog main does not print makes the benchmark skip with an error.
#define PEER(name) \
  void BM_##name##_swipl(benchmark::State& st) { peer(st, #name); }
PEER(nrev30)
PEER(ancestors_1000)
PEER(ancestors_10000)
PEER(sentences_subject_bound)
PEER(sentences_object_bound)
PEER(sentences_both_open)
PEER(bound_1000)
PEER(bound_10000)
PEER(bound_100000)
PEER(countdown_10000)
PEER(forward_pass)

#define BOTH(name)                                                      \
  BENCHMARK(BM_##name##_ours)->Unit(benchmark::kMillisecond);           \
  BENCHMARK(BM_##name##_swipl)->UseManualTime()->Unit(benchmark::kMillisecond);
BOTH(nrev30)
BOTH(ancestors_1000)
BOTH(ancestors_10000)
BOTH(sentences_subject_bound)
BOTH(sentences_object_bound)
BOTH(sentences_both_open)
BOTH(bound_1000)
BOTH(bound_10000)
BOTH(bound_100000)
BOTH(countdown_10000)
BOTH(forward_pass)

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The first two arguments are the endings that BOTH puts on each pair of names; a new pair has
  // to keep them.
  RatioReporter reporter("ours", "swipl", "Engine beside SWI-Prolog (ours, swipl, ratio):");
  // Names the smallest and largest bound workloads by their stem, without the ending; the second
  // has 100 times the facts of the first.
  reporter.add_growth("BM_bound_1000", "BM_bound_100000");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
