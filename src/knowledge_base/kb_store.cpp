// The knowledge-base store's file: opening, creating, closing and copying
// it, its transactions, and the memory that follows them.
#include "knowledge_base/kb_store.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>

#include <malloc.h>

#include "knowledge_base/kb_store_impl.h"
#include "platform_layer/core/runtime_error.h"

namespace velmor::kb {

namespace fs = std::filesystem;
using extdb::Place;
using facts::Term;
using namespace detail;

namespace {

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

// What the key walks find of each record, gathered by record: `records`
// of them, numbered from 0.
template <class T>
class ByRecord {
 public:
  explicit ByRecord(std::size_t records) : start_(records + 1, 0) {}
  void add(std::uint32_t at, const T& x) {
    found_.emplace_back(at, x);
    ++start_[at + 1];
  }
  // k(at, first, last) for each record with items, in their order: a
  // counting sort of the items by record.
  void each(FunctionRef<void(std::uint32_t, const T*, const T*)> k) {
    if (found_.empty()) return;
    for (std::size_t j = 1; j < start_.size(); ++j) start_[j] += start_[j - 1];
    std::vector<T> items(found_.size());
    std::vector<std::uint32_t> next(start_.begin(), start_.end() - 1);
    for (const auto& [at, x] : found_) items[next[at]++] = x;
    for (std::uint32_t at = 0; at + 1 < start_.size(); ++at)
      if (start_[at] != start_[at + 1]) k(at, items.data() + start_[at], items.data() + start_[at + 1]);
  }

