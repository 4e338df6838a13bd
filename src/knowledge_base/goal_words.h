// The index words of a goal with engine arguments (goal_words.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge_base/clause_store.h"
#include "knowledge_base/pattern.h"

namespace velmor::kb {

enum class GoalWords {
  ok,              // out holds the words
  not_a_sentence,  // the goal has no sentence: it fails
  unsure,          // a shape read only by converting the goal
};

// The term at the end of `way` (size steps) from `args`: (k << 1 | 1) the
// k-th item of a list, (k << 1) the k-th field of a form.
term follow_path(const Heap& h, term args, const std::uint32_t* way, std::uint32_t size);

// The ends of a plan's paths in goal arguments laid down from one cell
// image (Heap::laid): there each lies at the same address from the
// arguments at every call, found by its first walk and read then in one
// step. Arguments laid otherwise are walked.
class PathEnds {
 public:
  // follow_path for the plan's path number `k`, but for the links of the
  // term at its end, which the caller's look() follows. In line where the
  // path's end is known in the arguments laid from the image seen last,
  // as it is at nearly every call of a plan.
  term follow(const Heap& h, term args, std::size_t k, const std::uint32_t* way, std::uint32_t size) {
    const Heap::Laid& laid = h.laid();
    if (laid.image == image_ && image_ != nullptr && laid.at == args.at && k < at_.size() && at_[k] < kWalked)
        [[likely]]
      return term{args.at + at_[k]};
    return find(h, args, k, way, size);
  }

 private:
  // follow() of a path whose end is not yet known in these arguments.
  term find(const Heap& h, term args, std::size_t k, const std::uint32_t* way, std::uint32_t size);

  static constexpr std::uint32_t kUnknown = ~0u, kWalked = ~0u - 1;
  const CellImage* image_ = nullptr;  // whose addresses at_ holds
  // Of each path: its end's address from the arguments; kWalked where its
  // way passes a cell not laid from the image in place (a variable's
  // value), kUnknown before its first walk.
  std::vector<std::uint32_t> at_;
};

// A part of a goal's sentence whose words are read from its engine term.
enum class WordPart : std::uint8_t {
  fixed,  // no part: a word the goal's pattern holds
  name,   // no part: a proper name the goal's pattern holds
  subject, predicate, verbs, verb_phrase, verb, object, nouns, noun_chain, noun, head,
};

// One step of a word plan: a word the pattern fixes, or a part read at the
// call, found along its path in the goal's engine arguments (the ways of
// follow_path).
struct WordStep {
  enum class List : std::uint8_t { preds, subjs, objs };
  WordPart part = WordPart::fixed;
  List list = List::preds;  // where its words go
  std::uint32_t path = 0, path_size = 0, name = 0;
  const std::string* word = nullptr;  // of a fixed word: its interned text
};

// What a compiled body goal's pattern decides of its words, in the order
// the words are read: made once for the goal, kept with its key plans.
struct WordPlan {
  std::uint32_t node = 0;
  bool walked = false;  // a goal the plan does not read: its words are walked
  std::vector<WordStep> steps;
  std::vector<std::uint32_t> paths;
  // The steps read at the call, by their places among the steps: the only
  // ones that may leave the goal unsure.
  std::vector<std::uint32_t> at_call;
  PathEnds ends;  // of the steps' paths, by the steps' order
  std::vector<std::string> names;  // the proper names the pattern holds, as written
};

// The word plan of the compiled goal `goal`, kept with its pattern's goal
// plans (clause_keys.cpp); `made` when it is new, to be made by the caller.
WordPlan& word_plan_of(PRef goal, bool& made);

// Adds to `out` the predicate, subject and object words of the goal
// c(Tag, Args), Args its engine arguments. With `goal`, the compiled goal
// Args were laid from, the words its pattern fixes come from its plan and
// only the parts under its variables are read from Args. Without `words`,
// only the answer counts (a search without Indexing reads no word): a goal
// by its plan reads only the parts under its variables, and `out` may
// then hold some of its words or none.
GoalWords goal_words(const Heap& h, std::string_view tag, term args, GoalKey& out, PRef goal = {},
                     bool words = true);

}  // namespace velmor::kb
