// The open dictionary and its add-word dialogue as the tokenizer's word
// source.
#include "grammar/dictionary_words.h"

#include <string>

#include "lexicon/add_word.h"

namespace velmor::grammar {

std::vector<lexicon::Reading> DictionaryWords::lookup(std::string_view lower_word) {
  std::vector<lexicon::Reading> found = dic_.readings(lower_word);
  // Without a dictionary reading ddic gives the word's unknown reading alone
  // and leaves formflag clear; the tokenizer wants nothing then.
  if (!dic_.formflag()) found.clear();
  return found;
}

bool DictionaryWords::add_word(std::string_view as_typed) {
  return lexicon::add_w(dic_, questions_, out_, std::string(as_typed));
}

}  // namespace velmor::grammar
