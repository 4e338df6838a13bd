// The knowledge-base store: the knowledge-base file ("inf.kbo") with its
// statement chains and six B+trees, storing clauses with their index keys,
// removing them, handing out candidate clauses for a goal, deleting
// knowledge, the work chains and the rollback of plan steps, and the
// diagnostic listings.
//
// The file holds, besides the statement chains, two chains of its own (the
// chain names and the duplicate numbers) under names that no chain name
// given to this store can equal, and six trees:
//   "preds", "subjs", "objs"  word key (word field + 10-digit duplicate
//                             number) -> the stored term
//   "refs"                    word field + reference text right-aligned in
//                             10 characters -> its dn(Number, Role) record
//   "chains"                  reference text -> the name record of its chain
//   "chainn"                  the whole chain name -> its name record
//
// Every store, delete and replace is one transaction of the engine. In a
// store with a GUI they are committed together, before the program next
// lets events through: what the program wrote after a change (its
// "Accepted.") can be seen only once the change would survive a killed
// process. Closing, flushing and copying the file commit as well. Word
// keys are kept for every clause stored with index mode 1, whatever the
// Indexing switch says: the switch chooses only how clauses are retrieved.
// Keys are removed by the clause's reference whatever the switch says.
//
// Each word search owns its own cursor, so nested searches and changes of
// the trees during a search never make it miss or repeat a candidate.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/semantics.h"
#include "grammar/sterm.h"
#include "knowledge_base/clause_store.h"
#include "platform_layer/core/function_ref.h"
#include "platform_layer/core/output.h"
#include "platform_layer/core/user_break.h"
#include "platform_layer/extdb/extdb.h"
#include "platform_layer/gui/gui.h"
#include "program_state/fact_stores.h"
#include "program_state/program_state.h"

// Only referred to here; sentence_term.h, costly to compile, is included
// where a sentence is taken apart.
namespace velmor::grammar {
struct sent;
}  // namespace velmor::grammar
namespace velmor::conv {
class LastRead;
}  // namespace velmor::conv

