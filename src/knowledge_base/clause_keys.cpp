// The keys by which a goal rules candidate clauses out before it tries
// them: what a compiled head holds, and what a goal's engine arguments
// require of a head that can match them.
//
// A key is what a goal may ask of a head:
//   text      a word's base, a text, a proper name as written
//   name      one word of a proper name
//   atom, number (rounded to an integer), character
//   pred, fun, comm   a call of that name
// and, for the i-th argument of a predicate call: any of those, compound
// (a tag and an arity), or variable.
//
// The rules follow the unifier (unify.cpp), so that a clause left out
// could not have matched: a leaf of the goal can only be matched by a
// stored leaf of the same key, by one that is-a reaches (the goal's word
// widened by the semantics), by a name holding the goal's name words, or
// by a variable; a goal's part that matches by other rules (a negation, a
// condition, an expression, an "or" list, a determiner, an absent part)
// gives no key. Where the semantics relate phrases (is and eq facts) any
// noun phrase may match any other, and the goal's words ask nothing.
//
// Within a head's argument a leaf is keyed by its path too, so that a
// variable elsewhere in the argument lets through only the goals whose
// leaves lie at or below it (slot_path).
#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "grammar/semantic_tests.h"
#include "knowledge_base/clause_store.h"
#include "knowledge_base/engine_impl.h"
#include "knowledge_base/goal_words.h"
#include "platform_layer/core/text_case.h"

namespace velmor::kb {

using lexicon::PartKind;

namespace {

constexpr std::size_t kMaxLeafRequirements = 8;
constexpr int kMaxGoalNodes = 256;

enum KeyKind : std::uint32_t {
  kText = 1, kName, kAtom, kNumber, kChar, kPred, kFun, kComm, kCompound, kVariable, kOther,
};

// The code of a key of kind `kind` naming `payload`, at argument `pos`
// (0: anywhere in the head), of arity `arity` (compounds).
KeyTable::Code code(KeyKind kind, std::uint64_t payload, unsigned pos = 0, unsigned arity = 0) {
  return KeyTable::Code{payload, kind | (pos & 0xFF) << 8 | std::min(arity, 0xFFFFu) << 16};
}
std::uint64_t address(const std::string* s) { return reinterpret_cast<std::uintptr_t>(s); }
bool keyed_number(double x) { return std::isfinite(x) && std::fabs(x) < 9.0e18; }
std::uint64_t number_payload(std::int64_t n) { return static_cast<std::uint64_t>(n); }
// REQUIRES: keyed_number(x). A whole number, as most are, is its own
// rounding, without the library's call.
std::uint64_t real_payload(double x) {
  const auto whole = static_cast<std::int64_t>(x);
  if (static_cast<double>(whole) == x) return number_payload(whole);
  return number_payload(static_cast<std::int64_t>(std::llround(x)));
}

// A leaf anywhere in a head (position 0) is keyed by the element of the
// head's argument list it lies in, its slot (1 to kMaxSlots; 0 past them):
// the engine matches a goal's arguments with the head's one by one, so a
// sentence goal's subject word asks only for heads that hold that word in
// their subject, not for every head that holds it somewhere.
constexpr unsigned kMaxSlots = 8, kSlotBase = 0x80;
unsigned slot_place(unsigned pos, unsigned slot) {
  return pos != 0 || slot > kMaxSlots ? pos : slot == 0 ? 0 : kSlotBase + slot;
}

// The path of a node within its slot: the steps the unifier takes from the
// slot down to it, pairing a goal's node with the head's at the same path.
// A compound's or a call's k-th argument is step k; every element of a
// chain is one step, as a word list matches an element wherever it lies in
// the stored one; a chain's links and a goal's labelled phrase (whose
// phrase is matched in its place) are no step. A head's variable or
// labelled phrase has the key of its path (open_code), which a goal's leaf
// at or below that path accepts beside the leaf's own keys at its path;
// a goal's leaf below another shape asks nothing. Paths are hashed: two
// that share a hash only let more candidates through.
std::uint64_t path_step(std::uint64_t path, std::uint64_t step) {
  const std::uint64_t x = (path ^ step) * 0x9E3779B97F4A7C15ull;
  return x ^ (x >> 29);
}
constexpr std::uint64_t kChainStep = 0x10000;  // beyond any argument's number
std::uint64_t slot_path(unsigned slot) { return path_step(0x5851F42D4C957F2Dull, slot); }
std::uint64_t child_path(PKind parent, std::uint64_t path, std::uint32_t k) {
  switch (parent) {
    case PKind::ll: return path;
    case PKind::ml: return path_step(path, kChainStep);
    default: return path_step(path, k + 1);
  }
}
bool path_keyed(unsigned slot) { return slot >= 1 && slot <= kMaxSlots; }
// The code of a leaf's key at `pos`; at 0, within slot `slot` at `path`.
KeyTable::Code leaf_code(KeyKind kind, std::uint64_t payload, unsigned pos, unsigned slot, std::uint64_t path) {
  if (pos == 0 && path_keyed(slot)) payload ^= path;
  return code(kind, payload, slot_place(pos, slot));
}
// The key of a variable or labelled phrase at `path` in slot `slot`.
KeyTable::Code open_code(unsigned slot, std::uint64_t path) { return code(kVariable, path, slot_place(0, slot)); }

// The paths from a slot down to the node a goal's walk is at, the last the
// node's own. Below kMaxSteps steps the walk asks nothing of its leaves.
class Trail {
 public:
  static constexpr std::size_t kMaxSteps = 32;
  void clear() { size_ = over_ = 0; }
  void push(std::uint64_t path) {
    if (size_ < kMaxSteps) {
      at_[size_++] = path;
    } else {
      ++over_;
    }
  }
  void pop() {
    if (over_ > 0) {
      --over_;
    } else {
      --size_;
    }
  }
  // A step further down from where the walk is.
  void step(std::uint64_t s) { push(path_step(back(), s)); }
  std::uint64_t back() const { return size_ ? at_[size_ - 1] : 0; }
  bool within() const { return over_ == 0; }
  const std::uint64_t* begin() const { return at_.data(); }
  const std::uint64_t* end() const { return at_.data() + size_; }
  std::size_t size() const { return size_; }
  std::size_t over() const { return over_; }
  // The walk goes on below a node `n` paths down (and `over` past
  // kMaxSteps), the last of them `last`: only that one is read again, by
  // the steps further down; what the others ask a plan found before.
  void resume(std::uint64_t last, std::size_t n, std::size_t over) {
    size_ = n;
    if (n > 0) at_[n - 1] = last;
    over_ = over;
  }

 private:
  std::array<std::uint64_t, kMaxSteps> at_;
  std::size_t size_ = 0, over_ = 0;
};

KeyKind call_kind(PKind k) { return k == PKind::fun ? kFun : k == PKind::pred ? kPred : kComm; }

// ---- The keys of a compiled head ------------------------------------------------

class HeadKeys {
 public:
  HeadKeys(ClauseStore& store, Record& r) : store_(store), r_(r), p_(r.pattern) {}

  void run() {
    const PNode& head = p_.node(r_.head);
    if (head.kind == PKind::c) {
      if (head.sub & (kLabelled | kLabelled2)) {
        // A labelled head matches any goal: every slot is open.
        r_.open = true;
        for (unsigned s = 1; s <= kMaxSlots; ++s) add(open_code(s, slot_path(s)));
      }
      for (std::uint32_t j = 0; j < p_.count(head); ++j) {
        slot_ = j + 1;
        path_ = slot_path(slot_);
        walk(head.first + j);
      }
      slot_ = 0;
    } else {
      walk(r_.head);
    }
    // The arguments of a predicate or user-function call, position by
    // position.
    if (head.kind == PKind::c && p_.count(head) == 1) {
      const PNode& call = p_.node(head.first);
      if (call.kind == PKind::pred || call.kind == PKind::fun) {
        const std::uint32_t n = std::min<std::uint32_t>(p_.count(call), kMaxArgumentKeys);
        for (std::uint32_t i = 0; i < n; ++i) argument(call.first + i, i + 1);
      }
    }
    std::sort(r_.keys.begin(), r_.keys.end());
    r_.keys.erase(std::unique(r_.keys.begin(), r_.keys.end()), r_.keys.end());
    r_.key_bits = 0;
    for (Key k : r_.keys) r_.key_bits |= key_bit(k);
  }

