// The knowledge base in memory: its records in the word and chain lists,
// changed as the file is, and swept of what was deleted.
#include "knowledge_base/clause_store.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace velmor::kb {

namespace {

// The entries a sweep drops: a key without a record stays, holding its
// number.
bool droppable(const Entry& e) { return !e.live || (e.rec && e.rec->erased); }

}  // namespace

// ---- Keys, lists and records --------------------------------------------------------

const KeyTable::Slot KeyTable::kNoSlot{};

Key KeyTable::intern(const Code& c) {
  if (2 * (size_ + 1) > slots_.size()) grow();
  for (std::size_t at = home(c);; at = (at + 1) & mask_) {
    Slot& s = slots_[at];
    if (s.key == kEmpty) {
      s = Slot{c, static_cast<Key>(size_++)};
      kinds_ |= std::uint32_t{1} << (c.kind & 31);
      ++version_;
      return s.key;
    }
    if (s.code == c) return s.key;
  }
}

void KeyTable::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : 2 * old.size(), Slot{});
  table_ = slots_.data();
  mask_ = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.key == kEmpty) continue;
    std::size_t at = home(s.code);
    while (slots_[at].key != kEmpty) at = (at + 1) & mask_;
    slots_[at] = s;
  }
}

// ---- The index of a list by keys ---------------------------------------------------

namespace {

// A key and a position packed in one number, key above: one sort of them
// puts them key after key, positions ascending.
using Pair = std::uint64_t;
Pair pair(Key k, std::uint32_t pos) { return Pair{k} << 32 | pos; }
Key key_of(Pair p) { return static_cast<Key>(p >> 32); }
std::uint32_t position_of(Pair p) { return static_cast<std::uint32_t>(p); }

}  // namespace

