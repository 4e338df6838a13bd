// The sentence reaction's public face over its inner parts.
#include "reaction/reaction.h"

#include "reaction/reaction_impl.h"

namespace velmor::reaction {

// Forwards every call to a Reactor that the object owns alone, so code including the public header
// need not compile the engine, knowledge base and writers. The dialogue's callbacks, the program's
// direct calls and the setters all act on that one Reactor and share its state.
SentenceReaction::SentenceReaction(ReactionEnv env) : r_(std::make_unique<Reactor>(env)) {}
// Defaulted here because unique_ptr must see the complete Reactor to delete it, and the header
// only declares it.
SentenceReaction::~SentenceReaction() = default;

// Replaces a pointer that starts at the Reactor's own do-nothing default; taking a reference keeps
// it non-null.
void SentenceReaction::set_questions(QuestionAnswering& q) { r_->questions = &q; }
void SentenceReaction::set_execution(OrderExecution& e) { r_->execution = &e; }
void SentenceReaction::set_forecasting(Forecasting& f) { r_->forecasting = &f; }
void SentenceReaction::set_forecast_goals(kb::Builtins& f) { r_->forecast_goals = &f; }

// The Dialogue argument is dropped here and in the callbacks below: the Reactor uses the one it
// holds.
void SentenceReaction::react(dialogue::Dialogue&, int offset, std::string_view text, const grammar::sent& s) {
  r_->react(offset, text, s);
}

bool SentenceReaction::ehandler(dialogue::Dialogue&, std::string_view kind, const facts::Term& arg) {
  return r_->ehandler(kind, arg);
}
void SentenceReaction::text_ended(dialogue::Dialogue&) { r_->text_ended(); }
void SentenceReaction::clear_modes(dialogue::Dialogue&) { r_->clear_modes(); }

void SentenceReaction::run_chain(const std::string& name) { r_->run_chain(name); }
void SentenceReaction::tell_o(const std::string& name) { r_->tell_o(name); }
void SentenceReaction::gen_contents(int indent, const std::string& chain) { r_->gen_contents(indent, chain); }
void SentenceReaction::cond_write(const std::string& text) { r_->cond_write(text); }
// This reference and the next two point into the Reactor's members, so they dangle once this
// object is destroyed.
kb::Engine& SentenceReaction::engine() { return r_->engine_; }
kb::Builtins& SentenceReaction::command_goals() { return r_->goals_; }
english::EnglishWriter& SentenceReaction::writer() { return r_->writer_; }
bool SentenceReaction::tell_sent3(const std::string& text) { return r_->tell_sent3(text); }
bool SentenceReaction::exe_behav(const grammar::toklist& tokens) { return r_->exe_behav(tokens); }
void SentenceReaction::put_stop() { r_->put_stop(); }
std::string SentenceReaction::trace_comm(const grammar::sent& s) { return r_->trace_comm(s); }

}  // namespace velmor::reaction