 private:
  void add(const KeyTable::Code& c) { r_.keys.push_back(store_.keys().intern(c)); }
  void add(KeyKind kind, std::uint64_t payload, unsigned pos) { add(leaf_code(kind, payload, pos, slot_, path_)); }
  // A variable or a labelled phrase here.
  void open_here() {
    r_.open = true;
    if (path_keyed(slot_)) add(open_code(slot_, path_));
  }
  const std::string* intern(std::string_view s) { return store_.symbols().intern(s); }

  // The keys of argument `at` at position `pos`, and its one key there.
  void argument(std::uint32_t at, unsigned pos) {
    const std::size_t before = r_.keys.size();
    const PNode& n = p_.node(at);
    switch (n.kind) {
      case PKind::c:
        if (n.sub & (kLabelled | kLabelled2)) {
          add(code(kVariable, 0, pos));
          r_.var_args |= std::uint8_t(1u << (pos - 1));
        } else {
          add(code(kCompound, address(n.sub & kSubClause ? intern("sc1") : n.v.s), pos, p_.count(n)));
        }
        break;
      case PKind::v:
        add(code(kVariable, 0, pos));
        r_.var_args |= std::uint8_t(1u << (pos - 1));
        break;
      default: leaf(at, pos); break;
    }
    const std::size_t added = r_.keys.size() - before;
    r_.arg_keys[pos - 1] = added == 0 ? Record::kNoKey : added == 1 ? r_.keys.back() : Record::kManyKeys;
  }

  // The keys of a leaf at position `pos` (0: anywhere); false when the node
  // is no leaf.
  bool leaf(std::uint32_t at, unsigned pos) {
    const PNode& n = p_.node(at);
    switch (n.kind) {
      case PKind::w: add(kText, address(p_.node(n.first + 1).v.s), pos); return true;
      case PKind::s: add(kText, address(n.v.s), pos); return true;
      case PKind::p: {
        for (std::uint32_t k = 0; k < p_.count(n); ++k) add(kName, address(p_.node(n.first + k).v.s), pos);
        add(kText, address(intern(detail::written_name(p_, n))), pos);
        return true;
      }
      case PKind::a:
        // An absent part matches anything: no goal asks for one, and one
        // key each, by its path, would only fill the index.
        if (*n.v.s != "n" && *n.v.s != "n1") add(kAtom, address(n.v.s), pos);
        return true;
      case PKind::i: add(kNumber, number_payload(n.v.i), pos); return true;
      case PKind::r:
        if (keyed_number(n.v.r)) add(kNumber, real_payload(n.v.r), pos);
        return true;
      case PKind::ch: add(kChar, static_cast<std::uint64_t>(n.v.i), pos); return true;
      case PKind::pred:
      case PKind::fun:
      case PKind::comm: add(call_kind(n.kind), address(n.v.s), pos); return pos != 0;
      default: return pos != 0;  // at an argument: a key no goal asks
    }
  }

  void walk(std::uint32_t at) {
    const PNode& n = p_.node(at);
    switch (n.kind) {
      case PKind::v: open_here(); return;
      case PKind::c:
        if (n.sub & (kLabelled | kLabelled2)) open_here();
        break;
      case PKind::text:
      case PKind::number:
      case PKind::part: return;
      default:
        if (leaf(at, 0)) return;
        break;
    }
    const std::uint32_t k = p_.count(n);
    const std::uint64_t path = path_;
    for (std::uint32_t j = 0; j < k; ++j) {
      path_ = child_path(n.kind, path, j);
      walk(n.first + j);
    }
    path_ = path;
  }

  ClauseStore& store_;
  Record& r_;
  const Pattern& p_;
  unsigned slot_ = 0;      // the argument of the head being walked
  std::uint64_t path_ = 0;  // the path in it of the node walked
};

// ---- What a goal asks --------------------------------------------------------------

// What a body goal's text decides of its keys, made once for a compiled
// goal: the nodes its keys are read from, in the order they are read, each
// with the requirement it asks when it is a leaf; and, where the goal's
// engine term is decided by the bindings of the call (a variable, a
// labelled phrase, a chain that a variable ends), the way to that term in
// the goal's engine arguments, read at the call. It holds while the key
// table and the is-a widening stay as they were when it was made.
struct PlanStep {
  std::uint32_t path = 0, path_size = 0;  // of a part read at the call
  std::uint32_t trail_size = 0, trail_over = 0;  // its Trail in the slot
  std::uint64_t trail_last = 0;                  // and the last path on it
  // Of a part read at the call: the keys found of a head's variable or
  // labelled phrase on its Trail (open_code), in `open`.
  std::uint32_t open = 0, open_size = 0;
  // Of a node read now: its requirement in `reqs` when it asks one (else
  // where the next one goes); and, for the first of a run of such nodes,
  // how many lie in the run and how many of them ask.
  std::uint32_t req = 0, run = 0, run_leaves = 0;
  int depth = 0;
  std::uint8_t slot = 0;
  bool at_call = false;  // read at the call, from its engine term
  bool leaf = false;     // asks reqs[req]
};

struct GoalPlan {
  std::uint32_t node = 0;
  bool at_call_only = false;  // every step is read at the call: the plan saves nothing
  // The steps up to the last that asks or is read at the call: those after
  // it only count nodes, which nothing reads once the goal is read.
  std::uint32_t asking = 0;
  // The nodes of a first run of nodes read now that asks nothing, which
  // replay() counts at once.
  std::uint32_t lead = 0;
  std::uint64_t keys_version = 0, widening_version = 0;
  std::vector<PlanStep> steps;
  std::vector<Requirement> reqs;
  // Their counts in the index a search of the goal chose last: apart, so
  // that a key made from the plan finds them where they were when the
  // plans move or the plan is made again.
  std::unique_ptr<PlanCounts> counts;
  std::vector<Key> open;
  // The ways to the parts read at the call: (k << 1 | 1) the k-th item of
  // a list, (k << 1) the k-th field of a form.
  std::vector<std::uint32_t> paths;
  PathEnds ends;  // of the steps' paths, by the steps' order
};

// What an argument of a compiled call asks as far as the call's pattern
// decides it: an argument the pattern holds asks its requirement, made
// once; a variable's value is read at the call.
struct CallArg {
  bool at_call = false;  // a variable: its value is read at the call
  bool asks = false;     // of an argument the pattern holds: it asks `req`
  // What the call asks of it: as at_call and asks say, or nothing when its
  // requirement is left out (CallPlan::left_out).
  enum class Ask : std::uint8_t { nothing, fixed, at_call } now = Ask::nothing;
  std::uint32_t slot = 0;  // of a variable: its slot in the call's cells
  std::uint8_t pos = 0;    // its position, from 1
  Requirement req;
  // Of a variable: the key of a head's variable at its position, and the
  // compound its value was last, with what that asked; and the interned
  // atom that asked a key last, with what it asked (its tag the atom).
  std::optional<Key> any;
  ClauseStore::CompoundAsk compound;
  ClauseStore::CompoundAsk atom;
};

// The arguments of the call node `node` (up to kMaxArgumentKeys), made at
// its first call; it holds while the key table and the is-a widening stay
// as they were when it was made.
struct CallPlan {
  CallPlan() = default;
  // Moved only, never copied: `asking` points into `args`, whose room a
  // move hands on and a copy would not.
  CallPlan(CallPlan&&) noexcept = default;
  CallPlan& operator=(CallPlan&&) noexcept = default;
  CallPlan(const CallPlan&) = delete;
  CallPlan& operator=(const CallPlan&) = delete;

