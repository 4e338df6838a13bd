// String and list routines: search, trim, split, join, case conversion.
#include "program_state/text_utils.h"

#include "platform_layer/core/text_case.h"

#include <algorithm>

namespace velmor::state {

using facts::Term;
using facts::TermKind;

// Searches and cuts texts by byte, and converts between field texts and property terms. str_val
// splits a list text through str_strlist, which repeats skipspaces and frontmember and returns the
// members backwards; val_str joins them through strlist_str, which reverses them again, so the
// order of the text comes back. The two reversals rely on each other: changing one alone would
// turn lists around on their way back to text.
std::optional<std::size_t> vsearchchar(Dir dir, std::string_view text, char c, std::size_t start) {
  if (start < 1) return std::nullopt;
  if (dir == Dir::Front) {
    for (std::size_t p = start; p <= text.size(); ++p)
      if (text[p - 1] == c) return p;
    return std::nullopt;
  }
  // The unsigned p stops at 0 and never wraps. An empty text starts at 0, so no byte is read.
  for (std::size_t p = std::min(start, text.size()); p >= 1; --p)
    if (text[p - 1] == c) return p;
  return std::nullopt;
}

std::optional<std::size_t> vsearchstr(Dir dir, std::string_view text, std::string_view sub,
                                      std::size_t start) {
  if (sub.empty()) return start;
  std::size_t p = start;
  // p >= 1 is tested first because p - 1 would wrap at 0. Searching Back for "ab" in "xab" from 2
  // finds 2; from 3 the match would need four bytes, so the search ends at once.
  while (p >= 1 && p - 1 + sub.size() <= text.size()) {
    if (text.compare(p - 1, sub.size(), sub) == 0) return p;
    if (dir == Dir::Front) {
      ++p;
    } else {
      --p;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> v_searchch(std::string_view text, char c, std::size_t start) {
  return vsearchchar(Dir::Front, text, c, start);
}

std::size_t search_prop_end(std::string_view text, std::size_t start) {
  // A start of 0 is raised to 1, since vsearchchar finds nothing from 0.
  auto p = v_searchch(text, '#', std::max<std::size_t>(start, 1));
  if (!p) return text.size();
  // In "ab\n#" the "#" is at 4 and the line feed at 3, so the end is 2. When the "#" stands at
  // start itself, the end lies before start, which means an empty property text.
  if (*p >= 2 && text[*p - 2] == '\n') return *p - 2;
  return *p - 1;
}

namespace {
bool is_trailing_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
}  // namespace

std::string cutspaces(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && is_trailing_blank(text[n - 1])) --n;
  return std::string(text.substr(0, n));
}

std::string skipspa(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return std::string(text.substr(i));
}

Skipped skipspaces(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_trailing_blank(text[i])) ++i;
  return Skipped{std::string(text.substr(i)), i};
}

std::pair<std::string, std::string> frontline(std::string_view text) {
  std::size_t lf = text.find('\n');
  if (lf == std::string_view::npos) return {std::string(text), std::string()};
  return {std::string(text.substr(0, lf)), std::string(text.substr(lf + 1))};
}

std::string cut_lin(std::size_t max, std::string_view text) {
  return std::string(text.substr(0, std::min(max, text.size())));
}

std::string endspaces(std::size_t width, std::string_view text) {
  std::string out(text);
  // The test also guards the subtraction, which would wrap for a text longer than width.
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_lower1(char c) { return is_lower(c) || (c >= '0' && c <= '9'); }

std::pair<std::string, std::string> frontlower_1(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_lower1(text[i])) ++i;
  return {std::string(text.substr(0, i)), std::string(text.substr(i))};
}

std::optional<Member> frontmember(std::string_view text, std::string_view sep) {
  // An empty separator counts as not found. find would report it at 0 without shortening the text,
  // and the loop in str_strlist would never end.
  std::size_t p = sep.empty() ? std::string_view::npos : text.find(sep);
  if (p != std::string_view::npos)
    return Member{cutspaces(text.substr(0, p)), std::string(text.substr(p + sep.size()))};
  std::string member = cutspaces(text);
  // Only a last member can end the split this way; an empty member in front of a separator has
  // been returned above.
  if (member.empty()) return std::nullopt;
  return Member{std::move(member), std::string()};
}

std::vector<std::string> str_strlist(std::string_view text, std::string_view sep,
                                     std::vector<std::string> acc) {
  std::vector<std::string> members;  // in text order
  std::string rest(text);
  for (;;) {
    // Blanks go before the separator is looked for, so a separator that is itself a blank yields
    // no empty members between repeats. With ";" the text "a; b;;c" gives a, b, an empty member
    // and c, returned as c, empty, b, a.
    std::string skipped = skipspaces(rest).rest;
    auto m = frontmember(skipped, sep);
    if (!m) break;
    members.push_back(std::move(m->member));
    rest = std::move(m->rest);
  }
  return list_reverse(members, std::move(acc));
}

// An empty acc counts as nothing joined yet, so empty elements at the front of the list leave no
// separator: {"", b} gives "b", while {a, "", b} gives "b; ; a".
std::string strlist_str(const std::vector<std::string>& list, std::string acc) {
  // Each element in turn goes in front of what has been joined so far.
  for (const auto& item : list) acc = acc.empty() ? item : item + std::string(kListJoin) + acc;
  return acc;
}

Term prop_s(std::string text) {
  // Moved into the argument list: a braced list would copy the text.
  facts::TermList args;
  args.push_back(Term::str(std::move(text)));
  return Term::compound("s", std::move(args));
}

Term prop_sl(std::vector<std::string> items) {
  facts::TermList list;
  list.reserve(items.size());
  for (auto& s : items) list.push_back(Term::str(std::move(s)));
  facts::TermList args;
  // The whole list is the single argument of sl, however many items it has; val_str checks for
  // exactly that shape.
  args.push_back(Term::list(std::move(list)));
  return Term::compound("sl", std::move(args));
}

Term str_val(std::string_view type, std::string_view text, std::string_view sep) {
  if (type == "list") return prop_sl(str_strlist(text, sep));
  return prop_s(std::string(text));
}

std::optional<std::string> val_str(std::string_view type, const Term& value) {
  if (value.is_compound("s", 1) && value.args()[0].is(TermKind::Str)) return value.args()[0].text();
  // The arity is checked before args()[0] is read, so the order of these tests matters.
  if (type != "list" || !value.is_compound("sl", 1) || !value.args()[0].is(TermKind::List))
    return std::nullopt;
  std::vector<std::string> items;
  for (const auto& t : value.args()[0].items()) {
    // One element that is not a string fails the whole conversion; no partial text is returned.
    if (!t.is(TermKind::Str)) return std::nullopt;
    items.push_back(t.text());
  }
  return strlist_str(items);
}

bool compare_lowered(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return true;
  if (text.empty()) return false;
  const bool start = pattern.front() == '*';
  if (start) pattern.remove_prefix(1);
  // A lone "*" is used up as the start star, so the emptiness test keeps back() off an empty view.
  const bool end = !pattern.empty() && pattern.back() == '*';
  if (end) pattern.remove_suffix(1);
  // Reached for "*" and "**", which match any text that is not empty; the empty text has failed
  // above.
  if (pattern.empty()) return true;
  if (pattern.size() > text.size()) return false;
  if (start && end) return text.find(pattern) != std::string_view::npos;
  if (start) return text.ends_with(pattern);
  if (end) return text.starts_with(pattern);
  return text == pattern;
}

std::string upper_lower_r(std::string_view upper) { return core::to_lower(upper); }
std::string lower_upper_r(std::string_view lower) { return core::to_upper(lower); }

std::string conv_str_case(std::string_view case_name, std::string_view text) {
  if (case_name == "low") return upper_lower_r(text);
  if (case_name == "up") return lower_upper_r(text);
  return std::string(text);
}

}  // namespace velmor::state
