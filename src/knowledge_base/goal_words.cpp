// The index words of a goal, read off its engine arguments: the words its
// sentence would be stored under (pred_words, subj_words and obj_words of
// index_words.cpp), without writing the goal in stored form and reading it
// back as a sentence. The shapes of sentences the parser makes are read
// here; any other shape is left to the conversion (goal_words answers
// "unsure"), so both ways give the same words.
#include <array>
#include <cstring>

#include "grammar/term_text.h"
#include "knowledge_base/engine_impl.h"
#include "knowledge_base/goal_words.h"
#include "knowledge_base/pattern.h"

namespace velmor::kb {

namespace {

// The arguments of a phrase: a few, kept without allocation.
using Terms = InlineVec<term, 6>;

// The most elements of a chain read; a longer one is left to the
// conversion.
constexpr int kMaxChain = 100000;

class Reader {
 public:
  Reader(const Heap& h, GoalKey& key, bool words = true) : h_(h), key_(key), words_(words) {}

  using Look = Heap::Look;

  // The word a text cell holds.
  Word word(term cell) { return Word{h_.text_of(cell), 0, h_.symbol_of(cell)}; }
  static Word at() { return Word{"@", 0, nullptr}; }

  bool unsure = false;

  // A part as its stored form reads: a labelled phrase f(Label, Phrase) is
  // written as its label's value, or as a variable while the label is
  // unbound. Unbound: the part is a variable. The cell is read once, and
  // its readers below take it so rather than following its links again.
  std::optional<Look> view(term t) {
    Look d = h_.look(t);
    for (int guard = 0; d.is_form(Form::f); ++guard) {
      if (guard > 64) {
        unsure = true;
        return std::nullopt;
      }
      d = h_.look(d.field(0));
      if (d.kind == CellKind::unbound) return std::nullopt;
    }
    if (d.kind == CellKind::unbound) return std::nullopt;
    return d;
  }

  // The text cell a field holds, or nullopt (and unsure) for another kind.
  std::optional<term> text_field(const Look& d, int k) {
    const Look t = h_.look(d.field(k));
    if (t.kind == CellKind::text) return t.at;
    unsure = true;
    return std::nullopt;
  }

  // The arguments of c(Tag, Args) when `d` is one with that tag and `n`
  // arguments; with `labelled`, also the labelled form "f" + Tag whose
  // first argument is its label. The tag is a literal, so that its length
  // is known and the comparisons are made without a call.
  template <std::size_t N>
  std::optional<Terms> tagged(const Look& d, const char (&literal)[N], std::size_t n, bool labelled = false) {
    constexpr std::size_t kLength = N - 1;
    // Made in place and returned as the one named result: many phrases are
    // read per goal, and their arguments are not moved on the way out.
    std::optional<Terms> items;
    if (!d.is_form(Form::c)) return items;
    const auto t = text_field(d, 0);
    if (!t) return items;
    const std::string_view name = h_.text_of(*t);
    std::size_t skip = 0;
    if (name.size() == kLength && std::memcmp(name.data(), literal, kLength) == 0) {
      skip = 0;
    } else if (labelled && name.size() == kLength + 1 && name[0] == 'f' &&
               std::memcmp(name.data() + 1, literal, kLength) == 0) {
      skip = 1;
    } else {
      return items;
    }
    items.emplace();
    term label{};
    std::size_t count = 0;
    Look cur = h_.look(d.field(1));
    while (cur.kind == CellKind::pair) {
      if (count++ < skip)
        label = cur.head();
      else
        items->push_back(cur.head());
      cur = h_.look(cur.tail());
    }
    if (cur.kind != CellKind::nil || count != n + skip || (skip && !h_.is_form(label, Form::s))) {
      unsure = true;
      items.reset();
    }
    return items;
  }

  bool is_atom(const Look& d, std::string_view a) {
    if (!d.is_form(Form::a)) return false;
    const auto x = text_field(d, 0);
    return x && h_.text_is(*x, a);
  }

