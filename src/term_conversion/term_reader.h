// The two ways the backward converters read a generic term, private to the
// folder: a stored term itself (TermView), or a node of a compiled one read
// in place (NodeView, over TermNodes). Both answer the same questions of
// the term in the same way, so that every converter is written once over
// either and a compiled term gives what its stored term gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "term_conversion/conversion.h"

namespace velmor::conv::detail {

// Whether the tag or atom `text` is `tag`, a literal of a few letters
// (most tests are of another alternative's): the lengths first, then the
// letters, which the compiler compares as one word where the literal is
// inlined, with no call and no loop.
[[gnu::always_inline]] inline bool same_tag(const std::string& text, std::string_view tag) {
  return text.size() == tag.size() && __builtin_memcmp(text.data(), tag.data(), tag.size()) == 0;
}

// The `Word` at `p`, whatever its alignment.
template <class Word>
[[gnu::always_inline]] inline Word load_word(const char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Whether two texts are the same; they are words of a few letters: the
// lengths first, then the letters, with no call: 4 to 16 of them as the
// two words of one size that cover them (overlapping where they must),
// fewer one by one.
inline bool same_text(const std::string& a, const std::string& b) {
  const std::size_t n = b.size();
  if (a.size() != n) return false;
  const char* x = a.data();
  const char* y = b.data();
  if (n >= 8) {
    if (n > 16) return std::memcmp(x, y, n) == 0;
    return load_word<std::uint64_t>(x) == load_word<std::uint64_t>(y) &&
           load_word<std::uint64_t>(x + n - 8) == load_word<std::uint64_t>(y + n - 8);
  }
  if (n >= 4)
    return load_word<std::uint32_t>(x) == load_word<std::uint32_t>(y) &&
           load_word<std::uint32_t>(x + n - 4) == load_word<std::uint32_t>(y + n - 4);
  for (std::size_t k = 0; k < n; ++k)
    if (x[k] != y[k]) return false;
  return true;
}

// A field read back into the value it had: a text is assigned only when it
// differs (an answer read into the answer before mostly holds the same
// words), any other value as it comes.
[[gnu::always_inline]] inline void assign(std::string& to, const std::string& from) {
  if (!same_text(to, from)) to = from;
}
template <class T, class V>
void assign(T& to, V&& from) {
  to = std::forward<V>(from);
}

// The alternative Alt of `out`, made empty unless `out` holds one already:
// a field the caller then assigns is read in its place.
template <class Alt, class D>
Alt& held_alt(D& out) {
  if (Alt* held = std::get_if<Alt>(&out.alt)) return *held;
  return out.alt.template emplace<Alt>();
}
// `out` becomes the alternative Alt whose fields, in their order, are
// `values`, each assigned in place (no Alt made and moved on the way);
// true, for the converters' returns.
template <class Alt, class D, class... V>
bool become(D& out, V&&... values) {
  static_assert(sizeof...(V) == std::tuple_size_v<decltype(std::declval<Alt&>().tie())>);
  if constexpr (sizeof...(V) > 0) {
    std::apply([&](auto&... field) { (assign(field, std::forward<V>(values)), ...); }, held_alt<Alt>(out).tie());
  } else {
    held_alt<Alt>(out);
  }
  return true;
}

// A dictionary word w(Surface, Base, Part, Form) read into `out` in place:
// the word, whose part the caller then reads into it.
inline words1::w& read_word(words1& out, const std::string& surface, const std::string& base, int form) {
  auto& to = held_alt<words1::w>(out);
  assign(to.surface, surface);
  assign(to.base, base);
  to.form = form;
  return to;
}
// The `count` names of a proper name, name(0) ... name(count - 1), read
// into `out` in place, inline in the word's reader.
template <class Name>
[[gnu::always_inline]] inline bool read_names(words1& out, std::size_t count, Name name) {
  auto& names = held_alt<words1::p>(out).names;
  while (names.size() > count) names.pop_back();
  names.reserve(count);
  for (std::size_t j = 0; j < count; ++j) {
    if (j < names.size()) {
      assign(names[j], name(j));
    } else {
      names.push_back(name(j));
    }
  }
  return true;
}

// The three calls fun(Name, Args), pred(Name, Args), comm(Name, Args).
enum class CallKind { fun, pred, comm };

// The form of a term, which both views tell: the alternatives of sterm in
// their order, up to no(..); a socket or a colour is `other`. A converter
// switches on it to test a node's form once; where several of its
// alternatives share a form, their tags differ, so that the order in which
// they are tried decides nothing.
using Kind = TermNodes::Kind;
inline constexpr std::size_t kForms = static_cast<std::size_t>(Kind::other);
static_assert(std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(Kind::v), sterm::Variant>, sterm::v> &&
              std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(Kind::w), sterm::Variant>, sterm::w> &&
              std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(Kind::p), sterm::Variant>, sterm::p> &&
              std::is_same_v<std::variant_alternative_t<kForms - 1, sterm::Variant>, sterm::no>);

class TermView {
 public:
  explicit TermView(const sterm& t) : t_(&t) {}

  [[gnu::always_inline]] bool is_atom(std::string_view atom) const {
    const auto* a = t_->get_if<sterm::a>();
    return a && same_tag(a->atom, atom);
  }
  const std::string* atom() const {
    const auto* a = t_->get_if<sterm::a>();
    return a ? &a->atom : nullptr;
  }
  const std::string* var() const {
    const auto* v = t_->get_if<sterm::v>();
    return v ? &v->name : nullptr;
  }
  // The text of s(Text).
  const std::string* text() const {
    const auto* s = t_->get_if<sterm::s>();
    return s ? &s->text : nullptr;
  }
  bool is_compound() const { return t_->is<sterm::c>(); }
  // A stored term is read whole.
  static constexpr bool read_before(const LastRead*) { return false; }
  bool is_n() const { return t_->is<sterm::n>(); }
  bool is_n1() const { return t_->is<sterm::n1>(); }
  // c(Tag, Args) with exactly `arity` arguments.
  [[gnu::always_inline]] bool tagged(std::string_view tag, std::size_t arity) const {
    const auto* c = t_->get_if<sterm::c>();
    return c && c->args.size() == arity && same_tag(c->tag, tag);
  }
  // Argument k of a compound or of a call.
  TermView arg(std::size_t k) const {
    if (const auto* c = t_->get_if<sterm::c>()) return TermView(c->args[k]);
    if (const auto* f = t_->get_if<sterm::fun>()) return TermView(f->args[k]);
    if (const auto* p = t_->get_if<sterm::pred>()) return TermView(p->args[k]);
    return TermView(t_->as<sterm::comm>().args[k]);
  }
  // The form of the term, as a node of a compiled term has it.
  Kind kind() const {
    const std::size_t k = t_->alt.index();
    return k < kForms ? static_cast<Kind>(k) : Kind::other;
  }
  // ml(Flag, Chain).
  bool ml(int& flag, TermView& chain) const {
    const auto* m = t_->get_if<sterm::ml>();
    if (!m) return false;
    flag = m->or_flag;
    chain = TermView(*m->chain);
    return true;
  }
  // ll(Conj, Item, Rest); `rest` may be this view itself (a chain's walk).
  bool ll(const std::string*& conj, TermView& item, TermView& rest) const {
    const auto* l = t_->get_if<sterm::ll>();
    if (!l) return false;
    conj = &l->conj;
    item = TermView(*l->item);
    rest = TermView(*l->rest);
    return true;
  }
  // no(Neg, Item).
  bool no(const std::string*& neg, TermView& item) const {
    const auto* n = t_->get_if<sterm::no>();
    if (!n) return false;
    neg = &n->neg;
    item = TermView(*n->item);
    return true;
  }
  // The leaves a word is read from: a dictionary word w(..), an integer,
  // a real, the names of a proper name, the expression of e(..).
  bool dict_word(words1& out) const {
    const auto* w = t_->get_if<sterm::w>();
    if (!w) return false;
    read_word(out, w->surface, w->base, w->form_no).part = w->part;
    return true;
  }
  std::optional<std::int32_t> integer() const {
    const auto* i = t_->get_if<sterm::i>();
    return i ? std::optional<std::int32_t>(i->value) : std::nullopt;
  }
  std::optional<double> real() const {
    const auto* r = t_->get_if<sterm::r>();
    return r ? std::optional<double>(r->value) : std::nullopt;
  }
  // words1::p of the names of p(..).
  bool names(words1& out) const {
    const auto* p = t_->get_if<sterm::p>();
    return p && read_names(out, p->names.size(), [&](std::size_t j) -> const std::string& { return p->names[j]; });
  }
  bool expression(sterm& out) const {
    const auto* e = t_->get_if<sterm::e>();
    if (!e) return false;
    out = *e->exp;
    return true;
  }
  // A call of `kind`: its name and how many arguments it has.
  bool call(CallKind kind, const std::string*& name, std::size_t& count) const {
    const auto take = [&](const auto* x) {
      if (!x) return false;
      name = &x->name;
      count = x->args.size();
      return true;
    };
    switch (kind) {
      case CallKind::fun: return take(t_->get_if<sterm::fun>());
      case CallKind::pred: return take(t_->get_if<sterm::pred>());
      case CallKind::comm: return take(t_->get_if<sterm::comm>());
    }
    return false;
  }
  // The arguments of a call, as stored terms.
  sterml call_args() const {
    if (const auto* f = t_->get_if<sterm::fun>()) return f->args;
    if (const auto* p = t_->get_if<sterm::pred>()) return p->args;
    return t_->as<sterm::comm>().args;
  }
  // The whole term.
  const sterm& whole() const { return *t_; }

 private:
  const sterm* t_;
};

// A node is read once, when its view is made: its record and its form,
// which every test of the view then looks at.
class NodeView {
 public:
  // Made for nearly every node read, each where it is read.
  [[gnu::always_inline]] NodeView(const TermNodes& nodes, std::uint32_t at)
      : n_(&nodes), node_(nodes.node(at)), at_(at), kind_(nodes.kind(node_)) {}

  [[gnu::always_inline]] bool is_atom(std::string_view atom) const {
    return kind_ == Kind::a && same_tag(*node_.value.text, atom);
  }
  const std::string* atom() const { return kind_ == Kind::a ? node_.value.text : nullptr; }
  const std::string* var() const { return kind_ == Kind::v ? node_.value.text : nullptr; }
  const std::string* text() const { return kind_ == Kind::s ? node_.value.text : nullptr; }
  bool is_compound() const { return kind_ == Kind::c; }
  bool is_n() const { return kind_ == Kind::n; }
  bool is_n1() const { return kind_ == Kind::n1; }
  [[gnu::always_inline]] bool tagged(std::string_view tag, std::size_t arity) const {
    return kind_ == Kind::c && count() == arity && same_tag(*node_.value.text, tag);
  }
  [[gnu::always_inline]] NodeView arg(std::size_t k) const {
    return NodeView(*n_, node_.first + static_cast<std::uint32_t>(k));
  }
  Kind kind() const { return kind_; }
  // The node's number, and that of its child k.
  std::uint32_t at() const { return at_; }
  std::uint32_t child(std::uint32_t k) const { return node_.first + k; }
  // Whether the node, read into the value `last` read into last, reads as
  // it did then.
  [[gnu::always_inline]] bool read_before(const LastRead* last) const { return last->unchanged(at_, node_); }
  [[gnu::always_inline]] bool ml(int& flag, NodeView& chain) const {
    if (kind_ != Kind::ml) return false;
    flag = static_cast<int>(node_.value.integer);
    chain = arg(0);
    return true;
  }
  [[gnu::always_inline]] bool ll(const std::string*& conj, NodeView& item, NodeView& rest) const {
    if (kind_ != Kind::ll) return false;
    conj = node_.value.text;
    item = arg(0);
    rest = arg(1);
    return true;
  }
  bool no(const std::string*& neg, NodeView& item) const {
    if (kind_ != Kind::no) return false;
    neg = node_.value.text;
    item = arg(0);
    return true;
  }
  bool dict_word(words1& out) const {
    if (kind_ != Kind::w) return false;
    n_->holder().part(at_, read_word(out, *child_text(0), *child_text(1), static_cast<int>(node_.value.integer)).part);
    return true;
  }
  std::optional<std::int32_t> integer() const {
    if (kind_ != Kind::i) return std::nullopt;
    return static_cast<std::int32_t>(node_.value.integer);
  }
  std::optional<double> real() const {
    if (kind_ != Kind::r) return std::nullopt;
    return node_.value.real;
  }
  bool names(words1& out) const {
    return kind_ == Kind::p && read_names(out, count(), [&](std::size_t j) -> const std::string& {
             return *child_text(static_cast<std::uint32_t>(j));
           });
  }
  bool expression(sterm& out) const {
    if (kind_ != Kind::e) return false;
    out = n_->holder().term(node_.first);
    return true;
  }
  bool call(CallKind kind, const std::string*& name, std::size_t& count) const {
    const Kind want = kind == CallKind::fun ? Kind::fun : kind == CallKind::pred ? Kind::pred : Kind::comm;
    if (kind_ != want) return false;
    name = node_.value.text;
    count = this->count();
    return true;
  }
  sterml call_args() const {
    sterml out;
    const std::uint32_t count = this->count();
    out.reserve(count);
    for (std::uint32_t j = 0; j < count; ++j) out.push_back(n_->holder().term(node_.first + j));
    return out;
  }
  sterm whole() const { return n_->holder().term(at_); }

 private:
  std::uint32_t count() const { return n_->count(node_); }
  const std::string* child_text(std::uint32_t k) const { return n_->node(node_.first + k).value.text; }

  const TermNodes* n_;
  TermNodes::Node node_;
  std::uint32_t at_;
  Kind kind_;
};

}  // namespace velmor::conv::detail
