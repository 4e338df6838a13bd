// Box: an immutable, shared, value-like holder for the recursive fields of
// term types, and the macros that declare a term alternative and a term
// domain (a closed set of alternatives in their fixed order).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace velmor::grammar {

template <class T>
class Box;

// The one allocation of a boxed value: the value and the number of boxes
// that hold it. The count is a plain integer, not an atomic one: no two
// threads hold one term at once (the threads that read a file ahead lay
// their clauses as patterns, not as terms). A count of 0 marks the shared
// default value, which is never counted, so that boxes on several threads
// may hold it at once.
template <class T>
struct BoxNode {
  T value;
  std::uint32_t count;
};

// The nodes of each T that this thread let go, kept for the next box it
// makes: an answer lets go of a score of nodes at once, and the general
// allocator's small per-size caches hold fewer. A node goes to the list of
// the thread that lets it go, which is safe as the nodes are plain blocks
// of the allocator. At most kKept nodes wait; the rest, and every node let
// go once the thread's lists have been emptied at its end, go back to the
// allocator.
template <class T>
class BoxNodes {
 public:
  static BoxNode<T>* take() {
    Free& f = free_;
    if (f.first == nullptr) return static_cast<BoxNode<T>*>(::operator new(sizeof(BoxNode<T>)));
    Block* b = f.first;
    f.first = b->next;
    --f.kept;
    return reinterpret_cast<BoxNode<T>*>(b);
  }
  static void give(BoxNode<T>* n) noexcept {
    Free& f = free_;
    if (f.ended || f.kept == kKept) {
      ::operator delete(n);
      return;
    }
    if (f.first == nullptr) ending();
    Block* b = ::new (static_cast<void*>(n)) Block{f.first};
    f.first = b;
    ++f.kept;
  }

 private:
#if defined(__SANITIZE_ADDRESS__)
  // Under AddressSanitizer every node goes back at once, so that a use of
  // a value after its last box is still caught.
  static constexpr std::uint32_t kKept = 0;
#else
  static constexpr std::uint32_t kKept = 128;
#endif
  struct Block {
    Block* next;
  };
  static_assert(sizeof(Block) <= sizeof(BoxNode<T>) && alignof(Block) <= alignof(BoxNode<T>));
  // Trivially destroyed, so that it may still be used while the thread's
  // other objects go, after the list has been emptied.
  struct Free {
    Block* first = nullptr;
    std::uint32_t kept = 0;
    bool ended = false;
  };
  // Empties the list when the thread ends; made the first time the list
  // takes a node.
  struct AtEnd {
    ~AtEnd() {
      Free& f = free_;
      while (f.first != nullptr) {
        Block* b = f.first;
        f.first = b->next;
        ::operator delete(static_cast<void*>(b));
      }
      f.kept = 0;
      f.ended = true;
    }
  };
  static void ending() noexcept {
    static thread_local AtEnd at_end;
    (void)at_end;
  }
  static constinit inline thread_local Free free_{};
};

// An owning pointer to a boxed value: one count of its node. Box holds one;
// BoxTeardown is handed the last one of a value to take apart.
template <class T>
class BoxPtr {
 public:
  BoxPtr() = default;
  static BoxPtr make(T&& v) {
    BoxNode<T>* n = BoxNodes<T>::take();
    try {
      ::new (static_cast<void*>(n)) BoxNode<T>{std::move(v), 1};
    } catch (...) {
      BoxNodes<T>::give(n);
      throw;
    }
    return BoxPtr(n);
  }
  // A node holding T{}, made in its place, for the one holder to fill.
  static BoxPtr make_default() {
    BoxNode<T>* n = BoxNodes<T>::take();
    try {
      ::new (static_cast<void*>(n)) BoxNode<T>{T{}, 1};
    } catch (...) {
      BoxNodes<T>::give(n);
      throw;
    }
    return BoxPtr(n);
  }
  // The shared default value: made once, counted never.
  static BoxPtr uncounted(BoxNode<T>* n) { return BoxPtr(n); }

