// The knowledge-base file, storing and removing clauses with their keys,
// retrieval, deletion, work chains and listings.
#include "knowledge_base/kb_store.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>

#include "grammar/semantic_tests.h"
#include "platform_layer/core/runtime_error.h"
#include "platform_layer/facts/term_text.h"
#include "term_conversion/conversion.h"
#include "term_conversion/stored_term.h"

namespace velmor::kb {

namespace fs = std::filesystem;
using extdb::Place;
using facts::Term;

namespace {

// The store's own chains. Their names begin with a byte that no chain name
// given to the store may begin with, so user text never reaches them.
constexpr char kInternal = '\x01';
const std::string kChainsChain = std::string(1, kInternal) + "chains";
const std::string kDnChain = std::string(1, kInternal) + "duplicate_numbers";
// kind(Chain, Kind) records of the chains that commands made.
const std::string kKindsChain = std::string(1, kInternal) + "chain_kinds";

constexpr std::uint32_t kMaxDuplicate = 2147483647;

const char* const kTreeNames[] = {"preds", "subjs", "objs", "refs", "chains", "chainn"};

const sterm& true_body() {
  static const sterm t = sterm::a{"true"};
  return t;
}

Term clause_term(const sterm& head, const sterm& body) {
  return Term::compound("c", facts::terms(conv::stored_form(head), conv::stored_form(body)));
}

// The sentence a stored record indexes: the head of c(Head, Body), or the
// sentence of a chain step s(Sentence).
std::optional<sent> record_sentence(const Term& t) {
  if (t.is_compound("c", 2)) {
    if (auto head = conv::from_stored_form(t.args()[0])) return conv::sent_list(*head);
    return std::nullopt;
  }
  if (t.is_compound("s", 1)) return grammar::from_facts<sent>(t.args()[0]);
  return std::nullopt;
}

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

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

}  // namespace

// ---- The file ------------------------------------------------------------

KnowledgeBase::KnowledgeBase(extdb::Registry& databases, const state::ScreenSettings& settings,
                             const grammar::Semantics& semantics, core::OutputRouter& out,
                             std::optional<state::KbName>& kb_name)
    : databases_(databases),
      settings_(settings),
      semantics_(semantics),
      out_(out),
      kb_name_(kb_name),
      user_break_(own_break_),
      store_(semantics) {}

KnowledgeBase::KnowledgeBase(state::ProgramState& state, const grammar::Semantics& semantics)
    : databases_(state.databases),
      settings_(state.screen_settings),
      semantics_(semantics),
      out_(state.output),
      kb_name_(state.kb_name),
      user_break_(state.user_break),
      gui_(&state.gui()),
      commit_hook_(gui_->beforeEvents([this] { commit_changes(); })),
      store_(semantics) {}

void KnowledgeBase::let_events_through() {
  if (gui_) gui_->processEvents();
}

void KnowledgeBase::commit_changes() {
  if (!is_open()) return;
  try {
    databases_.db(selector_).commit_group();
  } catch (const std::exception& e) {
    out_.write(std::string("\nThe latest changes of the knowledge base could not be written: ") + e.what());
    // The file undid them: the memory takes the file again.
    if (!store_.searching()) load_memory();
  }
}

void KnowledgeBase::refuse_while_searching() const {
  if (searching_ > 0 || store_.searching())
    throw core::RuntimeError(kKbInUseCode,
                             "The knowledge base cannot be closed while it is being searched.");
}

bool KnowledgeBase::is_open() const { return databases_.is_open(selector_); }

extdb::Database& KnowledgeBase::db() {
  if (!is_open()) throw core::RuntimeError(kNotOpenCode, "No knowledge base is open.");
  return databases_.db(selector_);
}

void KnowledgeBase::create_trees(extdb::Database& d) {
  d.create_tree("preds", 25, 4, false);
  d.create_tree("subjs", 25, 4, false);
  d.create_tree("objs", 25, 4, false);
  d.create_tree("refs", 25, 4, true);
  d.create_tree("chains", 10, 4, false);
  // Chain names are keys of their own length, so they are kept whole.
  d.create_tree("chainn", kMaxChainName, 4, false);
}

extdb::Database& KnowledgeBase::open_at(const std::string& selector, const std::string& file,
                                        Place place) {
  const bool memory = place != Place::in_file;
  if (!fs::exists(file)) {
    extdb::Database& d = databases_.create(selector, place, file);
    create_trees(d);
    return d;
  }
  if (memory) {
    const std::string loading = selector + ".load";
    databases_.open(loading, Place::in_file, file);
    try {
      databases_.copy_to_memory(loading, file);
    } catch (...) {
      databases_.close(loading);
      throw;
    }
    databases_.close(loading);
  }
  extdb::Database& d = databases_.open(selector, place, file);
  // Every tree must be there, or this is not a knowledge-base file.
  std::set<std::string> names;
  d.tree_names([&](const std::string& n) {
    names.insert(n);
    return false;
  });
  for (const char* n : kTreeNames) {
    if (!names.count(n)) {
      databases_.close(selector);
      if (memory) databases_.drop_memory(file);
      throw extdb::FileError("The file " + file + " is not a knowledge base: it has no tree \"" + n +
                             "\".");
    }
  }
  return d;
}

void KnowledgeBase::adopt(const std::string& file, Place place) {
  extdb::Database& d = databases_.db(selector_);
  // One commit for the changes between two passes of the event loop.
  if (gui_) d.set_grouping(true);
  for (int t = 0; t < kTrees; ++t) handles_[t] = d.open_tree(kTreeNames[t]);
  kb_name_ = state::KbName{selector_, file, place};
  load_memory();
}

void KnowledgeBase::load_memory() {
  store_.clear();
  names_.clear();
  extdb::Database& d = db();
  std::vector<std::string> names;
  d.chain_names([&](const std::string& n) {
    if (n.empty() || n.front() != kInternal) names.push_back(n);
    return false;
  });
  for (const std::string& n : names) {
    d.chain_terms(n, [&](Ref ref, const Term& t) {
      RecordPtr r;
      try {
        r = store_.compile(t);
      } catch (const core::LimitError&) {
        r = std::make_shared<Record>(store_.symbols());
      }
      r->ref = ref;
      store_.add(std::move(r), n);
      return false;
    });
  }
  // The word keys, in key order, and the words of each term's refs keys.
  for (Tree t : {preds, subjs, objs}) {
    extdb::KeyWalk walk = d.key_walk(tree(t), "");
    for (const extdb::KeyRef* at = walk.next(); at; at = walk.next()) {
      if (at->key.size() < 15) continue;
      std::uint32_t number = 0;
      std::from_chars(at->key.data() + 15, at->key.data() + at->key.size(), number);
      store_.add_word_entry(t, std::string_view(at->key).substr(0, 15), number, store_.find(at->ref));
    }
  }
  extdb::KeyWalk walk = d.key_walk(tree(refs), "");
  for (const extdb::KeyRef* at = walk.next(); at; at = walk.next()) {
    if (at->key.size() < 15) continue;
    std::string_view text = std::string_view(at->key).substr(15);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    const auto ref = extdb::text_to_ref(text);
    if (!ref) continue;
    if (Record* r = store_.find(*ref)) store_.add_refs_word(*r, std::string_view(at->key).substr(0, 15));
  }
}

void KnowledgeBase::change(FunctionRef<void()> work) {
  extdb::Database& d = db();
  const std::size_t first = pending_.size();
  ++changing_;
  try {
    d.atomically(work);
  } catch (...) {
    --changing_;
    pending_.resize(first);
    if (changing_ == 0) pending_numbers_.clear();
    throw;
  }
  if (--changing_ > 0) return;
  // The file took the whole change: the memory follows it.
  std::vector<std::function<void()>> done;
  done.swap(pending_);
  pending_numbers_.clear();
  pending_gone_.clear();
  for (auto& f : done) f();
}

void KnowledgeBase::open_kb(const std::string& file, Place place) {
  refuse_while_searching();
  ++generation_;
  // The new file is opened under a selector of its own; the old knowledge
  // base is closed only when that succeeded.
  const std::string next = selector_ == "kb" ? "kb.next" : "kb";
  open_at(next, file, place);
  try {
    close_kb();
  } catch (...) {
    // The old one could not be written back: it stays the knowledge base.
    databases_.close(next);
    if (place != Place::in_file && databases_.memory_exists(file)) databases_.drop_memory(file);
    throw;
  }
  selector_ = next;
  adopt(file, place);
}

void KnowledgeBase::load_kb(const std::string& file, Place place) { open_kb(file, place); }

void KnowledgeBase::close_kb() {
  ++generation_;
  if (!is_open()) return;
  refuse_while_searching();
  chapt_w_.clear();  // their handles close with the database
  const std::string file = this->file();
  const bool memory = place() != Place::in_file;
  if (memory) databases_.copy_to_file(selector_, file);
  databases_.close(selector_);
  if (memory && databases_.memory_exists(file)) databases_.drop_memory(file);
  store_.clear();
  names_.clear();
}

void KnowledgeBase::save_kb_as(const std::string& file) {
  db();
  if (same_file(file, this->file()))
    throw core::RuntimeError(kKbFileCode,
                             "The knowledge base cannot be saved onto its own file " + file + ".");
  databases_.copy_to_file(selector_, file);
}

void KnowledgeBase::erase_kb() {
  ++generation_;
  db();
  refuse_while_searching();
  chapt_w_.clear();
  const std::string file = this->file();
  const Place place = this->place();
  databases_.close(selector_);
  if (place != Place::in_file && databases_.memory_exists(file)) databases_.drop_memory(file);
  databases_.delete_file(file);
  create_trees(databases_.create(selector_, place, file));
  adopt(file, place);
}

// ---- Keys of one stored term --------------------------------------------

void KnowledgeBase::check_chain_name(std::string_view chain) {
  if (!chain.empty() && chain.front() == kInternal)
    throw core::RuntimeError(kChainNameCode, "A chain name cannot begin with a control character.");
  if (chain.size() > kMaxChainName)
    throw core::RuntimeError(kChainNameCode, "A chain name is longer than " +
                                                 std::to_string(kMaxChainName) + " characters.");
}

void KnowledgeBase::add_role_keys(Tree t, Role role, const std::vector<std::string>& words,
                                  Ref ref) {
  extdb::Database& d = db();
  for (const std::string& w : words) {
    // The highest number of the word, as the memory holds the tree, with
    // the keys of this change.
    const std::string field = word_field(w);
    const auto taken = pending_numbers_.find({t, field});
    const std::uint32_t n =
        taken != pending_numbers_.end()
            ? taken->second
            : store_.highest_number(t, field, [&](Ref r) { return pending_gone_.count(r.value()) > 0; });
    if (n == kMaxDuplicate) {
      index_overflow = true;
      out_.write("\nIndexing error. Max number of duplicate keys (2147483647) is reached.");
      if (on_index_overflow) on_index_overflow();
      continue;
    }
    d.key_insert_new(tree(t), word_key(w, n + 1), ref);
    pending_numbers_[{t, field}] = n + 1;
    const Ref dn = d.chain_append(
        kDnChain, Term::compound("dn", facts::terms(Term::integer(n + 1), Term::integer(static_cast<int>(role)))));
    d.key_insert_new(tree(refs), refs_key(w, ref), dn);
    note([this, t, field, n, ref] {
      if (Record* r = store_.find(ref)) {
        store_.add_word_entry(t, field, n + 1, r);
        store_.add_refs_word(*r, field);
      }
    });
  }
}

void KnowledgeBase::add_word_keys(const sent& x, Ref ref) {
  add_role_keys(preds, Role::pred, pred_words(x), ref);
  add_role_keys(subjs, Role::subj, subj_words(x), ref);
  add_role_keys(objs, Role::obj, obj_words(x), ref);
}

void KnowledgeBase::remove_word_keys(const sent& x, Ref ref) {
  extdb::Database& d = db();
  pending_gone_.insert(ref.value());
  note([this, ref] {
    if (Record* r = store_.find(ref)) store_.remove_word_entries(*r);
  });
  const auto role_words = [&](Role role) {
    return role == Role::pred ? pred_words(x) : role == Role::subj ? subj_words(x) : obj_words(x);
  };
  for (Role role : {Role::pred, Role::subj, Role::obj}) {
    const Tree t = role == Role::pred ? preds : role == Role::subj ? subjs : objs;
    for (const std::string& w : role_words(role)) {
      // The refs entries of (word, term) name their role and number in
      // their dn record; take the first of this role.
      const std::string rk = refs_key(w, ref);
      extdb::Cursor c = d.new_cursor(tree(refs));
      if (!d.key_search(c, rk)) continue;
      for (auto at = d.key_current(c); at && at->key == rk;
           at = d.key_next(c) ? d.key_current(c) : std::nullopt) {
        const Term dn = d.term(at->ref);
        if (!dn.is_compound("dn", 2) || dn.args()[1].as_int() != static_cast<int>(role)) continue;
        const auto n = static_cast<std::uint32_t>(dn.args()[0].as_int());
        d.key_delete(tree(t), word_key(w, n), ref);
        d.key_delete(tree(refs), rk, at->ref);
        d.term_delete(at->ref);
        break;
      }
    }
  }
}

std::optional<Ref> KnowledgeBase::name_record(std::string_view chain) {
  if (const auto known = names_.find(chain); known != names_.end()) return known->second;
  extdb::Cursor c = db().new_cursor(tree(chainn));
  const std::optional<Ref> name = db().key_search(c, chain);
  // Kept once the change that read it took, as the record may be one this
  // very change made.
  if (name) note([this, chain = std::string(chain), name] { names_.emplace(chain, *name); });
  return name;
}

void KnowledgeBase::add_chain_key(Ref ref, std::string_view chain) {
  extdb::Database& d = db();
  std::optional<Ref> name = name_record(chain);
  if (!name) {
    name = d.chain_append(kChainsChain, Term::str(std::string(chain)));
    d.key_insert(tree(chainn), chain, *name);
    note([this, chain = std::string(chain), name] { names_.emplace(chain, *name); });
  }
  d.key_insert_new(tree(chains), extdb::ref_to_text(ref), *name);
}

bool KnowledgeBase::remove_chain_key(Ref ref) {
  extdb::Database& d = db();
  extdb::Cursor c = d.new_cursor(tree(chains));
  const std::string key = extdb::ref_to_text(ref);
  const auto name = d.key_search(c, key);
  if (!name) return false;
  d.key_delete(tree(chains), key, *name);
  return true;
}

void KnowledgeBase::delete_term(Ref ref) {
  extdb::Database& d = db();
  if (auto x = record_sentence(d.term(ref))) remove_word_keys(*x, ref);
  remove_chain_key(ref);
  d.term_delete(ref);
  note([this, ref] { store_.erase(ref); });
}

bool KnowledgeBase::has_word_keys(const sent& x, Ref ref) {
  for (const auto& words : {pred_words(x), subj_words(x), obj_words(x)}) {
    if (words.empty()) continue;
    extdb::Cursor c = db().new_cursor(tree(refs));
    return db().key_search(c, refs_key(words.front(), ref)).has_value();
  }
  return false;
}

// ---- Storing ---------------------------------------------------------------

Ref KnowledgeBase::insert_kb(int index_mode, std::string_view chain, const sterm& head,
                             const sterm& body) {
  return insert_clause(index_mode, chain, nullptr, head, body);
}

Ref KnowledgeBase::insert_kb(int index_mode, std::string_view chain, const sent& sentence, const sterm& head,
                             const sterm& body) {
  return insert_clause(index_mode, chain, &sentence, head, body);
}

Ref KnowledgeBase::insert_clause(int index_mode, std::string_view chain, const sent* sentence,
                                 const sterm& head, const sterm& body) {
  ++generation_;
  check_chain_name(chain);
  extdb::Database& d = db();
  const core::UserBreak::Off hold(user_break_);
  const Term term = clause_term(head, body);
  RecordPtr compiled = store_.compile_clause(head, body);
  Ref ref;
  change([&] {
    ref = d.chain_append(chain, term);
    compiled->ref = ref;
    note([this, compiled, chain = std::string(chain)] { store_.add(compiled, chain); });
    // A head that is no sentence gets no key at all.
    if (sentence) {
      if (index_mode == 1) add_word_keys(*sentence, ref);
      add_chain_key(ref, chain);
    } else if (auto x = conv::sent_list(head)) {
      if (index_mode == 1) add_word_keys(*x, ref);
      add_chain_key(ref, chain);
    }
  });
  return ref;
}

Ref KnowledgeBase::insert_kb1(int index_mode, std::string_view chain, const sent& sentence) {
  ++generation_;
  check_chain_name(chain);
  extdb::Database& d = db();
  const core::UserBreak::Off hold(user_break_);
  const Term term = Term::compound("s", {grammar::to_facts(sentence)});
  RecordPtr compiled = store_.compile_step(sentence);
  Ref ref;
  change([&] {
    ref = d.chain_append(chain, term);
    compiled->ref = ref;
    note([this, compiled, chain = std::string(chain)] { store_.add(compiled, chain); });
    if (index_mode == 1) add_word_keys(sentence, ref);
    add_chain_key(ref, chain);
  });
  return ref;
}

bool KnowledgeBase::replace_kb(Ref ref, const sterm& head, const sterm& body) {
  ++generation_;
  extdb::Database& d = db();
  const core::UserBreak::Off hold(user_break_);
  bool done = false;
  RecordPtr compiled = store_.compile_clause(head, body);
  change([&] {
    std::optional<Term> old;
    try {
      old = d.term(ref);
    } catch (const extdb::RefError&) {
      return;
    }
    if (!old->is_compound("c", 2) || !ref_chain(ref)) return;
    bool indexed = false;
    if (auto x = record_sentence(*old)) {
      indexed = has_word_keys(*x, ref);
      remove_word_keys(*x, ref);
    }
    d.term_replace(ref, clause_term(head, body));
    note([this, ref, compiled] { store_.replace(ref, compiled); });
    if (auto x = conv::sent_list(head); x && indexed) add_word_keys(*x, ref);
    done = true;
  });
  return done;
}

void KnowledgeBase::adj_ind_ins(int mode, std::string_view chain) {
  ++generation_;
  check_chain_name(chain);
  extdb::Database& d = db();
  change([&] {
    d.chain_terms(chain, [&](Ref ref, const Term& t) {
      if (!t.is_compound("c", 2)) return false;
      const auto x = record_sentence(t);
      if (!x) return false;
      if (mode > 0 && !has_word_keys(*x, ref)) add_word_keys(*x, ref);
      if (mode != 2) {
        extdb::Cursor c = d.new_cursor(tree(chains));
        if (!d.key_search(c, extdb::ref_to_text(ref))) add_chain_key(ref, chain);
      }
      return false;
    });
  });
}

bool KnowledgeBase::adj_ind_del(int mode, std::string_view chain) {
  ++generation_;
  check_chain_name(chain);
  db();
  const Searching searching(searching_);
  let_events_through();
  bool named = true;
  change([&] { remove_chain_keys(mode, chain, named); });
  return named;
}

void KnowledgeBase::remove_chain_keys(int mode, std::string_view chain, bool& named) {
  extdb::Database& d = db();
  // Every record's keys go, whatever its kind and the Indexing switch, so
  // that no key outlives its record.
  d.chain_terms(chain, [&](Ref ref, const Term& t) {
    if (auto x = record_sentence(t)) remove_word_keys(*x, ref);
    remove_chain_key(ref);
    return false;
  });
  if (mode != 1) return;
  const auto name = name_record(chain);
  if (!name) {
    named = false;
    return;
  }
  if (const auto known = names_.find(chain); known != names_.end()) names_.erase(known);
  d.key_delete(tree(chainn), chain, *name);
  d.term_delete(*name);
}

// ---- Retrieval -------------------------------------------------------------

namespace {

Clause clause_of(const Record& r) { return Clause{r.pattern.to_sterm(r.head), r.pattern.to_sterm(r.body), r.ref}; }

}  // namespace

void KnowledgeBase::start_search(CandidateSearch& s, const GoalKey& key) {
  // The window's events go through a few times a second while a proof
  // runs, not at every rule trial, which they would slow many times over.
  constexpr auto kEventsEvery = std::chrono::milliseconds(20);
  if (gui_) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= events_due_) {
      events_due_ = now + kEventsEvery;
      db();
      const Searching searching(searching_);
      let_events_through();
    }
  }
  begin_search(s, key);
}

