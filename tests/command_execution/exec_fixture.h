// Command execution's tests: the real program through GO, with sentences
// read as the dialogue reads them for the goals put into chain "goals".
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "grammar/sentence_term.h"
#include "reaction/reaction_fixture.h"
#include "support/dialogue_harness.h"

namespace velmor::testing {

// `text` read as the dialogue reads a sentence (exec_fixture.cpp).
std::optional<grammar::sent> read(DialogueSession& s, const std::string& text);

// Records each sentence as a goal of chain "goals", in order.
void add_goals(DialogueSession& s, const std::vector<std::string>& sentences);

}  // namespace velmor::testing
