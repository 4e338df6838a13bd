// Calls, commands and logical expressions: argument texts and token texts.
#include <type_traits>

#include "english_writer/writer.h"

namespace velmor::english {

namespace {

// The word a call argument stands for: a("n") the empty word, a variable
// the formal word, the word forms as they are; nullopt for a phrase, a
// call or a list.
std::optional<words1> argument_word(const sterm& t) {
  if (const auto* x = t.get_if<sterm::a>()) {
    if (x->atom == "n") return words1::n{};
    return std::nullopt;
  }
  if (const auto* x = t.get_if<sterm::v>()) return words1::f{x->name};
  if (const auto* x = t.get_if<sterm::w>()) return words1::w{x->surface, x->base, x->part, x->form_no};
  if (const auto* x = t.get_if<sterm::i>()) return words1::i{x->value};
  if (const auto* x = t.get_if<sterm::r>()) return words1::r{x->value};
  if (const auto* x = t.get_if<sterm::s>()) return words1::s{x->text};
  if (const auto* x = t.get_if<sterm::p>()) return words1::p{x->names};
  if (const auto* x = t.get_if<sterm::e>()) return words1::e{*x->exp};
  if (const auto* x = t.get_if<sterm::no>()) {
    auto inner = argument_word(*x->item);
    if (!inner) return std::nullopt;
    return words1::no{x->neg, *inner};
  }
  return std::nullopt;
}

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
    auto w = argument_word(arg);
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
