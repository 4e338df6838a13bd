// Retrieval from the knowledge base (the candidate clauses of a goal, the
// whole-base and chain walks, the compiled searches of the engine), and
// deleting: matching clauses, a chain's rules, whole chains, and the trees
// of chapters.
#include "knowledge_base/kb_store.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <forward_list>
#include <initializer_list>
#include <utility>
#include <vector>

#include "knowledge_base/engine_impl.h"
#include "knowledge_base/kb_store_impl.h"
#include "platform_layer/core/inline_vec.h"
#include "term_conversion/conversion.h"

namespace velmor::kb {

using namespace detail;

namespace {

const sterm& true_body() {
  static const sterm t = sterm::a{"true"};
  return t;
}

}  // namespace

// ---- Retrieval -------------------------------------------------------------

namespace {

CompiledClause compiled_of(const Record& r) { return CompiledClause{r.pattern, r.head, r.body, r.fact, r.ref}; }

Clause clause_of_compiled(const CompiledClause& c) {
  return Clause{c.pattern.to_sterm(c.head), c.pattern.to_sterm(c.body), c.ref};
}

}  // namespace

Clause detail::clause_of(const Record& r) { return clause_of_compiled(compiled_of(r)); }

// Inline in each of its uses here, start_search's (every goal's) above all.
[[gnu::always_inline]] inline void KnowledgeBase::begin_search(CandidateSearch& s) {
  if (!is_open()) [[unlikely]]
    need_open();
  // Only the walk over every chain (Indexing off) leaves the future work
  // chain out.
  const bool indexed = indexing();
  if (!indexed) exclude_future_chain();
  s.start(indexed);
}

void KnowledgeBase::start_search(CandidateSearch& s) {
  // The window's events go through a few times a second while a proof
  // runs, not at every rule trial, which they would slow many times over.
  if (gui_ && gui_->eventsDue()) [[unlikely]] {
    db();
    const Searching searching(searching_);
    let_events_through();
  }
  begin_search(s);
}

void KnowledgeBase::exclude_future_chain() {
  // Asked at every search with Indexing off: the name is made only after
  // it may have changed. The store keeps it whatever file it holds, and
  // compares it with each chain's name as the walk comes to the chain, so
  // a chain of that name made since is left out too.
  if (excluded_names_ == work_chain_names_) return;
  store_.set_excluded(get_work_chain("future"));
  excluded_names_ = work_chain_names_;
}

bool KnowledgeBase::ind_clause(const sent& goal, FunctionRef<bool(const Clause&)> k) {
  const Searching searching(searching_);
  CandidateSearch s(store_);
  s.key() = words_key(pred_words(goal), subj_words(goal), obj_words(goal));
  db();
  let_events_through();
  begin_search(s);
  const int level = get_ind_stack_level();
  while (const Record* r = s.next()) {
    const RecordPtr hold = const_cast<Record*>(r)->shared_from_this();
    if (k(clause_of(*r))) return true;
    restore_ind_stack_level(level);  // resumed: back to the level it began at
  }
  return false;
}

bool KnowledgeBase::whole_base(FunctionRef<bool(Record&)> k) {
  db();
  const Searching searching(searching_);
  let_events_through();
  exclude_future_chain();
  CandidateSearch s(store_);
  s.start(false);
  while (const Record* r = s.next())
    if (k(const_cast<Record&>(*r))) return true;
  return false;
}

bool KnowledgeBase::clause(FunctionRef<bool(const Clause&)> k) {
  return whole_base([&](Record& r) {
    const RecordPtr hold = r.shared_from_this();
    return k(clause_of(r));
  });
}

namespace {

// A pattern's nodes are the converters' node records as they lie (PNode has
// their layout), each kind read as the form Pattern::to_sterm reads it.
using NodeKind = conv::TermNodes::Kind;
using NodeRecord = conv::TermNodes::Node;
static_assert(sizeof(PNode) == sizeof(NodeRecord) && offsetof(PNode, kind) == offsetof(NodeRecord, kind) &&
              offsetof(PNode, sub) == offsetof(NodeRecord, sub) &&
              offsetof(PNode, count) == offsetof(NodeRecord, count) &&
              offsetof(PNode, first) == offsetof(NodeRecord, first) &&
              offsetof(PNode, v) == offsetof(NodeRecord, value) && sizeof(PKind) == 1 &&
              kWide == conv::TermNodes::kWide);
constexpr NodeKind kind_of(PKind k) {
  switch (k) {
    case PKind::v: return NodeKind::v;
    case PKind::c: return NodeKind::c;
    case PKind::l: return NodeKind::l;
    case PKind::n: case PKind::part: return NodeKind::n;
    case PKind::n1: return NodeKind::n1;
    case PKind::ml: return NodeKind::ml;
    case PKind::ll: return NodeKind::ll;
    case PKind::a: return NodeKind::a;
    case PKind::i: case PKind::number: return NodeKind::i;
    case PKind::r: return NodeKind::r;
    case PKind::s: case PKind::text: return NodeKind::s;
    case PKind::ch: return NodeKind::ch;
    case PKind::w: return NodeKind::w;
    case PKind::e: return NodeKind::e;
    case PKind::le: return NodeKind::le;
    case PKind::p: return NodeKind::p;
    case PKind::fun: return NodeKind::fun;
    case PKind::pred: return NodeKind::pred;
    case PKind::comm: return NodeKind::comm;
    case PKind::no: return NodeKind::no;
    case PKind::sck: case PKind::col: return NodeKind::other;
  }
  return NodeKind::other;
}
constexpr std::size_t kKinds = static_cast<std::size_t>(PKind::part) + 1;
static_assert(kKinds <= conv::TermNodes::kKindCodes);
constexpr conv::TermNodes::Kinds node_kinds() {
  conv::TermNodes::Kinds out{};
  for (auto& k : out) k = NodeKind::other;
  for (std::size_t k = 0; k < kKinds; ++k) out[k] = kind_of(static_cast<PKind>(k));
  return out;
}
constexpr conv::TermNodes::Kinds kNodeKinds = node_kinds();

NodeRecord record_of(const PNode& n) {
  NodeRecord out;
  std::memcpy(static_cast<void*>(&out), &n, sizeof out);
  return out;
}
NodeRecord record_of(PKind kind) {
  NodeRecord out;
  out.kind = static_cast<std::uint8_t>(kind);
  return out;
}

// The part of speech of the word node `at` of a pattern, its third child,
// read into `out` in place.
void pattern_part(const Pattern& p, std::uint32_t at, lexicon::Part& out) {
  const PNode& node = p.node(p.child(p.node(at), 2));
  out.kind = static_cast<lexicon::PartKind>(node.sub);
  if (out.kind == lexicon::PartKind::art || out.kind == lexicon::PartKind::pro) {
    out.text = *node.v.s;
  } else {
    out.text.clear();
  }
  const std::uint32_t forms = p.count(node);
  out.anomalies.resize(forms);
  for (std::uint32_t j = 0; j < forms; ++j) out.anomalies[j] = static_cast<int>(p.node(p.child(node, j)).v.i);
}

// A pattern's nodes as the converters read a compiled generic term.
class PatternNodes final : public conv::TermNodes::Holder {
 public:
  explicit PatternNodes(const Pattern& p) : p_(p) {}
  conv::TermNodes nodes() const { return conv::TermNodes(p_.nodes(), kNodeKinds, *this); }

