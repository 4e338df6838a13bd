// The knowledge base's work chains and the rollback of plan steps, walking
// the elements of a chain, the kinds of chains and the chapters' key
// trees, and the diagnostic listings of trees and chains.
#include "knowledge_base/kb_store.h"

#include "knowledge_base/kb_store_impl.h"
#include "platform_layer/core/runtime_error.h"
#include "platform_layer/facts/term_text.h"

namespace velmor::kb {

using facts::Term;
using namespace detail;

// ---- Work chains and plan rollback -------------------------------------------

std::string KnowledgeBase::get_work_chain(std::string_view section) {
  // While a problem setup is set it wins over every section: with "abc" set, "present", "future"
  // and anything else all give "pr_sp_abc".
  if (problem_setup_) return "pr_sp_" + *problem_setup_;
  if (section == "present" || section == "future") {
    // The pair is made on first request and kept; later requests give the names in whatever order
    // swap_work_chains has left them.
    if (!work_chains_) work_chains_ = {"work1", "work2"};
    return section == "present" ? work_chains_->first : work_chains_->second;
  }
  return "general";
}

// Exchanges only the names that get_work_chain hands out: after {"work1", "work2"} becomes
// {"work2", "work1"}, "present" names work2, and no stored term moves. A pair not yet made is set
// to its starting order, which also counts as success.
bool KnowledgeBase::swap_work_chains() {
  ++generation_;
  ++work_chain_names_;
  if (!work_chains_) {
    work_chains_ = {"work1", "work2"};
    return true;
  }
  if (work_chains_->first == "work1") {
    work_chains_ = {"work2", "work1"};
    return true;
  }
  if (work_chains_->first == "work2") {
    work_chains_ = {"work1", "work2"};
    return true;
  }
  // The pair begins with neither known name and stays as it is, though both counters above have
  // already gone up.
  return false;
}

// The mark is the reference of the chain's last term, or empty for an empty chain; given back to
// bcktrck_chain, an empty mark removes every term of the chain.
ChainMark KnowledgeBase::put_bcktrck_ch_ptr(std::string_view chain) {
  return ChainMark{db().chain_last(chain)};
}

void KnowledgeBase::bcktrck_chain(std::string_view chain, const ChainMark& mark) {
  ++generation_;
  extdb::Database& d = db();
  // Lives until the method returns, so it covers the whole change below.
  const core::UserBreak::Off hold(user_break_);
  // References only grow, so the terms appended after the mark are those
  // with a greater reference, also when the marked term is gone.
  change([&] {
    // Works from the end, asking for the last term again after each deletion. With the mark at 40
    // and terms 30, 40, 52, 57, it deletes 57 and 52 and stops at 40; were 40 gone, it would stop
    // at 30.
    for (auto last = d.chain_last(chain); last && (!mark.last || *last > *mark.last);
         last = d.chain_last(chain))
      delete_term(*last);
  });
}

// ---- Chain elements and chain kinds --------------------------------------------

std::optional<Ref> KnowledgeBase::chain_first(std::string_view chain) {
  // An internal chain is reported as having no elements, so chain_empty is true for it whatever it
  // holds.
  if (!chain.empty() && chain.front() == kInternal) return std::nullopt;
  db();
  std::optional<Ref> first;
  store_.chain_records(chain, [&](const Record& r) {
    first = r.ref;
    return true;
  });
  return first;
}

namespace {

// Never returns, so chain_next and element can use the record pointer after their null check.
[[noreturn]] void stale(Ref ref) {
  throw core::RuntimeError(kStaleRefCode, "The chain being run was changed: its element " +
                                              extdb::ref_to_text(ref) + " is gone.");
}

}  // namespace

// Starts just after the record's own position and passes over entries that are dead or whose
// record is missing or erased: from position 2, with entry 3 dead and entry 4 live, it gives entry
// 4. Nothing is returned at the chain's end, whereas a reference the store cannot find throws.
std::optional<Ref> KnowledgeBase::chain_next(Ref ref) {
  db();
  const Record* r = store_.find(ref);
  if (!r) stale(ref);
  const PostingList& list = store_.chain_at(r->chain).records;
  for (std::size_t j = r->chain_pos + 1; j < list.entries.size(); ++j) {
    const Entry& e = list.entries[j];
    if (e.live && e.rec && !e.rec->erased) return e.rec->ref;
  }
  return std::nullopt;
}

// A record that is neither a clause nor a step gives an Element with both fields left at their
// defaults.
KnowledgeBase::Element KnowledgeBase::element(Ref ref) {
  db();
  const Record* r = store_.find(ref);
  if (!r) stale(ref);
  Element e;
  if (r->kind == Record::Kind::clause) e.clause = clause_of(*r);
  if (r->kind == Record::Kind::step) e.step = r->step;
  return e;
}

bool KnowledgeBase::chain_empty(std::string_view chain) { return !chain_first(chain); }

// Reads the kinds chain up to the first kind(Chain, Kind) record that names this chain; without
// one the result is empty.
std::optional<std::string> KnowledgeBase::chain_kind(std::string_view chain) {
  std::optional<std::string> kind;
  db().chain_terms(kKindsChain, [&](Ref, const Term& t) {
    if (t.is_compound("kind", 2) && t.args()[0].text() == chain) kind = t.args()[1].text();
    return kind.has_value();
  });
  return kind;
}

// Keeps one record per chain: an existing one is replaced under its reference, otherwise a new one
// is appended. The name check throws before anything is written, and the search and the write
// share one atomic change.
void KnowledgeBase::set_chain_kind(std::string_view chain, std::string_view kind) {
  check_chain_name(chain);
  extdb::Database& d = db();
  d.atomically([&] {
    std::optional<Ref> old;
    d.chain_terms(kKindsChain, [&](Ref r, const Term& t) {
      if (t.is_compound("kind", 2) && t.args()[0].text() == chain) old = r;
      return old.has_value();
    });
    const Term rec = Term::compound("kind", {Term::str(std::string(chain)), Term::str(std::string(kind))});
    if (old) {
      d.term_replace(*old, rec);
    } else {
      d.chain_append(kKindsChain, rec);
    }
  });
}

extdb::TreeHandle KnowledgeBase::create_chapter_tree(std::string_view name) {
  return db().create_tree(name, 10, 4, true);
}

void KnowledgeBase::chapter_key(extdb::TreeHandle tree, std::string_view key, Ref ref) {
  extdb::Database& d = db();
  d.atomically([&] { d.key_insert(tree, key, ref); });
}

// ---- Listings ------------------------------------------------------------------

void KnowledgeBase::list_keys(std::string_view name) {
  // kTrees stands for "not found": an unknown name leaves it in place and the method returns
  // without writing.
  Tree t = kTrees;
  for (int i = 0; i < kTrees; ++i)
    if (name == kTreeNames[i]) t = static_cast<Tree>(i);
  if (t == kTrees) return;
  extdb::Database& d = db();
  const extdb::TreeStats s = d.tree_stats(tree(t));
  out_.write("\nNoOfKeys" + std::to_string(s.keys) + "NoOfPages" + std::to_string(s.pages) +
             "Depth" + std::to_string(s.depth) + "KeyLen" + std::to_string(s.key_length) +
             "Order" + std::to_string(s.order) + "PageSize" + std::to_string(s.page_size));
  // An empty tree fails at key_first, so only the figures above are written.
  extdb::Cursor c = d.new_cursor(tree(t));
  for (bool on = d.key_first(c); on; on = d.key_next(c))
    if (auto at = d.key_current(c)) out_.write("\n*" + at->key + "*");
}

void KnowledgeBase::list_terms(std::string_view chain) {
  if (!chain.empty() && chain.front() == kInternal) return;
  db().chain_terms(chain, [&](Ref ref, const Term& t) {
    out_.write("\n" + facts::write_term(t) + extdb::ref_to_text(ref));
    return false;
  });
}

}  // namespace velmor::kb