void KnowledgeBase::begin_search(CandidateSearch& s, const GoalKey& key) {
  db();
  store_.set_excluded(get_work_chain("future"));
  s.start(key, indexing());
}

bool KnowledgeBase::ind_clause(const sent& goal, FunctionRef<bool(const Clause&)> k) {
  const Searching searching(searching_);
  const GoalKey key = words_key(pred_words(goal), subj_words(goal), obj_words(goal));
  db();
  let_events_through();
  CandidateSearch s(store_);
  begin_search(s, key);
  const int level = get_ind_stack_level();
  while (const Record* r = s.next()) {
    const RecordPtr hold = const_cast<Record*>(r)->shared_from_this();
    if (k(clause_of(*r))) return true;
    restore_ind_stack_level(level);  // resumed: back to the level it began at
  }
  return false;
}

bool KnowledgeBase::whole_base(FunctionRef<bool(Record&)> k) {
  db();
  const Searching searching(searching_);
  let_events_through();
  store_.set_excluded(get_work_chain("future"));
  CandidateSearch s(store_, GoalKey{}, false);
  while (const Record* r = s.next())
    if (k(const_cast<Record&>(*r))) return true;
  return false;
}

bool KnowledgeBase::clause(FunctionRef<bool(const Clause&)> k) {
  return whole_base([&](Record& r) {
    const RecordPtr hold = r.shared_from_this();
    return k(clause_of(r));
  });
}