  BoxPtr(const BoxPtr& o) noexcept : n_(o.n_) { hold(); }
  BoxPtr(BoxPtr&& o) noexcept : n_(std::exchange(o.n_, nullptr)) {}
  BoxPtr& operator=(const BoxPtr& o) noexcept {
    BoxPtr(o).swap(*this);
    return *this;
  }
  BoxPtr& operator=(BoxPtr&& o) noexcept {
    BoxPtr(std::move(o)).swap(*this);
    return *this;
  }
  ~BoxPtr() { reset(); }

  // The tests inline, the taking apart out of line: most boxes let go are
  // moved-from, the shared default or shared, and reading a tree back lets
  // go of several such at each level.
  void reset() noexcept {
    BoxNode<T>* n = std::exchange(n_, nullptr);
    if (n != nullptr && n->count != 0 && --n->count == 0) let_go(n);
  }
  void swap(BoxPtr& o) noexcept { std::swap(n_, o.n_); }

  // Whether this is the only holder of a value that may be taken apart
  // (never so for the shared default).
  bool sole() const { return n_ != nullptr && n_->count == 1; }
  // The count of the node held, for a holder that asks again and again
  // whether it is still sole; nullptr when none is held.
  const std::uint32_t* holders() const { return n_ != nullptr ? &n_->count : nullptr; }
  // The value of a node just made, for its one holder to fill in place
  // before any other box holds it, or of one that holder alone holds.
  T& unshared_value() { return n_->value; }
  const T& operator*() const { return n_->value; }
  const T* get() const { return n_ ? &n_->value : nullptr; }
  const T* operator->() const { return &n_->value; }
  friend bool operator==(const BoxPtr& a, const BoxPtr& b) { return a.n_ == b.n_; }

 private:
  explicit BoxPtr(BoxNode<T>* n) : n_(n) {}
  [[gnu::noinline]] static void let_go(BoxNode<T>* n) noexcept {
    n->~BoxNode<T>();
    BoxNodes<T>::give(n);
  }
  void hold() const noexcept {
    if (n_ != nullptr && n_->count != 0) ++n_->count;
  }

  BoxNode<T>* n_ = nullptr;
};

// How the last Box of a T value lets it go. By default the value is simply
// destroyed, which recurses once per nested Box; a domain whose values can
// nest very long (the generic term's chains) specialises this to take its
// nested boxes apart with a loop.
template <class T>
struct BoxTeardown {
  static void run(BoxPtr<T>&) {}
};

// A Box<T> behaves as a T value: copying shares the (immutable) content,
// == compares the contents. It is never empty (but when moved from); a
// default Box holds T{}. The value is allocated non-const and only handed
// out const, so that BoxTeardown may take apart a value nobody else holds.
// Terms are values that share unchanged sub-terms, so sharing is safe.
template <class T>
class Box {
 public:
  // Every default box shares one T{}: the typed terms are built by
  // default-constructing their fields and then assigning them, and a fresh
  // allocation for each default field would be thrown away at once. The
  // shared value is never counted, so it is never taken apart.
  Box() : p_(default_value()) {}
  // Every other box is made by moving a T into it, so that a box compiles
  // one allocation.
  Box(const T& v) : Box(T(v)) {}  // NOLINT: implicit, as below
  Box(T&& v) : p_(BoxPtr<T>::make(std::move(v))) {}  // NOLINT
  // From anything else a T is made of (an alternative of a domain): the T
  // is made first, so that a file which boxes a term compiles no node of
  // its own.
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, Box> &&
             !std::is_same_v<std::remove_cvref_t<U>, T> && std::is_constructible_v<T, U &&>)
  Box(U&& u)  // NOLINT: implicit, so that terms are written as nested values
      : Box(T(std::forward<U>(u))) {}
  // Written out rather than defaulted, so that `extern template class Box<X>`
  // keeps them out of the files that copy a box.
  Box(const Box& o) : p_(o.p_) {}
  Box(Box&& o) noexcept : p_(std::move(o.p_)) {}
  Box& operator=(const Box& o) {
    p_ = o.p_;
    return *this;
  }
  Box& operator=(Box&& o) noexcept {
    p_ = std::move(o.p_);
    return *this;
  }
  ~Box() {
    if (p_.sole()) BoxTeardown<T>::run(p_);
  }

  const T& operator*() const { return *p_; }
  const T* operator->() const { return &*p_; }
  const T& get() const { return *p_; }
  // Whether this box alone holds its value (never so for the shared default).
  bool sole() const { return p_.sole(); }
  // The count of the node this box holds (BoxPtr::holders).
  const std::uint32_t* holders() const { return p_.holders(); }

  // Makes this box's value anew in its own node: `fill` is handed a T{}
  // there to make the value of, so that the value is never moved into the
  // node after. When `fill` gives false the node goes back and the box
  // keeps the value it had. A box that is the only holder of its value
  // hands `fill` that value instead, to make the new one in its place
  // (whatever it holds, `fill` makes the whole value): a tree read into
  // the place of the last one read keeps its nodes. The value is then
  // unspecified when `fill` gives false.
  template <class F>
  bool build(F&& fill) {
    if (p_.sole()) return fill(p_.unshared_value());
    BoxPtr<T> fresh = BoxPtr<T>::make_default();
    if (!fill(fresh.unshared_value())) return false;
    p_ = std::move(fresh);
    return true;
  }

  friend bool operator==(const Box& a, const Box& b) { return a.p_ == b.p_ || *a.p_ == *b.p_; }

  // For BoxTeardown only: takes the content out of a Box that is being
  // destroyed, leaving it empty.
  BoxPtr<T> release() && { return std::move(p_); }

 private:
  // Made on first use and never destroyed, so that a box that outlives the
  // others at the program's end still finds it, and it stays held (by the
  // pointer) rather than lost.
  static const BoxPtr<T>& default_value() {
    static const BoxPtr<T>* const value = new BoxPtr<T>(BoxPtr<T>::uncounted(new BoxNode<T>{T{}, 0}));
    return *value;
  }

  BoxPtr<T> p_;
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

