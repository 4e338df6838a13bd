// The question driver (query_kb), the proof of a question (proc_unif) and
// the full and short answers of wh-questions.
#include <memory>
#include <utility>

#include "grammar/question_vars.h"
#include "question_answering/answering_impl.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/core/runtime_error.h"
#include "term_conversion/conversion.h"
#include "term_conversion/pickers.h"

namespace velmor::qa {

using dialogue::answer_flag;
using grammar::sent;
using grammar::senttype;
using grammar::sterm;
using kb::binding_list;
using kb::Form;
using kb::Heap;
using kb::term;

bool short_answers(const dialogue::SessionState& s) {
  return s.contains<dialogue::flag>([](const dialogue::flag& f) { return f.kind == 1 && f.value == 1; });
}

bool each_entry(Heap& h, binding_list env, FunctionRef<bool(std::string_view name, term value)> k) {
  for (term entry : h.elements(env).items) {
    const term e = h.deref(entry);
    if (!h.is_form(e, Form::entry_e)) continue;
    if (k(h.text_of(h.field(e, 0)), h.field(e, 1))) return true;
  }
  return false;
}

std::optional<sterm> stored_value(kb::Engine& e, term value) {
  kb::reset_vargenerator(e.heap());
  return e.to_stored(value, e.heap().fresh());
}

namespace {

// The short answer appended to `out`; false, with `out` as it was, when
// there is none.
bool short_reply(kb::Engine& e, english::EnglishWriter& w, const sent& question, const sent& answer,
                 binding_list env, std::string& out) {
  if (auto which = which_answer(e, w, question, answer, env)) {
    out += *which;
    return true;
  }
  // The short answer is the value of the asked part. The grammar names the
  // question's own variables without "@" (Whom, Many, Advm, ...), the user's
  // variables and the engine's begin with it: a question variable that
  // gives a sentence part is preferred to a user's variable met before it,
  // and the first entry that gives one is the answer otherwise.
  bool written = false;
  const auto first_part = [&](bool asked_only) {
    return each_entry(e.heap(), env, [&](std::string_view name, term value) {
      if (asked_only && name.starts_with('@')) return false;
      auto g = stored_value(e, value);
      if (!g) return false;
      auto part = conv::term_list(*g);
      if (!part) return false;
      written = w.append_sentterm(*part, out);
      return true;
    });
  };
  if (!first_part(true)) first_part(false);
  return written;
}

}  // namespace

void reply(dialogue::Dialogue& d, kb::Engine& e, english::EnglishWriter& w, const sent& question,
           const sent& answer, binding_list env, bool short_form, AnswerLine& line) {
  const conv::LastRead* reading = short_form ? nullptr : &line.reading;
  const sent* last = std::exchange(line.of, nullptr);
  // A full answer read right after the last one written, from it by new
  // texts of its places alone, is the last line with those texts written
  // anew where the writer can; any other answer is written whole.
  const bool again = reading != nullptr && last == &answer && reading->patched() &&
                     reading->readings() == line.read_as + 1 &&
                     w.rewrite_names(line.text, line.names, reading->assigned());
  // The names are noted where the next answer may be read from this one
  // by new texts alone.
  const bool noting = reading != nullptr && reading->may_patch();
  if (!again) {
    line.text.clear();
    const bool written = short_form ? short_reply(e, w, question, answer, env, line.text)
                         : noting   ? w.append_sent(answer, line.text, line.names)
                                    : w.append_sent(answer, line.text);
    if (!written) return;
    line.text.push_back('\n');
  }
  if (noting) {
    line.of = &answer;
    line.read_as = reading->readings();
  }
  d.write_stream(line.text);
  if (!d.session().contains<answer_flag>()) d.session().add(answer_flag{});
}

void write_empty_unless_answered(dialogue::Dialogue& d) {
  if (!d.session().contains<answer_flag>()) d.write_stream("\n");
}

kb::Proof goal_proof(kb::Engine& e, const QuestionGoal& qg, binding_list env) {
  if (!qg.root) return kb::Proof(e, qg.goal, env);
  return kb::Proof(e, kb::PRef{&qg.compiled, *qg.root, e.heap().fresh_block(qg.compiled.slot_count())}, env);
}

QuestionAnswering::QuestionAnswering(kb::Engine& engine, english::EnglishWriter& writer)
    : engine_(engine), writer_(writer) {}

QuestionAnswering::~QuestionAnswering() = default;

std::shared_ptr<const QuestionGoal> QuestionAnswering::asked_goal(const sent& s) {
  const auto* x = s.get_if<sent::s>();
  const auto* q = x != nullptr ? x->type->get_if<senttype::q>() : nullptr;
  if (q == nullptr) return nullptr;
  // The question asked again: the statement it asks about is the same.
  if (asked_ && asked_->kind == q->kind) {
    const auto& kept = asked_->statement.as<sent::s>();
    if (kept.subject == x->subject && kept.predicate == x->predicate) return asked_;
  }
  auto made = question_goal(*x, engine_.semantics());
  if (!made) return nullptr;
  auto goal = std::make_shared<QuestionGoal>(std::move(*made));
  goal->compiled = kb::Pattern(&engine_.knowledge_base().clauses().symbols());
  try {
    goal->root = goal->compiled.add(goal->goal);
  } catch (const core::LimitError&) {
    goal->root.reset();
  }
  if (!goal->reads_semantics) asked_ = goal;
  return goal;
}

bool QuestionAnswering::proc_unif(const sent& s, FunctionRef<bool(const sent&, binding_list)> k) {
  const auto parts = asked_goal(s);
  return proc_unif(s, parts.get(), k);
}

bool QuestionAnswering::proc_unif(const sent& s, const QuestionGoal* parts,
                                  FunctionRef<bool(const sent&, binding_list)> k, AnswerLine* line) {
  if (parts && parts->taken_apart) return prove_parts(*parts, k);
  std::optional<sterm> made;
  const bool compound = s.is<sent::b>();
  if (const auto* b = s.get_if<sent::b>()) {
    // Each question clause is proved as the statement it asks about, as a
    // simple question is: the stored facts are statements, and a clause of
    // question type would match none of them. Other clauses keep their type.
    grammar::clalist clauses = b->clauses;
    for (grammar::cla& c : clauses) {
      const auto* x = c.get_if<grammar::cla::s>();
      if (x != nullptr && x->type->is<senttype::q>())
        c = grammar::cla{grammar::cla::s{x->subject, x->predicate, senttype{senttype::s{"n"}}}};
    }
    made = conv::body_list(clauses);
  } else if (const auto* x = s.get_if<sent::s>(); x != nullptr && !parts) {
    // The sentence is proved as the statement it asks about. A question
    // not taken apart has that goal from question_goal already.
    made = conv::sent_list(sent{sent::s{x->subject, x->predicate, senttype{senttype::s{"n"}}}});
  }
  const sterm* goal = parts ? &parts->goal : made ? &*made : nullptr;
  if (goal == nullptr) return false;
  Heap& h = engine_.heap();
  const Heap::Mark m = h.mark();
  bool accepted = false;
  {
    const binding_list env = h.fresh();
    kb::Proof proof = parts ? goal_proof(engine_, *parts, env) : kb::Proof(engine_, *goal, env);
    // Each answer is read into the one before it, keeping its nodes, and
    // the parts it has from the same nodes as that one as they stand.
    sent own_answer;
    conv::LastRead own;
    sent& answer = line != nullptr ? line->answer : own_answer;
    conv::LastRead& last = line != nullptr ? line->reading : own;
    while (proof.next()) {
      bool read = false;
      if (compound) {
        auto s = conv::csent_list(proof.out());
        if (s) {
          // Read apart from the one before: whatever was kept of it goes.
          answer = std::move(*s);
          last.forget();
        }
        read = s.has_value();
      } else {
        read = proof.out_sentence(answer, false, &last);
      }
      if (read && k(answer, env)) {
        accepted = true;
        break;
      }
    }
  }
  // Done with every term of the proof; what it committed stays.
  h.release(m);
  return accepted;
}

void QuestionAnswering::answer_lines(const sent& question, const QuestionGoal* parts,
                                     FunctionRef<bool(const sent&, binding_list, AnswerLine&)> reply) {
  std::unique_ptr<AnswerLine> line = line_ ? std::move(line_) : std::make_unique<AnswerLine>();
  proc_unif(
      question, parts, [&](const sent& answer, binding_list env) { return reply(answer, env, *line); }, line.get());
  line_ = std::move(line);
}

void QuestionAnswering::form_ans(dialogue::Dialogue& d, const sent& question, const QuestionGoal* parts) {
  d.session().remove_all<answer_flag>();
  const bool short_form = short_answers(d.session());
  answer_lines(question, parts, [&](const sent& answer, binding_list env, AnswerLine& line) {
    reply(d, engine_, writer_, question, answer, env, short_form, line);
    return false;
  });
  write_empty_unless_answered(d);
}

namespace {

// amtype_str: the adverbial type a how, when or where question asks for.
std::optional<std::string> amtype_str(std::string_view kind) {
  if (kind == "amm") return "m";
  if (kind == "amt") return "t";
  if (kind == "amp") return "p";
  return std::nullopt;
}

bool q_amount(std::string_view kind) { return kind == "sa" || kind == "doa" || kind == "ioa"; }

}  // namespace

bool QuestionAnswering::query_kb(dialogue::Dialogue& d, const sent& question) {
  const senttype* type = conv::get_senttype(question);
  const auto* q = type != nullptr ? type->get_if<senttype::q>() : nullptr;
  if (q != nullptr && q->kind == "g") {
    return proc_unif(question, [](const sent&, binding_list) { return true; });
  }
  // The question taken apart once, for the test below and for its proof.
  const std::shared_ptr<const QuestionGoal> asked = asked_goal(question);
  const QuestionGoal* parts = asked.get();
  // A question whose asked part stands only in negated parts (and is no
  // subject, which the stored facts give) has no answer to look for.
  if (parts && parts->taken_apart && parts->positives == 0 && !asks_subject(q->kind)) {
    d.clear_txt();
    return false;
  }
  if (d.session().contains<dialogue::tell_flag>()) telling_->tell_sent3("\n");
  if (q != nullptr) {
    if (auto am = amtype_str(q->kind)) {
      AnswerStream stream(d);
      form_ans_am(d, question, parts, *am);
      stream.done();
      return true;
    }
    if (q_amount(q->kind)) {
      d.clear_txt();
      auto var = grammar::take_det_var1(q->kind, question);
      if (!var) return false;
      AnswerStream stream(d);
      amount_answer(d, q->kind, *var, question, parts);
      stream.done();
      return true;
    }
  }
  AnswerStream stream(d);
  form_ans(d, question, parts);
  stream.done();
  return true;
}

}  // namespace velmor::qa
