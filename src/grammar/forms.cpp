/*
 * Answers word-form lookups by passing them unchanged to the referenced dictionary, with no
 * caching or checks here.
 */
#include "grammar/forms.h"

#include "lexicon/dictionary.h"

namespace velmor::grammar {

std::optional<std::string> DictionaryForms::check_form(const std::string& base, const lexicon::Part& part,
                                                       int form_no) {
  return dic_.check_form(base, part, form_no);
}

}  // namespace velmor::grammar
