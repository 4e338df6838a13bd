// Word and term text conversions.
#include "grammar/term_text.h"

#include <array>
#include <charconv>
#include <cstdlib>

#include "platform_layer/core/numbers.h"
#include "platform_layer/core/text_case.h"

namespace velmor::grammar {

std::optional<std::string> word_str(const words1& w) {
  if (const auto* x = w.get_if<words1::w>()) return x->base;
  if (const auto* x = w.get_if<words1::s>()) return x->text;
  if (const auto* x = w.get_if<words1::v>()) return x->name;
  if (const auto* x = w.get_if<words1::f>()) return x->var;
  // An empty name list makes prop_str give nullopt, so a p word can lack a text just as the kinds
  // that fall through do.
  if (const auto* x = w.get_if<words1::p>()) return prop_str(x->names);
  return std::nullopt;
}

std::optional<std::string> word_str1(const words1& w) {
  if (w.is<words1::n>() || w.is<words1::n1>()) return std::string();
  return word_str(w);
}

std::optional<std::string> prop_str(std::span<const std::string> names) {
  std::string text;
  if (!append_prop_str(text, names)) return std::nullopt;
  return text;
}

bool append_prop_str(std::string& out, std::span<const std::string> names) {
  if (names.empty()) return false;
  // The names are held last word first; the text is written first word
  // first, each word appended whole and its first letter then upper-cased
  // in place.
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    const std::string& word = *it;
    if (it != names.rbegin()) out += ' ';
    // Kept as an index, not a pointer, since the append on the next line may move the string's
    // buffer.
    const std::size_t at = out.size();
    out += word;
    // An empty word adds no letters but its separating space stays: [B, "", A] gives "A  B" with
    // two spaces. write_prop_words must count and write it the same way.
    if (word.empty()) continue;
    // Only the first character changes case; a multi-byte letter whole.
    std::size_t first = 1;
    while (first < word.size() && (static_cast<unsigned char>(word[first]) & 0xC0) == 0x80) ++first;
    // A replace, not an overwrite, because the upper-cased letter may take another number of bytes
    // than the small one.
    if (first > 1) out.replace(at, first, core::to_upper(std::string_view(word).substr(0, first)));
    else out[at] = upper_first(word[0]);
  }
  return true;
}

bool write_prop_words(std::string& out, std::size_t at, std::size_t old, std::span<const std::string> names) {
  if (names.empty()) return false;
  // While every first letter is of one byte, the text's length is known
  // before it is written, and it is written into its room at once.
  std::size_t size = names.size() - 1;
  bool one_byte = true;
  // One space between neighbours plus the bytes of each word: [SMITH, JOHN] gives 1 + 5 + 4 = 10.
  for (const std::string& word : names) {
    size += word.size();
    one_byte = one_byte && first_of_one_byte(word);
  }
  // Upper-casing a multi-byte letter may change its length, so the sum above cannot be relied on;
  // the text is built apart first. The result of append_prop_str needs no test, as the list is
  // known not to be empty.
  if (!one_byte) {
    std::string text;
    append_prop_str(text, names);
    out.replace(at, old, text);
    return true;
  }
  // Makes the room exactly `size` long and shifts what follows: with old 4 and size 10 the tail
  // moves 6 places on. The blanks are all overwritten below. This must come before data() is
  // taken, as the replace may reallocate.
  if (size != old) out.replace(at, old, size, ' ');
  char* to = out.data() + at;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    const std::string& word = *it;
    if (it != names.rbegin()) *to++ = ' ';
    if (word.empty()) continue;
    std::char_traits<char>::copy(to, word.data(), word.size());
    *to = upper_first(word[0]);
    // Moved on only after the first letter is upper-cased, since `to` must still point at the
    // word's start there.
    to += word.size();
  }
  return true;
}

std::string string_literal(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

std::string real_str(double x) { return core::format_real(x); }

std::optional<std::string> wform_str(const words1& w, const WformContext& ctx) {
  if (const auto* x = w.get_if<words1::w>()) return x->surface;
  if (const auto* x = w.get_if<words1::i>()) return std::to_string(x->value);
  if (const auto* x = w.get_if<words1::r>()) return real_str(x->value);
  if (const auto* x = w.get_if<words1::s>()) return string_literal(x->text);
  if (const auto* x = w.get_if<words1::f>()) return ctx.write_q_flag ? std::string() : x->var;
  if (const auto* x = w.get_if<words1::v>()) {
    // Tests whether a value is present, not whether it has text: a variable declared as the empty
    // text gives that, not its name.
    if (auto value = ctx.proc_var(x->name)) return value;
    return x->name;
  }
  if (const auto* x = w.get_if<words1::p>()) return prop_str(x->names);
  if (const auto* x = w.get_if<words1::e>()) {
    if (auto value = ctx.eval(x->exp)) return real_str(*value);
    return std::string("_Expression");
  }
  return std::nullopt;
}

std::optional<double> to_re(const sterm& t) {
  if (const auto* i = t.get_if<sterm::i>()) return static_cast<double>(i->value);
  if (const auto* r = t.get_if<sterm::r>()) return r->value;
  return std::nullopt;
}

std::optional<std::vector<double>> to_relist(const sterml& ts) {
  std::vector<double> out;
  out.reserve(ts.size());
  for (const auto& t : ts) {
    auto x = to_re(t);
    // One element that is no number discards the numbers gathered so far; an empty list succeeds
    // with an empty vector.
    if (!x) return std::nullopt;
    out.push_back(*x);
  }
  return out;
}

// The result is 0 or 1 whatever `flag` holds, and feeding it back in keeps a 1 once an "or" was
// seen. The comparison is exact, so "OR" does not count.
int set_sep_yesno(std::string_view sep, int flag) { return flag == 1 || sep == "or" ? 1 : 0; }

std::optional<a_m> sel_am(const adv_m1& a) {
  if (const auto* x = a.get_if<adv_m1::a>()) return *x->content;
  if (const auto* x = a.get_if<adv_m1::f>()) return a_m::f{x->var};
  return std::nullopt;
}

}  // namespace velmor::grammar
