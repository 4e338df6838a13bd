// The numbered forms of words that the grammar and the English writers ask
// the dictionary for, apart from the parser so that the writers and the
// shell need not include it.
#pragma once

#include <optional>
#include <string>

#include "lexicon/part.h"

namespace velmor::lexicon {
class Dictionary;
}

namespace velmor::grammar {

// What the grammar needs of the dictionary beyond the reading cache: the
// text of a numbered form (check_forms, first answer), used when a general
// question moves the tense of "do" into its verb.
class FormSource {
 public:
  virtual ~FormSource() = default;
  // The text of form `form_no` of `base` read with `part`; nullopt when the
  // part has no such form.
  virtual std::optional<std::string> check_form(const std::string& base, const lexicon::Part& part,
                                                int form_no) = 0;
};

// The open dictionary's numbered forms as the grammar's form source.
class DictionaryForms final : public FormSource {
 public:
  // `dic` must outlive this object.
  explicit DictionaryForms(lexicon::Dictionary& dic) : dic_(dic) {}
  std::optional<std::string> check_form(const std::string& base, const lexicon::Part& part,
                                        int form_no) override;

 private:
  lexicon::Dictionary& dic_;
};

}  // namespace velmor::grammar
