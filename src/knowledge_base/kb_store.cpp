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

// ---- Word search ---------------------------------------------------------

WordSearch::WordSearch(extdb::Database& db, extdb::TreeHandle tree, std::string_view word)
    : field_(word_field(word)), walk_(db.key_walk(tree, field_ + "0000000000")) {}

const extdb::KeyRef* WordSearch::next() {
  if (ended_) return nullptr;
  const extdb::KeyRef* at = walk_.next();
  // The word's entries end where the walk reaches another word's field.
  if (!at || at->key.compare(0, field_.size(), field_) != 0) {
    ended_ = true;
    return nullptr;
  }
  return at;
}

// ---- The file ------------------------------------------------------------

KnowledgeBase::KnowledgeBase(extdb::Registry& databases, const state::ScreenSettings& settings,
                             const grammar::Semantics& semantics, core::OutputRouter& out,
                             std::optional<state::KbName>& kb_name)
    : databases_(databases),
      settings_(settings),
      semantics_(semantics),
      out_(out),
      kb_name_(kb_name),
      user_break_(own_break_) {}

KnowledgeBase::KnowledgeBase(state::ProgramState& state, const grammar::Semantics& semantics)
    : databases_(state.databases),
      settings_(state.screen_settings),
      semantics_(semantics),
      out_(state.output),
      kb_name_(state.kb_name),
      user_break_(state.user_break),
      gui_(&state.gui()),
      commit_hook_(gui_->beforeEvents([this] { commit_changes(); })) {}

void KnowledgeBase::let_events_through() {
  if (gui_) gui_->processEvents();
}

void KnowledgeBase::commit_changes() {
  if (!is_open()) return;
  try {
    databases_.db(selector_).commit_group();
  } catch (const std::exception& e) {
    out_.write(std::string("\nThe latest changes of the knowledge base could not be written: ") + e.what());
  }
}

void KnowledgeBase::refuse_while_searching() const {
  if (searching_ > 0)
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
    // The highest number of the word: its last entry below the key after
    // the largest it could have.
    const std::string top = word_key(w, kMaxDuplicate + 1);
    const auto last = d.key_last_below(tree(t), top);
    std::uint32_t n = 0;
    if (last && last->key.size() == 25 && last->key.compare(0, 15, top, 0, 15) == 0)
      std::from_chars(last->key.data() + 15, last->key.data() + 25, n);
    if (n == kMaxDuplicate) {
      index_overflow = true;
      out_.write("\nIndexing error. Max number of duplicate keys (2147483647) is reached.");
      continue;
    }
    d.key_insert(tree(t), word_key(w, n + 1), ref);
    const Ref dn = d.chain_append(
        kDnChain, Term::compound("dn", facts::terms(Term::integer(n + 1), Term::integer(static_cast<int>(role)))));
    d.key_insert(tree(refs), refs_key(w, ref), dn);
  }
}

void KnowledgeBase::add_word_keys(const sent& x, Ref ref) {
  add_role_keys(preds, Role::pred, pred_words(x), ref);
  add_role_keys(subjs, Role::subj, subj_words(x), ref);
  add_role_keys(objs, Role::obj, obj_words(x), ref);
}

void KnowledgeBase::remove_word_keys(const sent& x, Ref ref) {
  extdb::Database& d = db();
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
  extdb::Cursor c = db().new_cursor(tree(chainn));
  return db().key_search(c, chain);
}