  std::uint32_t node = 0;
  std::uint64_t keys_version = 0, widening_version = 0;
  std::vector<CallArg> args;
  // The arguments (bit p - 1 for the one at p) whose requirements the call
  // leaves out: those at which every clause its search walks had a head's
  // variable when the plan was made (a requirement every such clause
  // meets). Asked again at every call once a candidate without one there
  // has come.
  std::uint8_t left_out = 0;
  // The arguments that ask something now, in order, the first
  // `asking_size` of `asking`: those a call visits, so that one left out or
  // asking nothing costs it nothing (set_asking). They point into `args`,
  // whose room stays where it is when the plan moves.
  std::array<CallArg*, kMaxArgumentKeys> asking{};
  std::uint8_t asking_size = 0;
};

// Sets which arguments of `plan` ask something, after their asks changed.
void set_asking(CallPlan& plan) {
  plan.asking_size = 0;
  for (CallArg& a : plan.args)
    if (a.now != CallArg::Ask::nothing) plan.asking[plan.asking_size++] = &a;
}

// The texts a proper name is keyed by, interned: the name as written, and
// those of the words is-a widens it by that have an interned copy (a word
// without one no head holds).
struct NameTexts {
  const std::string* written = nullptr;
  std::vector<const std::string*> wider;
  // What the name asked as the whole of a part a goal's plan reads at the
  // call, by the goal's node and the plan's step (GoalKeys::step_): there it
  // asks the same at every call. Kept from the name's second time on, so
  // that a goal asked once (a question's) keeps nothing.
  std::vector<std::pair<std::uint64_t, Requirement>> asked;
  std::uint32_t times = 0;
};

}  // namespace

struct GoalPlans {
  std::vector<GoalPlan> goals;
  // The goals' word plans: they depend on the goal's pattern alone, so
  // they stay valid whatever the key table and the widening become.
  std::vector<WordPlan> words;
  std::vector<CallPlan> calls;
  // The one-word proper names the goals met at their calls, by the
  // interned text of the word: a recursion asks of name after name, and
  // the name's texts are looked up once each. They hold while the key
  // table and the widening stay as they were: a text gains an interned
  // copy some head's key names only with a new key.
  std::unordered_map<const std::string*, NameTexts> names;
  std::uint64_t names_keys_version = 0, names_widening_version = ~std::uint64_t{0};
};

namespace {

// The number of items of a closed list; nullopt for an open one. Inline:
// a call's compound argument asks it at every call.
[[gnu::always_inline]] inline std::optional<unsigned> list_items(const Heap& h, term list) {
  unsigned n = 0;
  Heap::Look cur = h.look(list);
  while (cur.kind == CellKind::pair) {
    ++n;
    cur = h.look(cur.tail());
  }
  if (cur.kind != CellKind::nil) return std::nullopt;
  return n;
}

// The interned copy of the text of text cell `cell`, or nullptr when there
// is none (then no head holds it).
[[gnu::always_inline]] inline const std::string* interned(const Heap& h, const Symbols& symbols,
                                                          const Heap::Look& cell) {
  if (const std::string* s = h.symbol_of(cell.at)) return s;
  return symbols.find(h.text_of(cell.at));
}

// Whether the semantics of `store` widen a word by is-a.
bool widens(const ClauseStore& store) {
  const grammar::Semantics& sem = store.semantics();
  return sem.contains<grammar::is0>() || sem.contains<grammar::eq0>();
}

// Whether `asked` holds what a compound of tag `tag` (interned) and
// `items` arguments asks, while the key table is at `keys_version`.
bool asked_before(const ClauseStore::CompoundAsk& asked, const std::string* tag, unsigned items,
                  std::uint64_t keys_version) {
  return tag && asked.tag == tag && asked.items == items && asked.keys_version == keys_version;
}

class GoalKeys {
 public:
  GoalKeys(ClauseStore& store, const Heap& h, GoalKey& out)
      : store_(store), h_(h), out_(out), symbols_(store.symbols()), keys_(store.keys()) {}

  void run(std::string_view tag, term args, PRef goal) {
    const term list = h_.deref(args);
    if (tag == "pred" || tag == "fun") {
      // A call's arguments ask position by position.
      if (h_.kind(list) != CellKind::pair) return;
      const term call = h_.deref(h_.head(list));
      if (!h_.is_form(call, Form::pred) && !h_.is_form(call, Form::fun)) return;
      run_call(h_.field(call, 1));
      return;
    }
    if (phrases()) return;
    if (GoalPlan* plan = goal.p ? plan_of(goal) : nullptr)
      if (!plan->at_call_only) return replay(*plan, list);
    unsigned j = 0;
    for (Heap::Look cur = h_.look(list); cur.kind == CellKind::pair && !full(); cur = h_.look(cur.tail())) {
      slot_ = ++j;
      at_slot();
      walk(h_.look(cur.head()), 1);
    }
    slot_ = 0;
    trail_.clear();
  }

  // A call's arguments `args` ask position by position.
  void run_call(term args) {
    unsigned i = 0;
    for (Heap::Look cur = h_.look(args); cur.kind == CellKind::pair && i < kMaxArgumentKeys;
         cur = h_.look(cur.tail()), ++i)
      argument(h_.look(cur.head()), i + 1, store_.compound_ask(i + 1));
  }
  // What the argument node `a` of a call at `pos` asks, read where it
  // stands as its engine term would ask (call_args_read_in_place), when it
  // is no variable; `asked` as argument() keeps it.
  void fixed_argument(PRef a, unsigned pos, ClauseStore::CompoundAsk& asked) {
    const PNode& x = a.node();
    if (x.kind == PKind::c) {
      compound_argument(*x.v.s, x.v.s, a.count(), pos, asked);
    } else {
      plan_leaf(*a.p, a.at, pos);
    }
  }

  // What argument `d` at `pos` asks of the head's argument there; `asked`
  // keeps the compound asked last there.
  void argument(Heap::Look d, unsigned pos, ClauseStore::CompoundAsk& asked) {
    if (d.kind != CellKind::form) return;
    if (d.form() == Form::c) {
      const Heap::Look tag = h_.look(d.field(0));
      if (tag.kind != CellKind::text) return;
      const auto items = list_items(h_, d.field(1));
      if (!items) return;
      compound_argument(h_.text_of(tag.at), symbol(tag), *items, pos, asked);
      return;
    }
    leaf(d, pos);
  }

 private:
  [[gnu::always_inline]] const std::string* symbol(const Heap::Look& cell) { return interned(h_, symbols_, cell); }

  // A requirement of argument `pos` (or, at 0, of the whole head), whose
  // acceptable keys the caller adds.
  Requirement& require(unsigned pos) {
    Requirement& q = out_.reqs.emplace_back();
    q.whole_head = pos == 0 && !path_keyed(slot_);
    q.pos = static_cast<std::uint8_t>(pos);
    if (pos != 0) {
      if (auto k = keys_.find(code(kVariable, 0, pos))) q.keys.emplace_back(*k);
    } else if (path_keyed(slot_)) {
      // A head's variable or labelled phrase on the leaf's path: above a
      // part read at the call, as its plan found them; below, looked up
      // only when some head has one.
      for (std::size_t k = 0; k < open_above_size_; ++k) q.keys.emplace_back(open_above_[k]);
      if (keys_.may_hold_kind(kVariable))
        for (auto p = trail_.begin() + open_above_depth_; p != trail_.end(); ++p) accept(q, open_code(slot_, *p));
    }
    return q;
  }
  KeyTable::Code keyed(KeyKind kind, std::uint64_t payload, unsigned pos) const {
    return leaf_code(kind, payload, pos, slot_, trail_.back());
  }
  // The walk is at the top of slot slot_.
  void at_slot() {
    trail_.clear();
    trail_.push(slot_path(slot_));
  }
  // Whether the semantics widen a word by is-a (widens()), and relate
  // phrases: asked where a goal's words are read, which most calls of a
  // predicate have none of.
  bool widening() const { return widens(store_); }
  bool phrases() const {
    const grammar::Semantics& sem = store_.semantics();
    return sem.contains<grammar::is_>() || sem.contains<grammar::eq>();
  }
  void accept(Requirement& q, const KeyTable::Code& c) {
    if (auto k = keys_.find(c)) q.keys.emplace_back(*k);
  }
  // A text that is-a may widen: every stored word that reaches it.
  void accept_text(Requirement& q, std::string_view text, const std::string* sym, unsigned pos, bool widen) {
    if (sym) accept(q, keyed(kText, address(sym), pos));
    if (widen && widening())
      for (const std::string& a : store_.widened(text))
        if (const std::string* w = symbols_.find(a)) accept(q, keyed(kText, address(w), pos));
  }

