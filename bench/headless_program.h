// The real program, headless, for benchmarks that run it through GO: made
// in a fresh temporary folder with the starter files, the Command bar open,
// and the folder removed at the end; with the measures those benchmarks
// share.
#pragma once

#include <QApplication>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "app_shell/program.h"
#include "dialogue_loop/dialogue.h"
#include "grammar/dictionary_words.h"
#include "grammar/parse.h"
#include "grammar/tokenizer.h"
#include "platform_layer/gui/gui.h"
#include "term_conversion/conversion.h"

namespace velmor::bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The peak resident memory of the process so far.
inline long peak_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// `n` sentences taken in turn from `sentences`, a blank between them and a
// line feed after every seventh, as a user's text runs on.
inline std::string repeated(int n, const char* const* sentences, int kinds) {
  std::string t;
  for (int i = 0; i < n; ++i) {
    t += sentences[i % kinds];
    t += i % 7 == 6 ? "\n" : " ";
  }
  return t;
}

// REQUIRES: a QApplication exists. VELMOR_DATA_DIR names the starter files.
class HeadlessProgram {
 public:
  explicit HeadlessProgram(const std::string& name) : folder_(make_folder(name)) {
    gui_.use(&questions_);
    shell::ProgramOptions options;
    options.folder = folder_;
    options.data_dir = std::filesystem::path(VELMOR_DATA_DIR);
    program_ = std::make_unique<shell::Program>(gui_, options);
    program_->start();
    program_->main_window()->send(gui::Event::menu(10098));
  }
  ~HeadlessProgram() {
    if (gui::Window* bar = program_->dialogue().command_bar()) bar->destroy();
    program_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  HeadlessProgram(const HeadlessProgram&) = delete;
  HeadlessProgram& operator=(const HeadlessProgram&) = delete;

  shell::Program& program() { return *program_; }
  const std::filesystem::path& folder() const { return folder_; }

  // GO over `text` from its start; the seconds the run took.
  double go(const std::string& text) {
    dialogue::Dialogue& d = program_->dialogue();
    gui::Window* cw = d.command_window();
    cw->editor()->setText(text);
    cw->editor()->setCaret(0);
    const auto t = Clock::now();
    d.press_go();
    return seconds_since(t);
  }

  // The peer of a run: `n` sentences, taken in turn from `sentences`,
  // tokenized and parsed one after another with no loop around them. The
  // seconds it took; `read` gets how many were read.
  double parse_only(const char* const* sentences, int kinds, int n, int& read) {
    return time_reads(sentences, kinds, n, read, false);
  }
  // As parse_only, with the one entry GO reads a sentence by: a
  // capitalised first word is read both as a name and as a word.
  double read_as_typed(const char* const* sentences, int kinds, int n, int& read) {
    return time_reads(sentences, kinds, n, read, true);
  }

 private:
  double time_reads(const char* const* sentences, int kinds, int n, int& read, bool as_typed) {
    core::StringSink sink;
    core::OutputRouter out(sink);
    grammar::DictionaryWords words(program_->dictionary, program_->state.questions(), out);
    grammar::DictionaryForms forms(program_->dictionary);
    grammar::SentenceReadings readings;
    grammar::SentenceParser parser(readings, program_->semantics, forms,
                                   [](const grammar::sent& s) { return conv::sent_list(s); });
    read = 0;
    const auto t = Clock::now();
    for (int i = 0; i < n; ++i) {
      readings.clear_tw();
      const char* text = sentences[i % kinds];
      if (as_typed) {
        if (grammar::read_sentence(0, text, words, readings, parser, out).parse.ok()) ++read;
      } else {
        auto toks = grammar::tokl(0, text, words, readings, out);
        if (toks.ok() && parser.parse(toks.tokens, out).ok()) ++read;
      }
    }
    return seconds_since(t);
  }

  static std::filesystem::path make_folder(const std::string& name) {
    std::random_device rd;
    auto f = std::filesystem::temp_directory_path() / ("velmor-" + name + "-" + std::to_string(rd()));
    std::filesystem::create_directories(f);
    return f;
  }
  std::filesystem::path folder_;
  gui::Gui gui_;
  gui::ScriptedQuestions questions_;
  std::unique_ptr<shell::Program> program_;
};

}  // namespace velmor::bench
