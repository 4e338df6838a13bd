// Private to question answering: a simple question taken apart into the
// statements that must hold together (question_parts.cpp,
// question_goals.cpp), which the answering files prove
// (question_proof.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/semantics.h"
#include "grammar/sentence_term.h"
#include "knowledge_base/pattern.h"

namespace velmor::qa {

// A simple question taken apart into the statements proved together
// (question_goals.cpp).
struct QuestionGoal {
  std::string kind;
  // The question as the statement it asks about.
  grammar::sent statement;
  grammar::sterm goal;
  // The parts of the question that must hold, and those that must not.
  int positives = 0;
  int negatives = 0;
  // An answer restates the question with the solution's values (its parts
  // were proved apart); else it is the stored statement that its first
  // part matched.
  bool restate = false;
  // Whether the question was taken apart. When it was not, it is proved as
  // the one statement it asks about, and `goal` is that statement's.
  bool taken_apart = false;
  // Whether making it read the semantics (the types of the prepositions of
  // an asked indirect object), which may change before it is asked again.
  bool reads_semantics = false;
  // `goal` compiled with the knowledge base's texts (QuestionAnswering::
  // asked_goal), so that its proof lays it from the cell images the
  // pattern keeps; no root when it is not compiled or nests too deeply to
  // be (its proof from `goal` then raises the error).
  kb::Pattern compiled;
  std::optional<std::uint32_t> root;
};

// The goal of the simple question `question`, taken apart where it has
// lists of things that must each hold, negated parts, relative clauses or
// asked indirect objects; nullopt when it is no question, or its goal
// cannot be made.
std::optional<QuestionGoal> question_goal(const grammar::sent::s& question, const grammar::Semantics& sem);

// One part of a question's clause: a statement that must hold, or must
// not.
struct ClausePart {
  grammar::sent::s clause;
  bool negated = false;
};
// The parts of `c` at the first place where it holds a list of things that
// must each hold, or a negated part: empty when it has none
// (question_parts.cpp).
std::vector<ClausePart> split_once(const grammar::sent::s& c);

// Whether a question of `kind` asks for its subject ("Who ...?", "Which
// dog ...?", "How many dogs ...?").
bool asks_subject(std::string_view kind);

}  // namespace velmor::qa
