// The open knowledge base in memory, beside its file: every term of every
// statement chain compiled once, and the indexes that hand the engine the
// candidate clauses of a goal.
//
// What is compiled: each clause c(Head, Body) into one pattern (pattern.h)
// of its head and body, with its variables numbered; each recorded chain
// step s(Sentence) into its sentence, decoded once. Both are made when the
// knowledge base opens and when a term is stored, and never again: trying
// a clause matches or copies its pattern, and a chain run reads its steps
// from here.
//
// What is indexed: in memory, the file's word keys (the predicate and
// subject words of the "preds" and "subjs" trees, in key order, and the
// words of each term's "refs" keys), so that retrieval with Indexing on
// yields the candidates in the order the file's keys give them; the chains
// in order, for retrieval with Indexing off. On top of either, each goal
// narrows its candidates by what it binds: a clause is passed over when
// its keys show that its head cannot match the goal (its words, names,
// numbers and symbols, with is-a widening; the functors of a predicate
// call's arguments, position by position). The keys of a clause are made
// when it is compiled; the index of a word list by those keys is built the
// first time a goal asks it, and kept up to date from then on.
//
// How the memory and the file stay one: the file is the truth. Every
// change goes to the file first, in the store's one transaction, and to
// the memory only once that transaction has been done, so that a change
// the file refused leaves the memory as it was; a group commit that fails
// later makes the memory read the file again. A search (CandidateSearch)
// sees the store as it stands at each step: a term deleted is marked and
// passed over, a term stored is appended to the lists it belongs to and
// seen by a search that has not passed its place. Marked entries are swept
// away only while no search runs.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "grammar/semantics.h"
#include "grammar/sterm.h"
#include "knowledge_base/pattern.h"
#include "platform_layer/extdb/extdb.h"

namespace velmor::grammar {
struct sent;
}  // namespace velmor::grammar

namespace velmor::kb {

using extdb::Ref;

// A key of a clause, by which a goal may rule it out: an interned text
// whose first byte says what it stands for (see clause_keys.cpp).
using Key = const std::string*;

struct Record;

// One entry of a word list or a chain list. `number` is the word key's
// duplicate number (0 in a chain list). A word key of the file whose term
// is gone (left by an older version of the program) has no record: it is
// never a candidate, but keeps its number taken.
struct Entry {
  Record* rec = nullptr;
  std::uint32_t number = 0;
  bool live = true;
};

// An ordered list of entries, appended to at its end; a removed entry is
// marked, and swept away while no search runs. Its index by clause keys is
// built on first use.
struct PostingList {
  std::vector<Entry> entries;
  std::uint32_t dead = 0;
  struct ByKey {
    std::unordered_map<Key, std::vector<std::uint32_t>> positions;
    std::vector<std::uint32_t> open;  // clauses whose heads hold a variable
  };
  std::unique_ptr<ByKey> by_key;

  void append(Record* rec, std::uint32_t number);
};

// A term of a statement chain, as the store holds it.
struct Record : std::enable_shared_from_this<Record> {
  enum class Kind : std::uint8_t { clause, step, other };
  Ref ref;
  std::uint32_t chain = 0;  // the chain's place in ClauseStore::chains
  Kind kind = Kind::other;
  bool erased = false;
  bool fact = false;    // a clause whose body is a("true")
  bool action = false;  // an action rule (engine.h)
  bool open = false;    // its head holds a variable or a labelled phrase
  std::uint32_t head = 0, body = 0;  // the roots of the clause in `pattern`
  Pattern pattern;
  std::shared_ptr<const grammar::sent> step;
  // The word fields of its "refs" keys (any role), interned.
  std::vector<Key> words;
  // Its keys, sorted, and its entries in the word lists.
  std::vector<Key> keys;
  std::vector<std::pair<PostingList*, std::uint32_t>> in_lists;
  std::uint32_t chain_pos = 0;

  explicit Record(Symbols& s) : pattern(&s) {}
  bool has_key(Key k) const;
  bool has_word(Key w) const;
};
using RecordPtr = std::shared_ptr<Record>;

// What a goal asks of a clause: one of `keys` (or, for a requirement of
// the whole head, any variable in it).
struct Requirement {
  std::vector<Key> keys;
  bool whole_head = true;
  // Holds for `r` when r has one of the keys, or is open and the
  // requirement is of the whole head.
  bool holds(const Record& r) const;
};

// A goal as retrieval sees it: its index words by role (those its sentence
// would be stored under; "@" for a variable), and what its arguments ask of
// a candidate's head.
struct GoalKey {
  std::vector<std::string> preds, subjs, objs;
  std::vector<Requirement> reqs;
};

class ClauseStore;

// The candidates of one goal, one at a time, in retrieval order. Each
// next() yields the next candidate after the last one, in the store as it
// stands then; nullptr when there is none now (a later next() may still
// find one stored since). Holds the store's searches open while it lives.
class CandidateSearch {
 public:
  CandidateSearch(ClauseStore& store, GoalKey key, bool indexing);
  ~CandidateSearch();
  CandidateSearch(const CandidateSearch&) = delete;
  CandidateSearch& operator=(const CandidateSearch&) = delete;

  const Record* next();

