// The block commands: chapters, subroutines, statements and rules blocks
// and compile mode; the subroutine call and its search; recording into a
// chapter or a compiled chain.
#include <functional>
#include <string_view>

#include "grammar/parse.h"
#include "platform_layer/gui/main_window.h"
#include "program_state/text_utils.h"
#include "reaction/reaction_impl.h"
#include "term_conversion/conversion.h"

namespace velmor::reaction {

namespace {

using namespace dialogue;

const std::string kChapterKey = "         1";  // the integer 1 in ten places

// The block `name` opened as the newest one. A cycle opens its block again
// on every pass, when it is the newest already and nothing changes.
void push_block(SessionState& s, const std::string& name) {
  bool first = true;
  bool unchanged = false;
  s.for_each<block_flag>([&](const block_flag& f) {
    if (first) {
      first = false;
      unchanged = f.label == name;
      return !unchanged;
    }
    if (f.label == name) unchanged = false;
    return !unchanged;
  });
  if (unchanged) return;
  s.remove_all<block_flag>([&](const block_flag& f) { return f.label == name; });
  s.add_front(block_flag{name});
}

void pop_block(Reactor& r, const std::string& name) {
  r.vars_.remove_block(name);
  r.s_.remove_all<block_flag>([&](const block_flag& f) { return f.label == name; });
}

// A clause list whose first clause is the quoted word `keyword`.
bool starts_with_keyword(const sent& s, std::string_view keyword) {
  const grammar::clalist* cs = clause_list(s);
  return cs != nullptr && !cs->empty() && quoted_word(cs->front()) == keyword;
}

const std::string* second_quoted(const toklist& toks) {
  return toks.size() >= 2 ? quoted_token(toks[1]) : nullptr;
}

bool first_is(const toklist& toks, std::string_view keyword) {
  const std::string* k = toks.empty() ? nullptr : quoted_token(toks.front());
  return k != nullptr && *k == keyword;
}

std::string tree_name(const std::string& chapter) { return chapter + "_w"; }

}  // namespace

// ---- Names that a recording may take -------------------------------------------

namespace {

constexpr std::string_view kChapterKind = "chapter";
constexpr std::string_view kCompiledKind = "compiled";

}  // namespace

// A command that empties chain `name` for a recording of `kind` may do so
// only for a chain it made itself: the program's own chains, and chains of
// another kind that hold something (knowledge, another program, a chapter),
// are refused with a message and the run stops.
static bool may_record(Reactor& r, const std::string& name, std::string_view kind) {
  const bool taken = is_system_chain(name) ||
                     (!r.env_.kb.chain_empty(name) && r.env_.kb.chain_kind(name) != std::optional<std::string>(kind));
  if (!taken) return true;
  r.write_line("The chain \"" + name + "\" holds other knowledge: choose another name.");
  r.put_stop();
  return false;
}

// ---- Block commands ------------------------------------------------------------------

namespace {

// The head of a cycle's opening ("cycle"; name; start; step; conditions)
// or closing ("cycle"; name) sentence.
void read_cycle_head(const sent& arg, bool opening, Reactor::CycleHead& head) {
  head.opening = opening;
  const grammar::clalist* cs = clause_list(arg);
  if (cs == nullptr || cs->size() < (opening ? 4u : 2u)) return;
  const std::string* keyword = quoted_text((*cs)[0]);
  const std::string* name = quoted_text((*cs)[1]);
  if (keyword == nullptr || *keyword != "cycle" || (!opening && name == nullptr)) return;
  head.cycle = true;
  if (opening) {
    // An opening without a counter, a start or a step is refused: a cycle
    // with no start.
    const std::string* from = quoted_text((*cs)[2]);
    const std::string* step = quoted_text((*cs)[3]);
    if (name == nullptr || from == nullptr || step == nullptr || name->empty()) return;
    head.from = from;
    head.step = step;
  }
  head.name = state::lower_upper_r(*name);
  head.block = "cyc " + head.name;
  head.step_var = "@D" + head.name.substr(1);
}

}  // namespace

std::shared_ptr<const Reactor::CycleHead> Reactor::cycle_head(const sent& arg, bool opening) {
  const auto read = [&] {
    auto head = std::make_shared<CycleHead>();
    read_cycle_head(arg, opening, *head);
    return head;
  };
  if (!s_.contains<run_chain_flag>()) return read();
  auto at = s_.first<cpos>();
  if (!at) return read();
  RunElement& e = run_element(store_ref(at->ref));
  const auto* c = e.step && *e.step ? (*e.step)->get_if<sent::comm>() : nullptr;
  if (c == nullptr || &*c->argument != &arg) return read();
  if (!e.cycle || e.cycle->opening != opening) e.cycle = read();
  return e.cycle;
}

bool Reactor::exe_block(const sent& arg) {
  const grammar::clalist* cs = clause_list(arg);
  if (cs == nullptr) return false;
  if (cs->size() == 3 && quoted_word((*cs)[0]) == "chapter") {
    const auto name = quoted_word((*cs)[1]);
    if (!name) return false;
    d_.refuse_from_peer();
    if (!may_record(*this, *name, kChapterKind)) return true;
    // The link goes into the enclosing chapter, before this one's facts exist.
    if (auto outer = s_.first<block_flag1>([](const block_flag1& f) { return f.kind == "chapt"; }))
      env_.kb.insert_kb1(1, outer->label, sent::comm{"use chapter", grammar::cla_sent((*cs)[1])});
    s_.remove_all<cur_chain>([&](const cur_chain& c) { return c.label == *name; });
    s_.add_front(cur_chain{*name});
    s_.remove_all<block_flag1>([&](const block_flag1& f) { return f.kind == "chapt" && f.label == *name; });
    s_.add_front(block_flag1{"chapt", *name});
    env_.kb.del_chain(1, *name);
    const std::string tree = tree_name(*name);
    env_.kb.del_bt(tree);
    env_.kb.put_chapt_w(tree, env_.kb.create_chapter_tree(tree));
    env_.kb.set_chain_kind(*name, kChapterKind);
    show_recording();
    return chk_chapt(grammar::cla_sent((*cs)[2]));
  }
  // Held here: the element that keeps it may be read again under the
  // condition's proof.
  if (const std::shared_ptr<const CycleHead> kept = cycle_head(arg, true); kept->cycle) {
    const CycleHead& head = *kept;
    if (head.from == nullptr) return false;
    const std::string& v = head.name;
    if (s_.contains<run_chain_flag>()) {
      auto at = s_.first<cpos>();
      if (!at) return false;
      note_last(s_, cycle_cpos{v, at->ref});
    } else {
      s_.remove_all<cycle_pos>([&](const cycle_pos& p) { return p.label == v; });
      s_.add(cycle_pos{v, get_pos(s_)});
    }
    s_.remove_all<end_cycle_flag>([&](const end_cycle_flag& f) { return f.label == v; });
    const std::string& block = head.block;
    if (!put_cycle_var(block, v, *head.from, false) || !put_cycle_var(block, head.step_var, *head.step, true))
      return false;
    push_block(s_, block);
    return exe_cycle(v, std::span<const cla>(*cs).subspan(4));
  }
  if (!cs->empty() && quoted_word((*cs)[0]) == "if") {
    const std::string level = make_if_flag(s_);
    s_.remove_all<end_if_flag>([&](const end_if_flag& f) { return f.level == level; });
    push_block(s_, "if " + level);
    exe_if(level, std::span<const cla>(*cs).subspan(1));
    return true;
  }
  return false;
}

bool Reactor::exe_end_block(const sent& arg) {
  if (const std::shared_ptr<const CycleHead> kept = cycle_head(arg, false); kept->cycle) {
    // A cycle that can neither repeat nor finish is closed here.
    if (!exe_end_cycle(kept->name, kept->block, kept->step_var)) pop_block(*this, kept->block);
    return true;
  }
  const grammar::clalist* cs = clause_list(arg);
  if (cs != nullptr && cs->size() >= 2) {
    const std::string* keyword = quoted_text((*cs)[0]);
    const std::string* name = quoted_text((*cs)[1]);
    if (keyword != nullptr && *keyword == "chapter" && name != nullptr) {
      env_.kb.close_bt(tree_name(*name));
      s_.remove_all<cur_chain>([&](const cur_chain& c) { return c.label == *name; });
      s_.remove_all<block_flag1>([&](const block_flag1& f) { return f.kind == "chapt" && f.label == *name; });
      show_recording();
      return true;
    }
  }
  if (quoted_word(arg) == "if") {
    // The end of a skipped if takes its skip mark; the end of an if whose
    // condition held closes the newest level, so that its block name and
    // variables do not outlive it.
    std::string level;
    if (auto skipped = s_.first<end_if_flag>()) {
      s_.remove_first<end_if_flag>();
      level = skipped->level;
    } else if (auto top = s_.first<if_flag>()) {
      s_.remove_first<if_flag>();
      level = top->level;
    } else {
      return true;
    }
    pop_block(*this, "if " + level);
    return true;
  }
  // Any other argument (a misspelt keyword) is no end of a block: the
  // sentence has no reaction and the run stops there.
  return false;
}

bool Reactor::exe_block1(const toklist& toks) {
  const std::string* name = second_quoted(toks);
  if (name == nullptr) return false;
  // Statements, rules and compile blocks change where the knowledge that
  // follows goes, past the peer's own text.
  if (first_is(toks, "statements") || first_is(toks, "rules") || first_is(toks, "compile to")) d_.refuse_from_peer();
  if (first_is(toks, "subroutine")) {
    const std::string n = state::upper_lower_r(*name);
    s_.remove_all<call_flag>([&](const call_flag& f) { return f.label == n; });
    if (s_.contains<run_chain_flag>()) {
      auto at = s_.first<cpos>();
      if (!at) return false;
      s_.remove_all<sub_cpos>([&](const sub_cpos& p) { return p.label == n; });
      s_.add(sub_cpos{n, at->ref});
    } else {
      s_.remove_all<sub_pos>([&](const sub_pos& p) { return p.label == n; });
      s_.add(sub_pos{n, get_pos(s_)});
    }
    push_block(s_, "sub " + n);
    return true;
  }
  if (first_is(toks, "statements")) {
    env_.kb.set_kb_section(*name);
    push_block(s_, "stat");
    return true;
  }
  if (first_is(toks, "rules")) {
    s_.remove_all<work_chain>();
    s_.add(work_chain{Symbol("misc"), *name});
    push_block(s_, "rul");
    return true;
  }
  if (first_is(toks, "compile to")) {
    if (!may_record(*this, *name, kCompiledKind)) return true;
    // The compiled chain is held apart from the chains being run, so that
    // compiling inside a running chain does not change what it reads.
    compile_target_ = *name;
    push_block(s_, "comp");
    env_.kb.del_chain(1, *name);
    env_.kb.set_chain_kind(*name, kCompiledKind);
    show_recording();
    return true;
  }
  return false;
}

bool Reactor::exe_end_block1(const toklist& toks) {
  if (first_is(toks, "subroutine")) {
    const std::string* name = second_quoted(toks);
    if (name == nullptr) return false;
    const std::string n = state::upper_lower_r(*name);
    // Return places are a stack per name: a recursive call returns to the
    // place after itself, and the outer call after the outer one.
    bool back = false;
    if (s_.contains<run_chain_flag>()) {
      if (auto r = s_.first<ret_sub_cpos>([&](const ret_sub_cpos& p) { return p.label == n; })) {
        s_.remove_first<ret_sub_cpos>([&](const ret_sub_cpos& p) { return p.label == n; });
        chain_jump(store_ref(r->ref));
        back = true;
      }
    }
    if (!back) {
      auto r = s_.first<ret_sub_pos>([&](const ret_sub_pos& p) { return p.label == n; });
      if (!r) return false;
      s_.remove_first<ret_sub_pos>([&](const ret_sub_pos& p) { return p.label == n; });
      text_jump(r->offset);
    }
    pop_block(*this, "sub " + n);
    return true;
  }
  if (first_is(toks, "statements")) {
    env_.kb.set_kb_section(std::nullopt);
    pop_block(*this, "stat");
    return true;
  }
  if (first_is(toks, "rules")) {
    s_.remove_all<work_chain>();
    pop_block(*this, "rul");
    return true;
  }
  if (first_is(toks, "compile")) {
    compile_target_.reset();
    s_.remove_all<block_flag>([](const block_flag& f) { return f.label == "comp"; });
    show_recording();
    return true;
  }
  return false;
}

// ---- Subroutine calls ----------------------------------------------------------------

void Reactor::text_jump(int offset) {
  s_.remove_all<pos>();
  s_.add(pos{offset});
  s_.add(not_shift_pos_flag{});
}

bool Reactor::exe_call(int end_offset, const std::string& name) {
  const auto searched = [&](const call_flag& f) { return f.label == name; };
  if (s_.contains<run_chain_flag>()) {
    // The return place is the element after the call, when there is one.
    if (auto at = s_.first<cpos>()) {
      if (auto next = env_.kb.chain_next(store_ref(at->ref))) s_.add_front(ret_sub_cpos{name, session_ref(*next)});
    }
    s_.remove_all<call_flag>(searched);
    if (auto def = s_.first<sub_cpos>([&](const sub_cpos& p) { return p.label == name; })) {
      chain_jump(store_ref(def->ref));
      return true;
    }
    if (run_chains_.empty()) return false;
    auto first = env_.kb.chain_first(run_chains_.back());
    if (!first) return false;
    chain_jump(*first);
    s_.add(call_flag{name});
    return true;
  }
  shift_pos1(s_, end_offset);
  s_.add_front(ret_sub_pos{name, get_pos(s_)});
  s_.remove_all<call_flag>(searched);
  if (auto def = s_.first<sub_pos>([&](const sub_pos& p) { return p.label == name; })) {
    text_jump(def->offset);
    return true;
  }
  s_.remove_all<pos>();
  s_.add(pos{0});
  s_.add(call_flag{name});
  s_.add(not_shift_pos_flag{});
  return true;
}

bool Reactor::chk_sub(const std::string& name, const sent& s) {
  const auto* c = s.get_if<sent::comm1>();
  if (c != nullptr && c->command == "block" && first_is(c->tokens, "subroutine")) {
    const std::string* n = second_quoted(c->tokens);
    if (n != nullptr && state::upper_lower_r(*n) == name) return false;
  }
  return true;
}

// ---- Recording -------------------------------------------------------------------------

bool Reactor::chk_compile(const sent& s) {
  if (!compile_target_) return false;
  const std::string& chain = *compile_target_;
  if (const auto* x = s.get_if<sent::s>(); x != nullptr && x->type->is<grammar::senttype::s>()) {
    if (auto term = conv::sent_list(with_mood_n(*x))) env_.kb.insert_kb(1, chain, *term, sterm::a{"true"});
    return true;
  }
  if (const auto* c = s.get_if<sent::comm1>();
      c != nullptr && c->command == "end block" && first_is(c->tokens, "compile"))
    return false;
  if (is_order(s) || s.is<sent::fun>() || s.is<sent::comm>() || s.is<sent::comm1>() || s.is<sent::comm2>() ||
      s.is<sent::c>())
    env_.kb.insert_kb1(1, chain, s);
  // Questions, clause lists, logical expressions, predicate calls and the
  // empty sentence are dropped.
  return true;
}

bool Reactor::chk_chapt(const sent& s) {
  auto chapter = s_.first<block_flag1>([](const block_flag1& f) { return f.kind == "chapt"; });
  if (!chapter) return false;
  const std::string& chain = chapter->label;
  const auto keyed = [&](kb::Ref ref) {
    if (auto t = env_.kb.get_chapt_w(tree_name(chain))) env_.kb.chapter_key(*t, kChapterKey, ref);
  };
  if (is_order(s) || is_question(s)) {
    keyed(env_.kb.insert_kb1(1, chain, s));
    return true;
  }
  if (const auto* x = s.get_if<sent::s>(); x != nullptr && x->type->is<grammar::senttype::s>()) {
    if (auto term = conv::sent_list(with_mood_n(*x))) keyed(env_.kb.insert_kb(1, chain, *term, sterm::a{"true"}));
    return true;
  }
  if (const auto* c = s.get_if<sent::comm>()) {
    if ((c->command == "start block" || c->command == "end block") && starts_with_keyword(*c->argument, "chapter"))
      return false;
    if (c->command == "use chapter") env_.kb.insert_kb1(1, chain, s);
    return true;
  }
  if (s.is<sent::fun>()) env_.kb.insert_kb1(1, chain, s);
  // Rules, compounds, clause lists, predicate calls and other commands are
  // dropped.
  return true;
}

// ---- Modes across runs ---------------------------------------------------------------------

void Reactor::check_text_stamp() {
  if (text_checked_) return;
  text_checked_ = true;
  const bool peer = s_.contains<stream_type>([](const stream_type& t) { return t.kind.text == "inet"; });
  // Read where the facts hold it: the text may be long.
  const std::string* text = d_.dialogue_text(peer);
  const std::size_t stamp = std::hash<std::string_view>{}(text ? std::string_view(*text) : std::string_view());
  if (text_stamp_ == stamp) return;
  // Offsets into another text would land anywhere in this one.
  text_stamp_ = stamp;
  s_.remove_all<sub_pos>();
  s_.remove_all<ret_sub_pos>();
  s_.remove_all<cycle_pos>();
  s_.remove_all<end_cycle_pos>();
}

void Reactor::text_ended() {
  text_checked_ = false;
  std::vector<std::string> searched;
  s_.for_each<call_flag>([&](const call_flag& f) { return searched.push_back(f.label), false; });
  s_.remove_all<call_flag>();
  for (const std::string& name : searched) write_line("Subroutine not found: " + name + ".");
  // A skip still pending would swallow the next run's sentences.
  std::vector<std::string> cycles;
  s_.for_each<end_cycle_flag>([&](const end_cycle_flag& f) { return cycles.push_back(f.label), false; });
  s_.remove_all<end_cycle_flag>();
  for (const std::string& name : cycles) write_line("Cycle " + name + " not closed.");
  if (s_.remove_all<end_if_flag>() > 0) write_line("If-block not closed.");
}

void Reactor::clear_modes() {
  s_.for_each<block_flag1>([&](const block_flag1& f) {
    if (env_.kb.is_open()) env_.kb.close_bt(tree_name(f.label));
    return false;
  });
  s_.remove_all<block_flag1>();
  s_.remove_all<cur_chain>();
  s_.remove_all<ret_sub_pos>();
  s_.remove_all<work_chain>();
  s_.remove_all<if_flag>();
  s_.remove_all<next_cycle_flag>();
  compile_target_.reset();
  if (env_.kb.is_open()) env_.kb.set_kb_section(std::nullopt);
  end_open_problems();
  show_recording();
}

void Reactor::show_recording() {
  gui::MainWindow* w = d_.gui().mainWindow();
  if (w == nullptr) return;
  std::string text;
  if (auto c = s_.first<block_flag1>([](const block_flag1& f) { return f.kind == "chapt"; }))
    text = "Recording chapter \"" + c->label + "\"";
  if (compile_target_) text += (text.empty() ? "" : "; ") + std::string("Compiling to \"") + *compile_target_ + "\"";
  w->setHelpText(text);
}

}  // namespace velmor::reaction
