// The words of the phrase examples, compiled once for every test that uses
// the phrase bench.
#include "grammar/phrase_fixture.h"

#include <utility>

namespace velmor::grammar::testing {

// An entry maps a spelling to its list of readings, and a reading holds the base word, the part of
// speech and a form number. Assigning an entry replaces its whole list, while push_back adds to
// it, so the order of the statements below matters.
PhraseBench::PhraseBench() {
  // The form numbers follow the spelling: among the verbs below, "swim" has 1, "came" 2,
  // "swimming" 3, "eaten" 4 and "swims" 5. A noun has 1 for "book" and 2 for "books".
  auto v = [](std::string base, int form) { return Reading{std::move(base), Part::verb(), form}; };
  auto n = [](std::string base, int form) { return Reading{std::move(base), Part::noun(), form}; };
  auto adj = [](std::string base) { return Reading{std::move(base), Part::adjective(), 1}; };
  auto adv = [](std::string base) { return Reading{std::move(base), Part::adverb(), 1}; };
  auto pre = [](std::string base) { return Reading{std::move(base), Part::simple(PartKind::pre), 1}; };
  auto c = [](std::string base) { return Reading{std::move(base), Part::simple(PartKind::c), 1}; };
  auto pro = [](std::string base, std::string group) {
    return Reading{base, Part::pronoun(std::move(group)), 1};
  };
  // This must be a reference: a copy would be filled and then dropped, leaving the bench's own
  // dictionary without these words.
  auto& w = dict.words;
  for (const char* x : {"man", "house", "roof", "car", "letter", "book", "garden", "noon",
                        "lake", "rain", "wall", "stone", "table", "mat", "bird", "boy",
                        "time", "street"})
    w[x] = {n(x, 1)};
  // Only the first element names std::pair. The list's element type is deduced from it, and the
  // bare braces after it are converted to that type, so the first element cannot be shortened like
  // the others.
  for (auto [s, b] : {std::pair{"apples", "apple"}, {"balls", "ball"}, {"books", "book"},
                      {"cats", "cat"}, {"cars", "car"}})
    w[s] = {n(b, 2)};
  w["fish"] = {n("fish", 1), v("fish", 1)};
  for (const char* x : {"swim", "eat", "go", "come", "like", "know", "sell", "give", "live",
                        "work", "read", "write", "walk"})
    w[x] = {v(x, 1)};
  w["swims"] = {v("swim", 5)};
  w["swimming"] = {v("swim", 3)};
  w["reading"] = {v("read", 3)};
  w["eaten"] = {v("eat", 4)};
  w["written"] = {v("write", 4)};
  // "sold" is spelled alike in two forms, so it carries both; form 4 is the one it shares with
  // "written" and "given".
  w["sold"] = {v("sell", 2), v("sell", 4)};
  w["given"] = {v("give", 4)};
  w["likes"] = {v("like", 5)};
  w["gives"] = {v("give", 5)};
  // The two readings of "lives" have different bases, "live" and "life", whereas both readings of
  // "works" lead to "work".
  w["lives"] = {v("live", 5), n("life", 2)};
  w["works"] = {v("work", 5), n("work", 2)};
  w["reads"] = {v("read", 5)};
  w["came"] = {v("come", 2)};
  w["will"] = {v("will", 1)};
  w["can"] = {v("can", 1)};
  w["must"] = {v("must", 1)};
  w["was"] = {v("be", 2), v("be", 8)};
  w["were"] = {v("be", 9)};
  w["be"] = {v("be", 1)};
  w["do"] = {v("do", 1)};
  w["did"] = {v("do", 2)};
  w["have"] = {v("have", 1)};
  for (const char* x : {"big", "happy", "red", "tall", "long"}) w[x] = {adj(x)};
  w["ill"] = {adj("ill"), n("ill", 1)};
  for (const char* x : {"often", "quickly", "here", "there", "soon", "now", "yesterday"})
    w[x] = {adv(x)};
  for (const char* x : {"at", "in", "on", "by", "of", "with", "for", "after", "before"})
    w[x] = {pre(x)};
  for (const char* x : {"because", "when", "whether", "though", "but", "where", "wherever", "despite"})
    w[x] = {c(x)};
  // These two lines must stay after the loop that assigns "when" and "where", since that
  // assignment would discard the pronoun reading.
  w["when"].push_back(pro("when", "rel"));
  w["where"].push_back(pro("where", "rel"));
  for (const char* x : {"i", "me", "she", "it", "we", "us", "you", "they", "them"})
    w[x] = {pro(x, "pers")};
  w["whom"] = {pro("whom", "rel")};
  w["which"] = {pro("which", "rel")};
  w["everybody"] = {pro("everybody", "indef")};
  w["any"] = {pro("any", "indef")};
  // No helper above covers this part of speech, so the reading is spelled out in full.
  w["tu"] = {{"tu", Part::simple(PartKind::pt), 1}};
  // Appending keeps the readings that "that" may already have; an assignment here would replace
  // them.
  w["that"].push_back(c("that"));
  w["spite"] = {n("spite", 1)};
  w["order"] = {n("order", 1)};
}

}  // namespace velmor::grammar::testing
