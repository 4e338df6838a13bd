/*
 * Stores each sentence before running the test's step, so the step can already read it in seen,
 * and routes events to callbacks.
 */
#include "support/recording_reaction.h"

#include "grammar/sentence_term.h"

namespace velmor::testing {

void RecordingReaction::react(dialogue::Dialogue& d, int offset, std::string_view text,
                              const grammar::sent& sentence) {
  seen.push_back({offset, std::string(text), grammar::to_text(sentence)});
  if (step) step(d, seen.size() - 1, std::string(text));
}

bool RecordingReaction::ehandler(dialogue::Dialogue& d, std::string_view kind, const facts::Term& arg) {
  // Kinds other than "str" are read as an integer for tick; an unset callback answers false.
  if (kind == "str") return received ? received(d, arg.text()) : false;
  return tick ? tick(d, static_cast<int>(arg.as_int())) : false;
}

std::vector<std::string> RecordingReaction::texts() const {
  std::vector<std::string> out;
  for (const auto& s : seen) out.push_back(s.text);
  return out;
}

}  // namespace velmor::testing