  // ---- The requirements of the leaves, however they are read --------------------

  // Whether a leaf at `pos` asks anything: not one on a path no head's
  // keys are made by.
  bool asks(unsigned pos) const { return pos != 0 || (sure_ && trail_.within()); }

  void text_leaf(unsigned pos, std::string_view text, const std::string* sym, bool widen) {
    if (!asks(pos)) return;
    accept_text(require(pos), text, sym, pos, widen);
    ++leaves_;
  }
  // A proper name: its first name, and the name as written.
  void name_leaf(unsigned pos, const std::string* first, const std::string& written) {
    if (!asks(pos)) return;
    name_leaf(pos, first, name_texts(written));
  }
  void name_leaf(unsigned pos, const std::string* first, const NameTexts& texts) {
    Requirement& q = require(pos);
    if (first) accept(q, keyed(kName, address(first), pos));
    if (texts.written) accept(q, keyed(kText, address(texts.written), pos));
    for (const std::string* w : texts.wider) accept(q, keyed(kText, address(w), pos));
    ++leaves_;
  }
  // The texts of the proper name written `written` (as accept_text reads
  // a text that is-a may widen).
  NameTexts name_texts(const std::string& written) {
    NameTexts out;
    out.written = symbols_.find(written);
    if (widening())
      for (const std::string& a : store_.widened(written))
        if (const std::string* w = symbols_.find(a)) out.wider.push_back(w);
    return out;
  }
  // The same of the one-word name whose word is interned as `word`, kept
  // with the goal's plans.
  NameTexts& name_texts(const std::string* word) {
    const std::uint64_t widening = store_.widening_version();
    if (plans_->names_keys_version != keys_.version() || plans_->names_widening_version != widening) {
      plans_->names.clear();
      plans_->names_keys_version = keys_.version();
      plans_->names_widening_version = widening;
    }
    auto it = plans_->names.find(word);
    if (it == plans_->names.end()) {
      const std::array<std::string_view, 1> one{*word};
      it = plans_->names.emplace(word, name_texts(detail::written_name(one))).first;
    }
    return it->second;
  }
  // name_leaf() of the one-word name whose word is interned as `first`,
  // by its kept texts; and, as the whole of a part read at the call (its
  // trail the step's), by what it asked there before.
  void kept_name_leaf(unsigned pos, const std::string* first) {
    NameTexts& texts = name_texts(first);
    if (!step_ || trail_.size() != open_above_depth_) return name_leaf(pos, first, texts);
    for (const auto& [step, q] : texts.asked)
      if (step == *step_) {
        out_.reqs.emplace_back(q);
        ++leaves_;
        return;
      }
    name_leaf(pos, first, texts);
    if (++texts.times > 1) texts.asked.emplace_back(*step_, out_.reqs.back());
  }
  // An atom or a call's name, by its interned text.
  void symbol_leaf(KeyKind k, unsigned pos, const std::string* s) {
    if (!asks(pos)) return;
    Requirement& q = require(pos);
    if (s) accept(q, keyed(k, address(s), pos));
    ++leaves_;
  }
  void value_leaf(KeyKind k, unsigned pos, std::uint64_t payload) {
    if (!asks(pos)) return;
    accept(require(pos), keyed(k, payload, pos));
    ++leaves_;
  }
  static bool noun_part(lexicon::PartKind k) { return k == PartKind::n || k == PartKind::pro; }

  // ---- Read from engine terms ----------------------------------------------------

  // A compound argument at `pos` of tag `name` (interned as `symbol`) and
  // `items` arguments; `asked` keeps what was asked last, to be asked
  // again.
  void compound_argument(std::string_view name, const std::string* symbol, unsigned items, unsigned pos,
                         ClauseStore::CompoundAsk& asked) {
    if (asked_before(asked, symbol, items, keys_.version())) {
      // Asked again as require() and the key made it.
      out_.reqs.emplace_back(asked.req);
      return;
    }
    // A one-word determiner matches what its word matches.
    if (name == "d") return;
    const bool sub = name == "sc1" || name == "sc11";
    const std::string* t = sub ? symbols_.find("sc1") : symbol;
    Requirement& q = require(pos);
    if (t) accept(q, code(kCompound, address(t), pos, items));
    if (!symbol) return;
    asked.tag = symbol;
    asked.items = items;
    asked.keys_version = keys_.version();
    q.stamp = requirement_stamp();
    asked.req = q;
  }

  // What a leaf of the goal asks (at an argument, or anywhere in the head).
  // Each cell is read once, by its Look: a goal's keys are made at every
  // call, and each field's link followed again would be paid each time.
  void leaf(Heap::Look d, unsigned pos) {
    switch (d.form()) {
      case Form::w: {
        const Heap::Look base = h_.look(d.field(1));
        if (base.kind != CellKind::text) return;
        const Heap::Look part = h_.look(d.field(2));
        const bool noun = part.kind == CellKind::unbound || part.is_form(Form::part_n) || part.is_form(Form::part_pro);
        text_leaf(pos, h_.text_of(base.at), symbol(base), noun);
        return;
      }
      case Form::s: {
        const Heap::Look text = h_.look(d.field(0));
        if (text.kind != CellKind::text) return;
        text_leaf(pos, h_.text_of(text.at), symbol(text), true);
        return;
      }
      case Form::p: {
        // A one-word name, as most are, asks by its kept texts, its words
        // not gathered.
        Heap::Look cur = h_.look(d.field(0));
        if (cur.kind != CellKind::pair) return;
        const Heap::Look n0 = h_.look(cur.head());
        if (n0.kind != CellKind::text) return;
        const std::string* first = symbol(n0);
        cur = h_.look(cur.tail());
        if (cur.kind == CellKind::nil && first && plans_ && asks(pos)) return kept_name_leaf(pos, first);
        InlineVec<std::string_view, 4> names;
        names.push_back(h_.text_of(n0.at));
        for (; cur.kind == CellKind::pair; cur = h_.look(cur.tail())) {
          const Heap::Look n = h_.look(cur.head());
          if (n.kind != CellKind::text) return;
          names.push_back(h_.text_of(n.at));
        }
        if (cur.kind != CellKind::nil) return;
        name_leaf(pos, first, detail::written_name(names));
        return;
      }
      case Form::a: {
        const Heap::Look x = h_.look(d.field(0));
        if (x.kind != CellKind::text) return;
        const std::string_view a = h_.text_of(x.at);
        if (a == "n" || a == "n1") return;
        symbol_leaf(kAtom, pos, symbol(x));
        return;
      }
      case Form::i: {
        const Heap::Look x = h_.look(d.field(0));
        if (x.kind != CellKind::integer) return;
        value_leaf(kNumber, pos, number_payload(h_.int_of(x.at)));
        return;
      }
      case Form::r: {
        const Heap::Look x = h_.look(d.field(0));
        if (x.kind != CellKind::real || !keyed_number(h_.real_of(x.at))) return;
        value_leaf(kNumber, pos, real_payload(h_.real_of(x.at)));
        return;
      }
      case Form::ch: {
        const Heap::Look x = h_.look(d.field(0));
        if (x.kind != CellKind::character) return;
        value_leaf(kChar, pos, static_cast<unsigned char>(h_.char_of(x.at)));
        return;
      }
      case Form::pred:
      case Form::fun:
      case Form::comm: {
        const Heap::Look x = h_.look(d.field(0));
        if (x.kind != CellKind::text) return;
        const KeyKind k = d.form() == Form::pred ? kPred : d.form() == Form::fun ? kFun : kComm;
        symbol_leaf(k, pos, symbol(x));
        return;
      }
      default: return;  // no, le, e, f, n, n1, col, sck: matched by other rules
    }
  }

