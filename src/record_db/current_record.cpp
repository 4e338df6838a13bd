// The current record's accessors, the old values and the description text.
#include "record_db/current_record.h"

#include <algorithm>

#include "platform_layer/core/text_case.h"

namespace velmor::record_db {

void CurrentRecord::clear() {
  obj.reset();
  values.clear();
  type.reset();
  mark.reset();
}

// An absent field and an empty one both give ""; get_value1 tells them apart.
std::string CurrentRecord::get_val(std::string_view name) const {
  for (const Field& f : values)
    if (f.name == name) return f.value;
  return "";
}

// Only the stored name is lower-cased, so field must be passed in lower case: "type" finds a field
// named "Type", but "Type" finds none.
std::optional<std::string> CurrentRecord::get_value1(std::string_view field) const {
  for (const Field& f : values)
    if (core::to_lower(f.name) == field) return f.value;
  return std::nullopt;
}

std::string CurrentRecord::get_txt(bool search_mode) const {
  if (!obj) return "";
  std::string t = *obj;
  // Outside search mode a text that is not empty ends in a line break: "ab" becomes "ab\n", while
  // "" stays empty.
  if (!search_mode && !t.empty() && t.back() != '\n') t += '\n';
  return t;
}

// Keeps one entry per name; a name put again moves to the end.
void OldValues::put(const std::string& name, const std::string& value) {
  std::erase_if(vals_, [&](const Field& f) { return f.name == name; });
  vals_.push_back({name, value});
}

std::string OldValues::get(std::string_view name) const {
  for (const Field& f : vals_)
    if (f.name == name) return f.value;
  return "";
}

void OldValues::restore_into(CurrentRecord& rec) const { rec.values = vals_; }

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The first "#" at or after `from` that no "\" escapes; npos when none.
std::size_t next_item(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '#' || text[i + 1] == '\\')) {
      // Steps over the escaped character. In a\#b#c the sign at index 2 is passed over and 4 is
      // returned.
      ++i;
      continue;
    }
    if (text[i] == '#') return i;
  }
  return std::string_view::npos;
}

std::string unescape(std::string_view v) {
  std::string out;
  out.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    // Only a backslash before "#" or another backslash is dropped; any other stays in the text.
    if (v[i] == '\\' && i + 1 < v.size() && (v[i + 1] == '#' || v[i + 1] == '\\')) ++i;
    out += v[i];
  }
  return out;
}

}  // namespace

// Moves the fields into one text, a line start of "#name: " for each, and leaves rec.values empty.
// The value a#1 of size becomes "#size: a\#1", which parse_descr turns back.
std::string get_descr(CurrentRecord& rec) {
  std::string out;
  for (const Field& f : rec.values) {
    out += '#';
    out += f.name;
    out += ": ";
    for (char c : f.value) {
      if (c == '#' || c == '\\') out += '\\';
      out += c;
    }
    out += '\n';
  }
  rec.values.clear();
  return out;
}

// Appends to rec.values without clearing it. Text before the first "#" is ignored, and an item
// without a colon ends the reading with the earlier fields kept. In "#a: 1\n#b: 2\n" the first
// value runs from index 3 to 5 and is trimmed to "1".
void parse_descr(std::string_view text, CurrentRecord& rec) {
  std::size_t h = next_item(text, 0);
  while (h != std::string_view::npos) {
    const std::size_t c = text.find(':', h + 1);
    if (c == std::string_view::npos) return;
    std::string name(text.substr(h + 1, c - h - 1));
    const std::size_t n = next_item(text, c + 1);
    std::string_view v = text.substr(c + 1, n == std::string_view::npos ? std::string_view::npos : n - c - 1);
    while (!v.empty() && is_blank(v.front())) v.remove_prefix(1);
    while (!v.empty() && is_blank(v.back())) v.remove_suffix(1);
    rec.values.push_back({std::move(name), unescape(v)});
    h = n;
  }
}

}  // namespace velmor::record_db
