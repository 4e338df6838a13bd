// The dialogue loop over 10,000 simple statements, beside its peer: the
// same sentences tokenized and parsed with no loop around them. Prints
// sentences a second, the loop's share, the peak memory after 1,000 and
// after 10,000 sentences, and the cost of an answer shown in the answer
// window after 100 and after 1,000 answers (flat when nothing is rewritten
// whole). Timings are printed, never judged. In a build with
// AddressSanitizer run it with ASAN_OPTIONS=quarantine_size_mb=0: the freed
// memory the sanitizer holds back would otherwise show as growth.
#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "dialogue_loop/dialogue.h"
#include "headless_program.h"

namespace {

using namespace velmor;

const char* const kStatements[] = {"Tom is a man.", "John likes Mary.", "Mary has a book.", "the dog is big.",
                                   "Ann reads the book."};

std::string text_of(int n) { return bench::repeated(n, kStatements, 5); }

// The loop: GO over the text, as the user runs it; `processed` is -1 when
// the run reached the end of the text, else where it stopped.
double run_loop(bench::HeadlessProgram& h, const std::string& text, int& processed) {
  const double s = h.go(text);
  const int pos = dialogue::get_pos(h.program().dialogue.session());
  processed = pos >= static_cast<int>(text.size()) - 1 ? -1 : pos;
  return s;
}

class Answers : public dialogue::Reaction {
 public:
  void react(dialogue::Dialogue& d, int, std::string_view, const grammar::sent&) override {
    d.open_ansstream();
    d.output().write("John likes Mary and Mary likes John.\n");
    d.close_ansstream();
    d.show_answers();
  }
  bool ehandler(dialogue::Dialogue&, std::string_view, const facts::Term&) override { return false; }
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  {
    bench::HeadlessProgram h("dialogue-bench");
    shell::Program& p = h.program();
    // The loop alone: the sentences are read and given no reaction.
    p.dialogue.reset_reaction();

    int stopped = 0;
    run_loop(h, text_of(1000), stopped);
    const long kib_1000 = bench::peak_kib();
    const double loop_s = run_loop(h, text_of(10000), stopped);
    const long kib_10000 = bench::peak_kib();
    if (stopped >= 0) std::printf("the loop stopped early, at offset %d\n", stopped);
    int read = 0;
    const double peer_s = h.parse_only(kStatements, 5, 10000, read);
    if (read != 10000) std::printf("peer: only %d of %d sentences read\n", read, 10000);
    std::printf("dialogue loop: %.0f sentences/s; tokenize + parse alone: %.0f sentences/s; loop/peer time %.3f\n",
                10000 / loop_s, 10000 / peer_s, loop_s / peer_s);
    std::printf("peak memory: %ld KiB after 1,000 sentences, %ld KiB after 10,000 (ratio %.3f)\n", kib_1000,
                kib_10000, static_cast<double>(kib_10000) / kib_1000);

    Answers answers;
    p.dialogue.set_reaction(answers);
    p.dialogue.session().add(dialogue::add_flag{});
    const double a100 = run_loop(h, text_of(100), stopped);
    const double a1000 = run_loop(h, text_of(1000), stopped);
    std::printf("answers: %.1f us per answer over 100, %.1f us over 1,000 (ratio %.2f; 1 is linear)\n", a100 / 100 * 1e6,
                a1000 / 1000 * 1e6, (a1000 / 1000) / (a100 / 100));
    p.dialogue.reset_reaction();
  }
  return 0;
}
