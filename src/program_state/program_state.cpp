// The state of one program session.
#include "program_state/program_state.h"

#include "platform_layer/gui/gui.h"
#include "platform_layer/gui/main_window.h"
#include "program_state/folders.h"
#include "program_state/starter_files.h"

namespace velmor::state {

namespace fs = std::filesystem;

// Resolves the names of the session's own files. The constructor fixes an absolute start folder;
// program_file prefers the folder held in main_facts and falls back to the start folder, so the
// same name can resolve elsewhere once exe_dir is set. Starter files and the help page go through
// program_file, while shipped_file looks only in the data folder.
ProgramState::ProgramState(gui::Gui& gui, fs::path start_folder, std::optional<fs::path> data_dir)
    : gui_(gui), start_folder_(std::move(start_folder)), data_dir_(std::move(data_dir)) {
  if (start_folder_.empty()) start_folder_ = fs::current_path();
  start_folder_ = fs::absolute(start_folder_);
}

std::string ProgramState::exe_folder() const { return get_exe_dir(main_facts); }
std::string ProgramState::work_folder() const { return get_work_dir(main_facts); }

fs::path ProgramState::program_file(std::string_view name) const {
  std::string folder = exe_folder();
  return folder.empty() ? start_folder_ / fs::path(name) : fs::path(folder + std::string(name));
}

bool ProgramState::provide_starter_file(std::string_view name) const {
  // The empty name leaves a path that ends in a separator, and parent_path strips just that:
  // "/opt/v/" gives "/opt/v".
  return state::provide_starter_file(program_file("").parent_path(), data_dir_, name);
}

std::optional<fs::path> ProgramState::shipped_file(std::string_view name) const {
  std::error_code ec;
  if (!data_dir_ || !fs::is_regular_file(*data_dir_ / fs::path(name), ec)) return std::nullopt;
  return *data_dir_ / fs::path(name);
}

void ProgramState::show_help(std::string_view section) {
  constexpr std::string_view kHelpPage = "help/index.html";
  // The result is not needed here: showHelp reports a page it cannot show, and the note below
  // covers that.
  provide_starter_file(kHelpPage);
  gui::MainWindow* main = gui_.mainWindow();
  if (main == nullptr || !main->showHelp(program_file(kHelpPage), section))
    questions().note("Help", "The help file " + program_file(kHelpPage).string() + " is not available.");
}

}  // namespace velmor::state
