// Matching an engine term against a compiled stored term under a binding
// list, with the rules of the dialogue language: the anonymous variable,
// declared variables, labelled phrases, word lists and noun-phrase
// semantics, tense-aware verbs, absent parts, integers against reals, is-a
// between words, negated parts, conditions and one-word determiners.
//
// The rules are tried in their fixed order, one named step each. A step
// either decides (the match holds or fails, no later step is tried) or
// does not apply, and the next one is tried; each gives at most one
// answer, and one that fails leaves nothing bound.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "grammar/semantic_tests.h"
#include "grammar/word_tests.h"
#include "knowledge_base/engine.h"
#include "knowledge_base/engine_impl.h"
#include "platform_layer/core/text_case.h"

namespace velmor::kb {

// A walk of an argument of goal arguments laid from an image against a
// head's node (Unifier::laid_walk_kept), kept under the image's number and
// the argument's place in the laying: the head's node, its level, whether
// the head's cells are a frame and whether the match takes a fact's
// compounds up whole (which decide what the walk leaves), what it found
// (it is kept only where it found the two the same), the parts it left
// (a part met outside the holes by its cell's place in the laying, and
// whether that cell was unbound), its holes' visits, and the nodes of the
// head it read, those below the holes apart, and the images of the head's
// pattern then: a pattern keeps its images while its nodes stay as they
// are, and the images kept here keep their place taken, so that a head of
// the same images holds the same nodes.
struct Engine::LaidWalks {
  struct Visit {
    std::uint32_t cell, at;
    int depth;
    // The walk's state before the visit and after it.
    std::uint32_t ticks, after_ticks, left, after_left;
    bool forget, after_forget, may_fail, after_may_fail, in_phrase;
  };
  struct Walk {
    std::uint64_t serial = 0;
    std::uint32_t goal = 0, head = 0;
    int depth = 0;
    bool frame = false, compounds = false, forget = false, may_fail = false;
    std::uint32_t ticks = 0;
    int deepest = -1;
    std::uint32_t left = 0, unbound = 0, visits = 0;
    std::array<KeptPart, 4> parts;
    std::array<Visit, kLaidHoles> visit;
    KeptWalk nodes;
    std::shared_ptr<CellImages> head_images;
  };
  // Each image's walks in a row of their own, the images numbered one
  // after another taking the rows in turn, and the arguments of a laying
  // (each item of the list a pair of cells) their places in it.
  static constexpr std::size_t kImages = 16, kArguments = 4;
  std::array<Walk, kImages * kArguments> walks;
};

namespace {

using detail::Attempt;
using detail::need_text;
using lexicon::PartKind;

// What a step says: decided (true or false), or nullopt when it does not
// apply and the next step is tried.
using Outcome = std::optional<bool>;

// A call's `misses` (Engine::unify_args): the bit of each of the goal's
// first kArgBits arguments that a head did not hold; above them the bit of
// each that the call's first fact held only by the walk that leaves the
// goal's open parts (as_stored<true>), by which its later heads are walked;
// kWalksKept once a walk of the call's is kept (Engine::kept_walks), and
// kFactTried once a fact's head was tried.
constexpr std::uint32_t kArgBits = 15;
constexpr std::uint32_t kWalksKept = std::uint32_t{1} << 30;
constexpr std::uint32_t kFactTried = std::uint32_t{1} << 31;

// An Outcome as one byte (kFails, 1 where it holds, kUndecided), for a
// caller that merges several ways to it.
constexpr std::uint8_t kFails = 0, kUndecided = 2;
[[gnu::always_inline]] inline std::uint8_t as_byte(std::optional<bool> r) { return r ? *r : kUndecided; }

// The marks of a compound node that a phrase rule meets.
constexpr std::uint8_t kPhraseRules = kWordList | kNounPhrase | kLabelled | kLabelled2 | kSubClause;

// The engine and its heap, with the steps of a match that read nothing
// else: the cases the walk of a call's arguments read in place decides
// itself (CallInPlace), which makes a match only for an element that
// falls to the general steps.
class CellSteps {
 public:
  explicit CellSteps(Engine& e) : e_(e), h_(e.heap()) {}

 protected:
  // Whether the engine term read as `x` is a compound of the tag of the
  // head's compound node `n` of pattern `p`. The tag met is most often
  // the head's own text, which needs no read of whether the pattern is
  // interned.
  [[gnu::always_inline]] bool tag_met(const Heap::Look& x, const Pattern& p, const PNode& n) {
    if (!x.is_form(Form::c)) return false;
    const Heap::Look tag = h_.look(x.field(0));
    return tag.kind == CellKind::text && (h_.found_text_equals(tag.at, n.v.s) ||
                                          (!p.interned() && h_.found_text_equals(tag.at, n.v.s, false)));
  }
  // The children of a node of pattern `p` under the frame `cells` (lying
  // from place `first` on) from `k` on that
  // are variables of its frame whose slots are unbound, met in the engine
  // list `cur` as in_place() meets them, up to a child that is none, a
  // list cell that is no pair, a labelled phrase, which the steps meet, or
  // a slot bound already, which a unification meets: `k` and `cur` are
  // left there, for the general walk. As none of them fails, and the run
  // calls nothing but the break check, it keeps its state in fewer
  // registers.
  // REQUIRES: `cells` is a frame.
  [[gnu::always_inline]] void frame_variables(term& cur, const Pattern& p, term cells, std::uint32_t first,
                                              std::uint32_t n, std::uint32_t& k) {
    // The children left counted down, `k` worked out from them where the
    // run ends: one register fewer.
    const PNode* c = p.nodes() + first + k;
    std::uint32_t left = n - k;
    // The heap and the engine read once for the run, kept in registers:
    // the match's own members are read again after every call the run
    // may make (the break check's).
    Heap& h = h_;
    Engine& e = e_;
    for (; left > 0; --left, ++c) {
      if (!named_variable(*c)) break;
      const Heap::Look d = h.look(cur);
      if (d.kind != CellKind::pair) break;
      // frame_met() of the item, its slot read before the break check.
      const Heap::Look x = h.look(d.head());
      if (x.is_form(Form::f)) break;
      const Heap::Look slot = h.look(Heap::frame_value(cells, c->first));
      if (slot.kind != CellKind::unbound) break;
      e.check_break_now_and_then();
      take_slot(h, slot.at, x.at, x.kind != CellKind::unbound);
      cur = d.tail();
    }
    k = n - left;
  }
  // The end `cur` of an engine list whose items are met: an unbound end
  // takes the empty list.
  [[gnu::always_inline]] bool list_end(term cur) {
    const Heap::Look end = h_.look(cur);
    if (end.kind == CellKind::unbound) {
      h_.bind(end.at, h_.nil());
      return true;
    }
    return end.kind == CellKind::nil;
  }
  // A case plain() decides: a stored atom or integer against an unbound
  // term or one of its own form, most elements of a stored head (the
  // absent parts of its phrases) and of a call's arguments, which the walk
  // of a list decides in place.
  // `n` is the stored node, of pattern `p`, read already.
  Outcome atom_or_integer(const Heap::Look& x, const Pattern& p, const PNode& n);
  // A case plain() decides: a stored text s(Text) against an unbound
  // term, which takes it whole, or an engine s(Text) of the same text:
  // the names of facts that a call's arguments meet.
  // `n` is the stored node, of pattern `p`, read already.
  Outcome stored_text(const Heap::Look& x, const Pattern& p, const PNode& n);
  // The unbound term `d` (the last cell of its link chain) takes a form
  // `f` of one field, which `write` writes given its place: laid in a cell
  // of its own and taken as bind_found(d, make(f, {value})) would leave
  // `d`, without the value's cell made apart first and copied.
  template <class Write>
  [[gnu::always_inline]] void take_value(term d, Form f, Write write) {
    const term c = h_.fresh();
    write(HeapWrites(h_).form(c.at, f));
    h_.bind_value(d, c);
  }
  // The text `v` of pattern `p` written into the new cell `at`, as
  // e_.text_cell makes it.
  [[gnu::always_inline]] void lay_text(std::uint32_t at, const Pattern& p, const std::string* v) {
    if (p.interned()) {
      HeapWrites(h_).symbol(at, v);
    } else {
      h_.fill(term{at}, e_.text_cell(p, v));
    }
  }
  // take_value of a form whose field is the text of the node `n` of
  // pattern `p`.
  [[gnu::always_inline]] void take_text(term d, Form f, const Pattern& p, const PNode& n) {
    take_value(d, f, [&](std::uint32_t field) { lay_text(field, p, n.v.s); });
  }
  // in_place() of the variable of slot `k` of the frame `cells` against the
  // engine term `t`: false for a labelled phrase, which the steps meet;
  // else the match, once its break check is made, in `matched`.
  [[gnu::always_inline]] bool frame_met(term t, term cells, std::uint32_t k, bool& matched) {
    const Heap::Look x = h_.look(t);
    if (x.is_form(Form::f)) return false;
    e_.check_break_now_and_then();
    matched = frame_slot(x.at, cells, k, x.kind != CellKind::unbound);
    return true;
  }
  // frame_variable of slot `k` of the frame `cells`; `bound`: `d` is
  // known to hold a value, which an unbound slot takes without asking.
  [[gnu::always_inline]] bool frame_slot(term d, term cells, std::uint32_t k, bool bound = false) {
    // Its value read once: a bound value is unified, an unbound one bound.
    const Heap::Look cell = h_.look(Heap::frame_value(cells, k));
    if (cell.kind == CellKind::unbound) {
      take_slot(h_, cell.at, d, bound);
      return true;
    }
    return h_.unify(cell.at, d);
  }
  // The unbound slot `slot` (the last cell of its link chain) takes `d`,
  // the last cell of its own; `bound`: `d` is known to hold a value. The
  // heap is given, so that a run that holds it in a register binds there.
  [[gnu::always_inline]] static void take_slot(Heap& h, term slot, term d, bool bound) {
    if (bound) {
      h.bind_value(slot, d);
    } else {
      h.bind_found(slot, d);
    }
  }

  Engine& e_;
  Heap& h_;
};

class Unifier : CellSteps {
 public:
  // A match under `env`; while it is the empty open list a clause trial
  // starts with, the variables met first are added without a walk.
  Unifier(Engine& e, binding_list env) : CellSteps(e), fresh_(env) {}
  // A clause trial's match, which notes in `misses` the goal's arguments
  // that as_stored() did not find (Engine::unify_args). A fact's is made
  // by the second, whose walks may be kept (fact_argument); with
  // `compounds`, the fact's compounds an unbound part of the goal takes up
  // whole and without fail (kArgsReadOff): its walk may leave those.
  Unifier(Engine& e, binding_list env, std::uint32_t* misses)
      : CellSteps(e),
        fresh_(env),
        misses_(misses),
        compounds_(false),
        trail_at_start_(h_.trail_height()),
        head_nodes_(HeadNodes::unknown) {}
  Unifier(Engine& e, binding_list env, std::uint32_t* misses, bool compounds)
      : CellSteps(e), fresh_(env), misses_(misses), compounds_(compounds), trail_at_start_(h_.trail_height()) {}

  bool term_(term t, PRef s, binding_list env, int depth);
  // term_ of one element of a list, whose match undoes as a whole when an
  // element fails: without an undo of its own. Inline, as a frame's
  // variable or compound is met in it without a call.
  [[gnu::always_inline]] bool element(term t, PRef s, binding_list env, int depth);
  // The engine list `ts` against the children of `s`, in order.
  bool list(terml ts, PRef s, binding_list env, int depth);
  // list without an undo of its own, for a caller that undoes whatever a
  // failure leaves bound: no mark is taken, so the cells made since the
  // caller's mark are bound without trail entries. `kAsStored`: `s` is a
  // clause's head, and an element that as_stored() decides is taken as
  // decided, without the steps, unless misses_ notes it; `kDefer`: the
  // head holds variables (as_stored).
  // `kFrom`: the children before `from` are met already, and `ts` is the
  // engine list's rest at that place. `kTop`: a clause trial's head match
  // at the arguments' own level, whose stack is checked as the walk of a
  // call's arguments in place leaves it (a head's walk checks it once it
  // knows how deep it went).
  template <bool kAsStored = false, bool kDefer = false, bool kFrom = false, bool kTop = false>
  bool list_unguarded(terml ts, PRef s, binding_list env, int depth, std::uint32_t from = 0);

