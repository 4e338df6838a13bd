// Matching an engine term against a stored term under a binding list, with
// the rules of the dialogue language: the anonymous variable, declared
// variables, labelled phrases, word lists and noun-phrase semantics, tense-
// aware verbs, absent parts, integers against reals, is-a between words,
// negated parts, conditions and one-word determiners. The alternatives are
// tried in their fixed order; each gives at most one answer, and one that
// fails leaves nothing bound.
#include <cmath>

#include "grammar/semantic_tests.h"
#include "grammar/word_tests.h"
#include "knowledge_base/engine.h"
#include "knowledge_base/engine_impl.h"
#include "platform_layer/core/text_case.h"

namespace velmor::kb {

namespace {

using detail::Attempt;
using detail::check_depth;
using detail::need_text;
using detail::spec_un;
using detail::spec_un3;
using lexicon::PartKind;

class Unifier {
 public:
  explicit Unifier(Engine& e) : e_(e), h_(e.heap()) {}

  bool term_(term t, const sterm& s, binding_list env, int depth);
  bool list(terml ts, const sterml& ss, binding_list env, int depth);

 private:
  bool alternatives(term t, const sterm& s, binding_list env, int depth);
  // The value rule: a value cell against a stored value (an unbound cell
  // takes it; a bound one must equal it, of the same kind).
  bool text_cell(term cell, std::string_view v) { return h_.unify(cell, h_.text(v)); }
  bool int_cell(term cell, std::int64_t v) { return h_.unify(cell, h_.integer(v)); }
  bool real_cell(term cell, double v) { return h_.unify(cell, h_.real(v)); }
  bool char_cell(term cell, char v) { return h_.unify(cell, h_.character(v)); }
  // The shape rule: an unbound engine term takes the form `f` with fresh
  // fields; true when the term has (now) that form.
  bool shape(term t, Form f) {
    const term d = h_.deref(t);
    if (h_.is_unbound(d)) {
      h_.bind(d, h_.make_fresh(f));
      return true;
    }
    return h_.is_form(d, f);
  }
  bool part(term p, const lexicon::Part& sp);
  bool ints(term list, const std::vector<int>& v);
  bool strings(term list, const std::vector<std::string>& v);

  bool llists(term t, const sterm& s, binding_list env, int depth);
  bool term_llist(term t, const sterm& s, binding_list env, int depth);
  bool is1_a(const sterm::c& s, term t, binding_list env, int depth);
  bool tense(term t, const sterm::w& s);
  std::optional<std::string> refstr_un(term t);
  bool is_a(std::string_view a, std::string_view b) {
    e_.check_break();
    return grammar::is_a(e_.semantics(), a, b);
  }

