// Property terms of stored records and templates (private to the store).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform_layer/facts/term.h"
#include "record_db/template_match.h"

namespace velmor::record_db {

// pr(Name, Value, PropType): Value is s(Text) or sl([Text, ...]).
struct Prop {
  std::string name;
  facts::Term value;
  std::string type;
};

// A stored record in one shape for both layouts.
struct DecodedRecord {
  std::string type;
  std::vector<Prop> props;
  std::string obj;
};

// A search template made ready once for the records it tests: its type
// pattern, field names and patterns lower-cased, each field's interval
// setting looked up. `valid` false: a template that matches nothing.
struct CompiledTemplate {
  struct Test {
    std::string name;
    // A list field, or a multi-line field (its lines joined by the list
    // separator): every pattern must match one item or line of the value.
    // Any other field: the one pattern is tested on the whole text.
    bool list = false;
    std::string pattern;             // not a list
    std::vector<std::string> items;  // a list
    std::optional<Interval> interval;  // the pattern is an interval
    bool any = false;  // the empty value: no condition
  };
  bool valid = false;
  std::string type;
  std::vector<Test> tests;
  // Where the text of a multi-line field is cut into its lines.
  std::string listsep = ";";
};

// A stored record as the template test reads it, in either layout: views
// of its texts, read in place from its encoded bytes or from its term. The
// views point into what was read and live as long as it does; the vectors
// keep their storage from one record to the next.
struct RecordView {
  // One property. A value of another form than s(Text) or sl([Text, ...]),
  // and a property that is no pr term (its name and type then empty),
  // matches nothing.
  struct Prop {
    enum Value { text, items, other };
    std::string_view name, type;  // layout 2: filled from the names list
    Value value = other;
    std::string_view str;                   // text
    std::size_t first_item = 0, count = 0;  // items: in `items`
  };
  std::string_view type;
  std::string_view obj;
  bool layout2 = false;
  std::uint32_t names_ref = 0;  // layout 2: the field-name list's reference
  std::vector<Prop> props;
  std::vector<std::string_view> items;

  void clear() {
    props.clear();
    items.clear();
    layout2 = false;
  }
};

// `view` := the stored record of encoded bytes (extdb's term encoding) in
// the usual form of its layout: r(Type, [[pr(Name, Value, PropType), ...]],
// Obj) or r2(Type, obrf(NamesRef, [Value, ...]), Obj) with texts for Type,
// Obj, names and types and each Value s(Text) or sl([Text, ...]). False for
// any other term, which the caller then decodes whole (read_record_view).
// Raises extdb::Error where the bytes are damaged, as decoding does.
bool read_record_bytes(std::string_view bytes, RecordView& view);

// `view` := the record term `rec` of either layout, whatever its
// properties hold; false when `rec` is no record of either layout.
bool read_record_view(const facts::Term& rec, RecordView& view);

// Terms are moved into their lists (a braced list would copy them).
inline facts::TermList term_list(facts::Term a, facts::Term b, facts::Term c) {
  facts::TermList out;
  out.reserve(3);
  out.push_back(std::move(a));
  out.push_back(std::move(b));
  out.push_back(std::move(c));
  return out;
}

inline facts::Term pr(std::string name, facts::Term value, std::string type) {
  return facts::Term::compound(
      "pr", term_list(facts::Term::str(std::move(name)), std::move(value), facts::Term::str(std::move(type))));
}

// A pr term with string name and type; nullopt for anything else (prr).
inline std::optional<Prop> read_pr(const facts::Term& t) {
  using facts::TermKind;
  if (!t.is_compound("pr", 3) || !t.args()[0].is(TermKind::Str) || !t.args()[2].is(TermKind::Str))
    return std::nullopt;
  return Prop{t.args()[0].text(), t.args()[1], t.args()[2].text()};
}

}  // namespace velmor::record_db
