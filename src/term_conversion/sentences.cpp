// Whole sentences, sentence types, rule bodies and compounds, logical
// expressions, sentence parts by tag, and the public entry points.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "grammar/parse.h"
#include "term_conversion/convert_impl.h"

namespace velmor::conv {

namespace detail {

// A field that is already generic (the expression of l(Exp)) is copied.
std::optional<sterm> fwd(Ctx&, const sterm& x) { return x; }
template <class R>
bool bwd(Ctx&, const R& g, sterm& out) {
  out = g.whole();
  return true;
}

namespace {
// The call of `kind` that is the one argument of c(Tag, [Call]): its view,
// name and count of arguments.
template <class R>
std::optional<R> wrapped_call(const R& g, std::string_view tag, CallKind kind, const std::string*& name,
                              std::size_t& count) {
  if (!g.tagged(tag, 1)) return std::nullopt;
  R call = g.arg(0);
  if (!call.call(kind, name, count)) return std::nullopt;
  return call;
}
}  // namespace

std::optional<sterm> fwd(Ctx& cx, const sent& x) {
  Level level(cx.budget);
  if (const auto* s = x.get_if<sent::s>()) return tag_fwd(cx, "s", *s);
  if (const auto* l = x.get_if<sent::l>()) return tag_fwd(cx, "l", *l);
  if (const auto* f = x.get_if<sent::fun>()) return C("fun", sterm::fun{f->name, f->args});
  if (const auto* p = x.get_if<sent::pred>()) return C("pred", sterm::pred{p->name, p->args});
  if (const auto* m = x.get_if<sent::comm>()) {
    // A command without argument converts whatever its name, so that a
    // rule, compound or remembered sentence holding one can be stored.
    if (m->argument->is<sent::n>()) return C("comm", sterm::comm{m->command, {}});
    auto g = fwd(cx, *m->argument);
    if (!g) return std::nullopt;
    sterml argument;
    argument.push_back(std::move(*g));
    return C("comm", sterm::comm{m->command, std::move(argument)});
  }
  if (const auto* m = x.get_if<sent::comm1>()) {
    auto terms = tokl_terml(m->tokens);
    if (!terms) return std::nullopt;
    return C("comm1", sterm::comm{m->command, std::move(*terms)});
  }
  if (const auto* m = x.get_if<sent::comm2>()) return C("comm2", sterm::comm{m->op, m->operands});
  return std::nullopt;  // n, c(..) and b(..)
}

template <class R>
bool bwd(Ctx& cx, const R& g, sent& out) {
  Level level(cx.budget);
  if (tag_bwd<sent::s>(cx, g, "s", out) || tag_bwd<sent::l>(cx, g, "l", out)) return true;
  const std::string* name = nullptr;
  std::size_t count = 0;
  if (auto f = wrapped_call(g, "fun", CallKind::fun, name, count)) return become<sent::fun>(out, *name, f->call_args());
  if (auto p = wrapped_call(g, "pred", CallKind::pred, name, count))
    return become<sent::pred>(out, *name, p->call_args());
  if (auto m = wrapped_call(g, "comm", CallKind::comm, name, count)) {
    if (count == 0) return out = sent::comm{*name, sent::n{}}, true;
    if (count != 1) return false;
    misplaced(cx);
    sent inner;
    if (!bwd(cx, m->arg(0), inner)) return false;
    out = sent::comm{*name, std::move(inner)};
    return true;
  }
  if (auto m = wrapped_call(g, "comm1", CallKind::comm, name, count)) {
    auto tokens = tokl_terml(m->call_args());
    if (!tokens) return false;
    out = sent::comm1{*name, std::move(*tokens)};
    return true;
  }
  if (auto m = wrapped_call(g, "comm2", CallKind::comm, name, count))
    return become<sent::comm2>(out, *name, m->call_args());
  return false;
}

std::optional<sterm> fwd(Ctx& cx, const senttype& x) {
  Level level(cx.budget);
  if (const auto* s = x.get_if<senttype::s>()) return C("st", sterm::a{s->mood});
  if (const auto* q = x.get_if<senttype::q>()) return C("q", sterm::a{q->kind});
  return A("or");
}
template <class R>
bool bwd(Ctx& cx, const R& g, senttype& out) {
  Level level(cx.budget);
  switch (g.kind()) {
    case Kind::a: return g.is_atom("or") && become<senttype::o>(out);
    case Kind::c: {
      const auto wrapped_atom = [&](std::string_view tag) -> const std::string* {
        return g.tagged(tag, 1) ? g.arg(0).atom() : nullptr;
      };
      if (const std::string* a = wrapped_atom("st")) return become<senttype::s>(out, *a);
      if (const std::string* a = wrapped_atom("q")) return become<senttype::q>(out, *a);
      return false;
    }
    default: return false;
  }
}

// c(",", [C1', c(",", [C2', ... a("true")])]), built from the last clause.
std::optional<sterm> fwd(Ctx& cx, const clalist& x) {
  sterm chain = A("true");
  for (auto it = x.rbegin(); it != x.rend(); ++it) {
    auto g = fwd(cx, grammar::cla_sent(*it));
    if (!g) return std::nullopt;
    chain = C(",", std::move(*g), std::move(chain));
  }
  return chain;
}
template <class R>
bool bwd(Ctx& cx, const R& g, clalist& out) {
  misplaced(cx);
  clalist clauses;
  R link = g;
  while (link.tagged(",", 2)) {
    sent x;
    if (!bwd(cx, link.arg(0), x)) return false;
    auto clause = grammar::cla_sent(x);
    if (!clause) return false;
    clauses.push_back(std::move(*clause));
    link = link.arg(1);
  }
  if (!link.is_atom("true")) return false;
  out = std::move(clauses);
  return true;
}

VELMOR_BWD_VIEWS(sterm)
VELMOR_BWD_VIEWS(sent)
VELMOR_BWD_VIEWS(senttype)
VELMOR_BWD_VIEWS(clalist)

template <class T, class R>
std::optional<T> backward_in(Ctx& cx, const R& g) {
  T out{};
  if (!bwd(cx, g, out)) return std::nullopt;
  return out;
}

template <class T>
std::optional<T> backward(const sterm& g) {
  return guarded([&](Ctx& cx) { return backward_in<T>(cx, TermView(g)); });
}

template <class T>
std::optional<sterm> forward(const T& x) {
  return guarded([&](Ctx& cx) { return fwd(cx, x); });
}

}  // namespace detail

using detail::backward;
using detail::forward;

std::optional<sterm> sent_list(const sent& x) { return forward(x); }
std::optional<sent> sent_list(const sterm& g) { return backward<sent>(g); }
bool sent_list(const TermNodes& nodes, std::uint32_t at, sent& out) {
  return detail::guarded([&](detail::Ctx& cx) { return detail::bwd(cx, detail::NodeView(nodes, at), out); });
}

// Inline in patch(), which every answer read after another one asks first.
[[gnu::always_inline]] inline std::uint32_t LastRead::same_at_once(const unsigned char* records,
                                                                 std::uint32_t both) const {
  // The terms read one after another differ mostly where the last two
  // did: the nodes before that place are compared at once.
  const bool same = same_ > 0 && same_ <= both &&
                    std::memcmp(records, nodes_.data(), std::size_t{same_} * sizeof(TermNodes::Node)) == 0;
  return same ? same_ : 0;
}

void LastRead::compare(const unsigned char* records, std::uint32_t count, std::uint32_t at) {
  using Node = TermNodes::Node;
  const auto record = [&](std::uint32_t k) {
    Node n;
    std::memcpy(static_cast<void*>(&n), records + std::size_t{k} * sizeof(Node), sizeof(Node));
    return n;
  };
  std::uint32_t same = 0;
  if (kept_ && at == root_) {
    const std::uint32_t both = std::min(count, static_cast<std::uint32_t>(nodes_.size()));
    same = same_at_once(records, both);
    while (same < both && std::memcmp(records + std::size_t{same} * sizeof(Node), &nodes_[same], sizeof(Node)) == 0)
      ++same;
  }
  same_ = same;
  // The nodes above the first that differs, each the one whose block of
  // children (with the count before it, for a long one) holds the node
  // found before it: it lies before them. Those of the last reading serve
  // when that differed at the same place, the nodes before it the same.
  if (same_ < count && same_ != path_to_) {
    if (++pass_ == 0) {
      path_.assign(path_.size(), 0);
      pass_ = 1;
    }
    if (path_.size() < same_) path_.resize(same_, 0);
    std::uint32_t below = same_;
    for (std::uint32_t k = same_; k-- > 0;) {
      const Node n = record(k);
      if (n.count == 0) continue;
      const bool wide = n.count == TermNodes::kWide;
      const std::uint32_t begin = wide ? n.first - 1 : n.first;
      const std::uint32_t children = wide ? static_cast<std::uint32_t>(record(n.first - 1).value.integer) : n.count;
      if (begin <= below && below < n.first + children) {
        path_[k] = pass_;
        below = k;
      }
    }
    path_to_ = same_;
  } else if (same_ == count) {
    path_to_ = kNoPath;
    if (path_.size() < same_) path_.resize(same_, 0);
    if (++pass_ == 0) {
      path_.assign(path_.size(), 0);
      pass_ = 1;
    }
  }
  // The nodes before the first that differs are kept already.
  nodes_.resize(count);
  if (same_ < count)
    std::memcpy(static_cast<void*>(nodes_.data() + same_), records + std::size_t{same_} * sizeof(Node),
                std::size_t{count - same_} * sizeof(Node));
  root_ = at;
  kept_ = false;
}

bool LastRead::patch(const unsigned char* records, std::uint32_t count, std::uint32_t at, const sent& out) {
  using Node = TermNodes::Node;
  if (!kept_ || !placed_ || at != root_ || &out != value_ || count != nodes_.size() || count != place_of_.size())
    return false;
  std::uint32_t k = same_at_once(records, count);
  static_assert(offsetof(Node, value) == 8 && sizeof(Node) == 16);
  const auto word = [](const void* p, std::size_t i) {
    return detail::load_word<std::uint64_t>(static_cast<const char*>(p) + i * 8);
  };
  // The nodes that differ lie in [first, end); none is assigned before all
  // of them are known to be assignable.
  std::uint32_t first = count;
  std::uint32_t end = 0;
  for (; k < count; ++k) {
    const unsigned char* r = records + std::size_t{k} * sizeof(Node);
    const Node* l = &nodes_[k];
    if (word(r, 1) == word(l, 1) && word(r, 0) == word(l, 0)) continue;
    // Only the text differs, and the value holds it in a place of its own,
    // in boxes it alone holds.
    if (word(r, 0) != word(l, 0) || place_of_[k] == kNoPlace) return false;
    const Place& place = places_[place_of_[k]];
    for (std::uint32_t j = place.from; j < place.to; ++j)
      if (*holding_[j] != 1) return false;
    if (first == count) first = k;
    end = k + 1;
  }
  // Where the next term will differ, mostly.
  same_ = first;
  assigned_.clear();
  for (k = first; k < end; ++k) {
    const unsigned char* r = records + std::size_t{k} * sizeof(Node);
    if (word(r, 1) == word(&nodes_[k], 1)) continue;
    std::memcpy(static_cast<void*>(&nodes_[k]), r, sizeof(Node));
    // Another text's address: of interned texts, another text, assigned
    // with no compare.
    std::string& text = *places_[place_of_[k]].text;
    text = *nodes_[k].value.text;
    assigned_.push_back(&text);
  }
  ++readings_;
  patched_ = true;
  return true;
}

bool sent_list_walked(const TermNodes& nodes, std::uint32_t count, std::uint32_t at, sent& out, LastRead& last) {
  if (!nodes.gives_none()) {
    last.forget();
    return sent_list(nodes, at, out);
  }
  ++last.readings_;
  last.patched_ = false;
  last.compare(nodes.records(), count, at);
  // The places are those of the nodes this reading reads.
  last.place_of_.assign(count, LastRead::kNoPlace);
  last.places_.clear();
  last.boxes_.clear();
  last.value_ = &out;
  last.placing_ = true;
  last.kept_ = detail::guarded([&](detail::Ctx& cx) {
    cx.last = &last;
    return detail::bwd(cx, detail::NodeView(nodes, at), out);
  });
  last.placed_ = last.kept_ && last.placing_;
  // The boxes hold their final nodes now; one that holds none counts as
  // held by more than the value.
  last.holding_.clear();
  if (last.placed_) {
    static constexpr std::uint32_t kHeldElsewhere = 2;
    for (LastRead::Held& b : last.boxes_) {
      b.holders = b.holders_of(b.box);
      if (b.holders == nullptr) b.holders = &kHeldElsewhere;
    }
    for (LastRead::Place& p : last.places_) {
      p.from = static_cast<std::uint32_t>(last.holding_.size());
      for (std::uint32_t b = p.box; b != LastRead::kNoBox; b = last.boxes_[b].outer)
        last.holding_.push_back(last.boxes_[b].holders);
      p.to = static_cast<std::uint32_t>(last.holding_.size());
    }
  }
  return last.kept_;
}
std::optional<sterm> senttype_list(const senttype& x) { return forward(x); }
std::optional<senttype> senttype_list(const sterm& g) { return backward<senttype>(g); }
std::optional<sterm> body_list(const clalist& x) { return forward(x); }
std::optional<clalist> body_list(const sterm& g) { return backward<clalist>(g); }

std::optional<sterm> csent_list(const sent& x) {
  if (const auto* b = x.get_if<sent::b>()) return body_list(b->clauses);
  return sent_list(x);
}
std::optional<sent> csent_list(const sterm& g) {
  if (auto clauses = body_list(g)) return sent::b{std::move(*clauses)};
  return sent_list(g);
}

std::optional<sterm> logexp_list(const logexp& x) {
  if (const auto* le = x.get_if<logexp::le>()) return sterm::le{le->exp};
  return detail::A("n");
}
std::optional<logexp> logexp_list(const sterm& g) {
  if (const auto* le = g.get_if<sterm::le>()) return logexp::le{*le->exp};
  if (detail::is_atom(g, "n")) return logexp::n{};
  return std::nullopt;
}

#define VELMOR_CONVERTER(name, type)                                              \
  std::optional<sterm> name(const type& x) { return forward(x); }                \
  std::optional<type> name(const sterm& g) { return backward<type>(g); }

VELMOR_CONVERTER(subjp_list, subjp)
VELMOR_CONVERTER(predp_list, predp)
VELMOR_CONVERTER(verbp_list, verbp)
VELMOR_CONVERTER(verbp1_list, verbp1)
VELMOR_CONVERTER(nounp_list, nounp)
VELMOR_CONVERTER(nounp1_list, nounp1)
VELMOR_CONVERTER(determ_list, determ)
VELMOR_CONVERTER(relcl_list, relcl)
VELMOR_CONVERTER(subcla1_list, subcla1)
VELMOR_CONVERTER(dirobj_list, dirobj)
VELMOR_CONVERTER(indirobj_list, indirobj)
VELMOR_CONVERTER(prepp_list, prepp1)
VELMOR_CONVERTER(adv_m_list, adv_m)
VELMOR_CONVERTER(adv_m1_list, adv_m1)
VELMOR_CONVERTER(am_list, a_m)
VELMOR_CONVERTER(word_list, words1)
VELMOR_CONVERTER(wordl_list, words)
#undef VELMOR_CONVERTER

// ---- Sentence parts by tag ------------------------------------------------------

namespace {
template <class Wrapper, class T>
std::optional<sentterm> part_as(std::optional<T> x) {
  if (!x) return std::nullopt;
  return sentterm(Wrapper{std::move(*x)});
}
}  // namespace

std::optional<sentterm> term_list(const sterm& g) {
  if (const auto* c = g.get_if<sterm::c>()) {
    const std::string& tag = c->tag;
    if (tag == "s") return part_as<sentterm::stsent>(sent_list(g));
    if (tag == "sp") return part_as<sentterm::stsubjp>(subjp_list(g));
    if (tag == "pp") return part_as<sentterm::stpredp>(predp_list(g));
    if (tag == "do") return part_as<sentterm::stdirobj>(dirobj_list(g));
    if (tag == "io") return part_as<sentterm::stindirobj>(indirobj_list(g));
    if (tag == "np") return part_as<sentterm::stnounp>(nounp_list(g));
    if (tag == "am") return part_as<sentterm::stadv_m>(adv_m_list(g));
    if (tag == "d") return part_as<sentterm::stdeterm>(determ_list(g));
    return std::nullopt;  // no word is a c(..) term
  }
  return part_as<sentterm::stword>(word_list(g));
}

}  // namespace velmor::conv