 private:
  // The match of the engine term `t` against `s` at level `depth` as the
  // steps would make it, read on the two terms where they are the same:
  // `t` of the form of `s` node for node, with the same texts and numbers,
  // where `s` is an atom, an integer, a text, proper names, a word, a
  // compound with no phrase rule, or a word-list phrase of one element
  // (kOneWord), and its parts are such too, except, with kDefer, at the
  // parts that alternatives() would meet and the two terms cannot decide
  // (an unbound part of `t` against a value, a variable of `s`): those
  // alone are matched by alternatives(), in the order the steps meet them.
  // nullopt where it cannot tell (the steps then decide). The goal of a
  // clause trial is the same term at every trial of its candidates, and a
  // head most often holds its parts over again but for the goal's open
  // parts and its own variables. A fact's head is walked without kDefer
  // but where head_argument() says: its walk stays as short as it was
  // without them. With kDefer, `left` (if given) tells whether a decided
  // walk left a part.
  // With `keep`, a walk with kDefer is kept there (rule_head_argument).
  template <bool kDefer>
  [[gnu::always_inline]] Outcome as_stored(term t, PRef s, binding_list env, int depth, bool* left = nullptr,
                    Engine::KeptHead::Walk* keep = nullptr);
  // as_stored of the goal's argument whose bit in misses_ is `bit`. The
  // call's first fact is walked with kDefer, which decides as the walk
  // without it wherever it leaves no part, and marks the argument open
  // where it decides by leaving one; a later fact's head is walked with
  // kDefer at the arguments marked open alone: the goal is the same at
  // every trial of the call, its open parts too.
  template <bool kDefer>
  Outcome head_argument(term t, PRef s, binding_list env, int depth, std::uint32_t bit);
  // as_stored<false> of a fact's head, the goal's argument's bit `bit`:
  // found as the call's last walk of that argument found it where the
  // head holds the same nodes there, and the goal stands as it stood
  // then. The goal is the same at the start of every trial of the call,
  // and a match binds none of its cells without a trail entry; the walk
  // reads the goal and the head's nodes alone.
  Outcome fact_argument(term t, PRef s, int depth, std::uint32_t bit);
  // as_stored<true> of a fact's head at the goal's argument of bit `bit`
  // that the call's first fact left open: found as the call's last walk of
  // that argument found it where the head holds the nodes that walk read
  // (all of the argument's but those below the parts it left), and the
  // goal stands as it stood then; the parts it left are then matched
  // again. The facts of a predicate mostly differ in the parts an open
  // goal takes up alone.
  Outcome open_argument(term t, PRef s, binding_list env, int depth, std::uint32_t bit);
  // as_stored<true> of a rule head's argument, the goal's argument's bit
  // `bit`: found as the call's last walk of that argument found it where
  // the head holds the nodes of the head of that walk, and the goal stands
  // as it stood then; the parts it left are then matched again. The
  // match's bindings before the argument follow from the goal and the
  // head's nodes alone, as the walk itself does.
  Outcome rule_head_argument(term t, PRef s, binding_list env, int depth, std::uint32_t bit);
  // Whether the head of pattern `p` holds the kept head's nodes, once for
  // the match; else they are kept of it, and the walks kept of another
  // head dropped (false where its nodes are not kept).
  bool head_nodes_kept(const Pattern& p);
  // The call's walks are kept from here on: those kept before its first
  // are another call's.
  void claim_kept_walks();
  // A part left to alternatives() (FreshEnd::forget for `forget`).
  using Deferred = Engine::KeptPart;
  // The walk of as_stored, counting what the steps would: the break
  // checks (check_break_now_and_then), the deepest level whose nesting
  // they check, whether they give up the fresh end, and the parts left to
  // alternatives(). Inside a phrase rule, whose failure lets later rules
  // try, only a part whose match cannot fail is left, while the parts left
  // before it are such too (`may_fail` once one is not). The walk stays in
  // the pattern use it starts in (`p`, `cells`), so a node is passed on by
  // its place alone.
  struct StoredWalk {
    const Pattern* p;
    term cells;
    std::uint32_t ticks = 0;
    int deepest = -1;
  };
  struct DeferringWalk : StoredWalk {
    bool forget = false;
    bool in_phrase = false;
    bool may_fail = false;
    // A variable outside a frame left in a phrase: the binding list and
    // slots it was judged on are this match's, so the walk is not kept.
    bool own_env = false;
    binding_list env{};
    // The parts left (named as a kept walk names them, whose reader is
    // the same).
    std::uint32_t left = 0;
    std::array<Deferred, 4> parts;
  };
  template <bool kDefer>
  using Walk = std::conditional_t<kDefer, DeferringWalk, StoredWalk>;
  // A deferring walk of an argument of goal arguments laid from an image
  // (Engine::LaidGoal), noting where it meets a cell that a variable of
  // the image fills (a hole): the walk below it, the only part of the walk
  // that differs from one laying to another, is a walk of its own
  // (visit_hole). A walk that reads a hole any other way, or that leaves
  // a variable in a phrase (judged on the head's cells), is not kept
  // (`tainted`).
  using HoleVisit = Engine::LaidWalks::Visit;
  struct RecordingWalk : DeferringWalk {
    const Engine::LaidGoal* laid = nullptr;
    bool tainted = false;
    // The deepest level of the visits, apart from that of the rest.
    int holes_deepest = -1;
    std::uint32_t visits = 0;
    std::array<HoleVisit, Engine::kLaidHoles> visit;
    bool hole(term c) const {
      const std::uint32_t k = c.at - laid->at;
      for (std::uint32_t j = 0; j < laid->holes; ++j)
        if (laid->hole_cells[j] == k) return true;
      return false;
    }
    void read(term c) {
      if (hole(c)) tainted = true;
    }
  };
  template <bool kDefer, bool kRecord>
  using WalkOf = std::conditional_t<kRecord, RecordingWalk, Walk<kDefer>>;
  // What as_stored<true> decides of a walk that found `same`: the parts
  // it left matched in the order the steps meet them. `left` as there.
  // `Left`: the walk itself, or a walk kept (Engine::KeptHead::Walk),
  // read where it is kept rather than copied into a walk. Out of line,
  // which keeps the walk's callers as short as they are; hot, as the way
  // to it passes the cold laid_walk.
  template <class Left>
  [[gnu::noinline, gnu::hot]] Outcome walk_left(bool same, const Left& w, PRef s, binding_list env, bool* left);
  // Whether a walk that found `same` decides the match; the nesting checks
  // the steps would make are then made once. `W`: a walk, or a walk kept.
  template <class W>
  [[gnu::always_inline]] bool walk_decides(bool same, const W& w) {
    if (!same || w.deepest > facts::kMaxTermDepth) return false;
    if (w.deepest >= 0) e_.nesting().check(w.deepest);
    return true;
  }
  // The match a walk without kDefer that found `same` decides, its break
  // checks made; nullopt where it does not decide.
  [[gnu::always_inline]] Outcome walk_met(bool same, const StoredWalk& w) {
    if (!walk_decides(same, w)) return std::nullopt;
    e_.check_break_after(w.ticks);
    return true;
  }
  template <bool kDefer, bool kRecord = false>
  bool same_as_stored(term t, std::uint32_t at, int depth, WalkOf<kDefer, kRecord>& w);
  // same_as_stored<true> of an argument `t` of the goal arguments laid
  // last from an image, while no binding made since stood when the match
  // began (the laid cells hold what they were laid with; the match binds
  // none of an argument's cells but those its holes reach before it
  // meets the argument), where a walk kept of an earlier
  // laying of that image against a head of the same nodes is taken again,
  // its holes walked anew; else walked and kept. Apart from it, the plain
  // walk. Out of line and cold, which keeps the callers of as_stored as
  // they were. `w` holds the head's pattern and cells.
  [[gnu::noinline, gnu::cold]] bool laid_walk(term t, std::uint32_t at, int depth, DeferringWalk& w) {
    const Engine::LaidGoal& g = e_.laid_goal();
    const Heap::Laid& laid = h_.laid();
    if (g.image != laid.image || g.image == nullptr || g.at != laid.at || g.trail != trail_at_start_ ||
        t.at - laid.at >= laid.end - laid.at)
      return same_as_stored<true>(t, at, depth, w);
    return laid_walk_kept(t, PRef{w.p, at, w.cells}, depth, w);
  }
  [[gnu::noinline]] bool laid_walk_kept(term t, PRef s, int depth, DeferringWalk& w);
  // The walk below a hole met by a recording walk, a walk of its own.
  // Out of line, which keeps the flattened walks as they are.
  [[gnu::noinline]] bool visit_hole(term t, std::uint32_t at, int depth, RecordingWalk& w);
  // The walk `kept` taken again for the laying at `base`, into `w` (a walk
  // not begun): its holes walked anew, each from the state the walk meets
  // it in. nullopt where a hole's walk leaves the walk in another state
  // than it left the kept one, or a cell it left is bound now (it is then
  // walked anew, `w` written whole). Hot, as laid_walk, its caller's
  // caller, is cold only for the callers of as_stored.
  [[gnu::hot]] std::optional<bool> walk_again(const Engine::LaidWalks::Walk& kept, std::uint32_t base, DeferringWalk& w);
  // Leaves the engine part `d` (the last cell of its link chain) met at
  // the node `at` to alternatives(), where the walk may; false where not.
  [[gnu::noinline]] bool defer(term d, std::uint32_t at, int depth, DeferringWalk& w);
  // Inline in each walk, as flatten left it before a walk of holes came.
  [[gnu::always_inline]] inline bool same_part_as_stored(term p, PRef sp);
  // Whether the lookup of the variable `v` by name in `env` (emember_name)
  // would add its entry at the open end: no e entry of its name, an
  // unbound end.
  bool new_entry(binding_list env, PRef v);
  // Inline: every text of the walk is met here. The walk's patterns are
  // interned ones (unify_args walks no other).
  [[gnu::always_inline]] bool same_text(term cell, const std::string* v) {
    const Heap::Look x = h_.look(cell);
    return x.kind == CellKind::text && h_.found_text_equals(x.at, v);
  }
  bool alternatives(term t, PRef s, binding_list env, int depth);
  // element() once its nesting is checked.
  [[gnu::always_inline]] bool meet(term t, PRef s, binding_list env, int depth) {
    if (const Outcome r = in_place(t, s, s.node(), env, depth)) return *r;
    return alternatives(t, s, env, depth);
  }
  // alternatives() of `t` against `s` where `s` is a frame's variable or
  // a compound of no phrase rule, the nodes a clause trial meets most, for
  // a walk that meets them in place without the call; nullopt for any
  // other node, and for a frame's variable against a labelled phrase,
  // which the steps meet. Without `kCompound`, a compound too is left to
  // alternatives() (a head's walk, as_stored, meets most of them first).
  template <bool kCompound = true>
  [[gnu::always_inline]] Outcome in_place(term t, PRef s, const PNode& n, binding_list env, int depth) {
    if (n.kind == PKind::v) {
      bool matched = false;
      if (n.sub == 1 || !Heap::is_frame(s.cells) || !frame_met(t, s.cells, n.first, matched)) return std::nullopt;
      return matched;
    }
    if (!kCompound || n.kind != PKind::c || (n.sub & kPhraseRules)) return std::nullopt;
    e_.check_break_now_and_then();
    return compound_rule(h_.look(t), s, n, env, depth);
  }
  // alternatives() of a compound of no phrase rule once its break check
  // is made: plain_compound(), else the steps.
  // `n` is the node of `s`, read already, as in those below.
  [[gnu::always_inline]] bool compound_rule(const Heap::Look& x, PRef s, const PNode& n, binding_list env,
                                            int depth) {
    return compound_or(x, s, n, env, depth, [&] { return steps(x.at, s, env, depth); });
  }
  // The steps in their order, for what plain() leaves undecided.
  bool steps(term d, PRef s, binding_list env, int depth);

  // The cases most matches meet, decided as the steps would decide them:
  // `x` is the engine term, read once.
  Outcome plain(const Heap::Look& x, PRef s, binding_list env, int depth);
  // Of those, a compound of no phrase rule: the compound rule, which an
  // unbound term takes whole and an engine compound of its tag meets
  // argument by argument.
  [[gnu::always_inline]] Outcome plain_compound(const Heap::Look& x, PRef s, const PNode& n, binding_list env,
                                                int depth) {
    return compound_or(x, s, n, env, depth, [] { return Outcome{}; });
  }
  // plain_compound(), giving what `otherwise` gives where it does not
  // decide: a caller that goes on to the steps then gets a plain bool.
  template <class Otherwise>
  [[gnu::always_inline]] auto compound_or(const Heap::Look& x, PRef s, const PNode& n, binding_list env, int depth,
                                          Otherwise otherwise) -> decltype(otherwise()) {
    if (x.kind == CellKind::unbound) return take_compound(x.at, s, env);
    // Decided here: a failure goes back to the term or list around, which
    // undoes it.
    if (tag_met(x, *s.p, n)) return list_unguarded(x.field(1), s, env, depth + 1);
    return otherwise();
  }
  // take_value of the proper names `s`: p(Names), its closed list of texts
  // laid in the field, as the value rule's shape and its list of texts
  // leave an unbound term.
  [[gnu::noinline]] void take_names(term d, PRef s) {
    take_value(d, Form::p, [&](std::uint32_t field) {
      const PNode& n = s.node();
      const std::uint32_t k = s.p->count(n);
      const PNode* const names = s.p->nodes() + n.first;
      const std::uint32_t items = HeapWrites(h_).list(field, k);
      for (std::uint32_t j = 0; j < k; ++j) lay_text(items + 2 * j, *s.p, names[j].v.s);
    });
  }

  // The steps, in the order they are tried.
  Outcome anonymous(PRef s);
  Outcome word_list_phrase(term d, PRef s, binding_list env, int depth);
  Outcome proper_names(term d, PRef s);
  Outcome labelled_phrase(term d, PRef s, binding_list env, int depth, bool stop_at_f);
  Outcome engine_labelled(term d, PRef s, binding_list env, int depth);
  Outcome stored_variable(term d, PRef s, binding_list env, int depth);
  Outcome condition(term d, PRef s, binding_list env, int depth);
  Outcome expression_or_call(term d, PRef s, binding_list env, int depth);
  Outcome word(term d, PRef s);
  Outcome absent_part(term d);
  Outcome value(term d, PRef s, binding_list env, int depth);
  Outcome is_a_words(term d, PRef s);
  Outcome chain_or_negation(term d, PRef s, binding_list env, int depth);
  Outcome empty_part(term d, PRef s);
  Outcome compound(term d, PRef s, binding_list env, int depth);
  bool take_compound(term d, PRef s, binding_list env);
  Outcome one_word_determiner(term d, PRef s, binding_list env, int depth);
  Outcome subordinate_clause(term d, PRef s, binding_list env, int depth);

