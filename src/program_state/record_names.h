// The record database's names and modes: its file and thesaurus names, the
// record-window mode and the separator of field lists.
#pragma once

#include <string>
#include <string_view>

#include "program_state/fact_stores.h"

namespace velmor::state {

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

}  // namespace velmor::state