namespace velmor::kb {

using extdb::Ref;
using grammar::sent;
using grammar::sterm;

// The runtime error codes of the store.
inline constexpr int kNotOpenCode = 9200;      // no knowledge base is open
inline constexpr int kChainNameCode = 9201;    // a chain name the store refuses
inline constexpr int kKbFileCode = 9202;       // the file cannot be opened
inline constexpr int kKbInUseCode = 9203;      // closing it under a running search
inline constexpr int kStaleRefCode = 9204;     // a reference to a term that is gone

// The longest chain name the store keeps (it is kept whole, never cut).
inline constexpr std::size_t kMaxChainName = 1000;

// ---- Keys -------------------------------------------------------------------

// word_field (clause_store.h): the word cut to 15 bytes and right-aligned
// in 15.
// Word field + the number in exactly 10 digits (25 bytes).
std::string word_key(std::string_view word, std::uint32_t number);
// Word field + the reference text right-aligned in 10 (25 bytes).
std::string refs_key(std::string_view word, Ref ref);
// The same keys made in a buffer that already begins with the word's
// field (set_word_field), so that a statement's keys reuse one room:
// `key` then holds the field and the number, or the field and the
// reference's text (extdb::ref_to_text).
void set_word_field(std::string& key, std::string_view word);
void set_key_number(std::string& key, std::uint32_t number);
void set_key_ref(std::string& key, std::string_view ref_text);

// The three roles of an index word, in the order their keys are written.
enum class Role { pred = 0, subj = 1, obj = 2 };

// The index words of a sentence, by role, in sentence order ("@" for an
// open slot or a variable).
std::vector<std::string> pred_words(const sent& x);
std::vector<std::string> subj_words(const sent& x);
std::vector<std::string> obj_words(const sent& x);

// ---- Stored terms -------------------------------------------------------

// A stored clause c(Head, Body) with its reference.
struct Clause {
  sterm head;
  sterm body;
  Ref ref;
};

// A stored clause as the store holds it compiled (clause_store.h): its
// pattern, the roots of its head and body there, whether it is a fact (its
// body is "true"), and its reference. Valid while the call that hands it
// out runs.
struct CompiledClause {
  const Pattern& pattern;
  std::uint32_t head = 0, body = 0;
  bool fact = false;
  Ref ref;
  // The sentence its head holds, read off the pattern without the stored
  // term being built, into `out` as pattern_sentence reads: conv::sent_list
  // of the head.
  bool head_sentence(sent& out) const;
};

// The sentence that node `at` of the compiled generic term `p` holds, read
// off the pattern in place into `out`, as conv::sent_list of TermNodes
// reads: conv::sent_list of p.to_sterm(at).
bool pattern_sentence(const Pattern& p, std::uint32_t at, grammar::sent& out);
// The same into the value `last` was read into last (conv::LastRead), for
// a pattern whose texts are interned.
bool pattern_sentence(const Pattern& p, std::uint32_t at, grammar::sent& out, conv::LastRead& last);

// The texts by which the unifier can match the stored term `t` taken up as
// an engine term (KnowledgeBase::clause_with_texts): its words' surfaces
// and bases, its strings, and its proper names as written. nullopt when it
// has none, or holds what matches by other rules (a variable, a labelled
// phrase, a condition, an expression or a call).
std::optional<std::vector<std::string>> phrase_texts(const sterm& t);

// ---- Work chains ---------------------------------------------------------

// The state of a plan chain that a rollback returns to: its last term, or
// none when it was empty.
struct ChainMark {
  std::optional<Ref> last;
};

// ---- The store --------------------------------------------------------------

// The base of the nesting level of searches (ind_stack_level).
inline constexpr int kBaseLevel = 101;

class KnowledgeBase {
 public:
  // The store of a program: its databases, the Settings switches (Indexing
  // is read at each retrieval), its output (listings and index messages),
  // its kb_name, its user break, which every change holds off, and its GUI,
  // whose pending events each retrieval lets through. `semantics` widens
  // indexed retrieval to the words that reach a goal's word by is-a.
  KnowledgeBase(state::ProgramState& state, const grammar::Semantics& semantics);
  // A store without a program around it: the same, with a user break of its
  // own and no events to let through.
  KnowledgeBase(extdb::Registry& databases, const state::ScreenSettings& settings,
                const grammar::Semantics& semantics, core::OutputRouter& out,
                std::optional<state::KbName>& kb_name);
  KnowledgeBase(const KnowledgeBase&) = delete;
  KnowledgeBase& operator=(const KnowledgeBase&) = delete;

  // -- The file --------------------------------------------------------------

  // Opens `file` under the selector "kb" at `place`, or creates it with its
  // six trees when no file of that name exists (a memory place then makes a
  // new memory database that close_kb writes to `file`). Raises
  // extdb::FileError for a damaged file or one that is not ours (left as it
  // was), extdb::InUseError when another instance holds it. A previously
  // open knowledge base stays open when this fails.
  //
  // open_kb, load_kb, close_kb and erase_kb raise core::RuntimeError
  // (kKbInUseCode), changing nothing, while a retrieval (or a walk of
  // adj_ind_del or del_chain) is running: an event let through by it cannot
  // close the file under it or under its caller.
  void open_kb(const std::string& file, extdb::Place place);
  // Writes a memory copy back to its file, then closes. Nothing when none
  // is open.
  void close_kb();
  bool is_open() const { return open_db_ != nullptr; }
  // The open file and place, as kb_name records them.
  std::string file() const { return kb_name_ ? kb_name_->file : std::string(); }
  extdb::Place place() const { return kb_name_ ? kb_name_->place : extdb::Place::in_file; }

  // Loads another knowledge base: opens `file` first (in the file, or as a
  // memory copy of it), and only when that succeeded closes the old one.
  // Raises as open_kb, the old knowledge base then staying open.
  void load_kb(const std::string& file, extdb::Place place);
  // Copies the open knowledge base to `file`; it stays open. Raises
  // core::RuntimeError when `file` is the open file itself.
  void save_kb_as(const std::string& file);
  // Closes the knowledge base, deletes its file and creates it anew, empty.
  void erase_kb();

