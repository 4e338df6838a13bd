// Small services over the shell's stores: the report counter, file names in
// the program and temporary folders, the import's file list, the Interrupts
// switch, the list separator, one-line boxes and the text-conversion choice.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_shell/fact_stores.h"
#include "platform_layer/core/function_ref.h"
#include "platform_layer/gui/questions.h"

namespace velmor::shell {

// ---- Report counter (counter facts of main_facts). ----

// Afterwards exactly one counter(0.0) exists.
void init_counter(MainFacts& f);
// Replaces the first counter(C) by counter(C + delta) at the end. Returns
// false, changing nothing, when there is no counter (init_counter first).
bool upd_counter(MainFacts& f, double delta);
// The first counter's value, 0.0 when there is none.
double get_counter(const MainFacts& f);

// ---- Folders. ----

// The program folder (exe_dir, ending in "/"), "" when none is set.
std::string get_exe_dir(const MainFacts& f);
// The folder for temporary files: the program folder.
std::string get_tmp_dir(const MainFacts& f);
// The work folder (work_dir, ending in "/"), "" when none is set.
std::string get_work_dir(const MainFacts& f);
// The program folder followed by `name`; `name` alone when no folder is set.
std::string add_exe_path(const MainFacts& f, std::string_view name);
// The temporary folder followed by `name`; `name` alone when none is set.
std::string add_tmp_path(const MainFacts& f, std::string_view name);
// A folder as the stores keep it: the path with a trailing "/".
std::string folder_text(const std::filesystem::path& folder);

// ---- Record-store names. ----

// The current record database's file name (db_name) without its extension,
// folder kept; without a db_name, the program folder + "pexa.dba" (the
// extension kept, so its settings files are "pexa.dba.cfg"/".tml").
std::string get_db_name0(const MainFacts& f);
// The chosen thesaurus (pnthr_name), else the program folder + "f_syn.thr".
std::string get_pnthr_name(const MainFacts& f);
// Replaces every w_mode fact by w_mode(mode).
void set_w_mode(MainFacts& f, std::string_view mode);
// w_mode(mode) holds; "edit_search" accepts "edit" or "search".
bool chk_mode(const MainFacts& f, std::string_view mode);

// The separator of field lists: the first listsep of db_config while the
// record-window mode is "import", ";" in every other case.
std::string get_listsep(const MainFacts& f, const DbConfig& cfg);

// ---- Import helpers. ----

// Adds f_names(file) at the end for each file, in order.
void set_files(MainFacts& f, const std::vector<std::string>& files);
// Reads the next line of `in` (without its line end); nothing at the end of
// the input. When the database's inp_format is "html" the line is given to
// `conv_html` (the import's conversion) and its result returned.
std::optional<std::string> readln1(const DbConfig& cfg, std::istream& in,
                                   FunctionRef<std::string(const std::string&)> conv_html);
// The code of an error that a loop trapped before going on: nothing to do.
inline void error(int /*code*/) {}

// ---- Switches. ----

// Settings > Interrupts is on.
bool chk_interr_flag(const ScreenSettings& s);

// ---- Boxes. ----

// A note box with `text`; returns when it is closed.
void out_mess(gui::Questions& q, const std::string& text);
// A question box titled `question` with "Yes" and "No"; true for "Yes" only.
bool yes_no_bib(gui::Questions& q, const std::string& question);
// The list "Text conversion": "No conversion", "Win-DOS", "DOS-Win", the
// first preselected. The chosen entry, "" when closed without a choice.
std::string str_conv_dlg(gui::Questions& q);
// Every choice gives the text unchanged (the program's texts are UTF-8).
inline std::string str_conv(std::string_view /*choice*/, std::string_view text) { return std::string(text); }

}  // namespace velmor::shell
