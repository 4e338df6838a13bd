// The index words of a goal with engine arguments (goal_words.cpp).
#pragma once

#include <string_view>

#include "knowledge_base/clause_store.h"

namespace velmor::kb {

enum class GoalWords {
  ok,              // out holds the words
  not_a_sentence,  // the goal has no sentence: it fails
  unsure,          // a shape read only by converting the goal
};

// Adds to `out` the predicate, subject and object words of the goal
// c(Tag, Args), Args its engine arguments.
GoalWords goal_words(const Heap& h, std::string_view tag, term args, GoalKey& out);

}  // namespace velmor::kb