  NodeRecord outside(std::uint32_t at) const override { return record_of(p_.node(at)); }
  void part(std::uint32_t at, lexicon::Part& out) const override { pattern_part(p_, at, out); }
  sterm term(std::uint32_t at) const override { return p_.to_sterm(at); }

 private:
  const Pattern& p_;
};

// A use of a pattern whose variables hold values that are written purely
// (detail::stored_args_later), read as the converters read the stored form
// of the use: a variable reads as the stored form of its value, taken from
// the heap in place. The nodes of a value are numbered from kOutside on, in
// the order they are first read; the pattern's own nodes by their place.
class BoundNodes final : public conv::TermNodes::Holder {
 public:
  BoundNodes(Engine& e, PRef use, binding_list env) : p_(*use.p), e_(e), cells_(use.cells), env_(env) {}
  conv::TermNodes nodes() const { return conv::TermNodes(p_.nodes(), kNodeKinds, *this, static_cast<std::uint8_t>(PKind::v)); }

  NodeRecord outside(std::uint32_t at) const override {
    if (at & kValue) {
      const std::uint32_t k = at & ~kValue;
      for (const auto& [place, count] : wide_)
        if (place == k) {
          NodeRecord out = record_of(PKind::number);
          out.value.integer = count;
          return out;
        }
      return value_node(values_[k]);
    }
    if (const auto value = value_at(at)) return value_node(*value);
    return record_of(p_.node(at));
  }
  void part(std::uint32_t at, lexicon::Part& out) const override {
    if (const auto value = value_at(at)) {
      const Heap& h = e_.heap();
      out = detail::stored_part(e_, h.field(h.deref(*value), 2), env_);
      return;
    }
    pattern_part(p_, at, out);
  }
  sterm term(std::uint32_t at) const override {
    if (const auto value = value_at(at)) {
      auto out = e_.to_stored(*value, env_);
      assert(out && "a value written later failed to write");
      return out ? std::move(*out) : sterm::n{};
    }
    return detail::stored_now(e_, PRef{&p_, at, cells_}, env_);
  }