  // Each element of a chain ml(Flag, ll(Conj, Element, Rest)) ending in n
  // or n1.
  template <class K>
  void each_element(term chain, K k) {
    const auto d = view(chain);
    if (!d || !d->is_form(Form::ml)) {
      unsure = true;
      return;
    }
    Look link = h_.look(d->field(1));
    int guard = 0;
    while (link.is_form(Form::ll)) {
      if (++guard > kMaxChain) {
        unsure = true;
        return;
      }
      k(link.field(1));
      link = h_.look(link.field(2));
    }
    if (!link.is_form(Form::n) && !link.is_form(Form::n1)) unsure = true;
  }

  // The index word of a noun phrase's head word, if it gives one.
  void head_word(term w, InlineVec<Word, 4>& out) {
    const auto d = view(w);
    if (!d) {
      out.push_back(at());
      return;
    }
    if (d->is_form(Form::w) || d->is_form(Form::s)) {
      // A word's base, or a text.
      if (const auto text = text_field(*d, d->is_form(Form::w) ? 1 : 0)) out.push_back(word(*text));
      return;
    }
    if (d->is_form(Form::p)) {
      // Without the words, only whether the name is written: a list of
      // one or more texts.
      if (!words_) {
        Look cur = h_.look(d->field(0));
        if (cur.kind != CellKind::pair) unsure = true;
        for (; cur.kind == CellKind::pair && !unsure; cur = h_.look(cur.tail()))
          if (h_.look(cur.head()).kind != CellKind::text) unsure = true;
        return;
      }
      grammar::stringlist names;
      Look cur = h_.look(d->field(0));
      while (cur.kind == CellKind::pair) {
        const Look n = h_.look(cur.head());
        if (n.kind != CellKind::text) {
          unsure = true;
          return;
        }
        names.emplace_back(h_.text_of(n.at));
        cur = h_.look(cur.tail());
      }
      auto written = grammar::prop_str(names);
      if (!written) {
        unsure = true;
        return;
      }
      out.push_back(Word{key_.own(std::move(*written)), 0, nullptr});
      return;
    }
    // n (no word), numbers, expressions and negated words give none; any
    // other form is no word at all.
    if (is_atom(*d, "n") || d->is_form(Form::i) || d->is_form(Form::r) || d->is_form(Form::e) ||
        d->is_form(Form::no))
      return;
    unsure = true;
  }

  // The index word of one simple noun phrase.
  void noun_word(term np, InlineVec<Word, 4>& out) {
    const auto d = view(np);
    if (!d) {
      out.push_back(at());  // a variable: a noun phrase of the formal word
      return;
    }
    if (auto a = tagged(*d, "np1", 3, true)) return head_word((*a)[1], out);
    if (unsure) return;
    if (auto a = tagged(*d, "vp1", 5)) return head_word((*a)[0], out);  // a gerund
    if (unsure) return;
    if (tagged(*d, "cnp1", 1) || d->is_form(Form::no)) return;
    unsure = true;
  }

  // Whether `d` is the labelled form fTag(Label, ...) of `tag`, of n
  // arguments after the label.
  template <std::size_t N>
  bool labelled_form(const Look& d, const char (&tag)[N], std::size_t n) {
    if (!d.is_form(Form::c) || !h_.text_is(d.field(0), "f" + std::string(tag))) return false;
    return tagged(d, tag, n, true).has_value();
  }

  // The simple noun phrases of a noun phrase n(Chain); a formal noun
  // phrase (a variable) stands for any, a labelled one has none that index.
  void nouns(term np, InlineVec<Word, 4>& out) {
    const auto d = view(np);
    if (!d) {
      out.push_back(at());
      return;
    }
    if (auto a = tagged(*d, "np", 1)) return each_element((*a)[0], [&](term e) { noun_word(e, out); });
    if (unsure || labelled_form(*d, "np", 1)) return;
    unsure = true;
  }