  // -- Storing -------------------------------------------------------------

  // Appends c(Head, Body) to `chain` with its chain key and, in index mode
  // 1, the word keys of the sentence Head holds. A head that is no sentence
  // gets no key. One transaction. Returns the new reference.
  Ref insert_kb(int index_mode, std::string_view chain, const sterm& head, const sterm& body);
  // The same for a head made from `sentence` (head is conv::sent_list of
  // it), whose keys are then taken from the sentence itself.
  Ref insert_kb(int index_mode, std::string_view chain, const sent& sentence, const sterm& head,
                const sterm& body);
  // Appends the chain step s(Sentence), with its chain key and, in index
  // mode 1, its word keys.
  Ref insert_kb1(int index_mode, std::string_view chain, const sent& sentence);
  // Replaces the clause `ref` by c(Head, Body): the old keys go, the new
  // head's keys come, the reference stays. Fails (false, nothing changed)
  // when `ref` is no clause of a statement chain. One transaction.
  bool replace_kb(Ref ref, const sterm& head, const sterm& body);

  // Adds word keys to every clause of `chain` that has none (mode > 0), and
  // chain keys to those that have none (mode other than 2).
  void adj_ind_ins(int mode, std::string_view chain);
  // Removes the keys of every term of `chain`; in mode 1 also the chain's
  // name record. False in mode 1 when the chain has no name record.
  bool adj_ind_del(int mode, std::string_view chain);

  // -- Retrieval -------------------------------------------------------------

  // The candidate clauses for `goal`, in index order with Indexing on, every
  // clause of the knowledge base in chain order with it off. A candidate is
  // any clause whose head may match the goal; the caller unifies. k returns
  // true to accept and stop; then ind_clause returns true.
  bool ind_clause(const sent& goal, FunctionRef<bool(const Clause&)> k);
  // Whether retrieval goes through the word index (the Indexing switch).
  bool indexing() const { return settings_.contains<state::indexing_flag>(); }
  // Every clause of every statement chain but the future work chain, in the
  // order the chains were created.
  bool clause(FunctionRef<bool(const Clause&)> k);
  // Every clause of `chain`, in chain order.
  bool clause(std::string_view chain, FunctionRef<bool(const Clause&)> k);
  // clause(k) for the clauses that can match a term of the texts `texts`
  // (phrase_texts), the others passed over unread: those whose heads hold
  // a variable, a labelled phrase, one of the texts or a word that is-a one
  // of them (a proper name also as written). The unifier matches such a
  // term in no other way unless the semantics relate phrases or variables
  // have declared values, which the caller rules out.
  bool clause_with_texts(const std::vector<std::string>& texts, FunctionRef<bool(const Clause&)> k);
  // clause(k) and clause_with_texts with each clause as compiled, its
  // stored terms not built.
  bool compiled_clauses(FunctionRef<bool(const CompiledClause&)> k);
  bool compiled_with_texts(const std::vector<std::string>& texts, FunctionRef<bool(const CompiledClause&)> k);
  // Each of these lets the pending window events through once, before
  // it looks for its first candidate, so that Break is seen during a long
  // proof; a handler run then may search and change the knowledge base.
  // The chain of the stored term `ref`.
  std::optional<std::string> ref_chain(Ref ref);

  // -- The compiled clauses (clause_store.h) ---------------------------------

  // Starts `s` on the candidates of a goal for the engine: as ind_clause
  // gives them, narrowed by what the goal's arguments ask. Lets the
  // pending window events through first when they were last let through
  // more than a moment ago.
  void start_search(CandidateSearch& s);
  // Every rule (a clause whose body is not a("true")) of every chain but
  // the future work chain, or of `chain`, in order.
  bool rules(FunctionRef<bool(const RecordPtr&)> k);
  bool rules(std::string_view chain, FunctionRef<bool(const RecordPtr&)> k);
  ClauseStore& clauses() { return store_; }


