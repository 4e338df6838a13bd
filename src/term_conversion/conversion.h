// Sentence-term conversion: the two-way converters between the parser's
// typed sentence terms (grammar/sentence_term.h) and the generic term sterm
// (grammar/sterm.h) in which sentences are stored, indexed and proved.
//
// Every converter is one relation under one name with two directions:
//   name(typed)   -> the generic term, or nullopt when the typed term has no
//                    generic form;
//   name(generic) -> the typed term, or nullopt when the generic term is not
//                    one of that type.
// A conversion keeps no state, writes nothing and raises nothing: an input
// without a rule, or one nested deeper than facts::kMaxTermDepth levels,
// fails. Chains and rule bodies are walked with loops, so their length
// costs no stack.
//
// The generic forms (functors, tag strings, argument orders and counts) are
// the content of the knowledge-base file: changing one makes stored clauses
// unreadable. A typed term converted forward and back comes back equal,
// except that the word v(N) and the word e(v(N)) come back as f(N), and the
// simple noun phrase f(N) as n(n, v(make_varname(N)), n).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "grammar/sentence_term.h"
#include "grammar/sterm.h"
#include "grammar/tokens.h"
#include "lexicon/part.h"
#include "platform_layer/core/inline_vec.h"

namespace velmor::conv {

using grammar::a_m;
using grammar::adv_m;
using grammar::adv_m1;
using grammar::adv_ms;
using grammar::cla;
using grammar::clalist;
using grammar::determ;
using grammar::dirobj;
using grammar::indirobj;
using grammar::logexp;
using grammar::nounp;
using grammar::nounp1;
using grammar::nounps;
using grammar::predp;
using grammar::prepp;
using grammar::prepp1;
using grammar::relcl;
using grammar::sent;
using grammar::senttype;
using grammar::sterm;
using grammar::sterml;
using grammar::subcla;
using grammar::subcla1;
using grammar::subclas;
using grammar::subjp;
using grammar::toklist;
using grammar::verbp;
using grammar::verbp1;
using grammar::verbps;
using grammar::words;
using grammar::words1;

// ---- Whole sentences ------------------------------------------------------

// A simple sentence, logical expression, call or command: s -> c("s",
// [S, P, T]), l(E) -> c("l", [E]), fun -> c("fun", [fun(..)]), pred ->
// c("pred", [pred(..)]), comm(N, X) -> c("comm", [comm(N, [X'])]),
// comm(N, n) -> c("comm", [comm(N, [])]), comm1 -> c("comm1", [comm(N,
// Tokens')]), comm2 -> c("comm2", [comm(N, Args)]). n, c(..) and b(..)
// have no form here.
std::optional<sterm> sent_list(const sent& x);
std::optional<sent> sent_list(const sterm& g);

// ---- Compiled generic terms ------------------------------------------------------

// A generic term held compiled, which the backward converters read in place
// (the knowledge base's compiled clauses), without building the term: a
// flat array of 16-byte node records, each read as the part of the generic
// term it stands for, and a holder that gives what the array does not (the
// values its variables hold, the nodes of those values, a word's part of
// speech, a term built). A node of the array is read as a copy of its
// record and one look-up of its kind, with no call.
class TermNodes {
 public:
  // The forms of the generic term; `other` for a node that no converter
  // reads (a socket, a column, a part of speech read alone).
  enum class Kind : std::uint8_t { v, c, l, n, n1, ml, ll, a, i, r, s, ch, w, e, le, p, fun, pred, comm, no, other };
  // The holder's own kind codes, read as forms through its table.
  static constexpr std::size_t kKindCodes = 32;
  using Kinds = std::array<Kind, kKindCodes>;
  // A count too large for a record's field: the count is then the integer
  // of the node just before the children.
  static constexpr std::uint16_t kWide = 0xFFFF;
  // Nodes numbered from kOutside on are not in the array: the holder
  // gives them.
  static constexpr std::uint32_t kOutside = std::uint32_t{1} << 31;

  // One node as it lies in the array.
  struct Node {
    std::uint8_t kind = 0;  // a kind code of the holder
    std::uint8_t sub = 0;   // the holder's own, not read here
    // The children are the nodes first, first + 1, ... first + count - 1:
    // the arguments of c, fun, pred and comm; the chain of ml; the item and
    // the rest of ll; the item of no; the expression of e; the surface,
    // base and part of w; the names of p.
    std::uint16_t count = 0;
    std::uint32_t first = 0;
    // The text of v (the name), c (the tag), a, s, ll (the conjunction), no
    // (the negation), fun, pred and comm (the name); the value of i, the
    // or-flag of ml and the form number of w; the value of r.
    union Value {
      const std::string* text;
      std::int64_t integer;
      double real;
    } value{nullptr};
  };

