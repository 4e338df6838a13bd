// The record being worked on (current_record), the old values of the record
// last shown, and the description text in which its fields are edited.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmor::record_db {

// One field: its name as written (case kept) and its text.
struct Field {
  std::string name;
  std::string value;
  friend bool operator==(const Field&, const Field&) = default;
};

struct CurrentRecord {
  std::optional<std::string> type;
  std::optional<std::string> prevtype;
  std::optional<std::string> mark;  // "1" marked, "0" not
  std::vector<Field> values;        // in field order; a name may repeat
  std::optional<std::string> obj;   // the object's text
  // The last read_value met a stored term it could not decode: the record
  // shows empty and must not be written back over the stored one.
  bool unreadable = false;

  // Removes obj, the values, type and mark.
  void clear();
  std::string get_type() const { return type.value_or(""); }
  std::string get_obj() const { return obj.value_or(""); }
  // prevtype := the type ("" without one).
  void put_prevtype() { prevtype = get_type(); }
  // The value of the first field named exactly `name`; "" when none.
  std::string get_val(std::string_view name) const;
  // The value of the first field whose lower-cased name is `field`.
  std::optional<std::string> get_value1(std::string_view field) const;
  // The object as text: outside the search mode a text that does not end
  // in a line feed gets one.
  std::string get_txt(bool search_mode) const;
};

// oldval(Name, Value): one per name, in the order they were last put.
class OldValues {
 public:
  void put(const std::string& name, const std::string& value);
  std::string get(std::string_view name) const;
  // The current record's values := the old values, in their order.
  void restore_into(CurrentRecord& rec) const;
  const std::vector<Field>& all() const { return vals_; }

 private:
  std::vector<Field> vals_;
};

// The description text: "#Name: Value\n" per field, in field order; the
// value facts are consumed. A "#" or "\" inside a value is written with a
// "\" before it, so that the text reads back as the same fields.
std::string get_descr(CurrentRecord& rec);
// Appends a value fact for every "#Name: Value" item of `text`: text before
// the first "#" is ignored, a name runs to the first ":" after its "#", a
// value to the next "#" that no "\" escapes, trimmed of spaces, tabs and line
// feeds at both ends; "\#" and "\\" read as "#" and "\".
void parse_descr(std::string_view text, CurrentRecord& rec);

}  // namespace velmor::record_db