  // The nesting level of searches (ind_stack_level), which the rule trial
  // raises and lowers and a conjunction saves and restores. With none
  // recorded it reads as kBaseLevel. inc: none recorded gives kBaseLevel,
  // else N+1; dec: N-1 but never below kBaseLevel (none recorded gives
  // kBaseLevel); restore: the level becomes N. A word search that resumes
  // after its first candidate sets the level back to the one at which it
  // started.
  void inc_ind_stack_level() { level_ = level_ ? *level_ + 1 : kBaseLevel; }
  void dec_ind_stack_level() { level_ = level_ && *level_ > kBaseLevel ? *level_ - 1 : kBaseLevel; }
  int get_ind_stack_level() const { return level_.value_or(kBaseLevel); }
  void restore_ind_stack_level(int level) { level_ = level; }

  // -- Deleting ----------------------------------------------------------------

  // Deletes each candidate of `goal` that `matches` accepts, with its keys;
  // each deletion is one transaction. Returns the number deleted.
  int del_kb(const sent& goal, FunctionRef<bool(const Clause&)> matches);
  // Asks, then deletes every rule (a clause whose body is not a("true")) of
  // `chain`. Returns "% rules deleted.".
  std::string del_rules(std::string_view chain, gui::Questions& questions);
  // Removes the keys of `chain`'s terms and the chain itself.
  void del_chain(int mode, std::string_view chain);

  // chapt_w: the open B+tree of a chapter being recorded, under the tree's
  // name, newest first. Forgotten when the knowledge base is closed.
  void put_chapt_w(std::string name, extdb::TreeHandle tree);
  std::optional<extdb::TreeHandle> get_chapt_w(std::string_view name) const;
  // Closes the tree recorded for `name` and forgets it (the tree stays in
  // the file); nothing when none is recorded.
  void close_bt(std::string_view name);
  // Deletes the B+tree `name` (a chapter's tree) from the file, closing and
  // forgetting the tree recorded for it; nothing when the file holds none.
  // The store's own six trees are never deleted.
  void del_bt(std::string_view name);

  // -- Work chains and plan rollback -------------------------------------------

  // kb_section: the current section, "main" when none is set.
  void set_kb_section(std::optional<std::string> section) { section_ = std::move(section); }
  std::string get_kb_sect() const { return section_.value_or("main"); }
  // The problem being set up (probl_id0), whose statements every section
  // sends to "pr_sp_" + name.
  void set_problem_setup(std::optional<std::string> name) {
    problem_setup_ = std::move(name);
    ++work_chain_names_;
  }
  std::string get_work_chain(std::string_view section);
  bool swap_work_chains();
  // curr_ref: the clause whose trial succeeded last.
  void set_curr_ref(Ref ref) { curr_ref_ = ref; }
  std::optional<Ref> get_curr_ref() const { return curr_ref_; }
  // The state of plan chain `chain`, and the rollback to it: every term
  // appended after the mark is deleted with its chain key.
  ChainMark put_bcktrck_ch_ptr(std::string_view chain);
  void bcktrck_chain(std::string_view chain, const ChainMark& mark);

  // -- Chain elements and chain kinds -----------------------------------------

  // One stored element of a chain: a clause c(Head, Body), or a recorded
  // step s(Sentence); neither for a term of another form.
  struct Element {
    std::optional<Clause> clause;
    std::shared_ptr<const sent> step;
  };
  // The first element of `chain`; nullopt for an empty or missing chain.
  std::optional<Ref> chain_first(std::string_view chain);
  // The element after `ref` in its chain; nullopt at the last one. Raises
  // core::RuntimeError (kStaleRefCode) when `ref` names no stored term,
  // for instance after its chain was deleted.
  std::optional<Ref> chain_next(Ref ref);
  // The element stored under `ref`; raises as chain_next.
  Element element(Ref ref);
  // True when `chain` holds no term (also when it does not exist).
  bool chain_empty(std::string_view chain);

  // The kind that the command which made `chain` recorded for it
  // ("chapter", "compiled"); nullopt for a chain no command recorded.
  // Kinds are kept in the file, so they outlive the session.
  std::optional<std::string> chain_kind(std::string_view chain);
  void set_chain_kind(std::string_view chain, std::string_view kind);

