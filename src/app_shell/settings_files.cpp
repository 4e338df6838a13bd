// The program's settings files: the screen, import and database settings,
// the templates and the editor font, with the messages of a file that
// cannot be read.
#include <filesystem>
#include <optional>

#include "app_shell/program.h"
#include "platform_layer/gui/gui.h"
#include "program_state/program_state.h"
#include "program_state/record_names.h"
#include "program_state/text_utils.h"

namespace velmor::shell {

namespace fs = std::filesystem;
using facts::Term;
using namespace state;  // the session's fact kinds and their services

void Program::report_error(const std::string& what) { write_line(what); }

void Program::report_consult(const facts::ConsultResult& r) {
  for (const auto& e : r.errors) report_error(e.message() + " (line skipped)");
}

void Program::keep_unreadable(const fs::path& file, const facts::ConsultResult& r) {
  // Must run after the consult and before the next save of the same file, since that save writes
  // only what the store holds. The loaders here therefore call it straight after reading.
  if (r.ok()) return;
  fs::path copy = file;
  // += extends the file name itself, "screen.cfg" to "screen.cfg.bad", where / would name an entry
  // inside a folder.
  copy += ".bad";
  std::error_code ec;
  fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    report_error("No copy of " + file.string() + " could be kept (" + ec.message() +
                 "): its unreadable lines are lost when it is written.");
    return;
  }
  report_error(file.string() + " has unreadable lines: the file as it was is kept as " +
               copy.string() + ".");
}


// ---- Settings files ----

void Program::read_screen_cfg() {
  const fs::path file = state.program_file("screen.cfg");
  const auto r = state.screen_settings.consult(file);
  report_consult(r);
  keep_unreadable(file, r);
}
// Reports only, without a ".bad" copy: that copy serves files that are written back, as shutdown
// does with "screen.cfg".
void Program::read_imp_cfg() { report_consult(state.html_symb.consult(state.program_file("import.cfg"))); }
void Program::load_conv_dic() { report_consult(state.wd.consult(state.program_file("conv.dic"))); }

void Program::load_cfg() {
  // Settings of the database used before must not mix with those of the current one, so the store
  // is emptied even if the new file turns out to be missing.
  state.db_config.clear();
  const std::string file = get_db_name0(state.main_facts) + ".cfg";
  const auto r = state.db_config.consult(file);
  report_consult(r);
  keep_unreadable(file, r);
}

void Program::save_cfg() {
  const std::string file = get_db_name0(state.main_facts) + ".cfg";
  // A failed save is shown in a box and goes no further, so the caller carries on with the
  // settings still in memory.
  try {
    state.db_config.save(file);
  } catch (const std::exception& ex) {
    state.questions().error("Settings", std::string("The database settings could not be saved: ") + ex.what());
  }
}

namespace {

// A property list with every value emptied: s(_) becomes s(""), sl(_)
// becomes sl([]); other terms keep their shape with their arguments emptied
// the same way.
Term empty_values(const Term& t) {
  // s and sl must be tested before the general compound case: that one would go into s("Bob"),
  // find a plain string and return it unchanged. So [author(s("Bob")), n(3)] becomes
  // [author(s("")), n(3)]: the walk goes through the list and author to s, while the 3 is returned
  // as it is.
  if (t.is_compound("s", 1)) return Term::compound("s", {Term::str("")});
  if (t.is_compound("sl", 1)) return Term::compound("sl", {Term::list({})});
  if (t.is(facts::TermKind::List)) {
    facts::TermList items;
    for (const auto& x : t.items()) items.push_back(empty_values(x));
    return Term::list(std::move(items));
  }
  if (t.is(facts::TermKind::Compound)) {
    facts::TermList args;
    for (const auto& x : t.args()) args.push_back(empty_values(x));
    return Term::compound(t.name(), std::move(args));
  }
  return t;
}

}  // namespace

