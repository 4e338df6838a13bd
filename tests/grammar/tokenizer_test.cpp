// The tokenizer: token lists, offsets, scan errors, the reading cache and
// the unknown-word flow.
#include "grammar/tokenizer.h"

#include <gtest/gtest.h>

#include <cctype>

#include "grammar/fixture_words.h"
#include "grammar/word_tests.h"

namespace velmor::grammar {
namespace {

using testing::FixtureWords;

struct Scan {
  TokenizeResult result;
  std::string output;
};

Scan scan(std::string_view text, FixtureWords& dict, SentenceReadings& readings, int pos = 0) {
  Scan r;
  core::StringSink sink;
  core::OutputRouter out(sink);
  r.result = tokl(pos, text, dict, readings, out);
  r.output = sink.text();
  return r;
}

Scan scan(std::string_view text, int pos = 0) {
  FixtureWords dict;
  SentenceReadings readings;
  return scan(text, dict, readings, pos);
}

struct TokenCase {
  const char* text;
  const char* tokens;  // to_text of the token list
};

TEST(Tokenizer, CutsSentencesIntoTokens) {
  const TokenCase cases[] = {
      {"x>=5.", R"([t("x"),ge,i(5),fullstop])"},
      {"x > = 5.", R"([t("x"),greater,equal,i(5),fullstop])"},
      {"x<=y<x", R"([t("x"),le,t("y"),less,t("x")])"},
      {"3.5", "[r(3.5)]"},
      {"a 3.", R"([t("a"),i(3),fullstop])"},
      {"3. x", R"([i(3),fullstop,t("x")])"},
      {"x -5", R"([t("x"),minus,i(5)])"},
      {"2e-3 1e5 1E2", "[r(0.002),r(100000),r(100)]"},
      {"99999999999", "[r(1.0E+11)]"},
      // Below the smallest real: the nearest real, zero.
      {"1e-400 0.0000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000001",
       "[r(0),r(0)]"},
      {"The dog", R"([p(["THE"]),t("dog")])"},
      {"Not not nt |", R"([p(["NOT"]),no,nt,eol])"},
      {R"("a\"b\\c\n")", R"([s("a\"b\\cn")])"},
      {R"("")", R"([s("")])"},
      {R"(#draw(1, -2.5, "x", @Y))", R"([fun("draw",[i(1),r(-2.5),s("x"),v("@Y")])])"},
      {"_goal(@X)", R"([pred("goal",[v("@X")])])"},
      {"_stop.", R"([pred("stop",[]),fullstop])"},
      {"#NUM(3 + 4)", R"([fun("num",[]),i(3),plus,i(4),rpar])"},
      // The count fold of the calculate order: one variable is its argument.
      {"#num(@X); #num(@X + 1)", R"([fun("num",[v("@X")]),semicolon,fun("num",[]),v("@X"),plus,i(1),rpar])"},
      {"#f(1 2) #f(1,,2)", R"([fun("f",[i(1),i(2)]),fun("f",[i(1),i(2)])])"},
      {"#f(@spX -7)", R"([fun("f",[v("@SPX"),i(-7)])])"},
      {"Big Ben is old", R"([p(["BEN","BIG"]),t("is"),t("old")])"},
      {"John 3", R"([p(["JOHN"]),i(3)])"},
      {"John, dog", R"([p(["JOHN"]),comma,t("dog")])"},
      {"Big\n \t Ben\nis", R"([p(["BEN","BIG"]),t("is")])"},
      {"@x @X @ab2Cd @spX @Total @np1Car",
       R"([f("@","x"),v("@X"),f("@CD","ab2"),f("@X","sp"),v("@TOTAL"),f("@CAR","np1")])"},
      {"move_it _move a_b x2", R"([t("move_it"),pred("move",[]),t("a_b"),t("x2")])"},
      {"x,y;dog:cat?!",
       R"([t("x"),comma,t("y"),semicolon,t("dog"),colon,t("cat"),questionmark,exclmmark])"},
      {"(x+y)*x/y", R"([lpar,t("x"),plus,t("y"),rpar,mult,t("x"),div,t("y")])"},
      {"кошка Москва Нова", R"([t("кошка"),p(["НОВА","МОСКВА"])])"},
      // No word and no call: it still tokenizes, whatever was read before.
      {"1 + 2.", "[i(1),plus,i(2),fullstop]"},
      {"   ", "[]"},
  };
  for (const auto& c : cases) {
    Scan r = scan(c.text);
    ASSERT_TRUE(r.result.ok()) << c.text << " -> " << r.output;
    EXPECT_EQ(to_text(r.result.tokens), c.tokens) << c.text;
    EXPECT_EQ(r.output, "") << c.text;
  }
}

struct OffsetCase {
  int pos;
  const char* text;
  std::vector<int> offsets;
};

TEST(Tokenizer, OffsetsCountTheBytesBeforeEachToken) {
  const OffsetCase cases[] = {
      {2, "dog  runs.", {2, 7, 11}},
      // 10 bytes between the quotes, two of them escapes.
      {0, R"("ab\"cd\"ef" x)", {0, 13}},
      {0, R"(#f(1, "x") y)", {0, 11}},
      {0, "#num(3) x", {0, 5, 6, 8}},
      {1, "_p x", {1, 4}},
      {0, "New  York is", {0, 10}},
      {0, "12.5e3 x", {0, 7}},
      {0, "x >= 5", {0, 2, 5}},
      {0, "@ab2Cd x", {0, 7}},
      {0, "Новая x", {0, 11}},
  };
  for (const auto& c : cases) {
    Scan r = scan(c.text, c.pos);
    ASSERT_TRUE(r.result.ok()) << c.text;
    EXPECT_EQ(r.result.offsets, c.offsets) << c.text;
  }
}

struct ErrorCase {
  int pos;
  const char* text;
  int error_offset;
  const char* output;
  std::size_t tokens_before;
};

TEST(Tokenizer, ScanErrorsStopAtTheFaultyConstruct) {
  const ErrorCase cases[] = {
      {0, R"(x "abc)", 2, "\n   Quotation marks not closed.", 1},
      {3, R"(x "abc\")", 5, "\n   Quotation marks not closed.", 1},
      // A faulty call is named with what was wrong in it.
      {0, "a #f(x)", 2,
       "\nSyntax error in function #f: \"x\" cannot stand among its arguments, which are numbers, strings and "
       "variables separated by commas.",
       1},
      {0, "x: #To_str(2 + 3 * 4).", 3,
       "\nSyntax error in function #to_str: \"+\" cannot stand among its arguments, which are numbers, strings "
       "and variables separated by commas.",
       2},
      {0, "#f", 0, "\nSyntax error in function #f: the sentence ends after its name.", 0},
      {0, "#f(1, 2", 0, "\nSyntax error in function #f: \")\" is missing after its arguments.", 0},
      {0, "#f(@ 1)", 0, "\nSyntax error in function #f: \"@\" must be followed by a variable's name.", 0},
      {0, "_p(- x)", 0, "\nSyntax error in predicate _p: \"-\" must be followed by a number.", 0},
      {0, "x _", 2, "\nSyntax error in predicate: a name must follow \"_\".", 1},
      // A bad string argument reports itself; the caret goes to the call.
      {0, R"(x _p("abc)", 2, "\n   Quotation marks not closed.", 1},
      // Mended: a stray character is a scan error, not an unknown word.
      {0, "x $ y", 2, "\n   Unknown character: $", 1},
      {0, "don't", 3, "\n   Unknown character: '", 1},
      // Mended: "@" without a name would drop the rest of the sentence.
      {0, "x is @ 5", 5, "\nSyntax error in variable: @name", 2},
  };
  for (const auto& c : cases) {
    FixtureWords dict;
    dict.words["don"] = {{"don", lexicon::Part::verb(), 1}};
    SentenceReadings readings;
    Scan r = scan(c.text, dict, readings, c.pos);
    EXPECT_EQ(r.result.status, TokenizeResult::Status::scan_error) << c.text;
    EXPECT_EQ(r.result.error_offset, c.error_offset) << c.text;
    EXPECT_EQ(r.output, c.output) << c.text;
    EXPECT_EQ(r.result.tokens.size(), c.tokens_before) << c.text;
    EXPECT_TRUE(dict.asked.empty()) << c.text;
  }
}

TEST(Tokenizer, NumbersTooLargeForARealAreReportedAsSuch) {
  const std::string big = "1" + std::string(400, '0');
  const std::string shown = "1" + std::string(39, '0') + "...";
  struct Case {
    std::string text;
    int error_offset;
    std::string output;
  };
  const Case cases[] = {
      {"x " + big + " y", 2, "\n   Number too large: " + shown},
      {"x 1e999.", 2, "\n   Number too large: 1e999"},
      {"123" + std::string(300, '4') + ".5e10", 0,
       "\n   Number too large: 123" + std::string(37, '4') + "..."},
      {"#f(1, " + big + ")", 0, "\n   Number too large: " + shown},
      {"_p(-1e999)", 0, "\n   Number too large: 1e999"},
  };
  for (const auto& c : cases) {
    Scan r = scan(c.text);
    EXPECT_EQ(r.result.status, TokenizeResult::Status::scan_error) << c.text;
    EXPECT_EQ(r.result.error_offset, c.error_offset) << c.text;
    EXPECT_EQ(r.output, c.output) << c.text;
  }
}

TEST(Tokenizer, ALongRunOfCapitalisedWordsIsOneNameLastWordFirst) {
  constexpr int kWords = 200'000;
  std::string text;
  for (int k = 0; k < kWords; ++k) text += "Name" + std::to_string(k) + (k % 7 ? " " : "\n");
  text += "is.";
  Scan r = scan(text);
  ASSERT_TRUE(r.result.ok()) << r.output.substr(0, 200);
  ASSERT_EQ(r.result.tokens.size(), 3u);
  const auto& names = r.result.tokens[0].as<onetok::p>().names;
  ASSERT_EQ(names.size(), static_cast<std::size_t>(kWords));
  for (int k = 0; k < kWords; ++k)
    ASSERT_EQ(names[kWords - 1 - k], "NAME" + std::to_string(k)) << k;
  EXPECT_EQ(r.result.offsets[1], static_cast<int>(text.size()) - 3);
}

// The first word put apart from the name tokl made of it reads as the same
// text with that word typed in lower case: the same tokens, the same offsets.
// Put apart in place and joined again, the tokens are the name's again.
TEST(Tokenizer, AFirstWordPutApartReadsAsThatWordInLowerCase) {
  const struct {
    int pos;
    const char* text;
  } cases[] = {
      {0, "Is Ann old?"},
      {3, "Does  Ann \n Lee  runs fast."},  // a name of its own, of two words
      {0, "Dogs are old!"},                  // no capitalised word after it
      {0, "Not Ann."},                       // "not", a token of its own
      {2, "Does I x"},                       // "I" is no word of a name
      {0, "Is"},
      {1, "Is Ann, \"Lee\" @X old?"},
  };
  for (const auto& c : cases) {
    FixtureWords dict;
    dict.words["i"] = dict.words["he"];
    SentenceReadings readings;
    const Scan as_typed = scan(c.text, dict, readings, c.pos);
    ASSERT_TRUE(as_typed.result.ok()) << c.text << as_typed.output;
    ASSERT_TRUE(as_typed.result.tokens[0].is<onetok::p>()) << c.text;
    std::string lowered = c.text;
    for (std::size_t k = 0; k < lowered.size() && is_letter(lowered[k]); ++k)
      lowered[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowered[k])));
    const Scan expected = scan(lowered, dict, readings, c.pos);
    ASSERT_TRUE(expected.result.ok()) << lowered << expected.output;

