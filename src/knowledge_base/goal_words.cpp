// The index words of a goal, read off its engine arguments: the words its
// sentence would be stored under (pred_words, subj_words and obj_words of
// index_words.cpp), without writing the goal in stored form and reading it
// back as a sentence. The shapes of sentences the parser makes are read
// here; any other shape is left to the conversion (goal_words answers
// "unsure"), so both ways give the same words.
#include <cstring>

#include "grammar/term_text.h"
#include "knowledge_base/engine_impl.h"
#include "knowledge_base/goal_words.h"

namespace velmor::kb {

namespace {

// The arguments of a phrase: a few, kept without allocation.
using Terms = InlineVec<term, 6>;

class Reader {
 public:
  Reader(const Heap& h, GoalKey& key) : h_(h), key_(key) {}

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
      if (++guard > 100000) {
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
    const auto vps = view((*pp)[0]);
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

 private:
  const Heap& h_;
  GoalKey& key_;
};

}  // namespace

GoalWords goal_words(const Heap& h, std::string_view tag, term args, GoalKey& out) {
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
  // The subject: s(n(Chain)) or fs(Label, n(Chain)); a variable subject
  // gives "@", no subject nothing.
  if (const auto subject = r.view(items[0])) {
    if (auto sp = r.tagged(*subject, "sp", 1, true)) {
      r.nouns((*sp)[0], out.subjs);
    } else if (!r.unsure && !r.is_atom(*subject, "n")) {
      r.unsure = true;
    }
  } else {
    out.subjs.push_back(Reader::at());
  }
  // The predicate: a variable predicate gives "@" as its verb and object.
  const auto predicate = r.view(items[1]);
  if (!predicate) {
    if (r.unsure) return GoalWords::unsure;
    out.preds.push_back(Reader::at());
    out.objs.push_back(Reader::at());
  } else {
    r.verb_phrases(*predicate, [&](term vp) {
      const auto d = r.view(vp);
      if (!d) {
        out.preds.push_back(Reader::at());
        return;
      }
      auto plain = r.plain_vp(*d);
      if (!plain) return;
      // The verb: a word's base, "@" for a variable.
      const auto verb = r.view((*plain)[0]);
      if (!verb) {
        out.preds.push_back(Reader::at());
      } else if (verb->is_form(Form::w)) {
        const auto base = r.text_field(*verb, 1);
        if (!base) return;
        out.preds.push_back(r.word(*base));
      } else if (!r.is_atom(*verb, "n")) {
        // Other words (numbers, texts, names) stand for no predicate word.
        if (!verb->is_form(Form::s) && !verb->is_form(Form::p) && !verb->is_form(Form::i) &&
            !verb->is_form(Form::r) && !verb->is_form(Form::e) && !verb->is_form(Form::no))
          r.unsure = true;
      }
      // The direct object: d(n(Chain)) or fd(Label, n(Chain)); "@" for a
      // variable.
      const auto object = r.view((*plain)[1]);
      if (!object) {
        out.objs.push_back(Reader::at());
      } else if (auto d2 = r.tagged(*object, "do", 1, true)) {
        r.nouns((*d2)[0], out.objs);
      } else if (!r.unsure && !r.is_atom(*object, "n") && !r.is_atom(*object, "n1")) {
        r.unsure = true;
      }
    });
  }
  return r.unsure ? GoalWords::unsure : GoalWords::ok;
}

}  // namespace velmor::kb
