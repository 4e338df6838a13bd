// The stored form of a generic term: what the knowledge-base file holds.
// The term is written as the platform's one term model (facts::Term), whose
// text is the facts layout and whose bytes are the storage engine's
// versioned encoding; nothing else writes or reads a stored sterm.
#pragma once

#include <optional>

#include "grammar/sterm.h"
#include "platform_layer/extdb/term_codec.h"
#include "platform_layer/facts/term.h"

namespace velmor::conv {

// The runtime error code of a term that cannot be stored.
inline constexpr int kNotStorableCode = 9100;

// The stored form of `t`. Throws core::RuntimeError (kNotStorableCode)
// when `t` holds a socket: a handle means nothing after a restart and could
// address another live connection, so it is never stored.
facts::Term stored_form(const grammar::sterm& t);
// The encoding of stored_form(t), written with `w` at level `depth` of the
// term being written, without the stored form being built. False, `w` then
// holding part of it, when stored_form(t) would raise or the encoding nest
// deeper than facts::kMaxTermDepth: the caller takes the stored form, which
// tells the error.
bool write_stored_form(const grammar::sterm& t, extdb::TermWriter& w, int depth);

// The generic term that a stored form holds; nullopt when `t` is not one
// (damaged, nested deeper than the decoder's bound, or holding a socket).
std::optional<grammar::sterm> from_stored_form(const facts::Term& t);

}  // namespace velmor::conv
