// Matching a record against a template: the string rule with its "*"
// anchors, the interval rule and the list rule. Both sides are compared
// without regard to case (ASCII, Latin-1 and Cyrillic letters of UTF-8).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "program_state/text_utils.h"

namespace velmor::record_db {

// The string rule: "" matches every text; otherwise an empty text fails.
// One "*" at the start drops the start anchor, one at the end the end
// anchor: "ab*" begins with ab, "*ab" ends with ab, "*ab*" contains ab; any
// other "*" is an ordinary character.
bool compare_str(std::string_view pattern, std::string_view text);

// The interval rule for "Low<High" (either end may be empty) when
// `interval_param` is set (the field's comparison setting), else the string
// rule. Param "re" compares numbers, any other Param byte strings.
bool compare_str1(const std::optional<std::string>& interval_param, std::string_view pattern,
                  std::string_view text);

// The same rules for a pattern and a text that are lower-cased already
// (core::to_lower): a search tests every record with one template. The
// string rule is the session's own (program_state/text_utils.h), which the
// inference engine's property match shares.
using state::compare_lowered;
bool compare1_lowered(const std::optional<std::string>& interval_param, std::string_view pattern,
                      std::string_view text);

// An interval pattern "Low<High" made ready once for the many values a
// search tests: its ends cut and trimmed, read as numbers for Param "re".
struct Interval {
  bool numeric = false;
  std::string low, high;  // "" : open at that end
  std::optional<double> low_number, high_number;
};
// nullopt when the string rule applies: no interval setting, or no "<".
std::optional<Interval> make_interval(const std::optional<std::string>& interval_param, std::string_view pattern);
// compare_lowered(pattern, text lower-cased) for `text` as it is stored:
// a pattern without a leading "*" is compared in place while the text is
// ASCII; `scratch` receives the lower-cased text where it is needed.
bool compare_text(std::string_view pattern, std::string_view text, std::string& scratch);
// `value` (lower-cased) lies in the interval.
bool in_interval(const Interval& interval, std::string_view value);
// `out` := `text` lower-cased, reusing its storage.
void lower_into(std::string& out, std::string_view text);
// `text` lower-cased equals `lowered`; `scratch` is used for text that is
// not ASCII.
bool equal_lowered(std::string_view text, std::string_view lowered, std::string& scratch);

// Every pattern matches some text by the string rule.
bool compare_strlist(const std::vector<std::string>& patterns, const std::vector<std::string>& texts);
// The same for patterns lower-cased already; `scratch` holds each text
// lower-cased in turn.
bool compare_strlist_lowered(std::span<const std::string> patterns, std::span<const std::string_view> texts,
                             std::string& scratch);

}  // namespace velmor::record_db
