// The dialogue loop over 10,000 simple statements, beside its peer: the
// same sentences tokenized and parsed with no loop around them. Prints
// sentences a second, the loop's share, the peak memory after 1,000 and
// after 10,000 sentences, and the cost of an answer shown in the answer
// window after 100 and after 1,000 answers (flat when nothing is rewritten
// whole). Timings are printed, never judged. In a build with
// AddressSanitizer run it with ASAN_OPTIONS=quarantine_size_mb=0: the freed
// memory the sanitizer holds back would otherwise show as growth.
#include <QApplication>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app_shell/program.h"
#include "grammar/dictionary_words.h"
#include "grammar/parse.h"
#include "grammar/tokenizer.h"
#include "term_conversion/conversion.h"
#include "platform_layer/gui/gui.h"

namespace {

using namespace velmor;
using Clock = std::chrono::steady_clock;

const char* const kStatements[] = {"Tom is a man.", "John likes Mary.", "Mary has a book.", "the dog is big.",
                                   "Ann reads the book."};

std::string text_of(int n) {
  std::string t;
  for (int i = 0; i < n; ++i) {
    t += kStatements[i % 5];
    t += i % 7 == 6 ? "\n" : " ";
  }
  return t;
}

long peak_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The loop: GO over the text, as the user runs it.
double run_loop(shell::Program& p, const std::string& text, int& processed) {
  dialogue::Dialogue& d = p.dialogue();
  gui::Window* cw = d.command_window();
  cw->editor()->setText(text);
  cw->editor()->setCaret(0);
  const auto t = Clock::now();
  d.press_go();
  const double s = seconds_since(t);
  processed = dialogue::get_pos(d.session) >= static_cast<int>(text.size()) - 1 ? -1 : dialogue::get_pos(d.session);
  return s;
}

// The peer: the same sentences tokenized and parsed one after another.
double run_peer(shell::Program& p, int n) {
  core::StringSink sink;
  core::OutputRouter out(sink);
  grammar::DictionaryWords words(p.dictionary, p.state.questions(), out);
  grammar::DictionaryForms forms(p.dictionary);
  grammar::SentenceReadings readings;
  grammar::SentenceParser parser(readings, p.semantics, forms,
                                 [](const grammar::sent& s) { return conv::sent_list(s); });
  int ok = 0;
  const auto t = Clock::now();
  for (int i = 0; i < n; ++i) {
    readings.clear_tw();
    auto toks = grammar::tokl(0, kStatements[i % 5], words, readings, out);
    if (toks.ok() && parser.parse(toks.tokens, out).ok()) ++ok;
  }
  const double s = seconds_since(t);
  if (ok != n) std::printf("peer: only %d of %d sentences read\n", ok, n);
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
  std::random_device rd;
  const auto folder = std::filesystem::temp_directory_path() / ("velmor-dialogue-bench-" + std::to_string(rd()));
  std::filesystem::create_directories(folder);
  {
    gui::Gui gui;
    gui::ScriptedQuestions questions;
    gui.use(&questions);
    shell::ProgramOptions options;
    options.folder = folder;
    options.data_dir = std::filesystem::path(VELMOR_DATA_DIR);
    shell::Program p(gui, options);
    p.start();
    p.main_window()->send(gui::Event::menu(10098));

    int stopped = 0;
    run_loop(p, text_of(1000), stopped);
    const long kib_1000 = peak_kib();
    const double loop_s = run_loop(p, text_of(10000), stopped);
    const long kib_10000 = peak_kib();
    if (stopped >= 0) std::printf("the loop stopped early, at offset %d\n", stopped);
    const double peer_s = run_peer(p, 10000);
    std::printf("dialogue loop: %.0f sentences/s; tokenize + parse alone: %.0f sentences/s; loop/peer time %.3f\n",
                10000 / loop_s, 10000 / peer_s, loop_s / peer_s);
    std::printf("peak memory: %ld KiB after 1,000 sentences, %ld KiB after 10,000 (ratio %.3f)\n", kib_1000,
                kib_10000, static_cast<double>(kib_10000) / kib_1000);

    Answers answers;
    p.dialogue().set_reaction(&answers);
    p.dialogue().session.add(dialogue::add_flag{});
    const double a100 = run_loop(p, text_of(100), stopped);
    const double a1000 = run_loop(p, text_of(1000), stopped);
    std::printf("answers: %.1f us per answer over 100, %.1f us over 1,000 (ratio %.2f; 1 is linear)\n", a100 / 100 * 1e6,
                a1000 / 1000 * 1e6, (a1000 / 1000) / (a100 / 100));
    p.dialogue().set_reaction(nullptr);
    if (gui::Window* bar = p.dialogue().command_bar()) bar->destroy();
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