  // What the array does not give.
  class Holder {
   public:
    virtual ~Holder() = default;
    // Node `at`: one numbered from kOutside on, or one of the array of the
    // code it gives (a variable: the node of its value, or itself).
    virtual Node outside(std::uint32_t at) const = 0;
    // The part of speech of the word node `at` (w), its third child, read
    // into `out` in place (the part of the word read there before).
    virtual void part(std::uint32_t at, lexicon::Part& out) const = 0;
    // The generic term that node `at` stands for, built.
    virtual sterm term(std::uint32_t at) const = 0;
  };

  // No kind code: the holder gives none of the array's nodes.
  static constexpr std::uint8_t kNoCode = 0xFF;

  // The records at `nodes`, their kind codes read through `kinds`; each
  // node of the array whose code is `given` (a variable whose value the
  // holder reads) is read as `holder` gives it.
  TermNodes(const void* nodes, const Kinds& kinds, const Holder& holder, std::uint8_t given = kNoCode)
      : nodes_(static_cast<const unsigned char*>(nodes)), kinds_(&kinds), holder_(&holder), given_(given) {}

  [[gnu::always_inline]] Node node(std::uint32_t at) const {
    if (at < kOutside) {
      Node n;
      std::memcpy(static_cast<void*>(&n), nodes_ + std::size_t{at} * sizeof(Node), sizeof(Node));
      if (n.kind != given_) return n;
    }
    return holder_->outside(at);
  }
  Kind kind(const Node& n) const { return (*kinds_)[n.kind]; }
  std::uint32_t count(const Node& n) const {
    return n.count != kWide ? n.count : static_cast<std::uint32_t>(node(n.first - 1).value.integer);
  }
  const Holder& holder() const { return *holder_; }
  // The records of the array, and whether the holder gives none of them.
  const unsigned char* records() const { return nodes_; }
  bool gives_none() const { return given_ == kNoCode; }

 private:
  const unsigned char* nodes_;
  const Kinds* kinds_;
  const Holder* holder_;
  std::uint8_t given_;
};
static_assert(sizeof(TermNodes::Node) == 16);

// The sentence a compiled generic term holds, read in place into `out`:
// true and the same as sent_list of the term it stands for, or false and
// `out` unspecified. The parts of `out` that it alone holds are read again
// in their places, so that sentences read one after another into one
// value (a question's answers) keep its nodes rather than make their own.
bool sent_list(const TermNodes& nodes, std::uint32_t at, sent& out);

// What a value that the sentences of compiled terms are read into one
// after another (a question's answers) keeps of the term read into it
// last: its nodes. Each node of the next term that lies, with every node
// below it, before the first node that differs from the last term's is
// read as it was then: where the value alone holds the part read from it,
// the part is left as it stands. The terms' nodes lie as a compiled
// pattern lays them: those below a node after it, and those below each
// child after those below the children before it.
//
// It keeps too where the value holds each text it copied from a node (the
// names of a proper name, a string read as a word) and the boxes that hold
// that place: a term that differs from the last only in the texts of such
// nodes is read by assigning them there, with no walk of the term, while
// each of those boxes is the value's alone (no copy of a part is changed).
class LastRead {
 public:
  // The value is to be read whole: it was read otherwise, or changed.
  void forget() {
    kept_ = false;
    ++readings_;
    patched_ = false;
  }

  // How many times the value has been read (or forgotten), and whether the
  // last reading assigned texts to their places alone: then `assigned()`
  // are those places, and the value is the one read before but for them.
  std::uint64_t readings() const { return readings_; }
  bool patched() const { return patched_; }
  std::span<std::string* const> assigned() const { return assigned_; }
  // Whether the next reading may be one that assigns texts alone: the last
  // one kept the value's nodes and their places.
  bool may_patch() const { return kept_ && placed_; }

  // Whether node `at`, whose record is `n`, is read as it was last.
  [[gnu::always_inline]] bool unchanged(std::uint32_t at, const TermNodes::Node& n) const {
    return at < same_ && path_[at] != pass_ && (n.count == 0 || n.first < same_);
  }

