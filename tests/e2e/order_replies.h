// What the order tests compare replies with: the end of a run's messages,
// the reply of an order nothing executes, a run of reply lines, and how
// often a session fact holds.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "support/dialogue_harness.h"

namespace velmor::testing {

inline constexpr std::string_view kEnd = "\nSet cursor in front of the sentence.";
inline constexpr std::string_view kCannot = "\nNow I can't execute this action.";

inline std::string lines(std::initializer_list<std::string_view> replies) {
  std::string out;
  for (std::string_view r : replies) out += "\n" + std::string(r);
  return out;
}

template <class F>
std::size_t count(DialogueSession& s) {
  return s.dialogue().session().count<F>();
}

}  // namespace velmor::testing
