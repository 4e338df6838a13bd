// The one term model of the program: the values that fact stores, settings
// files and the external-database engine hold.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <utility>
#include <vector>

namespace velmor::facts {

// The deepest nesting of a term: the term itself is at level 0, each list
// element and compound argument one level below its parent, and no part of
// a term may lie deeper than this level. Every layer that writes, reads,
// stores or converts terms counts levels this way and keeps this bound, and
// refuses a deeper term when it is written or stored, so that nothing is
// kept that cannot be read back. Readers and writers recurse once a level;
// the bound keeps a hostile input from overflowing the stack.
inline constexpr int kMaxTermDepth = 1000;

enum class TermKind { Int, Real, Str, Sym, Char, List, Compound };

class Term;
using TermList = std::vector<Term>;

// A term is a value: copying copies the whole tree, and == compares the
// whole tree (kind included: the string "a" is not the symbol a).
class Term {
 public:
  Term() : v_(std::int64_t{0}) {}

  static Term integer(std::int64_t i) { return Term(i); }
  static Term real(double d) { return Term(d); }
  static Term str(std::string s) { return Term(Str{std::move(s)}); }
  static Term sym(std::string s) { return Term(Sym{std::move(s)}); }
  static Term chr(char c) { return Term(c); }
  static Term list(TermList items) { return Term(List{std::move(items)}); }
  // A compound without arguments is written as its bare name.
  static Term compound(std::string name, TermList args = {}) {
    return Term(Compound{std::move(name), std::move(args)});
  }

  TermKind kind() const { return static_cast<TermKind>(v_.index()); }
  bool is(TermKind k) const { return kind() == k; }

  // REQUIRES: the term is of the kind the accessor names.
  std::int64_t as_int() const { return std::get<std::int64_t>(v_); }
  double as_real() const { return std::get<double>(v_); }
  char as_char() const { return std::get<char>(v_); }
  // The text of a string or a symbol.
  const std::string& text() const {
    return is(TermKind::Str) ? std::get<Str>(v_).s : std::get<Sym>(v_).s;
  }
  const TermList& items() const { return std::get<List>(v_).items; }
  TermList& items() { return std::get<List>(v_).items; }
  // The functor name and arguments of a compound.
  const std::string& name() const { return std::get<Compound>(v_).name; }
  const TermList& args() const { return std::get<Compound>(v_).args; }
  TermList& args() { return std::get<Compound>(v_).args; }

  bool is_compound(std::string_view functor, std::size_t arity) const {
    return is(TermKind::Compound) && name() == functor && args().size() == arity;
  }

  friend bool operator==(const Term&, const Term&) = default;

 private:
  struct Str {
    std::string s;
    friend bool operator==(const Str&, const Str&) = default;
  };
  struct Sym {
    std::string s;
    friend bool operator==(const Sym&, const Sym&) = default;
  };
  struct List {
    TermList items;
    friend bool operator==(const List&, const List&) = default;
  };
  struct Compound {
    std::string name;
    TermList args;
    friend bool operator==(const Compound&, const Compound&) = default;
  };

  using Value = std::variant<std::int64_t, double, Str, Sym, char, List, Compound>;
  template <class T>
  explicit Term(T v) : v_(std::move(v)) {}

  Value v_;
};

// The terms given, moved into a new list: a braced list would copy each
// one with its whole tree.
template <class... T>
TermList terms(T&&... t) {
  TermList v;
  v.reserve(sizeof...(T));
  (v.push_back(std::forward<T>(t)), ...);
  return v;
}

}  // namespace velmor::facts
