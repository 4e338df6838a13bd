// The writers' test bench: the forms of "be" and "do" as the dictionary
// gives them, declared variables and an evaluator that tests can fill, and
// terms written in the facts notation of the sentence term.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "english_writer/english_writer.h"
#include "english_writer/writer.h"
#include "grammar/sentence_term.h"
#include "lexicon/form_rules.h"
#include "platform_layer/core/runtime_error.h"
#include "platform_layer/facts/term_text.h"

namespace velmor::english::testing {

using S = std::string;

// The forms of "be" (with its own anomaly list) and of "do" (did, done
// stored), as the starter dictionary has them; nothing else.
class BeDoForms : public grammar::FormSource {
 public:
  std::optional<std::string> check_form(const std::string& base, const lexicon::Part& part,
                                        int form_no) override {
    if (base == "be" && part == lexicon::Part::verb(lexicon::kBeAnomalies) && !no_be)
      return lexicon::be_form(form_no);
    static constexpr const char* kDo[] = {"do", "did", "doing", "done", "does"};
    if (base == "do" && part == lexicon::Part::verb({258, 260}) && form_no >= 1 && form_no <= 5)
      return kDo[form_no - 1];
    return std::nullopt;
  }
  bool no_be = false;  // a dictionary without "be"
};

// Variables by name; an expression is worth `value`, or throws the error of
// an unbound value when `unbound` is set.
class TestValues : public WordValues {
 public:
  std::optional<std::string> proc_var(const std::string& name) override {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  }
  std::optional<double> eval(const grammar::sterm&) override {
    if (unbound) throw core::RuntimeError(1040, "Free variable in expression");
    return value;
  }
  std::map<std::string, std::string> vars;
  std::optional<double> value;
  bool unbound = false;
};

// A term of domain T from its facts notation.
template <class T>
T term(const S& text) {
  auto t = grammar::from_facts<T>(facts::read_term(text));
  EXPECT_TRUE(t.has_value()) << "not a term: " << text;
  return t.value_or(T{});
}

// ---- Pieces of terms in the facts notation -------------------------------------

inline S q(const S& s) { return "\"" + s + "\""; }
inline S w(const S& surface, const S& base, const S& part, int form) {
  return "w(" + q(surface) + "," + q(base) + "," + part + "," + std::to_string(form) + ")";
}
inline const S kBe = "v([258,259,260,261,262,263,264,265])";
inline S verb(const S& surface, const S& base, int form) { return w(surface, base, "v([])", form); }
inline S noun(const S& word) { return w(word, word, "n([])", 1); }
inline S pro(const S& word) { return w(word, word, "pro(\"pers\")", 1); }
inline S adv(const S& word) { return w(word, word, "adv([])", 1); }
inline S name(const S& upper) { return "p([" + q(upper) + "])"; }
// A chain of links (conj, element) ending with `end`.
inline S chain(std::initializer_list<std::pair<S, S>> links, const S& end = "n", int or_flag = 0) {
  S rest = end;
  for (auto it = std::rbegin(links); it != std::rend(links); ++it)
    rest = "ll(" + q(it->first) + "," + it->second + "," + rest + ")";
  return "ml(" + std::to_string(or_flag) + "," + rest + ")";
}
inline S one(const S& x) { return chain({{"", x}}); }
inline S np1(const S& noun_word, const S& det = "n", const S& rel = "n") {
  return "n(" + det + "," + noun_word + "," + rel + ")";
}
// A simple noun phrase as it is, or a lone word as the noun phrase n(n, W, n).
inline S as_np1(const S& x) {
  for (const char* f : {"f(", "fn(", "n(", "vp(", "cn(", "no("})
    if (x.rfind(f, 0) == 0) return x;
  return np1(x);
}
inline S the(const S& word) { return np1(noun(word), "d(" + one(w("the", "the", "art(\"the\")", 1)) + ")"); }
inline S nps(const S& x) { return "n(" + one(as_np1(x)) + ")"; }
inline S subj(const S& x) { return "s(" + nps(x) + ")"; }
inline S obj(const S& x) { return "d(" + nps(x) + ")"; }
inline S vp(const S& v, const S& o = "n", const S& adverbs = "n", const S& ind = "n", const S& mod = "n") {
  return "vp(" + v + "," + o + "," + adverbs + "," + ind + "," + mod + ")";
}
inline S pred(const S& one_vp) { return "p(vp(" + one(one_vp) + "))"; }
inline S pp(const S& prep, const S& x) { return "p(" + q(prep) + "," + nps(x) + ")"; }
inline S ind(const S& prep, const S& x) { return "i(" + one(pp(prep, x)) + ")"; }
inline S advs(const S& adverbial) { return "a(" + one(adverbial) + ")"; }
inline S sen(const S& s, const S& p, const S& type = "s(\"n\")") {
  return "s(" + s + "," + p + "," + type + ")";
}
inline S kind(const S& k) { return "q(" + q(k) + ")"; }

// The writers over the bench's forms and values.
class WriterTest : public ::testing::Test {
 public:
  // write_sent's text, or "fails" (writer_fixture.cpp, so that a test file
  // that writes only whole sentences does not compile the sentence reader).
  S sentence(const S& text);
  S write_sent(const grammar::sent& s) { return writer.write_sent(s).value_or("fails"); }

  // What one writer `f` appends to `in`, in a context of its own, or
  // "fails"; with `question` set, while a wh-question is being written.
  template <class F>
  S with_writer(F&& f, bool question = false, const S& in = "") {
    S text = in;
    Writer w(forms, values, text);
    std::optional<Writer::QuestionFlag> flag;
    if (question) flag.emplace(w);
    return f(w) ? text : S("fails");
  }

  BeDoForms forms;
  TestValues values;
  EnglishWriter writer{forms, values};
};

}  // namespace velmor::english::testing
