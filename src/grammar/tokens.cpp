// Token helpers: word tests, the token notation and the end-of-clause tests.
#include "grammar/tokens.h"

namespace velmor::grammar {

std::optional<std::string_view> mark_text(const onetok& tok) {
  // The marks stand in one run of the alternatives, comma (2) to eol (21).
  static constexpr std::string_view kTexts[] = {",", ";", ":", ".", "?", "!", "(", ")", "+", "-",
                                                "*", "/", ">", ">=", "<", "<=", "=", "not", "nt", "|"};
  static_assert(onetok::comma::kPosition == 2 && onetok::eol::kPosition == 21);
  const int at = tok.position() - onetok::comma::kPosition;
  if (at < 0 || at >= static_cast<int>(std::size(kTexts))) return std::nullopt;
  return kTexts[at];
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
