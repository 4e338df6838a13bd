// Compiling stored terms into patterns, and reading a pattern back as the
// stored term it holds.
#include "knowledge_base/pattern.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>

#include "grammar/word_tests.h"
#include "knowledge_base/engine_impl.h"
#include "lexicon/part_term.h"
#include "platform_layer/extdb/term_codec.h"

namespace velmor::kb {

using grammar::sterm;
using grammar::sterml;
using lexicon::Part;
using lexicon::PartKind;

// ---- Symbols ----------------------------------------------------------------

Symbols::Symbols() : slots_(2048) {}

const std::string* Symbols::intern(std::string_view s) {
  const std::size_t hash = grammar::word_hash(s);
  Slot& at = slots_[slot_of(s, hash)];
  if (at.text != nullptr) return at.text;
  const std::string* made = &texts_.emplace_back(s);
  at = Slot{hash, made};
  if (4 * texts_.size() > slots_.size()) grow();
  return made;
}

const std::string* Symbols::find(std::string_view s) const { return slots_[slot_of(s, grammar::word_hash(s))].text; }

void Symbols::grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  for (const Slot& e : old)
    if (e.text != nullptr) slots_[slot_of(*e.text, e.hash)] = e;
}

std::size_t Symbols::bytes() const {
  std::size_t out = slots_.size() * sizeof(Slot);
  for (const std::string& s : texts_) out += sizeof(std::string) + (s.size() > 15 ? s.capacity() : 0);
  return out;
}

// ---- Arena ----------------------------------------------------------------

namespace {
// The blocks of an arena grow from a small one, so that a small knowledge
// base takes little room, to one of 32 MiB, taken in large pages.
constexpr std::size_t kFirstBlock = 64 * 1024;
constexpr std::size_t kLargestBlock = 32u << 20;
constexpr std::size_t kLargePage = 2u << 20;
}  // namespace

NodeArena::~NodeArena() {
  for (const Block& b : blocks_) std::free(b.nodes);
}

PNode* NodeArena::take(std::size_t count) {
  if (blocks_.empty() || blocks_.back().size - used_ < count) {
    std::size_t bytes =
        blocks_.empty() ? kFirstBlock : std::min(2 * blocks_.back().size * sizeof(PNode), kLargestBlock);
    if (count * sizeof(PNode) > bytes) bytes = (count * sizeof(PNode) + kLargePage - 1) / kLargePage * kLargePage;
    const bool large = bytes >= kLargePage;
    void* at = large ? std::aligned_alloc(kLargePage, bytes) : std::malloc(bytes);
    if (!at) throw std::bad_alloc();
    if (large) ::madvise(at, bytes, MADV_HUGEPAGE);
    if (!blocks_.empty()) filled_ += blocks_.back().size * sizeof(PNode);
    blocks_.push_back({static_cast<PNode*>(at), bytes / sizeof(PNode)});
    used_ = 0;
  }
  PNode* out = blocks_.back().nodes + used_;
  used_ += count;
  return out;
}

std::size_t NodeArena::bytes() const {
  if (blocks_.empty()) return 0;
  const std::size_t last = blocks_.back().size * sizeof(PNode);
  const std::size_t page = last >= kLargePage ? kLargePage : 4096;
  return filled_ + std::min(last, (used_ * sizeof(PNode) + page - 1) / page * page);
}

// ---- Compiling ----------------------------------------------------------------

namespace {

// The room of a pattern's first nodes, taken at once: a question's goal
// or a term taken up whole has some tens of nodes, which a pattern grown
// from none would reach through several larger rooms, each copied.
constexpr std::size_t kFirstRoom = 64;

// The classes of tag `tag` with `count` arguments, the first an s(Name)
// when `named`. Inline: it is asked of every compound compiled.
[[gnu::always_inline]] inline std::uint8_t tag_classes(std::string_view tag, std::size_t count, bool named) {
  // The tags of every class begin with one of these bytes; most tags, as a
  // list's "cons" and the user's own, begin with another and have none.
  if (tag.empty()) return 0;
  switch (tag.front()) {
    case 'n':
    case 'v':
    case 'i':
    case 'a':
    case 'd':
    case 's':
    case 'f':
    case ',':
    case 'l': break;
    default: return 0;
  }
  std::uint8_t out = 0;
  if (detail::spec_un(tag) && count == 1) out |= kWordList;
  if (tag == "np") out |= kNounPhrase;
  if (detail::spec_un3(tag)) out |= kSubClause;
  if (named && detail::spec_un1_1(tag) && count == 2) out |= kLabelled2;
  if (named && detail::spec_un1(tag)) out |= kLabelled;
  if ((tag == "," && count == 2) || (tag == "l" && count == 1)) out |= kControl;
  return out;
}
[[gnu::always_inline]] inline std::uint8_t tag_classes(std::string_view tag, std::span<const sterm> args) {
  return tag_classes(tag, args.size(), !args.empty() && args[0].is<sterm::s>());
}

}  // namespace