  // The one-verb phrases of the predicate `d` (as view read it), with `k`.
  template <class K>
  void verb_phrases(const Look& d, K k) {
    if (is_atom(d, "n")) return;
    if (unsure) return;
    auto pp = tagged(d, "pp", 1, true);
    if (!pp) {
      unsure = true;
      return;
    }
    verb_chain((*pp)[0], k);
  }

  // The one-verb phrases of a predicate's verb phrases vp(Chain), with `k`.
  template <class K>
  void verb_chain(term vps_term, K k) {
    const auto vps = view(vps_term);
    if (!vps) return;  // a formal verb phrase holds no one-verb phrases
    auto vp = tagged(*vps, "vp", 1);
    if (!vp) {
      // A labelled chain of verb phrases holds none that index.
      if (!unsure && !labelled_form(*vps, "vp", 1)) unsure = true;
      return;
    }
    each_element((*vp)[0], k);
  }

  // A one-verb phrase's arguments vp1(Verb, Object, ...), when the phrase
  // `d` (as view read it) is a plain one (or labelled: fvp1 is the
  // two-argument form).
  std::optional<Terms> plain_vp(const Look& d) {
    if (auto a = tagged(d, "vp1", 5)) return a;
    if (unsure) return std::nullopt;
    if (d.is_form(Form::c) && h_.text_is(d.field(0), "fvp1")) {
      // fvp1(Label, Phrase): the phrase's verb and object.
      Terms items;
      for (Look cur = h_.look(d.field(1)); cur.kind == CellKind::pair; cur = h_.look(cur.tail()))
        items.push_back(cur.head());
      if (items.size() == 2) {
        const auto phrase = view(items[1]);
        return phrase ? plain_vp(*phrase) : std::nullopt;
      }
    }
    if (d.is_form(Form::no)) return std::nullopt;
    unsure = true;
    return std::nullopt;
  }

  // The subject s(n(Chain)) or fs(Label, n(Chain)); a variable subject
  // gives "@", no subject nothing.
  void subject(term t) {
    const auto d = view(t);
    if (!d) {
      key_.subjs.push_back(at());
      return;
    }
    if (auto sp = tagged(*d, "sp", 1, true)) {
      nouns((*sp)[0], key_.subjs);
    } else if (!unsure && !is_atom(*d, "n")) {
      unsure = true;
    }
  }

  // The predicate: a variable predicate gives "@" as its verb and object.
  void predicate(term t) {
    const auto d = view(t);
    if (!d) {
      if (unsure) return;
      key_.preds.push_back(at());
      key_.objs.push_back(at());
      return;
    }
    verb_phrases(*d, [&](term vp) { verb_phrase(vp); });
  }

  // The verbs of a predicate's verb phrases vp(Chain).
  void verbs(term vps) {
    verb_chain(vps, [&](term vp) { verb_phrase(vp); });
  }

  // One one-verb phrase's verb and direct object.
  void verb_phrase(term vp) {
    const auto d = view(vp);
    if (!d) {
      key_.preds.push_back(at());
      return;
    }
    auto plain = plain_vp(*d);
    if (!plain) return;
    if (verb((*plain)[0])) object((*plain)[1]);
  }

  // The verb: a word's base, "@" for a variable; false when the goal is
  // unsure on the way.
  bool verb(term t) {
    const auto v = view(t);
    if (!v) {
      key_.preds.push_back(at());
    } else if (v->is_form(Form::w)) {
      const auto base = text_field(*v, 1);
      if (!base) return false;
      key_.preds.push_back(word(*base));
    } else if (!is_atom(*v, "n")) {
      // Other words (numbers, texts, names) stand for no predicate word.
      if (!v->is_form(Form::s) && !v->is_form(Form::p) && !v->is_form(Form::i) && !v->is_form(Form::r) &&
          !v->is_form(Form::e) && !v->is_form(Form::no))
        unsure = true;
    }
    return true;
  }

