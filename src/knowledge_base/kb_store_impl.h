// Private to the knowledge-base store's files (kb_store.cpp, kb_keys.cpp,
// kb_storing.cpp, kb_retrieval.cpp, kb_chains.cpp): the store's own chains
// and trees, and the helpers its parts share.
#pragma once

#include <optional>
#include <string>

#include "knowledge_base/clause_store.h"
#include "knowledge_base/kb_store.h"

namespace velmor::kb::detail {

// The store's own chains. Their names begin with a byte that no chain name
// given to the store may begin with, so user text never reaches them.
inline constexpr char kInternal = '\x01';
inline const std::string kChainsChain = std::string(1, kInternal) + "chains";
inline const std::string kDnChain = std::string(1, kInternal) + "duplicate_numbers";
// kind(Chain, Kind) records of the chains that commands made.
inline const std::string kKindsChain = std::string(1, kInternal) + "chain_kinds";

// The six trees, in the order of KnowledgeBase::Tree.
inline constexpr const char* kTreeNames[] = {"preds", "subjs", "objs", "refs", "chains", "chainn"};

// Counts a running retrieval for its own lifetime: the knowledge base is
// not closed under it, also not by an event it lets through.
class Searching {
 public:
  explicit Searching(int& n) : n_(n) { ++n_; }
  ~Searching() { --n_; }
  Searching(const Searching&) = delete;
  Searching& operator=(const Searching&) = delete;

 private:
  int& n_;
};

// The sentence a stored record indexes: the head of c(Head, Body), or the
// sentence of a chain step s(Sentence) (kb_keys.cpp).
std::optional<sent> record_sentence(const facts::Term& t);

// The clause a compiled record holds (kb_retrieval.cpp).
Clause clause_of(const Record& r);

}  // namespace velmor::kb::detail