std::uint64_t fresh_version() {
  static std::atomic<std::uint64_t> made{0};
  return made.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint32_t requirement_stamp() {
  // Counted in 64 bits, so that no stamp is given twice; the highest is
  // never given (a walk kept marks a requirement without a stamp by it).
  static std::atomic<std::uint64_t> made{0};
  const std::uint64_t n = made.fetch_add(1, std::memory_order_relaxed) + 1;
  return n < std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(n) : 0;
}

void KeyIndex::build(const std::vector<Entry>& entries) {
  std::vector<Pair> pairs;
  for (std::uint32_t pos = 0; pos < entries.size(); ++pos) {
    const Entry& e = entries[pos];
    if (passed_over(e)) continue;
    for (Key k : e.rec->keys) pairs.push_back(pair(k, pos));
    if (e.rec->open) pairs.push_back(pair(kOpen, pos));
  }
  std::sort(pairs.begin(), pairs.end());
  std::size_t distinct = 0;
  for (std::size_t j = 0; j < pairs.size(); ++j) distinct += j == 0 || key_of(pairs[j]) != key_of(pairs[j - 1]);
  // Exact sizes: the index of a large list stays a small part of its clauses.
  std::vector<Key> keys;
  std::vector<std::uint32_t> starts, positions;
  keys.reserve(distinct);
  starts.reserve(distinct + 1);
  positions.reserve(pairs.size());
  for (Pair p : pairs) {
    if (keys.empty() || keys.back() != key_of(p)) {
      keys.push_back(key_of(p));
      starts.push_back(static_cast<std::uint32_t>(positions.size()));
    }
    positions.push_back(position_of(p));
  }
  take(std::move(keys), std::move(starts), std::move(positions));
  stale_ = 0;
}

void KeyIndex::take(std::vector<Key> keys, std::vector<std::uint32_t> starts, std::vector<std::uint32_t> positions) {
  starts.push_back(static_cast<std::uint32_t>(positions.size()));
  // Exact sizes (a no-op where they were reserved so).
  keys.shrink_to_fit();
  starts.shrink_to_fit();
  keys_ = std::move(keys);
  starts_ = std::move(starts);
  positions_ = std::move(positions);
  tail_.clear();
  tail_size_ = 0;
  tail_bits_ = 0;
  tail_seeks_ = 0;
  found_ = {};
  version_ = fresh_version();
}

void KeyIndex::put(Key k, std::uint32_t pos) {
  std::vector<std::uint32_t>& run = tail_[k];
  // An add comes past every position held; only a replaced position comes
  // among them.
  if (run.empty() || run.back() <= pos) {
    run.push_back(pos);
  } else {
    run.insert(std::upper_bound(run.begin(), run.end(), pos), pos);
  }
  ++tail_size_;
  tail_bits_ |= key_bit(k);
}

void KeyIndex::bound_tail() {
  version_ = fresh_version();
  // Merging costs a pass over the array, so it waits until the tail is a
  // fair part of the array: each position added pays a few positions'
  // worth of merging, however long the list.
  if (tail_size_ > std::max<std::size_t>(64, positions_.size() / 8)) merge_tail();
}

void KeyIndex::add(const Record& r, std::uint32_t pos) {
  if (r.keys.empty() && !r.open) return;
  for (Key k : r.keys) put(k, pos);
  if (r.open) put(kOpen, pos);
  bound_tail();
}

void KeyIndex::readd(const Record& old, const Record& r, std::uint32_t pos) {
  // Both records' keys are sorted: one pass finds those of one alone.
  std::size_t gone = 0;
  auto o = old.keys.begin();
  for (Key k : r.keys) {
    for (; o != old.keys.end() && *o < k; ++o) ++gone;
    if (o != old.keys.end() && *o == k) {
      ++o;
      continue;
    }
    put(k, pos);
  }
  gone += static_cast<std::size_t>(old.keys.end() - o);
  if (r.open && !old.open) put(kOpen, pos);
  if (old.open && !r.open) ++gone;
  stale_ += gone;
  bound_tail();
}

void KeyIndex::merge_tail() {
  // The tail's runs in key order.
  std::vector<std::pair<Key, const std::vector<std::uint32_t>*>> runs;
  runs.reserve(tail_.size());
  for (const auto& [k, run] : tail_) runs.emplace_back(k, &run);
  std::sort(runs.begin(), runs.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<Key> keys;
  std::vector<std::uint32_t> starts, positions;
  keys.reserve(keys_.size() + runs.size());
  starts.reserve(keys_.size() + runs.size() + 1);
  positions.reserve(positions_.size() + tail_size_);
  const std::uint32_t* a = positions_.data();
  std::size_t j = 0, t = 0;
  while (j < keys_.size() || t < runs.size()) {
    const Key k = t == runs.size() || (j < keys_.size() && keys_[j] < runs[t].first) ? keys_[j] : runs[t].first;
    keys.push_back(k);
    starts.push_back(static_cast<std::uint32_t>(positions.size()));
    // The key's positions of the array and of the tail, in one ascending
    // run: a replaced position comes from the tail among the array's.
    std::uint32_t at = 0, end = 0;
    if (j < keys_.size() && keys_[j] == k) {
      at = starts_[j];
      end = starts_[j + 1];
      ++j;
    }
    if (t < runs.size() && runs[t].first == k) {
      const std::size_t first = positions.size();
      for (const std::uint32_t pos : *runs[t].second) {
        // Mostly past the array's positions: an add's.
        const std::uint32_t* below = at == end || a[end - 1] < pos ? a + end : std::lower_bound(a + at, a + end, pos);
        positions.insert(positions.end(), a + at, below);
        at = static_cast<std::uint32_t>(below - a);
        // A position given a key again, once replaced, is held once.
        if ((at < end && a[at] == pos) || (positions.size() > first && positions.back() == pos)) continue;
        positions.push_back(pos);
      }
      ++t;
    }
    positions.insert(positions.end(), a + at, a + end);
  }
  take(std::move(keys), std::move(starts), std::move(positions));
}

const KeyIndex::Found& KeyIndex::find(Key k) const {
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), k);
  Found& f = found_[(k * 0x9E3779B9u) >> (32 - kFoundBits)];
  f = Found{k, 0, 0, true};
  if (at != keys_.end() && *at == k) {
    const auto j = static_cast<std::size_t>(at - keys_.begin());
    f.at = starts_[j];
    f.end = starts_[j + 1];
  }
  return f;
}