  bool full() const { return leaves_ >= kMaxLeafRequirements || nodes_ >= kMaxGoalNodes; }

  // The items of `list`, the k-th at step k of the path when `stepped`.
  void walk_list(Heap::Look cur, int depth, bool stepped) {
    std::uint64_t k = 0;
    for (; cur.kind == CellKind::pair && !full(); cur = h_.look(cur.tail())) {
      if (stepped) trail_.step(++k);
      walk(h_.look(cur.head()), depth + 1);
      if (stepped) trail_.pop();
    }
  }

  // Whether `d` is a form walk() reads as a leaf alone.
  static bool leaf_form(const Heap::Look& d) {
    if (d.kind != CellKind::form) return false;
    switch (d.form()) {
      case Form::c:
      case Form::f:
      case Form::ml:
      case Form::ll:
      case Form::pred:
      case Form::fun:
      case Form::comm: return false;
      default: return true;
    }
  }
  // Whether the walk takes a node at `depth`, which it then counts.
  bool enter(int depth) {
    if (full() || depth > facts::kMaxTermDepth) return false;
    ++nodes_;
    return true;
  }

  void walk(Heap::Look d, int depth) {
    if (!enter(depth)) return;
    if (leaf_form(d)) return leaf(d, 0);
    switch (d.kind) {
      case CellKind::pair: {
        // A list in a list: no head's path is known to pair with it.
        const bool sure = sure_;
        sure_ = false;
        walk_list(d, depth, false);
        sure_ = sure;
        return;
      }
      case CellKind::form: break;
      default: return;
    }
    switch (d.form()) {
      case Form::c: {
        const Heap::Look tag = h_.look(d.field(0));
        if (tag.kind != CellKind::text || h_.text_of(tag.at) == "d") return;
        walk_list(h_.look(d.field(1)), depth, true);
        return;
      }
      case Form::f: walk(h_.look(d.field(1)), depth + 1); return;
      case Form::ml: {
        // An "or" in the list lets an element be missing.
        const Heap::Look chain = h_.look(d.field(1));
        for (Heap::Look link = chain; link.is_form(Form::ll); link = h_.look(link.field(2))) {
          const Heap::Look conj = h_.look(link.field(0));
          if (conj.kind != CellKind::text || h_.text_of(conj.at) == "or") return;
        }
        trail_.step(kChainStep);
        walk(chain, depth + 1);
        trail_.pop();
        return;
      }
      case Form::ll:
        walk(h_.look(d.field(1)), depth + 1);
        walk(h_.look(d.field(2)), depth + 1);
        return;
      case Form::pred:
      case Form::fun:
      case Form::comm:
        leaf(d, 0);
        walk_list(h_.look(d.field(1)), depth, true);
        return;
      default: return;  // a leaf, read above
    }
  }

  // ---- Read from a compiled goal, once -------------------------------------------
  //
  // The same walks over the nodes of a goal, as the engine term the goal
  // is taken up as (engine_convert.cpp) reads: each node as the form of
  // its kind, a variable and a labelled phrase as whatever the call binds.

  // The plan of `goal`, made when it has none or what it was made under
  // has changed.
  GoalPlan* plan_of(PRef goal) {
    if (!goal.p->interned()) return nullptr;
    std::shared_ptr<GoalPlans>& plans = goal.p->goal_plans();
    if (!plans) plans = std::make_shared<GoalPlans>();
    plans_ = plans.get();
    // A goal's node has one plan at most (remade_plan makes it again in
    // its place): the first found is the one.
    GoalPlan* plan = nullptr;
    for (GoalPlan& g : plans->goals)
      if (g.node == goal.at) {
        plan = &g;
        break;
      }
    const std::uint64_t widening = store_.widening_version();
    if (plan && plan->keys_version == keys_.version() && plan->widening_version == widening) return plan;
    return remade_plan(plan, goal, widening);
  }

  // The plan of `goal` made anew (in the place of `plan`, when it has
  // one). Apart from plan_of(), which finds the plan at nearly every call.
  [[gnu::noinline]] GoalPlan* remade_plan(GoalPlan* plan, PRef goal, std::uint64_t widening) {
    if (!plan) plan = &plans_->goals.emplace_back();
    make_plan(*plan, goal);
    plan->keys_version = keys_.version();
    plan->widening_version = widening;
    return plan;
  }

  void make_plan(GoalPlan& plan, PRef goal) {
    std::unique_ptr<PlanCounts> counts = std::move(plan.counts);
    plan = GoalPlan{};
    plan.node = goal.at;
    GoalKey scratch;
    GoalKeys reader(store_, h_, scratch);
    reader.plan_ = &plan;
    const Pattern& p = *goal.p;
    const PNode& n = goal.node();
    std::vector<std::uint32_t> path;
    for (std::uint32_t j = 0; j < p.count(n); ++j) {
      path.assign(1, j << 1 | 1);
      reader.slot_ = j + 1;
      reader.at_slot();
      reader.plan_walk(p, p.child(n, j), 1, path);
    }
    plan.at_call_only =
        std::all_of(plan.steps.begin(), plan.steps.end(), [](const PlanStep& s) { return s.at_call; });
    // The runs of nodes read now, which replay() takes at once.
    for (std::size_t j = 0; j < plan.steps.size();) {
      std::size_t end = j;
      std::uint32_t leaves = 0;
      for (; end < plan.steps.size() && !plan.steps[end].at_call; ++end) leaves += plan.steps[end].leaf;
      if (end > j) {
        plan.steps[j].run = static_cast<std::uint32_t>(end - j);
        plan.steps[j].run_leaves = leaves;
      }
      j = std::max(end, j + 1);
    }
    if (!plan.steps.empty() && !plan.steps[0].at_call && plan.steps[0].run_leaves == 0) plan.lead = plan.steps[0].run;
    if (!counts) counts = std::make_unique<PlanCounts>();
    ++counts->made;
    counts->version = 0;
    counts->of.assign(plan.reqs.size(), PlanCounts::kUncounted);
    plan.counts = std::move(counts);
    plan.asking = static_cast<std::uint32_t>(plan.steps.size());
    while (plan.asking > 0 && !plan.steps[plan.asking - 1].at_call && !plan.steps[plan.asking - 1].leaf)
      --plan.asking;
  }

  // A step of the plan: a node read now, with what it asked (when it added
  // a requirement); or, with `path`, a part read at the call.
  void plan_step(const std::vector<std::uint32_t>* path, int depth) {
    PlanStep s;
    s.depth = depth;
    s.slot = static_cast<std::uint8_t>(slot_);
    if (path) {
      s.at_call = true;
      s.path = static_cast<std::uint32_t>(plan_->paths.size());
      s.path_size = static_cast<std::uint32_t>(path->size());
      plan_->paths.insert(plan_->paths.end(), path->begin(), path->end());
      s.trail_size = static_cast<std::uint32_t>(trail_.size());
      s.trail_over = static_cast<std::uint32_t>(trail_.over());
      s.trail_last = trail_.back();
      s.open = static_cast<std::uint32_t>(plan_->open.size());
      if (path_keyed(slot_))
        for (std::uint64_t p : trail_)
          if (auto k = keys_.find(open_code(slot_, p))) plan_->open.push_back(*k);
      s.open_size = static_cast<std::uint32_t>(plan_->open.size()) - s.open;
    } else {
      s.req = static_cast<std::uint32_t>(plan_->reqs.size());
      if (!out_.reqs.empty()) {
        s.leaf = true;
        Requirement& q = plan_->reqs.emplace_back(out_.reqs.back());
        if (s.req < 0xFFFF) q.plan_at = static_cast<std::uint16_t>(s.req + 1);
        q.stamp = requirement_stamp();
        out_.reqs.clear();
      }
    }
    plan_->steps.push_back(std::move(s));
  }

