// The knowledge base in the shell: opening it at start-up (a damaged file
// moved aside for a fresh one), and the Erase, Load and Save knowledge base
// commands.
#include <filesystem>

#include "app_shell/program.h"
#include "dialogue_loop/dialogue.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/gui/gui.h"
#include "program_state/folders.h"
#include "program_state/program_state.h"
#include "program_state/window_rects.h"

namespace velmor::shell {

namespace fs = std::filesystem;

namespace {

// A free name beside `file` for a damaged copy: "inf.kbo.damaged", then
// "inf.kbo.damaged2", ...
fs::path aside_name(const fs::path& file) {
  fs::path aside = file.string() + ".damaged";
  for (int i = 2; fs::exists(aside); ++i) aside = file.string() + ".damaged" + std::to_string(i);
  return aside;
}

// The file dialogs of Load and Save knowledge base.
gui::FileRequest kbo_request(const char* title, const std::string& folder) {
  gui::FileRequest req;
  req.title = title;
  req.initial_name = "*.kbo";
  req.filters = {{"kbo", "*.kbo"}};
  req.folder = folder;
  return req;
}

}  // namespace

bool Program::is_open_kb(const std::string& file) const {
  if (!kb.is_open()) return false;
  std::error_code ec;
  if (fs::equivalent(file, kb.file(), ec)) return true;
  // A memory copy's file need not exist yet.
  return fs::absolute(file, ec).lexically_normal() == fs::absolute(kb.file(), ec).lexically_normal();
}

std::optional<fs::path> Program::move_aside(const fs::path& file) {
  std::error_code ec;
  const fs::path aside = aside_name(file);
  fs::rename(file, aside, ec);
  for (const char* side : {"-wal", "-shm"}) {
    const fs::path companion = file.string() + side;
    if (!ec && fs::exists(companion)) fs::rename(companion, aside.string() + side, ec);
  }
  if (ec) {
    report_error("The file " + file.string() + " could not be moved aside: " + ec.message());
    return std::nullopt;
  }
  return aside;
}

void Program::open_start_kb(const std::string& file) {
  // The knowledge base open already (the simplified-start script lies in
  // the program folder) stays as it is.
  if (is_open_kb(file)) return;
  try {
    kb.open_kb(file, extdb::Place::in_file);
  } catch (const extdb::InUseError&) {
    state.questions().error("Knowledge base", "The knowledge base " + file +
                                                  " is in use by another instance of the program.");
  } catch (const extdb::FileError& ex) {
    const int answer = state.questions().ask(
        "Knowledge base",
        "The knowledge base " + file + " cannot be opened: " + ex.what() +
            "\nMove it aside and start a fresh knowledge base?",
        {"&OK", "&Cancel"});
    if (answer != 0) return;
    const auto aside = move_aside(file);
    if (!aside) return;
    write_line(" The damaged knowledge base was moved to " + aside->string() + ".");
    try {
      kb.open_kb(file, extdb::Place::in_file);
    } catch (const std::exception& again) {
      report_error(std::string("The knowledge base could not be created: ") + again.what());
    }
  } catch (const std::exception& ex) {
    report_error("The knowledge base " + file + " could not be opened: " + ex.what());
  }
}

// The knowledge base is not replaced under a running dialogue.
bool Program::kb_busy(const char* title) {
  if (!dialogue.running()) return false;
  state.questions().note(title, "Please wait until the dialogue has stopped.");
  return true;
}

void Program::erase_kb() {
  if (kb_busy("Knowledge base")) return;
  if (!kb.is_open()) {
    state.questions().note("Knowledge base", "No knowledge base is open.");
    return;
  }
  if (state.questions().ask("Warning", "Erase " + kb.file() + "?", {"&OK", "&Cancel"}) != 0) return;
  try {
    kb.erase_kb();
  } catch (const std::exception& ex) {
    state.questions().error("Knowledge base", std::string("The knowledge base could not be erased: ") + ex.what());
  }
}

void Program::load_kb() {
  if (kb_busy("Load knowledge base")) return;
  const std::string file = state.questions().openFileName(kbo_request("Source file name", state.work_folder()));
  if (file.empty()) {
    state.questions().note("Note", " Can't open the source file.");
    return;
  }
  const int place = state.questions().listSelect("Work place", {"File", "Memory"}, 0);
  if (place < 0) return;  // the list closed without a choice: nothing changes
  const extdb::Place where = place == 1 ? extdb::Place::in_memory : extdb::Place::in_file;
  if (is_open_kb(file) && kb.place() == where) {
    // Loading the open knowledge base again leaves it as it is.
    state.main_facts.replace(state::work_dir{state::folder_text(fs::path(file).parent_path())});
    return;
  }
  if (main_) state::set_wait_cursor(state.main_facts, *main_);
  try {
    // The new file is opened first; the old knowledge base stays open when
    // that fails.
    kb.load_kb(file, where);
    state.main_facts.replace(state::work_dir{state::folder_text(fs::path(file).parent_path())});
  } catch (const std::exception& ex) {
    state.questions().note("Note", std::string(" Can't open the source file.\n") + ex.what());
  }
  if (main_) state::reset_cursor(state.main_facts, *main_);
}

void Program::save_kb() {
  const std::string file = state.questions().saveFileName(kbo_request("Target directory and file", state.work_folder()));
  if (file.empty()) return;
  if (main_) state::set_wait_cursor(state.main_facts, *main_);
  try {
    kb.save_kb_as(file);
  } catch (const std::exception& ex) {
    state.questions().error("Knowledge base", std::string("The knowledge base could not be saved: ") + ex.what());
  }
  if (main_) state::reset_cursor(state.main_facts, *main_);
}

}  // namespace velmor::shell
