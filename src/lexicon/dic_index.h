// The open dictionary held in process for lookup: the entries of its trees
// by key, and the part terms and records they refer to, decoded.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lexicon/dic_source.h"
#include "lexicon/part.h"
#include "lexicon/part_term.h"
#include "platform_layer/extdb/extdb.h"

namespace velmor::lexicon {

// What lookup reads, held in process so that a lookup is a few hash
// probes. The databases stay the store of record. The part terms of chain
// "parts" and the records of chain "anoms" are decoded when the pair is
// opened. The references under a key are read from its tree the first time
// the key is asked for (absent keys too) and kept; the dictionary tells the
// index of every entry it inserts, and the index then forgets that key, so
// that the next lookup reads it again as the tree holds it. (Reading all
// three trees whole at opening costs one engine statement per entry, some
// 40 ms for the starter dictionary: too slow for start-up.)
class DicIndex {
 public:
  // names: the proper names of the word file (key -> its record in chain
  // "names"); a word file made before the names list has no such tree.
  enum Tree { ndic, andic1, andic2, names };
  using Refs = std::vector<extdb::Ref>;

  // An index of nothing: every key has no references.
  DicIndex() = default;

  // The index of the open pair `parts` / `words` with the trees `trees`
  // (ndic, andic1, andic2, names; a names handle with id 0 for a word file
  // without that tree: every name key then has no references). Decodes the terms of chain "parts" of `parts`
  // and chain "anoms" of `words`. Throws extdb::FileError when one of them
  // does not decode (the pair is damaged), extdb::Error when the databases
  // cannot be read.
  // REQUIRES: both databases and the trees stay open while the index is
  // used; the dictionary replaces the index when it closes them.
  static DicIndex open(extdb::Database& parts, extdb::Database& words,
                       std::array<extdb::TreeHandle, 4> trees);

  // Reads tree `t` from now on through `handle` (a tree made after opening).
  void attach(Tree t, extdb::TreeHandle handle);

  // The references stored under `key` in tree `t`, in the engine's order
  // (references ascending). Empty for a key longer than the tree's key
  // length or kMaxKeyBytes: such a key is never stored whole, and the
  // engine, which cuts keys, would match a stored prefix. The
  // list stays valid until the next call of forget or the index is
  // replaced.
  const Refs& refs(Tree t, std::string_view key);

  // To be called after (key, ref) was inserted into tree `t`: forgets what
  // is held for the key (cut to the tree's key length as the engine cuts).
  void forget(Tree t, std::string_view key);

  // The decoded part term / record at `ref`; nullptr when it is not held.
  const Part* part(extdb::Ref ref) const;
  const Anom* anom(extdb::Ref ref) const;

  // Keeps a term decoded by the caller; returns the kept copy, which stays
  // valid until the index is replaced.
  const Part& keep_part(extdb::Ref ref, Part part);
  const Anom& keep_anom(extdb::Ref ref, Anom anom);

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct KeyTree {
    extdb::TreeHandle handle;
    std::uint32_t key_length = 0;
    std::unordered_map<std::string, Refs, KeyHash, std::equal_to<>> keys;
  };

  extdb::Database* words_ = nullptr;
  std::array<KeyTree, 4> trees_;
  Refs none_;
  std::unordered_map<std::uint32_t, Part> parts_;
  std::unordered_map<std::uint32_t, Anom> anoms_;
};

}  // namespace velmor::lexicon
