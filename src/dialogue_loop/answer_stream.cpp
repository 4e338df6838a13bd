// The answer stream: every answer goes to "answer.txt" in the work folder
// and the answer window during a local run, back to the peer during a peer
// run; and the small services around it.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "dialogue_loop/dialogue.h"
#include "dialogue_loop/driver_impl.h"
#include "dialogue_loop/windows_impl.h"
#include "platform_layer/core/numbers.h"
#include "platform_layer/core/runtime_error.h"
#include "platform_layer/core/text_file.h"
#include "platform_layer/facts/term_text.h"
#include "platform_layer/gui/text_editor.h"
#include "program_state/folders.h"

namespace velmor::dialogue {

namespace {

bool has_stream(const SessionState& s, std::string_view kind) {
  return s.contains<stream_type>([&](const stream_type& t) { return t.kind.text == kind; });
}

// Whether the answer file kept open since the last answering step is the
// one that opening "answer.txt" of `folder` would reach now: it was found
// in that same folder, and the name there is that very file, no link. The
// name then leads where it led when it was resolved and checked
// (Dialogue::answer_file), inside the folder, and needs no resolving anew.
bool kept_file_is_answer_file(const Dialogue::RunState& run, const std::string& folder) {
  return run.kept_ansfil && folder == run.ansfil_folder && run.kept_ansfil->still_at(run.ansfil_wf_name);
}

}  // namespace

std::optional<std::string> Dialogue::make_wf_name(std::string_view name) const {
  auto w = env_.state.main_facts.first<state::work_dir>();
  if (!w) return std::nullopt;
  // The folder is kept with its trailing "/"; a folder without one still
  // gets a separator.
  std::string folder = w->folder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + std::string(name);
}

std::optional<std::filesystem::path> Dialogue::answer_file() const {
  auto w = env_.state.main_facts.first<state::work_dir>();
  if (!w) return std::nullopt;
  auto file = state::resolve_in_folder(w->folder, "answer.txt");
  if (!file)
    throw core::RuntimeError(core::kFileErrorCode, "answer.txt in the work folder " + w->folder +
                                                       " leads out of it (a symbolic link): no answer is written.");
  return file;
}

bool Dialogue::look_up_inet_stream() {
  inet_ = has_stream(session_, "inet");
  streams_looked_at_ = session_.changes<stream_type>();
  return inet_;
}

void Dialogue::open_ansstream() {
  if (inet_stream()) return;
  if (run_->ansfil) return;  // one answer file at a time: a nested step writes into it
  const auto w = env_.state.main_facts.first<state::work_dir>();
  const bool kept_current = w && kept_file_is_answer_file(*run_, w->folder);
  // The kept file's name serves as it stands while it is the answer file's;
  // only another is resolved.
  std::optional<std::filesystem::path> resolved;
  if (!kept_current) {
    resolved = answer_file();
    if (!resolved) throw core::RuntimeError(core::kFileErrorCode, "No work folder is set for answer.txt.");
  }
  const std::filesystem::path& file = kept_current ? run_->ansfil_name : *resolved;
  const auto mode = session_.contains<add_flag>() ? core::FileSink::Mode::kAppend : core::FileSink::Mode::kTruncate;
  std::unique_ptr<core::FileSink> kept = std::move(run_->kept_ansfil);
  try {
    if (kept_current || (kept && run_->ansfil_name == file && kept->still_at(file))) {
      if (mode == core::FileSink::Mode::kTruncate) kept->truncate();
      run_->ansfil = std::move(kept);
    } else {
      kept.reset();
      run_->ansfil = std::make_unique<core::FileSink>(file, mode, core::FileSink::Links::refuse,
                                                      core::FileSink::Flush::when_asked,
                                                      core::FileSink::Reading::where_allowed);
    }
  } catch (const std::exception& e) {
    throw core::RuntimeError(core::kFileErrorCode, e.what());
  }
  if (!kept_current) run_->ansfil_name = file;
  if (run_->ansfil_folder != w->folder || run_->ansfil_wf_name.empty()) {
    run_->ansfil_folder = w->folder;
    run_->ansfil_wf_name = *make_wf_name("answer.txt");
  }
  run_->ansfil_step = true;
  if (mode == core::FileSink::Mode::kTruncate) run_->shown_bytes = 0;
  run_->before_ansfil = &output().current();
  output().set_current(*run_->ansfil);
}

core::OutputSink* Dialogue::ansstream() { return run_ && run_->ansfil ? run_->ansfil.get() : nullptr; }

core::OutputSink& Dialogue::screen() {
  return run_ && run_->ansfil && run_->before_ansfil ? *run_->before_ansfil : output().current();
}

namespace {

// The answer file's text held in the open stream, written out; a failure
// is the run's file error.
void flush_answers(core::FileSink* file) {
  if (file == nullptr) return;
  try {
    file->flush();
  } catch (const core::FileError& e) {
    throw core::RuntimeError(core::kFileErrorCode, e.what());
  }
}

}  // namespace

void Dialogue::close_ansstream() {
  if (!run_->ansfil) return;
  output().set_current(*run_->before_ansfil);
  std::unique_ptr<core::FileSink> file = std::move(run_->ansfil);
  run_->before_ansfil = nullptr;
  flush_answers(file.get());
  run_->kept_ansfil = std::move(file);
}

void Dialogue::drop_ansstream() noexcept {
  try {
    close_ansstream();
  } catch (const std::exception&) {
    // The error being reported is the run's.
  }
  run_->ansfil_step = false;
}

// Inline in every writer of the window's text, write_stream first.
inline Dialogue::PendingAnswers* Dialogue::pending_txt() {
  gui::Window* a = unshown_answer_window();
  if (a == nullptr || a->editor() == nullptr) return nullptr;
  if (pending_answers_ && pending_answers_->window != a->id()) show_pending_answers();
  if (!pending_answers_) {
    pending_answers_.emplace();
    pending_answers_->window = a->id();
  }
  // The window will show more than the answer file's text: not what
  // show_answers may append to.
  pending_answers_->of_file = false;
  return &*pending_answers_;
}

bool Dialogue::write_stream(const std::string& text) {
  if (inet_stream() && peer_->write(text)) return true;
  output().write(text);
  // clear_txt and add_txt, with the window looked up once: false without
  // the answer window.
  PendingAnswers* p = pending_txt();
  if (p == nullptr) return false;
  if (!session_.contains<add_flag>()) p->clear();
  p->add(text);
  return true;
}

std::optional<std::string> Dialogue::stream_str() {
  if (!has_stream(session_, "ansfile")) return std::string();
  flush_answers(run_ ? run_->ansfil.get() : nullptr);
  const auto file = answer_file();
  if (!file) return std::nullopt;
  try {
    // Made empty when it is missing.
    core::FileSink touch(*file, core::FileSink::Mode::kAppend, core::FileSink::Links::refuse);
  } catch (const core::FileError& e) {
    throw core::RuntimeError(core::kFileErrorCode, e.what());
  }
  return core::read_text_file(*file).value_or(std::string());
}

bool Dialogue::chk_write_inet(const std::string& text) {
  if (!inet_stream()) return true;
  return peer_->write(text);
}

void Dialogue::show_answers() {
  if (!has_stream(session_, "ansfile")) return;
  gui::Window* a = unshown_answer_window();
  // What it shows is put in with the window's other changes still to be
  // made, when the window can next be seen or read; where its whole text
  // is replaced, those would be overwritten before anything is seen: they
  // are dropped there.
  if (a == nullptr || a->editor() == nullptr) return;
  // The answers are read back through the handle they were written by
  // while its name still leads to its file, so that no other handle is
  // opened and closed (the close of a file emptied at its opening has the
  // file system write it out). Within the answering step that opened it,
  // the name it was opened by is the answer file's still.
  core::FileSink* through = run_->ansfil ? run_->ansfil.get() : run_->kept_ansfil.get();
  const auto at_its_file = [&](const std::filesystem::path& name) {
    return through != nullptr && through->readable() && run_->ansfil_name == name && through->still_at(name);
  };
  // The name the answers were written by, as it stands, or the answer
  // file's name resolved anew.
  std::optional<std::filesystem::path> resolved;
  const std::filesystem::path* file = &run_->ansfil_name;
  const auto w = env_.state.main_facts.first<state::work_dir>();
  if (!(run_->ansfil_step && w && w->folder == run_->ansfil_folder && at_its_file(run_->ansfil_name))) {
    try {
      resolved = answer_file();
    } catch (const core::RuntimeError&) {
      return;  // what leads out of the work folder is not shown either
    }
    if (!resolved) return;
    file = &*resolved;
    if (!at_its_file(*file)) through = nullptr;
  }
  run_->ansfil_step = false;
  flush_answers(run_ ? run_->ansfil.get() : nullptr);
  gui::TextEditor& ed = *a->editor();
  // With add_flag the file only grows: when the window still shows what it
  // showed last, only the new end is read and appended, so that a long run
  // of answers costs what it writes, not the whole text each time. The
  // size tells that; read through the handle, the whole text needs none.
  const bool to_same_window = session_.contains<add_flag>() && a->id() == run_->shown_window;
  std::size_t size = 0;
  if (to_same_window || through == nullptr) {
    try {
      if (through != nullptr) {
        size = through->size();
      } else {
        std::error_code ec;
        size = static_cast<std::size_t>(std::filesystem::file_size(*file, ec));
        if (ec) return;
      }
    } catch (const core::FileError&) {
      return;
    }
  }
  const bool may_append = to_same_window && size >= run_->shown_bytes;
  if (may_append) show_pending_answers();
  PendingAnswers shown;
  shown.window = a->id();
  shown.of_file = true;
  if (may_append && ed.revision() == run_->shown_revision) {
    std::string& tail = shown.text;
    if (through != nullptr) {
      tail = through->read_from(run_->shown_bytes);
    } else {
      std::ifstream in(*file, std::ios::binary);
      in.seekg(static_cast<std::streamoff>(run_->shown_bytes));
      tail.assign(size - run_->shown_bytes, '\0');
      in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
      tail.resize(static_cast<std::size_t>(in.gcount()));
    }
    run_->shown_bytes += tail.size();
  } else {
    shown.replace = true;
    if (through != nullptr) {
      try {
        shown.text = core::decode_text(through->read_from(0));
      } catch (const core::FileError&) {
        return;
      }
    } else {
      shown.text = core::read_text_file(*file).value_or(std::string());
    }
    run_->shown_bytes = shown.text.size();
  }
  shown.last_at = shown.text.size();
  run_->shown_window = a->id();
  // Known once the text is in the window.
  run_->shown_revision = -1;
  pending_answers_ = std::move(shown);
}

bool Dialogue::add_txt(std::string_view text) {
  PendingAnswers* p = pending_txt();
  if (p == nullptr) return false;
  p->add(text);
  return true;
}

bool Dialogue::clear_txt() {
  if (session_.contains<add_flag>()) return true;
  PendingAnswers* p = pending_txt();
  if (p == nullptr) return false;
  p->clear();
  return true;
}

void Dialogue::show_pending_answers() {
  if (!pending_answers_) return;
  const PendingAnswers p = std::move(*pending_answers_);
  pending_answers_.reset();
  // Made in the window they were meant for, while it lives, whatever
  // window the answers go to now; a window gone since has nothing to show
  // them in.
  gui::Window* a = windows_->by_fact(p.window);
  if (a == nullptr || a->editor() == nullptr) return;
  gui::TextEditor& ed = *a->editor();
  if (p.replace) ed.setText(p.before_last());
  else if (!p.before_last().empty()) ed.append(p.before_last());
  if (p.of_file) {
    run_->shown_revision = ed.revision();
    return;
  }
  ed.append(p.last(), gui::TextEditor::kCaretAtAppended);
}

// ---- Small services ----

int Dialogue::yes_no(int mode, int preselected) {
  if (mode == 0) {
    const int i = questions().listSelect("Choose", {"Yes", "No"}, preselected - 1);
    return i == 1 ? 2 : 1;
  }
  for (;;) {
    const int i = questions().listSelect("Choose", {"Yes", "No", "Help"}, preselected - 1);
    if (i == 2) {
      questions().note("Choose", "  Help file is not available.");
      continue;
    }
    // Closing the list is "No": a question closed without an answer agrees
    // to nothing.
    return i == 0 ? 1 : 2;
  }
}

bool Dialogue::yes_no_comb(const std::vector<std::string>& combination, double rest) {
  const int i = questions().listSelect("Choose", {"Yes", "No", "Save"}, 0);
  if (i == 2) {
    // The saved copy is appended to "answer.txt" through a handle of its
    // own, whatever the current output is (the answer file, the screen or
    // the peer), and the current output stays as it was.
    const auto file = answer_file();
    if (!file) throw core::RuntimeError(core::kFileErrorCode, "No work folder is set for answer.txt.");
    std::string text;
    for (const auto& line : combination) text += "\n" + line;
    text += "\n        Rest: " + core::format_real(rest) + "\n******************";
    flush_answers(run_ ? run_->ansfil.get() : nullptr);
    try {
      core::FileSink(*file, core::FileSink::Mode::kAppend, core::FileSink::Links::refuse).write(text);
    } catch (const std::exception& e) {
      throw core::RuntimeError(core::kFileErrorCode, e.what());
    }
    return false;
  }
  // Closing the list stops the search, as "No" does.
  return i == 1 || i < 0;
}

void Dialogue::write_comb(const std::vector<std::string>& combination) {
  for (const auto& line : combination) write_line(line);
}

void Dialogue::bee_beep() {
  if (session_.contains<beep_flag>()) gui::beep();
}

void Dialogue::show_object(const grammar::sent& s) {
  if (!session_.contains<object_flag>()) return;
  questions().note("Object", facts::write_term(grammar::to_facts(s)));
}

}  // namespace velmor::dialogue
