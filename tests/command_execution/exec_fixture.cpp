// Sentences read as the dialogue reads them, and goals put into chain
// "goals", for command execution's tests.
#include "command_execution/exec_fixture.h"

#include "grammar/dictionary_words.h"
#include "grammar/parse.h"
#include "platform_layer/core/output.h"
#include "term_conversion/conversion.h"

namespace velmor::testing {

// `text` read as the dialogue reads a sentence.
std::optional<grammar::sent> read(DialogueSession& s, const std::string& text) {
  shell::Program& p = s.program();
  grammar::SentenceReadings readings;
  grammar::DictionaryForms forms(p.dictionary);
  grammar::SentenceParser parser(readings, p.semantics, forms,
                                 [](const grammar::sent& x) { return conv::sent_list(x); });
  core::StringSink sink;
  core::OutputRouter out(sink);
  grammar::DictionaryWords words(p.dictionary, s.dialogs, out);
  const grammar::SentenceRead r = grammar::read_sentence(0, text, words, readings, parser, out);
  if (!r.tokens.ok() || !r.parse.ok()) return std::nullopt;
  return r.parse.sentence;
}

// Records each sentence as a goal of chain "goals", in order.
void add_goals(DialogueSession& s, const std::vector<std::string>& sentences) {
  for (const std::string& text : sentences) {
    auto goal = read(s, text);
    ASSERT_TRUE(goal) << text;
    s.program().kb.insert_kb1(1, "goals", *goal);
  }
}

}  // namespace velmor::testing
