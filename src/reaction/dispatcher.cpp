// The dispatcher: the recording and search modes first, then statements,
// command sentences, orders and calls, rules and questions, in this order;
// the first alternative that accepts the sentence ends the reaction.
#include <functional>

#include "grammar/term_text.h"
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
      writer_(env.forms, values_) {}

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

void Reactor::react(int offset, std::string_view text, const sent& s) {
  if (!text.empty()) check_text_stamp();

  // ---- Recording and search modes ----
  if (s_.contains<block_flag1>([](const block_flag1& f) { return f.kind == "chapt"; }) && chk_chapt(s)) return;
  if (s_.contains<block_flag>([](const block_flag& f) { return f.label == "comp"; }) && chk_compile(s)) return;
  {
    std::vector<std::string> searched;
    s_.for_each<call_flag>([&](const call_flag& f) { return searched.push_back(f.label), false; });
    for (const std::string& name : searched)
      if (chk_sub(name, s)) return;
  }

  // ---- Statements ----
  if (ins_statem(s)) return;

  // ---- Commands ----
  if (const auto* c = s.get_if<sent::comm1>()) {
    const std::string& w = c->command;
    if (w == "call") {
      if (const std::string* name = first_quoted(c->tokens)) {
        const int end = offset + static_cast<int>(text.size());
        if (exe_call(end, state::upper_lower_r(*name))) return;
      }
    } else if (w == "variables") {
      if (const std::string* type = first_quoted(c->tokens)) {
        const toklist names(c->tokens.begin() + 1, c->tokens.end());
        put_proc_vars(dialogue::get_block_flag(s_), *type, names);
        return;
      }
    } else if (w == "behavior") {
      if (exe_behav(c->tokens)) {
        s_.add(edit_flag{});
        return;
      }
    } else if (w == "block") {
      if (exe_block1(c->tokens)) return;
    } else if (w == "end block") {
      if (exe_end_block1(c->tokens)) return;
    } else if (w == "run") {
      if (const std::string* name = first_quoted(c->tokens)) {
        run_chain(*name);
        return;
      }
    } else if (w == "contents") {
      if (const std::string* name = first_quoted(c->tokens)) {
        d_.open_ansstream();
        gen_contents(4, *name);
        d_.close_ansstream();
        write_line("OK.");
        return;
      }
    }
  }
  if (const auto* c = s.get_if<sent::comm2>()) {
    if (c->op == ":=" && c->operands.size() >= 2) {
      if (const auto* name = c->operands.front().get_if<sterm::s>()) {
        sel_assign(name->text, c->operands[1]);
        return;
      }
    }
  }
  if (const auto* c = s.get_if<sent::comm>()) {
    const std::string& w = c->command;
    const sent& arg = *c->argument;
    if (w == "start block") {
      if (exe_block(arg)) return;
    } else if (w == "end block") {
      if (exe_end_block(arg)) return;
    } else if (w == "write") {
      if (auto text = writer_.write_sent(arg)) {
        cond_write(*text);
        return;
      }
    } else if (w == "use chapter") {
      if (run_chapt(arg)) return;
    } else if (w == "remember") {
      if (auto term = conv::sent_list(arg)) {
        env_.kb.insert_kb(1, "general", *term, sterm::a{"true"});
        write_line(kAccepted);
        return;
      }
    } else if (w == "forget sentence") {
      if (const auto* rule = arg.get_if<sent::c>()) {
        auto head = conv::sent_list(grammar::cla_sent(rule->head));
        auto body = conv::body_list(rule->body);
        if (head && body) {
          write_line("Deleted " + std::to_string(forget_rules(*head, *body)) + ".");
          return;
        }
      }
    } else if (w == "forget") {
      if (auto term = conv::sent_list(arg)) {
        write_line("Deleted " + std::to_string(forget_facts(*term)) + ".");
        return;
      }
    }
  }

  // ---- Orders, calls and compounds ----
  const auto* simple = s.get_if<sent::s>();
  if (s.is<sent::fun>() || s.is<sent::pred>() || s.is<sent::b>() ||
      (simple != nullptr && simple->type->is<grammar::senttype::o>())) {
    write_reply(execution != nullptr ? execution->execute(d_, s) : std::string(kCannotExecute));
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
