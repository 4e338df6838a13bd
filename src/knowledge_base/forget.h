// What the forget commands delete: "forget" (typed, run from a chain, as a
// goal, and the drawing's own bookkeeping) deletes stored facts,
// "forget sentence" stored rules.
#pragma once

#include <string>

#include "grammar/sterm.h"
#include "knowledge_base/kb_store.h"

namespace velmor::kb {

// Deletes every stored fact (body a("true")) whose head matches `fact`, in
// every chain, with its keys. A variable of `fact` matches any term, each
// occurrence of one variable the same term; everything else must be equal:
// no is-a, tense or word-list widening, so that forgetting deletes what was
// said and nothing that merely follows. Returns the number deleted (0 when
// `fact` is no sentence).
int forget_facts(KnowledgeBase& kb, const sterm& fact);
// The same for the stored rules (body other than a("true")) whose head and
// body match `head` and `body`, one variable the same term in both.
int forget_rules(KnowledgeBase& kb, const sterm& head, const sterm& body);

// The report of a forget: "Deleted N.".
std::string deleted_text(int count);

}  // namespace velmor::kb
