// Box: an immutable, shared, value-like holder for the recursive fields of
// term types, and the macros that declare a term alternative and a term
// domain (a closed set of alternatives in their fixed order).
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace velmor::grammar {

template <class T>
class Box;

// How the last Box of a T value lets it go. By default the value is simply
// destroyed, which recurses once per nested Box; a domain whose values can
// nest very long (the generic term's chains) specialises this to take its
// nested boxes apart with a loop.
template <class T>
struct BoxTeardown {
  static void run(std::shared_ptr<const T>&) {}
};

// A Box<T> behaves as a T value: copying shares the (immutable) content,
// == compares the contents. It is never empty (but when moved from); a
// default Box holds T{}. The value is allocated non-const and only handed
// out const, so that BoxTeardown may take apart a value nobody else holds.
// Terms are values that share unchanged sub-terms, so sharing is safe.
template <class T>
class Box {
 public:
  Box() : p_(std::make_shared<T>()) {}
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, Box> && std::is_constructible_v<T, U &&>)
  Box(U&& u)  // NOLINT: implicit, so that terms are written as nested values
      : p_(std::make_shared<T>(std::forward<U>(u))) {}
  Box(const Box&) = default;
  Box(Box&&) noexcept = default;
  Box& operator=(const Box&) = default;
  Box& operator=(Box&&) noexcept = default;
  ~Box() {
    if (p_.use_count() == 1) BoxTeardown<T>::run(p_);
  }

  const T& operator*() const { return *p_; }
  const T* operator->() const { return p_.get(); }
  const T& get() const { return *p_; }

  friend bool operator==(const Box& a, const Box& b) { return a.p_ == b.p_ || *a.p_ == *b.p_; }

  // For BoxTeardown only: takes the content out of a Box that is being
  // destroyed, leaving it empty.
  std::shared_ptr<const T> release() && { return std::move(p_); }

 private:
  std::shared_ptr<const T> p_;
};

template <class T>
struct is_box : std::false_type {};

// True when A is one of the alternatives of the variant V.
template <class A, class V>
struct is_alternative_of : std::false_type {};
template <class A, class... Alts>
struct is_alternative_of<A, std::variant<Alts...>>
    : std::bool_constant<(std::is_same_v<A, Alts> || ...)> {};
template <class T>
struct is_box<Box<T>> : std::true_type {};

}  // namespace velmor::grammar

// Declares one alternative of a term domain: its functor as the facts-text
// notation writes it, its fixed 1-based position in the domain (stored data:
// the codec checks it against the declaration order), == over all fields,
// and tie() over the fields in argument order.
#define VELMOR_TERM_ALT(Type, functor, position, ...)                          \
  static constexpr std::string_view kFunctor = functor;                       \
  static constexpr int kPosition = position;                                  \
  auto tie() { return std::tie(__VA_ARGS__); }                                \
  auto tie() const { return std::tie(__VA_ARGS__); }                          \
  friend bool operator==(const Type&, const Type&) = default;

// Declares the body of a term domain over its alternatives, in their fixed
// order. A domain value converts implicitly from any of its alternatives.
// The special members and == are only declared here: the variant's copy,
// move, destruction and comparison are compiled once, where
// VELMOR_TERM_DOMAIN_MEMBERS defines them, and not again in every file that
// copies or compares a term.
#define VELMOR_TERM_DOMAIN(Type, ...)                                          \
  using Variant = std::variant<__VA_ARGS__>;                                  \
  Variant alt;                                                                \
  Type();                                                                     \
  Type(const Type&);                                                          \
  Type(Type&&) noexcept;                                                      \
  Type& operator=(const Type&);                                               \
  Type& operator=(Type&&) noexcept;                                           \
  ~Type();                                                                    \
  template <class A>                                                          \
    requires(::velmor::grammar::is_alternative_of<std::remove_cvref_t<A>,     \
                                                  Variant>::value)            \
  Type(A&& a) /* NOLINT: implicit by design */                                \
      : alt(std::in_place_type<std::remove_cvref_t<A>>, std::forward<A>(a)) {} \
  template <class A>                                                          \
  bool is() const { return std::holds_alternative<A>(alt); }                    \
  template <class A>                                                          \
  const A* get_if() const { return std::get_if<A>(&alt); }                      \
  template <class A>                                                          \
  const A& as() const { return std::get<A>(alt); }                              \
  /* The 1-based position of the alternative held. */                         \
  int position() const { return static_cast<int>(alt.index()) + 1; }            \
  friend bool operator==(const Type&, const Type&);

namespace velmor::grammar {

// Puts `fresh` in the place of `v`. The new value is made before the old one
// goes, so that assigning a term one of its own sub-terms is safe; only the
// variant's move and destruction are needed, no assignment of every pair of
// alternatives.
template <class V>
void replace_variant(V& v, V&& fresh) noexcept {
  static_assert(std::is_nothrow_move_constructible_v<V>);
  std::destroy_at(&v);
  std::construct_at(&v, std::move(fresh));
}

}  // namespace velmor::grammar

// Defines, at namespace scope in one source file, the members that
// VELMOR_TERM_DOMAIN declares. Assignment makes the new value first (a copy,
// or a move out of the source) and then replaces the old one.
#define VELMOR_TERM_DOMAIN_MEMBERS(Type)                                       \
  Type::Type() = default;                                                     \
  Type::Type(const Type&) = default;                                          \
  Type::Type(Type&&) noexcept = default;                                      \
  Type::~Type() = default;                                                    \
  Type& Type::operator=(const Type& o) {                                      \
    if (this != &o) ::velmor::grammar::replace_variant(alt, Variant(o.alt));  \
    return *this;                                                             \
  }                                                                           \
  Type& Type::operator=(Type&& o) noexcept {                                  \
    if (this != &o) ::velmor::grammar::replace_variant(alt, Variant(std::move(o.alt))); \
    return *this;                                                             \
  }                                                                           \
  bool operator==(const Type& a, const Type& b) { return a.alt == b.alt; }
