// Tests of the dictionary source format and the builder.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "fixture.h"

namespace velmor::lexicon {
namespace {

SourceEntry parse_one(const std::string& line) {
  SourceEntry e;
  EXPECT_TRUE(parse_dic_source_line(line, "t.src", 1, e)) << line;
  return e;
}

ComputedEntry computed(const std::string& line) {
  return compute_entry(parse_one(line), LetterClasses::english(), "t.src");
}

TEST(DicSourceTest, TheFormatExamples) {
  SourceEntry run = parse_one("run\tv\t2=ran 4=run dbl");
  EXPECT_EQ(run.base, "run");
  EXPECT_EQ(run.part.kind, PartKind::v);
  EXPECT_EQ(run.forms, (std::vector<SourceForm>{{2, "ran"}, {4, "run"}}));
  EXPECT_TRUE(run.dbl);
  EXPECT_EQ(parse_one("must\tv\t-2 -3 -4 -5").absent, (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(parse_one("who\tpro(rel)").part, Part::pronoun("rel"));
  EXPECT_EQ(parse_one("who  pro(\"rel\")  # a comment").part, Part::pronoun("rel"));
  EXPECT_EQ(parse_one("the\tart(def)").part, Part::article("def"));
  EXPECT_EQ(parse_one("x\tpro()").part, Part::pronoun(""));
  SourceEntry ignored;
  EXPECT_FALSE(parse_dic_source_line("   # only a comment", "t.src", 1, ignored));
  EXPECT_FALSE(parse_dic_source_line("\t \r", "t.src", 1, ignored));
}

TEST(DicSourceTest, MalformedLinesNameTheSourceAndLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"walk", "t.src:3: missing part of speech after 'walk'"},
      {"walk\tverb", "t.src:3: unknown part of speech 'verb'"},
      {"Walk\tv", "t.src:3: word 'Walk' has a capital letter (keys are lower-case)"},
      {"walk\tv\t2=Walked", "t.src:3: form 'Walked' has a capital letter (keys are lower-case)"},
      {"walk\tv\t6=walkt", "t.src:3: bad form number in '6=walkt' (forms 2 to 5)"},
      {"walk\tv\t1=walk", "t.src:3: bad form number in '1=walk' (forms 2 to 5)"},
      {"dog\tn\t-3", "t.src:3: bad absent form '-3' (forms 1 to 2)"},
      {"in\tpre\t2=ins", "t.src:3: 'pre' takes no forms, got '2=ins'"},
      {"walk\tv\t2=", "t.src:3: empty form"},
      {"walk\tv\tdouble", "t.src:3: bad reference 'double' (K=FORM, -K or dbl)"},
      {"bob\tname\t2=bobs", "t.src:3: 'name' takes no forms, got '2=bobs'"},
      {"Bob\tname", "t.src:3: word 'Bob' has a capital letter (keys are lower-case)"},
      {std::string(kMaxKeyBytes + 1, 'a') + "\tn",
       "t.src:3: word '" + std::string(kMaxKeyBytes + 1, 'a') + "' is longer than 64 bytes"},
  };
  for (const auto& [line, message] : cases) {
    try {
      parse_dic_source("# head\n\n" + line + "\n", "t.src");
      ADD_FAILURE() << "accepted: " << line;
    } catch (const SourceError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

TEST(DicSourceTest, AnomalyListsAreComputedAgainstTheRules) {
  struct C {
    std::string line;
    AnomalyList list;
    std::vector<SourceForm> records;
  };
  const std::vector<C> cases = {
      {"run\tv\t2=ran 4=run dbl", {258, 260, 512}, {{2, "ran"}, {4, "run"}}},
      {"be\tv\t2=was 3=being 4=been 5=is 6=am 7=are 8=was 9=were", kBeAnomalies,
       {{2, "was"}, {3, "being"}, {4, "been"}, {5, "is"}, {6, "am"}, {7, "are"}, {8, "was"},
        {9, "were"}}},
      {"must\tv\t-2 -3 -4 -5", {2, 3, 4, 5}, {}},
      {"will\tv\t-3 -4 2=would 5=will", {3, 4, 258, 261}, {{2, "would"}, {5, "will"}}},
      {"walk\tv\t2=walked 4=walked", {}, {}},          // what the rules make needs nothing
      {"stop\tv\t2=stopped", {512}, {}},               // doubling found from a reference form
      {"find\tv\t2=found 4=found", {258, 260}, {{2, "found"}, {4, "found"}}},
      {"dream\tv\t2=dreamt", {258}, {{2, "dreamt"}}},
      {"learn\tv\t2=learned 2=learnt", {}, {{2, "learnt"}}},  // a recognised variant only
      {"far\tadj\t2=farther 2=further 3=farthest", {258, 259},
       {{2, "farther"}, {2, "further"}, {3, "farthest"}}},
      {"photo\tn\t2=photos", {258}, {{2, "photos"}}},
      {"fast\tadv\tdbl", {}, {}},  // adverbs never double
      {"who\tpro(rel)", {}, {}},
  };
  for (const C& c : cases) {
    ComputedEntry e = computed(c.line);
    EXPECT_EQ(e.part.anomalies, c.list) << c.line;
    EXPECT_EQ(e.records, c.records) << c.line;
  }
  EXPECT_THROW(computed("walk\tv\t-2 2=walkt"), SourceError);
}

TEST(DicBuilderTest, ReadingsComeBackInSourceOrderAndChecksReportFaults) {
  extdb::Registry reg;
  Dictionary dic(reg);
  dic.set_letters(LetterClasses::english());
  // The regular verb "can" (to can) is stored after the modal, although its
  // part term v([]) was stored first.
  BuildOptions no_fixed;
  no_fixed.require_fixed_entries = false;
  BuildResult r = build_dictionary(
      dic, {{"a.src", "walk\tv\ncan\tv\t-3 -4 2=could 5=can\ncan\tv\ncan\tn\n"}}, no_fixed);
  EXPECT_EQ(r.problems, std::vector<std::string>{});
  EXPECT_EQ(dic.stored_parts("can"), (std::vector<Part>{Part::verb({3, 4, 258, 261}), Part::verb(),
                                                        Part::noun()}));
  // A source without be, do and have fails the fixed-entry check.
  BuildResult fixed = build_dictionary(dic, {{"a.src", "walk\tv\ndo\tv\n"}});
  EXPECT_EQ(fixed.problems.size(), 3u);
  // A repeated entry is an error of the source.
  EXPECT_THROW(build_dictionary(dic, {{"a.src", "walk\tv\nwalk\tv\t2=walked\n"}}), SourceError);
}

// The starter dictionary, when its sources are in the tree: it builds, and
// every stored form reads back.
TEST(StarterDictionaryTest, BuildsAndReadsBack) {
  const auto dir = testing::source_dir() / "data/dictionary";
  std::vector<std::filesystem::path> sources;
  for (const char* name : {"closed.src", "open.src"})
    if (std::filesystem::exists(dir / name)) sources.push_back(dir / name);
  if (sources.empty()) GTEST_SKIP() << "no starter dictionary sources";
  testing::TempDir out;
  BuildResult r = build_dictionary_files(sources, testing::shipped_letters(), out.path());
  EXPECT_EQ(r.problems, std::vector<std::string>{});
  ASSERT_TRUE(std::filesystem::exists(out.path() / "fdic.dic"));
  std::filesystem::copy_file(testing::source_dir() / "data/alphab.dic", out.path() / "alphab.dic");
  extdb::Registry reg;
  Dictionary dic(reg);
  dic.begin_dic(out.path());
  auto first_verb = [&](const std::string& w) {
    for (const Reading& r : dic.readings(w))
      if (r.part.kind == PartKind::v) return r;
    return Reading{};
  };
  EXPECT_EQ(first_verb("can").part, Part::verb({3, 4, 258, 261}));
  EXPECT_EQ(first_verb("was"), (Reading{"be", Part::verb(kBeAnomalies), 2}));
  EXPECT_EQ(first_verb("ran").base, "run");

  // Noun readings of plurals: irregular ones, "-men" for "-man", zero
  // plurals, and plural lemmas read as the plural of their singular only.
  // A plural the rules would make wrongly is no word at all. (A stored
  // plural comes twice, as a stored and as a regular form: counted once.)
  auto noun_readings = [&](const std::string& w) {
    std::vector<std::pair<std::string, int>> out;
    for (const Reading& r : dic.readings(w)) {
      if (r.part.kind != PartKind::n) continue;
      const std::pair reading(r.base, r.form_no);
      if (std::find(out.begin(), out.end(), reading) == out.end()) out.push_back(reading);
    }
    return out;
  };
  using Nouns = std::vector<std::pair<std::string, int>>;
  const std::vector<std::pair<std::string, Nouns>> plurals = {
      {"women", {{"woman", 2}}},       {"men", {{"man", 2}}},
      {"firemen", {{"fireman", 2}}},   {"chairmen", {{"chairman", 2}}},
      {"humans", {{"human", 2}}},      {"children", {{"child", 2}}},
      {"sheep", {{"sheep", 1}, {"sheep", 2}}},
      {"deer", {{"deer", 1}, {"deer", 2}}},
      {"offspring", {{"offspring", 1}, {"offspring", 2}}},
      {"photos", {{"photo", 2}}},      {"heroes", {{"hero", 2}}},
      {"churches", {{"church", 2}}},   {"watches", {{"watch", 2}}},
      {"years", {{"year", 2}}},
      {"mathematics", {{"mathematics", 1}, {"mathematics", 2}}},
  };
  for (const auto& [word, nouns] : plurals) EXPECT_EQ(noun_readings(word), nouns) << word;
  for (const char* wrong : {"womans", "firemans", "chairmans", "mens", "sheeps", "deers",
                            "humen", "photoes", "yearses", "mathematicses", "stickier"})
    EXPECT_EQ(dic.readings(wrong), (std::vector<Reading>{{wrong, Part{}, 0}})) << wrong;

  // Words of ordinary text that no tagged sense of WordNet brings in, and a
  // letter, which has no plural that could read a pronoun ("us").
  for (const char* word : {"software", "warranty", "operand", "executable", "x"})
    EXPECT_NE(dic.readings(word).front().part.kind, PartKind::unknown) << word;
  EXPECT_EQ(noun_readings("us"), Nouns{});
  EXPECT_EQ(dic.readings("does").front(), (Reading{"do", Part::verb({258, 260}), 5}));
}

}  // namespace
}  // namespace velmor::lexicon
