// The open dictionary and its add-word dialogue as the tokenizer's word
// source.
#pragma once

#include <string_view>
#include <vector>

#include "grammar/tokenizer.h"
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
  // open). Leaves the dictionary's formflag as ddic sets it.
  std::vector<lexicon::Reading> lookup(std::string_view lower_word) override;

  // Runs add_w for `as_typed` through the questions, writing to `out`.
  // True when the user chose to add the word, whatever the dialogue then
  // stored (so the tokenizer asks again while the word stays unknown);
  // false when the user declined.
  bool add_word(std::string_view as_typed) override;

  bool is_name(std::string_view lower_word) override {
    return dic_.is_name(lower_word);
  }

 private:
  lexicon::Dictionary& dic_;
  gui::Questions& questions_;
  core::OutputRouter& out_;
};

}  // namespace velmor::grammar
