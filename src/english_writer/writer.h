// The writers' shared machinery, private to this folder: the context of one
// entry call (its output text, its two flags and its depth bound), the
// formal-slot rule and the chain rule. Every writer appends to `out` and
// returns false when it cannot write its term; whoever tries another rule
// after a failure first cuts `out` back to where that rule began (Mark).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "english_writer/english_writer.h"
#include "grammar/limits.h"
#include "grammar/sentence_term.h"
#include "grammar/term_text.h"
#include "platform_layer/facts/term.h"

namespace velmor::english {

using namespace grammar;  // the term domains, inside this folder only

// Which adverbials of a chain are written at the place being written: those
// that stood before the verb (p), the others (n), or all of them.
enum class Pass { p, n, all };

class Writer {
 public:
  // Writes at the end of `out`, which the caller keeps.
  Writer(FormSource& forms, WordValues& values, std::string& out) : out(out), forms_(forms), values_(values) {}

  std::string& out;

  // ---- Sentences (sentence_writer.cpp) ----
  bool write_sent(const sent& s);
  bool write_sentterm(const sentterm& t);
  // The end mark, inline after the sentence it ends.
  bool write_senttype(const senttype& t) {
    if (const auto* s = t.get_if<senttype::s>()) {
      // The mood is one letter: its length and its letter, with no call.
      const std::string& mood = s->mood;
      if (mood.size() != 1 || (mood[0] != 'n' && mood[0] != 'e')) return false;
      out += mood[0] == 'n' ? '.' : '!';
      return true;
    }
    out += t.is<senttype::q>() ? '?' : '.';
    return true;
  }

  // ---- Nominal parts (noun_phrases.cpp) ----
  // A subject, a noun phrase, a simple noun phrase, a predicate, a verb
  // phrase and a direct object of the form nearly every statement has (a
  // list of noun phrases, a noun written as it stands, a list of plain verb
  // phrases) are written inline where they stand; their other forms out of
  // line.
  bool write_subjp(const subjp& s) {
    if (const auto* x = s.get_if<subjp::s>()) return write_nounp(0, *x->np);
    return write_other_subjp(s);
  }
  bool write_nounp(int modal, const nounp& np) {
    if (const auto* x = np.get_if<nounp::n>()) return write_nounpllist(modal, x->chain);
    return write_other_nounp(modal, np);
  }
  bool write_nounp1(int modal, const nounp1& np) {
    if (const auto* x = np.get_if<nounp1::n>(); x && written_as_it_stands(*x->noun)) {
      auto guard = nest();
      return write_standing_noun(*x);
    }
    return write_other_nounp1(modal, np);
  }
  // A noun that is sure to have its text, after its determiner and before
  // what follows it, the noun written as it stands.
  bool write_standing_noun(const nounp1::n& x) {
    if (!write_determ(*x.det)) return false;
    const std::size_t at = out.size();
    if (!word_text(*x.noun)) return false;
    if (names_ != nullptr) noted(*x.noun, at);
    return write_relcl(*x.rel);
  }
  // Inline in the noun phrase that holds the chain, as most chains are of
  // one phrase.
  bool write_nounpllist(int modal, const nounps& chain) {
    return this->chain(chain, [&](const nounp1& e) { return write_nounp1(modal, e); });
  }
  bool write_determ(const determ& d) { return d.is<determ::n>() || write_present_determ(d); }
  bool write_relcl(const relcl& r) { return r.is<relcl::n>() || write_present_relcl(r); }
  bool write_subcla(const subcla& c);
  bool write_subcla1(const subcla1& c);

  // ---- Verbal parts (verb_phrases.cpp) ----
  bool write_predp(const predp& p) {
    if (const auto* x = p.get_if<predp::p>()) return write_verbp(*x->vps);
    return write_other_predp(p);
  }
  bool write_verbp(const verbp& v) {
    if (const auto* x = v.get_if<verbp::vp>()) return write_verb_phrases(x->chain);
    return write_other_verbp(v);
  }
  bool write_verb_phrases(const verbps& chain) {
    return this->chain(chain, [&](const verbp1& e) { return write_verbp1(1, 0, e); });
  }
  bool write_verbp1(int finite, int modal, const verbp1& v) {
    if (const auto* x = v.get_if<verbp1::vp>()) {
      auto guard = nest();
      return write_simple_vp(finite, modal, *x, nullptr);
    }
    return write_other_verbp1(finite, modal, v);
  }
  template <int P>
  bool write_simple_vp(int finite, int modal, const verb_phrase<P>& vp, const std::string* do_word);

