// The two ways the backward converters read a generic term, private to the
// folder: a stored term itself (TermView), or a node of a compiled one read
// in place (NodeView, over TermNodes). Both answer the same questions of
// the term in the same way, so that every converter is written once over
// either and a compiled term gives what its stored term gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "term_conversion/conversion.h"

namespace velmor::conv::detail {

// The three calls fun(Name, Args), pred(Name, Args), comm(Name, Args).
enum class CallKind { fun, pred, comm };

class TermView {
 public:
  explicit TermView(const sterm& t) : t_(&t) {}

  bool is_atom(std::string_view atom) const {
    const auto* a = t_->get_if<sterm::a>();
    return a && a->atom == atom;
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
  bool is_n() const { return t_->is<sterm::n>(); }
  bool is_n1() const { return t_->is<sterm::n1>(); }
  // c(Tag, Args) with exactly `arity` arguments.
  bool tagged(std::string_view tag, std::size_t arity) const {
    const auto* c = t_->get_if<sterm::c>();
    return c && c->args.size() == arity && c->tag == tag;
  }
  // Argument k of a compound or of a call.
  TermView arg(std::size_t k) const {
    if (const auto* c = t_->get_if<sterm::c>()) return TermView(c->args[k]);
    if (const auto* f = t_->get_if<sterm::fun>()) return TermView(f->args[k]);
    if (const auto* p = t_->get_if<sterm::pred>()) return TermView(p->args[k]);
    return TermView(t_->as<sterm::comm>().args[k]);
  }
  // ml(Flag, Chain).
  bool ml(int& flag, std::optional<TermView>& chain) const {
    const auto* m = t_->get_if<sterm::ml>();
    if (!m) return false;
    flag = m->or_flag;
    chain.emplace(*m->chain);
    return true;
  }
  // ll(Conj, Item, Rest).
  bool ll(const std::string*& conj, std::optional<TermView>& item, std::optional<TermView>& rest) const {
    const auto* l = t_->get_if<sterm::ll>();
    if (!l) return false;
    conj = &l->conj;
    item.emplace(*l->item);
    rest.emplace(*l->rest);
    return true;
  }
  // no(Neg, Item).
  bool no(const std::string*& neg, std::optional<TermView>& item) const {
    const auto* n = t_->get_if<sterm::no>();
    if (!n) return false;
    neg = &n->neg;
    item.emplace(*n->item);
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

class NodeView {
 public:
  using Kind = TermNodes::Kind;
  NodeView(const TermNodes& nodes, std::uint32_t at) : n_(&nodes), at_(at), kind_(nodes.kind(at)) {}

  bool is_atom(std::string_view atom) const { return kind_ == Kind::a && n_->text(at_) == atom; }
  const std::string* atom() const { return kind_ == Kind::a ? &n_->text(at_) : nullptr; }
  const std::string* var() const { return kind_ == Kind::v ? &n_->text(at_) : nullptr; }
  const std::string* text() const { return kind_ == Kind::s ? &n_->text(at_) : nullptr; }
  bool is_compound() const { return kind_ == Kind::c; }
  bool is_n() const { return kind_ == Kind::n; }
  bool is_n1() const { return kind_ == Kind::n1; }
  bool tagged(std::string_view tag, std::size_t arity) const {
    return kind_ == Kind::c && n_->count(at_) == arity && n_->text(at_) == tag;
  }
  NodeView arg(std::size_t k) const { return NodeView(*n_, n_->child(at_, static_cast<std::uint32_t>(k))); }
  bool ml(int& flag, std::optional<NodeView>& chain) const {
    if (kind_ != Kind::ml) return false;
    flag = static_cast<int>(n_->integer(at_));
    chain.emplace(arg(0));
    return true;
  }
  bool ll(const std::string*& conj, std::optional<NodeView>& item, std::optional<NodeView>& rest) const {
    if (kind_ != Kind::ll) return false;
    conj = &n_->text(at_);
    item.emplace(arg(0));
    rest.emplace(arg(1));
    return true;
  }
  bool no(const std::string*& neg, std::optional<NodeView>& item) const {
    if (kind_ != Kind::no) return false;
    neg = &n_->text(at_);
    item.emplace(arg(0));
    return true;
  }
  // A word read in place: n, a variable (a formal word), w, i, r, s and
  // p; false for any other node (an expression and a negated word are read
  // from their stored term, leaf_term).
  bool word(words1& out) const {
    switch (kind_) {
      case Kind::a:
        if (n_->text(at_) != "n") return false;
        out.alt.emplace<words1::n>();
        return true;
      case Kind::v: out.alt.emplace<words1::f>(words1::f{n_->text(at_)}); return true;
      case Kind::w:
        out.alt.emplace<words1::w>(words1::w{n_->text(n_->child(at_, 0)), n_->text(n_->child(at_, 1)),
                                             n_->part(at_), static_cast<int>(n_->integer(at_))});
        return true;
      case Kind::i: out.alt.emplace<words1::i>(words1::i{static_cast<std::int32_t>(n_->integer(at_))}); return true;
      case Kind::r: out.alt.emplace<words1::r>(words1::r{n_->real(at_)}); return true;
      case Kind::s: out.alt.emplace<words1::s>(words1::s{n_->text(at_)}); return true;
      case Kind::p: {
        auto& p = out.alt.emplace<words1::p>();
        const std::uint32_t k = n_->count(at_);
        p.names.reserve(k);
        for (std::uint32_t j = 0; j < k; ++j) p.names.push_back(n_->text(n_->child(at_, j)));
        return true;
      }
      default: return false;
    }
  }
  // A leaf is read from its stored term, built: a word, a number or a name
  // is one or a few nodes.
  sterm leaf_term() const { return n_->term(at_); }
  bool call(CallKind kind, const std::string*& name, std::size_t& count) const {
    const Kind want = kind == CallKind::fun ? Kind::fun : kind == CallKind::pred ? Kind::pred : Kind::comm;
    if (kind_ != want) return false;
    name = &n_->text(at_);
    count = n_->count(at_);
    return true;
  }
  sterml call_args() const {
    sterml out;
    const std::uint32_t k = n_->count(at_);
    out.reserve(k);
    for (std::uint32_t j = 0; j < k; ++j) out.push_back(n_->term(n_->child(at_, j)));
    return out;
  }
  sterm whole() const { return n_->term(at_); }

 private:
  const TermNodes* n_;
  std::uint32_t at_;
  Kind kind_;
};

}  // namespace velmor::conv::detail