  Engine& e_;
  Heap& h_;
};

std::optional<std::string> str_un(const sterm& s) {
  if (const auto* x = s.get_if<sterm::s>()) return x->text;
  if (const auto* x = s.get_if<sterm::w>()) {
    if (x->part.kind == PartKind::n || x->part.kind == PartKind::pro) return x->base;
    return std::nullopt;
  }
  if (const auto* x = s.get_if<sterm::p>()) {
    // The names in the order written (stored last first), each with its
    // first letter in upper case, joined by blanks.
    std::string out;
    for (auto it = x->names.rbegin(); it != x->names.rend(); ++it) {
      if (!out.empty()) out += ' ';
      std::string name = *it;
      if (!name.empty()) {
        std::size_t len = 1;
        const auto lead = static_cast<unsigned char>(name[0]);
        if (lead >= 0xC0) len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        len = std::min(len, name.size());
        name = core::to_upper(name.substr(0, len)) + name.substr(len);
      }
      out += name;
    }
    return out;
  }
  return std::nullopt;
}

bool unify_sls(const std::vector<std::string>& names, const std::vector<std::string>& snames) {
  for (const auto& n : names)
    if (std::find(snames.begin(), snames.end(), n) == snames.end()) return false;
  return true;
}

bool Unifier::term_(term t, const sterm& s, binding_list env, int depth) {
  check_depth(depth);
  Attempt attempt(h_);
  return attempt.result(alternatives(t, s, env, depth));
}

bool Unifier::list(terml ts, const sterml& ss, binding_list env, int depth) {
  Attempt attempt(h_);
  term cur = ts;
  for (const sterm& s : ss) {
    term d = h_.deref(cur);
    if (h_.is_unbound(d)) {
      h_.bind(d, h_.pair(h_.fresh(), h_.fresh()));
      d = h_.deref(d);
    }
    if (h_.kind(d) != CellKind::pair) return attempt.result(false);
    if (!term_(h_.head(d), s, env, depth + 1)) return attempt.result(false);
    cur = h_.tail(d);
  }
  const term end = h_.deref(cur);
  if (h_.is_unbound(end)) {
    h_.bind(end, h_.nil());
    return attempt.result(true);
  }
  return attempt.result(h_.kind(end) == CellKind::nil);
}

// An engine list of value cells against stored values: the same length
// (an unbound tail is extended), each cell by the value rule.
template <class V, class Rule>
bool value_list(Heap& h, term list, const std::vector<V>& values, Rule cell_rule) {
  term cur = list;
  for (const V& x : values) {
    term d = h.deref(cur);
    if (h.is_unbound(d)) {
      h.bind(d, h.pair(h.fresh(), h.fresh()));
      d = h.deref(d);
    }
    if (h.kind(d) != CellKind::pair || !cell_rule(h.head(d), x)) return false;
    cur = h.tail(d);
  }
  const term end = h.deref(cur);
  if (h.is_unbound(end)) {
    h.bind(end, h.nil());
    return true;
  }
  return h.kind(end) == CellKind::nil;
}

bool Unifier::ints(term list, const std::vector<int>& v) {
  return value_list(h_, list, v, [&](term c, int x) { return int_cell(c, x); });
}

bool Unifier::strings(term list, const std::vector<std::string>& v) {
  return value_list(h_, list, v, [&](term c, const std::string& x) { return text_cell(c, x); });
}

bool Unifier::part(term p, const lexicon::Part& sp) {
  Form f;
  switch (sp.kind) {
    case PartKind::v: f = Form::part_v; break;
    case PartKind::n: f = Form::part_n; break;
    case PartKind::adj: f = Form::part_adj; break;
    case PartKind::art: f = Form::part_art; break;
    case PartKind::pro: f = Form::part_pro; break;
    case PartKind::adv: f = Form::part_adv; break;
    case PartKind::pre: f = Form::part_pre; break;
    case PartKind::c: f = Form::part_c; break;
    case PartKind::unknown: f = Form::part_unknown; break;
    default: return false;  // pt has no engine kind
  }
  if (!shape(p, f)) return false;
  switch (sp.kind) {
    case PartKind::v:
    case PartKind::n:
    case PartKind::adj:
    case PartKind::adv: return ints(h_.field(p, 0), sp.anomalies);
    case PartKind::art:
    case PartKind::pro: return text_cell(h_.field(p, 0), sp.text);
    default: return true;
  }
}

// The text of an engine word term: s, a noun's or pronoun's base, a proper
// name as written.
std::optional<std::string> Unifier::refstr_un(term t) {
  const term d = h_.deref(t);
  if (h_.is_form(d, Form::s)) return std::string(need_text(h_, h_.field(d, 0), "a text"));
  if (h_.is_form(d, Form::w)) {
    const term p = h_.deref(h_.field(d, 2));
    if (h_.is_form(p, Form::part_n) || h_.is_form(p, Form::part_pro))
      return std::string(need_text(h_, h_.field(d, 1), "a word's base"));
    return std::nullopt;
  }
  if (h_.is_form(d, Form::p)) {
    auto stored = e_.to_stored(d, h_.fresh());
    if (!stored) return std::nullopt;
    return str_un(*stored);
  }
  return std::nullopt;
}

bool Unifier::tense(term t, const sterm::w& s) {
  const term form_no = h_.field(t, 3);
  const term base = h_.field(t, 1);
  {
    Attempt a(h_);
    if (a.result(int_cell(form_no, 10))) return s.form_no == 10 && text_cell(base, s.base);
  }
  if (s.form_no == 10) return false;
  return text_cell(base, s.base);
}

// Every element of an engine list joined by and-type links must occur in
// the stored list before its first "or" link; at an "or" link the element,
// or else the rest of the engine list, must.
bool Unifier::llists(term t, const sterm& s, binding_list env, int depth) {
  check_depth(depth);
  term d = h_.deref(t);
  if (h_.is_unbound(d)) {
    h_.bind(d, h_.make(Form::n, {}));
    return true;
  }
  if (h_.is_form(d, Form::n)) return true;
  if (!h_.is_form(d, Form::ml)) return h_.is_form(d, Form::n1);
  const term flag = h_.field(d, 0);
  term chain = h_.deref(h_.field(d, 1));
  if (h_.is_unbound(chain)) {
    h_.bind(chain, h_.make(Form::n, {}));
    return true;
  }
  if (h_.is_form(chain, Form::n)) return true;
  if (h_.is_form(chain, Form::ll)) {
    const std::string conj(need_text(h_, h_.field(chain, 0), "a conjunction"));
    const term elem = h_.field(chain, 1);
    const term rest = h_.make(Form::ml, {flag, h_.field(chain, 2)});
    const bool and_type = grammar::is_and(conj);
    // 2. An unbound element at the front takes the stored list's first
    // element; the rest is looked for without it.
    if (and_type && h_.is_unbound(elem)) {
      const auto* sml = s.get_if<sterm::ml>();
      const auto* sll = sml ? sml->chain->get_if<sterm::ll>() : nullptr;
      if (sml && sml->or_flag == 0 && sll) {
        Attempt a(h_);
        const sterm srest = sterm::ml{0, *sll->rest};
        if (a.result(llists(rest, srest, env, depth + 1) && term_(elem, *sll->item, env, depth + 1)))
          return true;
      }
    }
    if (and_type) return term_llist(elem, s, env, depth + 1) && llists(rest, s, env, depth + 1);
    if (conj == "or") {
      {
        Attempt a(h_);
        if (a.result(term_llist(elem, s, env, depth + 1))) return true;
      }
      return llists(rest, s, env, depth + 1);
    }
    return false;
  }
  return h_.is_form(chain, Form::n1);
}

// The element occurs in the stored chain before its first "or" link; once
// found, it is matched in turn with every later and-linked element wherever
// it matches.
bool Unifier::term_llist(term t, const sterm& s, binding_list env, int depth) {
  const auto* ml = s.get_if<sterm::ml>();
  if (!ml) return false;
  const sterm* cur = &*ml->chain;
  while (const auto* link = cur->get_if<sterm::ll>()) {
    if (!grammar::is_and(link->conj)) return false;
    cur = &*link->rest;
    if (term_(t, *link->item, env, depth + 1)) {
      while (const auto* next = cur->get_if<sterm::ll>()) {
        if (!grammar::is_and(next->conj)) break;
        term_(t, *next->item, env, depth + 1);
        cur = &*next->rest;
      }
      return true;
    }
  }
  return false;
}

// Noun phrases: argument by argument, else through one eq fact (either
// way round) or one is fact.
bool Unifier::is1_a(const sterm::c& s, term t, binding_list env, int depth) {
  const term args = h_.field(t, 1);
  if (list(args, s.args, env, depth + 1)) return true;
  const auto& sem = e_.semantics();
  auto through = [&](const sterm& x, const sterm& y) {
    const auto* cx = x.get_if<sterm::c>();
    const auto* cy = y.get_if<sterm::c>();
    if (!cx || !cy) return false;
    Attempt a(h_);
    if (!list(args, cy->args, env, depth + 1)) return a.result(false);
    auto xargs = e_.to_engine(cx->args, env);
    return a.result(xargs && list(*xargs, s.args, env, depth + 1));
  };
  bool found = false;
  sem.for_each<grammar::eq>([&](const grammar::eq& f) { return found = through(f.x, f.y); });
  if (!found)
    sem.for_each<grammar::eq>([&](const grammar::eq& f) { return found = through(f.y, f.x); });
  if (!found)
    sem.for_each<grammar::is_>([&](const grammar::is_& f) { return found = through(f.x, f.y); });
  return found;
}

bool Unifier::alternatives(term t, const sterm& s, binding_list env, int depth) {
  e_.check_break();
  if (const auto* v = s.get_if<sterm::v>(); v && v->name == "_") return true;  // 2
  const term d = h_.deref(t);
  const bool bound = !h_.is_unbound(d);
  const auto* sc = s.get_if<sterm::c>();

  // 3, 4: word-list phrases and noun phrases.
  if (bound && sc && h_.is_form(d, Form::c) && h_.text_is(h_.field(d, 0), sc->tag)) {
    if (spec_un(sc->tag) && sc->args.size() == 1) {
      const term l = h_.deref(h_.field(d, 1));
      if (h_.kind(l) == CellKind::pair) {
        Attempt a(h_);
        const term tl = h_.deref(h_.tail(l));
        if (h_.is_unbound(tl)) h_.bind(tl, h_.nil());
        if (h_.kind(h_.deref(h_.tail(l))) == CellKind::nil &&
            a.result(llists(h_.head(l), sc->args[0], env, depth + 1)))
          return true;
      }
    }
    if (sc->tag == "np") {
      Attempt a(h_);
      if (a.result(is1_a(*sc, d, env, depth))) return true;
    }
  }
  // 5: proper names, every engine name among the stored ones.
  if (bound && h_.is_form(d, Form::p)) {
    if (const auto* sp = s.get_if<sterm::p>()) {
      Attempt a(h_);
      auto mine = e_.to_stored(d, env);
      if (a.result(mine && unify_sls(mine->as<sterm::p>().names, sp->names))) return true;
    }
  }
  // 6, 7 (engine unbound) and 9, 10 (engine bound): labelled phrases.
  if (sc) {
    for (bool two : {true, false}) {
      auto lab = detail::labelled_phrase(s, two);
      if (!lab) continue;
      Attempt a(h_);
      if (!bound) {
        auto phrase = e_.to_engine(lab->phrase, env);
        if (!phrase) {
          a.result(false);
          continue;
        }
        const term label = h_.fresh();
        h_.bind(d, h_.make(Form::f, {label, *phrase}));
        if (a.result(emember1(h_, h_.make(Form::entry_e, {h_.text(lab->name), label}), env)))
          return true;
        continue;
      }
      if (h_.is_form(d, Form::f)) break;  // 8 comes first for a bound f
      auto mine = e_.to_stored(d, env);
      auto phrase = mine ? e_.to_engine(lab->phrase, env) : std::nullopt;
      if (!phrase || !term_(*phrase, *mine, env, depth + 1)) {
        a.result(false);
        continue;
      }
      // Committed: the label's entry takes the engine term.
      return a.result(emember1(h_, h_.make(Form::entry_e, {h_.text(lab->name), d}), env));
    }
  }
  // 8: a bound engine labelled phrase matches by its phrase and its label.
  if (h_.is_form(d, Form::f)) {
    Attempt a(h_);
    if (a.result(term_(h_.field(d, 1), s, env, depth + 1) && term_(h_.field(d, 0), s, env, depth + 1)))
      return true;
  }
  // Labelled phrases against a bound f were tried by 8; 9 and 10 follow.
  if (sc && bound && h_.is_form(d, Form::f)) {
    for (bool two : {true, false}) {
      auto lab = detail::labelled_phrase(s, two);
      if (!lab) continue;
      Attempt a(h_);
      auto mine = e_.to_stored(d, env);
      auto phrase = mine ? e_.to_engine(lab->phrase, env) : std::nullopt;
      if (!phrase || !term_(*phrase, *mine, env, depth + 1)) {
        a.result(false);
        continue;
      }
      return a.result(emember1(h_, h_.make(Form::entry_e, {h_.text(lab->name), d}), env));
    }
  }
  // 11, 12: stored variables.
  if (const auto* v = s.get_if<sterm::v>()) {
    if (auto value = e_.host().declared_value(v->name)) return term_(d, *value, env, depth + 1);
    auto cell = emember_name(h_, env, v->name);
    return cell && h_.unify(*cell, d);
  }
  // 13, 14: conditions.
  if (bound && h_.is_form(d, Form::le)) return e_.eval_log(h_.field(d, 0));
  if (const auto* x = s.get_if<sterm::le>(); x && !bound) {
    Attempt a(h_);
    h_.bind(d, h_.make_fresh(Form::le));
    if (a.result(term_(h_.field(d, 0), *x->exp, env, depth + 1))) return true;
  }
  // 15 to 18.
  if (const auto* x = s.get_if<sterm::e>()) {
    Attempt a(h_);
    if (shape(d, Form::e)) return a.result(term_(h_.field(d, 0), *x->exp, env, depth + 1));
    a.result(false);
  }
  {
    const sterml* sargs = nullptr;
    const std::string* sname = nullptr;
    Form f = Form::v;
    if (const auto* x = s.get_if<sterm::pred>()) sargs = &x->args, sname = &x->name, f = Form::pred;
    if (const auto* x = s.get_if<sterm::fun>()) sargs = &x->args, sname = &x->name, f = Form::fun;
    if (const auto* x = s.get_if<sterm::comm>()) sargs = &x->args, sname = &x->name, f = Form::comm;
    if (sargs) {
      Attempt a(h_);
      if (a.result(shape(d, f) && text_cell(h_.field(d, 0), *sname) &&
                   list(h_.field(d, 1), *sargs, env, depth + 1)))
        return true;
    }
  }
  // 19 to 21: words.
  if (const auto* w = s.get_if<sterm::w>()) {
    {
      Attempt a(h_);
      if (a.result(shape(d, Form::w) && int_cell(h_.field(d, 3), w->form_no) &&
                   text_cell(h_.field(d, 1), w->base) && text_cell(h_.field(d, 0), w->surface) &&
                   part(h_.field(d, 2), w->part)))
        return true;
    }
    if (bound && h_.is_form(d, Form::w) && w->part.kind == PartKind::v && e_.host().unify_tense()) {
      Attempt a(h_);
      if (shape(h_.field(d, 2), Form::part_v)) return a.result(tense(d, *w));
      a.result(false);
    }
    if (bound && h_.is_form(d, Form::w)) {
      Attempt a(h_);
      if (a.result(text_cell(h_.field(d, 1), w->base) && part(h_.field(d, 2), w->part))) return true;
    }
  }
  // 22, 23: the absent-part markers match anything.
  if (bound) {
    for (const char* marker : {"n", "n1"}) {
      Attempt a(h_);
      if (a.result(h_.unify(d, h_.sym(marker)))) return true;
    }
  }
  // 24 to 34: numbers and simple values.
  if (const auto* x = s.get_if<sterm::i>()) {
    {
      Attempt a(h_);
      if (a.result(shape(d, Form::i) && int_cell(h_.field(d, 0), x->value))) return true;
    }
    if (h_.is_form(d, Form::r)) {
      const term v = h_.deref(h_.field(d, 0));
      if (!h_.is_unbound(v)) return h_.kind(v) == CellKind::real && h_.real_of(v) == double(x->value);
      h_.bind(v, h_.real(double(x->value)));
      return true;
    }
    if (h_.is_form(d, Form::e)) return term_(h_.field(d, 0), s, env, depth + 1);
  }
  if (const auto* x = s.get_if<sterm::r>()) {
    {
      Attempt a(h_);
      if (a.result(shape(d, Form::r) && real_cell(h_.field(d, 0), x->value))) return true;
    }
    if (h_.is_form(d, Form::i)) {
      if (!(x->value >= -2147483648.0 && x->value <= 2147483647.0)) return false;
      return int_cell(h_.field(d, 0), static_cast<std::int64_t>(std::round(x->value)));
    }
    if (h_.is_form(d, Form::e)) return term_(h_.field(d, 0), s, env, depth + 1);
  }
  if (const auto* x = s.get_if<sterm::a>()) {
    Attempt a(h_);
    if (a.result(shape(d, Form::a) && text_cell(h_.field(d, 0), x->atom))) return true;
  }
  if (const auto* x = s.get_if<sterm::ch>()) {
    Attempt a(h_);
    if (a.result(shape(d, Form::ch) && char_cell(h_.field(d, 0), x->value))) return true;
  }
  if (const auto* x = s.get_if<sterm::s>()) {
    Attempt a(h_);
    if (a.result(shape(d, Form::s) && text_cell(h_.field(d, 0), x->text))) return true;
  }
  if (const auto* x = s.get_if<sterm::p>()) {
    Attempt a(h_);
    if (a.result(shape(d, Form::p) && strings(h_.field(d, 0), x->names))) return true;
  }
  // 35, 36: is-a between nouns, and between any two word texts.
  if (bound) {
    const term now = h_.deref(t);
    if (const auto* w = s.get_if<sterm::w>();
        w && w->part.kind == PartKind::n && h_.is_form(now, Form::w)) {
      Attempt a(h_);
      if (shape(h_.field(now, 2), Form::part_n)) {
        const std::string base(need_text(h_, h_.field(now, 1), "a word's base"));
        if (a.result(is_a(w->base, base))) return true;
      } else {
        a.result(false);
      }
    }
    if (auto st = str_un(s)) {
      if (auto et = refstr_un(now); et && is_a(*st, *et)) return true;
    }
  }
  // 37 to 40: chains and negation.
  if (const auto* x = s.get_if<sterm::ll>()) {
    Attempt a(h_);
    if (shape(d, Form::ll) && text_cell(h_.field(d, 0), x->conj))
      return a.result(term_(h_.field(d, 1), *x->item, env, depth + 1) &&
                      term_(h_.field(d, 2), *x->rest, env, depth + 1));
    a.result(false);
  }
  if (const auto* x = s.get_if<sterm::ml>()) {
    if (const auto* sl = x->chain->get_if<sterm::ll>()) {
      Attempt a(h_);
      if (shape(d, Form::ml)) {
        const term link = h_.field(d, 1);
        if (shape(link, Form::ll) && text_cell(h_.field(link, 0), sl->conj) &&
            int_cell(h_.field(d, 0), x->or_flag))
          return a.result(term_(h_.field(link, 1), *sl->item, env, depth + 1) &&
                          term_(h_.field(link, 2), *sl->rest, env, depth + 1));
      }
      a.result(false);
    }
  }
  if (const auto* x = s.get_if<sterm::no>()) {
    Attempt a(h_);
    if (shape(d, Form::no) && text_cell(h_.field(d, 0), x->neg))
      return a.result(term_(h_.field(d, 1), *x->item, env, depth + 1));
    a.result(false);
  }
  if (h_.is_form(d, Form::no) && !h_.is_unbound(h_.field(d, 1))) {
    Attempt a(h_);
    const bool matched = term_(h_.field(d, 1), s, env, depth + 1);
    a.result(false);
    return !matched;
  }
  // 41 to 43.
  if (s.is<sterm::n>()) return shape(d, Form::n);
  if (s.is<sterm::n1>()) return shape(d, Form::n1);
  if (const auto* x = s.get_if<sterm::col>()) {
    Attempt a(h_);
    if (a.result(shape(d, Form::col) && int_cell(h_.field(d, 0), x->value))) return true;
  }
  // 44, 45: compounds.
  if (sc) {
    if (!bound) {
      auto args = e_.to_engine(sc->args, env);
      if (!args) return false;
      h_.bind(d, h_.make(Form::c, {h_.text(sc->tag), *args}));
      return true;
    }
    if (h_.is_form(d, Form::c)) {
      Attempt a(h_);
      if (text_cell(h_.field(d, 0), sc->tag)) return a.result(list(h_.field(d, 1), sc->args, env, depth + 1));
      a.result(false);
    }
  }
  // 46: a one-word determiner matches whatever its word matches.
  if (bound) {
    Attempt a(h_);
    const term x = h_.fresh();
    const term det = h_.compound(
        "d", std::vector<term>{h_.make(Form::ml, {h_.integer(0), h_.make(Form::ll, {h_.text(""), x,
                                                                                  h_.make(Form::n, {})})})});
    if (a.result(h_.unify(d, det) && term_(x, s, env, depth + 1))) return true;
  }
  // 47: the two subordinate-clause tags match each other.
  if (bound && sc && h_.is_form(d, Form::c) && spec_un3(sc->tag)) {
    const term tag = h_.deref(h_.field(d, 0));
    if (h_.text_is(tag, "sc1") || h_.text_is(tag, "sc11")) return list(h_.field(d, 1), sc->args, env, depth + 1);
  }
  return false;
}

}  // namespace

bool Engine::unify_term(term t, const sterm& s, binding_list env) {
  return Unifier(*this).term_(t, s, env, 0);
}

bool Engine::unify_terml(terml ts, const sterml& ss, binding_list env) {
  return Unifier(*this).list(ts, ss, env, 0);
}

bool Engine::unify_bodies(term body, const sterm& stored, binding_list env) {
  Heap& h = heap_;
  detail::Attempt attempt(h);
  if (const auto* a = stored.get_if<sterm::a>()) return attempt.result(h.unify(body, h.sym(a->atom)));
  if (const auto* c = stored.get_if<sterm::c>()) {
    if (c->tag == "," && c->args.size() == 2) {
      const term b1 = h.fresh(), b2 = h.fresh();
      return attempt.result(h.unify(body, h.compound(",", std::vector<term>{b1, b2})) &&
                            unify_bodies(b1, c->args[0], env) && unify_bodies(b2, c->args[1], env));
    }
    const term args = h.fresh();
    return attempt.result(h.unify(body, h.make(Form::c, {h.text(c->tag), args})) &&
                          unify_terml(args, c->args, env));
  }
  if (const auto* v = stored.get_if<sterm::v>())
    return attempt.result(emember1(h, h.make(Form::entry_e, {h.text(v->name), body}), env));
  return attempt.result(false);
}

}  // namespace velmor::kb
