// The open dictionary and its add-word dialogue as the tokenizer's word
// source.
#include "grammar/dictionary_words.h"

#include <string>

#include "lexicon/add_word.h"

namespace velmor::grammar {

const std::vector<lexicon::Reading>& DictionaryWords::lookup(std::string_view lower_word) {
  if (kept_at_ != dic_.revision() || kept_.size() >= kMaxKept) {
    kept_.clear();
    kept_at_ = dic_.revision();
  }
  if (auto it = kept_.find(lower_word); it != kept_.end()) {
    // As ddic leaves it: set when the word has a dictionary reading.
    if (it->second.empty())
      dic_.clear_formflag();
    else
      dic_.set_formflag();
    return it->second;
  }
  std::vector<lexicon::Reading> found = dic_.readings(lower_word);
  // Without a dictionary reading ddic gives the word's unknown reading alone
  // and leaves formflag clear; the tokenizer wants nothing then.
  if (!dic_.formflag()) found.clear();
  return kept_.emplace(std::string(lower_word), std::move(found)).first->second;
}

bool DictionaryWords::add_word(std::string_view as_typed) {
  return lexicon::add_w(dic_, questions_, out_, std::string(as_typed));
}

}  // namespace velmor::grammar