// The texts of a pattern without a table: blocks of kBlock texts that stay
// where they are (nodes point at them), `used` of the last one taken, so
// that one allocation serves many texts.
struct Pattern::OwnTexts {
  static constexpr std::size_t kBlock = 32;
  std::vector<std::unique_ptr<std::string[]>> blocks;
  std::size_t used = 0;
  // The table whose texts stand for the pattern's own (look_up_in).
  const Symbols* table = nullptr;
};

void Pattern::OwnDrop::operator()(OwnTexts* t) const { delete t; }

void Pattern::clear_own() {
  OwnTexts& own = *own_;
  if (own.blocks.size() > 1) {
    own.blocks.resize(1);
    own.used = OwnTexts::kBlock;
  }
  // The first block's texts keep their room, but for a long one's, which
  // goes: a pattern emptied again and again holds no more than its short
  // texts' room.
  constexpr std::size_t kLongText = 256;
  if (!own.blocks.empty())
    for (std::size_t k = 0; k < own.used; ++k)
      if (std::string& t = own.blocks[0][k]; t.capacity() > kLongText) std::string().swap(t);
  own.used = 0;
  table_texts_only_ = own.table != nullptr;
}

void Pattern::look_up_in(const Symbols& table) {
  if (!own_) own_.reset(new OwnTexts);
  own_->table = &table;
  found_ = nullptr;
  // A text compiled before is the pattern's own.
  table_texts_only_ = nodes_.empty();
}

bool Pattern::kept_table_text(const std::string* t) const {
  if (!own_ || !own_->table) return false;
  const std::less<const std::string*> before;
  for (const auto& block : own_->blocks)
    if (!before(t, block.get()) && before(t, block.get() + OwnTexts::kBlock)) return false;
  return true;
}

const std::string* Pattern::text(std::string_view s) {
  if (!symbols_ && own_ && own_->table)
    if (const std::string* found = own_->table->find(s)) return found_ = found;
  table_texts_only_ = false;
  return kept_text(s);
}

// Inline: it is asked of every compound compiled.
[[gnu::always_inline]] inline const std::string* Pattern::tag_text(std::string_view tag) {
  if (found_ && Symbols::same_bytes(*found_, tag)) return found_;
  return text(tag);
}

const std::string* Pattern::kept_text(std::string_view s) {
  if (symbols_) return symbols_->intern(s);
  if (!own_) own_.reset(new OwnTexts);
  OwnTexts& own = *own_;
  if (own.blocks.empty() || own.used == OwnTexts::kBlock) {
    own.blocks.push_back(std::make_unique<std::string[]>(OwnTexts::kBlock));
    own.used = 0;
  }
  std::string& out = own.blocks.back()[own.used++];
  out.assign(s);
  return &out;
}

namespace {

// Whether node `n` holds a text of the table (the comment on PNode).
bool holds_text(const PNode& n) {
  switch (n.kind) {
    case PKind::v:
    case PKind::c:
    case PKind::ll:
    case PKind::a:
    case PKind::s:
    case PKind::fun:
    case PKind::pred:
    case PKind::comm:
    case PKind::no:
    case PKind::text: return true;
    case PKind::part: return n.v.s != nullptr;  // art and pro only
    default: return false;
  }
}

}  // namespace

void Pattern::reintern(Reinterning& to) {
  symbols_ = &to.table();
  found_ = nullptr;
  table_texts_only_ = false;
  cell_images_.reset();
  for (PNode& n : nodes_)
    if (holds_text(n)) n.v.s = to(n.v.s);
  for (const std::string*& name : slots_) name = to(name);
}

std::uint32_t Pattern::slot(const std::string* name) {
  for (std::uint32_t k = 0; k < slots_.size(); ++k)
    if (slots_[k] == name || *slots_[k] == *name) return k;
  slots_.push_back(name);
  return static_cast<std::uint32_t>(slots_.size() - 1);
}

// Node by node: nearly every block is of one to three nodes, which the
// inline path of emplace_back makes without the call that resize makes.
[[gnu::always_inline]] inline std::uint32_t Pattern::reserve(std::uint32_t count) {
  const auto at = static_cast<std::uint32_t>(nodes_.size());
  for (std::uint32_t k = 0; k < count; ++k) nodes_.emplace_back();
  return at;
}