  // Whether node `n` is taken up as an engine term the bindings of the
  // call decide: a variable, or a labelled phrase (its label's value).
  static bool bound_at_call(const PNode& n) {
    return n.kind == PKind::v || (n.kind == PKind::c && (n.sub & (kLabelled | kLabelled2)));
  }

  // leaf() of the engine term of leaf node `at`.
  void plan_leaf(const Pattern& p, std::uint32_t at, unsigned pos) {
    const PNode& n = p.node(at);
    switch (n.kind) {
      case PKind::w: {
        const std::string* base = p.node(p.child(n, 1)).v.s;
        const auto part = static_cast<PartKind>(p.node(p.child(n, 2)).sub);
        text_leaf(pos, *base, base, noun_part(part));
        return;
      }
      case PKind::s: text_leaf(pos, *n.v.s, n.v.s, true); return;
      case PKind::p: {
        if (p.count(n) == 0) return;
        name_leaf(pos, p.node(p.child(n, 0)).v.s, detail::written_name(p, n));
        return;
      }
      case PKind::a:
        if (*n.v.s == "n" || *n.v.s == "n1") return;
        symbol_leaf(kAtom, pos, n.v.s);
        return;
      case PKind::i: value_leaf(kNumber, pos, number_payload(n.v.i)); return;
      case PKind::r:
        if (keyed_number(n.v.r)) value_leaf(kNumber, pos, real_payload(n.v.r));
        return;
      case PKind::ch: value_leaf(kChar, pos, static_cast<unsigned char>(static_cast<char>(n.v.i))); return;
      case PKind::pred:
      case PKind::fun:
      case PKind::comm: symbol_leaf(call_kind(n.kind), pos, n.v.s); return;
      default: return;
    }
  }

  // walk() of the engine term of node `at` at `depth`; `path` leads to it.
  void plan_walk(const Pattern& p, std::uint32_t at, int depth, std::vector<std::uint32_t>& path) {
    if (depth > facts::kMaxTermDepth) return;
    const PNode& n = p.node(at);
    // Child k, by `way` in the engine term, at its step of the slot's path
    // (as walk() steps).
    const auto child = [&](std::uint32_t k, std::initializer_list<std::uint32_t> way, int d) {
      const std::size_t size = path.size();
      path.insert(path.end(), way);
      const bool step = n.kind != PKind::ll;
      if (step) trail_.push(child_path(n.kind, trail_.back(), k));
      plan_walk(p, p.child(n, k), d, path);
      if (step) trail_.pop();
      path.resize(size);
    };
    if (bound_at_call(n) || !walked_as_compiled(p, n)) return plan_step(&path, depth);
    // A leaf's requirement, and a call's for its name, are its node's.
    if (n.kind != PKind::c && n.kind != PKind::ml && n.kind != PKind::ll) plan_leaf(p, at, 0);
    plan_step(nullptr, depth);
    switch (n.kind) {
      case PKind::c:
        if (*n.v.s == "d") return;
        for (std::uint32_t k = 0; k < p.count(n); ++k) child(k, {1u << 1, k << 1 | 1}, depth + 1);
        return;
      case PKind::ml:
        // An "or" in the list lets an element be missing.
        if (p.node(chain_stop(p, n)).kind != PKind::ll) child(0, {1u << 1}, depth + 1);
        return;
      case PKind::ll:
        child(0, {1u << 1}, depth + 1);
        child(1, {2u << 1}, depth + 1);
        return;
      case PKind::pred:
      case PKind::fun:
      case PKind::comm:
        for (std::uint32_t k = 0; k < p.count(n); ++k) child(k, {1u << 1, k << 1 | 1}, depth + 1);
        return;
      default: return;
    }
  }

  // Whether walk() reads the engine term of node `n` as its own nodes say:
  // not for a chain whose end a variable gives (whether it holds an "or"
  // is known at the call only), nor for the nodes that are no engine form.
  static bool walked_as_compiled(const Pattern& p, const PNode& n) {
    switch (n.kind) {
      case PKind::ml: return !bound_at_call(p.node(chain_stop(p, n)));
      case PKind::l:
      case PKind::sck:
      case PKind::text:
      case PKind::number:
      case PKind::part: return false;
      default: return true;
    }
  }
  // The first link of chain `n` whose conjunction is "or", or else the
  // node its links end in.
  static std::uint32_t chain_stop(const Pattern& p, const PNode& n) {
    std::uint32_t link = p.child(n, 0);
    while (p.node(link).kind == PKind::ll && *p.node(link).v.s != "or") link = p.child(p.node(link), 1);
    return link;
  }

  // ---- A plan read at the call ---------------------------------------------------

  // run() of a goal by its plan.
  void replay(GoalPlan& plan, term args) {
    // The plan stays as it is while it is read: its size is read once, not
    // again after each requirement added.
    const std::size_t steps = plan.asking;
    out_.counts = plan.counts.get();
    out_.counts_made = plan.counts->made;
    nodes_ = static_cast<int>(std::min<std::uint32_t>(plan.lead, kMaxGoalNodes));
    for (std::size_t j = plan.lead; j < steps;) {
      // Once full, every later node is passed over, as walk() passes it.
      if (full()) break;
      const PlanStep& s = plan.steps[j];
      if (s.at_call) {
        const Heap::Look d = h_.look(plan.ends.follow(h_, args, j, plan.paths.data() + s.path, s.path_size));
        if (d.kind == CellKind::pair || d.kind == CellKind::form) {
          slot_ = s.slot;
          trail_.resume(s.trail_last, s.trail_size, s.trail_over);
          open_above_ = plan.open.data() + s.open;
          open_above_size_ = s.open_size;
          open_above_depth_ = s.trail_size;
          step_ = std::uint64_t{plan.node} << 32 | j;
          // A leaf, as most parts read at the call are, is walked here,
          // without the call.
          if (!leaf_form(d)) {
            walk(d, s.depth);
          } else if (enter(s.depth)) {
            leaf(d, 0);
          }
          step_.reset();
          open_above_size_ = open_above_depth_ = 0;
        } else if (s.depth <= facts::kMaxTermDepth) {
          // An unbound part, or a bare value, asks nothing: walk() would
          // count its node alone, and so it is counted here.
          ++nodes_;
        }
        ++j;
        continue;
      }
      // The node alone; or the run of nodes read now it begins, when the
      // walk stays short of full all through it.
      std::uint32_t nodes = 1, leaves = s.leaf;
      if (s.run > 0 && nodes_ + static_cast<int>(s.run) <= kMaxGoalNodes &&
          leaves_ + s.run_leaves < kMaxLeafRequirements) {
        nodes = s.run;
        leaves = s.run_leaves;
      }
      nodes_ += static_cast<int>(nodes);
      leaves_ += leaves;
      // Through pointers read once: the key's growth could not move them.
      for (const Requirement *q = plan.reqs.data() + s.req, *end = q + leaves; q != end; ++q) out_.reqs.emplace_back(*q);
      j += nodes;
    }
    slot_ = 0;
    trail_.clear();
  }

  ClauseStore& store_;
  const Heap& h_;
  GoalKey& out_;
  Symbols& symbols_;
  KeyTable& keys_;

