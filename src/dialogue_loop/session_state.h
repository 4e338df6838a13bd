// The dialogue session's fact store (session_state): the text cursor, the
// chain cursor, the positions of cycles and subroutines, the flags that
// start, pause and stop a run, where answers go, the dialogue partner and
// the places of the dictionary and the knowledge base.
//
// Field types: a reference to a stored term is its number, a window its
// handle, a B+tree handle its id, a place, selector or symbol a
// facts::Symbol, a generic term a facts::Term. A flag that can be present
// several times is a fact kind of its own: count() tells how many.
#pragma once

#include <cstdint>
#include <string>

#include "platform_layer/facts/fact_kinds.h"
#include "platform_layer/facts/fact_store.h"
#include "platform_layer/facts/term.h"

namespace velmor::dialogue {

using facts::Symbol;
using Ref = std::uint32_t;
using WinHandle = std::uint64_t;
using BtHandle = std::uint32_t;

VELMOR_FACT2(an, int, code, int, form_no);
VELMOR_FLAG(formflag);
VELMOR_FLAG(keyrep);
VELMOR_FACT1(curr_ref, Ref, ref);
VELMOR_FACT1(pos, int, offset);
VELMOR_FACT1(cpos, Ref, ref);
VELMOR_FLAG(first_cpos);
VELMOR_FACT2(cycle_pos, std::string, label, int, offset);
VELMOR_FACT2(end_cycle_pos, std::string, label, int, offset);
VELMOR_FACT2(cycle_cpos, std::string, label, Ref, ref);
VELMOR_FACT2(end_cycle_cpos, std::string, label, Ref, ref);
VELMOR_FACT2(sub_pos, std::string, label, int, offset);
VELMOR_FACT2(sub_cpos, std::string, label, Ref, ref);
VELMOR_FACT2(ret_sub_pos, std::string, label, int, offset);
VELMOR_FACT2(ret_sub_cpos, std::string, label, Ref, ref);
VELMOR_FACT1(wait_t, unsigned, hundredths);
VELMOR_FLAG(wait_flag1);
VELMOR_FLAG(wait_click_flag);
VELMOR_FLAG(trace_flag);
VELMOR_FACT1(dlg_continue_flag, WinHandle, win);
VELMOR_FLAG(edit_flag);
VELMOR_FLAG(stop_flag);
VELMOR_FLAG(pause_flag);
VELMOR_FLAG(noexit_flag);
VELMOR_FLAG(add_flag);
VELMOR_FLAG(answer_flag);
VELMOR_FLAG(beep_flag);
VELMOR_FLAG(object_flag);
VELMOR_FLAG(remem_forec_flag);
VELMOR_FLAG(unify_tense_flag);
VELMOR_FLAG(not_shift_pos_flag);
VELMOR_FLAG(not_shift_cpos_flag);
VELMOR_FACT1(end_cycle_flag, std::string, label);
VELMOR_FLAG(next_cycle_flag);
VELMOR_FACT1(if_flag, std::string, level);
VELMOR_FACT1(end_if_flag, std::string, level);
VELMOR_FACT1(call_flag, std::string, label);
VELMOR_FACT1(block_flag, std::string, label);
VELMOR_FACT2(block_flag1, std::string, kind, std::string, label);
VELMOR_FACT2(bkgr_flag, std::string, kind, std::string, id);
VELMOR_FLAG(find_solu_flag);
VELMOR_FLAG(probl_flag);
VELMOR_FLAG(run_chain_flag);
VELMOR_FLAG(tell_flag);
VELMOR_FLAG(mark_head_flag);
VELMOR_FLAG(break_flag);
VELMOR_FLAG(conscience_flag);
VELMOR_FLAG(got_consc_flag);
VELMOR_FLAG(modell_flag);
VELMOR_FLAG(write_q_flag);
VELMOR_FLAG(modal_do_flag);
VELMOR_FLAG(redraw_flag);
VELMOR_FLAG(del_first_key_flag);
VELMOR_FACT2(flag, int, kind, int, value);
VELMOR_FLAG(condrep_flag);
VELMOR_FACT1(write_to, std::string, dest);
VELMOR_FACT1(stream_type, Symbol, kind);
VELMOR_FACT1(inet_protocol, std::string, protocol);
VELMOR_FACT1(talk_to, std::string, partner);
VELMOR_FACT1(kb_section, Symbol, section);
VELMOR_FACT1(pr_sp, std::string, chain);
VELMOR_FACT2(work_chain, Symbol, section, std::string, chain);
VELMOR_FACT1(bcktrck_ch_ptr, Ref, ref);
VELMOR_FACT1(bcktrck_ch_ptr1, int, count);
VELMOR_FACT1(cur_dir, std::string, folder);
VELMOR_FACT2(dic_dir, std::string, folder, Symbol, place);
VELMOR_FACT3(kb_name, Symbol, db, std::string, file, Symbol, place);
VELMOR_FACT2(ind_name, BtHandle, bt, std::string, label);
VELMOR_FACT1(err_pos, int, offset);
VELMOR_FACT3(proc_var, std::string, block, std::string, label, facts::Term, value);
VELMOR_FACT2(probl_id, std::string, problem, std::string, level);
VELMOR_FACT2(probl_id0, std::string, problem, std::string, level);
VELMOR_FACT1(cur_chain, std::string, label);
VELMOR_FACT2(chapt_w, std::string, label, BtHandle, bt);

// The store, its kinds in the order of their declaration.
#define VELMOR_SESSION_FACTS_KINDS                                                                \
  dialogue::an, dialogue::formflag, dialogue::keyrep, dialogue::curr_ref, dialogue::pos,          \
  dialogue::cpos, dialogue::first_cpos, dialogue::cycle_pos, dialogue::end_cycle_pos,             \
  dialogue::cycle_cpos, dialogue::end_cycle_cpos, dialogue::sub_pos, dialogue::sub_cpos,          \
  dialogue::ret_sub_pos, dialogue::ret_sub_cpos, dialogue::wait_t, dialogue::wait_flag1,          \
  dialogue::wait_click_flag, dialogue::trace_flag, dialogue::dlg_continue_flag,                   \
  dialogue::edit_flag, dialogue::stop_flag, dialogue::pause_flag, dialogue::noexit_flag,          \
  dialogue::add_flag, dialogue::answer_flag, dialogue::beep_flag, dialogue::object_flag,          \
  dialogue::remem_forec_flag, dialogue::unify_tense_flag, dialogue::not_shift_pos_flag,           \
  dialogue::not_shift_cpos_flag, dialogue::end_cycle_flag, dialogue::next_cycle_flag,             \
  dialogue::if_flag, dialogue::end_if_flag, dialogue::call_flag, dialogue::block_flag,            \
  dialogue::block_flag1, dialogue::bkgr_flag, dialogue::find_solu_flag, dialogue::probl_flag,     \
  dialogue::run_chain_flag, dialogue::tell_flag, dialogue::mark_head_flag, dialogue::break_flag,  \
  dialogue::conscience_flag, dialogue::got_consc_flag, dialogue::modell_flag,                     \
  dialogue::write_q_flag, dialogue::modal_do_flag, dialogue::redraw_flag,                         \
  dialogue::del_first_key_flag, dialogue::flag, dialogue::condrep_flag, dialogue::write_to,       \
  dialogue::stream_type, dialogue::inet_protocol, dialogue::talk_to, dialogue::kb_section,        \
  dialogue::pr_sp, dialogue::work_chain, dialogue::bcktrck_ch_ptr, dialogue::bcktrck_ch_ptr1,     \
  dialogue::cur_dir, dialogue::dic_dir, dialogue::kb_name, dialogue::ind_name, dialogue::err_pos, \
  dialogue::proc_var, dialogue::probl_id, dialogue::probl_id0, dialogue::cur_chain,               \
  dialogue::chapt_w
using SessionFacts = facts::FactStore<VELMOR_SESSION_FACTS_KINDS>;

// The session store as it stands at program start: dic_dir("", in_memory)
// and nothing else.
class SessionState : public SessionFacts {
 public:
  SessionState() { add(dic_dir{"", Symbol("in_memory")}); }
};

// ---- Text cursor and block accessors ----

// The first pos, 0 when there is none.
int get_pos(const SessionFacts& s);
// With a not_shift_pos_flag: removes one and leaves pos. Otherwise replaces
// every pos by pos(get_pos + n).
void shift_pos1(SessionFacts& s, int n);
// The offset of the first cycle_pos / end_cycle_pos of `name`.
std::optional<int> get_cycle_pos(const SessionFacts& s, const std::string& name);
std::optional<int> get_end_cycle_pos(const SessionFacts& s, const std::string& name);
// The first err_pos (1-based), 0 when there is none.
int get_err_pos(const SessionFacts& s);
// The newest open block, "" when none is open.
std::string get_block_flag(const SessionFacts& s);
// Every open block, newest first, then "" ; `k` returns true to stop. True
// when `k` stopped the walk.
bool get_block_flags(const SessionFacts& s, FunctionRef<bool(const std::string&)> k);
// Opens the next if level: the first level + 1 when it is a number, else
// "1"; added at the front and returned.
std::string make_if_flag(SessionFacts& s);

}  // namespace velmor::dialogue

// The store's members are compiled once, in session_facts.cpp,
// session_facts_read.cpp and session_facts_write.cpp, not in every file that
// holds a session. (An explicit instantiation names the kinds in
// full, and stands outside velmor::dialogue, hence the kind list above.)
namespace velmor {
extern template class facts::FactStore<VELMOR_SESSION_FACTS_KINDS>;
}  // namespace velmor
