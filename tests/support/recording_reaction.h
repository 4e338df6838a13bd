// A reaction for tests of the dialogue loop: records every sentence it is
// given and runs a test's step for it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dialogue_loop/dialogue.h"
#include "grammar/sentence_term.h"

namespace velmor::testing {

class RecordingReaction : public dialogue::Reaction {
 public:
  struct Seen {
    int offset;
    std::string text;
    std::string term;  // the sentence term's text
  };
  // Called for each sentence after it is recorded; its index counts from 0.
  std::function<void(dialogue::Dialogue&, std::size_t index, const std::string& text)> step;
  std::function<bool(dialogue::Dialogue&, int id)> tick;
  // The "str" events: texts received from the peer.
  std::function<bool(dialogue::Dialogue&, const std::string& text)> received;

  void react(dialogue::Dialogue& d, int offset, std::string_view text, const grammar::sent& sentence) override {
    seen.push_back({offset, std::string(text), grammar::to_text(sentence)});
    if (step) step(d, seen.size() - 1, std::string(text));
  }
  bool ehandler(dialogue::Dialogue& d, std::string_view kind, const facts::Term& arg) override {
    if (kind == "str") return received ? received(d, arg.text()) : false;
    return tick ? tick(d, static_cast<int>(arg.as_int())) : false;
  }

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& s : seen) out.push_back(s.text);
    return out;
  }
  std::vector<Seen> seen;
};

}  // namespace velmor::testing