  // The direct object: d(n(Chain)) or fd(Label, n(Chain)); "@" for a
  // variable.
  void object(term t) {
    const auto d = view(t);
    if (!d) {
      key_.objs.push_back(at());
    } else if (auto d2 = tagged(*d, "do", 1, true)) {
      nouns((*d2)[0], key_.objs);
    } else if (!unsure && !is_atom(*d, "n") && !is_atom(*d, "n1")) {
      unsure = true;
    }
  }

  // The simple noun phrases of a chain of them.
  void noun_chain(term chain, InlineVec<Word, 4>& out) {
    each_element(chain, [&](term e) { noun_word(e, out); });
  }

  // A part of the goal read at the call, as its plan names it.
  void part(WordPart which, term t, InlineVec<Word, 4>& out) {
    switch (which) {
      case WordPart::subject: return subject(t);
      case WordPart::predicate: return predicate(t);
      case WordPart::verbs: return verbs(t);
      case WordPart::verb_phrase: return verb_phrase(t);
      case WordPart::verb: verb(t); return;
      case WordPart::object: return object(t);
      case WordPart::nouns: return nouns(t, out);
      case WordPart::noun_chain: return noun_chain(t, out);
      case WordPart::noun: return noun_word(t, out);
      case WordPart::head: return head_word(t, out);
      case WordPart::fixed:
      case WordPart::name: return;
    }
  }

 private:
  const Heap& h_;
  GoalKey& key_;
  // Whether the words are kept, or only whether the goal is sure.
  bool words_;
};

// What a compiled goal's nodes decide of its words, read once: the steps
// mirror the Reader's, each node the pattern fixes read off the pattern
// (its engine term has the node's shape), each part the call decides (a
// variable, a labelled phrase, or any shape not read here) left to the
// Reader at the call.
class Planner {
 public:
  Planner(const Pattern& p, WordPlan& plan) : p_(p), plan_(plan) {}

  void goal(std::uint32_t at) {
    const PNode& n = p_.node(at);
    if (n.kind != PKind::c || *n.v.s != "s" || p_.count(n) != 3) {
      plan_.walked = true;
      return;
    }
    way_.assign(1, 0u << 1 | 1);
    subject(p_.child(n, 0));
    way_.assign(1, 1u << 1 | 1);
    predicate(p_.child(n, 1));
  }

 private:
  using List = WordStep::List;

  // Whether the call decides node `n`'s engine term.
  static bool at_call(const PNode& n) {
    return n.kind == PKind::v || (n.kind == PKind::c && (n.sub & (kLabelled | kLabelled2)));
  }
  // Whether `n` is the plain compound Tag(...) of `count` arguments.
  static bool compound(const PNode& n, std::string_view tag, std::uint32_t count, const Pattern& p) {
    return n.kind == PKind::c && !(n.sub & (kLabelled | kLabelled2)) && *n.v.s == tag && p.count(n) == count;
  }
  static bool atom(const PNode& n, std::string_view a) { return n.kind == PKind::a && *n.v.s == a; }
  // Whether a head word's node gives no word: n, a number, an expression,
  // a negated word.
  static bool no_word(const PNode& n) {
    return atom(n, "n") || n.kind == PKind::i || n.kind == PKind::r || n.kind == PKind::e || n.kind == PKind::no;
  }

  void step(WordPart part, List list, const std::string* word = nullptr) {
    WordStep s;
    s.part = part;
    s.list = list;
    s.word = word;
    if (part == WordPart::name) {
      s.name = static_cast<std::uint32_t>(plan_.names.size() - 1);
    } else if (part != WordPart::fixed) {
      plan_.at_call.push_back(static_cast<std::uint32_t>(plan_.steps.size()));
      s.path = static_cast<std::uint32_t>(plan_.paths.size());
      s.path_size = static_cast<std::uint32_t>(way_.size());
      plan_.paths.insert(plan_.paths.end(), way_.begin(), way_.end());
    }
    plan_.steps.push_back(s);
  }