const std::vector<std::uint32_t>* KeyIndex::find_tail_run(Key k) const {
  ++tail_seeks_;
  const auto run = tail_.find(k);
  return run == tail_.end() ? nullptr : &run->second;
}

std::size_t KeyIndex::tail_positions(Key k) const {
  const auto* run = tail_run(k);
  return run ? run->size() : 0;
}

void KeyIndex::seek(Cursor& c, std::uint32_t from) const {
  // From the first position, as place() puts it; from a later one, by a
  // search in each run.
  place(c);
  if (from == 0) return;
  c.at = static_cast<std::uint32_t>(
      std::lower_bound(positions_.begin() + c.at, positions_.begin() + c.end, from) - positions_.begin());
  if (c.tail_at) c.tail_at = std::lower_bound(c.tail_at, c.tail_end, from);
}

std::size_t KeyIndex::bytes() const {
  // A run of the tail: its node in the map and its room.
  constexpr std::size_t kRun = sizeof(Key) + sizeof(std::vector<std::uint32_t>) + 2 * sizeof(void*);
  std::size_t tail = tail_.bucket_count() * sizeof(void*);
  for (const auto& [k, run] : tail_) tail += kRun + run.capacity() * sizeof(std::uint32_t);
  return sizeof(KeyIndex) + (keys_.capacity() + starts_.capacity() + positions_.capacity()) * 4 + tail;
}

void PostingList::append(Record* rec, std::uint32_t number, bool index) {
  touch();
  const auto pos = static_cast<std::uint32_t>(entries.size());
  entries.push_back(Entry{rec, number, true});
  if (by_key) {
    if (rec) by_key->add(*rec, pos);
  } else if (index && entries.size() >= kIndexedFrom) {
    reindex();
  }
}

void PostingList::replace(std::uint32_t pos, const Record& old, Record* r) {
  touch();
  entries[pos].rec = r;
  if (!by_key) return;
  by_key->readd(old, *r, pos);
  // The keys held for records that lack them cost their searches a check
  // each; a build in place, once they are a quarter of the index, costs
  // each replace a few keys' worth.
  if (by_key->stale() > 64 + by_key->size() / 4) reindex();
}

void PostingList::reindex() {
  touch();
  if (!by_key) {
    if (entries.size() - dead < kIndexedFrom) return;
    by_key = std::make_unique<KeyIndex>();
  }
  by_key->build(entries);
}

GoalKey words_key(std::vector<std::string> preds, std::vector<std::string> subjs, std::vector<std::string> objs) {
  GoalKey key;
  const auto add = [&](std::vector<std::string>& from, InlineVec<Word, 4>& to) {
    for (std::string& w : from) to.push_back(Word{key.own(std::move(w)), 0, nullptr});
  };
  add(preds, key.preds);
  add(subjs, key.subjs);
  add(objs, key.objs);
  return key;
}

ClauseStore::ClauseStore(const grammar::Semantics& semantics)
    : semantics_(semantics),
      tables_(std::make_shared<Tables>()),
      symbols_(tables_->symbols),
      keys_(tables_->keys) {
  at_field_ = symbols_.intern(word_field("@"));
  at_lists_.field = at_field_;
}

ClauseStore::ClauseStore(ClauseStore& in_use)
    : semantics_(in_use.semantics_),
      tables_(in_use.tables_),
      symbols_(tables_->symbols),
      keys_(tables_->keys),
      at_field_(in_use.at_field_) {
  at_lists_.field = at_field_;
}

