// A reaction for tests of the dialogue loop: records every sentence it is
// given and runs a test's step for it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue_loop/dialogue.h"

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

  void react(dialogue::Dialogue& d, int offset, std::string_view text, const grammar::sent& sentence) override;
  bool ehandler(dialogue::Dialogue& d, std::string_view kind, const facts::Term& arg) override;

  std::vector<std::string> texts() const;
  std::vector<Seen> seen;
};

}  // namespace velmor::testing
