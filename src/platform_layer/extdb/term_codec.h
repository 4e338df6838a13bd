// The engine's binary encoding of stored terms (private to the engine).
#pragma once

#include <string>
#include <string_view>

#include "platform_layer/facts/term.h"

namespace velmor::extdb {

// The version byte that opens every encoded term. A term written with
// another version is refused when read.
inline constexpr unsigned char kTermEncodingVersion = 1;

// Terms nest through lists and compound arguments; encoding and decoding
// recurse once per level, so the depth is bounded to keep a damaged or
// hostile record from overflowing the stack.
inline constexpr int kMaxTermDepth = 2000;

// Appends the encoding of `t` to `out`. Raises Error when `t` nests deeper
// than kMaxTermDepth.
void encode_term(const facts::Term& t, std::string& out);
std::string encode_term(const facts::Term& t);

// Decodes a whole encoded term. Raises Error when `bytes` is not exactly one
// term of a known version (damaged data).
facts::Term decode_term(std::string_view bytes);

}  // namespace velmor::extdb
