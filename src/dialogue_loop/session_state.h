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
VELMOR_FACT2(probl_id, std::string, id, std::string, chain);
VELMOR_FACT2(probl_id0, std::string, id, std::string, chain);
VELMOR_FACT1(cur_chain, std::string, label);
VELMOR_FACT2(chapt_w, std::string, label, BtHandle, bt);

// The store, its kinds in the order of their declaration.
using SessionFacts = facts::FactStore<
    an, formflag, keyrep, curr_ref, pos, cpos, first_cpos, cycle_pos, end_cycle_pos, cycle_cpos,
    end_cycle_cpos, sub_pos, sub_cpos, ret_sub_pos, ret_sub_cpos, wait_t, wait_flag1, wait_click_flag,
    trace_flag, dlg_continue_flag, edit_flag, stop_flag, pause_flag, noexit_flag, add_flag, answer_flag,
    beep_flag, object_flag, remem_forec_flag, unify_tense_flag, not_shift_pos_flag, not_shift_cpos_flag,
    end_cycle_flag, next_cycle_flag, if_flag, end_if_flag, call_flag, block_flag, block_flag1, bkgr_flag,
    find_solu_flag, probl_flag, run_chain_flag, tell_flag, mark_head_flag, break_flag, conscience_flag,
    got_consc_flag, modell_flag, write_q_flag, modal_do_flag, redraw_flag, del_first_key_flag, flag,
    condrep_flag, write_to, stream_type, inet_protocol, talk_to, kb_section, pr_sp, work_chain,
    bcktrck_ch_ptr, bcktrck_ch_ptr1, cur_dir, dic_dir, kb_name, ind_name, err_pos, proc_var, probl_id,
    probl_id0, cur_chain, chapt_w>;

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
