// Reverse morphology: candidate bases of a word that may be a regular
// inflection.
#include "lexicon/form_rules.h"

namespace velmor::lexicon {

namespace {

// The letter tests of the reverse rules, on the stem S of a word.
class Stem {
 public:
  Stem(std::string_view s, const LetterClasses& l) : s_(s), l_(l) {}

  bool empty() const { return s_.empty(); }
  // The letter `back` places from the end (0: the last); nothing before the
  // first letter.
  bool has(std::size_t back) const { return s_.size() > back; }
  char at(std::size_t back) const { return s_[s_.size() - 1 - back]; }
  bool consonant(std::size_t back) const { return has(back) && l_.is_consonant(at(back)); }
  bool vowel(std::size_t back) const { return has(back) && l_.is_vowel(at(back)); }
  bool last_is(char c) const { return has(0) && at(0) == c; }
  bool ends_sh_ch() const { return s_.ends_with("sh") || s_.ends_with("ch"); }
  // X a consonant, the letter before it X again, and a vowel before that.
  bool doubled() const { return consonant(0) && has(1) && at(1) == at(0) && vowel(2); }
  std::string whole() const { return std::string(s_); }
  std::string drop_last() const { return std::string(s_.substr(0, s_.size() - 1)); }

 private:
  std::string_view s_;
  const LetterClasses& l_;
};

std::optional<std::string> rcheck_n_end(const Stem& s) {
  if (s.last_is('s') || s.last_is('x')) return s.whole();
  if (s.last_is('i')) {
    if (s.consonant(1)) return s.drop_last() + "y";
    return std::nullopt;
  }
  if (s.last_is('o')) {
    if (s.consonant(1)) return s.whole();
    return std::nullopt;
  }
  if (s.ends_sh_ch()) return s.whole();
  return std::nullopt;
}

std::optional<std::string> rcheck_v_end(const Stem& s) {
  if (s.last_is('s') || s.last_is('x') || s.last_is('z') || s.last_is('o')) return s.whole();
  if (s.last_is('i') && s.consonant(1)) return s.drop_last() + "y";
  if (s.ends_sh_ch()) return s.whole();
  return std::nullopt;
}

// Bases of an "ed" verb or an "er"/"est" adjective, in order.
std::vector<std::string> rcheck_lett_v(const Stem& s) {
  std::vector<std::string> out{s.whole() + "e"};
  if (s.last_is('i') && s.consonant(1)) out.push_back(s.drop_last() + "y");
  if (s.doubled()) out.push_back(s.drop_last());
  out.push_back(s.whole());
  return out;
}

// Bases of an "ing" verb, in order.
std::vector<std::string> rcheck1_lett_v(const Stem& s) {
  std::vector<std::string> out;
  if (s.consonant(0)) out.push_back(s.whole() + "e");
  if (s.doubled()) out.push_back(s.drop_last());
  out.push_back(s.whole());
  return out;
}

}  // namespace

bool rmorpho(std::string_view word, const LetterClasses& letters,
             FunctionRef<bool(const Candidate&)> k) {
  auto stem = [&](std::string_view end) -> std::optional<Stem> {
    if (!word.ends_with(end)) return std::nullopt;
    return Stem(word.substr(0, word.size() - end.size()), letters);
  };
  auto give = [&](std::string base, PartKind kind, int no) {
    return k(Candidate{std::move(base), kind, no});
  };
  // 1: noun plural in "es"
  if (auto s = stem("es"))
    if (auto b = rcheck_n_end(*s))
      if (give(*b, PartKind::n, 2)) return true;
  // 2: noun plural in "s"
  if (auto s = stem("s"))
    if (give(s->whole(), PartKind::n, 2)) return true;
  // 3: verb in "ed", forms 2 and 4
  if (auto s = stem("ed"); s && !s->empty())
    for (const std::string& b : rcheck_lett_v(*s))
      for (int no : {2, 4})
        if (give(b, PartKind::v, no)) return true;
  // 4: verb in "ing"
  if (auto s = stem("ing"); s && !s->empty())
    for (const std::string& b : rcheck1_lett_v(*s))
      if (give(b, PartKind::v, 3)) return true;
  // 5: third person in "es"
  if (auto s = stem("es"))
    if (auto b = rcheck_v_end(*s))
      if (give(*b, PartKind::v, 5)) return true;
  // 6: third person in "s"
  if (auto s = stem("s"))
    if (give(s->whole(), PartKind::v, 5)) return true;
  // 7, 8: adjective in "er", "est"
  if (auto s = stem("er"); s && !s->empty())
    for (const std::string& b : rcheck_lett_v(*s))
      if (give(b, PartKind::adj, 2)) return true;
  if (auto s = stem("est"); s && !s->empty())
    for (const std::string& b : rcheck_lett_v(*s))
      if (give(b, PartKind::adj, 3)) return true;
  // 9, 10: adverb in "er", "est"
  if (auto s = stem("er"))
    if (give(s->whole(), PartKind::adv, 2)) return true;
  if (auto s = stem("est"))
    if (give(s->whole(), PartKind::adv, 3)) return true;
  return false;
}

}  // namespace velmor::lexicon