    const TokenizeResult apart = first_word_apart(as_typed.result, c.pos, c.text);
    EXPECT_TRUE(apart.ok()) << c.text;
    EXPECT_EQ(to_text(apart.tokens), to_text(expected.result.tokens)) << c.text;
    EXPECT_EQ(apart.offsets, expected.result.offsets) << c.text;

    TokenizeResult in_place = as_typed.result;
    FirstWordSplit split = split_first_word(in_place, c.pos, c.text);
    join_first_word(in_place, std::move(split));
    EXPECT_EQ(to_text(in_place.tokens), to_text(as_typed.result.tokens)) << c.text;
    EXPECT_EQ(in_place.offsets, as_typed.result.offsets) << c.text;
  }
}

TEST(Tokenizer, EachWordKeepsItsDistinctReadingsForTheWordTests) {
  FixtureWords dict;
  dict.words["saw"] = {{"see", lexicon::Part::verb(), 2}, {"saw", lexicon::Part::noun(), 1}};
  dict.on_unknown = [](const std::string& w, FixtureWords& d) {
    d.words[w] = {{w, lexicon::Part::noun(), 1}};
    return true;
  };
  SentenceReadings readings;
  std::string text;
  for (int k = 0; k < 5000; ++k) text += "the dog saw a blorp; ";
  ASSERT_TRUE(scan(text, dict, readings).result.ok());
  // Every occurrence caches its readings ...
  EXPECT_EQ(readings.tw().size(), 5000u * 6 + 1);
  // ... and a word test looks through the word's distinct readings only,
  // first added first, whatever the length of the sentence.
  auto texts = [&](std::string_view w) {
    std::vector<std::string> out;
    for (const Tw& f : readings.readings_of(w))
      out.push_back(f.base + "/" + std::to_string(f.form_no) + (f.part.kind == lexicon::PartKind::v ? "v" : ""));
    return out;
  };
  EXPECT_EQ(texts("saw"), (std::vector<std::string>{"see/2v", "saw/1"}));
  EXPECT_EQ(texts("blorp"), (std::vector<std::string>{"blorp/0", "blorp/1"}));
  EXPECT_TRUE(texts("cat").empty());
  EXPECT_EQ(is_verb(readings, "saw")->base, "see");
  EXPECT_EQ(to_text(*is_noun(readings, onetok::t{"saw"})), R"(w("saw","saw",n([]),1))");
  EXPECT_EQ(to_text(*is_noun(readings, onetok::t{"blorp"})), R"(w("blorp","blorp",n([]),1))");
  readings.clear_tw();
  EXPECT_TRUE(readings.readings_of("saw").empty());
  EXPECT_FALSE(is_verb(readings, "saw"));
}

