// Private to the engine's files: small helpers shared by the conversions,
// the unifier, the evaluator and the solver.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge_base/engine.h"
#include "platform_layer/core/runtime_error.h"
#include "platform_layer/core/text_case.h"
#include "platform_layer/facts/term.h"
#include "lexicon/part.h"

namespace velmor::kb::detail {

[[noreturn]] inline void free_value(std::string_view what) {
  throw core::RuntimeError(core::kFreeValueCode,
                           "Free variable where a value is needed (" + std::string(what) + ").");
}

// The nesting of one term past the term bound: such a term could not be
// stored or read back anyway.
[[noreturn]] inline void term_too_deep() {
  throw core::LimitError("A term nests deeper than " + std::to_string(facts::kMaxTermDepth) + " levels.");
}
// Counts the nesting of a term being compiled (the engine's unifications
// and conversions count theirs in its NestingBudget).
inline void check_depth(int depth) {
  if (depth > facts::kMaxTermDepth) term_too_deep();
}

// One name of a proper name as it is written: its first letter (a whole
// UTF-8 character) in upper case.
inline std::string capitalised(std::string name) {
  if (name.empty()) return name;
  std::size_t len = 1;
  const auto lead = static_cast<unsigned char>(name[0]);
  if (lead >= 0xC0) len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  len = std::min(len, name.size());
  return core::to_upper(name.substr(0, len)) + name.substr(len);
}

// A proper name as it is written: its names in reading order (stored last
// first), each capitalised, joined by blanks.
template <class Names>
std::string written_name(const Names& names) {
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!out.empty()) out += ' ';
    out += capitalised(std::string(*it));
  }
  return out;
}
// The same of the compiled proper name `n` of `p`.
inline std::string written_name(const Pattern& p, const PNode& n) {
  std::vector<std::string_view> names;
  for (std::uint32_t k = 0; k < p.count(n); ++k) names.push_back(*p.node(p.child(n, k)).v.s);
  return written_name(names);
}
// Whether written_name(p, n) is `w`, without making it where the names
// begin with ASCII bytes, whose capitals are their own bytes.
inline bool written_name_is(const Pattern& p, const PNode& n, std::string_view w) {
  std::size_t at = 0;
  for (std::uint32_t k = p.count(n); k-- > 0;) {
    const std::string& name = *p.node(p.child(n, k)).v.s;
    if (name.empty() || static_cast<unsigned char>(name[0]) >= 0x80) return written_name(p, n) == w;
    if (at > 0) {
      if (at >= w.size() || w[at] != ' ') return false;
      ++at;
    }
    const char first = name[0] >= 'a' && name[0] <= 'z' ? static_cast<char>(name[0] - 'a' + 'A') : name[0];
    if (w.size() - at < name.size() || w[at] != first || w.substr(at + 1, name.size() - 1) != std::string_view(name).substr(1))
      return false;
    at += name.size();
  }
  return at == w.size();
}

// The text a bound text cell holds; 1040 when it is unbound.
inline std::string_view need_text(Heap& h, term cell, std::string_view what) {
  const term d = h.deref(cell);
  if (h.is_unbound(d)) free_value(what);
  if (h.kind(d) != CellKind::text) free_value(what);
  return h.text_of(d);
}

// Each item of a list of value cells, in order, given to `read`; an unbound
// end is closed with the empty list, and any other end ends the list.
template <class Read>
void each_value(Heap& h, term list, Read read) {
  term cur = h.deref(list);
  while (true) {
    if (h.is_unbound(cur)) {
      h.bind(cur, h.nil());
      return;
    }
    if (h.kind(cur) != CellKind::pair) return;
    read(h.head(cur));
    cur = h.deref(h.tail(cur));
  }
}

inline std::int64_t need_int(Heap& h, term cell, std::string_view what) {
  const term d = h.deref(cell);
  if (h.kind(d) != CellKind::integer) free_value(what);
  return h.int_of(d);
}

