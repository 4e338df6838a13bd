// The record-database built-ins: open_db, close_db, property, bin,
// browse, show, mark, unmark and change_type, on the record store's current
// record, its windows and its chart.
#include <cmath>
#include <filesystem>

#include "builtins/call_args.h"
#include "builtins/calls.h"
#include "builtins/numeric.h"
#include "dialogue_loop/dialogue.h"
#include "knowledge_base/engine.h"
#include "platform_layer/core/numbers.h"
#include "program_state/folders.h"
#include "program_state/program_state.h"
#include "program_state/record_names.h"
#include "record_db/dialogue_views.h"
#include "record_db/record_db.h"
#include "record_db/record_dialogs.h"

namespace velmor::builtins {

namespace {

namespace fs = std::filesystem;

inline constexpr std::string_view kCannotOpenDb = "Can't open database.";

// The steps of open_db after the argument: true when the database opened.
bool open_record_db(Builtins& b, const std::string& file) {
  record_db::RecordStore& records = b.env.records;
  state::MainFacts& m = b.env.state.main_facts;
  if (!file.empty()) {
    // A relative name is a file of the work folder. The work folder keeps
    // the user files and "answer.txt" in, so it follows the database only
    // where that cannot widen it: into a folder inside it, or, after the
    // user agreed, to a folder elsewhere. Work that a peer's text started
    // names a database inside the work folder and never moves the folder.
    const std::string work = state::get_work_dir(m);
    fs::path full(file);
    if (b.env.dialogue.peer_limits()) {
      auto inside = state::resolve_in_folder(work, file);
      if (!inside) return false;
      full = std::move(*inside);
    } else {
      if (full.is_relative()) full = fs::path(work) / full;
      full = full.lexically_normal();
      const fs::path folder = full.parent_path();
      bool move = false;
      if (state::lies_in(work, folder)) {
        move = !state::lies_in(folder, work);
      } else {
        move = b.env.dialogue.questions().ask("Database",
                                              "The database " + full.string() + " lies outside the work folder " +
                                                  work + ". Make " + state::folder_text(folder) +
                                                  " the work folder, where the user files and answer.txt are kept?",
                                              {"&Yes", "&No"}) == 0;
      }
      if (move) m.replace(state::work_dir{state::folder_text(folder)});
    }
    m.replace(state::db_name{full.string()});
  }
  // An open_db before is ended first, so that opens do not pile up.
  if (b.record_db_open) {
    records.close_db();
    b.record_db_open = false;
  }
  try {
    records.open_db();
  } catch (const std::exception&) {
    // The store's or the database engine's error: a file that is not a
    // record database, one in use, a folder that is missing.
    return false;
  }
  b.record_db_open = true;
  records.current.clear();
  m.replace(state::search_dir{facts::Symbol("down")});
  b.env.state.template_store.replace(
      state::template_{facts::Term::compound("tmpl", {facts::Term::str(""), facts::Term::list({facts::Term::list({})})})});
  // An empty database opens all the same: it only has no first record.
  records.get_first_term();
  b.env.state.next_flags.remove_all<state::next_flag>();
  b.env.state.next_flags.remove_all<state::next_obj_flag>();
  m.remove_all<state::del_flag>();
  m.remove_all<state::end_flag>();
  m.replace(state::w_mode{facts::Symbol("pexa")});
  return true;
}

// The record database is open, whoever opened it: open_db here, or a
// record dialog (the Browse dialog shows its records).
bool record_db_in_use(const Builtins& b) { return b.env.records.is_open(); }

// get_graph_count: the value of the chart point that `x` numbers: an
// integer as it is; a real, or in a proof any arithmetic expression, by its
// value rounded to the nearest whole number. nullopt when there is no such
// point or `x` has no numeric value.
std::optional<double> get_graph_count(Builtins& b, kb::Heap& h, kb::term x) {
  const state::ChartState& chart = b.env.state.chart_state;
  const kb::term t = h.deref(x);
  const bool bound = !h.is_unbound(t);
  if (bound && h.is_form(t, kb::Form::i)) return state::chart_value(chart, need_int(h, t));
  std::optional<double> index;
  if (bound && h.is_form(t, kb::Form::r)) {
    index = number(h, t);
  } else if (b.engine != nullptr) {
    index = b.engine->eval_value(t);
  }
  if (!index) return std::nullopt;
  const double k = round_half_away(*index);
  if (std::isnan(k) || k > 4294967295.0)
    throw core::RuntimeError(core::kOutOfRangeCode, "The chart point is out of range.");
  if (k < 1) return std::nullopt;
  return state::chart_value(chart, static_cast<std::int64_t>(k));
}

// The record's object window, which the picture forms of show draw in.
gui::Window* object_window(Builtins& b) {
  const auto obj = b.env.state.main_facts.first<state::obj_flag>();
  return obj ? b.env.state.gui().find(obj->win) : nullptr;
}

}  // namespace

VELMOR_BUILTIN(open_db) {
  const auto a = match(h, args, {Want::s});
  if (!a || !open_record_db(b, need_text(h, (*a)[0]))) b.env.dialogue.write_line(kCannotOpenDb);
  return h.str("");
}

VELMOR_BUILTIN(close_db) {
  state::MainFacts& m = b.env.state.main_facts;
  m.remove_all<state::w_mode>();
  if (b.record_db_open) {
    b.env.records.close_db();
    b.record_db_open = false;
  }
  m.remove_all<state::db_name>();
  m.replace(state::db_name{state::get_db_name0(m)});
  return h.str("");
}

VELMOR_BUILTIN(property) {
  const auto a = match(h, args, {Want::s, Want::s});
  if (!a) return std::nullopt;
  const std::string field = need_text(h, (*a)[0]), type = need_text(h, (*a)[1]);
  const std::string text = b.env.records.current.get_val(field);
  if (type == "str" || type == "list") return h.str(text);
  if (type == "int") {
    const auto n = read_int_text(text);
    return n ? Result(h.int_term(*n)) : std::nullopt;
  }
  if (type == "re") {
    const auto x = core::read_real_text(text);
    return x ? Result(h.real_term(*x)) : std::nullopt;
  }
  return std::nullopt;
}

VELMOR_BUILTIN(bin) {
  const auto a = match(h, args, {Want::any});
  if (!a) return std::nullopt;
  return h.real_term(get_graph_count(b, h, (*a)[0]).value_or(0.0));
}

VELMOR_BUILTIN(browse) {
  if (!record_db_in_use(b)) return std::nullopt;
  const auto a = match(h, args, {Want::s, Want::s});
  if (!a || need_text(h, (*a)[0]) != "data") return std::nullopt;
  const std::string dir = need_text(h, (*a)[1]);
  state::MainFacts& m = b.env.state.main_facts;
  // The record dialogs' step to the next match; chk_data_end after it.
  if (!record_db::browse(b.env.records, b.env.state.template_store, m, "datum", dir) ||
      m.contains<state::end_flag>())
    return std::nullopt;
  return h.str("");
}

VELMOR_BUILTIN(show) {
  // show("data"): the description editor and the object window made anew
  // for the current record.
  if (const auto a = match(h, args, {Want::s})) {
    if (need_text(h, (*a)[0]) != "data")
      return std::nullopt;
    b.env.records.current.prevtype = "";
    if (!b.env.record_dialogs.show("datum")) return std::nullopt;
    return h.str("");
  }
  // show("picture", File, Mode), and show("picture", File) with mode 0: the
  // picture drawn in the object window ("" clears it).
  int mode = 0;
  auto a = match(h, args, {Want::s, Want::s, Want::i});
  if (a) {
    mode = static_cast<int>(need_int(h, (*a)[2]));
  } else {
    a = match(h, args, {Want::s, Want::s});
  }
  if (!a || need_text(h, (*a)[0]) != "picture") return std::nullopt;
  const std::string file = need_text(h, (*a)[1]);
  gui::Window* target = object_window(b);
  if (target == nullptr || !record_db::show_picture(b.env.state.main_facts, "picture", file, mode, *target))
    return std::nullopt;
  return h.str("");
}

VELMOR_BUILTIN(mark) {
  if (!record_db_in_use(b)) return std::nullopt;
  if (b.env.records.current.mark != "1") b.env.records.key_react(record_db::Key::space());
  return h.str("");
}

VELMOR_BUILTIN(unmark) {
  if (!record_db_in_use(b)) return std::nullopt;
  if (b.env.records.current.mark == "1") b.env.records.key_react(record_db::Key::space());
  return h.str("");
}

VELMOR_BUILTIN(change_type) {
  if (!record_db_in_use(b)) return std::nullopt;
  const auto a = match(h, args, {Want::s});
  if (!a) return std::nullopt;
  record_db::RecordStore& records = b.env.records;
  const std::string type = need_text(h, (*a)[0]);
  records.current.put_prevtype();
  records.current.type = type;
  records.key_react(record_db::Key::f(4));
  return h.str("");
}

}  // namespace velmor::builtins