// Gives node `at` a block of `count` children, placed after a count node
// when the count does not fit the node. Inline, the wide block apart: it
// is asked of nearly every node compiled, most often for one or two
// children.
[[gnu::always_inline]] inline void Pattern::place_block(std::uint32_t at, std::size_t count) {
  if (count >= kWide) [[unlikely]] {
    place_wide_block(at, count);
    return;
  }
  const std::uint32_t block = reserve(static_cast<std::uint32_t>(count));
  nodes_[at].count = static_cast<std::uint16_t>(count);
  nodes_[at].first = block;
}

void Pattern::place_wide_block(std::uint32_t at, std::size_t count) {
  const std::uint32_t block = reserve(static_cast<std::uint32_t>(count + 1));
  nodes_[block].kind = PKind::number;
  nodes_[block].v.i = static_cast<std::int64_t>(count);
  nodes_[at].count = kWide;
  nodes_[at].first = block + 1;
}

std::uint32_t Pattern::place_labelled_block(std::uint32_t at, std::size_t count) {
  place_block(at, count + 1);
  const std::uint32_t block = nodes_[at].first;
  if (nodes_[at].count != kWide) {
    nodes_[at].count = static_cast<std::uint16_t>(count);
  } else {
    nodes_[block - 1].v.i = static_cast<std::int64_t>(count);
  }
  return block;
}

std::uint32_t Pattern::add(const sterm& t) {
  if (nodes_.capacity() == 0) nodes_.reserve(kFirstRoom);
  const std::uint32_t at = reserve(1);
  place(at, t, 0);
  if (at == 0) mark_root();
  return at;
}

std::uint32_t Pattern::add(std::string_view tag, std::span<const sterm> args) {
  if (nodes_.capacity() == 0) nodes_.reserve(kFirstRoom);
  const std::uint32_t at = reserve(1);
  place_compound(at, tag, args, 0);
  if (at == 0) mark_root();
  return at;
}

// Inline: it is asked of every compound compiled.
[[gnu::always_inline]] inline void Pattern::mark_word_list(std::uint32_t at) {
  PNode& n = nodes_[at];
  if (!(n.sub & kWordList)) return;
  const PNode& list = nodes_[child(n, 0)];
  if (list.kind != PKind::ml) return;
  const PNode& link = nodes_[child(list, 0)];
  if (link.kind == PKind::ll && nodes_[child(link, 1)].kind == PKind::n && grammar::is_and(*link.v.s))
    n.sub |= kOneWord;
}

// Inline: it is asked of every compound compiled.
[[gnu::always_inline]] inline void Pattern::mark_call_goal(std::uint32_t at) {
  const PNode& n = nodes_[at];
  if ((n.sub & kControl) && n.count == 2) {
    const PNode& left = nodes_[n.first];
    PNode& right = nodes_[n.first + 1];
    if (right.kind == PKind::a && (right.sub & kTrueAtom) && left.kind == PKind::c && left.count == 1 &&
        nodes_[left.first].kind == PKind::pred && (nodes_[left.first].sub & kGoalCall))
      right.sub |= kTrueAfterCall;
    return;
  }
  if (count(n) != 1 || *n.v.s != "pred") return;
  PNode& call = nodes_[child(n, 0)];
  if (call.kind == PKind::pred) call.sub |= kGoalCall;
}

// Inline: made for every labelled phrase compiled, from a term or bytes.
[[gnu::always_inline]] inline void Pattern::place_shared_phrase(std::uint32_t phrase, std::string_view tag,
                                                                std::uint8_t classes, std::uint32_t block,
                                                                std::size_t others) {
  const std::string* name = text(tag);
  PNode& n = nodes_[phrase];
  n.kind = PKind::c;
  n.v.s = name;
  n.sub = classes;
  n.first = block + 1;
  n.count = static_cast<std::uint16_t>(others);
  mark_word_list(phrase);
  mark_call_goal(phrase);
}

void Pattern::mark_root() {
  root_slots_ = slot_count();
  const PKind k = nodes_[0].kind;
  const bool compound = k == PKind::c || k == PKind::fun || k == PKind::pred || k == PKind::comm;
  // Only a clause's head is read off, and a clause is interned.
  if (compound && interned() && args_read_off(*this, 0)) nodes_[0].sub |= kArgsReadOff;
}

void Pattern::place_part(std::uint32_t at, const Part& p) {
  nodes_[at].kind = PKind::part;
  nodes_[at].sub = static_cast<std::uint8_t>(p.kind);
  if (p.kind == PartKind::art || p.kind == PartKind::pro) nodes_[at].v.s = text(p.text);
  place_block(at, p.anomalies.size());
  for (std::size_t k = 0; k < p.anomalies.size(); ++k) {
    PNode& f = nodes_[nodes_[at].first + k];
    f.kind = PKind::number;
    f.v.i = p.anomalies[k];
  }
}

