// The sentence reaction through GO of the real program:
//  - 10,000 typed statements stored in the knowledge base, in sentences a
//    second, beside the same sentences only tokenized and parsed (once, and
//    as GO reads them: a capitalised first word both as a name and as a
//    word), and beside SWI-Prolog asserting the same 10,000 facts (when
//    swipl is on the machine; its own clock around the asserts), with the
//    rate that would be within 5 times SWI-Prolog's time;
//  - 1,000, 10,000 and 100,000 statements, each typed into a fresh program
//    and stored by one GO, as time per statement and beside the 1,000
//    (flat when a statement costs the same however many came before);
//  - a cycle of 10,000 passes in the command text, beside the same cycle
//    compiled into a chain and run there (passes a second; the peak memory
//    and the size of the main thread's stack after 1,000 passes and after
//    10,000 in the text and in the chain: flat when nothing grows with the
//    passes, and the stack shows that the runs recurse no deeper).
// Timings are printed, never judged. With the argument "statements" only
// the 10,000 statements are measured, with "intake" only the three sizes
// ("intake 2000": that one size alone). In a build with AddressSanitizer run it
// with ASAN_OPTIONS=quarantine_size_mb=0.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "headless_program.h"
#include "knowledge_base/kb_store.h"

namespace {

using namespace velmor;
using bench::repeated;

const char* const kStatements[] = {"Tom is a man.", "John likes Mary.", "Mary has a book.", "the dog is big.",
                                   "Ann reads the book."};
// The same facts as Prolog terms.
const char* const kFacts[] = {"s(np(tom),vp(be,np(man)))", "s(np(john),vp(like,np(mary)))",
                              "s(np(mary),vp(have,np(book)))", "s(np(dog),vp(be,adj(big)))",
                              "s(np(ann),vp(read,np(book)))"};

// The stack of the main thread as the kernel has mapped it so far (VmStk):
// it grows to the deepest the stack has been and never shrinks.
long stack_kib() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long kib = -1;
  while (status >> key) {
    if (key == "VmStk:") {
      status >> kib;
      break;
    }
    status.ignore(4096, '\n');
  }
  return kib;
}

// A cycle of `passes` passes with one declaration in its body.
std::string cycle(int passes) {
  return "start block: \"cycle\"; \"@i\"; \"1\"; \"1\"; @I < " + std::to_string(passes + 1) +
         ". variables: \"real\" \"@x\". end block: \"cycle\"; \"@I\". ";
}

// SWI-Prolog's seconds for asserting `n` facts, by its own clock; a
// negative value when swipl cannot be run.
double swipl_asserts(const std::filesystem::path& folder, int n) {
  const auto program = folder / "asserts.pl";
  const auto result = folder / "asserts.out";
  {
    std::ofstream pl(program);
    pl << "fact_of(0, F) :- F = " << kFacts[0] << ".\n";
    for (int k = 1; k < 5; ++k) pl << "fact_of(" << k << ", F) :- F = " << kFacts[k] << ".\n";
    pl << ":- dynamic stored/1.\n"
       << "run :- get_time(T0), forall(between(1, " << n << ", I), (K is I mod 5, fact_of(K, F), assertz(stored(F)))),"
       << " get_time(T1), S is T1 - T0, format('~6f~n', [S]).\n";
  }
  const std::string cmd = "swipl -q -g run -t halt " + program.string() + " > " + result.string() + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return -1;
  std::ifstream in(result);
  double s = -1;
  in >> s;
  return s;
}