  // For the converters, while a term is read: no box holds a place.
  static constexpr std::uint32_t kNoBox = ~std::uint32_t{0};
  // The box `box`, inside box `outer`, is read into; its number, which the
  // places read inside it are given.
  template <class B>
  std::uint32_t entered(const B& box, std::uint32_t outer) {
    boxes_.push_back({&box, [](const void* b) { return static_cast<const B*>(b)->holders(); }, outer, nullptr});
    return static_cast<std::uint32_t>(boxes_.size() - 1);
  }
  // The text of node `at` copied to `text`, inside box `box`.
  void placed(std::uint32_t at, std::string& text, std::uint32_t box) {
    if (at < place_of_.size()) {
      place_of_[at] = static_cast<std::uint32_t>(places_.size());
      places_.push_back({&text, box, 0, 0});
    }
  }
  // A part read into a value of its own and moved, or read in part and
  // dropped: the places of this reading are not to be trusted.
  void misplaced() { placing_ = false; }

 private:
  friend bool sent_list(const TermNodes& nodes, std::uint32_t count, std::uint32_t at, sent& out, LastRead& last,
                        bool laid);
  friend bool sent_list_walked(const TermNodes& nodes, std::uint32_t count, std::uint32_t at, sent& out,
                               LastRead& last);
  // Compares the `count` records at `records`, the term to read from node
  // `at`, with the last term's, and keeps them in their place.
  void compare(const unsigned char* records, std::uint32_t count, std::uint32_t at);
  // How many of the first `both` records at `records` are the last term's
  // at a look: those before where the last two terms differed, when they
  // all are; else 0, and they are compared one by one.
  std::uint32_t same_at_once(const unsigned char* records, std::uint32_t both) const;
  // The term of the `count` records at `records` from node `at` read into
  // `out` by assigning the texts it differs in to their places, if it
  // differs from the last in those alone; whether it was.
  bool patch(const unsigned char* records, std::uint32_t count, std::uint32_t at, const sent& out);