namespace {

// Whether node `at` is taken up as an engine term of its own shape, one
// node for one form: a variable, an integer, an atom, a text, or a
// compound of such without a labelled phrase, at most `levels` deep.
bool taken_up_as_shaped(const Pattern& p, std::uint32_t at, int levels) {
  const PNode& n = p.node(at);
  switch (n.kind) {
    case PKind::v:
    case PKind::i:
    case PKind::a:
    case PKind::s: return true;
    case PKind::c: {
      if (levels == 0 || (n.sub & (kLabelled | kLabelled2))) return false;
      for (std::uint32_t k = 0; k < p.count(n); ++k)
        if (!taken_up_as_shaped(p, p.child(n, k), levels - 1)) return false;
      return true;
    }
    default: return false;
  }
}

}  // namespace

void Pattern::mark_shaped_args(std::uint32_t call) {
  // Only an interned pattern's calls are read in place
  // (call_args_read_in_place): a question's goal needs no walk for it.
  if (!interned()) return;
  constexpr int kLevels = 8;
  const PNode& n = nodes_[call];
  for (std::uint32_t k = 0; k < count(n); ++k)
    if (!taken_up_as_shaped(*this, child(n, k), kLevels)) return;
  nodes_[call].sub = kShapedArgs;
}

void Pattern::place_compound(std::uint32_t at, std::string_view tag, std::span<const sterm> args, int depth) {
  const std::size_t k = args.size();
  nodes_[at].kind = PKind::c;
  nodes_[at].v.s = tag_text(tag);
  nodes_[at].sub = tag_classes(tag, args);
  if (!(nodes_[at].sub & kLabelled)) {
    place_block(at, k);
    const std::uint32_t block = nodes_[at].first;
    for (std::size_t j = 0; j < k; ++j) place(block + static_cast<std::uint32_t>(j), args[j], depth + 1);
    mark_word_list(at);
    mark_call_goal(at);
    return;
  }
  // A labelled phrase: its arguments, then the phrase c(Tag, the other
  // arguments) in the node after them. The phrase shares the arguments'
  // nodes, unless it is itself a labelled phrase: it then needs the node
  // after its own arguments, and is compiled whole.
  const std::string_view rest = tag.substr(1);
  const std::uint8_t phrase_classes = tag_classes(rest, args.subspan(1));
  const std::uint32_t block = place_labelled_block(at, k);
  for (std::size_t j = 0; j < k; ++j) place(block + static_cast<std::uint32_t>(j), args[j], depth + 1);
  const std::uint32_t phrase = block + static_cast<std::uint32_t>(k);
  if ((phrase_classes & kLabelled) || k - 1 >= kWide) {
    detail::check_depth(depth + 1);
    place_compound(phrase, rest, args.subspan(1), depth + 1);
    return;
  }
  place_shared_phrase(phrase, rest, phrase_classes, block, k - 1);
}

