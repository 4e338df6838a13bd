// The in-process index of the open dictionary: opening, filling, forgetting.
#include "lexicon/dic_index.h"

#include <algorithm>

namespace velmor::lexicon {

namespace {

// Answers lookups from hash maps filled out of the open databases. Opening decodes both term
// chains completely, while the reference lists of the trees fill on demand: refs reads a key from
// its tree once and keeps the list until forget drops it.
constexpr const char* kPartsChain = "parts";
constexpr const char* kAnomsChain = "anoms";

}  // namespace

DicIndex DicIndex::open(extdb::Database& parts, extdb::Database& words,
                        std::array<extdb::TreeHandle, 4> trees) {
  DicIndex index;
  index.words_ = &words;
  // A tree with handle id 0 is left unattached, and refs then answers every key in it with the
  // empty list.
  for (std::size_t t = 0; t < trees.size(); ++t)
    if (trees[t].id != 0) index.attach(static_cast<Tree>(t), trees[t]);
  parts.chain_terms(kPartsChain, [&](extdb::Ref r, const facts::Term& term) {
    std::optional<Part> p = part_from_term(term);
    if (!p) throw extdb::FileError("the dictionary's parts file holds a term that is no part");
    index.parts_.emplace(r.value(), std::move(*p));
    // False keeps the walk going, so the whole chain gets decoded.
    return false;
  });
  words.chain_terms(kAnomsChain, [&](extdb::Ref r, const facts::Term& term) {
    std::optional<Anom> a = anom_from_term(term);
    if (!a) throw extdb::FileError("the dictionary's word file holds a record that is no a(...)");
    index.anoms_.emplace(r.value(), std::move(*a));
    return false;
  });
  return index;
}

void DicIndex::attach(Tree t, extdb::TreeHandle handle) {
  KeyTree& kt = trees_[t];
  kt.handle = handle;
  kt.key_length = std::min<std::uint32_t>(words_->tree_stats(handle).key_length,
                                          static_cast<std::uint32_t>(kMaxKeyBytes));
  // Lists read through an earlier handle must not answer for the new tree.
  kt.keys.clear();
}

const DicIndex::Refs& DicIndex::refs(Tree t, std::string_view key) {
  KeyTree& kt = trees_[t];
  if (!words_ || kt.handle.id == 0 || key.size() > kt.key_length) return none_;
  if (auto it = kt.keys.find(key); it != kt.keys.end()) return it->second;
  // The first entry with the key, then those after it while the key holds.
  Refs refs;
  extdb::Cursor c = words_->new_cursor(kt.handle);
  if (std::optional<extdb::Ref> first = words_->key_search(c, key)) {
    refs.push_back(*first);
    while (words_->key_next(c)) {
      std::optional<extdb::KeyRef> at = words_->key_current(c);
      // The cursor runs on into the following keys, so the first different key ends the list.
      if (!at || at->key != key) break;
      refs.push_back(at->ref);
    }
  }
  // An empty list is stored as well, which spares absent keys a second search. Later insertions
  // may rehash the map but do not move its elements, so the returned reference survives them.
  return kt.keys.emplace(std::string(key), std::move(refs)).first->second;
}

void DicIndex::forget(Tree t, std::string_view key) {
  KeyTree& kt = trees_[t];
  // With a key length of 64, a 70-byte key is looked up by its first 64 bytes, the form in which
  // refs may have cached it.
  if (auto it = kt.keys.find(key.substr(0, kt.key_length)); it != kt.keys.end()) kt.keys.erase(it);
}

const Part* DicIndex::part(extdb::Ref ref) const {
  auto it = parts_.find(ref.value());
  return it == parts_.end() ? nullptr : &it->second;
}

const Anom* DicIndex::anom(extdb::Ref ref) const {
  auto it = anoms_.find(ref.value());
  return it == anoms_.end() ? nullptr : &it->second;
}

const Part& DicIndex::keep_part(extdb::Ref ref, Part part) {
  return parts_.insert_or_assign(ref.value(), std::move(part)).first->second;
}

const Anom& DicIndex::keep_anom(extdb::Ref ref, Anom anom) {
  return anoms_.insert_or_assign(ref.value(), std::move(anom)).first->second;
}

}  // namespace velmor::lexicon
