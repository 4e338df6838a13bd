// The conversions of a token from each of its alternatives, compiled once
// here for every file that makes one.
#include "grammar/tokens.h"

namespace velmor::grammar {

VELMOR_TERM_DOMAIN_CONVERSIONS(onetok, t, comma, semicolon, colon, fullstop, questionmark, exclmmark,
                               lpar, rpar, plus, minus, mult, div, greater, ge, less, le, equal, no, nt,
                               eol, i, r, s, p, v, f, fun, pred)

}  // namespace velmor::grammar