void Pattern::place(std::uint32_t at, const sterm& t, int depth) {
  detail::check_depth(depth);
  // A compound, most nodes of a goal, is placed without the visit's call.
  if (const auto* c = t.get_if<sterm::c>()) {
    place_compound(at, c->tag, c->args, depth);
    return;
  }
  std::visit([&](const auto& x) {
    using X = std::decay_t<decltype(x)>;
    // Made inside each form's branch, which uses them in place, rather
    // than kept for all forms in memory.
    const auto children = [&](const sterml& items) {
      place_block(at, items.size());
      const std::uint32_t block = nodes_[at].first;
      for (std::size_t k = 0; k < items.size(); ++k)
        place(block + static_cast<std::uint32_t>(k), items[k], depth + 1);
    };
    const auto one = [&](const sterm& item) {
      place_block(at, 1);
      place(nodes_[at].first, item, depth + 1);
    };
    const auto two = [&](const sterm& a, const sterm& b) {
      place_block(at, 2);
      const std::uint32_t block = nodes_[at].first;
      place(block, a, depth + 1);
      place(block + 1, b, depth + 1);
    };
    PNode& n = nodes_[at];
    if constexpr (std::is_same_v<X, sterm::v>) {
      // A variable's name is never taken up as a text: kept, not looked up.
      n.kind = PKind::v;
      n.v.s = kept_text(x.name);
      if (x.name == "_") {
        n.sub = 1;
      } else {
        n.first = slot(n.v.s);
      }
    } else if constexpr (std::is_same_v<X, sterm::c>) {
      place_compound(at, x.tag, x.args, depth);
    } else if constexpr (std::is_same_v<X, sterm::l>) {
      n.kind = PKind::l;
      two(*x.first, *x.second);
    } else if constexpr (std::is_same_v<X, sterm::n>) {
      n.kind = PKind::n;
    } else if constexpr (std::is_same_v<X, sterm::n1>) {
      n.kind = PKind::n1;
    } else if constexpr (std::is_same_v<X, sterm::ml>) {
      n.kind = PKind::ml;
      n.v.i = x.or_flag;
      one(*x.chain);
    } else if constexpr (std::is_same_v<X, sterm::ll>) {
      n.kind = PKind::ll;
      n.v.s = text(x.conj);
      two(*x.item, *x.rest);
    } else if constexpr (std::is_same_v<X, sterm::a>) {
      n.kind = PKind::a;
      n.v.s = text(x.atom);
      if (x.atom == "true") n.sub = kTrueAtom;
    } else if constexpr (std::is_same_v<X, sterm::i>) {
      n.kind = PKind::i;
      n.v.i = x.value;
    } else if constexpr (std::is_same_v<X, sterm::r>) {
      n.kind = PKind::r;
      n.v.r = x.value;
    } else if constexpr (std::is_same_v<X, sterm::s>) {
      n.kind = PKind::s;
      n.v.s = text(x.text);
    } else if constexpr (std::is_same_v<X, sterm::ch>) {
      n.kind = PKind::ch;
      n.v.i = static_cast<unsigned char>(x.value);
    } else if constexpr (std::is_same_v<X, sterm::w>) {
      n.kind = PKind::w;
      n.v.i = x.form_no;
      place_block(at, 3);
      const std::uint32_t block = nodes_[at].first;
      nodes_[block].kind = PKind::text;
      nodes_[block].v.s = text(x.surface);
      nodes_[block + 1].kind = PKind::text;
      nodes_[block + 1].v.s = text(x.base);
      place_part(block + 2, x.part);
    } else if constexpr (std::is_same_v<X, sterm::e>) {
      n.kind = PKind::e;
      one(*x.exp);
    } else if constexpr (std::is_same_v<X, sterm::le>) {
      n.kind = PKind::le;
      one(*x.exp);
    } else if constexpr (std::is_same_v<X, sterm::p>) {
      n.kind = PKind::p;
      place_block(at, x.names.size());
      const std::uint32_t block = nodes_[at].first;
      for (std::size_t k = 0; k < x.names.size(); ++k) {
        nodes_[block + k].kind = PKind::text;
        nodes_[block + k].v.s = text(x.names[k]);
      }
    } else if constexpr (std::is_same_v<X, sterm::fun> || std::is_same_v<X, sterm::pred> ||
                         std::is_same_v<X, sterm::comm>) {
      n.kind = std::is_same_v<X, sterm::fun> ? PKind::fun : std::is_same_v<X, sterm::pred> ? PKind::pred : PKind::comm;
      n.v.s = text(x.name);
      children(x.args);
      mark_shaped_args(at);
    } else if constexpr (std::is_same_v<X, sterm::no>) {
      n.kind = PKind::no;
      n.v.s = text(x.neg);
      one(*x.item);
    } else if constexpr (std::is_same_v<X, sterm::sck>) {
      n.kind = PKind::sck;
      n.v.i = x.handle;
    } else if constexpr (std::is_same_v<X, sterm::col>) {
      n.kind = PKind::col;
      n.v.i = x.value;
    }
  }, t.alt);
}

// ---- Compiling from the stored bytes ------------------------------------------------
//
// The stored form of each alternative is the compound of its functor and
// its fields (grammar/term_codec.h): texts are strings, an or-flag, form
// number or integer an integer in the range of its field, a real a real
// or an integer (or inf, nan), a part of speech its part term. A term is
// read at the level the decoder counts: a field one below its compound, a
// list's item two. Nodes are placed in the order add() places them.

namespace {

using extdb::TermReader;

// The kind of the alternative named `name` with `arity` fields.
std::optional<PKind> stored_kind(std::string_view name, std::size_t arity) {
  PKind k = PKind::n;
  std::size_t fields = 1;
  switch (name.size()) {
    case 1:
      switch (name[0]) {
        case 'v': k = PKind::v; break;
        case 'c': k = PKind::c, fields = 2; break;
        case 'l': k = PKind::l, fields = 2; break;
        case 'n': k = PKind::n, fields = 0; break;
        case 'a': k = PKind::a; break;
        case 'i': k = PKind::i; break;
        case 'r': k = PKind::r; break;
        case 's': k = PKind::s; break;
        case 'w': k = PKind::w, fields = 4; break;
        case 'e': k = PKind::e; break;
        case 'p': k = PKind::p; break;
        default: return std::nullopt;
      }
      break;
    case 2:
      if (name == "n1") k = PKind::n1, fields = 0;
      else if (name == "ml") k = PKind::ml, fields = 2;
      else if (name == "ll") k = PKind::ll, fields = 3;
      else if (name == "ch") k = PKind::ch;
      else if (name == "le") k = PKind::le;
      else if (name == "no") k = PKind::no, fields = 2;
      else return std::nullopt;
      break;
    case 3:
      if (name == "fun") k = PKind::fun, fields = 2;
      else if (name == "sck") k = PKind::sck;
      else if (name == "col") k = PKind::col;
      else return std::nullopt;
      break;
    case 4:
      if (name == "pred") k = PKind::pred, fields = 2;
      else if (name == "comm") k = PKind::comm, fields = 2;
      else return std::nullopt;
      break;
    default: return std::nullopt;
  }
  if (arity != fields) return std::nullopt;
  return k;
}

bool int_field(TermReader& r, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  return r.integer(out) && out >= lo && out <= hi;
}
bool int_field(TermReader& r, std::int64_t& out) {
  return int_field(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), out);
}

