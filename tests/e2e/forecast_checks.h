// What the forecast and combination tests check a run by: a part of a
// text, how often it stands there, and the clause heads of a chain.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/sterm.h"
#include "knowledge_base/kb_store.h"
#include "support/dialogue_harness.h"

namespace velmor::testing {

inline bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

inline std::size_t count(const std::string& text, std::string_view part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The facts text of every clause head of `chain`, in chain order.
inline std::vector<std::string> heads(DialogueSession& s, std::string_view chain) {
  std::vector<std::string> out;
  s.program().kb.clause(chain, [&](const kb::Clause& c) { return out.push_back(grammar::to_text(c.head)), false; });
  return out;
}

}  // namespace velmor::testing