// Enough words to widen the store's table several times, each word with
// repeated and new facts, read again after the store is emptied: every
// word keeps exactly its own distinct facts, first added first.
TEST(Tokenizer, ManyWordsKeepTheirDistinctReadingsThroughGrowthAndClearing) {
  SentenceReadings readings;
  auto fact = [](int word, int form) {
    return Tw{"w" + std::to_string(word), "b" + std::to_string(word), lexicon::Part::noun(), form};
  };
  for (int round = 0; round < 2; ++round) {
    readings.clear_tw();
    const int words = round == 0 ? 300 : 40;
    // Each word: forms 1 and 2, then 1 again (a repeat), then 3.
    for (int form : {1, 2, 1, 3})
      for (int w = 0; w < words; ++w) readings.add_tw(fact(w, form));
    EXPECT_EQ(readings.tw().size(), 4u * words);
    for (int w = 0; w < words; ++w) {
      std::vector<Tw> got(readings.readings_of("w" + std::to_string(w)).begin(),
                          readings.readings_of("w" + std::to_string(w)).end());
      ASSERT_EQ(got, (std::vector<Tw>{fact(w, 1), fact(w, 2), fact(w, 3)})) << round << " w" << w;
    }
    // Words of the first round that the second did not add have none.
    EXPECT_EQ(readings.readings_of("w299").empty(), round == 1);
    EXPECT_TRUE(readings.readings_of("w").empty());
  }
}