// A real field, as facts::real_of reads one.
bool real_field(TermReader& r, double& out) {
  std::int64_t i = 0;
  if (r.real(out)) return true;
  if (r.integer(i)) return out = static_cast<double>(i), true;
  if (r.compound_of("inf", 0)) return out = std::numeric_limits<double>::infinity(), true;
  if (r.compound_of("nan", 0)) return out = std::numeric_limits<double>::quiet_NaN(), true;
  return false;
}

// Whether the next term is an s(Text): the first argument of a labelled
// phrase. Reads nothing.
bool next_is_named(const TermReader& r) {
  TermReader ahead = r;
  return ahead.compound_of("s", 1);
}

}  // namespace

std::optional<std::uint32_t> Pattern::add_stored(TermReader& r, int level) {
  const std::uint32_t at = reserve(1);
  if (!place_stored(at, r, level)) return std::nullopt;
  if (at == 0) mark_root();
  return at;
}

bool Pattern::place_stored(std::uint32_t at, TermReader& r, int level) {
  constexpr int kMax = facts::kMaxTermDepth;
  std::string_view name;
  std::size_t arity = 0;
  if (level > kMax || !r.compound(name, arity)) return false;
  const auto kind = stored_kind(name, arity);
  // The fields lie one level down.
  if (!kind || (arity > 0 && level + 1 > kMax)) return false;
  nodes_[at].kind = *kind;
  std::string_view s;
  std::int64_t i = 0;
  std::size_t count = 0;
  const auto one = [&] {
    place_block(at, 1);
    return place_stored(nodes_[at].first, r, level + 1);
  };
  const auto two = [&] {
    place_block(at, 2);
    const std::uint32_t block = nodes_[at].first;
    return place_stored(block, r, level + 1) && place_stored(block + 1, r, level + 1);
  };
  const auto arguments = [&] {
    if (!r.list(count)) return false;
    place_block(at, count);
    const std::uint32_t block = nodes_[at].first;
    for (std::size_t k = 0; k < count; ++k)
      if (!place_stored(block + static_cast<std::uint32_t>(k), r, level + 2)) return false;
    return true;
  };
  switch (*kind) {
    case PKind::v:
      if (!r.str(s)) return false;
      nodes_[at].v.s = text(s);
      if (s == "_") {
        nodes_[at].sub = 1;
      } else {
        nodes_[at].first = slot(nodes_[at].v.s);
      }
      return true;
    case PKind::c:
      if (!r.str(s) || !r.list(count)) return false;
      return place_compound_stored(at, s, r, count, level + 2);
    case PKind::l: return two();
    case PKind::n:
    case PKind::n1: return true;
    case PKind::ml:
      if (!int_field(r, i)) return false;
      nodes_[at].v.i = i;
      return one();
    case PKind::ll:
      if (!r.str(s)) return false;
      nodes_[at].v.s = text(s);
      return two();
    case PKind::a:
    case PKind::s:
      if (!r.str(s)) return false;
      nodes_[at].v.s = text(s);
      if (*kind == PKind::a && s == "true") nodes_[at].sub = kTrueAtom;
      return true;
    case PKind::i:
      if (!int_field(r, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), i))
        return false;
      nodes_[at].v.i = i;
      return true;
    case PKind::r: {
      double d = 0;
      if (!real_field(r, d)) return false;
      nodes_[at].v.r = d;
      return true;
    }
    case PKind::ch: {
      char c = 0;
      if (!r.chr(c)) return false;
      nodes_[at].v.i = static_cast<unsigned char>(c);
      return true;
    }
    case PKind::w: {
      std::string_view base;
      if (!r.str(s) || !r.str(base)) return false;
      place_block(at, 3);
      const std::uint32_t block = nodes_[at].first;
      nodes_[block].kind = PKind::text;
      nodes_[block].v.s = text(s);
      nodes_[block + 1].kind = PKind::text;
      nodes_[block + 1].v.s = text(base);
      if (!place_part_stored(block + 2, r, level + 1) || !int_field(r, i)) return false;
      nodes_[at].v.i = i;
      return true;
    }
    case PKind::e:
    case PKind::le: return one();
    case PKind::p: {
      if (!r.list(count) || (count > 0 && level + 2 > kMax)) return false;
      place_block(at, count);
      const std::uint32_t block = nodes_[at].first;
      for (std::size_t k = 0; k < count; ++k) {
        if (!r.str(s)) return false;
        nodes_[block + k].kind = PKind::text;
        nodes_[block + k].v.s = text(s);
      }
      return true;
    }
    case PKind::fun:
    case PKind::pred:
    case PKind::comm:
      if (!r.str(s)) return false;
      nodes_[at].v.s = text(s);
      if (!arguments()) return false;
      mark_shaped_args(at);
      return true;
    case PKind::no:
      if (!r.str(s)) return false;
      nodes_[at].v.s = text(s);
      return one();
    case PKind::sck: return false;  // a socket is never read back
    case PKind::col:
      if (!r.integer(i)) return false;
      nodes_[at].v.i = i;
      return true;
    case PKind::text:
    case PKind::number:
    case PKind::part: break;
  }
  return false;
}