  static constexpr std::uint32_t kValue = conv::TermNodes::kOutside;

  // What lay() keeps from one use to the next: the records of the first
  // term of the pattern it laid last and the places of its variables among
  // them (a pattern whose first records are those has that term's extent
  // and variables), and the room the nodes are laid in.
  struct Laying {
    std::vector<NodeRecord> head;
    std::vector<std::uint32_t> vars;
    std::vector<NodeRecord> laid;
  };

  // The nodes of a use of a pattern's first term, each as outside() gives
  // it, laid into `to.laid`: the pattern's nodes the term spans, in their
  // places, then the nodes of its variables' values in their numbers' order
  // (node kValue | k at the term's extent + k). True when the records alone
  // tell the term, so that a term of the same records reads the same: every
  // text is interned and no value holds a node that reads more than its
  // record (a part of speech, a character, an unbound variable).
  bool lay(Laying& to) const {
    const std::size_t known = to.head.size();
    if (known == 0 || known > p_.size() ||
        std::memcmp(static_cast<const void*>(p_.nodes()), to.head.data(), known * sizeof(NodeRecord)) != 0) {
      to.vars.clear();
      const std::uint32_t end = p_.end_of(0);
      for (std::uint32_t at = 0; at < end; ++at)
        if (p_.node(at).kind == PKind::v) to.vars.push_back(at);
      to.head.resize(end);
      std::memcpy(static_cast<void*>(to.head.data()), p_.nodes(), std::size_t{end} * sizeof(NodeRecord));
      to.laid.assign(to.head.begin(), to.head.end());
    }
    const auto base = static_cast<std::uint32_t>(to.head.size());
    bool told = p_.interned();
    const auto given = [&](NodeRecord n) {
      switch (static_cast<PKind>(n.kind)) {
        case PKind::part: case PKind::ch: case PKind::col: case PKind::sck: told = false; break;
        default: break;
      }
      if (n.count != 0 && (n.first & kValue)) n.first = base + (n.first & ~kValue);
      return n;
    };
    // The term's own nodes lie as they were laid last but for its
    // variables, laid again.
    to.laid.resize(base);
    for (const std::uint32_t at : to.vars) to.laid[at] = given(outside(at));
    for (std::uint32_t k = 0; k < values_.size(); ++k) to.laid.push_back(given(outside(kValue | k)));
    return told && texts_.empty();
  }

 private:
  // The engine term node `at` stands for: a value's node, or a variable
  // of the pattern's use.
  std::optional<kb::term> value_at(std::uint32_t at) const {
    if (at & kValue) return values_[at & ~kValue];
    if (p_.node(at).kind != PKind::v) return std::nullopt;
    return recorded_cell(e_.heap(), PRef{&p_, at, cells_});
  }

