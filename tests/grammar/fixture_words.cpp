// The words of the grammar tests' dictionary, compiled once for all of them.
#include "grammar/fixture_words.h"

namespace velmor::grammar::testing {

// Fills the public map with defaults that a test may replace or extend on its own instance before
// it tokenizes.
FixtureWords::FixtureWords() {
  auto v = [](std::string base, int form) { return Reading{std::move(base), Part::verb(), form}; };
  auto n = [](std::string base, int form) { return Reading{std::move(base), Part::noun(), form}; };
  // The base is copied and only the group is moved; the form is 1 for every pronoun, so "him" and
  // "her" are bases of their own and not forms of "he".
  auto pro = [](std::string base, std::string group) {
    return Reading{base, Part::pronoun(std::move(group)), 1};
  };
  // Keys are matched exactly against the lower-case word, so a key with a capital would not be
  // found by it. A word may carry several readings: "runs" is form 5 of the verb "run" and form 2
  // of the noun. Different words may share a base, as "is" and "are" do with forms 5 and 7 of
  // "be". Changing an entry affects each test that builds this dictionary, so a special case is
  // better set on the instance.
  words = {
      {"the", {{"the", Part::article("the"), 1}}},
      {"a", {{"a", Part::article("a"), 1}}},
      {"dog", {n("dog", 1)}},
      {"dogs", {n("dog", 2)}},
      {"cat", {n("cat", 1)}},
      {"x", {n("x", 1)}},
      {"y", {n("y", 1)}},
      {"is", {v("be", 5)}},
      {"are", {v("be", 7)}},
      {"old", {{"old", Part::adjective(), 1}}},
      {"runs", {v("run", 5), n("run", 2)}},
      {"barks", {v("bark", 5), n("bark", 2)}},
      {"broken", {{"broken", Part::adjective(), 1}, v("break", 4)}},
      {"running", {v("run", 3)}},
      {"has", {v("have", 5)}},
      {"does", {v("do", 5)}},
      {"fast", {{"fast", Part::adverb(), 1}, {"fast", Part::adjective(), 1}}},
      {"to", {{"to", Part::simple(PartKind::pre), 1}}},
      {"and", {{"and", Part::simple(PartKind::c), 1}}},
      {"or", {{"or", Part::simple(PartKind::c), 1}}},
      {"if", {{"if", Part::simple(PartKind::c), 1}}},
      {"so", {{"so", Part::adverb(), 1}}},
      {"as", {{"as", Part::simple(PartKind::c), 1}}},
      {"he", {pro("he", "pers")}},
      {"him", {pro("him", "pers")}},
      {"her", {pro("her", "pers")}},
      {"his", {pro("his", "poss")}},
      {"who", {pro("who", "int"), pro("who", "rel")}},
      {"what", {pro("what", "int")}},
      {"that", {pro("that", "demo"), pro("that", "rel")}},
      {"many", {{"many", Part::adjective(), 1}}},
      {"move_it", {v("move_it", 1)}},
      {"a_b", {n("a_b", 1)}},
      {"x2", {n("x2", 1)}},
      {"кошка", {n("кошка", 1)}},
  };
}

}  // namespace velmor::grammar::testing
