// Dispatch tables: where a word (or a command id) picks the code to run, a
// constexpr array of {key, handler} entries, read top to bottom like the
// list of what the program understands.
#pragma once

#include <cstddef>

namespace velmor::core {

// One entry of a dispatch table. `Handler` is a function pointer.
template <class Key, class Handler>
struct Entry {
  Key key;
  Handler handler;
};

// The handler of the first entry of `table` whose key equals `key`;
// nullptr when no entry has it.
template <class Key, class Handler, std::size_t N, class K>
constexpr Handler find_handler(const Entry<Key, Handler> (&table)[N], const K& key) {
  for (const Entry<Key, Handler>& e : table)
    if (e.key == key) return e.handler;
  return nullptr;
}

// No two entries of `table` have the same key; for a static_assert beside
// a table that is searched by key, so that no entry hides another.
template <class Key, class Handler, std::size_t N>
constexpr bool keys_unique(const Entry<Key, Handler> (&table)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = i + 1; j < N; ++j)
      if (table[i].key == table[j].key) return false;
  return true;
}

}  // namespace velmor::core