void ClauseStore::clear() {
  ClauseStore empty(*this);
  take_records(empty);
}

void ClauseStore::take_records(ClauseStore& aside) {
  records_.swap(aside.records_);
  graveyard_.swap(aside.graveyard_);
  arena_.swap(aside.arena_);
  arenas_.swap(aside.arenas_);
  chains_.swap(aside.chains_);
  chain_ids_.swap(aside.chain_ids_);
  for (int t = 0; t < 3; ++t) {
    trees_[t].lists.swap(aside.trees_[t].lists);
    trees_[t].ordered.swap(aside.trees_[t].ordered);
  }
  std::swap(dead_entries_, aside.dead_entries_);
  // Each store's records entered under its own count.
  std::swap(entered_, aside.entered_);
  lists_changed();
  aside.lists_changed();
  // Each store leaves out the chain of its own name.
  mark_passed();
  aside.mark_passed();
}

void ClauseStore::mark_passed() {
  for (Chain& c : chains_) c.passed = c.erased || c.name == excluded_;
}

std::uint32_t ClauseStore::chain(std::string_view name) {
  if (auto at = find_chain(name)) return *at;
  const auto at = static_cast<std::uint32_t>(chains_.size());
  chains_.push_back(Chain{std::string(name), {}, false, name == excluded_});
  chain_ids_[std::string(name)] = at;
  return at;
}

std::optional<std::uint32_t> ClauseStore::find_chain(std::string_view name) const {
  auto it = chain_ids_.find(std::string(name));
  if (it == chain_ids_.end()) return std::nullopt;
  return it->second;
}

void ClauseStore::add(RecordPtr r, std::string_view chain_name) {
  const std::uint32_t c = chain(chain_name);
  r->chain = c;
  PostingList& list = chains_[c].records;
  r->chain_pos = static_cast<std::uint32_t>(list.entries.size());
  list.append(r.get(), 0, !filling_);
  records_[r->ref.value()] = std::move(r);
}

Record* ClauseStore::find(Ref ref) const {
  auto it = records_.find(ref.value());
  return it == records_.end() ? nullptr : it->second.get();
}

void ClauseStore::erase(Ref ref) {
  auto it = records_.find(ref.value());
  if (it == records_.end()) return;
  RecordPtr r = std::move(it->second);
  records_.erase(it);
  r->erased = true;
  remove_word_entries(*r);
  Entry& e = chains_[r->chain].records.entries[r->chain_pos];
  if (e.live) {
    e.live = false;
    chains_[r->chain].records.touch();
    ++chains_[r->chain].records.dead;
    ++dead_entries_;
  }
  // Searches and proofs may still stand on it.
  graveyard_.push_back(std::move(r));
  sweep();
}

void ClauseStore::replace(Ref ref, RecordPtr r) {
  auto it = records_.find(ref.value());
  if (it == records_.end()) return;
  RecordPtr old = std::move(it->second);
  r->ref = ref;
  r->chain = old->chain;
  r->chain_pos = old->chain_pos;
  chains_[r->chain].records.replace(r->chain_pos, *old, r.get());
  remove_word_entries(*old);
  old->erased = true;
  it->second = std::move(r);
  graveyard_.push_back(std::move(old));
  sweep();
}

PostingList* ClauseStore::word_list(int tree, Field field) {
  WordTree& t = trees_[tree];
  auto [it, made] = t.lists.try_emplace(field);
  if (made) t.ordered.emplace(std::string_view(*field), &it->second);
  return &it->second;
}

namespace {

// The text a word is indexed under: its mark, then its text.
std::string marked(const Word& w) {
  return w.prefix ? std::string(1, w.prefix) + std::string(w.text) : std::string(w.text);
}

}  // namespace

