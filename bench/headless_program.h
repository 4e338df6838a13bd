// The real program, headless, for benchmarks that run it through GO: made
// in a fresh temporary folder with the starter files, the Command bar open,
// and the folder removed at the end; with the measures those benchmarks
// share.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app_shell/program.h"
#include "platform_layer/gui/questions.h"

namespace velmor::gui {
class Gui;
}  // namespace velmor::gui

namespace velmor::bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The peak resident memory of the process so far.
long peak_kib();

// `n` sentences taken in turn from `sentences`, a blank between them and a
// line feed after every seventh, as a user's text runs on.
std::string repeated(int n, const char* const* sentences, int kinds);

// REQUIRES: a QApplication exists. VELMOR_DATA_DIR names the starter files.
class HeadlessProgram {
 public:
  explicit HeadlessProgram(const std::string& name);
  ~HeadlessProgram();
  HeadlessProgram(const HeadlessProgram&) = delete;
  HeadlessProgram& operator=(const HeadlessProgram&) = delete;

  shell::Program& program() { return *program_; }
  const std::filesystem::path& folder() const { return folder_; }

  // GO over `text` from its start; the seconds the run took.
  double go(const std::string& text);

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
  double time_reads(const char* const* sentences, int kinds, int n, int& read, bool as_typed);

  std::filesystem::path folder_;
  std::unique_ptr<gui::Gui> gui_;
  gui::ScriptedQuestions questions_;
  std::unique_ptr<shell::Program> program_;
};

}  // namespace velmor::bench
