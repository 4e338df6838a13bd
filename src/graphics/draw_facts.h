// The stored drawing facts as the graphics folder reads and forgets them:
// predicate-call facts c("pred", [pred(Name, Args)]) with body a("true"),
// looked up by walking one knowledge-base chain and replaced in place
// there, and the knowledge-base command forget with its line; for the
// graphics folder's own files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "grammar/sterm.h"
#include "knowledge_base/forget.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/core/output.h"

namespace velmor::graphics {

inline const grammar::sterm kTrue = grammar::sterm::a{"true"};

inline grammar::sterm pred_head(std::string name, grammar::sterml args) {
  return grammar::sterm::c{"pred", {grammar::sterm::pred{std::move(name), std::move(args)}}};
}

// The call of a fact's head c("pred", [pred(Name, Args)]); nullptr for any
// other head or name.
inline const grammar::sterm::pred* pred_call(const grammar::sterm& head, std::string_view name) {
  const auto* c = head.get_if<grammar::sterm::c>();
  if (c == nullptr || c->tag != "pred" || c->args.size() != 1) return nullptr;
  const auto* p = c->args.front().get_if<grammar::sterm::pred>();
  return p != nullptr && p->name == name ? p : nullptr;
}

inline bool is_true(const grammar::sterm& body) {
  const auto* a = body.get_if<grammar::sterm::a>();
  return a != nullptr && a->atom == "true";
}

// Whether `args` has exactly the kinds `kinds` spells, a letter an
// argument: i integer, s string, r real, c colour.
inline bool has_kinds(const grammar::sterml& args, std::string_view kinds) {
  using grammar::sterm;
  if (args.size() != kinds.size()) return false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const sterm& a = args[i];
    const bool ok = kinds[i] == 'i'   ? a.is<sterm::i>()
                    : kinds[i] == 's' ? a.is<sterm::s>()
                    : kinds[i] == 'r' ? a.is<sterm::r>()
                                      : a.is<sterm::col>();
    if (!ok) return false;
  }
  return true;
}

// Argument `i` of `args` read as the kind has_kinds checked: a real, a
// colour.
inline double real_at(const grammar::sterml& args, std::size_t i) {
  return args[i].as<grammar::sterm::r>().value;
}
inline std::uint32_t colour_at(const grammar::sterml& args, std::size_t i) {
  return static_cast<std::uint32_t>(args[i].as<grammar::sterm::col>().value);
}

struct Fact {
  kb::Ref ref;
  grammar::sterm head;
  grammar::sterml args;
};

// Every fact of `chain` that calls `name` with arguments that `accept`
// takes, in chain order, to `k` (which returns true to stop). The walk
// ends before the caller changes anything.
template <class Accept, class K>
void each_fact(kb::KnowledgeBase& kb, std::string_view chain, std::string_view name, Accept accept, K k) {
  kb.clause(chain, [&](const kb::Clause& c) {
    const grammar::sterm::pred* p = pred_call(c.head, name);
    if (p == nullptr || !is_true(c.body) || !accept(p->args)) return false;
    return k(Fact{c.ref, c.head, p->args});
  });
}

// The first such fact.
template <class Accept>
std::optional<Fact> first_fact(kb::KnowledgeBase& kb, std::string_view chain, std::string_view name, Accept accept) {
  std::optional<Fact> found;
  each_fact(kb, chain, name, accept, [&](Fact f) {
    found = std::move(f);
    return true;
  });
  return found;
}

// Replaces the fact `found`, read from `chain`, by c(`head`, a("true")) in
// place: it keeps its reference and its place in the chain. Only while the
// term at the reference is still that fact of that chain; false, with
// nothing changed, when it is gone or another term.
inline bool replace_fact(kb::KnowledgeBase& kb, std::string_view chain, const Fact& found,
                         const grammar::sterm& head) {
  const auto in = kb.ref_chain(found.ref);
  if (!in || *in != chain) return false;
  const auto stored = kb.element(found.ref).clause;
  if (!stored || stored->head != found.head || !is_true(stored->body)) return false;
  return kb.replace_kb(found.ref, head, kTrue);
}

// The command forget: every stored fact equal to `fact` deleted, and a new
// line and "Deleted N." written to `out`.
inline void forget(kb::KnowledgeBase& kb, core::OutputRouter& out, const grammar::sterm& fact) {
  const int count = kb::forget_stored(kb, fact);
  out.write("\n");
  out.write(kb::deleted_text(count));
}

}  // namespace velmor::graphics