 private:
  std::vector<std::uint32_t> start_;
  std::vector<std::pair<std::uint32_t, T>> found_;
};

}  // namespace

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
    open_db_->commit_group();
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

void KnowledgeBase::need_open() const {
  if (!is_open()) throw core::RuntimeError(kNotOpenCode, "No knowledge base is open.");
}

extdb::Database& KnowledgeBase::db() {
  need_open();
  return *open_db_;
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

extdb::Database& KnowledgeBase::open_at(const std::string& selector, const std::string& file, Place place,
                                        extdb::FileCheck& check) {
  if (!fs::exists(file)) {
    extdb::Database& d = databases_.create(selector, place, file);
    create_trees(d);
    return d;
  }
  if (place == Place::in_file) return databases_.open(selector, place, file, &check);
  const std::string loading = selector + ".load";
  databases_.open(loading, Place::in_file, file);
  try {
    databases_.copy_to_memory(loading, file);
  } catch (...) {
    databases_.close(loading);
    throw;
  }
  databases_.close(loading);
  return databases_.open(selector, place, file);
}

KnowledgeBase::TreeHandles KnowledgeBase::open_trees(extdb::Database& d, const std::string& file) {
  std::set<std::string> names;
  d.tree_names([&](const std::string& n) {
    names.insert(n);
    return false;
  });
  TreeHandles trees{};
  for (int t = 0; t < kTrees; ++t) {
    if (!names.count(kTreeNames[t]))
      throw extdb::FileError("The file " + file + " is not a knowledge base: it has no tree \"" + kTreeNames[t] +
                             "\".");
    trees[t] = d.open_tree(kTreeNames[t]);
  }
  return trees;
}

void KnowledgeBase::adopt(const std::string& file, Place place, const TreeHandles& trees) {
  extdb::Database& d = databases_.db(selector_);
  open_db_ = &d;
  // One commit for the changes between two passes of the event loop.
  if (gui_) d.set_grouping(true);
  handles_ = trees;
  kb_name_ = state::KbName{selector_, file, place};
}

void KnowledgeBase::load_memory() {
  store_.clear();
  names_.clear();
  read_file(db(), handles_, store_);
}

void KnowledgeBase::read_file(extdb::Database& d, const TreeHandles& trees, ClauseStore& into) {
  // The room the reading took, much of it on other threads, whose heaps
  // keep what they free, goes back to the system when this ends.
  struct Trim {
    ~Trim() { ::malloc_trim(0); }
  } trim;
  // The lists' indexes are built once every record is in.
  const ClauseStore::Filling filling(into);
  // Every term and key of the file is read once here: through a map of it.
  d.map_reads(true);
  struct Unmap {
    extdb::Database& d;
    ~Unmap() { d.map_reads(false); }
  } unmap{d};
  std::vector<std::string> names;
  d.chain_names([&](const std::string& n) {
    if (n.empty() || n.front() != kInternal) names.push_back(n);
    return false;
  });
  // The terms are read first; their clauses are compiled (on several
  // threads when they are many) and put in their chains in order while the
  // keys are walked on a thread of their own.
  struct Row {
    Ref ref;
    std::size_t chain, at, size;
  };
  std::vector<Row> rows;
  std::string bytes;
  for (std::size_t c = 0; c < names.size(); ++c) {
    d.chain_encoded(names[c], [&](Ref ref, std::string_view term) {
      rows.push_back(Row{ref, c, bytes.size(), term.size()});
      bytes.append(term);
      return false;
    });
  }
  std::vector<std::string_view> terms;
  terms.reserve(rows.size());
  for (const Row& row : rows) terms.push_back(std::string_view(bytes).substr(row.at, row.size));
  FoundKeys keys;
  // The records by their reference, for the keys, which reach them in key
  // order: a table indexed by the reference where the references are
  // dense, as they are in a file written by this program.
  std::vector<Record*> by_ref;
  const auto put_records = [&](std::vector<RecordPtr>& records) {
    by_ref.reserve(rows.size());
    std::uint32_t highest = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      RecordPtr& r = records[k];
      r->ref = rows[k].ref;
      by_ref.push_back(r.get());
      highest = std::max(highest, r->ref.value());
      into.add(std::move(r), names[rows[k].chain]);
    }
    if (highest / 4 <= by_ref.size()) {
      std::vector<Record*> table(std::size_t{highest} + 1, nullptr);
      for (Record* r : by_ref) table[r->ref.value()] = r;
      by_ref = std::move(table);
    } else {
      by_ref.clear();
    }
  };
  into.compile_all(terms, [&] { walk_keys(d, trees, keys); }, put_records);
  add_keys(into, keys, by_ref);
}

std::uint32_t KnowledgeBase::FoundKeys::field(std::string_view f) {
  if (fields.empty() || f != fields.back()) fields.emplace_back(f);
  return static_cast<std::uint32_t>(fields.size() - 1);
}

void KnowledgeBase::walk_keys(extdb::Database& d, const TreeHandles& trees, FoundKeys& out) {
  for (Tree t : {preds, subjs, objs}) {
    extdb::KeyWalk walk = d.key_walk(trees[t], "");
    for (const extdb::KeyRef* at = walk.next(); at; at = walk.next()) {
      if (at->key.size() < 15) continue;
      std::uint32_t number = 0;
      std::from_chars(at->key.data() + 15, at->key.data() + at->key.size(), number);
      out.words[t].push_back({out.field(std::string_view(at->key).substr(0, 15)), number, at->ref});
    }
  }
  extdb::KeyWalk walk = d.key_walk(trees[refs], "");
  for (const extdb::KeyRef* at = walk.next(); at; at = walk.next()) {
    if (at->key.size() < 15) continue;
    std::string_view text = std::string_view(at->key).substr(15);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    const auto ref = extdb::text_to_ref(text);
    if (!ref) continue;
    out.refs.push_back({*ref, out.field(std::string_view(at->key).substr(0, 15))});
  }
}

void KnowledgeBase::add_keys(ClauseStore& store, const FoundKeys& keys, const std::vector<Record*>& by_ref) {
  const auto record = [&](Ref ref) {
    return ref.value() < by_ref.size() ? by_ref[ref.value()] : by_ref.empty() ? store.find(ref) : nullptr;
  };
  // The word keys, in key order, many to a word field: its list is looked
  // up when the field changes. They come by word, a record's far apart:
  // with a table of the records, what a record is noted of is gathered
  // first, and each record takes its own at once, the records in their
  // order.
  ByRecord<std::pair<PostingList*, std::uint32_t>> entries(by_ref.size());
  for (Tree t : {preds, subjs, objs}) {
    PostingList* list = nullptr;
    std::uint32_t field = 0;
    for (const FoundKeys::WordKey& k : keys.words[t]) {
      if (!list || k.field != field) list = &store.word_list(t, keys.fields[field = k.field]);
      Record* r = record(k.ref);
      if (by_ref.empty() || !r) {
        store.add_word_entry(*list, k.number, r);
      } else {
        entries.add(k.ref.value(), {list, store.append_word_entry(*list, k.number, *r)});
      }
    }
  }
  entries.each([&](std::uint32_t at, const std::pair<PostingList*, std::uint32_t>* first,
                   const std::pair<PostingList*, std::uint32_t>* last) {
    by_ref[at]->in_lists.assign(first, last);
  });
  // The words of each term's refs keys.
  ByRecord<Field> gathered(by_ref.size());
  std::uint32_t interned = ~std::uint32_t{0};
  Field word = nullptr;
  for (const FoundKeys::RefsKey& k : keys.refs) {
    Record* r = record(k.ref);
    if (!r) continue;
    if (k.field != interned) word = store.symbols().intern(keys.fields[interned = k.field]);
    if (by_ref.empty()) {
      store.add_refs_word(*r, word);
    } else {
      gathered.add(k.ref.value(), word);
    }
  }
  gathered.each([&](std::uint32_t at, const Field* first, const Field* last) {
    store.add_refs_words(*by_ref[at], first, last);
  });
}

void KnowledgeBase::change(FunctionRef<void()> work) {
  extdb::Database& d = db();
  const std::size_t first = pending_.size();
  const auto forget_keys = [this] {
    pending_numbers_.clear();
    change_keys_.clear();
    mapped_keys_ = 0;
  };
  if (changing_ == 0) forget_keys();
  ++changing_;
  try {
    d.atomically(work);
  } catch (...) {
    --changing_;
    pending_.resize(first);
    if (changing_ == 0) forget_keys();
    throw;
  }
  if (--changing_ > 0) return;
  // The file took the whole change: the memory follows it.
  std::vector<std::function<void()>> done;
  done.swap(pending_);
  pending_numbers_.clear();
  pending_gone_.clear();
  for (auto& f : done) f();
  // The room is kept for the next change.
  done.clear();
  if (pending_.empty()) pending_.swap(done);
  forget_keys();
}

void KnowledgeBase::open_kb(const std::string& file, Place place) {
  refuse_while_searching();
  ++generation_;
  // The new file is opened under a selector of its own and read into a
  // store aside; the old knowledge base is closed only when that succeeded.
  const std::string next = selector_ == "kb" ? "kb.next" : "kb";
  const auto drop_next = [&] {
    databases_.close(next);
    if (place != Place::in_file && databases_.memory_exists(file)) databases_.drop_memory(file);
  };
  ClauseStore read(store_);
  TreeHandles trees{};
  {
    // The file's full check may run beside the reading. A damaged file may
    // make the reading fail before the check ends: it is the check that
    // says what is wrong with it.
    extdb::FileCheck check;
    extdb::Database& d = open_at(next, file, place, check);
    try {
      try {
        trees = open_trees(d, file);
        read_file(d, trees, read);
      } catch (...) {
        check.wait();
        throw;
      }
      check.wait();
    } catch (...) {
      drop_next();
      throw;
    }
  }
  try {
    close_kb();
  } catch (...) {
    // The old one could not be written back: it stays the knowledge base.
    drop_next();
    throw;
  }
  selector_ = next;
  adopt(file, place, trees);
  store_.take_records(read);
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
  open_db_ = nullptr;  // the close drops it whatever comes of it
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
  open_db_ = nullptr;  // the close drops it whatever comes of it
  databases_.close(selector_);
  if (place != Place::in_file && databases_.memory_exists(file)) databases_.drop_memory(file);
  databases_.delete_file(file);
  extdb::Database& d = databases_.create(selector_, place, file);
  create_trees(d);
  adopt(file, place, open_trees(d, file));
  load_memory();
}

}  // namespace velmor::kb
