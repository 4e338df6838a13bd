// A hash for short words and texts, shared by the tables that look them
// up at nearly every step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace velmor::grammar {

// The hash of a word for the tables of words and texts (a sentence's
// readings, the engine's interned texts), made in a few instructions for
// the short words they hold: the word tests ask it at nearly every rule
// step, the engine at every text of a clause compiled or a goal taken up.
// Its bytes are read eight at a time (the last group, and a word of fewer
// than eight bytes, read in overlapping pieces), each group mixed in by a
// multiplication. A table compares the text itself on every probe: the
// hash only spreads the words, so equal words hash alike and nothing else
// is promised.
inline std::size_t word_hash(std::string_view word) {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  const char* p = word.data();
  const std::size_t n = word.size();
  std::uint64_t h = n * kMul;
  auto mix = [&h](std::uint64_t x) {
    h = (h ^ x) * kMul;
    h ^= h >> 29;
  };
  std::uint64_t x = 0;
  if (n >= 8) {
    std::size_t i = 0;
    for (; i + 8 < n; i += 8) {
      std::memcpy(&x, p + i, 8);
      mix(x);
    }
    std::memcpy(&x, p + n - 8, 8);
  } else if (n >= 4) {
    std::uint32_t lo = 0, hi = 0;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + n - 4, 4);
    x = lo | (static_cast<std::uint64_t>(hi) << 32);
  } else if (n > 0) {
    auto byte = [p](std::size_t i) -> std::uint64_t { return static_cast<unsigned char>(p[i]); };
    x = byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16;
  }
  mix(x);
  return static_cast<std::size_t>(h ^ (h >> 32));
}

}  // namespace velmor::grammar