  // A text's place, in box `box`; once the reading is done, the counts of
  // holders of the nodes of that box and of those it lies in are
  // holding_[from, to) (patch() tests that each is still 1, without a call
  // or a walk of the boxes).
  struct Place {
    std::string* text;
    std::uint32_t box;
    std::uint32_t from = 0;
    std::uint32_t to = 0;
  };
  // A box entered, and the count of holders of the node it holds once the
  // reading is done.
  struct Held {
    const void* box;
    const std::uint32_t* (*holders_of)(const void*);
    std::uint32_t outer;
    const std::uint32_t* holders;
  };
  static constexpr std::uint32_t kNoPlace = ~std::uint32_t{0};
  // By node, its place or kNoPlace; the places and the boxes they lie in;
  // the value they are of, and whether they are to be trusted.
  std::vector<std::uint32_t> place_of_;
  std::vector<Place> places_;
  std::vector<Held> boxes_;
  // An answer's places lie in a few dozen boxes in all: kept without an
  // allocation.
  InlineVec<const std::uint32_t*, 32> holding_;
  const sent* value_ = nullptr;
  bool placing_ = false;
  bool placed_ = false;
  std::vector<TermNodes::Node> nodes_;
  std::uint32_t root_ = 0;
  bool kept_ = false;
  // The first node of the term being read that differs from the last
  // term's (none before it does), and the nodes above it, marked with the
  // number of the marking, which path_to_ names the node of.
  static constexpr std::uint32_t kNoPath = ~std::uint32_t{0};
  std::uint32_t same_ = 0;
  std::vector<std::uint32_t> path_;
  std::uint32_t pass_ = 0;
  std::uint32_t path_to_ = kNoPath;
  std::uint64_t readings_ = 0;
  bool patched_ = false;
  std::vector<std::string*> assigned_;
};

// sent_list of the term of the `count` nodes of `nodes` (a holder that
// gives none of them) from node `at` into `out`, the value `last` was read
// into last: the parts read there from the same nodes are left as they
// stand. A term that differs from the last in the texts of its places
// alone is patched inline where it is read; any other is read by a walk
// of the term (sent_list_walked). Nodes that do not lie as a compiled
// pattern lays them (`laid` false: a use whose variables' values follow
// its pattern's nodes) may be patched alike, but a walk of them reads
// every part anew.
bool sent_list_walked(const TermNodes& nodes, std::uint32_t count, std::uint32_t at, sent& out, LastRead& last);
inline bool sent_list(const TermNodes& nodes, std::uint32_t count, std::uint32_t at, sent& out, LastRead& last,
                      bool laid = true) {
  if (nodes.gives_none() && last.patch(nodes.records(), count, at, out)) return true;
  if (!laid) last.forget();
  return sent_list_walked(nodes, count, at, out, last);
}

// s(M) <-> c("st", [a(M)]), q(K) <-> c("q", [a(K)]), o <-> a("or").
std::optional<sterm> senttype_list(const senttype& x);
std::optional<senttype> senttype_list(const sterm& g);

// A rule body or the clauses of a compound as the right-nested chain
// c(",", [C1', c(",", [C2', ... a("true")])]); [] <-> a("true").
std::optional<sterm> body_list(const clalist& x);
std::optional<clalist> body_list(const sterm& g);

// A sentence that may be a compound: b(Cs) <-> body_list of Cs (tried first
// from generic, so a("true") gives b([])); else sent_list.
std::optional<sterm> csent_list(const sent& x);
std::optional<sent> csent_list(const sterm& g);

// n <-> a("n"), le(E) <-> le(E).
std::optional<sterm> logexp_list(const logexp& x);
std::optional<logexp> logexp_list(const sterm& g);

// ---- Phrases ----------------------------------------------------------------

std::optional<sterm> subjp_list(const subjp& x);
std::optional<subjp> subjp_list(const sterm& g);
std::optional<sterm> predp_list(const predp& x);
std::optional<predp> predp_list(const sterm& g);
std::optional<sterm> verbp_list(const verbp& x);
std::optional<verbp> verbp_list(const sterm& g);
std::optional<sterm> verbp1_list(const verbp1& x);
std::optional<verbp1> verbp1_list(const sterm& g);
std::optional<sterm> nounp_list(const nounp& x);
std::optional<nounp> nounp_list(const sterm& g);
std::optional<sterm> nounp1_list(const nounp1& x);
std::optional<nounp1> nounp1_list(const sterm& g);
std::optional<sterm> determ_list(const determ& x);
std::optional<determ> determ_list(const sterm& g);
std::optional<sterm> relcl_list(const relcl& x);
std::optional<relcl> relcl_list(const sterm& g);
std::optional<sterm> subcla1_list(const subcla1& x);
std::optional<subcla1> subcla1_list(const sterm& g);
std::optional<sterm> dirobj_list(const dirobj& x);
std::optional<dirobj> dirobj_list(const sterm& g);
std::optional<sterm> indirobj_list(const indirobj& x);
std::optional<indirobj> indirobj_list(const sterm& g);
std::optional<sterm> prepp_list(const prepp1& x);
std::optional<prepp1> prepp_list(const sterm& g);
std::optional<sterm> adv_m_list(const adv_m& x);
std::optional<adv_m> adv_m_list(const sterm& g);
std::optional<sterm> adv_m1_list(const adv_m1& x);
std::optional<adv_m1> adv_m1_list(const sterm& g);
std::optional<sterm> am_list(const a_m& x);
std::optional<a_m> am_list(const sterm& g);

// ---- Words, tokens and variable names -----------------------------------------

std::optional<sterm> word_list(const words1& x);
std::optional<words1> word_list(const sterm& g);
std::optional<sterm> wordl_list(const words& x);
std::optional<words> wordl_list(const sterm& g);
// The argument tokens of a comm1 command: only s, r, i and v tokens convert.
std::optional<sterml> tokl_terml(const toklist& x);
std::optional<toklist> tokl_terml(const sterml& g);

// "@" + Name, unless Name begins with "@" already ("" gives "@").
std::string make_varname(const std::string& name);

// ---- Sentence parts by tag -------------------------------------------------------

// One sentence part of any kind, as the sentence-part writer takes it.
struct sentterm {
  struct stsent { sent x; VELMOR_TERM_ALT(stsent, "stsent", 1, x) };
  struct stsubjp { subjp x; VELMOR_TERM_ALT(stsubjp, "stsubjp", 2, x) };
  struct stpredp { predp x; VELMOR_TERM_ALT(stpredp, "stpredp", 3, x) };
  struct stdirobj { dirobj x; VELMOR_TERM_ALT(stdirobj, "stdirobj", 4, x) };
  struct stindirobj { indirobj x; VELMOR_TERM_ALT(stindirobj, "stindirobj", 5, x) };
  struct stadv_m { adv_m x; VELMOR_TERM_ALT(stadv_m, "stadv_m", 6, x) };
  struct stnounp { nounp x; VELMOR_TERM_ALT(stnounp, "stnounp", 7, x) };
  struct stdeterm { determ x; VELMOR_TERM_ALT(stdeterm, "stdeterm", 8, x) };
  struct stword { words1 x; VELMOR_TERM_ALT(stword, "stword", 9, x) };
  VELMOR_TERM_DOMAIN(sentterm, stsent, stsubjp, stpredp, stdirobj, stindirobj, stadv_m, stnounp,
                     stdeterm, stword)
};

// The part a generic term holds, chosen by its top tag ("s", "sp", "pp",
// "do", "io", "np", "am", "d"), else read as a single word; nullopt for a
// term that is no sentence part. At most one answer.
std::optional<sentterm> term_list(const sterm& g);

}  // namespace velmor::conv