// The compound c(tag, its `count` arguments, which `r` stands on, at
// `level`), as place() compiles one, labelled phrases included.
bool Pattern::place_compound_stored(std::uint32_t at, std::string_view tag, TermReader& r, std::size_t count,
                                    int level) {
  nodes_[at].kind = PKind::c;
  nodes_[at].v.s = text(tag);
  nodes_[at].sub = tag_classes(tag, count, count > 0 && next_is_named(r));
  if (!(nodes_[at].sub & kLabelled)) {
    place_block(at, count);
    const std::uint32_t block = nodes_[at].first;
    for (std::size_t k = 0; k < count; ++k)
      if (!place_stored(block + static_cast<std::uint32_t>(k), r, level)) return false;
    mark_word_list(at);
    mark_call_goal(at);
    return true;
  }
  // A labelled phrase: as in place(), its arguments, then the phrase
  // c(Tag, the other arguments) in the node after them.
  const std::string_view rest = tag.substr(1);
  const std::uint32_t block = place_labelled_block(at, count);
  if (!place_stored(block, r, level)) return false;
  const TermReader others = r;
  const std::uint8_t phrase_classes = tag_classes(rest, count - 1, count > 1 && next_is_named(r));
  for (std::size_t j = 1; j < count; ++j)
    if (!place_stored(block + static_cast<std::uint32_t>(j), r, level)) return false;
  const std::uint32_t phrase = block + static_cast<std::uint32_t>(count);
  if ((phrase_classes & kLabelled) || count - 1 >= kWide) {
    TermReader again = others;
    return place_compound_stored(phrase, rest, again, count - 1, level);
  }
  place_shared_phrase(phrase, rest, phrase_classes, block, count - 1);
  return true;
}

// A part of speech (lexicon::part_from_term) at `level`, as place_part
// compiles it.
bool Pattern::place_part_stored(std::uint32_t at, TermReader& r, int level) {
  constexpr int kMax = facts::kMaxTermDepth;
  std::string_view name, s;
  std::size_t arity = 0, count = 0;
  if (level > kMax || !r.compound(name, arity)) return false;
  const auto kind = lexicon::part_kind_named(name);
  if (!kind || (arity > 0 && level + 1 > kMax)) return false;
  nodes_[at].kind = PKind::part;
  nodes_[at].sub = static_cast<std::uint8_t>(*kind);
  if (lexicon::part_has_list(*kind)) {
    if (arity != 1 || !r.list(count) || (count > 0 && level + 2 > kMax)) return false;
    place_block(at, count);
    for (std::size_t k = 0; k < count; ++k) {
      std::int64_t form = 0;
      if (!r.integer(form)) return false;
      PNode& f = nodes_[nodes_[at].first + k];
      f.kind = PKind::number;
      f.v.i = static_cast<int>(form);
    }
    return true;
  }
  if (lexicon::part_has_text(*kind)) {
    if (arity != 1 || !r.str(s)) return false;
    nodes_[at].v.s = text(s);
  } else if (arity != 0) {
    return false;
  }
  place_block(at, 0);
  return true;
}

std::optional<term> unrecorded_var_cell(Heap& h, PRef v, binding_list env) {
  const PNode& n = v.node();
  const std::string* name = n.v.s;
  if (v.cells.at == 0) return emember_name(h, env, *name);
  const term slot = Heap::slot_cell(v.cells, n.first);
  auto cell = v.p->interned() ? emember_name(h, env, name) : emember_name(h, env, *name);
  if (cell) h.set_slot(slot, *cell);
  return cell;
}

