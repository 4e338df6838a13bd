// The record database's names and modes.
#include "program_state/record_names.h"

#include <filesystem>

#include "program_state/folders.h"
#include "program_state/text_utils.h"

namespace velmor::state {

// Reads the record database's names and mode from main_facts, with a fallback for each missing
// name. set_w_mode stores the mode that chk_mode tests, and get_listsep depends on it through
// chk_mode.
std::string get_db_name0(const MainFacts& f) {
  auto n = f.first<db_name>();
  if (!n) return add_exe_path(f, "pexa.dba");
  std::filesystem::path p(n->file);
  // Takes away the last extension only: "a/b.c.dba" gives "a/b.c".
  return p.replace_extension().string();
}

std::string get_pnthr_name(const MainFacts& f) {
  auto n = f.first<pnthr_name>();
  return n ? n->file : add_exe_path(f, "f_syn.thr");
}

void set_w_mode(MainFacts& f, std::string_view mode) { f.replace(w_mode{Symbol(std::string(mode))}); }

bool chk_mode(const MainFacts& f, std::string_view mode) {
  return f.contains<w_mode>([&](const w_mode& m) {
    if (mode == "edit_search") return m.mode.text == "edit" || m.mode.text == "search";
    return m.mode.text == mode;
  });
}

std::string get_listsep(const MainFacts& f, const DbConfig& cfg) {
  if (chk_mode(f, "import")) {
    // An import without a listsep fact falls through to the default separator.
    if (auto s = cfg.first<listsep>()) return s->sep;
  }
  return std::string(kDefaultListSep);
}

}  // namespace velmor::state