  // `k` on child `k` of node `at`, by `way` in its engine term.
  template <class K>
  void down(std::uint32_t at, std::uint32_t k, std::initializer_list<std::uint32_t> way, K then) {
    const std::size_t size = way_.size();
    way_.insert(way_.end(), way);
    then(p_.child(p_.node(at), k));
    way_.resize(size);
  }
  // Into the k-th argument of compound `at`.
  template <class K>
  void argument(std::uint32_t at, std::uint32_t k, K then) {
    down(at, k, {1u << 1, k << 1 | 1}, then);
  }

  void subject(std::uint32_t at) {
    const PNode& n = p_.node(at);
    if (!at_call(n) && compound(n, "sp", 1, p_)) return argument(at, 0, [&](std::uint32_t c) { nouns(c, List::subjs); });
    if (!at_call(n) && atom(n, "n")) return;
    step(WordPart::subject, List::subjs);
  }

  void predicate(std::uint32_t at) {
    const PNode& n = p_.node(at);
    if (!at_call(n) && atom(n, "n")) return;
    if (!at_call(n) && compound(n, "pp", 1, p_)) return argument(at, 0, [&](std::uint32_t c) { verbs(c); });
    step(WordPart::predicate, List::preds);
  }

  void verbs(std::uint32_t at) {
    const PNode& n = p_.node(at);
    if (!at_call(n) && compound(n, "vp", 1, p_) && plain_chain(p_.child(n, 0)))
      return argument(at, 0, [&](std::uint32_t c) { chain(c, [&](std::uint32_t e) { verb_phrase(e); }); });
    step(WordPart::verbs, List::preds);
  }

  void verb_phrase(std::uint32_t at) {
    const PNode& n = p_.node(at);
    if (!at_call(n) && n.kind == PKind::no) return;
    if (!at_call(n) && compound(n, "vp1", 5, p_)) {
      argument(at, 0, [&](std::uint32_t c) { verb(c); });
      argument(at, 1, [&](std::uint32_t c) { object(c); });
      return;
    }
    step(WordPart::verb_phrase, List::preds);
  }

  void verb(std::uint32_t at) {
    const PNode& n = p_.node(at);
    if (!at_call(n)) {
      if (n.kind == PKind::w) return step(WordPart::fixed, List::preds, p_.node(p_.child(n, 1)).v.s);
      // Other words (texts, names, numbers) stand for no predicate word.
      if (n.kind == PKind::s || n.kind == PKind::p || no_word(n)) return;
    }
    step(WordPart::verb, List::preds);
  }

  void object(std::uint32_t at) {
    const PNode& n = p_.node(at);
    if (!at_call(n) && compound(n, "do", 1, p_)) return argument(at, 0, [&](std::uint32_t c) { nouns(c, List::objs); });
    if (!at_call(n) && (atom(n, "n") || atom(n, "n1"))) return;
    step(WordPart::object, List::objs);
  }

  void nouns(std::uint32_t at, List list) {
    const PNode& n = p_.node(at);
    if (!at_call(n) && compound(n, "np", 1, p_)) {
      if (!plain_chain(p_.child(n, 0)))
        return argument(at, 0, [&](std::uint32_t) { step(WordPart::noun_chain, list); });
      return argument(at, 0, [&](std::uint32_t c) { chain(c, [&](std::uint32_t e) { noun(e, list); }); });
    }
    step(WordPart::nouns, list);
  }

  void noun(std::uint32_t at, List list) {
    const PNode& n = p_.node(at);
    if (!at_call(n)) {
      if (compound(n, "np1", 3, p_)) return argument(at, 1, [&](std::uint32_t c) { head(c, list); });
      if (compound(n, "vp1", 5, p_)) return argument(at, 0, [&](std::uint32_t c) { head(c, list); });
      if (compound(n, "cnp1", 1, p_) || n.kind == PKind::no) return;
    }
    step(WordPart::noun, list);
  }