  // A chapter's key tree: created empty (key length 10, duplicates
  // allowed), and its keys added. The handle is valid until the tree is
  // closed (close_bt, del_bt).
  extdb::TreeHandle create_chapter_tree(std::string_view name);
  void chapter_key(extdb::TreeHandle tree, std::string_view key, Ref ref);

  // -- Listings ------------------------------------------------------------------

  // The statistics line and every key of tree `tree` (one of the six).
  void list_keys(std::string_view tree);
  // Every term of `chain` with its reference.
  void list_terms(std::string_view chain);

  // A number that changes with every change this store makes to the open
  // knowledge base (and when another one is opened), so that a reader may
  // keep what it retrieved while the number stays.
  std::uint64_t generation() const { return generation_; }

  // Set when a word's duplicate numbers ran out while storing; the store
  // then calls `on_index_overflow` (the dialogue sets its break flag there,
  // so that the running dialogue stops). Cleared by the caller.
  bool index_overflow = false;
  std::function<void()> on_index_overflow;

  // For the tests and the benchmarks: the open database.
  extdb::Database& db();

 private:
  // Raises "No knowledge base is open." unless one is.
  void need_open() const;
  enum Tree { preds, subjs, objs, refs, chains, chainn, kTrees };

  using TreeHandles = std::array<extdb::TreeHandle, kTrees>;

  void create_trees(extdb::Database& d);
  // Opens or creates the database of `file` under `selector`; a file in a
  // file place may be left to `check` (Registry::open).
  extdb::Database& open_at(const std::string& selector, const std::string& file,
                           extdb::Place place, extdb::FileCheck& check);
  // The store's trees in `d`: FileError when one is missing, as `d` is then
  // no knowledge-base file.
  static TreeHandles open_trees(extdb::Database& d, const std::string& file);
  // Makes the database under selector_, whose trees are `trees`, the
  // knowledge base of `file`.
  void adopt(const std::string& file, extdb::Place place, const TreeHandles& trees);
  extdb::TreeHandle tree(Tree t) const { return handles_[t]; }

  // A word key given to a record, which the memory takes once the change
  // is made.
  struct AddedWordKey {
    Tree tree;
    Field field;
    std::uint32_t number;
  };
  // Gives the record at `ref` the word keys of `x` in the file; the memory
  // takes them from the end of change_keys_, where they are put.
  void write_word_keys(const sent& x, Ref ref);
  // The same, with the memory's change noted for the record it holds at
  // `ref`.
  void add_word_keys(const sent& x, Ref ref);
  void add_role_keys(extdb::Database& d, Tree t, Role role, const std::vector<std::string>& words,
                     Ref ref, std::string_view ref_text);
  // Puts the word keys change_keys_[first, last) in the memory's lists for
  // `r`.
  void enter_word_keys(Record& r, std::size_t first, std::size_t last);
  // Notes the memory's change for the record `r` stored at the end of
  // `chain`, with the word keys change_keys_[first, last).
  void note_stored(RecordPtr r, std::string_view chain, std::size_t first, std::size_t last);
  void remove_word_keys(const sent& x, Ref ref);
  // Runs `work` as one transaction of the file; the changes it noted for
  // the memory (note) are made there once the file took the transaction.
  void change(FunctionRef<void()> work);
  void note(std::function<void()> memory_change) { pending_.push_back(std::move(memory_change)); }
  // Reads the open file into memory.
  void load_memory();
  // Reads every term and key of `d`, whose trees are `trees`, into the
  // empty store `into`.
  static void read_file(extdb::Database& d, const TreeHandles& trees, ClauseStore& into);
  // The keys of the word trees and of refs, as read_file walks them
  // (on a thread of its own) before the records they name are made.
  struct FoundKeys {
    struct WordKey {
      std::uint32_t field;  // in `fields`
      std::uint32_t number;
      Ref ref;
    };
    struct RefsKey {
      Ref ref;
      std::uint32_t field;
    };
    std::vector<WordKey> words[3];  // preds, subjs, objs
    std::vector<RefsKey> refs;
    // The word fields, each once for the keys in a row that have it.
    std::vector<std::string> fields;
    std::uint32_t field(std::string_view f);
  };
  // Touches the file alone, not the memory.
  static void walk_keys(extdb::Database& d, const TreeHandles& trees, FoundKeys& out);
  // Puts the keys found in the word lists and the records of `store`,
  // `by_ref` being the records by reference (empty: none such, find them
  // in the store).
  static void add_keys(ClauseStore& store, const FoundKeys& keys, const std::vector<Record*>& by_ref);
  bool has_word_keys(const sent& x, Ref ref);
  Ref insert_clause(int index_mode, std::string_view chain, const sent* sentence, const sterm& head,
                    const sterm& body);
  void add_chain_key(Ref ref, std::string_view chain);
  bool remove_chain_key(Ref ref);
  std::optional<Ref> name_record(std::string_view chain);
  void delete_term(Ref ref);
  void remove_chain_keys(int mode, std::string_view chain, bool& named);
  bool chain_clauses(std::string_view chain, FunctionRef<bool(const Clause&)> k);
  // Each record of every chain but the future work chain, in retrieval
  // order, until `k` gives true, the window's events let through first.
  bool whole_base(FunctionRef<bool(Record&)> k);
  // start_search without the window events.
  void begin_search(CandidateSearch& s);
  // Gives the store the name of the future work chain, which the walk over
  // every chain leaves out, when it may have changed since it last did.
  void exclude_future_chain();
  static void check_chain_name(std::string_view chain);
  void let_events_through();
  void commit_changes();
  void refuse_while_searching() const;