Term Program::empty_template() const {
  // The template of the current record: with no record worked on, the
  // current template's type (lower-cased) and its properties emptied.
  if (auto t = state.template_store.first<template_>(); t && t->templ.is_compound("tmpl", 2)) {
    // The test for tmpl with two arguments is what allows indexing 0 and 1. As an example,
    // tmpl("Book", [s("x")]) gives tmpl("book", [s("")]); a type that is not a string is kept as
    // it stands.
    const Term& type = t->templ.args()[0];
    Term lower = type.is(facts::TermKind::Str) ? Term::str(upper_lower_r(type.text())) : type;
    return Term::compound("tmpl", {lower, empty_values(t->templ.args()[1])});
  }
  return Term::compound("tmpl", {Term::str(""), Term::list({})});
}

void Program::remember_templates() {
  // Built before the replace below, because it reads the first template_ fact of the very store
  // that replace overwrites.
  Term empty = empty_template();
  state.template_store.replace(template_{std::move(empty)});
  const std::string file = get_db_name0(state.main_facts) + ".tml";
  try {
    state.template_store.save(file);
  } catch (const std::exception& ex) {
    state.questions().error("Templates", std::string("The templates could not be saved: ") + ex.what());
  }
}

void Program::recall_templates() {
  const std::string file = get_db_name0(state.main_facts) + ".tml";
  std::error_code ec;
  // Leaves before the clear, so without a file the templates in memory stay, unlike load_cfg,
  // which empties its store first. With the error code, a path that cannot be examined counts as
  // absent instead of throwing.
  if (!fs::exists(file, ec)) return;
  state.template_store.clear();
  const auto r = state.template_store.consult(file);
  report_consult(r);
  keep_unreadable(file, r);
}

Term Program::default_edit_font() {
  return Term::compound("font", {Term::integer(3), Term::list({}), Term::integer(10)});
}

Term Program::recall_edit_font() {
  const fs::path file = state.program_file("pexabin.cfg");
  std::error_code ec;
  if (fs::exists(file, ec)) {
    try {
      auto& db = state.databases.open("bincfg", extdb::Place::in_file, file.string());
      std::optional<Term> font;
      if (auto r = db.chain_first("editfont")) font = db.term(*r);
      // Closed before either way out: when the chain was empty, remember_edit_font below opens the
      // same file under the same name "bincfg".
      state.databases.close("bincfg");
      if (font) return *font;
    } catch (const std::exception& ex) {
      state.databases.close("bincfg");
      report_error(file.string() + ": " + ex.what() + " (the default font is used)");
      // Returns without storing the default, so a file that exists but cannot be read is not
      // written to here.
      return default_edit_font();
    }
  }
  // Reached when the file is missing or holds no "editfont" term; the default is stored so that
  // the next call finds it.
  remember_edit_font(default_edit_font());
  return default_edit_font();
}

void Program::remember_edit_font(const Term& font) {
  const fs::path file = state.program_file("pexabin.cfg");
  std::error_code ec;
  try {
    if (fs::exists(file, ec)) {
      auto& db = state.databases.open("bincfg", extdb::Place::in_file, file.string());
      // The first term is replaced rather than a new one appended, because recall_edit_font reads
      // only the first: an appended font would never be seen.
      if (auto r = db.chain_first("editfont")) {
        db.term_replace(*r, font);
      } else {
        db.chain_append("editfont", font);
      }
    } else {
      // open is used for an existing file and create for a missing one, so the other contents of
      // an existing file are kept.
      auto& db = state.databases.create("bincfg", extdb::Place::in_file, file.string());
      db.chain_append("editfont", font);
    }
    state.databases.close("bincfg");
  } catch (const std::exception& ex) {
    // The close in the try block is skipped by an exception, so it is repeated here to free the
    // name "bincfg" for the next call. The failure is only reported, and the caller goes on.
    state.databases.close("bincfg");
    report_error(file.string() + ": " + ex.what());
  }
}

}  // namespace velmor::shell