  // ---- Objects and adverbials (objects.cpp) ----
  bool write_dirobj(int modal, const dirobj& d) {
    if (d.is<dirobj::n>()) return true;
    if (const auto* x = d.get_if<dirobj::d>()) return write_nounp(modal, *x->np);
    return write_other_dirobj(modal, d);
  }
  bool write_advm(Pass pass, const adv_m& a) { return a.is<adv_m::n>() || write_present_advm(pass, a); }
  bool write_advm1(Pass pass, const adv_m1& a);
  bool write_indirobj(const indirobj& i) { return i.is<indirobj::n>() || write_present_indirobj(i); }
  bool write_prepp1(const prepp1& p);

  // ---- Words (words.cpp) ----
  bool write_word(const words1& w);
  std::optional<std::string> wform_str(const words1& w);
  // Appends one blank and the text wform_str gives `w`; false, with nothing
  // appended, when it gives none. A dictionary word's surface and a name
  // are appended as they stand, with no copy of them made first, inline
  // where the word is written; any other word is worked out first.
  bool word_text(const words1& w) {
    if (const auto* x = w.get_if<words1::w>()) {
      word(x->surface);
      return true;
    }
    if (const auto* x = w.get_if<words1::p>(); x && !x->names.empty()) {
      out += ' ';
      return grammar::append_prop_str(out, x->names);
    }
    return worked_out_text(w);
  }
  // Whether word_text writes `w` as it stands, which never fails.
  static bool written_as_it_stands(const words1& w) {
    if (w.is<words1::w>()) return true;
    const auto* p = w.get_if<words1::p>();
    return p != nullptr && !p->names.empty();
  }

  // ---- Calls and commands (calls.cpp) ----
  bool write_logexp(const sterm& exp);
  void write_fun_args(const sterml& args);
  bool write_tokl(const toklist& toks);

  // ---- Questions (questions.cpp) ----
  bool write_q(const subjp& s, const predp& p, const symbol& kind);
  bool write_q1(const subjp& s, const predp& p, const symbol& kind);
  bool write_q_g(const subjp& s, const predp& p);
  bool write_q_spec(const subjp& s, const predp& p, const symbol& kind);

  // ---- The two flags ----
  bool write_q_flag() const { return write_q_flags_ > 0; }
  int modal_do_flags() const { return modal_do_flags_; }

  // Holds one write_q_flag for its extent: all of them are gone again when
  // the question ends, however it ends.
  class QuestionFlag {
   public:
    explicit QuestionFlag(Writer& w) : w_(w), before_(w.write_q_flags_) { ++w_.write_q_flags_; }
    ~QuestionFlag() { w_.write_q_flags_ = before_; }
    QuestionFlag(const QuestionFlag&) = delete;
    QuestionFlag& operator=(const QuestionFlag&) = delete;

   private:
    Writer& w_;
    int before_;
  };

  // A place in `out` to cut back to when a rule that began there fails.
  class Mark {
   public:
    explicit Mark(Writer& w) : w_(w), size_(w.out.size()), modal_(w.modal_do_flags_) {}
    // Cuts the text back and gives the modal flags their count of then.
    void undo() {
      w_.unfixed();
      w_.out.resize(size_);
      w_.modal_do_flags_ = modal_;
    }

   private:
    Writer& w_;
    std::size_t size_;
    int modal_;
  };

  // ---- The formal-slot rule ----

  // A plain formal f(Name): nothing while a wh-question is written, else
  // " " + Name.
  bool formal(const std::string& name) {
    if (!write_q_flag()) word(name);
    return true;
  }
  // A formal with its phrase: the phrase while a wh-question is written
  // (its failure is the slot's), else the name alone.
  template <class F>
  bool labelled(const std::string& name, F&& phrase) {
    if (write_q_flag()) return phrase();
    return formal(name);
  }