namespace {

// Whether the goal `at` of `p`, or a goal the control forms hold inside
// it, is an anonymous variable. Walked with a list of its own: a long body
// nests its conjunctions deeply.
bool anonymous_goal(const Pattern& p, std::uint32_t at) {
  const auto anonymous = [&](const PNode& n) { return n.kind == PKind::v && n.sub == 1; };
  if (p.node(at).kind != PKind::c) return anonymous(p.node(at));
  std::vector<std::uint32_t> goals{at};
  while (!goals.empty()) {
    const PNode& n = p.node(goals.back());
    goals.pop_back();
    if (anonymous(n)) return true;
    if (n.kind != PKind::c) continue;
    const std::string_view tag = *n.v.s;
    const std::uint32_t count = p.count(n);
    const bool control = ((tag == "," || tag == ";") && count == 2) || ((tag == "not" || tag == "call") && count == 1);
    if (!control) continue;
    for (std::uint32_t k = 0; k < count; ++k) goals.push_back(p.child(n, k));
  }
  return false;
}

}  // namespace

bool reads_slots_alone(const Pattern& p, std::uint32_t body) {
  for (std::uint32_t k = 0; k < p.size(); ++k) {
    const PNode& n = p.node(k);
    if (n.kind == PKind::c && (n.sub & (kLabelled | kLabelled2))) return false;
  }
  return !anonymous_goal(p, body);
}

// ---- Reading back ----------------------------------------------------------------

grammar::sterm Pattern::to_sterm(std::uint32_t at) const {
  const PNode& n = nodes_[at];
  const auto kid = [&](std::uint32_t k) { return to_sterm(n.first + k); };
  const auto list = [&] {
    sterml out;
    const std::uint32_t k = count(n);
    out.reserve(k);
    for (std::uint32_t j = 0; j < k; ++j) out.push_back(to_sterm(n.first + j));
    return out;
  };
  switch (n.kind) {
    case PKind::v: return sterm::v{*n.v.s};
    case PKind::c: return sterm::c{*n.v.s, list()};
    case PKind::l: return sterm::l{kid(0), kid(1)};
    case PKind::n: return sterm::n{};
    case PKind::n1: return sterm::n1{};
    case PKind::ml: return sterm::ml{static_cast<int>(n.v.i), kid(0)};
    case PKind::ll: return sterm::ll{*n.v.s, kid(0), kid(1)};
    case PKind::a: return sterm::a{*n.v.s};
    case PKind::i: return sterm::i{static_cast<std::int32_t>(n.v.i)};
    case PKind::r: return sterm::r{n.v.r};
    case PKind::s: return sterm::s{*n.v.s};
    case PKind::ch: return sterm::ch{static_cast<char>(n.v.i)};
    case PKind::w: {
      const PNode& part = nodes_[n.first + 2];
      Part p;
      p.kind = static_cast<PartKind>(part.sub);
      if (p.kind == PartKind::art || p.kind == PartKind::pro) p.text = *part.v.s;
      const std::uint32_t forms = count(part);
      for (std::uint32_t j = 0; j < forms; ++j) p.anomalies.push_back(static_cast<int>(nodes_[part.first + j].v.i));
      return sterm::w{*nodes_[n.first].v.s, *nodes_[n.first + 1].v.s, std::move(p), static_cast<int>(n.v.i)};
    }
    case PKind::e: return sterm::e{kid(0)};
    case PKind::le: return sterm::le{kid(0)};
    case PKind::p: {
      grammar::stringlist names;
      const std::uint32_t k = count(n);
      for (std::uint32_t j = 0; j < k; ++j) names.push_back(*nodes_[n.first + j].v.s);
      return sterm::p{std::move(names)};
    }
    case PKind::fun: return sterm::fun{*n.v.s, list()};
    case PKind::pred: return sterm::pred{*n.v.s, list()};
    case PKind::comm: return sterm::comm{*n.v.s, list()};
    case PKind::no: return sterm::no{*n.v.s, kid(0)};
    case PKind::sck: return sterm::sck{n.v.i};
    case PKind::col: return sterm::col{n.v.i};
    case PKind::text: return sterm::s{*n.v.s};
    case PKind::number: return sterm::i{static_cast<std::int32_t>(n.v.i)};
    case PKind::part: break;
  }
  return sterm::n{};
}

std::size_t Pattern::bytes() const {
  std::size_t out = sizeof(Pattern) + (nodes_.get_allocator().arena ? 0 : nodes_.capacity() * sizeof(PNode)) +
                    slots_.capacity() * sizeof(void*);
  if (own_) {
    out += sizeof(OwnTexts) + own_->blocks.capacity() * sizeof(void*);
    for (const auto& block : own_->blocks)
      for (std::size_t k = 0; k < OwnTexts::kBlock; ++k)
        out += sizeof(std::string) + (block[k].capacity() > 15 ? block[k].capacity() : 0);
  }
  return out;
}

}  // namespace velmor::kb