  void head(std::uint32_t at, List list) {
    const PNode& n = p_.node(at);
    if (!at_call(n)) {
      switch (n.kind) {
        case PKind::w: return step(WordPart::fixed, list, p_.node(p_.child(n, 1)).v.s);
        case PKind::s: return step(WordPart::fixed, list, n.v.s);
        case PKind::p: {
          grammar::stringlist names;
          for (std::uint32_t k = 0; k < p_.count(n); ++k) names.emplace_back(*p_.node(p_.child(n, k)).v.s);
          if (auto written = grammar::prop_str(names)) {
            plan_.names.push_back(std::move(*written));
            return step(WordPart::name, list);
          }
          break;
        }
        default:
          if (no_word(n)) return;
      }
    }
    step(WordPart::head, list);
  }

  // Whether the chain ml(Flag, ll(...)) at `at` has its links and its end
  // n or n1 all in the pattern, within the Reader's bound.
  bool plain_chain(std::uint32_t at) const {
    const PNode& n = p_.node(at);
    if (n.kind != PKind::ml || p_.count(n) != 1) return false;
    std::uint32_t link = p_.child(n, 0);
    for (int count = 0; p_.node(link).kind == PKind::ll; ++count) {
      if (count >= kMaxChain || p_.count(p_.node(link)) != 2) return false;
      link = p_.child(p_.node(link), 1);
    }
    return p_.node(link).kind == PKind::n || p_.node(link).kind == PKind::n1;
  }
  // `k` on each element of the plain chain at `at`.
  template <class K>
  void chain(std::uint32_t at, K k) {
    const std::size_t size = way_.size();
    way_.push_back(1u << 1);
    for (std::uint32_t link = p_.child(p_.node(at), 0); p_.node(link).kind == PKind::ll;
         link = p_.child(p_.node(link), 1)) {
      down(link, 0, {1u << 1}, k);
      way_.push_back(2u << 1);
    }
    way_.resize(size);
  }