bool KnowledgeBase::clause(std::string_view chain, FunctionRef<bool(const Clause&)> k) {
  db();
  const Searching searching(searching_);
  let_events_through();
  return chain_clauses(chain, k);
}

bool KnowledgeBase::chain_clauses(std::string_view chain, FunctionRef<bool(const Clause&)> k) {
  return store_.chain_records(chain, [&](const Record& r) {
    return r.kind == Record::Kind::clause && k(clause_of(r));
  });
}

bool KnowledgeBase::rules(FunctionRef<bool(const RecordPtr&)> k) {
  return whole_base([&](Record& r) { return !r.fact && k(r.shared_from_this()); });
}

bool KnowledgeBase::rules(std::string_view chain, FunctionRef<bool(const RecordPtr&)> k) {
  db();
  const Searching searching(searching_);
  let_events_through();
  return store_.chain_records(chain, [&](const Record& r) {
    return r.kind == Record::Kind::clause && !r.fact && k(const_cast<Record&>(r).shared_from_this());
  });
}

std::optional<std::string> KnowledgeBase::ref_chain(Ref ref) {
  extdb::Database& d = db();
  extdb::Cursor c = d.new_cursor(tree(chains));
  const auto name = d.key_search(c, extdb::ref_to_text(ref));
  if (!name) return std::nullopt;
  return d.term(*name).text();
}