void KnowledgeBase::add_chain_key(Ref ref, std::string_view chain) {
  extdb::Database& d = db();
  std::optional<Ref> name = name_record(chain);
  if (!name) {
    name = d.chain_append(kChainsChain, Term::str(std::string(chain)));
    d.key_insert(tree(chainn), chain, *name);
  }
  d.key_insert(tree(chains), extdb::ref_to_text(ref), *name);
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
  ++generation_;
  check_chain_name(chain);
  extdb::Database& d = db();
  const core::UserBreak::Off hold(user_break_);
  const Term term = clause_term(head, body);
  Ref ref;
  d.atomically([&] {
    ref = d.chain_append(chain, term);
    // A head that is no sentence gets no key at all.
    if (auto x = conv::sent_list(head)) {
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
  Ref ref;
  d.atomically([&] {
    ref = d.chain_append(chain, term);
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
  d.atomically([&] {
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
    if (auto x = conv::sent_list(head); x && indexed) add_word_keys(*x, ref);
    done = true;
  });
  return done;
}

void KnowledgeBase::adj_ind_ins(int mode, std::string_view chain) {
  ++generation_;
  check_chain_name(chain);
  extdb::Database& d = db();
  d.atomically([&] {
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
  extdb::Database& d = db();
  const Searching searching(searching_);
  let_events_through();
  bool named = true;
  d.atomically([&] { remove_chain_keys(mode, chain, named); });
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
  d.key_delete(tree(chainn), chain, *name);
  d.term_delete(*name);
}

// ---- Retrieval -------------------------------------------------------------

std::optional<Clause> KnowledgeBase::read_clause(Ref ref) {
  Term t;
  try {
    t = db().term(ref);
  } catch (const extdb::RefError&) {
    return std::nullopt;
  }
  if (!t.is_compound("c", 2)) return std::nullopt;
  auto head = conv::from_stored_form(t.args()[0]);
  auto body = conv::from_stored_form(t.args()[1]);
  if (!head || !body) return std::nullopt;
  return Clause{std::move(*head), std::move(*body), ref};
}

std::vector<std::string> KnowledgeBase::widen(const std::vector<std::string>& words) const {
  // A stored word matches a goal's word through is-a (a stored noun A for
  // the goal's B when A is a B), a proper name matches the stored names it
  // is a part of, and a phrase stated to be or equal another matches that
  // phrase's words: each goal word is widened to every stored word that may
  // match it ("@" standing for any word).
  const bool phrase_facts = semantics_.contains<grammar::is_>() || semantics_.contains<grammar::eq>();
  std::set<std::string> vocabulary;
  semantics_.for_each<grammar::is0>([&](const grammar::is0& f) {
    vocabulary.insert(f.word);
    vocabulary.insert(f.kind);
    return false;
  });
  semantics_.for_each<grammar::eq0>([&](const grammar::eq0& f) {
    vocabulary.insert(f.first);
    vocabulary.insert(f.second);
    return false;
  });
  std::vector<std::string> out;
  for (const std::string& w : words) {
    const bool proper = !w.empty() && w.front() >= 'A' && w.front() <= 'Z';
    if (w == "@" || proper || phrase_facts) {
      out.push_back("@");
      continue;
    }
    out.push_back(w);
    for (const std::string& a : vocabulary)
      if (a != w && grammar::is_a(semantics_, a, w)) out.push_back(a);
  }
  return out;
}

bool KnowledgeBase::search_word(Tree t, const std::string& word, FunctionRef<bool(Ref)> k) {
  WordSearch s(db(), tree(t), word);
  const int level = get_ind_stack_level();
  for (const extdb::KeyRef* at = s.next(); at; at = s.next()) {
    if (k(at->ref)) return true;
    restore_ind_stack_level(level);  // resumed: back to the level it began at
  }
  return false;
}

bool KnowledgeBase::subject_candidates(const std::vector<std::string>& subjects,
                                       FunctionRef<bool(Ref)> k) {
  extdb::Database& d = db();
  const auto every_key = [&] {
    extdb::KeyWalk walk = d.key_walk(tree(subjs), "");
    for (const extdb::KeyRef* at = walk.next(); at; at = walk.next())
      if (k(at->ref)) return true;
    return false;
  };
  if (subjects.empty()) return every_key();
  for (const std::string& n : subjects) {
    if (n == "@") {
      if (every_key()) return true;
    } else if (search_word(subjs, n, k) || search_word(subjs, "@", k)) {
      return true;
    }
  }
  return false;
}

bool KnowledgeBase::confirm(const std::vector<std::string>& words, Ref ref) {
  if (words.empty()) return true;
  extdb::Database& d = db();
  extdb::Cursor c = d.new_cursor(tree(refs));
  for (const std::string& n : words) {
    if (n == "@" || d.key_search(c, refs_key(n, ref)) || d.key_search(c, refs_key("@", ref)))
      return true;
  }
  return false;
}

bool KnowledgeBase::ind_clause(const sent& goal, FunctionRef<bool(const Clause&)> k) {
  if (!settings_.contains<state::indexing_flag>()) return clause(k);
  db();
  const Searching searching(searching_);
  let_events_through();
  const std::vector<std::string> subjects = widen(subj_words(goal));
  const std::vector<std::string> objects = widen(obj_words(goal));
  const auto candidate = [&](Ref ref, bool from_preds) {
    if (from_preds && !confirm(subjects, ref)) return false;
    if (!confirm(objects, ref)) return false;
    const auto c = read_clause(ref);
    return c && k(*c);
  };
  const std::vector<std::string> predicates = pred_words(goal);
  if (predicates.empty())
    return subject_candidates(subjects, [&](Ref r) { return candidate(r, false); });
  for (const std::string& p : predicates) {
    if (p == "@") {
      if (subject_candidates(subjects, [&](Ref r) { return candidate(r, false); })) return true;
      continue;
    }
    for (const std::string& w : widen({p}))
      if (w != "@" && search_word(preds, w, [&](Ref r) { return candidate(r, true); })) return true;
    if (search_word(preds, "@", [&](Ref r) { return candidate(r, true); })) return true;
  }
  return false;
}

bool KnowledgeBase::clause(FunctionRef<bool(const Clause&)> k) {
  db();
  const Searching searching(searching_);
  let_events_through();
  const std::string future = get_work_chain("future");
  std::vector<std::string> names;
  db().chain_names([&](const std::string& n) {
    if (!(n.size() > 0 && n.front() == kInternal) && n != future) names.push_back(n);
    return false;
  });
  for (const std::string& n : names)
    if (chain_clauses(n, k)) return true;
  return false;
}

bool KnowledgeBase::clause(std::string_view chain, FunctionRef<bool(const Clause&)> k) {
  db();
  const Searching searching(searching_);
  let_events_through();
  return chain_clauses(chain, k);
}

bool KnowledgeBase::chain_clauses(std::string_view chain, FunctionRef<bool(const Clause&)> k) {
  return db().chain_terms(chain, [&](Ref ref, const Term& t) {
    if (!t.is_compound("c", 2)) return false;
    auto head = conv::from_stored_form(t.args()[0]);
    auto body = conv::from_stored_form(t.args()[1]);
    return head && body && k(Clause{std::move(*head), std::move(*body), ref});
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
  extdb::Database& d = db();
  const core::UserBreak::Off hold(user_break_);
  int count = 0;
  ind_clause(goal, [&](const Clause& c) {
    // A clause without a chain key (its head is no sentence) stays.
    if (!matches(c) || !ref_chain(c.ref)) return false;
    d.atomically([&] { delete_term(c.ref); });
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
    extdb::Database& d = db();
    const core::UserBreak::Off hold(user_break_);
    clause(chain, [&](const Clause& c) {
      if (c.body == true_body() || !conv::sent_list(c.head)) return false;
      d.atomically([&] { delete_term(c.ref); });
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
  d.atomically([&] {
    bool named = true;
    remove_chain_keys(mode, chain, named);
    d.delete_chain(chain);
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
  d.atomically([&] {
    for (auto last = d.chain_last(chain); last && (!mark.last || *last > *mark.last);
         last = d.chain_last(chain))
      delete_term(*last);
  });
}

// ---- Chain elements and chain kinds --------------------------------------------

std::optional<Ref> KnowledgeBase::chain_first(std::string_view chain) {
  if (!chain.empty() && chain.front() == kInternal) return std::nullopt;
  return db().chain_first(chain);
}

std::optional<Ref> KnowledgeBase::chain_next(Ref ref) {
  try {
    return db().chain_next(ref);
  } catch (const extdb::RefError&) {
    throw core::RuntimeError(kStaleRefCode, "The chain being run was changed: its element " +
                                                extdb::ref_to_text(ref) + " is gone.");
  }
}

KnowledgeBase::Element KnowledgeBase::element(Ref ref) {
  Term t;
  try {
    t = db().term(ref);
  } catch (const extdb::RefError&) {
    throw core::RuntimeError(kStaleRefCode, "The chain being run was changed: its element " +
                                                extdb::ref_to_text(ref) + " is gone.");
  }
  Element e;
  if (t.is_compound("c", 2)) {
    auto head = conv::from_stored_form(t.args()[0]);
    auto body = conv::from_stored_form(t.args()[1]);
    if (head && body) e.clause = Clause{std::move(*head), std::move(*body), ref};
  } else if (t.is_compound("s", 1)) {
    if (auto x = grammar::from_facts<sent>(t.args()[0])) e.step = std::make_shared<const sent>(std::move(*x));
  }
  return e;
}

bool KnowledgeBase::chain_empty(std::string_view chain) { return !db().chain_first(chain); }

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