// An alternative handed to its domain's constructor, to move from or to
// copy. A domain's conversion from an alternative comes in these two forms
// only, compiled with the domain's other members.
template <class A>
struct MovedAlt {
  A& alt;
};
template <class A>
struct CopiedAlt {
  const A& alt;
};
template <class A>
auto pass_alt(A&& a) {
  using X = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<A, X>) {
    return MovedAlt<X>{a};
  } else {
    return CopiedAlt<X>{a};
  }
}

}  // namespace velmor::grammar

// Declares one alternative of a term domain: its functor as the facts-text
// notation writes it, its fixed 1-based position in the domain (stored data:
// the codec checks it against the declaration order), == over all fields,
// and tie() over the fields in argument order (a template, so that its tuple
// type is made only in the files that call it).
#define VELMOR_TERM_ALT(Type, functor, position, ...)                          \
  static constexpr std::string_view kFunctor = functor;                       \
  static constexpr int kPosition = position;                                  \
  template <int = 0>                                                          \
  auto tie() { return std::tie(__VA_ARGS__); }                                \
  template <int = 0>                                                          \
  auto tie() const { return std::tie(__VA_ARGS__); }                          \
  friend bool operator==(const Type&, const Type&) = default;

// Declares the body of a term domain over its alternatives, in their fixed
// order. A domain value converts implicitly from any of its alternatives.
// The special members, == and the conversions from the alternatives are
// only declared here: the variant's copy, move, destruction, comparison and
// construction are compiled once, where VELMOR_TERM_DOMAIN_MEMBERS defines
// them, and not again in every file that makes, copies or compares a term.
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
      : Type(::velmor::grammar::pass_alt(std::forward<A>(a))) {}              \
  template <class A>                                                          \
  Type(::velmor::grammar::MovedAlt<A> a);                                     \
  template <class A>                                                          \
  Type(::velmor::grammar::CopiedAlt<A> a);                                    \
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

// Calls M(Type, A) for each A of the list (up to 32).
#define VELMOR_TERM_EACH_1(M, T, a) M(T, a)
#define VELMOR_TERM_EACH_2(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_1(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_3(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_2(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_4(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_3(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_5(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_4(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_6(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_5(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_7(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_6(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_8(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_7(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_9(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_8(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_10(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_9(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_11(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_10(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_12(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_11(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_13(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_12(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_14(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_13(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_15(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_14(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_16(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_15(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_17(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_16(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_18(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_17(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_19(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_18(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_20(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_19(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_21(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_20(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_22(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_21(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_23(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_22(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_24(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_23(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_25(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_24(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_26(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_25(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_27(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_26(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_28(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_27(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_29(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_28(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_30(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_29(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_31(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_30(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_32(M, T, a, ...) M(T, a) VELMOR_TERM_EACH_31(M, T, __VA_ARGS__)
#define VELMOR_TERM_EACH_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, \
                              _16, _17, _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, \
                              _29, _30, _31, _32, NAME, ...)                                    \
  NAME