// Whether `tag` begins with "f" (a labelled phrase); `rest` is the tag
// without it.
inline bool spec_un1(std::string_view tag, std::string_view* rest = nullptr) {
  if (tag.empty() || tag.front() != 'f') return false;
  if (rest) *rest = tag.substr(1);
  return true;
}
inline bool spec_un1_1(std::string_view tag) {
  return tag == "fnp1" || tag == "fvp1" || tag == "fpr";
}
inline bool spec_un(std::string_view tag) {
  return tag == "np" || tag == "vp" || tag == "io" || tag == "am" || tag == "d";
}
inline bool spec_un3(std::string_view tag) { return tag == "sc1" || tag == "sc11"; }

// The engine form of a part-of-speech kind; nullopt for pt, which has none.
[[gnu::always_inline]] inline std::optional<Form> part_form(lexicon::PartKind k) {
  switch (k) {
    case lexicon::PartKind::v: return Form::part_v;
    case lexicon::PartKind::n: return Form::part_n;
    case lexicon::PartKind::adj: return Form::part_adj;
    case lexicon::PartKind::art: return Form::part_art;
    case lexicon::PartKind::pro: return Form::part_pro;
    case lexicon::PartKind::adv: return Form::part_adv;
    case lexicon::PartKind::pre: return Form::part_pre;
    case lexicon::PartKind::c: return Form::part_c;
    case lexicon::PartKind::unknown: return Form::part_unknown;
    case lexicon::PartKind::pt: break;
  }
  return std::nullopt;
}
// The part-of-speech kind of an engine form; nullopt for a form that is
// no part of speech.
inline std::optional<lexicon::PartKind> part_kind(Form f) {
  switch (f) {
    case Form::part_v: return lexicon::PartKind::v;
    case Form::part_n: return lexicon::PartKind::n;
    case Form::part_adj: return lexicon::PartKind::adj;
    case Form::part_art: return lexicon::PartKind::art;
    case Form::part_pro: return lexicon::PartKind::pro;
    case Form::part_adv: return lexicon::PartKind::adv;
    case Form::part_pre: return lexicon::PartKind::pre;
    case Form::part_c: return lexicon::PartKind::c;
    case Form::part_unknown: return lexicon::PartKind::unknown;
    default: return std::nullopt;
  }
}

// Whether Engine::stored_args(s, env) would bind, name and add nothing
// now: the head's variables all met and holding bound values it writes
// without error, none declared. Its value then stays the same while the
// bindings stand, and stored_args_now gives it.
bool stored_args_later(Engine& e, PRef s);
sterml stored_args_now(Engine& e, PRef s, binding_list env);
// Of a node inside a head stored_args_later admitted: its stored form, and
// the part of speech of an engine word's part cell, as stored_args_now
// writes them.
sterm stored_now(Engine& e, PRef s, binding_list env);
lexicon::Part stored_part(Engine& e, term part, binding_list env);
// The sentence of a head stored_args_later admitted, read from the pattern
// and its variables' values in place: the sentence of
// c(Tag, stored_args_now(e, head, env)), without writing that term; read
// into `out` as conv::sent_list of TermNodes reads; with `last`, into the
// value `last` was read into last, as conv::sent_list with a LastRead reads.
bool sentence_now(Engine& e, PRef head, binding_list env, grammar::sent& out, conv::LastRead* last = nullptr);