ClauseStore::WordLists* ClauseStore::interned_word(const Word& w) {
  if (!w.symbol || w.any()) return nullptr;
  const std::uint64_t code = word_code(w);
  // A recursion asks for one predicate's word goal after goal, or for two
  // in turn. An entry stays where it is (fields_ only grows, and its nodes
  // do not move); the lists it holds are checked by list_in as they are
  // for any entry.
  if (code == last_word_code_) return last_word_;
  if (code == before_word_code_) return before_word_;
  auto [it, made] = fields_.try_emplace(code);
  if (made) it->second.field = symbols_.intern(word_field(marked(w)));
  before_word_code_ = last_word_code_;
  before_word_ = last_word_;
  last_word_code_ = code;
  last_word_ = &it->second;
  return last_word_;
}

Field ClauseStore::field_of(const Word& w) {
  if (WordLists* known = interned_word(w)) return known->field;
  if (w.any()) return at_field_;
  return symbols_.intern(word_field(marked(w)));
}

PostingList* ClauseStore::find_list_in(WordLists& w, int tree) {
  if (w.made != lists_made_) {
    w.in = {};
    w.made = lists_made_;
  }
  PostingList*& list = w.in[tree];
  if (!list) list = word_list(tree, w.field);
  return list;
}

PostingList* ClauseStore::find_word_list(int tree, const Word& w) {
  if (w.any()) return list_in(at_lists_, tree);
  if (WordLists* known = interned_word(w)) return list_in(*known, tree);
  return word_list(tree, field_of(w));
}

void ClauseStore::add_word_entry(int tree, Field field, std::uint32_t number, Record* r) {
  add_word_entry(*word_list(tree, field), number, r);
}

void ClauseStore::add_word_entry(PostingList& list, std::uint32_t number, Record* r) {
  if (r) {
    r->in_lists.emplace_back(&list, static_cast<std::uint32_t>(list.entries.size()));
    r->entered = ++entered_;
  }
  list.append(r, number, !filling_);
}

std::uint32_t ClauseStore::append_word_entry(PostingList& list, std::uint32_t number, Record& r) {
  const auto pos = static_cast<std::uint32_t>(list.entries.size());
  r.entered = ++entered_;
  list.append(&r, number, !filling_);
  return pos;
}

void ClauseStore::remove_word_entries(Record& r) {
  for (auto& [list, pos] : r.in_lists) {
    Entry& e = list->entries[pos];
    if (!e.live) continue;
    e.live = false;
    list->touch();
    ++list->dead;
    ++dead_entries_;
  }
  r.in_lists.clear();
  r.words.clear();
}

std::uint32_t ClauseStore::highest_number(int tree, Field field, FunctionRef<bool(Ref)> gone_ref) const {
  const auto& lists = trees_[tree].lists;
  auto it = lists.find(field);
  if (it == lists.end()) return 0;
  // Each key was given one more than the highest number of its time, so
  // the last key still held has the highest.
  const auto& entries = it->second.entries;
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
    if (!e->live) continue;
    if (e->rec && (e->rec->erased || gone_ref(e->rec->ref))) continue;
    return e->number;
  }
  return 0;
}

void ClauseStore::add_refs_word(Record& r, Field k) {
  auto at = std::lower_bound(r.words.begin(), r.words.end(), k);
  if (at == r.words.end() || *at != k) r.words.insert(at, k);
}

void ClauseStore::add_refs_words(Record& r, const Field* first, const Field* last) {
  std::vector<Field> words;
  words.reserve(r.words.size() + static_cast<std::size_t>(last - first));
  words.assign(r.words.begin(), r.words.end());
  words.insert(words.end(), first, last);
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  r.words = std::move(words);
}

void ClauseStore::drop_chain(std::string_view name) {
  auto at = find_chain(name);
  if (!at) return;
  std::vector<Ref> refs;
  for (const Entry& e : chains_[*at].records.entries)
    if (!passed_over(e)) refs.push_back(e.rec->ref);
  for (Ref r : refs) erase(r);
  chains_[*at].erased = true;
  chains_[*at].passed = true;
  chain_ids_.erase(std::string(name));
}

