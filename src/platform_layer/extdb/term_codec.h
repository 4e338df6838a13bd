// The engine's binary encoding of stored terms (private to the engine).
#pragma once

#include <string>
#include <string_view>

#include "platform_layer/facts/term.h"

namespace velmor::extdb {

// The version byte that opens every encoded term. A term written with
// another version is refused when read.
inline constexpr unsigned char kTermEncodingVersion = 1;

// Encoding and decoding recurse once a level of nesting, and keep the one
// bound of facts::kMaxTermDepth, counted as every layer counts it.

// Appends the encoding of `t` to `out`. Raises core::LimitError when `t`
// nests deeper than facts::kMaxTermDepth; `out` may then hold part of the
// encoding, and nothing is stored.
void encode_term(const facts::Term& t, std::string& out);
std::string encode_term(const facts::Term& t);

// Decodes a whole encoded term. Raises Error when `bytes` is not exactly one
// term of a known version, or nests deeper than facts::kMaxTermDepth
// (damaged data: nothing deeper is ever stored).
facts::Term decode_term(std::string_view bytes);

}  // namespace velmor::extdb
