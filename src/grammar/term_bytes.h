// The stored form of a generic term (to_facts) written straight as the
// storage engine's encoding, for a writer that needs the bytes only: no
// platform term is built on the way.
#pragma once

#include "grammar/sterm.h"
#include "platform_layer/extdb/term_codec.h"

namespace velmor::grammar {

// Writes with `w` the bytes that extdb::encode_term writes for to_facts(t)
// at level `depth` of the term being written. False when a part of `t`
// would lie deeper than facts::kMaxTermDepth or is a socket (never stored):
// `w` then holds part of the term, and the caller takes the long way, which
// tells the error.
bool write_facts(const sterm& t, extdb::TermWriter& w, int depth);

}  // namespace velmor::grammar
