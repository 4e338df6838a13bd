// The state of one program session that every subsystem shares: the fact
// stores, the open databases, the output router, the GUI through which the
// program asks its questions, and the program and work folders.
//
// The shell owns one ProgramState; every subsystem is given it (or only the
// stores it needs) by reference. Nothing here is global: two instances can
// live in one process, and every file name is resolved against the
// instance's own folders (exe_dir and work_dir of main_facts, or the folder
// it was started in), never against the process's current folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform_layer/core/output.h"
#include "platform_layer/core/user_break.h"
#include "platform_layer/extdb/extdb.h"
#include "platform_layer/gui/gui.h"
#include "program_state/chart.h"
#include "program_state/fact_stores.h"

namespace velmor::state {

// kb_name(Db, File, Place): the knowledge base that is open, its selector,
// its file and whether it is worked on in its file or as a memory copy.
struct KbName {
  std::string db = "kb";
  std::string file = "inf.kbo";
  extdb::Place place = extdb::Place::in_file;
  friend bool operator==(const KbName&, const KbName&) = default;
};

class ProgramState {
 public:
  // `start_folder`: the folder the program starts in, its program folder
  // and its first work folder; empty for the process's current folder (made
  // absolute here). `data_dir`: the folder of shipped data, from which
  // missing starter files are copied; nothing for no copies.
  // REQUIRES: `gui` outlives the state.
  ProgramState(gui::Gui& gui, std::filesystem::path start_folder,
               std::optional<std::filesystem::path> data_dir);
  ProgramState(const ProgramState&) = delete;
  ProgramState& operator=(const ProgramState&) = delete;

  gui::Gui& gui() { return gui_; }
  gui::Questions& questions() { return gui_.questions(); }

  // The folder the program started in (absolute).
  const std::filesystem::path& start_folder() const { return start_folder_; }

  // The folders, as main_facts holds them (with a trailing "/"); "" before
  // start-up has set them.
  std::string exe_folder() const;
  std::string work_folder() const;
  // A file of the program folder: its full name (in the start folder while
  // no program folder is set).
  std::filesystem::path program_file(std::string_view name) const;

  // Copies `name` from the shipped data into the program folder when it is
  // missing there; true when the file exists afterwards.
  bool provide_starter_file(std::string_view name) const;
  // The shipped copy of the starter file `name`; nothing when the shipped
  // data does not hold it.
  std::optional<std::filesystem::path> shipped_file(std::string_view name) const;

  // The program's help page, "help/index.html" of the program folder (copied
  // from the shipped data when it is missing), in the main window's help
  // window, at `section` (an id of the page) when one is given; a note
  // saying so when it is not available.
  void show_help(std::string_view section = {});

  // ---- The session's stores. ----
  MainFacts main_facts;
  ScreenSettings screen_settings;
  NextFlags next_flags;
  HtmlSymbols html_symb;
  FieldSynonyms field_syn;
  CharPairs wd;
  DbConfig db_config;
  TemplateStore template_store;
  ChartState chart_state;

  extdb::Registry databases;
  core::OutputRouter output;
  // The switch of the user's break, which knowledge-base changes hold off.
  core::UserBreak user_break;

  // The open knowledge base, replaced whenever one is opened or loaded;
  // nothing before that.
  std::optional<KbName> kb_name;
  // get_kb_name: kb_name, or (kb, "inf.kbo", in_file) when none is recorded.
  KbName get_kb_name() const { return kb_name.value_or(KbName{}); }

 private:
  gui::Gui& gui_;
  std::filesystem::path start_folder_;
  std::optional<std::filesystem::path> data_dir_;
};

}  // namespace velmor::state