// ---- Deleting --------------------------------------------------------------

int KnowledgeBase::del_kb(const sent& goal, FunctionRef<bool(const Clause&)> matches) {
  ++generation_;
  db();
  const core::UserBreak::Off hold(user_break_);
  int count = 0;
  ind_clause(goal, [&](const Clause& c) {
    // A clause without a chain key (its head is no sentence) stays.
    if (!matches(c) || !ref_chain(c.ref)) return false;
    change([&] { delete_term(c.ref); });
    ++count;
    return false;
  });
  return count;
}

std::string KnowledgeBase::del_rules(std::string_view chain, gui::Questions& questions) {
  ++generation_;
  int count = 0;
  const int answer = questions.ask(
      "Warning", "Erase all rules from chain \"" + std::string(chain) + "\"?", {"OK", "Cancel"});
  if (answer == 0) {
    db();
    const core::UserBreak::Off hold(user_break_);
    clause(chain, [&](const Clause& c) {
      if (c.body == true_body() || !conv::sent_list(c.head)) return false;
      change([&] { delete_term(c.ref); });
      ++count;
      return false;
    });
  }
  return std::to_string(count) + " rules deleted.";
}

void KnowledgeBase::del_chain(int mode, std::string_view chain) {
  ++generation_;
  check_chain_name(chain);
  extdb::Database& d = db();
  const Searching searching(searching_);
  let_events_through();
  const core::UserBreak::Off hold(user_break_);
  change([&] {
    bool named = true;
    remove_chain_keys(mode, chain, named);
    d.delete_chain(chain);
    note([this, chain = std::string(chain)] { store_.drop_chain(chain); });
  });
}

