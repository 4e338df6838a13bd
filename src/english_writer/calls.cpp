// Calls, commands and logical expressions: argument texts and token texts.
#include <type_traits>

#include "english_writer/writer.h"
#include "term_conversion/conversion.h"

namespace velmor::english {

namespace {

// The text of one token; nullopt for a call token.
std::optional<std::string> tok_str(const onetok& tok) {
  if (auto mark = mark_text(tok)) return std::string(*mark);
  return std::visit(
      [](const auto& x) -> std::optional<std::string> {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, onetok::t>) return x.word;
        else if constexpr (std::is_same_v<T, onetok::i>) return std::to_string(x.value);
        else if constexpr (std::is_same_v<T, onetok::r>) return real_str(x.value);
        // Quoted, so that the text reads back as the same string.
        else if constexpr (std::is_same_v<T, onetok::s>) return string_literal(x.text);
        else if constexpr (std::is_same_v<T, onetok::v>) return x.name;
        else if constexpr (std::is_same_v<T, onetok::p>) return prop_str(x.names);
        else if constexpr (std::is_same_v<T, onetok::f>)
          return x.var.empty() ? x.role : x.var.substr(0, 1) + x.role + x.var.substr(1);
        else
          return std::nullopt;  // fun, pred
      },
      tok.alt);
}

}  // namespace

bool Writer::write_logexp(const sterm& exp) {
  const auto* a = exp.get_if<sterm::a>();
  if (!a || a->atom != "true") return false;
  word("true");
  return true;
}

void Writer::write_fun_args(const sterml& args) {
  const char* sep = " ";
  for (const sterm& arg : args) {
    out += sep;
    sep = ", ";
    auto w = conv::word_list(arg);
    std::optional<std::string> text = w ? wform_str(*w) : std::nullopt;
    out += text ? *text : "_X_";
  }
}

bool Writer::write_tokl(const toklist& toks) {
  const char* sep = " ";
  for (const onetok& tok : toks) {
    auto text = tok_str(tok);
    if (!text) return false;
    out += sep;
    sep = ", ";
    out += *text;
  }
  return true;
}

}  // namespace velmor::english