  // Appends one blank and the pieces of one word, each in its place in
  // `out` (no text of them joined first).
  template <class... Pieces>
  void word(const Pieces&... pieces) {
    out += ' ';
    (out.append(std::string_view(pieces)), ...);
  }

  // ---- The chain rule ----
  //
  // Each element by `element`, and after every element but the last the
  // separator typed after it: "," for the empty Conj, else " " + Conj;
  // `no_separator(elem, next)` may leave one out. An open end writes "|"
  // right after the last element (it never takes back a character).
  template <class E, bool O, class Element, class NoSep>
  bool chain(const Chain<E, O>& c, Element&& element, NoSep&& no_separator) {
    for (std::size_t k = 0; k < c.links.size(); ++k) {
      const Link<E>& link = c.links[k];
      if (!element(*link.elem)) return false;
      const bool last = k + 1 == c.links.size();
      const E* next = last ? nullptr : &*c.links[k + 1].elem;
      if (last || no_separator(*link.elem, next)) continue;
      if (link.conj.empty())
        out += ',';
      else
        word(link.conj);
    }
    if constexpr (O) {
      if (c.end == ChainEnd::n1) out += '|';
    }
    return true;
  }
  template <class E, bool O, class Element>
  bool chain(const Chain<E, O>& c, Element&& element) {
    return chain(c, element, [](const E&, const E*) { return false; });
  }

  // One level of a phrase nested in another: terms built by rules can nest
  // without end, and each level costs C++ stack. Past the one bound of term
  // nesting it throws DepthLimitError (a core::LimitError).
  DepthGuard nest() { return DepthGuard(depth_); }

  void add_modal_do() { ++modal_do_flags_; }
  // Removes one modal flag; false when none is present.
  bool take_modal_do() {
    if (modal_do_flags_ == 0) return false;
    --modal_do_flags_;
    return true;
  }
  void clear_modal_do() { modal_do_flags_ = 0; }

  FormSource& forms() {
    unfixed();
    return forms_;
  }

  // The proper names written are noted in `names` (append_sent).
  void note_names(WrittenNames& names) {
    names.spans_.clear();
    names.whole_ = true;
    names_ = &names;
  }
  // The text hangs on more than the sentence's terms.
  void unfixed() {
    if (names_ != nullptr) names_->whole_ = false;
  }

 private:
  // The writers of a determiner, a relative part, adverbials and an
  // indirect object that are there (not n): most phrases leave most of
  // these out, which the public writers above test where they are called.
  bool write_present_determ(const determ& d);
  bool write_present_relcl(const relcl& r);
  bool write_present_advm(Pass pass, const adv_m& a);
  bool write_present_indirobj(const indirobj& i);
  // The other forms of a subject, a noun phrase, a simple noun phrase, a
  // predicate, a verb phrase list, a verb phrase and a direct object than
  // those their public writers write inline.
  bool write_other_subjp(const subjp& s);
  bool write_other_nounp(int modal, const nounp& np);
  bool write_other_nounp1(int modal, const nounp1& np);
  bool write_other_verbp1(int finite, int modal, const verbp1& v);
  bool write_other_predp(const predp& p);
  bool write_other_verbp(const verbp& v);
  bool write_other_dirobj(int modal, const dirobj& d);
  // word_text of a word that is neither a dictionary word nor a name.
  bool worked_out_text(const words1& w);
  // A preposition (after `prefix`) with a list of noun phrases: the text of
  // p(Prep, NP), in a prepositional phrase and after a noun.
  bool write_prep_phrase(std::string_view prefix, const std::string& prep, const nounp& np);

  // A proper name written from `at` on (its blank) noted where it stands;
  // out of line, as only the answers of a question note names.
  void noted(const words1& w, std::size_t at);

  FormSource& forms_;
  WordValues& values_;
  WrittenNames* names_ = nullptr;
  DepthBudget depth_{facts::kMaxTermDepth};
  int write_q_flags_ = 0;
  int modal_do_flags_ = 0;
};

// The verb phrase p(vp(ml(0, ll("", vp(Verb, O, A, I, M), n)))).
predp one_verb_phrase(words1 verb, const verbp1::vp& like);

}  // namespace velmor::english