  // One labelled phrase of `s` (the two-argument form or the other),
  // against the engine term `d`.
  Outcome labelled_form(term d, PRef s, PRef phrase, binding_list env, int depth);

  // The value rule: a value cell against a stored value (an unbound cell
  // takes it; a bound one must equal it, of the same kind).
  bool text_cell(term cell, const Pattern& p, const std::string* v);
  bool int_cell(term cell, std::int64_t v);
  bool real_cell(term cell, double v);
  // The shape rule: an unbound engine term takes the form `f` with fresh
  // fields; true when the term has (now) that form.
  bool shape(term t, Form f) {
    const Heap::Look x = h_.look(t);
    if (x.kind == CellKind::unbound) {
      h_.bind(x.at, h_.make_fresh(f));
      return true;
    }
    return x.is_form(f);
  }
  // A variable of a frame, which only a clause trial without declared
  // values takes (trial_cells): the stored variable rule without its
  // lookups, the slot being the variable's cell. `d` is the last cell of
  // its link chain.
  [[gnu::always_inline]] bool frame_variable(term d, PRef s) { return frame_slot(d, s.cells, s.node().first); }
  bool part(term p, PRef sp);
  bool numbers(term list, PRef s);
  bool texts(term list, PRef s);

  // A stored word list as the word-list rules see it: whether it is a
  // counted chain ml(Flag, Chain), its flag and its chain.
  struct StoredList {
    bool counted = false;
    std::int64_t or_flag = 0;
    PRef chain{};
  };
  static StoredList stored_list(PRef s) {
    if (s.node().kind != PKind::ml) return {};
    return {true, s.node().v.i, s.child(0)};
  }
  bool llists(term t, const StoredList& s, binding_list env, int depth);
  // llists of `t` against the stored list `s` of a phrase marked kOneWord
  // where `t` too is one element after an and-type link: the match of the
  // two elements, without the walks of the chains; nullopt for any other
  // engine list.
  Outcome one_against_one(term t, PRef s, binding_list env, int depth);
  // Whether `t` is a counted chain of one bound element after an and-type
  // link, its flag bound, and `s` a counted chain whose first link is
  // and-type: llists then tries the element against the stored first
  // element before any other, under the same bindings as a match of the
  // two chains link by link would.
  bool one_element_against_first(term t, PRef s);
  // The same of the chain `chain` of an engine list, from any of its links.
  bool llist_chain(term chain, const StoredList& s, binding_list env, int depth);
  bool term_llist(term t, const StoredList& s, binding_list env, int depth);
  bool is1_a(PRef s, term t, binding_list env, int depth);
  bool tense(term t, PRef s);
  std::optional<std::string> refstr_un(term t);
  bool is_a(std::string_view a, std::string_view b) { return e_.is_a(a, b); }

  friend class CallInPlace;

  detail::FreshEnd fresh_;
  // These three are set, and read, only by a match of a constructor with
  // misses (list_unguarded<true>): the other matches leave them unset,
  // which spares every call's match their stores.
  std::uint32_t* misses_;
  bool compounds_;
  // The trail's height when a clause trial's match began.
  std::uint32_t trail_at_start_;
  // Whether the head holds the kept head's nodes (head_nodes_kept), asked
  // once for the match; set, and read, only by a match of a constructor
  // with misses whose head has variables (rule_head_argument).
  enum class HeadNodes : std::uint8_t { unknown, kept, other };
  HeadNodes head_nodes_;
};

// The walk of a call's arguments read in place (Engine::unify_call_in_place):
// list_unguarded of the engine arguments of `goal`, a compound or call
// node whose arguments call_args_read_in_place admits, under `goal_env`,
// reading them where they stand: a variable is its cell, a goal's
// compound meets a head's compound of its tag node by node, and only a
// part that meets anything else is taken up (at `level` of the goal's
// engine arguments). The elements it decides itself read the engine, the
// heap and the cells alone; the match of the general steps, with its
// fresh end, is made at the first element that falls to them and kept
// for the rest of the walk, so that every head a call tries pays for it
// only there.
class CallInPlace : CellSteps {
 public:
  CallInPlace(Engine& e, binding_list env) : CellSteps(e), env_(env) {}
  // Inline where it is asked: every head a call tries meets it once.
  // `kTop`: the call's own arguments, two levels down, whose stack is
  // checked by the first walk below that can recurse (a clause trial's
  // proof deepens the stack only through such walks).
  template <bool kTop = false>
  [[gnu::always_inline]] bool list(PRef goal, binding_list goal_env, PRef s, int depth, int level);

 private:
  [[gnu::noinline]] bool element(PRef g, binding_list goal_env, PRef s, int depth, int level);
  // The node `n` of pattern `p` under `cells`, its place worked out from
  // where it lies: only a laying or a step asks for it, which the walk
  // meets the nodes by rather than by their places.
  static PRef head(const Pattern& p, const PNode& n, term cells) {
    return PRef{&p, static_cast<std::uint32_t>(&n - p.nodes()), cells};
  }
  // The compound rule of the head's compound node `n` of no phrase rule
  // (of pattern `p`, under `cells`) against the goal's part read as `x`,
  // its break check made: an engine compound of its tag meets it argument
  // by argument, an unbound part takes it up, and anything else goes to
  // the steps. The walk lays a head's compound into an unbound part
  // before it comes here: an engine compound is asked for first.
  [[gnu::always_inline]] bool compound(const Heap::Look& x, const Pattern& p, const PNode& n, term cells,
                                       int depth) {
    if (tag_met(x, p, n)) return args(x.field(1), p, n, cells, depth + 1);
    if (x.kind == CellKind::unbound) return match().take_compound(x.at, head(p, n, cells), env_);
    return match().steps(x.at, head(p, n, cells), env_, depth);
  }
  // list_unguarded of the engine arguments `list` of a compound against
  // the children of the node `n` (as compound()): a first run of variables
  // of a frame whose slots are unbound, the most of a clause's head (a
  // list's [H|T]), is met without the call.
  [[gnu::always_inline]] bool args(term list, const Pattern& p, const PNode& n, term cells, int depth) {
    std::uint32_t k = 0;
    if (Heap::is_frame(cells)) {
      const std::uint32_t count = p.count(n);
      // Only the term bound: inline in list(), the only caller, this runs
      // on the stack frame whose use list() checked.
      if (count > 0 && depth + 1 > facts::kMaxTermDepth) [[unlikely]]
        detail::term_too_deep();
      frame_variables(list, p, cells, n.first, count, k);
      if (k == count) return list_end(list);
    }
    return match().list_unguarded<false, false, true>(list, head(p, n, cells), env_, depth, k);
  }
  // The match of the general steps, made at the first element that falls
  // to them and kept for the walk's later ones: its fresh end goes on
  // where the earlier steps left it.
  [[gnu::noinline, gnu::cold]] Unifier& match() {
    if (!match_) match_.emplace(e_, env_);
    return *match_;
  }

