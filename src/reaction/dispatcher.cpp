// The dispatcher: the recording and search modes first, then statements,
// command sentences, orders and calls, rules and questions, in this order;
// the first alternative that accepts the sentence ends the reaction.
#include <functional>

#include "grammar/parse.h"
#include "grammar/term_text.h"
#include "knowledge_base/forget.h"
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
      s_(env.dialogue.session),
      env_(env),
      values_(env.dialogue.session),
      writer_(env.forms, values_),
      engine_(heap_, env.kb, env.semantics, env.state.output, host_, env.builtins) {
  // A word whose index numbers ran out stops the running dialogue.
  env.kb.on_index_overflow = [this] { s_.add(dialogue::break_flag{}); };
}

Reactor::~Reactor() { env_.kb.on_index_overflow = nullptr; }

std::string Reactor::execute(const sent& s) {
  return execution != nullptr ? execution->execute(d_, s) : std::string(kCannotExecute);
}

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

  // ---- Recording and search modes ----
  if (s_.contains<block_flag1>([](const block_flag1& f) { return f.kind == "chapt"; }) && chk_chapt(s)) return;
  if (s_.contains<block_flag>([](const block_flag& f) { return f.label == "comp"; }) && chk_compile(s)) return;
  {
    // The skip to the end of a finished cycle, oldest first; the search for
    // a called subroutine; the skip of a false if-block, newest first.
    std::vector<std::string> names;
    s_.for_each<dialogue::end_cycle_flag>([&](const dialogue::end_cycle_flag& f) { return names.push_back(f.label), false; });
    for (const std::string& name : names)
      if (chk_end_cycle(name, s)) return;
    names.clear();
    s_.for_each<call_flag>([&](const call_flag& f) { return names.push_back(f.label), false; });
    for (const std::string& name : names)
      if (chk_sub(name, s)) return;
    names.clear();
    s_.for_each<dialogue::end_if_flag>([&](const dialogue::end_if_flag& f) { return names.push_back(f.level), false; });
    if (!names.empty() && chk_end_if(names.front(), s)) return;
  }

  // ---- Statements ----
  // While a problem is open its sentences go to its space; one that it
  // does not take is no statement to store elsewhere.
  if (auto in_problem = ins_probl(s)) {
    if (*in_problem) return;
  } else if (ins_statem(s)) {
    return;
  }

  // ---- Commands ----
  // Each command is traced once its form is known: `action` does the work
  // and gives the confirmation to write after the "Success: " line ("" for
  // none), or nothing when it failed and the later alternatives are tried.
  using Outcome = std::optional<std::string>;
  const auto traced = [&](auto&& action) {
    const std::string t = trace_comm(s);
    const Outcome done = action();
    if (!done) return false;
    trace_comm1(t);
    if (!done->empty()) write_line(*done);
    return true;
  };
  const Outcome ok = std::string();
  if (const auto* c = s.get_if<sent::comm1>()) {
    const std::string& w = c->command;
    const std::string* first = first_quoted(c->tokens);
    if (w == "call" && first != nullptr) {
      const int end = offset + static_cast<int>(text.size());
      if (traced([&] { return exe_call(end, state::upper_lower_r(*first)) ? ok : Outcome(); })) return;
    } else if (w == "variables" && first != nullptr) {
      const toklist names(c->tokens.begin() + 1, c->tokens.end());
      if (traced([&] { return put_proc_vars(dialogue::get_block_flag(s_), *first, names) ? ok : Outcome(); }))
        return;
    } else if (w == "behavior") {
      if (traced([&] { return exe_behav(c->tokens) ? (s_.add(edit_flag{}), ok) : Outcome(); })) return;
    } else if (w == "block") {
      if (traced([&] { return exe_block1(c->tokens) ? ok : Outcome(); })) return;
    } else if (w == "end block") {
      if (traced([&] { return exe_end_block1(c->tokens) ? ok : Outcome(); })) return;
    } else if (w == "run" && first != nullptr) {
      traced([&] { return run_chain(*first), ok; });
      return;
    } else if (w == "forecast" && forecasting != nullptr) {
      // The reply is written on a new line, also when it is empty.
      std::optional<std::string> reply;
      if (traced([&] { return (reply = forecasting->sel_forec_args(d_, c->tokens)) ? ok : Outcome(); })) {
        write_line(*reply);
        return;
      }
    } else if (w == "contents") {
      const bool done = traced([&]() -> Outcome {
        if (first == nullptr) return std::nullopt;
        comm_contents(*first);
        return std::string("OK.");
      });
      if (done) return;
    }
  }
  if (const auto* c = s.get_if<sent::comm2>()) {
    const auto* name = c->op == ":=" && c->operands.size() >= 2 ? c->operands.front().get_if<sterm::s>() : nullptr;
    if (name != nullptr) {
      traced([&] { return sel_assign(name->text, c->operands[1]), ok; });
      return;
    }
  }
  if (const auto* c = s.get_if<sent::comm>()) {
    const std::string& w = c->command;
    const sent& arg = *c->argument;
    bool done = false;
    if (w == "start block") {
      done = traced([&] { return exe_block(arg) ? ok : Outcome(); });
    } else if (w == "end block") {
      done = traced([&] { return exe_end_block(arg) ? ok : Outcome(); });
    } else if (w == "write") {
      done = traced([&] { return comm_write(arg) ? ok : Outcome(); });
    } else if (w == "solve problem") {
      const std::string level = get_bkgr_id();
      done = traced([&] { return exe_solve(arg, level) ? ok : Outcome(); });
    } else if (w == "end problem") {
      done = traced([&] { return exe_end_probl(arg) ? ok : Outcome(); });
    } else if (w == "forecast" && forecasting != nullptr) {
      std::string reply;
      done = traced([&] { return reply = forecasting->forecast(d_), ok; });
      write_line(reply);
    } else if (w == "use chapter") {
      done = traced([&] { return run_chapt(arg) ? ok : Outcome(); });
    } else if (w == "remember") {
      done = traced([&]() -> Outcome {
        auto term = conv::sent_list(arg);
        if (!term) return std::nullopt;
        return comm_remember(*term);
      });
    } else if (w == "forget sentence") {
      done = traced([&]() -> Outcome {
        const auto* rule = arg.get_if<sent::c>();
        if (rule == nullptr) return std::nullopt;
        auto head = conv::sent_list(grammar::cla_sent(rule->head));
        auto body = conv::body_list(rule->body);
        if (!head || !body) return std::nullopt;
        if (has_variable(*head) || has_variable(*body)) d_.refuse_from_peer();
        return kb::deleted_text(kb::forget_rules(engine_, *head, *body));
      });
    } else if (w == "forget") {
      done = traced([&]() -> Outcome {
        auto term = conv::sent_list(arg);
        if (!term) return std::nullopt;
        return comm_forget(*term);
      });
    }
    if (done) return;
  }

  // ---- Orders, calls and compounds ----
  const auto* simple = s.get_if<sent::s>();
  if (s.is<sent::fun>() || s.is<sent::pred>() || s.is<sent::b>() ||
      (simple != nullptr && simple->type->is<grammar::senttype::o>())) {
    write_reply(execute(s));
    return;
  }

  // ---- Rules ----
  if (const auto* rule = s.get_if<sent::c>()) {
    auto head = conv::sent_list(grammar::cla_sent(rule->head));
    auto body = conv::body_list(rule->body);
    if (head && body) {
      env_.kb.insert_kb(1, rule_chain(), *head, *body);
      write_line(kRuleAccepted);
      return;
    }
  }

  // ---- Questions ----
  if (auto first = conv::first_sent(s)) {
    const auto* fs = first->get_if<sent::s>();
    const auto* q = fs != nullptr ? fs->type->get_if<grammar::senttype::q>() : nullptr;
    if (q != nullptr) {
      if (q->kind == "g") {
        const bool yes = questions != nullptr && questions->query_kb(d_, s);
        d_.clear_txt();
        write_line(yes ? kYes : kNo);
        d_.chk_write_inet(yes ? "#msg(\"Yes\")" : "#msg(\"No\")");
        return;
      }
      if (auto np = know_about_np(s); np && questions != nullptr) {
        d_.open_ansstream();
        questions->know_about(d_, *np);
        d_.close_ansstream();
        if (auto collected = d_.stream_str()) {
          if (s_.contains<dialogue::stream_type>(
                  [](const dialogue::stream_type& t) { return t.kind.text == "ansfile"; })) {
            if (gui::Window* a = d_.answer_window(); a != nullptr && a->editor() != nullptr)
              a->editor()->setText("");
            d_.add_txt(*collected);
          }
        }
        return;
      }
      if (questions != nullptr && questions->query_kb(d_, s)) return;
      d_.clear_txt();
      write_line(kDontKnow);
      return;
    }
  }

  // ---- No reaction ----
  write_line(kNoReaction);
  s_.add(stop_flag{});
  s_.add(edit_flag{});
}

}  // namespace velmor::reaction
