// The leaves of the converters: one word, the argument tokens of a command,
// and the names of variables read back as noun phrases.
#include "term_conversion/convert_impl.h"

namespace velmor::conv {

std::string make_varname(const std::string& name) {
  return name.starts_with('@') ? name : "@" + name;
}

namespace detail {

std::optional<sterm> fwd(Ctx& cx, const words1& x) {
  Level level(cx.budget);
  if (x.is<words1::n>()) return A("n");
  if (const auto* f = x.get_if<words1::f>()) return V(f->var);
  if (const auto* v = x.get_if<words1::v>()) return V(v->name);
  if (const auto* e = x.get_if<words1::e>()) {
    // An expression that is a lone variable is that variable.
    if (const auto* v = e->exp.get_if<sterm::v>()) return V(v->name);
    return sterm::e{e->exp};
  }
  if (const auto* w = x.get_if<words1::w>()) return sterm::w{w->surface, w->base, w->part, w->form};
  if (const auto* i = x.get_if<words1::i>()) return sterm::i{i->value};
  if (const auto* r = x.get_if<words1::r>()) return sterm::r{r->value};
  if (const auto* s = x.get_if<words1::s>()) return S(s->text);
  if (const auto* p = x.get_if<words1::p>()) return sterm::p{grammar::stringlist(p->names.begin(), p->names.end())};
  if (const auto* no = x.get_if<words1::no>()) {
    auto g = fwd(cx, *no->inner);
    if (!g) return std::nullopt;
    return sterm::no{no->text, std::move(*g)};
  }
  return std::nullopt;  // n1, fun and pred have no generic form
}

// A word is a leaf of one or a few nodes, read in place from either view:
// n, a variable (always a formal word), w, i, r, s, p, an expression and a
// negated word (its inner word one level deeper). Each form reads as one
// alternative only, chosen by the form.
template <class R>
bool bwd(Ctx& cx, const R& g, words1& out) {
  Level level(cx.budget);
  switch (g.kind()) {
    case Kind::a: return g.is_atom("n") && become<words1::n>(out);
    case Kind::v: return become<words1::f>(out, *g.var());
    case Kind::w: return g.dict_word(out);
    case Kind::i: return become<words1::i>(out, *g.integer());
    case Kind::r: return become<words1::r>(out, *g.real());
    case Kind::s:
      become<words1::s>(out, *g.text());
      if constexpr (std::is_same_v<R, NodeView>) {
        if (cx.last != nullptr) cx.last->placed(g.at(), std::get<words1::s>(out.alt).text, cx.box);
      }
      return true;
    case Kind::p:
      if (!g.names(out)) return false;
      if constexpr (std::is_same_v<R, NodeView>) {
        if (cx.last != nullptr) {
          auto& names = std::get<words1::p>(out.alt).names;
          for (std::uint32_t j = 0; j < names.size(); ++j) cx.last->placed(g.child(j), names[j], cx.box);
        }
      }
      return true;
    case Kind::e: {
      sterm exp;
      return g.expression(exp) && become<words1::e>(out, std::move(exp));
    }
    case Kind::no: return negation_bwd<words1::no, words1>(cx, g, out);
    default: return false;
  }
}

VELMOR_BWD_VIEWS(words1)

}  // namespace detail

// Only quoted strings, numbers and variables have a generic form; the test
// order is s, r, i, v in both directions.
std::optional<sterml> tokl_terml(const toklist& x) {
  using grammar::onetok;
  sterml out;
  out.reserve(x.size());
  for (const onetok& t : x) {
    if (const auto* s = t.get_if<onetok::s>()) {
      out.push_back(sterm::s{s->text});
    } else if (const auto* r = t.get_if<onetok::r>()) {
      out.push_back(sterm::r{r->value});
    } else if (const auto* i = t.get_if<onetok::i>()) {
      out.push_back(sterm::i{i->value});
    } else if (const auto* v = t.get_if<onetok::v>()) {
      out.push_back(sterm::v{v->name});
    } else {
      return std::nullopt;
    }
  }
  return out;
}

std::optional<toklist> tokl_terml(const sterml& g) {
  using grammar::onetok;
  toklist out;
  out.reserve(g.size());
  for (const sterm& t : g) {
    if (const auto* s = t.get_if<sterm::s>()) {
      out.push_back(onetok::s{s->text});
    } else if (const auto* r = t.get_if<sterm::r>()) {
      out.push_back(onetok::r{r->value});
    } else if (const auto* i = t.get_if<sterm::i>()) {
      out.push_back(onetok::i{i->value});
    } else if (const auto* v = t.get_if<sterm::v>()) {
      out.push_back(onetok::v{v->name});
    } else {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace velmor::conv