#define VELMOR_TERM_EACH(M, T, ...)                                                            \
  VELMOR_TERM_EACH_PICK(__VA_ARGS__, VELMOR_TERM_EACH_32, VELMOR_TERM_EACH_31,                \
                        VELMOR_TERM_EACH_30, VELMOR_TERM_EACH_29, VELMOR_TERM_EACH_28,        \
                        VELMOR_TERM_EACH_27, VELMOR_TERM_EACH_26, VELMOR_TERM_EACH_25,        \
                        VELMOR_TERM_EACH_24, VELMOR_TERM_EACH_23, VELMOR_TERM_EACH_22,        \
                        VELMOR_TERM_EACH_21, VELMOR_TERM_EACH_20, VELMOR_TERM_EACH_19,        \
                        VELMOR_TERM_EACH_18, VELMOR_TERM_EACH_17, VELMOR_TERM_EACH_16,        \
                        VELMOR_TERM_EACH_15, VELMOR_TERM_EACH_14, VELMOR_TERM_EACH_13,        \
                        VELMOR_TERM_EACH_12, VELMOR_TERM_EACH_11, VELMOR_TERM_EACH_10,        \
                        VELMOR_TERM_EACH_9, VELMOR_TERM_EACH_8, VELMOR_TERM_EACH_7,           \
                        VELMOR_TERM_EACH_6, VELMOR_TERM_EACH_5, VELMOR_TERM_EACH_4,           \
                        VELMOR_TERM_EACH_3, VELMOR_TERM_EACH_2, VELMOR_TERM_EACH_1)           \
  (M, T, __VA_ARGS__)

#define VELMOR_TERM_COUNT_ONE(Type, A) +1

// The conversions of Type from its alternative A, moved or copied.
#define VELMOR_TERM_ALT_CONVERSIONS(Type, A)                                   \
  template Type::Type(::velmor::grammar::MovedAlt<Type::A>);                  \
  template Type::Type(::velmor::grammar::CopiedAlt<Type::A>);

// Defines, at namespace scope in one source file, the members that
// VELMOR_TERM_DOMAIN declares; the alternatives are listed again, in any
// order (a missing one is a compile error). The members of a domain with
// many alternatives may be defined in two files instead: its value members
// (VELMOR_TERM_DOMAIN_VALUE_MEMBERS) in one, the conversions from its
// alternatives (VELMOR_TERM_DOMAIN_CONVERSIONS) in the other.
#define VELMOR_TERM_DOMAIN_MEMBERS(Type, ...)                                  \
  VELMOR_TERM_DOMAIN_VALUE_MEMBERS(Type)                                      \
  VELMOR_TERM_DOMAIN_CONVERSIONS(Type, __VA_ARGS__)

// Making, copying, moving, destroying and comparing a Type. Assignment makes
// the new value first (a copy, or a move out of the source) and then
// replaces the old one.
#define VELMOR_TERM_DOMAIN_VALUE_MEMBERS(Type)                                 \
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

// The conversions of a Type from each of its alternatives, every one listed.
#define VELMOR_TERM_DOMAIN_CONVERSIONS(Type, ...)                              \
  template <class A>                                                          \
  Type::Type(::velmor::grammar::MovedAlt<A> a)                                \
      : alt(std::in_place_type<A>, std::move(a.alt)) {}                       \
  template <class A>                                                          \
  Type::Type(::velmor::grammar::CopiedAlt<A> a) : alt(std::in_place_type<A>, a.alt) {} \
  static_assert(std::variant_size_v<Type::Variant> ==                         \
                    0 VELMOR_TERM_EACH(VELMOR_TERM_COUNT_ONE, Type, __VA_ARGS__), \
                "every alternative of " #Type " is listed");                  \
  VELMOR_TERM_EACH(VELMOR_TERM_ALT_CONVERSIONS, Type, __VA_ARGS__)
