// Token helpers: word tests, the token notation and the end-of-clause tests.
#include "grammar/tokens.h"

namespace velmor::grammar {

bool is_word(const onetok& tok, std::string_view word) {
  const auto* t = tok.get_if<onetok::t>();
  return t && t->word == word;
}

const std::string* word_of(const onetok& tok) {
  const auto* t = tok.get_if<onetok::t>();
  return t ? &t->word : nullptr;
}

namespace {
bool is_end_mark(const onetok& tok) {
  return tok.is<onetok::fullstop>() || tok.is<onetok::questionmark>() ||
         tok.is<onetok::exclmmark>();
}
}  // namespace

bool tom1(TokSpan toks) { return toks.empty() || (toks.size() == 1 && is_end_mark(toks[0])); }

bool tom(TokSpan toks) {
  if (tom1(toks)) return true;
  if (toks[0].is<onetok::semicolon>() || is_word(toks[0], "if")) return true;
  return toks.size() >= 3 && is_word(toks[0], "so") && is_word(toks[1], "as") &&
         is_word(toks[2], "to");
}

bool tom2(TokSpan toks) {
  return toks.empty() || (toks.size() == 1 && toks[0].is<onetok::fullstop>()) ||
         toks[0].is<onetok::rpar>();
}

}  // namespace velmor::grammar
