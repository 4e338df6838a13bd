// Small services over the shell's stores.
#include "app_shell/services.h"

#include <filesystem>

#include "app_shell/text_utils.h"

namespace velmor::shell {

void init_counter(MainFacts& f) { f.replace(counter{0.0}); }

bool upd_counter(MainFacts& f, double delta) {
  // The new counter goes to the end, so with several of them the next call works on another one:
  // values 1, 5 and a delta of 2 leave 5, 3, and get_counter then gives 5.
  auto c = f.first<counter>();
  if (!c) return false;
  f.remove_first<counter>();
  f.add(counter{c->value + delta});
  return true;
}

double get_counter(const MainFacts& f) {
  auto c = f.first<counter>();
  return c ? c->value : 0.0;
}

std::string get_exe_dir(const MainFacts& f) {
  auto d = f.first<exe_dir>();
  return d ? d->folder : std::string();
}

std::string get_tmp_dir(const MainFacts& f) { return get_exe_dir(f); }

std::string get_work_dir(const MainFacts& f) {
  auto d = f.first<work_dir>();
  return d ? d->folder : std::string();
}

std::string add_exe_path(const MainFacts& f, std::string_view name) {
  // Plain text joining: it relies on the folder ending in "/", as folder_text leaves it. "/p/" and
  // "screen.cfg" give "/p/screen.cfg"; without the slash the names would run together.
  return get_exe_dir(f) + std::string(name);
}

std::string add_tmp_path(const MainFacts& f, std::string_view name) {
  return get_tmp_dir(f) + std::string(name);
}

std::string folder_text(const std::filesystem::path& folder) {
  std::string s = folder.string();
  // "/a" and "/a/" both give "/a/". The empty test comes first because back() must not be called
  // on an empty string; an empty path therefore becomes "/".
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

std::string get_db_name0(const MainFacts& f) {
  auto n = f.first<db_name>();
  if (!n) return add_exe_path(f, "pexa.dba");
  std::filesystem::path p(n->file);
  // Only the last extension goes: "/w/lib.old.dba" gives "/w/lib.old", to which load_cfg and
  // save_cfg add ".cfg" and the template functions ".tml".
  return p.replace_extension().string();
}

std::string get_pnthr_name(const MainFacts& f) {
  auto n = f.first<pnthr_name>();
  return n ? n->file : add_exe_path(f, "f_syn.thr");
}

void set_w_mode(MainFacts& f, std::string_view mode) { f.replace(w_mode{Symbol(std::string(mode))}); }

bool chk_mode(const MainFacts& f, std::string_view mode) {
  return f.contains<w_mode>([&](const w_mode& m) {
    // "edit_search" is a question, not a mode to look up: it holds while the stored mode is either
    // of the two.
    if (mode == "edit_search") return m.mode.text == "edit" || m.mode.text == "search";
    return m.mode.text == mode;
  });
}

std::string get_listsep(const MainFacts& f, const DbConfig& cfg) {
  if (chk_mode(f, "import")) {
    // In import mode without a listsep fact, control falls through to the default below.
    if (auto s = cfg.first<listsep>()) return s->sep;
  }
  return std::string(kDefaultListSep);
}

void set_files(MainFacts& f, const std::vector<std::string>& files) {
  for (const auto& file : files) f.add(f_names{file});
}

std::optional<std::string> readln1(const DbConfig& cfg, std::istream& in,
                                   FunctionRef<std::string(const std::string&)> conv_html) {
  std::string line;
  // A blank line is returned as "", distinct from the nothing that marks the end; a last line
  // without a line end is still delivered.
  if (!std::getline(in, line)) return std::nullopt;
  // getline removes only "\n", so a file with "\r\n" line ends leaves a "\r" here. It goes before
  // the conversion, which thus sees the bare line.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (cfg.contains<inp_format>([](const inp_format& i) { return i.format == "html"; }))
    return conv_html(line);
  return line;
}

bool chk_interr_flag(const ScreenSettings& s) { return s.contains<interr_flag>(); }

void out_mess(gui::Questions& q, const std::string& text) { q.note("", text); }

bool yes_no_bib(gui::Questions& q, const std::string& question) {
  // The answer is the index of the button, so "Yes" must stay first in the list.
  return q.ask(question, "", {"Yes", "No"}) == 0;
}

std::string str_conv_dlg(gui::Questions& q) {
  static constexpr const char* kChoices[] = {"No conversion", "Win-DOS", "DOS-Win"};
  int i = q.listSelect("Text conversion", {kChoices[0], kChoices[1], kChoices[2]}, 0);
  // The index is checked before use, as a box closed without a choice gives none that fits. The
  // entries shown come from the same array, which keeps index and text in step.
  return i >= 0 && i < 3 ? kChoices[i] : std::string();
}

}  // namespace velmor::shell