  extdb::Registry& databases_;
  const state::ScreenSettings& settings_;
  const grammar::Semantics& semantics_;
  core::OutputRouter& out_;
  std::optional<state::KbName>& kb_name_;
  core::UserBreak own_break_;
  core::UserBreak& user_break_;
  gui::Gui* gui_ = nullptr;
  // Commits the changes waiting in the engine's group before events go.
  gui::BeforeEvents commit_hook_;
  std::string selector_ = "kb";
  // The database under selector_ while it is open (set where it opens and
  // closes), so that asking whether one is open costs no look-up.
  extdb::Database* open_db_ = nullptr;
  std::array<extdb::TreeHandle, kTrees> handles_{};

  std::optional<std::string> section_;
  std::optional<std::string> problem_setup_;
  std::optional<std::pair<std::string, std::string>> work_chains_;  // present, future
  // Changes whenever get_work_chain may answer otherwise (a swap, a
  // problem's set-up begun or ended); the store was given the future
  // chain's name at `excluded_names_`.
  std::uint64_t work_chain_names_ = 0;
  std::uint64_t excluded_names_ = ~std::uint64_t{0};
  std::optional<Ref> curr_ref_;
  std::uint64_t generation_ = 0;
  std::optional<int> level_;
  std::vector<std::pair<std::string, extdb::TreeHandle>> chapt_w_;
  // Retrievals running (nested ones counted too).
  int searching_ = 0;
  // The knowledge base in memory, and the memory changes of the transaction
  // being made; while one runs, the numbers its word keys took.
  ClauseStore store_;
  std::vector<std::function<void()>> pending_;
  // The encoding of the clause being stored, its room kept from one clause
  // to the next.
  std::string clause_bytes_;
  // The encoding of a dn record, likewise.
  std::string dn_bytes_;
  // The word key being made, likewise.
  std::string key_bytes_;
  int changing_ = 0;
  // The word keys the change gave, in order, until its memory changes are
  // made; the highest numbers of those before change_keys_[mapped_keys_]
  // are in pending_numbers_ too, so that a change of many records finds
  // them without a walk.
  std::vector<AddedWordKey> change_keys_;
  std::size_t mapped_keys_ = 0;
  std::map<std::pair<int, Field>, std::uint32_t> pending_numbers_;
  // The name records of the chains, as the file holds them.
  std::map<std::string, Ref, std::less<>> names_;
  std::set<std::uint32_t> pending_gone_;
};

}  // namespace velmor::kb
