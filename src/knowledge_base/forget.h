// What the forget commands delete: "forget" (typed, run from a chain, as a
// goal) deletes stored facts, "forget sentence" stored rules, each what
// unifies with the sentence given; and the deletion of the facts the
// program keeps for itself (the drawing's records), which deletes exactly
// the facts named.
#pragma once

#include <string>

#include "grammar/sterm.h"
#include "knowledge_base/kb_store.h"

namespace velmor::kb {

class Engine;

// Deletes every stored fact (body a("true")) whose head unifies with
// `fact`, as the engine unifies a goal with a clause's head (a verb by its
// base form, a proper name by its words, a word through is-a), in the
// candidates' order, with its keys; the bindings made for one candidate are
// undone before the next. Returns the number deleted (0 when `fact` is no
// sentence).
int forget_facts(Engine& engine, const sterm& fact);
// The same for the stored rules (body other than a("true")) whose head
// unifies with `head` and whose body matches `body` (unify_bodies), under
// one binding list.
int forget_rules(Engine& engine, const sterm& head, const sterm& body);

// Deletes every stored fact equal to `fact` (a variable of it matching any
// term, each occurrence of one variable the same term): the program's own
// records, which it names as stored.
int forget_stored(KnowledgeBase& kb, const sterm& fact);

// The report of a forget: "Deleted N.".
std::string deleted_text(int count);

}  // namespace velmor::kb
