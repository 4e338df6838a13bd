// The dispatcher: the recording and search modes first, then statements,
// command sentences, orders and calls, rules and questions, in this order;
// the first alternative that accepts the sentence ends the reaction.
#include "grammar/parse.h"
#include "grammar/term_text.h"
#include "knowledge_base/forget.h"
#include "platform_layer/core/dispatch.h"
#include "program_state/text_utils.h"
#include "platform_layer/core/runtime_error.h"
#include "reaction/reaction_impl.h"
#include "term_conversion/conversion.h"
#include "term_conversion/pickers.h"

namespace velmor::reaction {

namespace {

using dialogue::block_flag;
using dialogue::block_flag1;
using dialogue::call_flag;
using dialogue::edit_flag;
using dialogue::stop_flag;

const std::string* first_quoted(const toklist& toks) {
  return toks.empty() ? nullptr : quoted_token(toks.front());
}

// "What do you know about X?": a do-question whose subject is the one word
// "you" and whose one verb phrase has the verb "know" and exactly one
// indirect object, "about" with a noun-phrase list. The first noun phrase
// of that list.
std::optional<grammar::nounp1> know_about_np(const sent& s) {
  const auto* x = s.get_if<sent::s>();
  if (x == nullptr) return std::nullopt;
  const auto* t = x->type->get_if<grammar::senttype::q>();
  if (t == nullptr || t->kind != "do") return std::nullopt;
  int subjects = 0;
  bool you = false;
  conv::get_subjnounp(s, [&](const grammar::nounp1& np) {
    ++subjects;
    const grammar::words1* w = conv::get_noun_(np);
    const auto* ww = w != nullptr ? w->get_if<grammar::words1::w>() : nullptr;
    you = ww != nullptr && ww->base == "you";
    return false;
  });
  if (subjects != 1 || !you) return std::nullopt;
  int phrases = 0;
  std::optional<grammar::nounp1> found;
  conv::get_predp1(s, [&](const grammar::verbp1& vp) {
    ++phrases;
    const grammar::words1* verb = conv::get_pred_(vp);
    const auto* vw = verb != nullptr ? verb->get_if<grammar::words1::w>() : nullptr;
    if (vw == nullptr || vw->base != "know") return false;
    const grammar::indirobj* io = conv::get_indirobj_(vp);
    const auto* i = io != nullptr ? io->get_if<grammar::indirobj::i>() : nullptr;
    if (i == nullptr || i->chain.links.size() != 1) return false;
    const auto* p = i->chain.links.front().elem->get_if<grammar::prepp1::p>();
    if (p == nullptr || p->prep != "about") return false;
    const auto* n = p->np->get_if<grammar::nounp::n>();
    if (n != nullptr && !n->chain.links.empty()) found = *n->chain.links.front().elem;
    return false;
  });
  if (phrases != 1) return std::nullopt;
  return found;
}

}  // namespace

Reactor::Reactor(ReactionEnv env)
    : d_(env.dialogue),
      s_(env.dialogue.session()),
      env_(env),
      writer_(env.forms, values_),
      engine_(heap_, env.kb, env.semantics, env.state.output, host_, env.builtins) {
  // A word whose index numbers ran out stops the running dialogue.
  env.kb.on_index_overflow = [this] { s_.add(dialogue::break_flag{}); };
}

Reactor::~Reactor() { env_.kb.on_index_overflow = nullptr; }

std::string Reactor::execute(const sent& s) { return execution->execute(d_, s); }

std::string Reactor::english(const sent& s) { return writer_.write_sent(s).value_or(std::string()); }

void Reactor::write_reply(const std::string& reply) {
  if (!reply.empty()) write_line(reply);
}

void Reactor::put_stop() {
  if (s_.contains<dialogue::run_chain_flag>() || s_.contains<dialogue::tell_flag>()) {
    s_.add(stop_flag{});
  } else {
    s_.add(edit_flag{});
  }
}

std::string Reactor::trace_comm(const sent& s) {
  if (!s_.contains<dialogue::trace_flag>()) return std::string();
  const std::string text = writer_.sentence_text(s);
  // Commands are traced outside the answering steps, so the current output
  // is the message window.
  write_line("Try: " + text);
  wait_click();
  return text;
}

void Reactor::trace_comm1(const std::string& text) {
  if (!s_.contains<dialogue::trace_flag>()) return;
  write_line("Success: " + text);
  d_.dlg_continue_Create1();
}

// ---- The steps of the reaction ----

namespace {

// The sentence being reacted to: where it starts in the text it was read
// from, its text and its term.
struct Sentence {
  int offset;
  std::string_view text;
  const sent& s;
};

// What a command sentence's action gives: nothing when the form does not
// apply after all (the later alternatives are tried); else the
// confirmation to write after the trace's "Success: " line, "" for none.
using Outcome = std::optional<std::string>;

Outcome succeeded(bool ok) { return ok ? Outcome(std::string()) : std::nullopt; }

// A command is traced once its form is known: "Try: " before `action`,
// "Success: " after it when it succeeded; then its confirmation. Whether
// the action succeeded.
template <class Action>
bool traced(Reactor& r, const sent& s, Action&& action) {
  const std::string t = r.trace_comm(s);
  const Outcome done = action();
  if (!done) return false;
  r.trace_comm1(t);
  if (!done->empty()) r.write_line(*done);
  return true;
}

// ---- Recording and search modes ----

// The labels of the flags of kind F, in the session's order.
template <class F, class Label>
std::vector<std::string> labels(const SessionState& s, Label F::*label) {
  std::vector<std::string> names;
  s.for_each<F>([&](const F& f) { return names.push_back(f.*label), false; });
  return names;
}

bool modes(Reactor& r, const Sentence& x) {
  SessionState& s = r.s_;
  if (s.contains<block_flag1>([](const block_flag1& f) { return f.kind == "chapt"; }) && r.chk_chapt(x.s)) return true;
  if (s.contains<block_flag>([](const block_flag& f) { return f.label == "comp"; }) && r.chk_compile(x.s)) return true;
  // The skip to the end of a finished cycle, oldest first; the search for
  // a called subroutine; the skip of a false if-block, newest first.
  if (s.contains<dialogue::end_cycle_flag>()) {
    for (const std::string& name : labels(s, &dialogue::end_cycle_flag::label))
      if (r.chk_end_cycle(name, x.s)) return true;
  }
  if (s.contains<call_flag>()) {
    for (const std::string& name : labels(s, &call_flag::label))
      if (r.chk_sub(name, x.s)) return true;
  }
  auto level = s.first<dialogue::end_if_flag>();
  return level && r.chk_end_if(level->level, x.s);
}

// ---- Statements ----

bool statements(Reactor& r, const Sentence& x) {
  // While a problem is open its sentences go to its space; one that it
  // does not take is no statement to store elsewhere.
  if (auto in_problem = r.ins_probl(x.s)) return *in_problem;
  return r.ins_statem(x.s);
}

// ---- Command sentences ----

// The commands whose argument is their raw tokens (comm1).
using TokensCommand = bool (*)(Reactor&, const Sentence&, const sent::comm1&);

bool call(Reactor& r, const Sentence& x, const sent::comm1& c) {
  const std::string* name = first_quoted(c.tokens);
  if (name == nullptr) return false;
  const int end = x.offset + static_cast<int>(x.text.size());
  return traced(r, x.s, [&] { return succeeded(r.exe_call(end, state::upper_lower_r(*name))); });
}

bool variables(Reactor& r, const Sentence& x, const sent::comm1& c) {
  const std::string* type = first_quoted(c.tokens);
  if (type == nullptr) return false;
  const toklist names(c.tokens.begin() + 1, c.tokens.end());
  return traced(r, x.s, [&] { return succeeded(r.put_proc_vars(dialogue::get_block_flag(r.s_), *type, names)); });
}

bool behavior(Reactor& r, const Sentence& x, const sent::comm1& c) {
  return traced(r, x.s, [&] {
    if (!r.exe_behav(c.tokens)) return succeeded(false);
    r.s_.add(edit_flag{});
    return succeeded(true);
  });
}

bool block(Reactor& r, const Sentence& x, const sent::comm1& c) {
  return traced(r, x.s, [&] { return succeeded(r.exe_block1(c.tokens)); });
}

bool end_block(Reactor& r, const Sentence& x, const sent::comm1& c) {
  return traced(r, x.s, [&] { return succeeded(r.exe_end_block1(c.tokens)); });
}

bool run(Reactor& r, const Sentence& x, const sent::comm1& c) {
  const std::string* name = first_quoted(c.tokens);
  if (name == nullptr) return false;
  traced(r, x.s, [&] { return r.run_chain(*name), succeeded(true); });
  return true;
}

bool forecast_switch(Reactor& r, const Sentence& x, const sent::comm1& c) {
  std::optional<std::string> reply;
  if (!traced(r, x.s, [&] { return succeeded((reply = r.forecasting->sel_forec_args(r.d_, c.tokens)).has_value()); }))
    return false;
  // The reply is written on a new line, also when it is empty.
  r.write_line(*reply);
  return true;
}

bool contents(Reactor& r, const Sentence& x, const sent::comm1& c) {
  const std::string* chapter = first_quoted(c.tokens);
  return traced(r, x.s, [&]() -> Outcome {
    if (chapter == nullptr) return std::nullopt;
    r.comm_contents(*chapter);
    return std::string("OK.");
  });
}

constexpr core::Entry<std::string_view, TokensCommand> kTokensCommands[] = {
    {"call", call},   {"variables", variables},     {"behavior", behavior}, {"block", block},
    {"end block", end_block}, {"run", run}, {"forecast", forecast_switch}, {"contents", contents},
};
static_assert(core::keys_unique(kTokensCommands));

// The commands whose argument is a sentence (comm).
using SentenceCommand = bool (*)(Reactor&, const Sentence&, const sent&);

bool start_block(Reactor& r, const Sentence& x, const sent& arg) {
  return traced(r, x.s, [&] { return succeeded(r.exe_block(arg)); });
}

bool end_block_of(Reactor& r, const Sentence& x, const sent& arg) {
  return traced(r, x.s, [&] { return succeeded(r.exe_end_block(arg)); });
}

bool write(Reactor& r, const Sentence& x, const sent& arg) {
  return traced(r, x.s, [&] { return succeeded(r.comm_write(arg)); });
}

bool solve_problem(Reactor& r, const Sentence& x, const sent& arg) {
  const std::string level = r.get_bkgr_id();
  return traced(r, x.s, [&] { return succeeded(r.exe_solve(arg, level)); });
}

bool end_problem(Reactor& r, const Sentence& x, const sent& arg) {
  return traced(r, x.s, [&] { return succeeded(r.exe_end_probl(arg)); });
}

bool forecast_step(Reactor& r, const Sentence& x, const sent&) {
  std::optional<std::string> reply;
  if (!traced(r, x.s, [&] { return succeeded((reply = r.forecasting->forecast(r.d_)).has_value()); })) return false;
  // The reply is written on a new line, also when it is empty.
  r.write_line(*reply);
  return true;
}

bool use_chapter(Reactor& r, const Sentence& x, const sent& arg) {
  return traced(r, x.s, [&] { return succeeded(r.run_chapt(arg)); });
}

bool remember(Reactor& r, const Sentence& x, const sent& arg) {
  return traced(r, x.s, [&]() -> Outcome {
    auto term = conv::sent_list(arg);
    if (!term) return std::nullopt;
    return r.comm_remember(*term);
  });
}

bool forget_sentence(Reactor& r, const Sentence& x, const sent& arg) {
  return traced(r, x.s, [&]() -> Outcome {
    const auto* rule = arg.get_if<sent::c>();
    if (rule == nullptr) return std::nullopt;
    auto head = conv::sent_list(grammar::cla_sent(rule->head));
    auto body = conv::body_list(rule->body);
    if (!head || !body) return std::nullopt;
    if (has_variable(*head) || has_variable(*body)) r.d_.refuse_from_peer();
    return kb::deleted_text(kb::forget_rules(r.engine_, *head, *body));
  });
}

bool forget(Reactor& r, const Sentence& x, const sent& arg) {
  return traced(r, x.s, [&]() -> Outcome {
    auto term = conv::sent_list(arg);
    if (!term) return std::nullopt;
    return r.comm_forget(*term);
  });
}

constexpr core::Entry<std::string_view, SentenceCommand> kSentenceCommands[] = {
    {"start block", start_block},     {"end block", end_block_of}, {"write", write},
    {"solve problem", solve_problem}, {"end problem", end_problem}, {"forecast", forecast_step},
    {"use chapter", use_chapter},     {"remember", remember},       {"forget sentence", forget_sentence},
    {"forget", forget},
};
static_assert(core::keys_unique(kSentenceCommands));

// The assignment ":=" of a value to a variable (comm2).
bool assignment(Reactor& r, const Sentence& x, const sent::comm2& c) {
  const auto* name = c.op == ":=" && c.operands.size() >= 2 ? c.operands.front().get_if<sterm::s>() : nullptr;
  if (name == nullptr) return false;
  traced(r, x.s, [&] { return r.sel_assign(name->text, c.operands[1]), succeeded(true); });
  return true;
}

bool commands(Reactor& r, const Sentence& x) {
  if (const auto* c = x.s.get_if<sent::comm1>()) {
    const TokensCommand command = core::find_handler(kTokensCommands, c->command);
    return command != nullptr && command(r, x, *c);
  }
  if (const auto* c = x.s.get_if<sent::comm2>()) return assignment(r, x, *c);
  if (const auto* c = x.s.get_if<sent::comm>()) {
    const SentenceCommand command = core::find_handler(kSentenceCommands, c->command);
    return command != nullptr && command(r, x, *c->argument);
  }
  return false;
}

// ---- Orders, calls and compounds ----

bool orders(Reactor& r, const Sentence& x) {
  const auto* simple = x.s.get_if<sent::s>();
  if (!x.s.is<sent::fun>() && !x.s.is<sent::pred>() && !x.s.is<sent::b>() &&
      (simple == nullptr || !simple->type->is<grammar::senttype::o>()))
    return false;
  r.write_reply(r.execute(x.s));
  return true;
}

// ---- Rules ----

bool rules(Reactor& r, const Sentence& x) {
  const auto* rule = x.s.get_if<sent::c>();
  if (rule == nullptr) return false;
  auto head = conv::sent_list(grammar::cla_sent(rule->head));
  auto body = conv::body_list(rule->body);
  if (!head || !body) return false;
  r.env_.kb.insert_kb(1, r.rule_chain(), *head, *body);
  r.write_line(kRuleAccepted);
  return true;
}

// ---- Questions ----

// A yes/no question: " Yes." or " No.", also to the peer.
void yes_no_question(Reactor& r, const sent& s) {
  const bool yes = r.questions->query_kb(r.d_, s);
  r.d_.clear_txt();
  r.write_line(yes ? kYes : kNo);
  r.d_.chk_write_inet(yes ? "#msg(\"Yes\")" : "#msg(\"No\")");
}

// "What do you know about X?": what is known, through the answer stream;
// when answers go to the answer file, the answer window shows them alone.
void know_about(Reactor& r, const grammar::nounp1& np) {
  r.d_.open_ansstream();
  r.questions->know_about(r.d_, np);
  r.d_.close_ansstream();
  auto collected = r.d_.stream_str();
  if (!collected ||
      !r.s_.contains<dialogue::stream_type>([](const dialogue::stream_type& t) { return t.kind.text == "ansfile"; }))
    return;
  if (gui::Window* a = r.d_.answer_window(); a != nullptr && a->editor() != nullptr) a->editor()->setText("");
  r.d_.add_txt(*collected);
}

bool questions(Reactor& r, const Sentence& x) {
  auto first = conv::first_sent(x.s);
  const auto* fs = first ? first->get_if<sent::s>() : nullptr;
  const auto* q = fs != nullptr ? fs->type->get_if<grammar::senttype::q>() : nullptr;
  if (q == nullptr) return false;
  if (q->kind == "g") {
    yes_no_question(r, x.s);
  } else if (auto np = know_about_np(x.s)) {
    know_about(r, *np);
  } else if (!r.questions->query_kb(r.d_, x.s)) {
    r.d_.clear_txt();
    r.write_line(kDontKnow);
  }
  return true;
}

// ---- No reaction ----

void no_reaction(Reactor& r) {
  r.write_line(kNoReaction);
  r.s_.add(stop_flag{});
  r.s_.add(edit_flag{});
}

// The reaction's steps in the order they are tried; the first that takes
// the sentence ends it.
using Step = bool (*)(Reactor&, const Sentence&);
constexpr Step kSteps[] = {modes, statements, commands, orders, rules, questions};

}  // namespace

void Reactor::react(int offset, std::string_view text, const sent& s) {
  // A typed sentence's proofs give back the memory they took, also when
  // they end by an error or Break: the engine terms made while it was
  // handled go with it (a sentence run inside another, as a chain's step,
  // leaves its terms to the outer one).
  struct GiveBack {
    kb::Heap& heap;
    int& depth;
    kb::Heap::Mark mark;
    GiveBack(kb::Heap& h, int& d) : heap(h), depth(d), mark(h.mark()) { ++depth; }
    ~GiveBack() {
      if (--depth > 0) return;
      heap.release(mark);
      heap.shrink();
    }
  } give_back{heap_, react_depth_};
  if (auto limit = env_.state.screen_settings.first<state::proof_memory>(); limit && limit->mebibytes > 0) {
    engine_.memory_limit = std::size_t(limit->mebibytes) << 20;
  } else {
    engine_.memory_limit = kb::kProofMemoryLimit;
  }
  if (!text.empty()) check_text_stamp();
  const Sentence sentence{offset, text, s};
  for (Step step : kSteps)
    if (step(*this, sentence)) return;
  no_reaction(*this);
}

}  // namespace velmor::reaction