  // The node of the engine term `t`, as the pattern of the stored form
  // ToStored writes of it reads; its children are numbered here.
  NodeRecord value_node(kb::term t) const {
    const Heap& h = e_.heap();
    const kb::term d = h.deref(t);
    if (h.kind(d) == CellKind::text) {
      NodeRecord out = record_of(PKind::s);  // a word's surface or base, or a name
      out.value.text = text(d);
      return out;
    }
    // What no converter reads.
    NodeRecord out = record_of(PKind::col);
    if (h.kind(d) != CellKind::form) return out;
    const auto f = [&](int k) { return h.deref(h.field(d, k)); };
    const auto with_text = [&](PKind k, kb::term cell) {
      out.kind = static_cast<std::uint8_t>(k);
      out.value.text = text(cell);
    };
    const auto with_integer = [&](PKind k, std::int64_t i) {
      out.kind = static_cast<std::uint8_t>(k);
      out.value.integer = i;
    };
    const auto tagged = [&](PKind k) {
      with_text(k, f(0));
      children_of_list(f(1), out);
    };
    switch (h.form(d)) {
      case Form::c: tagged(PKind::c); break;
      case Form::pred: tagged(PKind::pred); break;
      case Form::fun: tagged(PKind::fun); break;
      case Form::comm: tagged(PKind::comm); break;
      case Form::e: out = record_of(PKind::e); children(out, {h.field(d, 0)}); break;
      case Form::le: out = record_of(PKind::le); children(out, {h.field(d, 0)}); break;
      case Form::w:
        with_integer(PKind::w, static_cast<int>(h.int_of(f(3))));
        children(out, {h.field(d, 0), h.field(d, 1), h.field(d, 2)});
        break;
      case Form::i: with_integer(PKind::i, static_cast<std::int32_t>(h.int_of(f(0)))); break;
      case Form::r: out = record_of(PKind::r); out.value.real = h.real_of(f(0)); break;
      case Form::a: with_text(PKind::a, f(0)); break;
      case Form::s: with_text(PKind::s, f(0)); break;
      case Form::ch: out = record_of(PKind::ch); break;
      case Form::p: out = record_of(PKind::p); children_of_list(f(0), out); break;
      case Form::ll:
        with_text(PKind::ll, f(0));
        children(out, {h.field(d, 1), h.field(d, 2)});
        break;
      case Form::ml:
        with_integer(PKind::ml, static_cast<int>(h.int_of(f(0))));
        children(out, {h.field(d, 1)});
        break;
      case Form::no:
        with_text(PKind::no, f(0));
        children(out, {h.field(d, 1)});
        break;
      case Form::n: out = record_of(PKind::n); break;
      case Form::n1: out = record_of(PKind::n1); break;
      default:
        // A part of speech reads as a pattern's part node does; a colour,
        // as no converter reads it.
        if (detail::part_kind(h.form(d))) out = record_of(PKind::part);
        break;
    }
    return out;
  }

  void children(NodeRecord& out, std::initializer_list<kb::term> items) const {
    out.first = kValue | static_cast<std::uint32_t>(values_.size());
    out.count = static_cast<std::uint16_t>(items.size());
    for (const kb::term t : items) values_.push_back(t);
  }
  // The items of a list; more than a record's count holds are counted in
  // a place of their own just before them, as a pattern counts them.
  void children_of_list(kb::term list, NodeRecord& out) const {
    const Heap& h = e_.heap();
    auto at = static_cast<std::uint32_t>(values_.size());
    for (kb::term cur = h.deref(list); h.kind(cur) == CellKind::pair; cur = h.deref(h.tail(cur)))
      values_.push_back(h.head(cur));
    const auto count = static_cast<std::uint32_t>(values_.size()) - at;
    if (count >= conv::TermNodes::kWide) {
      values_.insert(values_.begin() + at, list);
      wide_.emplace_back(at, count);
      ++at;
    }
    out.first = kValue | at;
    out.count = static_cast<std::uint16_t>(std::min<std::uint32_t>(count, conv::TermNodes::kWide));
  }

  // The text of a text cell: the interned text, or a copy kept here.
  const std::string* text(kb::term cell) const {
    const Heap& h = e_.heap();
    if (const std::string* s = h.symbol_of(cell)) return s;
    return &texts_.emplace_front(h.text_of(cell));
  }

  const Pattern& p_;
  Engine& e_;
  kb::term cells_;
  binding_list env_;
  // The engine terms of the value nodes read so far, by number: an
  // answer's values have a few dozen nodes, kept without an allocation.
  mutable InlineVec<kb::term, 64> values_;
  // The places of the counts of lists too long for a record's count, and
  // those counts.
  mutable std::vector<std::pair<std::uint32_t, std::uint32_t>> wide_;
  mutable std::forward_list<std::string> texts_;
};

// The nodes of a use laid in one array (BoundNodes::lay), read as the
// use's own: a node from `base` on is the value's node kValue | (at - base).
class LaidNodes final : public conv::TermNodes::Holder {
 public:
  LaidNodes(const BoundNodes& use, std::uint32_t base) : use_(use), base_(base) {}