void KnowledgeBase::put_chapt_w(std::string name, extdb::TreeHandle tree) {
  chapt_w_.insert(chapt_w_.begin(), {std::move(name), tree});
}

std::optional<extdb::TreeHandle> KnowledgeBase::get_chapt_w(std::string_view name) const {
  for (const auto& [n, t] : chapt_w_)
    if (n == name) return t;
  return std::nullopt;
}

void KnowledgeBase::close_bt(std::string_view name) {
  const auto it = std::find_if(chapt_w_.begin(), chapt_w_.end(),
                               [&](const auto& entry) { return entry.first == name; });
  if (it == chapt_w_.end()) return;
  const extdb::TreeHandle t = it->second;
  chapt_w_.erase(it);
  // A tree deleted since is closed already.
  try {
    db().close_tree(t);
  } catch (const extdb::Error&) {
  }
}

void KnowledgeBase::del_bt(std::string_view name) {
  ++generation_;
  for (const char* n : kTreeNames)
    if (name == n) return;  // the store's own trees are not a chapter's
  close_bt(name);
  db().delete_tree(name);
}

// ---- Work chains and plan rollback -------------------------------------------

std::string KnowledgeBase::get_work_chain(std::string_view section) {
  if (problem_setup_) return "pr_sp_" + *problem_setup_;
  if (section == "present" || section == "future") {
    if (!work_chains_) work_chains_ = {"work1", "work2"};
    return section == "present" ? work_chains_->first : work_chains_->second;
  }
  return "general";
}

