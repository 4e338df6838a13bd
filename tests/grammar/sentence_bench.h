// The sentence-grammar test bench: a dictionary built by the dictionary
// builder from a source text (the small fixture, or the starter dictionary
// of data/dictionary), the tokenizer and the parser over it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/parse.h"
#include "grammar/tokenizer.h"
#include "lexicon/dic_builder.h"
#include "lexicon/dictionary.h"
#include "platform_layer/core/text_file.h"
#include "platform_layer/extdb/extdb.h"

namespace velmor::grammar::testing {

inline std::filesystem::path source_dir() { return VELMOR_SOURCE_DIR; }

// A built dictionary as the tokenizer's word source and the grammar's form
// source. Unknown words are refused, except a withheld one: it is unknown
// until the tokenizer asks to add it, and then known as built.
class BuiltDictionary : public WordSource, public FormSource {
 public:
  // Builds the sources (file paths) into a memory dictionary; `problems`
  // holds the builder's complaints.
  explicit BuiltDictionary(const std::vector<std::filesystem::path>& sources);
  ~BuiltDictionary() override;

  const std::vector<lexicon::Reading>& lookup(std::string_view lower_word) override;
  bool add_word(std::string_view as_typed) override;
  bool is_name(std::string_view lower_word) override { return dic_.is_name(std::string(lower_word)); }
  void add_name(const std::string& lower_word) { dic_.add_name(lower_word); }
  std::optional<std::string> check_form(const std::string& base, const lexicon::Part& part,
                                        int form_no) override;

  std::vector<std::string> problems;
  std::vector<std::string> unknown;  // words the tokenizer asked to add
  std::set<std::string> withheld;

 private:
  std::vector<lexicon::Reading> looked_up_;  // what lookup gave last
  extdb::Registry registry_;
  lexicon::Dictionary dic_{registry_};
  DictionaryForms forms_{dic_};
};

inline std::vector<std::filesystem::path> fixture_sources() {
  return {source_dir() / "tests/grammar/fixture/sentences.src"};
}
inline std::vector<std::filesystem::path> starter_sources() {
  const auto dir = source_dir() / "data/dictionary";
  return {dir / "closed.src", dir / "open.src", dir / "names.src"};
}

// The fixture dictionary and the starter dictionary, built once for a test
// suite (the starter one only where its sources are present).
class BothDictionaries : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    fixture_ = std::make_unique<BuiltDictionary>(fixture_sources());
    if (std::filesystem::exists(starter_sources().back()))
      starter_ = std::make_unique<BuiltDictionary>(starter_sources());
  }
  static void TearDownTestSuite() {
    fixture_.reset();
    starter_.reset();
  }

  inline static std::unique_ptr<BuiltDictionary> fixture_;
  inline static std::unique_ptr<BuiltDictionary> starter_;
};

// The outcome of one sentence: the sentence term in the facts notation, or
// "refused: " and what the parser wrote, or "tokens: " and what the
// tokenizer wrote.
struct Outcome {
  std::string text;
  std::string written;
  std::optional<sent> sentence;  // the reading, when there is one
};

// Tokenizer and parser over one dictionary, as the dialogue uses them for
// each sentence (read_sentence); sentence_bench.cpp holds the bodies of
// both benches, which the test programs that read sentences share.
class SentenceBench {
 public:
  explicit SentenceBench(BuiltDictionary& dict, SentListFn sent_list = {});
  ~SentenceBench();

  Outcome parse(std::string_view text);

  SentenceReadings readings;
  Semantics semantics;
  toklist tokens;

 private:
  BuiltDictionary& dict_;
  SentenceParser parser_;
};

}  // namespace velmor::grammar::testing