  const Pattern& p_;
  WordPlan& plan_;
  std::vector<std::uint32_t> way_;  // from the goal's arguments to the node planned
};

// Whether the goal its plan reads is sure, its words not kept: only the
// steps read at the call are read.
GoalWords replay_sure(const Heap& h, WordPlan& plan, term args, GoalKey& out) {
  Reader r(h, out, false);
  const std::array<InlineVec<Word, 4>*, 3> lists{&out.preds, &out.subjs, &out.objs};
  for (const std::uint32_t j : plan.at_call) {
    const WordStep& s = plan.steps[j];
    r.part(s.part, plan.ends.follow(h, args, j, plan.paths.data() + s.path, s.path_size),
           *lists[static_cast<std::size_t>(s.list)]);
  }
  return r.unsure ? GoalWords::unsure : GoalWords::ok;
}

// The goal's words by its plan.
GoalWords replay(const Heap& h, WordPlan& plan, term args, GoalKey& out) {
  Reader r(h, out);
  // The plan stays as it is while it is read: its steps are read through
  // locals, not again after each word added; each step's list by its
  // number.
  const WordStep* const steps = plan.steps.data();
  const std::size_t n = plan.steps.size();
  const std::array<InlineVec<Word, 4>*, 3> lists{&out.preds, &out.subjs, &out.objs};
  for (std::size_t j = 0; j < n; ++j) {
    const WordStep& s = steps[j];
    InlineVec<Word, 4>& list = *lists[static_cast<std::size_t>(s.list)];
    if (s.part == WordPart::fixed)
      list.push_back(Word{*s.word, 0, s.word});
    else if (s.part == WordPart::name)
      list.push_back(Word{out.own(plan.names[s.name]), 0, nullptr});
    else
      r.part(s.part, plan.ends.follow(h, args, j, plan.paths.data() + s.path, s.path_size), list);
  }
  return r.unsure ? GoalWords::unsure : GoalWords::ok;
}

}  // namespace

term follow_path(const Heap& h, term args, const std::uint32_t* way, std::uint32_t size) {
  // Each cell on the way is read once: its links followed, then where its
  // fields or its pair's cells lie.
  term cur = args;
  for (std::uint32_t j = 0; j < size; ++j) {
    Heap::Look c = h.look(cur);
    if (way[j] & 1) {
      for (std::uint32_t k = way[j] >> 1; k > 0; --k) c = h.look(c.tail());
      cur = c.head();
    } else {
      cur = c.field(static_cast<int>(way[j] >> 1));
    }
  }
  return h.deref(cur);
}

term PathEnds::find(const Heap& h, term args, std::size_t k, const std::uint32_t* way, std::uint32_t size) {
  const Heap::Laid& laid = h.laid();
  if (laid.image == nullptr || laid.at != args.at) return follow_path(h, args, way, size);
  if (laid.image != image_) {
    image_ = laid.image;
    at_.clear();
  }
  if (k >= at_.size()) at_.resize(k + 1, kUnknown);
  if (at_[k] == kUnknown) {
    // The first walk of the way: each cell on it read where it lies, inside
    // the laid cells, with no link to follow.
    at_[k] = kWalked;
    const auto inside = [&](term t) { return t.at >= laid.at && t.at < laid.end; };
    term cur = args;
    bool in_place = true;
    for (std::uint32_t j = 0; j < size && in_place; ++j) {
      Heap::Look c = h.look(cur);
      in_place = c.at == cur && inside(cur);
      if (way[j] & 1) {
        for (std::uint32_t n = way[j] >> 1; n > 0 && in_place; --n) {
          const term tail = c.tail();
          c = h.look(tail);
          in_place = c.at == tail && inside(tail);
        }
        cur = c.head();
      } else {
        cur = c.field(static_cast<int>(way[j] >> 1));
      }
    }
    if (in_place && inside(cur)) at_[k] = cur.at - args.at;
  }
  if (at_[k] == kWalked) return follow_path(h, args, way, size);
  return term{args.at + at_[k]};
}

namespace {

// goal_words() of a goal without a plan, or one its plan does not read:
// apart from it, whose every call of a compiled sentence goal is a replay.
[[gnu::noinline]] GoalWords walked_words(const Heap& h, std::string_view tag, term args, GoalKey& out) {
  Reader r(h, out);
  Terms items;
  Heap::Look cur = h.look(args);
  while (cur.kind == CellKind::pair) {
    items.push_back(cur.head());
    cur = h.look(cur.tail());
  }
  if (cur.kind != CellKind::nil) return GoalWords::unsure;
  const bool pred = tag == "pred";
  if (pred || tag == "fun") {
    if (items.size() != 1) return GoalWords::not_a_sentence;
    const term call = h.deref(items[0]);
    if (!h.is_form(call, pred ? Form::pred : Form::fun)) return GoalWords::unsure;
    const term name = h.deref(h.field(call, 0));
    if (h.kind(name) != CellKind::text) return GoalWords::unsure;
    const std::string_view n = h.text_of(name);
    if (pred) {
      out.preds.push_back(Word{n, '_', h.symbol_of(name)});
    } else if (n == "ehandler" || n == "mydraw") {
      out.preds.push_back(Word{n, '#', h.symbol_of(name)});
    }
    return GoalWords::ok;
  }
  if (tag != "s") return tag == "l" || tag.starts_with("comm") ? GoalWords::unsure : GoalWords::not_a_sentence;
  if (items.size() != 3) return GoalWords::unsure;
  r.subject(items[0]);
  r.predicate(items[1]);
  return r.unsure ? GoalWords::unsure : GoalWords::ok;
}

}  // namespace

GoalWords goal_words(const Heap& h, std::string_view tag, term args, GoalKey& out, PRef goal, bool words) {
  if (goal.p && goal.p->interned() && tag == "s") {
    bool made = false;
    WordPlan& plan = word_plan_of(goal, made);
    if (made) Planner(*goal.p, plan).goal(goal.at);
    if (!plan.walked) return words ? replay(h, plan, args, out) : replay_sure(h, plan, args, out);
  }
  return walked_words(h, tag, args, out);
}

}  // namespace velmor::kb