// A reading that differs from one already kept in its base, its part's
// kind, anomalies or text, or its form is a distinct reading; only the very
// same one repeats. Whether a fact is added as a fact or as a dictionary
// reading of the word, the store is the same.
TEST(Tokenizer, AReadingDiffersFromTheKeptOnesInAnyOfItsParts) {
  const lexicon::Reading first{"see", lexicon::Part::verb(), 2};
  const std::vector<lexicon::Reading> others = {
      {"sea", lexicon::Part::verb(), 2},       {"see", lexicon::Part::noun(), 2},
      {"see", lexicon::Part::verb({1}), 2},    {"see", lexicon::Part::verb(), 3},
      {"see", lexicon::Part::article("a"), 2}, {"see", lexicon::Part::article("the"), 2},
  };
  for (bool as_reading : {false, true}) {
    SentenceReadings readings;
    auto add = [&](const std::string& word, const lexicon::Reading& r) {
      if (as_reading)
        readings.add_tw(word, r);
      else
        readings.add_tw(Tw{word, r.base, r.part, r.form_no});
    };
    std::vector<Tw> distinct{Tw{"saw", first.base, first.part, first.form_no}};
    add("saw", first);
    for (const lexicon::Reading& r : others) {
      add("saw", r);
      add("saw", first);
      add("sawn", r);
      distinct.push_back(Tw{"saw", r.base, r.part, r.form_no});
    }
    EXPECT_EQ(readings.tw().size(), 1 + 3 * others.size()) << as_reading;
    EXPECT_EQ(std::vector<Tw>(readings.readings_of("saw").begin(), readings.readings_of("saw").end()), distinct)
        << as_reading;
    EXPECT_EQ(std::distance(readings.readings_of("sawn").begin(), readings.readings_of("sawn").end()),
              static_cast<std::ptrdiff_t>(others.size()))
        << as_reading;
  }
}

