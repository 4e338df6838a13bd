// Fact kinds shaped like the program's settings, shared by the facts tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform_layer/facts/fact_store.h"

namespace velmor::facts::testing {

// Gives the facts tests a set of plain structs, each standing for one kind of fact. A kind carries
// its fact name in a static member and, if it holds data, a fields() list of member pointers in
// declaration order. That list is a type, so code can walk the members at compile time. The
// defaulted comparisons let a test match whole facts. Settings joins the kinds into one store
// type; rct and letter_pair are not in its list, and rct appears inside other kinds.
struct rct {
  static constexpr std::string_view name = "rct";
  int left = 0, top = 0, right = 0, bottom = 0;
  static constexpr auto fields() {
    return facts::Fields<&rct::left, &rct::top, &rct::right, &rct::bottom>{};
  }
  friend bool operator==(const rct&, const rct&) = default;
};

// The area is held by value, so a rect term nests a whole rct term:
// rect("editor",140,rct(10,-20,300,400)).
struct rect {
  static constexpr std::string_view name = "rect";
  Symbol id;
  std::int64_t win = 0;
  rct area;
  static constexpr auto fields() { return facts::Fields<&rect::id, &rect::win, &rect::area>{}; }
  friend bool operator==(const rect&, const rect&) = default;
};

// With no data there is no fields() list, the term is the bare name, and any two values compare
// equal.
struct remember_win_flag {
  static constexpr std::string_view name = "remember_win_flag";
  friend bool operator==(const remember_win_flag&, const remember_win_flag&) = default;
};

struct simpl_start {
  static constexpr std::string_view name = "simpl_start";
  std::string script;
  static constexpr auto fields() { return facts::Fields<&simpl_start::script>{}; }
  friend bool operator==(const simpl_start&, const simpl_start&) = default;
};

// A char holds one byte, so these pairs can hold 'x' but not a letter such as 'я', which takes two
// bytes in UTF-8.
struct wd {
  static constexpr std::string_view name = "wd";
  char from = 0, to = 0;
  static constexpr auto fields() { return facts::Fields<&wd::from, &wd::to>{}; }
  friend bool operator==(const wd&, const wd&) = default;
};

// The character pairs of a hand-written file: letters of any alphabet.
struct letter_pair {
  static constexpr std::string_view name = "letter_pair";
  TextChar from, to;
  static constexpr auto fields() { return facts::Fields<&letter_pair::from, &letter_pair::to>{}; }
  friend bool operator==(const letter_pair&, const letter_pair&) = default;
};

// The double matters when reading: 8.0 is written as "8", which by itself reads back as an
// integer.
struct counter {
  static constexpr std::string_view name = "counter";
  double value = 0;
  static constexpr auto fields() { return facts::Fields<&counter::value>{}; }
  friend bool operator==(const counter&, const counter&) = default;
};

struct header_cut {
  static constexpr std::string_view name = "header_cut";
  std::string text;
  // Unsigned, while an integer term may be negative.
  unsigned pos = 0;
  static constexpr auto fields() { return facts::Fields<&header_cut::text, &header_cut::pos>{}; }
  friend bool operator==(const header_cut&, const header_cut&) = default;
};

struct f_names {
  static constexpr std::string_view name = "f_names";
  std::vector<std::string> files;
  std::vector<rct> areas;
  static constexpr auto fields() { return facts::Fields<&f_names::files, &f_names::areas>{}; }
  friend bool operator==(const f_names&, const f_names&) = default;
};

// "template" is a C++ keyword: the struct's name need not be the fact's.
struct template_fact {
  static constexpr std::string_view name = "template";
  // A raw term, so the argument may have any shape, a nested list included.
  Term value;
  static constexpr auto fields() { return facts::Fields<&template_fact::value>{}; }
  friend bool operator==(const template_fact&, const template_fact&) = default;
};

using Settings = FactStore<rect, remember_win_flag, simpl_start, wd, counter, header_cut, f_names,
                           template_fact>;

}  // namespace velmor::facts::testing