bool ClauseStore::chain_records(std::string_view name, FunctionRef<bool(const Record&)> k) const {
  auto at = find_chain(name);
  if (!at) return false;
  const PostingList& list = chains_[*at].records;
  // By position: a record appended during the walk is seen.
  for (std::size_t j = 0; j < list.entries.size(); ++j) {
    const Entry& e = list.entries[j];
    if (passed_over(e)) continue;
    const RecordPtr hold = e.rec->shared_from_this();
    if (k(*hold)) return true;
  }
  return false;
}

// Drops the marked entries of every list, and the records no list holds,
// while no search stands in a list.
void ClauseStore::sweep() {
  // A sweep builds the index of every list it compacts again, so it waits
  // until the marked entries are a fair part of the store: a long run of
  // replaces or deletions costs each a few entries' worth, not a pass over
  // its lists every few hundred.
  if (searches_ > 0 || dead_entries_ < std::max(kSweepFrom, records_.size() / 4)) return;
  for (auto& tree : trees_) {
    for (auto it = tree.lists.begin(); it != tree.lists.end();) {
      PostingList& l = it->second;
      if (l.dead > 0) {
        std::vector<Entry> kept;
        kept.reserve(l.entries.size() - l.dead);
        for (const Entry& e : l.entries) {
          if (droppable(e)) continue;
          if (e.rec)
            for (auto& [list, pos] : e.rec->in_lists)
              if (list == &l) pos = static_cast<std::uint32_t>(kept.size());
          kept.push_back(e);
        }
        l.entries = std::move(kept);
        l.dead = 0;
        l.by_key.reset();
        l.reindex();
      }
      if (l.entries.empty()) {
        tree.ordered.erase(std::string_view(*it->first));
        it = tree.lists.erase(it);
        lists_changed();
      } else {
        ++it;
      }
    }
  }
  for (Chain& c : chains_) {
    PostingList& l = c.records;
    if (l.dead == 0) continue;
    std::vector<Entry> kept;
    kept.reserve(l.entries.size() - l.dead);
    for (const Entry& e : l.entries) {
      if (droppable(e)) continue;
      e.rec->chain_pos = static_cast<std::uint32_t>(kept.size());
      kept.push_back(e);
    }
    l.entries = std::move(kept);
    l.dead = 0;
    l.by_key.reset();
    l.reindex();
  }
  graveyard_.clear();
  dead_entries_ = 0;
}

void ClauseStore::index_lists() {
  for (auto& tree : trees_)
    for (auto& [field, l] : tree.lists)
      if (!l.by_key) l.reindex();
  for (Chain& c : chains_)
    if (!c.records.by_key) c.records.reindex();
}

std::size_t ClauseStore::bytes() const {
  std::size_t out =
      symbols_.bytes() + records_.bucket_count() * sizeof(void*) + keys_.bytes() + arena_->bytes();
  for (const auto& a : arenas_) out += a->bytes();
  const auto list_bytes = [](const PostingList& l) {
    return l.entries.capacity() * sizeof(Entry) + (l.by_key ? l.by_key->bytes() : 0);
  };
  for (const auto& [ref, r] : records_) {
    out += 48 + sizeof(Record) + r->pattern.bytes() - sizeof(Pattern) + r->words.capacity() * sizeof(Field) +
           r->keys.capacity() * sizeof(Key) + r->in_lists.capacity() * sizeof(r->in_lists[0]);
    if (r->step) out += 1024;  // a decoded sentence, roughly
  }
  for (const auto& tree : trees_)
    for (const auto& [field, l] : tree.lists) out += 96 + list_bytes(l);
  for (const Chain& c : chains_) out += sizeof(Chain) + list_bytes(c.records);
  return out;
}

}  // namespace velmor::kb
