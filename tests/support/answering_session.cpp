/*
 * Sentences typed into the session reach one reaction, which sorts them into rules, calculations,
 * statements and questions and passes them to the knowledge base or to question answering. The
 * objects behind it live in Parts, built over the program that the base class has already started.
 * The constructor hands the reaction to the dialogue and the destructor takes it back; parse puts
 * a recording reaction in its place for one run.
 */
#include "support/answering_session.h"

#include <optional>
#include <stdexcept>

#include "dialogue_loop/dialogue.h"
#include "english_writer/english_writer.h"
#include "grammar/forms.h"
#include "grammar/parse.h"
#include "knowledge_base/engine.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/facts/term_text.h"
#include "program_state/program_state.h"
#include "question_answering/question_answering.h"
#include "support/recording_reaction.h"
#include "term_conversion/conversion.h"
#include "term_conversion/pickers.h"

namespace velmor::testing {

namespace {

// The engine's view of the session: Break through break_flag.
class SessionHost : public kb::EngineHost {
 public:
  explicit SessionHost(dialogue::Dialogue& d) : d_(d) {}
  bool break_requested() override { return d_.session().contains<dialogue::break_flag>(); }

 private:
  dialogue::Dialogue& d_;
};

// The dialogue's sentences handled as the sentence reaction handles them.
class AnsweringReaction : public dialogue::Reaction {
 public:
  explicit AnsweringReaction(qa::QuestionAnswering& qa) : qa_(qa) {}

  // The cases are tried in this order, and a rule whose head or body does not convert falls
  // through to the later ones.
  void react(dialogue::Dialogue& d, int, std::string_view, const grammar::sent& s) override {
    kb::KnowledgeBase& kb = qa_.engine().knowledge_base();
    if (const auto* rule = s.get_if<grammar::sent::c>()) {
      auto head = conv::sent_list(grammar::cla_sent(rule->head));
      auto body = conv::body_list(rule->body);
      if (head && body) {
        kb.insert_kb(1, "general", *head, *body);
        d.write_line("Rule accepted.");
        return;
      }
    }
    if (const auto* b = s.get_if<grammar::sent::b>(); b && !b->clauses.empty()) {
      auto first = conv::first_sent(s);
      if (auto calc = first ? conv::get_calc_fun(*first) : std::nullopt) {
        // The first clause carries the calculation and the clauses after it form the goal, which
        // is empty when there is only one. The sentence counts as handled even if calc_amount
        // fails, but then no OK is written.
        const grammar::sent goal{grammar::sent::b{grammar::clalist(b->clauses.begin() + 1, b->clauses.end())}};
        if (qa_.calc_amount(d, calc->first, calc->second, goal)) d.write_line("OK.");
        return;
      }
    }
    const grammar::senttype* type = conv::get_senttype(s);
    if (type != nullptr && type->is<grammar::senttype::s>()) {
      kb.insert_kb(1, "general", *conv::sent_list(s), grammar::sterm::a{"true"});
      d.write_line("Accepted.");
      return;
    }
    const auto* q = type != nullptr ? type->get_if<grammar::senttype::q>() : nullptr;
    if (q == nullptr) {
      d.write_line(" No reaction for this sentence.");
      return;
    }
    if (q->kind == "g") {
      const bool yes = qa_.query_kb(d, s);
      d.clear_txt();
      d.write_line(yes ? " Yes." : " No.");
      return;
    }
    // This has to come before the general query below, which would otherwise take the question.
    if (auto np = know_about(s)) {
      d.open_ansstream();
      qa_.know_about(*np);
      d.close_ansstream();
      d.show_answers();
      return;
    }
    if (!qa_.query_kb(d, s)) {
      d.clear_txt();
      d.write_line(" I don't know.");
    }
  }
  bool ehandler(dialogue::Dialogue&, std::string_view, const facts::Term&) override { return false; }

 private:
  // "What do you know about X?": the noun phrase after "about".
  static std::optional<grammar::nounp1> know_about(const grammar::sent& s) {
    // The subject must be the word "you" before any preposition is looked at; a question with
    // another subject gives nullopt and goes on to the general query.
    std::optional<grammar::nounp1> found;
    bool you = false;
    conv::get_subjnoun(s, [&](const grammar::words1& w) {
      const auto* x = w.get_if<grammar::words1::w>();
      you = x != nullptr && x->base == "you";
      return true;
    });
    if (!you) return std::nullopt;
    conv::get_indirobjnp_p(s, [&](const grammar::nounp1& np, const std::string& prep) {
      if (prep != "about") return false;
      found = np;
      return true;
    });
    return found;
  }
  qa::QuestionAnswering& qa_;
};

}  // namespace

// Members are built in the order declared and destroyed in reverse: the engine takes the heap,
// host and builtins, the writer takes the forms and values, and the reaction comes last because it
// uses qa. Keep each member below those it refers to.
struct AnsweringSession::Parts {
  explicit Parts(DialogueSession& s)
      : host(s.dialogue()),
        engine(heap, s.program().kb, s.program().semantics, s.program().state.output, host, builtins),
        forms(s.program().dictionary),
        writer(forms, values),
        qa(engine, writer),
        reaction(qa) {}

  kb::Heap heap;
  SessionHost host;
  kb::Builtins builtins;
  kb::Engine engine;
  grammar::DictionaryForms forms;
  english::NoWordValues values;
  english::EnglishWriter writer;
  qa::QuestionAnswering qa;
  AnsweringReaction reaction;
};

// parts_ is declared before the public references, so it exists when they are bound.
AnsweringSession::AnsweringSession()
    : parts_(std::make_unique<Parts>(*this)),
      engine(parts_->engine),
      forms(parts_->forms),
      writer(parts_->writer),
      qa(parts_->qa) {
  dialogue().set_reaction(parts_->reaction);
}

// The reaction is withdrawn while Parts still lives: members are destroyed after this body, and
// the base class with its program after them.
AnsweringSession::~AnsweringSession() { dialogue().reset_reaction(); }

// Old flags go first, so repeated calls leave one flag or none.
void AnsweringSession::short_answers(bool on) {
  dialogue().session().remove_all<dialogue::flag>();
  if (on) dialogue().session().add(dialogue::flag{1, 1});
}

void AnsweringSession::add_answers(bool on) {
  dialogue().session().remove_all<dialogue::add_flag>();
  if (on) dialogue().session().add(dialogue::add_flag{});
}

grammar::sent AnsweringSession::parse(const std::string& text) {
  RecordingReaction record;
  dialogue().set_reaction(record);
  run(text);
  // The usual reaction is back before the checks below can throw, since record dies with this
  // call.
  dialogue().set_reaction(parts_->reaction);
  if (record.seen.size() != 1) throw std::logic_error("does not read as one sentence: " + text);
  auto s = grammar::from_facts<grammar::sent>(facts::read_term(record.seen[0].term));
  if (!s) throw std::logic_error("no sentence term: " + record.seen[0].term);
  return *s;
}

}  // namespace velmor::testing
