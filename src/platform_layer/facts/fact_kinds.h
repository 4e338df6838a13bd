// Short declarations of fact kinds: a struct named as the kind, with its
// fields in argument order (see fact_codec.h for what a kind needs).
//
//   VELMOR_FLAG(edit_flag);
//   VELMOR_FACT1(pos, int, offset);
#pragma once

#include <cstddef>
#include <string_view>

namespace velmor::facts {

// The fields of a fact kind in argument order, as pointers to its data
// members: what a kind's fields() returns,
//   static constexpr auto fields() { return facts::Fields<&rct::left, &rct::top>{}; }
// (An empty type, so that a kind costs the compiler next to nothing until
// its facts are converted.)
template <auto... Members>
struct Fields {
  // The arity of a kind: kArity reads it, and check_fact_term and try_add compare a term's
  // argument count with it. Fields<> gives 0, which is what field_pointers falls back to for a
  // struct without fields().
  static constexpr std::size_t size = sizeof...(Members);
};

}  // namespace velmor::facts

// With no fields() the kind has arity 0. #kind turns the identifier into the name that save_text
// writes and add_term looks up, so renaming a kind makes lines saved under the old name fail as
// unknown facts. Use it at namespace or class scope, since a local class cannot have a static data
// member, and end the use with a semicolon.
#define VELMOR_FLAG(kind)                           \
  struct kind {                                     \
    static constexpr std::string_view name = #kind; \
  }
// The {} initialiser value-initialises the field, so an int starts at 0 in the K fact{} that
// from_term fills. The struct stays an aggregate and can be built as pos{5}. The leading :: lets
// the macro work in any namespace.
#define VELMOR_FACT1(kind, t1, f1)                                                    \
  struct kind {                                                                       \
    static constexpr std::string_view name = #kind;                                   \
    t1 f1{};                                                                          \
    static constexpr auto fields() { return ::velmor::facts::Fields<&kind::f1>{}; } \
  }
// The preprocessor splits arguments at commas inside angle brackets too, so a type such as
// std::pair<int, int> needs an alias first.
#define VELMOR_FACT2(kind, t1, f1, t2, f2)                                                       \
  struct kind {                                                                                  \
    static constexpr std::string_view name = #kind;                                              \
    t1 f1{};                                                                                     \
    t2 f2{};                                                                                     \
    static constexpr auto fields() { return ::velmor::facts::Fields<&kind::f1, &kind::f2>{}; } \
  }
// Adding a field changes the arity: once a two-field kind has three, a saved line with two
// arguments is refused with "takes 3 arguments, not 2", and consult skips and reports it.
#define VELMOR_FACT3(kind, t1, f1, t2, f2, t3, f3)                                          \
  struct kind {                                                                             \
    static constexpr std::string_view name = #kind;                                         \
    t1 f1{};                                                                                \
    t2 f2{};                                                                                \
    t3 f3{};                                                                                \
    static constexpr auto fields() {                                                        \
      return ::velmor::facts::Fields<&kind::f1, &kind::f2, &kind::f3>{};                    \
    }                                                                                       \
  }
// Terms carry no field names, so position alone ties a value to its field. Swapping two int fields
// still reads old files without an error, but puts each value in the other field.
#define VELMOR_FACT4(kind, t1, f1, t2, f2, t3, f3, t4, f4)                                  \
  struct kind {                                                                             \
    static constexpr std::string_view name = #kind;                                         \
    t1 f1{};                                                                                \
    t2 f2{};                                                                                \
    t3 f3{};                                                                                \
    t4 f4{};                                                                                \
    static constexpr auto fields() {                                                        \
      return ::velmor::facts::Fields<&kind::f1, &kind::f2, &kind::f3, &kind::f4>{};         \
    }                                                                                       \
  }
// Each type needs a FieldCodec once facts are converted; bool is excluded from the integral one. A
// bad fourth argument is reported as argument 4, because fields_from_term counts from index 0 and
// passes index + 1. Fields takes any number of members, so a longer kind can be written out as a
// struct by hand.
#define VELMOR_FACT5(kind, t1, f1, t2, f2, t3, f3, t4, f4, t5, f5)                          \
  struct kind {                                                                             \
    static constexpr std::string_view name = #kind;                                         \
    t1 f1{};                                                                                \
    t2 f2{};                                                                                \
    t3 f3{};                                                                                \
    t4 f4{};                                                                                \
    t5 f5{};                                                                                \
    static constexpr auto fields() {                                                        \
      return ::velmor::facts::Fields<&kind::f1, &kind::f2, &kind::f3, &kind::f4, &kind::f5>{}; \
    }                                                                                       \
  }