// The cycle in the command text and compiled into a chain.
void cycles() {
  bench::HeadlessProgram h("reaction-bench-cycle");
  constexpr int n = 10000;
  const double text_1000 = h.go(cycle(1000));
  const long kib_1000 = bench::peak_kib();
  const long stack_1000 = stack_kib();
  const double text_s = h.go(cycle(n));
  const long kib_text = bench::peak_kib();
  const long stack_text = stack_kib();
  h.go("block: \"compile to\" \"cycle\". " + cycle(n) + "end block: \"compile\".");
  const double chain_s = h.go("run: \"cycle\".");
  const long kib_chain = bench::peak_kib();
  const long stack_chain = stack_kib();
  std::printf("a cycle in the command text: %.0f passes/s (1,000 passes: %.0f passes/s); compiled into a chain:"
              " %.0f passes/s (chain/text time %.2f)\n",
              n / text_s, 1000 / text_1000, n / chain_s, chain_s / text_s);
  std::printf("peak memory: %ld KiB after 1,000 passes, %ld KiB after 10,000 in the text (ratio %.3f), %ld KiB"
              " after 10,000 in the chain (ratio %.3f)\n",
              kib_1000, kib_text, static_cast<double>(kib_text) / kib_1000, kib_chain,
              static_cast<double>(kib_chain) / kib_1000);
  std::printf("main thread's stack: %ld KiB after 1,000 passes, %ld KiB after 10,000 in the text, %ld KiB after"
              " 10,000 in the chain\n",
              stack_1000, stack_text, stack_chain);
}

// The seconds a statement took of `n` typed into a fresh program and
// stored by one GO.
double intake(int n) {
  bench::HeadlessProgram h("reaction-bench-intake");
  const double s = h.go(repeated(n, kStatements, 5));
  int stored = 0;
  h.program().kb.clause("general", [&](const kb::Clause&) { return ++stored, false; });
  if (stored != n) std::printf("only %d of %d statements stored\n", stored, n);
  return s / n;
}

// Statement intake at three sizes.
void intake_sizes() {
  const int sizes[] = {1000, 10000, 100000};
  double per[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) per[i] = intake(sizes[i]);
  std::printf("statement intake through GO: %.1f us a statement in 1,000, %.1f us in 10,000 (ratio %.2f),"
               " %.1f us in 100,000 (ratio %.2f)\n",
              per[0] * 1e6, per[1] * 1e6, per[1] / per[0], per[2] * 1e6, per[2] / per[0]);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string only = argc > 1 ? argv[1] : "";
  if (only.empty()) cycles();
  if (only.empty() || only == "statements") {
    bench::HeadlessProgram h("reaction-bench");
    constexpr int n = 10000;
    const double stored_s = h.go(repeated(n, kStatements, 5));
    int read = 0;
    const double parsed_s = h.parse_only(kStatements, 5, n, read);
    if (read != n) std::printf("only %d of %d sentences read\n", read, n);
    const double typed_s = h.read_as_typed(kStatements, 5, n, read);
    if (read != n) std::printf("only %d of %d sentences read as typed\n", read, n);
    const double swipl_s = swipl_asserts(h.folder(), n);
    std::printf("statements stored through GO: %.0f sentences/s; tokenized and parsed only: %.0f sentences/s"
                " (ratio %.2f); read as GO reads them: %.0f sentences/s (ratio %.2f)\n",
                n / stored_s, n / parsed_s, stored_s / parsed_s, n / typed_s, stored_s / typed_s);
    if (swipl_s > 0) {
      std::printf("SWI-Prolog asserting the same facts: %.0f facts/s; ours/SWI-Prolog time %.1f (reading alone"
                  " %.1f); within 5 times SWI-Prolog is %.0f sentences/s\n",
                  n / swipl_s, stored_s / swipl_s, typed_s / swipl_s, n / swipl_s / 5);
    } else {
      std::printf("SWI-Prolog (swipl) could not be run: no peer figure\n");
    }
  }
  if (only == "intake" && argc > 2) {
    // One size only, for a profile of the intake.
    const int n = std::atoi(argv[2]);
    std::printf("statement intake through GO: %.1f us a statement in %d\n", intake(n) * 1e6, n);
  } else if (only.empty() || only == "intake") {
    intake_sizes();
  }
  return 0;
}
