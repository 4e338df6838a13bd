// The session's fact stores: main_facts, screen_settings, next_flags, the
// one-kind stores html_symb, field_syn and wd, the per-database db_config
// (47 kinds, in the order of its file) and template_store.
//
// Field types: text is std::string, symbol facts::Symbol, a window handle
// gui::WindowId, a reference to a stored term its number (std::uint32_t), a
// B+tree handle its id, a cursor the number of a gui::CursorShape.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform_layer/facts/fact_kinds.h"
#include "platform_layer/facts/fact_store.h"

namespace velmor::state {

using facts::Symbol;
using WindowHandle = std::uint64_t;
using RefNumber = std::uint32_t;

// A rectangle in pixels: left, top, right, bottom.
VELMOR_FACT4(rct, int, left, int, top, int, right, int, bottom);

// ---- main_facts: the session's folders, names, modes and scratch state ----

// Record navigation and search.
VELMOR_FACT1(current_ref, RefNumber, ref);
VELMOR_FACT1(current_obj_ref, RefNumber, ref);
VELMOR_FACT1(prev_ref, RefNumber, ref);
VELMOR_FACT1(next_ref, RefNumber, ref);
VELMOR_FACT1(prev_search_ref, RefNumber, ref);
VELMOR_FACT1(search_dir, Symbol, dir);
VELMOR_FACT3(bt_sel, Symbol, db, std::string, tree, std::uint32_t, handle);
VELMOR_FACT1(w_mode, Symbol, mode);
VELMOR_FLAG(del_flag);
VELMOR_FLAG(end_flag);
VELMOR_FACT1(repflag_b, int, value);
VELMOR_FACT1(curr_field, std::string, field);
// Import state.
VELMOR_FACT1(f_names, std::string, file);
VELMOR_FACT1(field_flag, std::string, field);
VELMOR_FLAG(first_flag);
VELMOR_FLAG(recend_flag);
VELMOR_FLAG(cut_flag);
VELMOR_FACT1(footer1, std::string, text);
VELMOR_FACT3(mf_a, int, n, std::string, a, std::string, b);
VELMOR_FACT1(parse_mf_pos0, unsigned, pos);
VELMOR_FACT1(parse_mf_pos00, unsigned, pos);
VELMOR_FACT1(leave_flag, std::string, text);
VELMOR_FACT1(cnv_str, std::string, text);
VELMOR_FACT1(cnv_str0, std::string, text);
VELMOR_FACT1(cnv_html_flag, std::string, text);
VELMOR_FACT1(html_bgcolor, std::string, color);
VELMOR_FLAG(chk_bgcolor_flag);
// Reports.
VELMOR_FACT1(counter, double, value);
VELMOR_FLAG(firstrec_flag);
VELMOR_FLAG(firstfield_flag);
VELMOR_FLAG(header_flag);
VELMOR_FACT1(tmp_str, std::string, text);
// Windows and editors.
VELMOR_FACT1(txt_flag, WindowHandle, win);
VELMOR_FACT1(obj_flag, WindowHandle, win);
VELMOR_FACT1(comm_flag, WindowHandle, win);
VELMOR_FACT1(commdlg_flag, WindowHandle, win);
VELMOR_FACT2(edwin_type, WindowHandle, win, Symbol, type);
VELMOR_FACT1(edwin_flag, Symbol, mode);
VELMOR_FACT2(edit_fname, WindowHandle, win, std::string, file);
VELMOR_FACT1(obj_n, int, n);
VELMOR_FACT2(prev_cursor, WindowHandle, win, int, cursor);
// Folders, names and texts. Folders end in "/".
VELMOR_FACT1(exe_dir, std::string, folder);
VELMOR_FACT1(work_dir, std::string, folder);
VELMOR_FACT1(db_name, std::string, file);
VELMOR_FACT1(pnthr_name, std::string, file);
VELMOR_FACT1(tmp_str1, std::string, text);
VELMOR_FACT1(tmp_str2, std::string, text);
VELMOR_FACT1(tmp_conv_str, std::string, text);

#define VELMOR_MAIN_FACTS_KINDS                                                              \
  state::current_ref, state::current_obj_ref, state::prev_ref, state::next_ref,              \
  state::prev_search_ref, state::search_dir, state::bt_sel, state::w_mode, state::del_flag,  \
  state::end_flag, state::repflag_b, state::curr_field, state::f_names, state::field_flag,   \
  state::first_flag, state::recend_flag, state::cut_flag, state::footer1, state::mf_a,       \
  state::parse_mf_pos0, state::parse_mf_pos00, state::leave_flag, state::cnv_str,            \
  state::cnv_str0, state::cnv_html_flag, state::html_bgcolor, state::chk_bgcolor_flag,       \
  state::counter, state::firstrec_flag, state::firstfield_flag, state::header_flag,          \
  state::tmp_str, state::txt_flag, state::obj_flag, state::comm_flag, state::commdlg_flag,   \
  state::edwin_type, state::edwin_flag, state::edit_fname, state::obj_n, state::prev_cursor, \
  state::exe_dir, state::work_dir, state::db_name, state::pnthr_name, state::tmp_str1,       \
  state::tmp_str2, state::tmp_conv_str
using MainFacts = facts::FactStore<VELMOR_MAIN_FACTS_KINDS>;

// ---- screen_settings: remembered rectangles and the Settings switches ----
// Saved as "screen.cfg" in this order.

VELMOR_FACT3(commrect, Symbol, win_name, WindowHandle, win, rct, r);
VELMOR_FACT3(rect, Symbol, win_name, WindowHandle, win, rct, r);
VELMOR_FLAG(remember_win_flag);
VELMOR_FLAG(srv1_flag);
VELMOR_FACT1(simpl_start, std::string, script);
VELMOR_FLAG(indexing_flag);
VELMOR_FLAG(send_unpacked_flag);
VELMOR_FLAG(send_packed_flag);
VELMOR_FLAG(send_nullterminated_flag);
VELMOR_FLAG(interr_flag);
// The peer channel's limits, written into "screen.cfg" by hand (no menu
// sets them): the address a server listens on when none is given (the
// loopback address without this fact), the longest message a session
// takes in bytes (1 MiB without it), and the stall time in milliseconds: a
// session that holds part of a message that long is closed, and so is a
// session idle that long when the server is full and a new peer knocks.
VELMOR_FACT1(inet_address, std::string, address);
VELMOR_FACT1(inet_msg_limit, int, bytes);
VELMOR_FACT1(inet_stall, int, milliseconds);
// The memory one proof may take, in MiB, also written into "screen.cfg" by
// hand (256 without it); a proof that needs more stops with a message.
VELMOR_FACT1(proof_memory, int, mebibytes);

#define VELMOR_SCREEN_SETTINGS_KINDS                                                            \
  state::commrect, state::rect, state::remember_win_flag, state::srv1_flag, state::simpl_start, \
  state::indexing_flag, state::send_unpacked_flag, state::send_packed_flag,                     \
  state::send_nullterminated_flag, state::interr_flag, state::inet_address, state::inet_msg_limit, \
  state::inet_stall, state::proof_memory
using ScreenSettings = facts::FactStore<VELMOR_SCREEN_SETTINGS_KINDS>;

// ---- small stores ----

VELMOR_FLAG(next_flag);
VELMOR_FLAG(next_obj_flag);
#define VELMOR_NEXT_FLAGS_KINDS state::next_flag, state::next_obj_flag
using NextFlags = facts::FactStore<VELMOR_NEXT_FLAGS_KINDS>;

// An HTML entity and its replacement ("import.cfg").
VELMOR_FACT2(html_symb, std::string, entity, std::string, replacement);
#define VELMOR_HTML_SYMBOLS_KINDS state::html_symb
using HtmlSymbols = facts::FactStore<VELMOR_HTML_SYMBOLS_KINDS>;

// A field name of input files and the database field it stands for.
VELMOR_FACT2(field_syn, std::string, field_name, std::string, field);
#define VELMOR_FIELD_SYNONYMS_KINDS state::field_syn
using FieldSynonyms = facts::FactStore<VELMOR_FIELD_SYNONYMS_KINDS>;

// A character pair of the export conversion ("conv.dic").
VELMOR_FACT2(wd, facts::TextChar, from, facts::TextChar, to);
#define VELMOR_CHAR_PAIRS_KINDS state::wd
using CharPairs = facts::FactStore<VELMOR_CHAR_PAIRS_KINDS>;

// ---- db_config: the settings of one record database ("<database>.cfg") ----

VELMOR_FACT1(repfield, std::string, field);
VELMOR_FACT2(repfld1, std::string, option, std::string, field);
VELMOR_FACT3(repfld2, std::string, option, std::string, value, std::string, field);
VELMOR_FACT1(impfield, std::string, field_name);
VELMOR_FACT1(skipfield, std::string, field_name);
VELMOR_FACT1(cutfield, std::string, field_name);
VELMOR_FACT2(multifield, int, n, std::string, field_name);
VELMOR_FACT3(mf, int, n, std::string, a, std::string, b);
VELMOR_FACT2(prop_type, std::string, field, std::string, type);
VELMOR_FACT3(comparison, std::string, kind, std::string, a, std::string, field);
VELMOR_FACT2(conversion, std::string, from, std::string, to);
struct conv_date_par {
  static constexpr std::string_view name = "conv_date_par";
  unsigned p1{}, p2{}, p3{}, p4{}, p5{}, p6{}, p7{};
  std::string text;
  static constexpr auto fields() {
    return facts::Fields<&conv_date_par::p1, &conv_date_par::p2, &conv_date_par::p3, &conv_date_par::p4,
                         &conv_date_par::p5, &conv_date_par::p6, &conv_date_par::p7, &conv_date_par::text>{};
  }
};
VELMOR_FACT1(has_dic, std::string, field);
VELMOR_FACT2(dic_case, std::string, field, std::string, case_name);
VELMOR_FACT1(ident, std::string, field);
VELMOR_FACT2(inftype_objtype, std::string, inftype, std::string, objtype);
VELMOR_FLAG(imp_chk_double_flag);
VELMOR_FLAG(imp_out_log_flag);
VELMOR_FLAG(imp_nonstop_flag);
VELMOR_FLAG(imp_sepflds_flag);
VELMOR_FLAG(imp_vsl_flag);
VELMOR_FLAG(imp_emplin_flag);
VELMOR_FLAG(imp_sepfilrec_flag);
VELMOR_FLAG(imp_addtxtsep_flag);
VELMOR_FACT1(imp_addtotxt, std::string, text);
VELMOR_FACT1(imp_fldnst_val, std::string, text);
VELMOR_FACT1(imp_fldnstn_val, std::string, text);
VELMOR_FACT1(rep_fldnamsep_val, std::string, text);
VELMOR_FACT2(rep_rechead_val, std::string, before, std::string, after);
VELMOR_FACT1(rep_recsep_val, std::string, text);
VELMOR_FLAG(rep_showined_flag);
VELMOR_FACT1(db_format, int, format);
VELMOR_FACT1(skiplines, int, lines);
VELMOR_FACT1(header, std::string, text);
VELMOR_FACT2(header_type, std::string, a, std::string, b);
VELMOR_FACT2(header_action, std::string, a, std::string, b);
VELMOR_FACT2(header_cut, std::string, text, unsigned, n);
VELMOR_FACT1(footer, std::string, text);
VELMOR_FACT1(listsep, std::string, sep);
VELMOR_FACT2(addfield, std::string, field, std::string, value);
VELMOR_FACT1(inp_format, std::string, format);
VELMOR_FACT1(reject_color, std::string, color);
VELMOR_FLAG(html_skip_empty_lines);
VELMOR_FLAG(html_skip_spaces);
VELMOR_FACT1(exp_conv, std::string, conv);
VELMOR_FACT4(mf_action, int, n, std::string, a, std::string, b, std::string, c);
VELMOR_FACT4(link, std::string, field, std::string, db_file, std::string, tree, std::string, case_name);
// An imported record without a source of its own gets "source1" or
// "source2" (target) made of its fields: each field with a value adds, in
// rule order, sep (when the target holds text already), prefix and value.
VELMOR_FACT4(source_part, std::string, target, std::string, field, std::string, sep, std::string, prefix);

#define VELMOR_DB_CONFIG_KINDS                                                                   \
  state::repfield, state::repfld1, state::repfld2, state::impfield, state::skipfield,            \
  state::cutfield, state::multifield, state::mf, state::prop_type, state::comparison,            \
  state::conversion, state::conv_date_par, state::has_dic, state::dic_case, state::ident,        \
  state::inftype_objtype, state::imp_chk_double_flag, state::imp_out_log_flag,                   \
  state::imp_nonstop_flag, state::imp_sepflds_flag, state::imp_vsl_flag, state::imp_emplin_flag, \
  state::imp_sepfilrec_flag, state::imp_addtxtsep_flag, state::imp_addtotxt,                     \
  state::imp_fldnst_val, state::imp_fldnstn_val, state::rep_fldnamsep_val,                       \
  state::rep_rechead_val, state::rep_recsep_val, state::rep_showined_flag, state::db_format,     \
  state::skiplines, state::header, state::header_type, state::header_action, state::header_cut,  \
  state::footer, state::listsep, state::addfield, state::inp_format, state::reject_color,        \
  state::html_skip_empty_lines, state::html_skip_spaces, state::exp_conv, state::mf_action,      \
  state::link, state::source_part
using DbConfig = facts::FactStore<VELMOR_DB_CONFIG_KINDS>;

// ---- template_store: the templates of the record database ("<database>.tml") ----
// A template is the record store's tmpl(Type, Props) term, held whole.

VELMOR_FACT1(r_template, facts::Term, templ);  // the saved search template
struct template_ {                             // the current template
  static constexpr std::string_view name = "template";
  facts::Term templ;
  static constexpr auto fields() { return facts::Fields<&template_::templ>{}; }
};
#define VELMOR_TEMPLATE_STORE_KINDS state::r_template, state::template_
using TemplateStore = facts::FactStore<VELMOR_TEMPLATE_STORE_KINDS>;

}  // namespace velmor::state

// The stores' members are compiled once, in main_facts.cpp,
// main_facts_write.cpp, db_config.cpp, db_config_write.cpp and
// fact_stores.cpp, not in every file that holds a ProgramState. (An explicit
// instantiation names the kinds in full, and stands outside velmor::state,
// hence the kind lists above.)
namespace velmor {
extern template class facts::FactStore<VELMOR_MAIN_FACTS_KINDS>;
extern template class facts::FactStore<VELMOR_SCREEN_SETTINGS_KINDS>;
extern template class facts::FactStore<VELMOR_NEXT_FLAGS_KINDS>;
extern template class facts::FactStore<VELMOR_HTML_SYMBOLS_KINDS>;
extern template class facts::FactStore<VELMOR_FIELD_SYNONYMS_KINDS>;
extern template class facts::FactStore<VELMOR_CHAR_PAIRS_KINDS>;
extern template class facts::FactStore<VELMOR_DB_CONFIG_KINDS>;
extern template class facts::FactStore<VELMOR_TEMPLATE_STORE_KINDS>;
}  // namespace velmor
