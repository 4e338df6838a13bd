// String and list routines shared by every subsystem: searching, trimming,
// cutting, splitting and joining field texts, case conversion.
//
// Text is UTF-8. Positions are byte offsets counted from 1: position 1 is the
// first byte, the length of the text is the last. A searched "character" is
// one byte, so it should be an ASCII character.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform_layer/facts/term.h"

namespace velmor::state {

enum class Dir { Front, Back };

// ---- Search. Every search gives nothing when nothing is found. ----

// The first position at or after `start` (Front) or at or before `start`
// (Back) that holds `c`. A Back search that starts past the end begins at the
// last position. REQUIRES: start >= 1.
std::optional<std::size_t> vsearchchar(Dir dir, std::string_view text, char c, std::size_t start);

// The first position, stepping from `start` in direction `dir`, at which `sub`
// occurs. An empty `sub` gives `start` at once. The search ends without an
// answer at a position below 1 or at one where `sub` would run past the end
// of `text` (in either direction: a Back search that starts there fails).
std::optional<std::size_t> vsearchstr(Dir dir, std::string_view text, std::string_view sub,
                                      std::size_t start);

// Forward-only character search: the first position at or after `start`
// holding `c`.
std::optional<std::size_t> v_searchch(std::string_view text, char c, std::size_t start);

// The end of the property text that begins at `start`: at the first "#" at
// or after `start`, at position P, the end is P-1, or P-2 when the byte at
// P-1 is a line feed; without a "#" the end is the length of the text.
std::size_t search_prop_end(std::string_view text, std::size_t start);

// ---- Trimming, cutting, padding. ----

// `text` without its trailing spaces, tabs and line feeds (a carriage return
// stays).
std::string cutspaces(std::string_view text);
// `text` without its leading space characters (spaces only).
std::string skipspa(std::string_view text);

struct Skipped {
  std::string rest;
  std::size_t count = 0;  // how many bytes were removed
};
// `text` without its leading spaces, tabs and line feeds (carriage returns
// stay).
Skipped skipspaces(std::string_view text);

// The text before the first line feed and the text after it; without a line
// feed, the whole text and an empty rest.
std::pair<std::string, std::string> frontline(std::string_view text);
// The first `max` bytes of `text`, or `text` when it is not longer.
std::string cut_lin(std::size_t max, std::string_view text);
// `text` padded with spaces up to `width` bytes; never cut.
std::string endspaces(std::size_t width, std::string_view text);
// The longest leading run of "a"-"z" and "0"-"9", and the rest.
std::pair<std::string, std::string> frontlower_1(std::string_view text);

bool is_lower(char c);   // "a" to "z"
bool is_lower1(char c);  // "a" to "z" or "0" to "9"

// ---- Lists and field texts. ----

// `list` reversed in front of `acc`: list_reverse({a,b}, {c}) is {b,a,c}.
template <class T>
std::vector<T> list_reverse(const std::vector<T>& list, std::vector<T> acc = {}) {
  std::vector<T> out;
  out.reserve(list.size() + acc.size());
  out.assign(list.rbegin(), list.rend());
  for (auto& x : acc) out.push_back(std::move(x));
  return out;
}

// The list separator outside the import, and the joiner of every join.
inline constexpr std::string_view kDefaultListSep = ";";
inline constexpr std::string_view kListJoin = "; ";

struct Member {
  std::string member;
  std::string rest;
};
// Splits off the first member of a text separated by `sep`. With `sep` in the
// text at its first occurrence P: the member is the text before P without
// trailing blanks, the rest the text after P's first byte (splitting at a
// separator of several bytes drops the whole separator: "x//y" with "//"
// gives "x" and "y"). Without `sep`: the whole text trimmed and an empty rest,
// or nothing when that member is empty.
std::optional<Member> frontmember(std::string_view text, std::string_view sep);

// Splits `text` into its trimmed members and returns them last member first,
// in front of `acc`. An empty member between two separators is kept; a
// separator at the very end adds nothing.
std::vector<std::string> str_strlist(std::string_view text, std::string_view sep,
                                     std::vector<std::string> acc = {});
// Joins `list` in reverse order with "; " in front of `acc`:
// {a,b,c} gives "c; b; a".
std::string strlist_str(const std::vector<std::string>& list, std::string acc = {});

// A record property value: s(Text) or sl([Text, ...]).
facts::Term prop_s(std::string text);
facts::Term prop_sl(std::vector<std::string> items);

// Text to property value: type "list" gives sl(members by str_strlist, last
// member first); any other type gives s(text).
facts::Term str_val(std::string_view type, std::string_view text, std::string_view sep);
// Property value to text: sl with type "list" joins by strlist_str (which
// restores the order of the text); s(Text) gives Text for any type. Gives
// nothing for sl with another type or for a term that is neither.
std::optional<std::string> val_str(std::string_view type, const facts::Term& value);

// ---- Patterns. ----

// The string rule of template matching, for a pattern and a text that are
// lower-cased already (core::to_lower): "" matches every text; otherwise an
// empty text fails. One "*" at the start drops the start anchor, one at the
// end the end anchor: "ab*" begins with ab, "*ab" ends with ab, "*ab*"
// contains ab; any other "*" is an ordinary character.
bool compare_lowered(std::string_view pattern, std::string_view text);

// ---- Case and characters. ----

// Lower-cases (upper_lower_r) or upper-cases (lower_upper_r) the ASCII,
// Latin-1 and Cyrillic letters of a UTF-8 text; every other byte, invalid
// UTF-8 included, stays as it is.
std::string upper_lower_r(std::string_view upper);
std::string lower_upper_r(std::string_view lower);
// Case "low": lower case; "up": upper case; any other case: unchanged.
std::string conv_str_case(std::string_view case_name, std::string_view text);

}  // namespace velmor::state