  NodeRecord outside(std::uint32_t at) const override { return use_.outside(of(at)); }
  void part(std::uint32_t at, lexicon::Part& out) const override { use_.part(of(at), out); }
  sterm term(std::uint32_t at) const override { return use_.term(of(at)); }

 private:
  std::uint32_t of(std::uint32_t at) const { return at < base_ ? at : BoundNodes::kValue | (at - base_); }

  const BoundNodes& use_;
  std::uint32_t base_;
};

}  // namespace

bool pattern_sentence(const Pattern& p, std::uint32_t at, sent& out) {
  const PatternNodes nodes(p);
  return conv::sent_list(nodes.nodes(), at, out);
}

bool pattern_sentence(const Pattern& p, std::uint32_t at, sent& out, conv::LastRead& last) {
  const PatternNodes nodes(p);
  return conv::sent_list(nodes.nodes(), p.size(), at, out, last);
}

bool detail::sentence_now(Engine& e, PRef head, binding_list env, sent& out, conv::LastRead* last) {
  const BoundNodes nodes(e, head, env);
  if (last == nullptr || head.at != 0) {
    if (last != nullptr) last->forget();
    return conv::sent_list(nodes.nodes(), head.at, out);
  }
  // Laid in one array, a head read after another of the same records but
  // for the texts of its names is patched as a stored one is. The layout
  // of the last head laid is kept for the next, mostly of the same clause.
  static thread_local BoundNodes::Laying laying;
  const bool told = nodes.lay(laying);
  const LaidNodes holder(nodes, static_cast<std::uint32_t>(laying.head.size()));
  const conv::TermNodes read(laying.laid.data(), kNodeKinds, holder);
  if (told) return conv::sent_list(read, static_cast<std::uint32_t>(laying.laid.size()), head.at, out, *last, false);
  last->forget();
  return conv::sent_list(read, head.at, out);
}

bool CompiledClause::head_sentence(sent& out) const { return pattern_sentence(pattern, head, out); }

bool KnowledgeBase::compiled_clauses(FunctionRef<bool(const CompiledClause&)> k) {
  return whole_base([&](Record& r) {
    const RecordPtr hold = r.shared_from_this();
    return k(compiled_of(r));
  });
}

namespace {

// Whether k holds for a node of the term at `at`, the root first.
template <class K>
bool any_node(const Pattern& p, std::uint32_t at, K& k) {
  const PNode& n = p.node(at);
  if (k(n)) return true;
  if (n.kind == PKind::v) return false;  // its `first` is its slot
  for (std::uint32_t j = 0, count = p.count(n); j < count; ++j)
    if (any_node(p, p.child(n, j), k)) return true;
  return false;
}

// The text by which clause_with_texts looks at a node of a head: the
// interned text of a word-like node, the first name (the last child) of a
// proper name, nullptr for a name without words; other nodes have none.
std::optional<const std::string*> node_text(const Pattern& p, const PNode& n) {
  switch (n.kind) {
    case PKind::c: case PKind::a: case PKind::s: case PKind::ll: case PKind::no: case PKind::text:
      return n.v.s;
    case PKind::p: {
      const std::uint32_t count = p.count(n);
      return count ? p.node(p.child(n, count - 1)).v.s : nullptr;
    }
    default: return std::nullopt;
  }
}

// The summary bit that every proper name sets, for a name looked for that
// cannot be judged by its first name.
const std::string any_name;

}  // namespace

TextBits head_text_bits(const Pattern& p, std::uint32_t head, std::uint32_t body) {
  TextBits bits;
  for (std::uint32_t at = head; at < body; ++at) {
    const PNode& n = p.node(at);
    if (const auto t = node_text(p, n)) bits.add(*t);
    if (n.kind == PKind::p) bits.add(&any_name);
  }
  return bits;
}

std::optional<std::vector<std::string>> phrase_texts(const sterm& t) {
  Pattern p;
  std::uint32_t root = 0;
  try {
    root = p.add(t);
  } catch (const core::LimitError&) {
    return std::nullopt;
  }
  std::vector<std::string> texts;
  auto other_rule = [&](const PNode& n) {
    switch (n.kind) {
      case PKind::v: case PKind::le: case PKind::e: case PKind::fun: case PKind::pred: case PKind::comm:
        return true;
      case PKind::c: return (n.sub & (kLabelled | kLabelled2)) != 0;
      case PKind::text: case PKind::s: texts.emplace_back(*n.v.s); return false;
      case PKind::p: texts.push_back(written_name(p, n)); return false;
      default: return false;
    }
  };
  if (any_node(p, root, other_rule) || texts.empty()) return std::nullopt;
  return texts;
}

bool KnowledgeBase::clause_with_texts(const std::vector<std::string>& texts, FunctionRef<bool(const Clause&)> k) {
  return compiled_with_texts(texts, [&](const CompiledClause& c) { return k(clause_of_compiled(c)); });
}

bool KnowledgeBase::compiled_with_texts(const std::vector<std::string>& texts,
                                        FunctionRef<bool(const CompiledClause&)> k) {
  // The texts and the words that are-a one of them; interned, as the
  // compiled heads hold them, and as written, for the names of the heads.
  std::vector<std::string> wanted(texts);
  for (const std::string& t : texts) {
    const std::vector<std::string>& wider = store_.widened(t);
    wanted.insert(wanted.end(), wider.begin(), wider.end());
  }
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  std::vector<const std::string*> interned;
  for (const std::string& t : wanted)
    if (const std::string* s = store_.symbols().find(t)) interned.push_back(s);
  // The texts a head's proper name may be written as. A name as written
  // begins with a capital, never with a small ASCII letter; where its
  // first word begins with an ASCII capital, the first name of the head is
  // that word or the word with a small first letter, and a head whose
  // first name is neither is passed over by its address alone, without
  // reading the names (scattered over the memory) of every head.
  struct WrittenName {
    std::string_view text;
    bool by_first = false;
    const std::string* firsts[2] = {nullptr, nullptr};
  };
  std::vector<WrittenName> names;
  for (const std::string& w : wanted) {
    if (!w.empty() && w[0] >= 'a' && w[0] <= 'z') continue;
    WrittenName name{w};
    if (!w.empty() && w[0] >= 'A' && w[0] <= 'Z') {
      std::string first = w.substr(0, w.find(' '));
      name.by_first = true;
      name.firsts[0] = store_.symbols().find(first);
      first[0] = static_cast<char>(first[0] - 'A' + 'a');
      name.firsts[1] = store_.symbols().find(first);
      if (!name.firsts[0] && !name.firsts[1]) continue;  // no head holds that first name
    }
    names.push_back(name);
  }
  // The summary bits of each text looked for: a head whose summary covers
  // none of them holds none of the texts and none of the names' first
  // names.
  std::vector<TextBits> looked_for;
  const auto look_for = [&](const std::string* s) {
    if (s == nullptr) return;
    looked_for.emplace_back();
    looked_for.back().add(s);
  };
  for (const std::string* s : interned) look_for(s);
  for (const WrittenName& w : names) {
    if (!w.by_first) {
      look_for(&any_name);
      continue;
    }
    look_for(w.firsts[0]);
    look_for(w.firsts[1]);
  }
  return whole_base([&](Record& r) {
    auto holds = [&](const PNode& n) {
      const auto t = node_text(r.pattern, n);
      if (!t) return false;
      const std::string* text = *t;
      if (n.kind != PKind::p) return std::find(interned.begin(), interned.end(), text) != interned.end();
      return std::any_of(names.begin(), names.end(), [&](const WrittenName& w) {
        if (w.by_first && text != w.firsts[0] && text != w.firsts[1]) return false;
        return written_name_is(r.pattern, n, w.text);
      });
    };
    // The nodes of a head lie in a row before its body's root.
    const auto head_holds = [&] {
      if (std::none_of(looked_for.begin(), looked_for.end(),
                       [&](const TextBits& b) { return r.head_texts.covers(b); }))
        return false;
      for (std::uint32_t at = r.head; at < r.body; ++at)
        if (holds(r.pattern.node(at))) return true;
      return false;
    };
    if (r.kind != Record::Kind::clause || (!r.open && !head_holds())) return false;
    const RecordPtr hold = r.shared_from_this();
    return k(compiled_of(r));
  });
}

bool KnowledgeBase::clause(std::string_view chain, FunctionRef<bool(const Clause&)> k) {
  db();
  const Searching searching(searching_);
  let_events_through();
  return chain_clauses(chain, k);
}

bool KnowledgeBase::chain_clauses(std::string_view chain, FunctionRef<bool(const Clause&)> k) {
  return store_.chain_records(chain, [&](const Record& r) {
    return r.kind == Record::Kind::clause && k(clause_of(r));
  });
}

bool KnowledgeBase::rules(FunctionRef<bool(const RecordPtr&)> k) {
  return whole_base([&](Record& r) { return !r.fact && k(r.shared_from_this()); });
}

bool KnowledgeBase::rules(std::string_view chain, FunctionRef<bool(const RecordPtr&)> k) {
  db();
  const Searching searching(searching_);
  let_events_through();
  return store_.chain_records(chain, [&](const Record& r) {
    return r.kind == Record::Kind::clause && !r.fact && k(const_cast<Record&>(r).shared_from_this());
  });
}

std::optional<std::string> KnowledgeBase::ref_chain(Ref ref) {
  extdb::Database& d = db();
  extdb::Cursor c = d.new_cursor(tree(chains));
  const auto name = d.key_search(c, extdb::ref_to_text(ref));
  if (!name) return std::nullopt;
  return d.term(*name).text();
}

// ---- Deleting --------------------------------------------------------------

int KnowledgeBase::del_kb(const sent& goal, FunctionRef<bool(const Clause&)> matches) {
  ++generation_;
  db();
  const core::UserBreak::Off hold(user_break_);
  int count = 0;
  ind_clause(goal, [&](const Clause& c) {
    // A clause without a chain key (its head is no sentence) stays.
    if (!matches(c) || !ref_chain(c.ref)) return false;
    change([&] { delete_term(c.ref); });
    ++count;
    return false;
  });
  return count;
}

std::string KnowledgeBase::del_rules(std::string_view chain, gui::Questions& questions) {
  ++generation_;
  int count = 0;
  const int answer = questions.ask(
      "Warning", "Erase all rules from chain \"" + std::string(chain) + "\"?", {"OK", "Cancel"});
  if (answer == 0) {
    db();
    const core::UserBreak::Off hold(user_break_);
    clause(chain, [&](const Clause& c) {
      if (c.body == true_body() || !conv::sent_list(c.head)) return false;
      change([&] { delete_term(c.ref); });
      ++count;
      return false;
    });
  }
  return std::to_string(count) + " rules deleted.";
}

void KnowledgeBase::del_chain(int mode, std::string_view chain) {
  ++generation_;
  check_chain_name(chain);
  extdb::Database& d = db();
  const Searching searching(searching_);
  let_events_through();
  const core::UserBreak::Off hold(user_break_);
  change([&] {
    bool named = true;
    remove_chain_keys(mode, chain, named);
    d.delete_chain(chain);
    note([this, chain = std::string(chain)] { store_.drop_chain(chain); });
  });
}

void KnowledgeBase::put_chapt_w(std::string name, extdb::TreeHandle tree) {
  chapt_w_.insert(chapt_w_.begin(), {std::move(name), tree});
}

std::optional<extdb::TreeHandle> KnowledgeBase::get_chapt_w(std::string_view name) const {
  for (const auto& [n, t] : chapt_w_)
    if (n == name) return t;
  return std::nullopt;
}

void KnowledgeBase::close_bt(std::string_view name) {
  const auto it = std::find_if(chapt_w_.begin(), chapt_w_.end(),
                               [&](const auto& entry) { return entry.first == name; });
  if (it == chapt_w_.end()) return;
  const extdb::TreeHandle t = it->second;
  chapt_w_.erase(it);
  // A tree deleted since is closed already.
  try {
    db().close_tree(t);
  } catch (const extdb::Error&) {
  }
}

void KnowledgeBase::del_bt(std::string_view name) {
  ++generation_;
  for (const char* n : kTreeNames)
    if (name == n) return;  // the store's own trees are not a chapter's
  close_bt(name);
  db().delete_tree(name);
}

}  // namespace velmor::kb