 private:
  // One walk of the search: a word list, the walk over every subject key
  // in key order, or the walk over every chain in order.
  struct Segment {
    enum class Kind : std::uint8_t { list, all_subjects, chains } kind = Kind::list;
    PostingList* list = nullptr;
    bool from_preds = false;  // the subject check applies
    // The position reached in the list walked now; for the walk over every
    // subject key, the word walked now; for the chains, the chain.
    std::uint32_t at = 0;
    std::string field;
    bool field_started = false;
    std::uint32_t chain = 0;
    // The word key yielded last (word lists).
    bool started = false;
    std::uint32_t last_number = 0;
    Ref last_ref{};
    // Narrowed through the list's index by one requirement: a cursor into
    // the positions of each of its keys (and of the open clauses).
    bool indexed = false;
    std::vector<std::pair<std::vector<std::uint32_t>*, std::uint32_t>> through;
  };
  const Record* next_in(Segment& s);
  const Record* next_entry(Segment& s, PostingList& l, bool keyed);
  std::uint32_t next_position(Segment& s, PostingList& l);
  bool passes(const Segment& s, const Record& r) const;
  void choose_index(Segment& s, PostingList& l);

  ClauseStore& store_;
  GoalKey key_;
  bool indexing_;
  std::vector<std::string> subjects_, objects_;  // widened
  std::vector<Key> subject_words_, object_words_;
  bool any_subject_ = false, any_object_ = false;
  Key at_word_ = nullptr;
  std::vector<Segment> segments_;
  std::size_t at_ = 0;
};

// The store in memory. Held by the knowledge-base store (kb_store.h),
// which alone changes it, after each change of the file.
class ClauseStore {
 public:
  ClauseStore(const grammar::Semantics& semantics) : semantics_(semantics) {}
  ClauseStore(const ClauseStore&) = delete;
  ClauseStore& operator=(const ClauseStore&) = delete;

  Symbols& symbols() { return symbols_; }
  const grammar::Semantics& semantics() const { return semantics_; }

  // Forgets everything (no file open).
  void clear();
  bool searching() const { return searches_ > 0; }

  // -- Records ---------------------------------------------------------------

  // A record of `chain` for the stored term `t`, compiled; not yet in the
  // store. Raises core::LimitError for a term too deep to compile.
  RecordPtr compile(const facts::Term& t, std::string_view chain);
  RecordPtr compile_clause(const grammar::sterm& head, const grammar::sterm& body);
  RecordPtr compile_step(const grammar::sent& step);
  // Puts `r` (made by compile, with its reference set) at the end of chain
  // `chain`.
  void add(RecordPtr r, std::string_view chain);
  // Marks the record `ref` deleted and takes it off every list.
  void erase(Ref ref);
  // The record `ref`; nullptr when the store holds none.
  Record* find(Ref ref) const;
  // Puts `r` in the place of the record `ref` (same reference and chain).
  void replace(Ref ref, RecordPtr r);

  // -- Word lists ------------------------------------------------------------

  // The word key (tree: 0 preds, 1 subjs, 2 objs) of `r`, or of no record
  // (nullptr): its word field and duplicate number.
  void add_word_entry(int tree, std::string_view field, std::uint32_t number, Record* r);
  // Takes `r` off the word lists, and forgets its refs words.
  void remove_word_entries(Record& r);
  // The highest duplicate number of word field `field` in tree `tree`,
  // not counting the keys of the terms `gone` names (deleted in the change
  // being made).
  std::uint32_t highest_number(int tree, std::string_view field,
                               FunctionRef<bool(Ref)> gone = [](Ref) { return false; }) const;
  // Adds the word field of one of its refs keys to `r`.
  void add_refs_word(Record& r, std::string_view field);

  // -- Chains ------------------------------------------------------------------

  struct Chain {
    std::string name;
    PostingList records;
    bool erased = false;
  };
  // The chain named `name`, made when missing.
  std::uint32_t chain(std::string_view name);
  std::optional<std::uint32_t> find_chain(std::string_view name) const;
  Chain& chain_at(std::uint32_t at) { return chains_[at]; }
  const std::vector<Chain>& chains() const { return chains_; }
  void drop_chain(std::string_view name);
  // The records of `chain` in order (skipping deleted ones), until k
  // returns true.
  bool chain_records(std::string_view chain, FunctionRef<bool(const Record&)> k) const;
  // The words that reach `word` by is-a (grammar::is_a(a, word)), among
  // the words of the semantics' is0 and eq0 facts; made again when those
  // change.
  const std::vector<std::string>& widened(std::string_view word);

  // The chain left out of whole-base walks: the future work chain.
  void set_excluded(std::string name) { excluded_ = std::move(name); }
  const std::string& excluded() const { return excluded_; }

  // -- Memory ------------------------------------------------------------------

  std::size_t bytes() const;
  std::size_t record_count() const { return records_.size(); }

 private:
  friend class CandidateSearch;
  PostingList* word_list(int tree, std::string_view field);
  void sweep();
  Key intern_field(std::string_view field) { return symbols_.intern(field); }

  const grammar::Semantics& semantics_;
  Symbols symbols_;
  std::unordered_map<std::uint32_t, RecordPtr> records_;
  // Deleted records that searches or proofs may still stand on.
  std::vector<RecordPtr> graveyard_;
  std::vector<Chain> chains_;
  std::unordered_map<std::string, std::uint32_t> chain_ids_;
  // preds and subjs: word field -> its list; the map keeps them in key
  // order for the walk over every subject key.
  std::map<std::string, PostingList, std::less<>> words_[3];
  std::string excluded_;
  std::unordered_map<std::string, std::vector<std::string>> widened_;
  std::vector<std::string> vocabulary_;
  std::uint64_t widened_version_ = ~std::uint64_t{0};
  int searches_ = 0;
  std::size_t dead_entries_ = 0;
};

// The keys of a compiled clause's head (clause_keys.cpp), and what a goal
// with engine arguments `args` under tag `tag` asks of a candidate.
void clause_keys(ClauseStore& store, Record& r);
void goal_requirements(ClauseStore& store, const Heap& h, std::string_view tag, term args, GoalKey& out);

}  // namespace velmor::kb