TEST(Tokenizer, CachesEveryReadingOfEveryWordInOrder) {
  FixtureWords dict;
  SentenceReadings readings;
  Scan r = scan(R"(the dog runs, John runs 5 "dog" @X #f(1).)", dict, readings);
  ASSERT_TRUE(r.result.ok());
  std::vector<Tw> expected = {
      {"the", "the", lexicon::Part::article("the"), 1},
      {"dog", "dog", lexicon::Part::noun(), 1},
      {"runs", "run", lexicon::Part::verb(), 5},
      {"runs", "run", lexicon::Part::noun(), 2},
      {"runs", "run", lexicon::Part::verb(), 5},
      {"runs", "run", lexicon::Part::noun(), 2},
  };
  EXPECT_EQ(readings.tw(), expected);
  EXPECT_EQ(dict.lookups["runs"], 2);
  EXPECT_EQ(dict.lookups.count("john"), 0u);  // proper names are never looked up
}

TEST(Tokenizer, UnknownWordIsOfferedAndReadAgainWhenAdded) {
  FixtureWords dict;
  dict.on_unknown = [](const std::string& typed, FixtureWords& d) {
    EXPECT_EQ(typed, "bLorp");
    d.words["blorp"] = {{"blorp", lexicon::Part::noun(), 1}};
    return true;
  };
  SentenceReadings readings;
  Scan r = scan("the bLorp is blorp.", dict, readings);
  ASSERT_TRUE(r.result.ok());
  EXPECT_EQ(to_text(r.result.tokens), R"([t("the"),t("blorp"),t("is"),t("blorp"),fullstop])");
  EXPECT_EQ(r.output, "\n>> Unknown word: bLorp");
  EXPECT_EQ(dict.asked, std::vector<std::string>{"bLorp"});
  // The unknown reading of the first lookup stays beside the new one.
  const auto& tw = readings.tw();
  ASSERT_EQ(tw.size(), 5u);
  EXPECT_EQ(tw[1], (Tw{"blorp", "blorp", lexicon::Part::simple(lexicon::PartKind::unknown), 0}));
  EXPECT_EQ(tw[2], (Tw{"blorp", "blorp", lexicon::Part::noun(), 1}));
  EXPECT_EQ(tw[4], (Tw{"blorp", "blorp", lexicon::Part::noun(), 1}));
}

TEST(Tokenizer, RefusedUnknownWordEndsTokenizing) {
  FixtureWords dict;  // no hook: every word is refused
  SentenceReadings readings;
  Scan r = scan("  the blorp zonk.", dict, readings, 0);
  EXPECT_EQ(r.result.status, TokenizeResult::Status::refused);
  EXPECT_EQ(r.result.error_offset, 6);
  EXPECT_EQ(r.output, "\n>> Unknown word: blorp");
  EXPECT_EQ(dict.asked, std::vector<std::string>{"blorp"});  // nothing after it is read
  EXPECT_EQ(r.result.tokens.size(), 1u);
}

TEST(Tokenizer, ScanStrRemovesEscapesAndFindsTheClosingQuote) {
  auto s = scan_str('"', R"(a\"b\\\"c" rest)");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->str, R"(a"b\"c)");
  EXPECT_EQ(s->escapes, 3);
  EXPECT_EQ(s->close, 9u);
  EXPECT_FALSE(scan_str('"', R"(abc\")"));
  EXPECT_EQ(search_ch('c', "abc", 10), 12u);
  EXPECT_FALSE(search_ch('z', "abc", 1));
}

TEST(Tokenizer, EndOfClauseTests) {
  auto toks = [](const char* text) { return scan(text).result.tokens; };
  struct Case {
    const char* text;
    bool tom, tom1, tom2;
  };
  const Case cases[] = {
      {"", true, true, true},       {".", true, true, true},     {"?", true, true, false},
      {"!", true, true, false},     {". x", false, false, false}, {"; x", true, false, false},
      {"if x", true, false, false}, {"so as to x", true, false, false},
      {"so x", false, false, false}, {") x", false, false, true}, {"x", false, false, false},
  };
  for (const auto& c : cases) {
    toklist t = toks(c.text);
    EXPECT_EQ(tom(t), c.tom) << c.text;
    EXPECT_EQ(tom1(t), c.tom1) << c.text;
    EXPECT_EQ(tom2(t), c.tom2) << c.text;
  }
}

}  // namespace
}  // namespace velmor::grammar