bool KnowledgeBase::swap_work_chains() {
  ++generation_;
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
  return false;
}

ChainMark KnowledgeBase::put_bcktrck_ch_ptr(std::string_view chain) {
  return ChainMark{db().chain_last(chain)};
}

void KnowledgeBase::bcktrck_chain(std::string_view chain, const ChainMark& mark) {
  ++generation_;
  extdb::Database& d = db();
  const core::UserBreak::Off hold(user_break_);
  // References only grow, so the terms appended after the mark are those
  // with a greater reference, also when the marked term is gone.
  change([&] {
    for (auto last = d.chain_last(chain); last && (!mark.last || *last > *mark.last);
         last = d.chain_last(chain))
      delete_term(*last);
  });
}

// ---- Chain elements and chain kinds --------------------------------------------

std::optional<Ref> KnowledgeBase::chain_first(std::string_view chain) {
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

[[noreturn]] void stale(Ref ref) {
  throw core::RuntimeError(kStaleRefCode, "The chain being run was changed: its element " +
                                              extdb::ref_to_text(ref) + " is gone.");
}

}  // namespace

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

std::optional<std::string> KnowledgeBase::chain_kind(std::string_view chain) {
  std::optional<std::string> kind;
  db().chain_terms(kKindsChain, [&](Ref, const Term& t) {
    if (t.is_compound("kind", 2) && t.args()[0].text() == chain) kind = t.args()[1].text();
    return kind.has_value();
  });
  return kind;
}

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
  Tree t = kTrees;
  for (int i = 0; i < kTrees; ++i)
    if (name == kTreeNames[i]) t = static_cast<Tree>(i);
  if (t == kTrees) return;
  extdb::Database& d = db();
  const extdb::TreeStats s = d.tree_stats(tree(t));
  out_.write("\nNoOfKeys" + std::to_string(s.keys) + "NoOfPages" + std::to_string(s.pages) +
             "Depth" + std::to_string(s.depth) + "KeyLen" + std::to_string(s.key_length) +
             "Order" + std::to_string(s.order) + "PageSize" + std::to_string(s.page_size));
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