  std::size_t leaves_ = 0;
  int nodes_ = 0;
  unsigned slot_ = 0;  // the argument of the goal being walked
  // The paths from the slot down to the node walked, each step's (the
  // last the node's own), within a slot.
  Trail trail_;
  // Whether the nodes walked lie on paths the head's keys are made by.
  bool sure_ = true;
  GoalPlan* plan_ = nullptr;  // the plan being made
  GoalPlans* plans_ = nullptr;  // the plans of the goal, when it has them
  // While a part read at the call is walked: the keys its plan found of
  // the first open_above_depth_ paths of the trail.
  const Key* open_above_ = nullptr;
  std::size_t open_above_size_ = 0, open_above_depth_ = 0;
  // Meanwhile, the goal's node and the step, as NameTexts::asked keeps them.
  std::optional<std::uint64_t> step_;
};

}  // namespace


void clause_keys(ClauseStore& store, Record& r) { HeadKeys(store, r).run(); }

void goal_requirements(ClauseStore& store, const Heap& h, std::string_view tag, term args, GoalKey& out,
                       PRef goal) {
  out.reqs.clear();
  GoalKeys(store, h, out).run(tag, args, goal);
}

namespace {

// The new word plan of `goal`, to be made by the caller. Apart from
// word_plan_of(), which finds the plan at nearly every call.
[[gnu::noinline]] WordPlan& new_word_plan(PRef goal) {
  std::shared_ptr<GoalPlans>& plans = goal.p->goal_plans();
  if (!plans) plans = std::make_shared<GoalPlans>();
  WordPlan& w = plans->words.emplace_back();
  w.node = goal.at;
  return w;
}

}  // namespace

WordPlan& word_plan_of(PRef goal, bool& made) {
  if (GoalPlans* plans = goal.p->goal_plans().get())
    for (WordPlan& w : plans->words)
      if (w.node == goal.at) return w;
  made = true;
  return new_word_plan(goal);
}

void call_requirements(ClauseStore& store, const Heap& h, term args, GoalKey& out) {
  out.reqs.clear();
  GoalKeys(store, h, out).run_call(args);
}

namespace {

// The plan of the call node `call`, remade as `plan` (or made, when it is
// null) after what it was made under has changed: each argument's
// requirement as run_call() of its engine term would make it, where its
// pattern decides it.
[[gnu::noinline]] CallPlan& make_call_plan(ClauseStore& store, const Heap& h, PRef call, CallPlan* plan) {
  std::shared_ptr<GoalPlans>& plans = call.p->goal_plans();
  if (!plans) plans = std::make_shared<GoalPlans>();
  if (!plan) plan = &plans->calls.emplace_back();
  *plan = CallPlan{};
  plan->node = call.at;
  plan->keys_version = store.keys().version();
  plan->widening_version = store.widening_version();
  plan->args.resize(std::min<std::uint32_t>(call.count(), kMaxArgumentKeys));
  for (std::uint32_t i = 0; i < plan->args.size(); ++i) {
    CallArg& a = plan->args[i];
    a.pos = static_cast<std::uint8_t>(i + 1);
    const PRef x = call.child(i);
    if (x.node().kind == PKind::v) {
      a.at_call = x.node().sub != 1;
      a.slot = x.node().first;
      a.any = store.keys().find(code(kVariable, 0, i + 1));
      continue;
    }
    GoalKey made;
    GoalKeys(store, h, made).fixed_argument(x, i + 1, a.compound);
    a.asks = !made.reqs.empty();
    if (a.asks) {
      a.req = made.reqs.front();
      a.req.stamp = requirement_stamp();
    }
  }
  // An argument's requirement holds for a head with a variable there while
  // the key of a head's variable there is one of its keys, as it is of
  // every requirement of an argument once the key table holds it.
  const std::uint8_t open = store.var_args_of_call(Word{*call.node().v.s, '_', call.node().v.s});
  for (std::uint32_t i = 0; i < plan->args.size(); ++i) {
    CallArg& a = plan->args[i];
    using Ask = CallArg::Ask;
    a.now = a.at_call ? Ask::at_call : a.asks ? Ask::fixed : Ask::nothing;
    if ((open >> i & 1) && a.now != Ask::nothing && store.keys().find(code(kVariable, 0, i + 1))) {
      plan->left_out |= std::uint8_t(1u << i);
      a.now = Ask::nothing;
    }
  }
  set_asking(*plan);
  return *plan;
}

CallPlan& call_plan_of(ClauseStore& store, const Heap& h, PRef call) {
  if (const auto& plans = call.p->goal_plans())
    for (CallPlan& c : plans->calls)
      if (c.node == call.at) {
        if (c.keys_version == store.keys().version() && c.widening_version == store.widening_version()) return c;
        return make_call_plan(store, h, call, &c);
      }
  return make_call_plan(store, h, call, nullptr);
}

// A call's requirements are made in the place of those its key held
// before (GoalKey::clear leaves them there): `made` counts the call's own,
// the first of the key's. A recursion's call asks, level after level, what
// its plan's arguments asked last, which the key of its search at a depth
// mostly holds already from the call before.

// Drops the key's requirements past the first `made`.
inline void drop_past(GoalKey& out, std::size_t made) {
  while (out.reqs.size() > made) out.reqs.pop_back();
}

// Makes the requirement `q`, kept to be asked again, the call's next one:
// the key's requirement in that place stays when it is `q` by its stamp
// (Requirement::stamp), and is replaced by a copy of `q` otherwise.
[[gnu::always_inline]] inline void ask_kept(GoalKey& out, std::size_t& made, const Requirement& q) {
  if (made < out.reqs.size()) {
    if (q.stamp != 0 && out.reqs[made].stamp == q.stamp) {
      ++made;
      return;
    }
    drop_past(out, made);
  }
  out.reqs.emplace_back(q);
  ++made;
}

// The call's next requirement, of its argument at `pos`, made new: the
// key's requirement in that place emptied, or one added.
[[gnu::always_inline]] inline Requirement& ask_new(GoalKey& out, std::size_t& made, unsigned pos) {
  if (made < out.reqs.size()) {
    Requirement& q = out.reqs[made++];
    q.keys.clear();
    q.pos = static_cast<std::uint8_t>(pos);
    q.whole_head = false;
    q.plan_at = 0;
    q.stamp = 0;
    return q;
  }
  ++made;
  return out.reqs.emplace_back(static_cast<std::uint8_t>(pos));
}

// What the value `d` of a call's variable argument at `pos` asks when no
// shortcut of call_requirements() reads it: out of line, as its walk's
// state is large and most calls do not need it. Gives the number of the
// call's requirements made so far, as a value, so that the caller's count
// need not stand in memory for it.
[[gnu::noinline]] std::size_t argument_by_walk(ClauseStore& store, const Heap& h, Heap::Look d, unsigned pos,
                                               CallArg& a, GoalKey& out, std::size_t made) {
  drop_past(out, made);
  GoalKeys(store, h, out).argument(d, pos, a.compound);
  return out.reqs.size();
}

// What a call's variable argument `a` asks whose value is a number, an
// atom or a text is-a does not widen: a head's variable or its own key `c`
// at the position (as GoalKeys::leaf() asks of them there). Inline, as are
// the requirements and keys added by emplace_back here, which push_back
// may leave a call.
[[gnu::always_inline]] inline void ask_value(const KeyTable& keys, const CallArg& a, unsigned pos,
                                             std::optional<KeyTable::Code> c, GoalKey& out, std::size_t& made) {
  Requirement& q = ask_new(out, made, pos);
  if (a.any) q.keys.emplace_back(*a.any);
  if (c)
    if (auto k = keys.find(*c)) q.keys.emplace_back(*k);
}

// What the variable argument `a` at `pos` of a call whose cells are
// `cells` asks, by its value. Inline in call_requirements(), where every
// call asks it. With `kFrame`, of a call whose cells are known to be a
// frame, whose slots hold the variables' cells themselves: `cells` is then
// the frame's first slot, found once for all the call's arguments.
template <bool kFrame>
[[gnu::always_inline]] inline void ask_at_call(ClauseStore& store, const Heap& h, term cells, CallArg& a,
                                               unsigned pos, GoalKey& out, std::size_t& made) {
  const KeyTable& keys = store.keys();
  // The variable's recorded cell (recorded_cell of its node).
  std::optional<term> cell;
  if constexpr (kFrame) {
    cell = term{cells.at + a.slot};
  } else {
    cell = cells.at == 0 ? std::nullopt : h.slot_value(cells, a.slot);
    if (!cell) return;
  }
  const Heap::Look d = h.look(*cell);
  if (d.kind != CellKind::form) return;
  // A compound, the value of a recursion's argument mostly, asked as it
  // was asked last: told apart before the other forms. What the argument
  // asked last was asked under the plan's keys, which are the store's
  // keys here (call_plan_of has just made the plan again when they were
  // not, and that emptied what its arguments asked): only its tag and
  // number of items are compared.
  if (d.form() == Form::c) {
    const Heap::Look tag = h.look(d.field(0));
    const std::string* symbol = tag.kind == CellKind::text ? h.symbol_of(tag.at) : nullptr;
    if (symbol && symbol == a.compound.tag && list_items(h, d.field(1)) == a.compound.items) {
      ask_kept(out, made, a.compound.req);
      return;
    }
    made = argument_by_walk(store, h, d, pos, a, out, made);
    return;
  }
  switch (d.form()) {
    case Form::i: {
      const Heap::Look x = h.look(d.field(0));
      if (x.kind == CellKind::integer)
        ask_value(keys, a, pos, code(kNumber, number_payload(h.int_of(x.at)), pos), out, made);
      return;
    }
    case Form::r: {
      const Heap::Look x = h.look(d.field(0));
      if (x.kind != CellKind::real) return;
      const double r = h.real_of(x.at);
      if (keyed_number(r)) ask_value(keys, a, pos, code(kNumber, real_payload(r), pos), out, made);
      return;
    }
    case Form::a: {
      const Heap::Look x = h.look(d.field(0));
      if (x.kind != CellKind::text) return;
      // The atom asked last, as a recursion's end (nil) asks at each of its
      // calls, asked again as it was asked, under the plan's keys as a
      // compound is: "n" and "n1", which ask nothing, are never kept.
      const std::string* written = h.symbol_of(x.at);
      if (written && written == a.atom.tag) {
        ask_kept(out, made, a.atom.req);
        return;
      }
      if (h.text_of(x.at) == "n" || h.text_of(x.at) == "n1") return;
      // interned() of the atom, with its symbol read once above rather
      // than again.
      const std::string* s = written ? written : store.symbols().find(h.text_of(x.at));
      ask_value(keys, a, pos, s ? std::optional(code(kAtom, address(s), pos)) : std::nullopt, out, made);
      if (!written) return;
      Requirement& q = out.reqs[made - 1];
      q.stamp = requirement_stamp();
      a.atom.tag = written;
      a.atom.req = q;
      return;
    }
    case Form::s: {
      const Heap::Look x = h.look(d.field(0));
      if (x.kind != CellKind::text) return;
      if (widens(store)) break;
      const std::string* s = interned(h, store.symbols(), x);
      ask_value(keys, a, pos, s ? std::optional(code(kText, address(s), pos)) : std::nullopt, out, made);
      return;
    }
    default: break;
  }
  made = argument_by_walk(store, h, d, pos, a, out, made);
}

// What the arguments of `call` that ask something by `plan` ask, in order,
// made in the place of the requirements `out` held; with `kFrame`, of a
// call whose cells are a frame (ask_at_call).
template <bool kFrame>
[[gnu::always_inline]] inline void ask_plan(ClauseStore& store, const Heap& h, PRef call, CallPlan& plan,
                                            GoalKey& out) {
  // Only the arguments that ask something are visited, in order.
  const term cells = kFrame ? Heap::frame_value(call.cells, 0) : call.cells;
  std::size_t made = 0;
  for (CallArg* const* at = plan.asking.data(), *const* end = at + plan.asking_size; at != end; ++at) {
    CallArg& a = **at;
    if (a.now == CallArg::Ask::fixed) {
      ask_kept(out, made, a.req);
      continue;
    }
    ask_at_call<kFrame>(store, h, cells, a, a.pos, out, made);
  }
  drop_past(out, made);
}

}  // namespace

void call_requirements(ClauseStore& store, const Heap& h, PRef call, GoalKey& out) {
  // The arguments the pattern holds ask what their plan made; a variable's
  // value asks as the same value of an engine list would, a compound asked
  // again as it was asked last.
  CallPlan& plan = call_plan_of(store, h, call);
  if (plan.left_out) {
    out.left_out = plan.left_out;
    out.heap = &h;
    out.call = call;
  }
  // Most calls are read in a frame: told once, not at each argument.
  if (Heap::is_frame(call.cells)) [[likely]] {
    ask_plan<true>(store, h, call, plan, out);
  } else {
    ask_plan<false>(store, h, call, plan, out);
  }
}

void left_out_requirements(ClauseStore& store, GoalKey& key) {
  // The plan is the call's: the key table stands as at the call, and so
  // does the widening, which changes only between questions. The later
  // calls of the node ask every argument the plan left out.
  const Heap& h = *key.heap;
  CallPlan& plan = call_plan_of(store, h, key.call);
  const std::uint8_t left = key.left_out;
  key.left_out = 0;
  // After the requirements the call made.
  std::size_t made = key.reqs.size();
  unsigned pos = 0;
  for (CallArg& a : plan.args) {
    ++pos;
    if (plan.left_out >> (pos - 1) & 1) a.now = a.at_call ? CallArg::Ask::at_call : CallArg::Ask::fixed;
    if (!(left >> (pos - 1) & 1)) continue;
    if (a.at_call) {
      ask_at_call<false>(store, h, key.call.cells, a, pos, key, made);
    } else {
      ask_kept(key, made, a.req);
    }
  }
  plan.left_out = 0;
  set_asking(plan);
}

void ClauseStore::refresh_vocabulary() {
  const std::uint64_t version = widening_version();
  if (version == widened_version_) return;
  widened_.clear();
  vocabulary_.clear();
  reach_.clear();
  widened_version_ = version;
  semantics_.for_each<grammar::is0>([&](const grammar::is0& f) {
    vocabulary_.push_back(f.word);
    vocabulary_.push_back(f.kind);
    return false;
  });
  semantics_.for_each<grammar::eq0>([&](const grammar::eq0& f) {
    vocabulary_.push_back(f.first);
    vocabulary_.push_back(f.second);
    return false;
  });
  std::sort(vocabulary_.begin(), vocabulary_.end());
  vocabulary_.erase(std::unique(vocabulary_.begin(), vocabulary_.end()), vocabulary_.end());
}

bool ClauseStore::in_semantics(std::string_view word) {
  refresh_vocabulary();
  return std::binary_search(vocabulary_.begin(), vocabulary_.end(), word, std::less<>());
}

const std::vector<std::string>& ClauseStore::widened(std::string_view word) {
  refresh_vocabulary();
  auto it = widened_.find(std::string(word));
  if (it != widened_.end()) return it->second;
  // Each word's walk is made once for every word it may reach.
  if (reach_.size() != vocabulary_.size()) {
    reach_.clear();
    for (const std::string& a : vocabulary_) reach_.push_back(grammar::is_a_reach(semantics_, a));
  }
  std::vector<std::string> out;
  for (std::size_t j = 0; j < vocabulary_.size(); ++j)
    if (vocabulary_[j] != word && std::binary_search(reach_[j].begin(), reach_[j].end(), word, std::less<>()))
      out.push_back(vocabulary_[j]);
  return widened_.emplace(std::string(word), std::move(out)).first->second;
}

}  // namespace velmor::kb
