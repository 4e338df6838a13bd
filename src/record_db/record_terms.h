// Property terms of stored records and templates (private to the store).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform_layer/facts/term.h"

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
    bool list = false;
    std::string pattern;             // "string"
    std::vector<std::string> items;  // "list"
    std::optional<std::string> interval;
    bool any = false;  // the empty value: no condition
  };
  bool valid = false;
  std::string type;
  std::vector<Test> tests;
};

inline facts::Term pr(std::string name, facts::Term value, std::string type) {
  return facts::Term::compound("pr", {facts::Term::str(std::move(name)), std::move(value),
                                      facts::Term::str(std::move(type))});
}

// A pr term with string name and type; nullopt for anything else (prr).
inline std::optional<Prop> read_pr(const facts::Term& t) {
  using facts::TermKind;
  if (!t.is_compound("pr", 3) || !t.args()[0].is(TermKind::Str) || !t.args()[2].is(TermKind::Str))
    return std::nullopt;
  return Prop{t.args()[0].text(), t.args()[1], t.args()[2].text()};
}

}  // namespace velmor::record_db
