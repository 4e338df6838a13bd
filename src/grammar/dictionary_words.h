// The open dictionary and its add-word dialogue as the tokenizer's word
// source.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "grammar/tokenizer.h"
#include "grammar/word_hash.h"
#include "lexicon/dictionary.h"
#include "lexicon/part.h"
#include "platform_layer/core/output.h"
#include "platform_layer/gui/questions.h"

namespace velmor::grammar {

class DictionaryWords final : public WordSource {
 public:
  // `dic`, `questions` and `out` must outlive this object.
  DictionaryWords(lexicon::Dictionary& dic, gui::Questions& questions, core::OutputRouter& out)
      : dic_(dic), questions_(questions), out_(out) {}

  // The readings ddic gives for `lower_word`, in its order; empty when it
  // gives only its unknown reading (no dictionary reading, or no dictionary
  // open). Leaves the dictionary's formflag as ddic sets it. A word's
  // readings are kept while the dictionary's revision stays, so that a
  // word read again in a later sentence is not looked up again.
  const std::vector<lexicon::Reading>& lookup(std::string_view lower_word) override;

  // Runs add_w for `as_typed` through the questions, writing to `out`.
  // True when the user chose to add the word, whatever the dialogue then
  // stored (so the tokenizer asks again while the word stays unknown);
  // false when the user declined.
  bool add_word(std::string_view as_typed) override;

  bool is_name(std::string_view lower_word) override {
    return dic_.is_name(lower_word);
  }

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return word_hash(s); }
  };
  // At most this many words are kept: past it the kept words are let go.
  static constexpr std::size_t kMaxKept = 4096;

  lexicon::Dictionary& dic_;
  gui::Questions& questions_;
  core::OutputRouter& out_;
  // The readings looked up since the dictionary's revision was kept_at_.
  std::unordered_map<std::string, std::vector<lexicon::Reading>, KeyHash, std::equal_to<>> kept_;
  std::uint64_t kept_at_ = 0;
};

}  // namespace velmor::grammar