// The open end of a binding list while every entry in it was added for a
// slot of one pattern use, under that slot's own name (a clause trial's
// list while its head is matched): a slot not yet recorded then names no
// entry, and its entry is added at the end without the walk var_cell
// makes. A match or conversion gives it up (forget) before a step that
// may add entries of other names, or undo entries and go on.
class FreshEnd {
 public:
  // Known while `env` is the empty open list when the first variable
  // whose slot records no cell yet is looked up.
  explicit FreshEnd(binding_list env) : env_(env) {}
  // var_cell(h, v, env). A recorded slot is read first, as var_cell
  // reads it.
  std::optional<term> var_cell(Heap& h, PRef v, binding_list env) {
    if (auto cell = recorded_cell(h, v)) return cell;
    if (const auto slot = known_slot(h, v, env)) {
      if (end_open(h)) return append(h, v, *slot, term{});
      forget();
    }
    return kb::unrecorded_var_cell(h, v, env);
  }
  // The variable `v` takes the engine term `value`: var_cell(h, v, env)
  // is bound to it while unbound, else unified with it. A variable first
  // met at the end gets its entry with `value` already in it, as that
  // binding would leave it. False when `v` has no cell or does not unify.
  bool take(Heap& h, PRef v, binding_list env, term value) {
    std::optional<term> cell = recorded_cell(h, v);
    if (!cell) {
      if (const auto slot = known_slot(h, v, env)) {
        if (end_open(h)) {
          append(h, v, *slot, value);
          return true;
        }
        forget();
      }
      cell = kb::unrecorded_var_cell(h, v, env);
    }
    if (!cell) return false;
    if (h.is_unbound(*cell)) {
      h.bind(*cell, value);
      return true;
    }
    return h.unify(*cell, value);
  }
  void forget() { state_ = State::given_up; }

 private:
  void start(Heap& h) {
    const term d = h.deref(env_);
    state_ = h.is_unbound(d) ? State::known : State::given_up;
    end_ = d;
  }
  // The slot cell of `v` while the end is known and `env` is the list it
  // ends.
  std::optional<term> known_slot(Heap& h, PRef v, binding_list env) {
    if (state_ == State::unknown) start(h);
    if (state_ != State::known || env != env_ || v.cells.at == 0 || !v.p->interned()) return std::nullopt;
    return Heap::slot_cell(v.cells, v.node().first);
  }
  // An entry added another way since binds the end.
  bool end_open(const Heap& h) const { return h.deref(end_) == end_ && h.is_unbound(end_); }
  term append(Heap& h, PRef v, term slot, term value) {
    const term cell = h.append_entry(end_, v.node().v.s, value);
    h.set_slot(slot, cell);
    end_ = Heap::end_after_entry(cell);
    return cell;
  }

  enum class State : std::uint8_t { unknown, known, given_up };
  binding_list env_;
  term end_{};
  State state_ = State::unknown;
};

// The compound node `s` as an engine compound c(Tag, Args), Args as
// Engine::to_engine_args makes them, its variables found through `fresh`,
// inside a match: one that fails may leave bindings, which the match
// undoes. Laid from its image, it leaves Heap::laid() and
// Engine::laid_goal() to the goal's arguments (so does
// lay_frame_compound).
std::optional<term> to_engine_compound(Engine& e, PRef s, binding_list env, FreshEnd& fresh);
// to_engine_compound of a compound of a frame laid from its image, which
// reads no binding list: the laying of a head's compound that an unbound
// part of the goal meets in a clause trial. term{} where it lays nothing
// (no image made, too deep), to_engine_compound's case,
// before it counts or checks anything. Its break ticks are the compound's
// own and those of its nodes, as the unifier's compound rule and
// to_engine_compound count them together. The stack is not checked: the
// laying recurses into nothing, and the walk of a call's arguments in
// place that asks for it checks the stack where it recurses.
// REQUIRES: `s.cells` is a frame, and the host has no declared values,
// as the walk of a call's arguments in place, its caller, requires.
term lay_frame_compound(Engine& e, PRef s);
// Engine::to_engine of `s`, `depth` levels down its term, inside a match.
std::optional<term> to_engine(Engine& e, PRef s, binding_list env, int depth);

// Undoes to the mark it took unless the attempt succeeded: the guard of
// every alternative that may fail after binding (and of an error that
// passes through it).
class Attempt {
 public:
  explicit Attempt(Heap& h) : h_(h), m_(h.mark()) {}
  ~Attempt() {
    if (!done_) h_.undo(m_);
  }
  Attempt(const Attempt&) = delete;
  Attempt& operator=(const Attempt&) = delete;
  // Keeps the bindings when `ok`, else undoes them now; gives `ok`.
  bool result(bool ok) {
    if (!ok) h_.undo(m_);
    done_ = true;
    return ok;
  }

 private:
  Heap& h_;
  Heap::Mark m_;
  bool done_ = false;
};

}  // namespace velmor::kb::detail