  binding_list env_;
  std::optional<Unifier> match_;
};

// A stored term's text for the is-a test: s, a noun's or pronoun's base, a
// proper name as written (the names in the order written, stored last
// first, each with its first letter in upper case, joined by blanks).
std::optional<std::string> str_un(PRef s) {
  const PNode& n = s.node();
  if (n.kind == PKind::s) return *n.v.s;
  if (n.kind == PKind::w) {
    const auto kind = static_cast<PartKind>(s.child(2).node().sub);
    if (kind == PartKind::n || kind == PartKind::pro) return *s.child(1).node().v.s;
    return std::nullopt;
  }
  if (n.kind == PKind::p) return detail::written_name(*s.p, n);
  return std::nullopt;
}

bool Unifier::term_(term t, PRef s, binding_list env, int depth) {
  e_.nesting().check(depth);
  Attempt attempt(h_);
  return attempt.result(alternatives(t, s, env, depth));
}

inline bool Unifier::element(term t, PRef s, binding_list env, int depth) {
  e_.nesting().check(depth);
  return meet(t, s, env, depth);
}

bool Unifier::list(terml ts, PRef s, binding_list env, int depth) {
  Attempt attempt(h_);
  return attempt.result(list_unguarded(ts, s, env, depth));
}

template <bool kAsStored, bool kDefer, bool kFrom, bool kTop>
bool Unifier::list_unguarded(terml ts, PRef s, binding_list env, int depth, std::uint32_t from) {
  term cur = ts;
  const std::uint32_t n = s.count();
  // The children, read where they lie: a match leaves the pattern as it is.
  const std::uint32_t first = s.node().first;
  const PNode* const children = s.p->nodes() + first;
  // The elements all lie one level down: their nesting is checked once.
  if (!kTop && n > 0) e_.nesting().check(depth + 1);
  const bool frame = Heap::is_frame(s.cells);
  for (std::uint32_t k = kFrom ? from : 0; k < n; ++k) {
    Heap::Look d = h_.look(cur);
    if (d.kind == CellKind::unbound) {
      h_.bind(d.at, h_.pair(h_.fresh(), h_.fresh()));
      d = h_.look(d.at);
    }
    if (d.kind != CellKind::pair) return false;
    cur = d.tail();
    const PKind kind = children[k].kind;
    if (!kAsStored && frame && named_variable(children[k])) {
      // A variable of a frame, as in_place() meets it.
      bool matched = false;
      if (frame_met(d.head(), s.cells, children[k].first, matched)) {
        if (!matched) return false;
        continue;
      }
    }
    const PRef sk{s.p, first + k, s.cells};
    if (kind == PKind::a || kind == PKind::i) {
      const Heap::Look x = h_.look(d.head());
      if (x.kind == CellKind::unbound || x.is_form(kind == PKind::a ? Form::a : Form::i)) {
        // alternatives() of the element, in place.
        e_.check_break_now_and_then();
        if constexpr (kAsStored) {
          const Outcome r = atom_or_integer(x, *s.p, children[k]);
          if (!(r ? *r : steps(x.at, sk, env, depth + 1))) return false;
        } else {
          // Its three answers read as one byte, as head_argument()'s are,
          // which the ways to them give in a register. (In the walk of a
          // clause's head, a larger function, the optional costs less.)
          const std::uint8_t r = as_byte(atom_or_integer(x, *s.p, children[k]));
          if (r == kUndecided ? !steps(x.at, sk, env, depth + 1) : r == kFails) return false;
        }
        continue;
      }
    }
    if constexpr (kAsStored) {
      const std::uint32_t bit = k < kArgBits ? std::uint32_t{1} << k : 0;
      if (bit & ~*misses_) {
        // Its three answers read as one byte, which the ways to them give
        // in a register rather than through memory.
        const std::uint8_t r = as_byte(head_argument<kDefer>(d.head(), sk, env, depth + 1, bit));
        if (r != kUndecided) {
          if (r == kFails) return false;
          continue;
        }
        *misses_ |= bit;
      }
      if (const Outcome r = in_place<false>(d.head(), sk, children[k], env, depth + 1)) {
        if (!*r) return false;
        continue;
      }
    } else if (kind == PKind::c && !(children[k].sub & kPhraseRules)) {
      // in_place() of a compound; of a frame's variable it is met above.
      e_.check_break_now_and_then();
      if (!compound_rule(h_.look(d.head()), sk, children[k], env, depth + 1)) return false;
      continue;
    }
    if (!alternatives(d.head(), sk, env, depth + 1)) return false;
  }
  return list_end(cur);
}

template <bool kTop>
inline bool CallInPlace::list(PRef goal, binding_list goal_env, PRef s, int depth, int level) {
  // As the engine list is walked: the items both have, then its end.
  const PNode& gl = goal.node();
  const PNode& sl = s.node();
  const std::uint32_t n = goal.p->count(gl), k = s.p->count(sl), both = std::min(n, k);
  // The items all lie one level down: their nesting is checked once.
  if (!kTop && both > 0) e_.nesting().check(depth + 1);
  // The items, read where they lie: a variable of the goal's frame is its
  // cell, and one met by a variable of the head's frame binds it there.
  const PNode* const items = goal.p->nodes() + gl.first;
  const PNode* const heads = s.p->nodes() + sl.first;
  const bool frame = Heap::is_frame(s.cells);
  for (std::uint32_t j = 0; j < both; ++j) {
    const PNode& gn = items[j];
    const PNode& sn = heads[j];
    if (named_variable(gn)) {
      // meet() of the variable's cell, its two common cases met first.
      const term cell = Heap::frame_value(goal.cells, gn.first);
      bool matched = false;
      if (named_variable(sn)) {
        if (frame && frame_met(cell, s.cells, sn.first, matched)) {
          if (!matched) return false;
          continue;
        }
      } else if (sn.kind == PKind::c && !(sn.sub & kPhraseRules)) {
        Heap::Look x = h_.look(cell);
        // An unbound cell takes a head's compound of a frame laid from its
        // image, most calls of a recursive rule, without the call of
        // take_compound: the laying counts the compound's own break tick
        // with its nodes'. Where it lays nothing, the cell is read again
        // rather than its reading kept across the call. The cell's kind is
        // asked first: a bound one, most often a list, needs no more.
        if (x.kind == CellKind::unbound && frame) {
          if (const term laid = detail::lay_frame_compound(e_, head(*s.p, sn, s.cells)); laid.at != 0) {
            h_.bind_value(x.at, laid);
            continue;
          }
          x = h_.look(x.at);
        }
        e_.check_break_now_and_then();
        if (!compound(x, *s.p, sn, s.cells, depth + 1)) return false;
        continue;
      }
      if (sn.kind == PKind::s || sn.kind == PKind::a || sn.kind == PKind::i) {
        // A stored text, atom or integer, the arguments of most facts:
        // alternatives() of it in place, as the walk of a list meets an
        // atom or integer.
        e_.check_break_now_and_then();
        const Heap::Look x = h_.look(cell);
        const std::uint8_t r = as_byte(sn.kind == PKind::s ? stored_text(x, *s.p, sn) : atom_or_integer(x, *s.p, sn));
        if (r == kUndecided ? !match().steps(x.at, head(*s.p, sn, s.cells), env_, depth + 1) : r == kFails)
          return false;
        continue;
      }
      if (!match().alternatives(cell, head(*s.p, sn, s.cells), env_, depth + 1)) return false;
    } else if (!element(head(*goal.p, gn, goal.cells), goal_env, head(*s.p, sn, s.cells), depth + 1, level)) {
      return false;
    }
  }
  return n == k;
}

bool CallInPlace::element(PRef g, binding_list goal_env, PRef s, int depth, int level) {
  const PNode& gn = g.node();
  if (gn.kind == PKind::v) {
    const term cell = gn.sub == 1 ? h_.fresh() : *recorded_cell(h_, g);
    return match().meet(cell, s, env_, depth);
  }
  const PNode& sn = s.node();
  // The goal's tag, interned, against the head's as text_cell compares them.
  const auto same_tag = [&] { return gn.v.s == sn.v.s || (!s.p->interned() && *gn.v.s == *sn.v.s); };
  if (gn.kind == PKind::c && sn.kind == PKind::c && !(sn.sub & kPhraseRules) && same_tag()) {
    // What element() and plain() do with the goal's compound once taken up.
    e_.check_break_now_and_then();
    return list(g, goal_env, s, depth + 1, level + 1);
  }
  const auto t = detail::to_engine(e_, g, goal_env, level);
  return t && match().element(*t, s, env_, depth);
}

template <bool kDefer>
inline Outcome Unifier::as_stored(term t, PRef s, binding_list env, int depth, bool* left, Engine::KeptHead::Walk* keep) {
  Walk<kDefer> w;
  w.p = s.p;
  w.cells = s.cells;
  if constexpr (kDefer) w.env = env;
  bool same;
  if constexpr (kDefer) {
    same = laid_walk(t, s.at, depth, w);
  } else {
    same = same_as_stored<kDefer>(t, s.at, depth, w);
  }
  if constexpr (!kDefer) {
    return walk_met(same, w);
  } else {
    if (keep) {
      claim_kept_walks();
      // Its parts past those left are read by no one: not copied.
      keep->misses = w.own_env ? nullptr : misses_;
      keep->trail = trail_at_start_;
      keep->goal = t.at;
      keep->depth = depth;
      keep->frame = Heap::is_frame(s.cells);
      keep->same = same;
      keep->forget = w.forget;
      keep->ticks = w.ticks;
      keep->deepest = w.deepest;
      keep->left = w.left;
      std::copy_n(w.parts.begin(), w.left, keep->parts.begin());
    }
    return walk_left(same, w, s, env, left);
  }
}

template <class Left>
Outcome Unifier::walk_left(bool same, const Left& w, PRef s, binding_list env, bool* left) {
  // The break checks of the steps and the parts left, in the order the
  // steps meet them. A part that fails ends the match there, as it ends
  // the steps' walk.
  if (!walk_decides(same, w)) return std::nullopt;
  if (left) *left = w.left > 0;
  std::uint32_t ticked = 0;
  for (std::uint32_t k = 0; k < w.left; ++k) {
    const Deferred& d = w.parts[k];
    e_.check_break_after(d.ticks - ticked);
    ticked = d.ticks;
    if (d.forget) fresh_.forget();
    if (!alternatives(term{d.t}, PRef{s.p, d.at, s.cells}, env, d.depth)) return false;
  }
  e_.check_break_after(w.ticks - ticked);
  if (w.forget) fresh_.forget();
  return true;
}

template <bool kDefer>
Outcome Unifier::head_argument(term t, PRef s, binding_list env, int depth, std::uint32_t bit) {
  if constexpr (kDefer) {
    return rule_head_argument(t, s, env, depth, bit);
  } else {
    const std::uint32_t open = bit << kArgBits;
    if (*misses_ & open) return open_argument(t, s, env, depth, bit);
    if ((*misses_ & kFactTried) || !compounds_) return fact_argument(t, s, depth, bit);
    bool left = false;
    const Outcome r = as_stored<true>(t, s, env, depth, &left);
    if (r && left) *misses_ |= open;
    return r;
  }
}

// The places of the nodes of the subtree of node `at`, each before its
// children and these in their order, given to `visit` until it declines
// one; false then, and for a subtree deeper than kKeptLevels or with a
// node of more children than its count holds. The children of a node for
// which `below` is false are passed over.
constexpr std::size_t kKeptLevels = 32, kKeptNodes = 256;
template <class Visit, class Below>
bool each_node(const Pattern& p, std::uint32_t at, Visit visit, Below below) {
  // The siblings still to visit of each level above.
  std::array<std::pair<std::uint32_t, std::uint32_t>, kKeptLevels> above;
  std::size_t levels = 0;
  std::uint32_t next = at, end = at + 1;
  for (;;) {
    if (next == end) {
      if (levels == 0) return true;
      std::tie(next, end) = above[--levels];
      continue;
    }
    const PNode& n = p.node(next);
    if (n.count == kWide || !visit(next)) return false;
    ++next;
    if (n.count == 0 || !below(next - 1)) continue;
    if (next != end) {
      if (levels == above.size()) return false;
      above[levels++] = {next, end};
    }
    next = n.first;
    end = n.first + n.count;
  }
}

// The nodes of the subtree of `at` kept in `kept`, by their places in
// runs, first to last; false (and `kept` holding no runs) for a subtree
// each_node does not give whole or of more than kKeptNodes nodes.
// Without the nodes below those of `left` (`count` parts), with them.
template <class Left = Engine::KeptPart>
[[gnu::noinline]] bool keep_nodes(const Pattern& p, std::uint32_t at, Engine::KeptWalk& kept,
                                  const Left* left = nullptr, std::uint32_t count = 0) {
  auto& runs = kept.runs;
  runs.clear();
  kept.nodes.clear();
  const auto visit = [&](std::uint32_t k) {
    runs.emplace_back(k, 1);
    return runs.size() <= kKeptNodes;
  };
  const auto below = [&](std::uint32_t k) {
    for (std::uint32_t j = 0; j < count; ++j)
      if (left[j].at == k) return false;
    return true;
  };
  if (!each_node(p, at, visit, below)) {
    runs.clear();
    return false;
  }
  std::sort(runs.begin(), runs.end());
  std::size_t n = 0;
  for (const auto& [k, one] : runs) {
    if (n > 0 && runs[n - 1].first + runs[n - 1].second == k) {
      ++runs[n - 1].second;
    } else {
      runs[n++] = {k, one};
    }
    kept.nodes.push_back(p.node(k));
  }
  runs.resize(n);
  return true;
}

// Whether the nodes `a` and `b` hold the same bytes.
[[gnu::always_inline]] inline bool same_bytes(const PNode& a, const PNode& b) {
  static_assert(sizeof(PNode) == 2 * sizeof(std::uint64_t));
  std::uint64_t x[2], y[2];
  std::memcpy(x, &a, sizeof x);
  std::memcpy(y, &b, sizeof y);
  return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
}

// Whether `p` holds the nodes `kept` holds, at their places: then it holds
// the same subtree, as the children of each of its nodes are among them.
bool same_nodes(const Pattern& p, const Engine::KeptWalk& kept) {
  const PNode* held = kept.nodes.data();
  for (const auto& [first, count] : kept.runs) {
    if (first + count > p.size()) return false;
    // A run compared as the bytes it is: a node has no padding. A run of
    // one node, the most common (a compound's own node above its
    // children), in line.
    if (count == 1 ? !same_bytes(p.nodes()[first], *held)
                   : std::memcmp(p.nodes() + first, held, count * sizeof(PNode)) != 0)
      return false;
    held += count;
  }
  return true;
}

Outcome Unifier::fact_argument(term t, PRef s, int depth, std::uint32_t bit) {
  StoredWalk w{s.p, s.cells};
  const auto k = static_cast<std::size_t>(std::countr_zero(bit));
  // A binding since the match began may have changed the goal's argument.
  if (k >= Engine::kKeptWalks || h_.trail_height() != trail_at_start_)
    return walk_met(same_as_stored<false>(t, s.at, depth, w), w);
  auto& walks = e_.kept_walks();
  Engine::KeptWalk& kept = walks[k];
  // The trail as high as when the walk was kept, and no lower since (the
  // call stands): the goal's cells hold what they held then, even where
  // the call's frame has moved and another call's walk was kept at its
  // new place.
  if (kept.misses == misses_ && (*misses_ & kWalksKept) && kept.trail == trail_at_start_ && kept.goal == t.at &&
      kept.head == s.at && kept.depth == depth && same_nodes(*s.p, kept)) {
    w.ticks = kept.ticks;
    w.deepest = kept.deepest;
    return walk_met(kept.same, w);
  }
  const bool same = same_as_stored<false>(t, s.at, depth, w);
  claim_kept_walks();
  const bool kept_all = keep_nodes(*s.p, s.at, kept);
  kept.misses = kept_all ? misses_ : nullptr;
  kept.trail = trail_at_start_;
  kept.goal = t.at;
  kept.head = s.at;
  kept.depth = depth;
  kept.same = same;
  kept.ticks = w.ticks;
  kept.deepest = w.deepest;
  return walk_met(same, w);
}

Outcome Unifier::open_argument(term t, PRef s, binding_list env, int depth, std::uint32_t bit) {
  const auto k = static_cast<std::size_t>(std::countr_zero(bit));
  // A binding since the match began may have changed the goal's argument;
  // a head whose compounds are not read off leaves other parts.
  if (k >= Engine::kKeptWalks || h_.trail_height() != trail_at_start_ || !compounds_)
    return as_stored<true>(t, s, env, depth);
  Engine::KeptWalk& nodes = e_.kept_walks()[k];
  Engine::KeptHead::Walk& kept = e_.kept_head().walks[k];
  // The trail as high as when the walk was kept, and no lower since: the
  // goal's cells hold what they held then (fact_argument). The head's
  // cells a frame as they were then, as the walk leaves a variable in a
  // phrase only in a frame (defer).
  if (nodes.misses == misses_ && kept.misses == misses_ && (*misses_ & kWalksKept) &&
      nodes.trail == trail_at_start_ && kept.trail == trail_at_start_ && nodes.goal == t.at && kept.goal == t.at &&
      nodes.head == s.at && nodes.depth == depth && kept.depth == depth && kept.frame == Heap::is_frame(s.cells) &&
      same_nodes(*s.p, nodes))
    return walk_left(kept.same, kept, s, env, nullptr);
  // The walk is kept where a rule head's are: no rule head takes it, as
  // none holds the kept head's nodes now. A walk that decides nothing
  // sends the argument to the rules from here on: its nodes are not kept.
  e_.kept_head().nodes.clear();
  e_.kept_head().images = {};
  nodes.misses = nullptr;
  const Outcome r = as_stored<true>(t, s, env, depth, nullptr, &kept);
  if (kept.same && keep_nodes(*s.p, s.at, nodes, kept.parts.data(), kept.left)) nodes.misses = misses_;
  nodes.trail = trail_at_start_;
  nodes.goal = t.at;
  nodes.head = s.at;
  nodes.depth = depth;
  return r;
}

bool Unifier::visit_hole(term t, std::uint32_t at, int depth, RecordingWalk& w) {
  if (w.visits == w.visit.size()) {
    w.tainted = true;
    return same_as_stored<true>(t, at, depth, w);
  }
  HoleVisit& v = w.visit[w.visits++];
  v = HoleVisit{t.at - w.laid->at, at, depth, w.ticks, 0, w.left, 0, w.forget, false, w.may_fail, false, w.in_phrase};
  DeferringWalk below = w;
  below.deepest = -1;
  const bool same = same_as_stored<true>(t, at, depth, below);
  w.holes_deepest = std::max(w.holes_deepest, below.deepest);
  const int deepest = w.deepest;
  static_cast<DeferringWalk&>(w) = below;
  w.deepest = deepest;
  v.after_ticks = w.ticks;
  v.after_left = w.left;
  v.after_forget = w.forget;
  v.after_may_fail = w.may_fail;
  return same;
}

std::optional<bool> Unifier::walk_again(const Engine::LaidWalks::Walk& kept, std::uint32_t base, DeferringWalk& w) {
  // The break checks the holes' walks count beyond those of the kept ones.
  std::uint32_t more = 0;
  int deepest = kept.deepest;
  std::uint32_t left = 0;
  // The parts met outside the holes up to part `end`.
  const auto parts_to = [&](std::uint32_t end) {
    for (; left < end; ++left) {
      Deferred d = kept.parts[left];
      d.t += base;
      if ((h_.look(term{d.t}).kind == CellKind::unbound) != (((kept.unbound >> left) & 1) != 0)) return false;
      d.ticks += more;
      w.parts[left] = d;
    }
    return true;
  };
  for (std::uint32_t j = 0; j < kept.visits; ++j) {
    const HoleVisit& v = kept.visit[j];
    if (!parts_to(v.left)) return std::nullopt;
    // The hole walked in `w` itself, from the state the walk met it in.
    w.ticks = v.ticks + more;
    w.deepest = -1;
    w.forget = v.forget;
    w.in_phrase = v.in_phrase;
    w.may_fail = v.may_fail;
    w.left = left;
    // A hole that fails fails the walk there.
    if (!same_as_stored<true>(term{base + v.cell}, v.at, v.depth, w)) return false;
    if (w.own_env || w.left != v.after_left || w.forget != v.after_forget || w.may_fail != v.after_may_fail)
      return std::nullopt;
    for (; left < w.left; ++left)
      if (w.parts[left].at != kept.parts[left].at) return std::nullopt;
    more = w.ticks - v.after_ticks;
    deepest = std::max(deepest, w.deepest);
  }
  if (!parts_to(kept.left)) return std::nullopt;
  w.left = left;
  w.ticks = kept.ticks + more;
  w.deepest = deepest;
  w.forget = kept.forget;
  w.may_fail = kept.may_fail;
  return true;
}

bool Unifier::laid_walk_kept(term t, PRef s, int depth, DeferringWalk& w) {
  const Engine::LaidGoal& g = e_.laid_goal();
  std::shared_ptr<Engine::LaidWalks>& walks = e_.laid_walks();
  if (!walks) walks = std::make_shared<Engine::LaidWalks>();
  const std::uint32_t goal = t.at - g.at;
  Engine::LaidWalks::Walk& kept = walks->walks[(g.serial % Engine::LaidWalks::kImages) * Engine::LaidWalks::kArguments +
                                               (goal >> 1) % Engine::LaidWalks::kArguments];
  const bool frame = Heap::is_frame(s.cells);
  if (kept.serial == g.serial && kept.goal == goal && kept.head == s.at && kept.depth == depth &&
      kept.frame == frame && kept.compounds == compounds_ &&
      ((kept.head_images && kept.head_images == s.p->cell_images()) || same_nodes(*s.p, kept.nodes))) {
    if (const std::optional<bool> same = walk_again(kept, g.at, w)) return *same;
  }
  RecordingWalk r;
  r.p = w.p;
  r.cells = w.cells;
  r.env = w.env;
  r.laid = &g;
  const bool same = same_as_stored<true, true>(t, s.at, depth, r);
  static_cast<DeferringWalk&>(w) = r;
  w.deepest = std::max(r.deepest, r.holes_deepest);
  kept.serial = 0;
  if (!same || r.tainted || r.own_env || g.holes > Engine::kLaidHoles) return same;
  // The parts met outside the holes, by their places in the laying.
  const std::uint32_t size = h_.laid().end - g.at;
  std::uint32_t unbound = 0;
  std::uint32_t visit = 0;
  for (std::uint32_t k = 0; k < r.left; ++k) {
    while (visit < r.visits && r.visit[visit].after_left <= k) ++visit;
    Deferred d = r.parts[k];
    if (visit == r.visits || k < r.visit[visit].left) {
      d.t -= g.at;
      if (d.t >= size) return same;
      if (h_.look(term{r.parts[k].t}).kind == CellKind::unbound) unbound |= std::uint32_t{1} << k;
    }
    kept.parts[k] = d;
  }
  if (!keep_nodes(*s.p, s.at, kept.nodes, r.visit.data(), r.visits)) return same;
  kept.goal = goal;
  kept.head = s.at;
  kept.depth = depth;
  kept.frame = frame;
  kept.compounds = compounds_;
  kept.forget = r.forget;
  kept.may_fail = r.may_fail;
  kept.ticks = r.ticks;
  kept.deepest = r.deepest;
  kept.left = r.left;
  kept.unbound = unbound;
  kept.visits = r.visits;
  std::copy_n(r.visit.begin(), r.visits, kept.visit.begin());
  kept.head_images = s.p->cell_images();
  kept.serial = g.serial;
  return same;
}

void Unifier::claim_kept_walks() {
  if (*misses_ & kWalksKept) return;
  for (Engine::KeptWalk& other : e_.kept_walks()) other.misses = nullptr;
  for (Engine::KeptHead::Walk& other : e_.kept_head().walks) other.misses = nullptr;
  *misses_ |= kWalksKept;
}

bool Unifier::head_nodes_kept(const Pattern& p) {
  Engine::KeptHead& kept = e_.kept_head();
  // A pattern of the images of one found to hold the nodes holds them
  // still: the rules of a predicate, of heads of one form, are met in
  // turn.
  const std::shared_ptr<CellImages>& images = p.cell_images();
  if (images && (images == kept.images[0] || images == kept.images[1])) return true;
  // The kept nodes hold a head's whole subtree: a pattern holding them
  // first holds that head.
  const std::size_t n = kept.nodes.size();
  if (n > 0 && n <= p.size() && std::memcmp(p.nodes(), kept.nodes.data(), n * sizeof(PNode)) == 0) {
    if (images) {
      kept.images[1] = std::move(kept.images[0]);
      kept.images[0] = images;
    }
    return true;
  }
  for (Engine::KeptHead::Walk& other : kept.walks) other.misses = nullptr;
  kept.nodes.clear();
  kept.images = {};
  const std::uint32_t end = p.end_of(0);
  if (end > kKeptNodes) return false;
  kept.nodes.assign(p.nodes(), p.nodes() + end);
  kept.images[0] = images;
  return true;
}

Outcome Unifier::rule_head_argument(term t, PRef s, binding_list env, int depth, std::uint32_t bit) {
  const auto k = static_cast<std::size_t>(std::countr_zero(bit));
  Engine::KeptHead::Walk* keep = nullptr;
  // A binding since the match began may have changed the goal's argument.
  if (k < Engine::kKeptWalks && h_.trail_height() == trail_at_start_) {
    if (head_nodes_ == HeadNodes::unknown) head_nodes_ = head_nodes_kept(*s.p) ? HeadNodes::kept : HeadNodes::other;
    if (head_nodes_ == HeadNodes::kept) {
      Engine::KeptHead::Walk& kept = e_.kept_head().walks[k];
      // The trail as high as when the walk was kept, and no lower since:
      // the goal's cells hold what they held then (fact_argument).
      if (kept.misses == misses_ && (*misses_ & kWalksKept) && kept.trail == trail_at_start_ && kept.goal == t.at &&
          kept.depth == depth && kept.frame == Heap::is_frame(s.cells)) {
        return walk_left(kept.same, kept, s, env, nullptr);
      }
      keep = &kept;
      // No fact's open argument takes the rule's walk for its own.
      e_.kept_walks()[k].misses = nullptr;
    }
  }
  return as_stored<true>(t, s, env, depth, nullptr, keep);
}

bool Unifier::defer(term d, std::uint32_t at, int depth, DeferringWalk& w) {
  // The part's own break check is alternatives()'.
  --w.ticks;
  if (w.left == w.parts.size()) return false;
  const PRef s{w.p, at, w.cells};
  const PNode& n = s.node();
  const auto met_before = [&](auto same) {
    for (std::uint32_t k = 0; k < w.left; ++k)
      if (same(w.parts[k])) return true;
    return false;
  };
  if (n.kind != PKind::v) {
    // An unbound part of the goal against a value, which takes the value
    // whole, or against a compound of a fact's head that it takes up
    // whole without fail (compounds_); in a phrase, one met once. (Against
    // a rule head's compound the steps take the compound up anew, which
    // costs what they save: left to them.)
    if (n.kind == PKind::c ? !compounds_
                           : n.kind != PKind::a && n.kind != PKind::i && n.kind != PKind::s && n.kind != PKind::p)
      return false;
    if (w.in_phrase && (w.may_fail || met_before([&](const Deferred& m) { return m.t == d.at; }))) return false;
  } else if (w.in_phrase) {
    // In a phrase, a variable first met, against anything but a labelled
    // phrase: a frame's unbound cell takes the engine term; outside a
    // frame, a variable with no declared values, no recorded cell and no
    // entry of its name in the open binding list gets a new entry, which
    // takes it (FreshEnd::take).
    if (w.may_fail || n.sub == 1 || h_.is_form(d, Form::f) || met_before([&](const Deferred& m) {
          const PNode& v = s.p->node(m.at);
          return v.kind == PKind::v && v.first == n.first;
        }))
      return false;
    if (Heap::is_frame(s.cells)) {
      if (h_.look(Heap::frame_value(s.cells, n.first)).kind != CellKind::unbound) return false;
    } else {
      if (s.cells.at == 0 || recorded_cell(h_, s) || e_.host().has_declared_values() || !new_entry(w.env, s))
        return false;
      w.own_env = true;
    }
  }
  if (!w.in_phrase) w.may_fail = true;
  w.parts[w.left++] = {d.at, at, depth, w.ticks, w.forget};
  return true;
}

// Flattened, so that the comparisons of texts stay inline in the walk.
template <bool kDefer, bool kRecord>
[[gnu::flatten]] bool Unifier::same_as_stored(term t, std::uint32_t at, int depth, WalkOf<kDefer, kRecord>& w) {
  PRef s{w.p, at, w.cells};
  // A one-word phrase's element is walked by the loop, as nothing is left
  // to do after it; where the walk goes on inside the phrase, it leaves the
  // phrase when this call returns.
  struct LeavePhrase {
    WalkOf<kDefer, kRecord>& w;
    bool entered = false;
    ~LeavePhrase() {
      if constexpr (kDefer) {
        if (entered) w.in_phrase = false;
      }
    }
  } leave{w};
  for (;;) {
    if constexpr (kRecord) {
      if (w.hole(t)) return visit_hole(t, s.at, depth, w);
    }
    const Heap::Look x = h_.look(t);
    const PNode& n = s.node();
    // alternatives() of the node, or its place in the walk of a list. An
    // unbound part of `t` against a value, and a variable of `s`, are left
    // to it (defer).
    ++w.ticks;
    const auto unbound = [&] {
      if constexpr (kDefer) return x.kind == CellKind::unbound && defer(x.at, s.at, depth, w);
      return false;
    };
    // A compound, the node met most, before the others.
    if (n.kind == PKind::c) {
      if (!x.is_form(Form::c)) return unbound();
      if (!same_text(x.field(0), n.v.s)) return false;
      if (!(n.sub & kPhraseRules)) {
        // The arguments, as list_unguarded walks them one level down: an
        // atom or a text against one of its form is met here without a
        // call. The last child that is not is walked by the loop, the end
        // of the list checked first, as nothing is left to do after it: a
        // walk that fails decides nothing, whichever part it fails at.
        const std::uint32_t k = s.p->count(n);
        if (k > 0) w.deepest = std::max(w.deepest, depth + 2);
        Heap::Look cur = h_.look(x.field(1));
        // The children, read where they lie.
        const std::uint32_t first = n.first;
        const PNode* const children = s.p->nodes() + first;
        bool last = false;
        for (std::uint32_t j = 0; j < k; ++j, cur = h_.look(cur.tail())) {
          if (cur.kind != CellKind::pair) return false;
          const PNode& c = children[j];
          // A hole is met by the loop, as its visit (kRecord).
          bool hole = false;
          if constexpr (kRecord) hole = w.hole(cur.head());
          if ((c.kind == PKind::a || c.kind == PKind::s) && !hole) {
            const Heap::Look y = h_.look(cur.head());
            if (y.is_form(c.kind == PKind::a ? Form::a : Form::s)) {
              ++w.ticks;
              if (!same_text(y.field(0), c.v.s)) return false;
              continue;
            }
          }
          if (kDefer && j + 1 == k) {
            if (h_.look(cur.tail()).kind != CellKind::nil) return false;
            t = cur.head();
            s = PRef{w.p, first + j, w.cells};
            depth += 2;
            last = true;
            break;
          }
          if (!same_as_stored<kDefer, kRecord>(cur.head(), first + j, depth + 2, w)) return false;
        }
        if (last) continue;
        return cur.kind == CellKind::nil;
      }
      if ((n.sub & (kLabelled | kLabelled2 | kSubClause)) || !(n.sub & kOneWord)) return false;
      // The word-list rule of one element against one: the engine list
      // closed, one element after an and-type link, matched as element().
      const Heap::Look l = h_.look(x.field(1));
      if (l.kind != CellKind::pair || h_.look(l.tail()).kind != CellKind::nil) return false;
      if constexpr (kRecord) w.read(l.head());
      const Heap::Look counted = h_.look(l.head());
      if (!counted.is_form(Form::ml)) return false;
      if constexpr (kRecord) w.read(counted.field(1));
      const Heap::Look chain = h_.look(counted.field(1));
      if constexpr (kRecord) w.read(chain.field(2));
      if (!chain.is_form(Form::ll) || !h_.is_form(chain.field(2), Form::n)) return false;
      // The stored link is and-type (kOneWord): so is a link of its text.
      const PRef link = s.child(0).child(0);
      const Heap::Look conj = h_.look(chain.field(0));
      if (conj.kind != CellKind::text ||
          !(h_.found_text_equals(conj.at, link.node().v.s) || grammar::is_and(h_.text_of(conj.at))))
        return false;
      w.deepest = std::max(w.deepest, depth + 3);
      const term element = chain.field(1);
      const PRef stored_element = link.child(0);
      if constexpr (kDefer) {
        // The phrase's way below reads the element: a hole there decides it.
        if constexpr (kRecord) {
          if (!w.in_phrase && !(n.sub & kNounPhrase)) w.read(element);
        }
        w.forget = true;
        // Of a vp, io or am whose engine list has a number for its flag, a
        // bound element that fails fails the phrase (word_list_phrase):
        // below it the walk goes on as outside a phrase.
        if (!w.in_phrase &&
            ((n.sub & kNounPhrase) || std::string_view(*n.v.s) == "d" ||
             h_.look(counted.field(0)).kind != CellKind::integer || h_.look(element).kind == CellKind::unbound)) {
          w.in_phrase = true;
          leave.entered = true;
        }
      }
      t = element;
      s = stored_element;
      depth += 3;
      continue;
    }
    switch (n.kind) {
      case PKind::v:
        if constexpr (kRecord) {
          if (w.in_phrase) w.tainted = true;
        }
        if constexpr (kDefer) return defer(x.at, s.at, depth, w);
        return false;
      case PKind::a: return x.is_form(Form::a) ? same_text(x.field(0), n.v.s) : unbound();
      case PKind::s: return x.is_form(Form::s) ? same_text(x.field(0), n.v.s) : unbound();
      case PKind::i: {
        if (!x.is_form(Form::i)) return unbound();
        const Heap::Look v = h_.look(x.field(0));
        return v.kind == CellKind::integer && h_.int_of(v.at) == n.v.i;
      }
      case PKind::p: {
        // The name rule finds each name, and checks for Break once more.
        if (!x.is_form(Form::p)) return unbound();
        ++w.ticks;
        if constexpr (kDefer) w.forget = true;
        const std::uint32_t k = s.count();
        Heap::Look cur = h_.look(x.field(0));
        for (std::uint32_t j = 0; j < k; ++j, cur = h_.look(cur.tail()))
          if (cur.kind != CellKind::pair || !same_text(cur.head(), s.child(j).node().v.s)) return false;
        return cur.kind == CellKind::nil;
      }
      case PKind::w: {
        // The word rule's first try: the form number, the base, the surface
        // and the part.
        if (!x.is_form(Form::w)) return false;
        const Heap::Look number = h_.look(x.field(3));
        return number.kind == CellKind::integer && h_.int_of(number.at) == n.v.i &&
               same_text(x.field(1), s.child(1).node().v.s) && same_text(x.field(0), s.child(0).node().v.s) &&
               same_part_as_stored(x.field(2), s.child(2));
      }
      default: return false;
    }
  }
}

bool Unifier::new_entry(binding_list env, PRef v) {
  const std::string* name = v.node().v.s;
  const bool interned = v.p->interned();
  Heap::Look cur = h_.look(env);
  for (; cur.kind == CellKind::pair; cur = h_.look(cur.tail())) {
    const Heap::Look entry = h_.look(cur.head());
    if (!entry.is_form(Form::entry_e)) continue;
    const Heap::Look n = h_.look(entry.field(0));
    if (n.kind == CellKind::text && (interned ? h_.found_text_equals(n.at, name) : h_.text_of(n.at) == *name))
      return false;
  }
  return cur.kind == CellKind::unbound;
}

// As part() matches a bound part of speech.
inline bool Unifier::same_part_as_stored(term p, PRef sp) {
  const auto kind = static_cast<PartKind>(sp.node().sub);
  const std::optional<Form> f = detail::part_form(kind);
  const Heap::Look x = h_.look(p);
  if (!f || !x.is_form(*f)) return false;
  switch (kind) {
    case PartKind::v:
    case PartKind::n:
    case PartKind::adj:
    case PartKind::adv: {
      // The form numbers, read where they lie.
      const PNode& n = sp.node();
      const PNode* number = sp.p->nodes() + n.first;
      const PNode* const end = number + sp.p->count(n);
      Heap::Look cur = h_.look(x.field(0));
      for (; number != end; ++number, cur = h_.look(cur.tail())) {
        if (cur.kind != CellKind::pair) return false;
        const Heap::Look v = h_.look(cur.head());
        if (v.kind != CellKind::integer || h_.int_of(v.at) != number->v.i) return false;
      }
      return cur.kind == CellKind::nil;
    }
    case PartKind::art:
    case PartKind::pro: return same_text(x.field(0), sp.node().v.s);
    default: return true;
  }
}

bool Unifier::text_cell(term cell, const Pattern& p, const std::string* v) {
  const Heap::Look x = h_.look(cell);
  switch (x.kind) {
    case CellKind::unbound: h_.bind(x.at, e_.text_cell(p, v)); return true;
    case CellKind::text: return h_.found_text_equals(x.at, v, p.interned());
    default: return false;
  }
}

// Inline: it is met at every number of a word's form list.
[[gnu::always_inline]] inline bool Unifier::int_cell(term cell, std::int64_t v) {
  const Heap::Look x = h_.look(cell);
  switch (x.kind) {
    case CellKind::unbound: h_.bind(x.at, h_.integer(v)); return true;
    case CellKind::integer: return h_.int_of(x.at) == v;
    default: return false;
  }
}

bool Unifier::real_cell(term cell, double v) {
  const Heap::Look x = h_.look(cell);
  switch (x.kind) {
    case CellKind::unbound: h_.bind(x.at, h_.real(v)); return true;
    case CellKind::real: return h_.real_of(x.at) == v;
    default: return false;
  }
}

// An engine list of value cells against the value nodes of `s`: the same
// length, each cell by the value rule. An unbound tail takes the values
// left as one closed list laid in a block (`lay_value` writes one into its
// unbound item cell), as extending it pair by pair and binding each new
// cell by the value rule would leave it.
template <class Rule, class Lay>
bool value_list(Heap& h, term list, PRef s, Rule cell_rule, Lay lay_value) {
  term cur = list;
  const std::uint32_t n = s.count();
  // The value nodes, read where they lie.
  const PNode* const values = s.p->nodes() + s.node().first;
  for (std::uint32_t k = 0; k < n; ++k) {
    const Heap::Look d = h.look(cur);
    if (d.kind == CellKind::unbound) {
      const term rest = h.fresh();
      const std::uint32_t items = HeapWrites(h).list(rest.at, n - k);
      for (std::uint32_t j = k; j < n; ++j) lay_value(term{items + 2 * (j - k)}, values[j]);
      h.bind(d.at, rest);
      return true;
    }
    if (d.kind != CellKind::pair || !cell_rule(d.head(), values[k])) return false;
    cur = d.tail();
  }
  const Heap::Look end = h.look(cur);
  if (end.kind == CellKind::unbound) {
    h.bind(end.at, h.nil());
    return true;
  }
  return end.kind == CellKind::nil;
}

bool Unifier::numbers(term list, PRef s) {
  return value_list(
      h_, list, s, [&](term c, const PNode& x) { return int_cell(c, x.v.i); },
      [&](term at, const PNode& x) { HeapWrites(h_).integer(at.at, x.v.i); });
}

bool Unifier::texts(term list, PRef s) {
  return value_list(
      h_, list, s, [&](term c, const PNode& x) { return text_cell(c, *s.p, x.v.s); },
      [&](term at, const PNode& x) { h_.fill(at, e_.text_cell(*s.p, x.v.s)); });
}

bool Unifier::part(term p, PRef sp) {
  const auto kind = static_cast<PartKind>(sp.node().sub);
  const std::optional<Form> f = detail::part_form(kind);
  if (!f || !shape(p, *f)) return false;  // pt has no engine kind
  switch (kind) {
    case PartKind::v:
    case PartKind::n:
    case PartKind::adj:
    case PartKind::adv: return numbers(h_.field(p, 0), sp);
    case PartKind::art:
    case PartKind::pro: return text_cell(h_.field(p, 0), *sp.p, sp.node().v.s);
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
    Pattern mine;
    return str_un(PRef{&mine, mine.add(*stored), {}});
  }
  return std::nullopt;
}

bool Unifier::tense(term t, PRef s) {
  const term form_no = h_.field(t, 3);
  const term base = h_.field(t, 1);
  const auto stored_form = s.node().v.i;
  const std::string* stored_base = s.child(1).node().v.s;
  {
    Attempt a(h_);
    if (a.result(int_cell(form_no, 10))) return stored_form == 10 && text_cell(base, *s.p, stored_base);
  }
  if (stored_form == 10) return false;
  return text_cell(base, *s.p, stored_base);
}

// Every element of an engine list joined by and-type links must occur in
// the stored list before its first "or" link; at an "or" link the element,
// or else the rest of the engine list, must.
bool Unifier::llists(term t, const StoredList& s, binding_list env, int depth) {
  e_.nesting().check(depth);
  const Heap::Look d = h_.look(t);
  if (d.kind == CellKind::unbound) {
    h_.bind(d.at, h_.make(Form::n, {}));
    return true;
  }
  if (d.is_form(Form::n)) return true;
  if (!d.is_form(Form::ml)) return d.is_form(Form::n1);
  return llist_chain(d.field(1), s, env, depth);
}

Outcome Unifier::one_against_one(term t, PRef s, binding_list env, int depth) {
  const PRef link = s.child(0);
  const Heap::Look x = h_.look(t);
  if (!x.is_form(Form::ml)) return std::nullopt;
  const Heap::Look chain = h_.look(x.field(1));
  if (!chain.is_form(Form::ll) || !h_.is_form(chain.field(2), Form::n)) return std::nullopt;
  const Heap::Look conj = h_.look(chain.field(0));
  if (conj.kind != CellKind::text || !grammar::is_and(h_.text_of(conj.at))) return std::nullopt;
  // At the depth term_llist would match them; the caller undoes a failure.
  return element(chain.field(1), link.child(0), env, depth + 2);
}

bool Unifier::one_element_against_first(term t, PRef s) {
  if (s.node().kind != PKind::ml) return false;
  const PRef first = s.child(0);
  if (first.node().kind != PKind::ll || !grammar::is_and(*first.node().v.s)) return false;
  const term d = h_.deref(t);
  if (!h_.is_form(d, Form::ml) || h_.kind(h_.deref(h_.field(d, 0))) != CellKind::integer) return false;
  const term link = h_.deref(h_.field(d, 1));
  if (!h_.is_form(link, Form::ll)) return false;
  const term conj = h_.deref(h_.field(link, 0));
  return h_.kind(conj) == CellKind::text && grammar::is_and(h_.text_of(conj)) &&
         !h_.is_unbound(h_.deref(h_.field(link, 1))) && h_.is_form(h_.deref(h_.field(link, 2)), Form::n);
}

// The links of an engine list are walked in place: the rest after a link
// is the link's own field, not a new list made of it.
bool Unifier::llist_chain(term link, const StoredList& s, binding_list env, int depth) {
  e_.nesting().check(depth);
  const Heap::Look chain = h_.look(link);
  if (chain.kind == CellKind::unbound) {
    h_.bind(chain.at, h_.make(Form::n, {}));
    return true;
  }
  if (chain.is_form(Form::n)) return true;
  if (chain.is_form(Form::ll)) {
    const std::string_view conj = need_text(h_, chain.field(0), "a conjunction");
    const term elem = chain.field(1);
    const term rest = chain.field(2);
    const bool and_type = grammar::is_and(conj);
    // An unbound element at the front takes the stored list's first
    // element; the rest is looked for without it.
    if (and_type && h_.is_unbound(elem) && s.counted && s.or_flag == 0 &&
        s.chain.node().kind == PKind::ll) {
      Attempt a(h_);
      const StoredList srest{true, 0, s.chain.child(1)};
      if (a.result(llist_chain(rest, srest, env, depth + 1) && term_(elem, s.chain.child(0), env, depth + 1)))
        return true;
    }
    if (and_type) return term_llist(elem, s, env, depth + 1) && llist_chain(rest, s, env, depth + 1);
    if (conj == "or") {
      {
        Attempt a(h_);
        if (a.result(term_llist(elem, s, env, depth + 1))) return true;
      }
      return llist_chain(rest, s, env, depth + 1);
    }
    return false;
  }
  return chain.is_form(Form::n1);
}

// The element occurs in the stored chain before its first "or" link; once
// found, it is matched in turn with every later and-linked element wherever
// it matches.
bool Unifier::term_llist(term t, const StoredList& s, binding_list env, int depth) {
  if (!s.counted) return false;
  PRef cur = s.chain;
  while (cur.node().kind == PKind::ll) {
    if (!grammar::is_and(*cur.node().v.s)) return false;
    const PRef item = cur.child(0);
    cur = cur.child(1);
    if (term_(t, item, env, depth + 1)) {
      while (cur.node().kind == PKind::ll) {
        if (!grammar::is_and(*cur.node().v.s)) break;
        term_(t, cur.child(0), env, depth + 1);
        cur = cur.child(1);
      }
      return true;
    }
  }
  return false;
}

// Noun phrases: argument by argument, else through one eq fact (either
// way round) or one is fact.
bool Unifier::is1_a(PRef s, term t, binding_list env, int depth) {
  const term args = h_.field(t, 1);
  if (list(args, s, env, depth + 1)) return true;
  // Held for the whole match: a condition proved inside it may change the
  // semantics.
  const std::shared_ptr<const Engine::PhraseFacts> held = e_.phrase_facts();
  const Engine::PhraseFacts& facts = *held;
  auto through = [&](const Engine::PhraseFacts::Fact& f, bool reversed) {
    const Pattern& p = facts.patterns;
    const PRef x{&p, reversed ? f.y : f.x, h_.fresh_block(p.slot_count())};
    const PRef y{&p, reversed ? f.x : f.y, x.cells};
    if (x.node().kind != PKind::c || y.node().kind != PKind::c) return false;
    Attempt a(h_);
    if (!list(args, y, env, depth + 1)) return a.result(false);
    auto xargs = e_.to_engine_args(x, env);
    return a.result(xargs && list(*xargs, s, env, depth + 1));
  };
  for (const auto& f : facts.eq)
    if (through(f, false)) return true;
  for (const auto& f : facts.eq)
    if (through(f, true)) return true;
  for (const auto& f : facts.is)
    if (through(f, false)) return true;
  return false;
}

// ---- The steps ------------------------------------------------------------------

Outcome Unifier::anonymous(PRef s) {
  if (s.node().kind == PKind::v && s.node().sub == 1) return true;
  return std::nullopt;
}

// A word-list phrase (np, vp, io, am, d of one argument) holds when the
// engine list's words occur in the stored list; a noun phrase also through
// the phrase facts.
Outcome Unifier::word_list_phrase(term d, PRef s, binding_list env, int depth) {
  const PNode& n = s.node();
  if (n.kind != PKind::c) return std::nullopt;
  const Heap::Look x = h_.look(d);
  if (!x.is_form(Form::c)) return std::nullopt;
  const Heap::Look tag = h_.look(x.field(0));
  if (tag.kind != CellKind::text || !h_.found_text_equals(tag.at, n.v.s, s.p->interned())) return std::nullopt;
  if (n.sub & kWordList) {
    const Heap::Look l = h_.look(x.field(1));
    if (l.kind == CellKind::pair) {
      Attempt a(h_);
      const Heap::Look tl = h_.look(l.tail());
      // An unbound end is closed; an end bound already must be the empty list.
      if (tl.kind == CellKind::unbound) h_.bind(tl.at, h_.nil());
      if (tl.kind == CellKind::unbound || tl.kind == CellKind::nil) {
        // The stored list's shape was judged when the phrase was compiled.
        const Outcome one =
            (n.sub & kOneWord) ? one_against_one(l.head(), s.child(0), env, depth + 1) : std::nullopt;
        if (a.result(one ? *one : llists(l.head(), stored_list(s.child(0)), env, depth + 1))) return true;
        // The compound step, which decides a vp, io or am, would match the
        // one element against the stored list's first, as llists did
        // first: that failed. (An np goes on to is1_a, a d to the
        // one-word determiner.)
        if (!(n.sub & kNounPhrase) && *n.v.s != "d" && one_element_against_first(l.head(), s.child(0)))
          return false;
      }
    }
  }
  if (n.sub & kNounPhrase) {
    // No later step holds when this fails: the compound step would match
    // the arguments again as is1_a matched them first, and an np is no
    // one-word determiner or labelled phrase.
    Attempt a(h_);
    return a.result(is1_a(s, d, env, depth));
  }
  return std::nullopt;
}

// Proper names: every engine name among the stored ones. The engine's names
// are read in place in one pass, as to_stored reads them: each must be a
// text (also after a name not found), and an unbound end of the list is
// closed when they are all found.
Outcome Unifier::proper_names(term d, PRef s) {
  if (s.node().kind != PKind::p || !h_.is_form(d, Form::p)) return std::nullopt;
  e_.check_break_now_and_then();
  const std::uint32_t k = s.count();
  // The stored names, read where they lie.
  const PNode* const stored = s.p->nodes() + s.node().first;
  const bool interned = s.p->interned();
  bool all_found = true;
  Heap::Look cur = h_.look(h_.field(d, 0));
  for (; cur.kind == CellKind::pair; cur = h_.look(cur.tail())) {
    const Heap::Look name = h_.look(cur.head());
    if (name.kind != CellKind::text) detail::free_value("a name");
    bool found = false;
    for (std::uint32_t j = 0; j < k && all_found && !found; ++j)
      found = h_.found_text_equals(name.at, stored[j].v.s, interned);
    all_found = all_found && found;
  }
  if (!all_found) return std::nullopt;
  if (cur.kind == CellKind::unbound) h_.bind(cur.at, h_.nil());
  return true;
}

Outcome Unifier::labelled_form(term d, PRef s, PRef phrase, binding_list env, int depth) {
  const std::string* name = s.child(0).node().v.s;
  const Pattern& p = *s.p;
  const auto name_cell = [&] { return e_.text_cell(p, name); };
  Attempt a(h_);
  if (h_.is_unbound(d)) {
    // The engine term becomes f(Label, Phrase); the label's entry joins
    // the binding list.
    auto engine_phrase = e_.to_engine(phrase, env);
    if (!engine_phrase) {
      a.result(false);
      return std::nullopt;
    }
    const term label = h_.fresh();
    h_.bind(d, h_.make(Form::f, {label, *engine_phrase}));
    if (a.result(emember1(h_, h_.make(Form::entry_e, {name_cell(), label}), env))) return true;
    return std::nullopt;
  }
  // A bound engine term matches the stored phrase the other way round: the
  // phrase taken up under the binding list against the engine term written
  // back; the label's entry then takes the engine term.
  auto mine = e_.to_stored(d, env);
  auto engine_phrase = mine ? e_.to_engine(phrase, env) : std::nullopt;
  if (!engine_phrase) {
    a.result(false);
    return std::nullopt;
  }
  Pattern written;
  const PRef w{&written, written.add(*mine), h_.fresh_block(0)};
  if (!term_(*engine_phrase, PRef{&written, w.at, h_.fresh_block(written.slot_count())}, env, depth + 1)) {
    a.result(false);
    return std::nullopt;
  }
  // Committed.
  return a.result(emember1(h_, h_.make(Form::entry_e, {name_cell(), d}), env));
}

// Labelled phrases against an unbound engine term, and against a bound one
// that is no labelled phrase itself (a bound f is tried by engine_labelled
// first, when `stop_at_f`).
Outcome Unifier::labelled_phrase(term d, PRef s, binding_list env, int depth, bool stop_at_f) {
  const PNode& n = s.node();
  if (n.kind != PKind::c || !(n.sub & (kLabelled | kLabelled2))) return std::nullopt;
  const bool bound = !h_.is_unbound(d);
  if (stop_at_f && bound && h_.is_form(d, Form::f)) return std::nullopt;
  if (n.sub & kLabelled2) {
    if (auto r = labelled_form(d, s, s.child(1), env, depth)) return r;
  }
  if (n.sub & kLabelled) {
    if (auto r = labelled_form(d, s, s.child(s.count()), env, depth)) return r;
  }
  return std::nullopt;
}

// A bound engine labelled phrase matches by its phrase and its label.
Outcome Unifier::engine_labelled(term d, PRef s, binding_list env, int depth) {
  if (!h_.is_form(d, Form::f)) return std::nullopt;
  Attempt a(h_);
  if (a.result(term_(h_.field(d, 1), s, env, depth + 1) && term_(h_.field(d, 0), s, env, depth + 1)))
    return true;
  return std::nullopt;
}

// A stored variable: its declared value, else its cell in the binding list.
Outcome Unifier::stored_variable(term d, PRef s, binding_list env, int depth) {
  if (s.node().kind != PKind::v) return std::nullopt;
  if (Heap::is_frame(s.cells)) return frame_variable(h_.deref(d), s);
  if (e_.host().has_declared_values()) {
    if (auto value = e_.host().declared_value(*s.node().v.s)) {
      Pattern declared;
      const std::uint32_t at = declared.add(*value);
      return term_(d, PRef{&declared, at, h_.fresh_block(declared.slot_count())}, env, depth + 1);
    }
  }
  return fresh_.take(h_, s, env, d);
}

// Conditions: a bound engine condition is evaluated; an unbound engine term
// takes a stored condition's shape.
Outcome Unifier::condition(term d, PRef s, binding_list env, int depth) {
  const bool bound = !h_.is_unbound(d);
  if (bound && h_.is_form(d, Form::le)) return e_.eval_log(h_.field(d, 0));
  if (s.node().kind == PKind::le && !bound) {
    Attempt a(h_);
    h_.bind(d, h_.make_fresh(Form::le));
    if (a.result(term_(h_.field(d, 0), s.child(0), env, depth + 1))) return true;
  }
  return std::nullopt;
}

Outcome Unifier::expression_or_call(term d, PRef s, binding_list env, int depth) {
  const PNode& n = s.node();
  if (n.kind == PKind::e) {
    Attempt a(h_);
    if (shape(d, Form::e)) return a.result(term_(h_.field(d, 0), s.child(0), env, depth + 1));
    a.result(false);
    return std::nullopt;
  }
  Form f;
  switch (n.kind) {
    case PKind::pred: f = Form::pred; break;
    case PKind::fun: f = Form::fun; break;
    case PKind::comm: f = Form::comm; break;
    default: return std::nullopt;
  }
  Attempt a(h_);
  if (a.result(shape(d, f) && text_cell(h_.field(d, 0), *s.p, n.v.s) && list(h_.field(d, 1), s, env, depth + 1)))
    return true;
  return std::nullopt;
}

// Words: whole; by base and form number alone while verbs unify by tense;
// by base and part.
Outcome Unifier::word(term d, PRef s) {
  const PNode& n = s.node();
  if (n.kind != PKind::w) return std::nullopt;
  const PRef surface = s.child(0), base = s.child(1), sp = s.child(2);
  {
    Attempt a(h_);
    // Once the engine term is a word, where its fields lie is read once.
    const auto fields = [&] {
      const Heap::Look x = h_.look(d);
      return int_cell(x.field(3), n.v.i) && text_cell(x.field(1), *s.p, base.node().v.s) &&
             text_cell(x.field(0), *s.p, surface.node().v.s) && part(x.field(2), sp);
    };
    if (a.result(shape(d, Form::w) && fields())) return true;
  }
  const bool bound_word = !h_.is_unbound(d) && h_.is_form(d, Form::w);
  if (bound_word && static_cast<PartKind>(sp.node().sub) == PartKind::v && e_.host().unify_tense()) {
    Attempt a(h_);
    if (shape(h_.field(d, 2), Form::part_v)) return a.result(tense(d, s));
    a.result(false);
  }
  if (bound_word) {
    Attempt a(h_);
    if (a.result(text_cell(h_.field(d, 1), *s.p, base.node().v.s) && part(h_.field(d, 2), sp))) return true;
  }
  return std::nullopt;
}

// The absent-part markers a("n") and a("n1") of the engine match anything.
Outcome Unifier::absent_part(term d) {
  if (h_.is_unbound(d) || !h_.is_form(d, Form::a)) return std::nullopt;
  const term x = h_.deref(h_.field(d, 0));
  if (h_.is_unbound(x)) {
    h_.bind(x, h_.text("n"));
    return true;
  }
  if (h_.text_is(x, "n") || h_.text_is(x, "n1")) return true;
  return std::nullopt;
}

// Numbers of either kind and the simple values.
Outcome Unifier::value(term d, PRef s, binding_list env, int depth) {
  const PNode& n = s.node();
  switch (n.kind) {
    case PKind::i: {
      {
        Attempt a(h_);
        if (a.result(shape(d, Form::i) && int_cell(h_.field(d, 0), n.v.i))) return true;
      }
      if (h_.is_form(d, Form::r)) {
        const term v = h_.deref(h_.field(d, 0));
        if (!h_.is_unbound(v)) return h_.kind(v) == CellKind::real && h_.real_of(v) == double(n.v.i);
        h_.bind(v, h_.real(double(n.v.i)));
        return true;
      }
      if (h_.is_form(d, Form::e)) return term_(h_.field(d, 0), s, env, depth + 1);
      return std::nullopt;
    }
    case PKind::r: {
      {
        Attempt a(h_);
        if (a.result(shape(d, Form::r) && real_cell(h_.field(d, 0), n.v.r))) return true;
      }
      if (h_.is_form(d, Form::i)) {
        if (!(n.v.r >= -2147483648.0 && n.v.r <= 2147483647.0)) return false;
        return int_cell(h_.field(d, 0), static_cast<std::int64_t>(std::round(n.v.r)));
      }
      if (h_.is_form(d, Form::e)) return term_(h_.field(d, 0), s, env, depth + 1);
      return std::nullopt;
    }
    case PKind::a: {
      Attempt a(h_);
      if (a.result(shape(d, Form::a) && text_cell(h_.field(d, 0), *s.p, n.v.s))) return true;
      return std::nullopt;
    }
    case PKind::ch: {
      Attempt a(h_);
      if (a.result(shape(d, Form::ch) && [&] {
            const term c = h_.deref(h_.field(d, 0));
            if (h_.is_unbound(c)) {
              h_.bind(c, h_.character(static_cast<char>(n.v.i)));
              return true;
            }
            return h_.kind(c) == CellKind::character && static_cast<unsigned char>(h_.char_of(c)) == n.v.i;
          }()))
        return true;
      return std::nullopt;
    }
    case PKind::s: {
      Attempt a(h_);
      if (a.result(shape(d, Form::s) && text_cell(h_.field(d, 0), *s.p, n.v.s))) return true;
      return std::nullopt;
    }
    case PKind::p: {
      Attempt a(h_);
      if (a.result(shape(d, Form::p) && texts(h_.field(d, 0), s))) return true;
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

// Is-a between nouns, and between any two word texts.
Outcome Unifier::is_a_words(term d, PRef s) {
  if (h_.is_unbound(d)) return std::nullopt;
  const PNode& n = s.node();
  if (n.kind == PKind::w && static_cast<PartKind>(s.child(2).node().sub) == PartKind::n &&
      h_.is_form(d, Form::w)) {
    Attempt a(h_);
    const bool noun = h_.is_form(h_.field(d, 2), Form::part_n);
    if (shape(h_.field(d, 2), Form::part_n)) {
      const std::string_view base = need_text(h_, h_.field(d, 1), "a word's base");
      if (a.result(is_a(*s.child(1).node().v.s, base))) return true;
      // Of two nouns, the texts below are these two bases: the same test.
      if (noun) return std::nullopt;
    } else {
      a.result(false);
    }
  }
  if (auto st = str_un(s)) {
    if (auto et = refstr_un(d); et && is_a(*st, *et)) return true;
  }
  return std::nullopt;
}

// Chains and negation.
Outcome Unifier::chain_or_negation(term d, PRef s, binding_list env, int depth) {
  const PNode& n = s.node();
  if (n.kind == PKind::ll) {
    Attempt a(h_);
    if (shape(d, Form::ll) && text_cell(h_.field(d, 0), *s.p, n.v.s))
      return a.result(term_(h_.field(d, 1), s.child(0), env, depth + 1) &&
                      term_(h_.field(d, 2), s.child(1), env, depth + 1));
    a.result(false);
  }
  if (n.kind == PKind::ml && s.child(0).node().kind == PKind::ll) {
    const PRef sl = s.child(0);
    Attempt a(h_);
    if (shape(d, Form::ml)) {
      const term link = h_.field(d, 1);
      if (shape(link, Form::ll) && text_cell(h_.field(link, 0), *s.p, sl.node().v.s) &&
          int_cell(h_.field(d, 0), n.v.i))
        return a.result(term_(h_.field(link, 1), sl.child(0), env, depth + 1) &&
                        term_(h_.field(link, 2), sl.child(1), env, depth + 1));
    }
    a.result(false);
  }
  if (n.kind == PKind::no) {
    Attempt a(h_);
    if (shape(d, Form::no) && text_cell(h_.field(d, 0), *s.p, n.v.s))
      return a.result(term_(h_.field(d, 1), s.child(0), env, depth + 1));
    a.result(false);
  }
  if (h_.is_form(d, Form::no) && !h_.is_unbound(h_.field(d, 1))) {
    Attempt a(h_);
    const bool matched = term_(h_.field(d, 1), s, env, depth + 1);
    a.result(false);
    return !matched;
  }
  return std::nullopt;
}

Outcome Unifier::empty_part(term d, PRef s) {
  switch (s.node().kind) {
    case PKind::n: return shape(d, Form::n);
    case PKind::n1: return shape(d, Form::n1);
    case PKind::col: {
      Attempt a(h_);
      if (a.result(shape(d, Form::col) && int_cell(h_.field(d, 0), s.node().v.i))) return true;
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

// Compounds: an unbound engine term takes the stored compound; a bound one
// matches tag and arguments.
Outcome Unifier::compound(term d, PRef s, binding_list env, int depth) {
  const PNode& n = s.node();
  if (n.kind != PKind::c) return std::nullopt;
  if (h_.is_unbound(d)) return take_compound(h_.deref(d), s, env);
  if (h_.is_form(d, Form::c)) {
    Attempt a(h_);
    if (text_cell(h_.field(d, 0), *s.p, n.v.s)) return a.result(list(h_.field(d, 1), s, env, depth + 1));
    a.result(false);
  }
  return std::nullopt;
}

// The unbound engine term `d`, the last cell of its link chain, takes the
// stored compound `s`: laying it binds no cell that was there before. The
// compound laid is a form, never an unbound cell.
bool Unifier::take_compound(term d, PRef s, binding_list env) {
  const auto c = detail::to_engine_compound(e_, s, env, fresh_);
  if (!c) return false;
  h_.bind_value(d, *c);
  return true;
}

// A one-word determiner c("d", [ml(0, ll("", W, n))]) matches whatever its
// word matches.
Outcome Unifier::one_word_determiner(term d, PRef s, binding_list env, int depth) {
  if (h_.is_unbound(d) || !h_.is_form(d, Form::c)) return std::nullopt;
  Attempt a(h_);
  const term x = h_.fresh();
  const term det = h_.compound(
      "d", std::vector<term>{h_.make(Form::ml, {h_.integer(0), h_.make(Form::ll, {h_.text(""), x,
                                                                                h_.make(Form::n, {})})})});
  if (a.result(h_.unify(d, det) && term_(x, s, env, depth + 1))) return true;
  return std::nullopt;
}

// The two subordinate-clause tags match each other.
Outcome Unifier::subordinate_clause(term d, PRef s, binding_list env, int depth) {
  if (h_.is_unbound(d) || s.node().kind != PKind::c || !(s.node().sub & kSubClause) ||
      !h_.is_form(d, Form::c))
    return std::nullopt;
  const term tag = h_.deref(h_.field(d, 0));
  if (h_.text_is(tag, "sc1") || h_.text_is(tag, "sc11")) return list(h_.field(d, 1), s, env, depth + 1);
  return std::nullopt;
}

// A variable, a compound with no phrase rule, a word, proper names, a
// number, an atom or a text against an unbound engine term or one of its
// own kind, and a word-list phrase against an engine compound: the steps
// that may decide it, in their order, without asking the others, which do
// not apply to these kinds. Anything else is left to the steps (nullopt).
Outcome Unifier::plain(const Heap::Look& x, PRef s, binding_list env, int depth) {
  const PNode& n = s.node();
  const term d = x.at;
  const bool unbound = x.kind == CellKind::unbound;
  switch (n.kind) {
    case PKind::v:
      if (n.sub == 1) return true;
      if (x.is_form(Form::f)) return std::nullopt;
      // The stored variable rule; a frame's variable (the most common in
      // a clause trial) without the call.
      if (Heap::is_frame(s.cells)) return frame_variable(d, s);
      return stored_variable(d, s, env, depth);
    case PKind::c:
      if (n.sub & kPhraseRules) {
        // A word-list phrase against an engine compound: the word-list
        // rule, then the compound rule and the one-word determiner; no
        // step between them applies to two compounds.
        if ((n.sub & (kLabelled | kLabelled2 | kSubClause)) || !x.is_form(Form::c)) return std::nullopt;
        fresh_.forget();
        if (auto r = word_list_phrase(d, s, env, depth)) return r;
        if (auto r = compound(d, s, env, depth)) return r;
        return one_word_determiner(d, s, env, depth).value_or(false);
      }
      return plain_compound(x, s, n, env, depth);
    case PKind::pred:
    case PKind::fun:
    case PKind::comm: {
      // Only the call rule applies to an unbound term or a call of the
      // same kind; when it fails, no later step holds.
      const Form f = n.kind == PKind::pred ? Form::pred : n.kind == PKind::fun ? Form::fun : Form::comm;
      if (!unbound && !x.is_form(f)) return std::nullopt;
      return expression_or_call(d, s, env, depth).value_or(false);
    }
    case PKind::p:
      // Proper names against an unbound term or engine names: the name
      // rule (of bound names), the value rule, then is-a; no other step
      // applies to these two. An unbound term takes them whole, as the
      // value rule leaves it.
      if (!unbound && !x.is_form(Form::p)) return std::nullopt;
      fresh_.forget();
      if (unbound) {
        take_names(d, s);
        return true;
      }
      if (auto r = proper_names(d, s)) return r;
      if (auto r = value(d, s, env, depth)) return r;
      return is_a_words(d, s).value_or(false);
    case PKind::w:
      // A word against an unbound term or an engine word: only the word
      // rule and then is-a apply.
      if (!unbound && !x.is_form(Form::w)) return std::nullopt;
      if (auto r = word(d, s)) return r;
      return is_a_words(d, s).value_or(false);
    // An unbound term takes the stored value whole, in one binding: what
    // the value rule's shape and value steps would leave.
    case PKind::i:
    case PKind::a: return atom_or_integer(x, *s.p, n);
    case PKind::s: return stored_text(x, *s.p, n);
    default: return std::nullopt;
  }
}

// An atom matches an engine a("n") or a("n1") too, as the absent-part step
// would match it.
[[gnu::always_inline]] inline Outcome CellSteps::atom_or_integer(const Heap::Look& x, const Pattern& p,
                                                                 const PNode& n) {
  if (n.kind == PKind::i) {
    if (x.kind == CellKind::unbound) {
      take_value(x.at, Form::i, [&](std::uint32_t field) { HeapWrites(h_).integer(field, n.v.i); });
      return true;
    }
    if (x.is_form(Form::i)) {
      const Heap::Look v = h_.look(x.field(0));
      if (v.kind == CellKind::integer) return h_.int_of(v.at) == n.v.i;
    }
    return std::nullopt;
  }
  if (x.kind == CellKind::unbound) {
    take_text(x.at, Form::a, p, n);
    return true;
  }
  if (x.is_form(Form::a)) {
    const Heap::Look v = h_.look(x.field(0));
    if (v.kind == CellKind::text)
      return h_.found_text_equals(v.at, n.v.s, p.interned()) || h_.text_is(v.at, "n") || h_.text_is(v.at, "n1");
  }
  return std::nullopt;
}

[[gnu::always_inline]] inline Outcome CellSteps::stored_text(const Heap::Look& x, const Pattern& p, const PNode& n) {
  if (x.kind == CellKind::unbound) {
    take_text(x.at, Form::s, p, n);
    return true;
  }
  if (x.is_form(Form::s)) {
    const Heap::Look v = h_.look(x.field(0));
    if (v.kind == CellKind::text && h_.found_text_equals(v.at, n.v.s, p.interned())) return true;
  }
  return std::nullopt;
}

bool Unifier::alternatives(term t, PRef s, binding_list env, int depth) {
  e_.check_break_now_and_then();
  const Heap::Look x = h_.look(t);
  if (auto r = plain(x, s, env, depth)) return *r;
  return steps(x.at, s, env, depth);
}

// Apart from alternatives(), so that the cases plain() decides do not pay
// for the frame of all the steps.
[[gnu::noinline]] bool Unifier::steps(term d, PRef s, binding_list env, int depth) {
  fresh_.forget();
  if (auto r = anonymous(s)) return *r;
  const bool bound = !h_.is_unbound(d);
  if (bound) {
    if (auto r = word_list_phrase(d, s, env, depth)) return *r;
    if (auto r = proper_names(d, s)) return *r;
  }
  if (auto r = labelled_phrase(d, s, env, depth, true)) return *r;
  if (bound) {
    if (auto r = engine_labelled(d, s, env, depth)) return *r;
    if (h_.is_form(d, Form::f))
      if (auto r = labelled_phrase(d, s, env, depth, false)) return *r;
  }
  if (auto r = stored_variable(d, s, env, depth)) return *r;
  if (auto r = condition(d, s, env, depth)) return *r;
  if (auto r = expression_or_call(d, s, env, depth)) return *r;
  if (auto r = word(d, s)) return *r;
  if (auto r = absent_part(d)) return *r;
  if (auto r = value(d, s, env, depth)) return *r;
  if (auto r = is_a_words(d, s)) return *r;
  if (auto r = chain_or_negation(d, s, env, depth)) return *r;
  if (auto r = empty_part(d, s)) return *r;
  if (auto r = compound(d, s, env, depth)) return *r;
  if (auto r = one_word_determiner(d, s, env, depth)) return *r;
  if (auto r = subordinate_clause(d, s, env, depth)) return *r;
  return false;
}

}  // namespace

std::shared_ptr<const Engine::PhraseFacts> Engine::phrase_facts() {
  const std::uint64_t version = semantics_.changes<grammar::eq>() + semantics_.changes<grammar::is_>();
  if (phrase_facts_ && version == phrase_facts_version_) return phrase_facts_;
  auto facts = std::make_shared<PhraseFacts>();
  const auto add = [&](std::vector<PhraseFacts::Fact>& to, const sterm& x, const sterm& y) {
    // Only facts whose two sides are compounds take part.
    if (!x.is<sterm::c>() || !y.is<sterm::c>()) return;
    const std::uint32_t px = facts->patterns.add(x);
    const std::uint32_t py = facts->patterns.add(y);
    to.push_back({px, py});
  };
  semantics_.for_each<grammar::eq>([&](const grammar::eq& f) {
    add(facts->eq, f.x, f.y);
    return false;
  });
  semantics_.for_each<grammar::is_>([&](const grammar::is_& f) {
    add(facts->is, f.x, f.y);
    return false;
  });
  phrase_facts_ = std::move(facts);
  phrase_facts_version_ = version;
  return phrase_facts_;
}

bool Engine::unify_term(term t, PRef s, binding_list env) { return Unifier(*this, env).term_(t, s, env, 0); }

// The trial undoes a failed match to its own mark. A head meets the parts
// of a goal that it holds over again, but for the goal's open parts and
// its own variables, through as_stored().
bool Engine::unify_args(terml ts, PRef s, binding_list env, std::uint32_t* misses) {
  if (misses && s.at == 0 && s.p->interned()) {
    if (s.p->root_slots() != 0) return Unifier(*this, env, misses).list_unguarded<true, true, false, true>(ts, s, env, 0);
    const bool matched = Unifier(*this, env, misses, s.node().sub & kArgsReadOff).list_unguarded<true, false, false, true>(ts, s, env, 0);
    *misses |= kFactTried;
    return matched;
  }
  return Unifier(*this, env).list_unguarded(ts, s, env, 0);
}

// The goal's list, the call and the call's list lie above the arguments.
bool Engine::unify_call_args(terml ts, PRef call, binding_list env) {
  return Unifier(*this, env).list_unguarded<false, false, false, true>(ts, call, env, 2);
}

bool Engine::unify_call_in_place(PRef goal_call, binding_list goal_env, PRef call, binding_list env) {
  // The walk inlined once for a head of a frame, a clause trial's most,
  // and once for any other: each reads whether its head's cells are a
  // frame from where it stands rather than at every argument.
  if (Heap::is_frame(call.cells)) return CallInPlace(*this, env).list<true>(goal_call, goal_env, call, 2, 1);
  return CallInPlace(*this, env).list<true>(goal_call, goal_env, call, 2, 1);
}

bool Engine::unify_term(term t, const sterm& s, binding_list env) {
  Pattern p;
  const std::uint32_t at = p.add(s);
  return unify_term(t, PRef{&p, at, heap_.fresh_block(p.slot_count())}, env);
}

bool Engine::unify_terml(terml ts, const sterml& ss, binding_list env) {
  Pattern p;
  const std::uint32_t at = p.add(sterm::c{"", ss});
  return unify_args(ts, PRef{&p, at, heap_.fresh_block(p.slot_count())}, env);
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
