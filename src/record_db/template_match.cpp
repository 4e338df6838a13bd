// The string, interval and list rules of template matching.
#include "record_db/template_match.h"

#include <cstdint>

#include "platform_layer/core/numbers.h"
#include "platform_layer/core/text_case.h"

namespace velmor::record_db {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// An ASCII byte lower-cased.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trim_end(std::string_view s) {
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}
std::string_view trim_start(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  return s;
}

// A number with blanks allowed before and after it. A whole number of up
// to 15 digits, as years are, is read here: its value is exact either way.
std::optional<double> read_number(std::string_view s) {
  s = trim_end(trim_start(s));
  if (!s.empty() && s.size() <= 15) {
    std::int64_t v = 0;
    std::size_t i = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
    if (i == s.size()) return static_cast<double>(v);
  }
  return core::parse_real(s);
}

}  // namespace

void lower_into(std::string& out, std::string_view text) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (!ascii) return core::to_lower_into(text, out);
  out.assign(text);
  for (char& c : out)
    c = ascii_lower(c);
}

bool equal_lowered(std::string_view text, std::string_view lowered, std::string& scratch) {
  // Compared byte by byte while the text is ASCII: lower-casing keeps the
  // place of each byte up to the first other character.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      lower_into(scratch, text);
      return scratch == lowered;
    }
    if (i >= lowered.size() || ascii_lower(text[i]) != lowered[i]) return false;
  }
  return text.size() == lowered.size();
}

bool compare_text(std::string_view pattern, std::string_view text, std::string& scratch) {
  if (!pattern.empty() && pattern.front() != '*' && !text.empty()) {
    const bool prefix = pattern.size() > 1 && pattern.back() == '*';
    const std::string_view p = prefix ? pattern.substr(0, pattern.size() - 1) : pattern;
    // Up to the first byte that is not ASCII, the lower-cased text has the
    // text's bytes in their places.
    std::size_t i = 0;
    for (; i < text.size() && i < p.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c >= 0x80) break;
      if (ascii_lower(text[i]) != p[i]) return false;
    }
    if (i == p.size()) {
      if (prefix || i == text.size()) return true;
    } else if (i == text.size()) {
      return false;  // an ASCII text shorter than the pattern
    }
    if (i == p.size()) {
      // The whole text was asked for: longer by ASCII bytes, it differs.
      bool ascii = true;
      for (std::size_t k = i; ascii && k < text.size(); ++k) ascii = static_cast<unsigned char>(text[k]) < 0x80;
      if (ascii) return false;
    }
  }
  lower_into(scratch, text);
  return compare_lowered(pattern, scratch);
}

bool compare_str(std::string_view pattern, std::string_view text) {
  return compare_lowered(core::to_lower(pattern), core::to_lower(text));
}

bool compare_str1(const std::optional<std::string>& interval_param, std::string_view pattern,
                  std::string_view text) {
  return compare1_lowered(interval_param, core::to_lower(pattern), core::to_lower(text));
}

bool compare1_lowered(const std::optional<std::string>& interval_param, std::string_view pattern,
                      std::string_view value) {
  const std::optional<Interval> interval = make_interval(interval_param, pattern);
  return interval ? in_interval(*interval, value) : compare_lowered(pattern, value);
}

std::optional<Interval> make_interval(const std::optional<std::string>& interval_param, std::string_view pattern) {
  const std::size_t lt = pattern.find('<');
  if (!interval_param || lt == std::string_view::npos) return std::nullopt;
  Interval i;
  i.numeric = *interval_param == "re";
  i.low = trim_end(pattern.substr(0, lt));
  i.high = trim_start(pattern.substr(lt + 1));
  if (i.numeric) {
    i.low_number = read_number(i.low);
    i.high_number = read_number(i.high);
  }
  return i;
}

bool in_interval(const Interval& i, std::string_view value) {
  if (value.empty()) return false;
  if (i.numeric) {
    const auto v = read_number(value);
    if (!v) return false;
    // An end that is no number admits nothing.
    if (!i.low.empty() && (!i.low_number || *i.low_number > *v)) return false;
    if (!i.high.empty() && (!i.high_number || *i.high_number < *v)) return false;
    return true;
  }
  // Compared as unsigned bytes, shorter prefix first.
  if (!i.low.empty() && !(std::string_view(i.low) <= value)) return false;
  if (!i.high.empty() && !(std::string_view(i.high) >= value)) return false;
  return true;
}

bool compare_strlist(const std::vector<std::string>& patterns, const std::vector<std::string>& texts) {
  std::vector<std::string> lowered;
  lowered.reserve(patterns.size());
  for (const std::string& p : patterns) lowered.push_back(core::to_lower(p));
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  std::string scratch;
  return compare_strlist_lowered(lowered, views, scratch);
}

bool compare_strlist_lowered(std::span<const std::string> patterns, std::span<const std::string_view> texts,
                             std::string& scratch) {
  for (const std::string& p : patterns) {
    bool found = false;
    for (std::string_view t : texts) {
      if (compare_text(p, t, scratch)) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace velmor::record_db
