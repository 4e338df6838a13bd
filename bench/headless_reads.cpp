// The peer of the runs of HeadlessProgram: the same sentences read with no
// loop around them.
#include "grammar/dictionary_words.h"
#include "grammar/parse.h"
#include "grammar/tokenizer.h"
#include "headless_program.h"
#include "program_state/program_state.h"
#include "term_conversion/conversion.h"

namespace velmor::bench {

// The word source, the parser and their helpers are made once, before the clock starts, so the
// time covers the loop alone. Sentences repeat in turn: with kinds 3, i = 4 takes sentences[1], so
// kinds must not be 0.
double HeadlessProgram::time_reads(const char* const* sentences, int kinds, int n, int& read, bool as_typed) {
  core::StringSink sink;
  core::OutputRouter out(sink);
  grammar::DictionaryWords words(program_->dictionary, program_->state.questions(), out);
  grammar::DictionaryForms forms(program_->dictionary);
  grammar::SentenceReadings readings;
  grammar::SentenceParser parser(readings, program_->semantics, forms,
                                 [](const grammar::sent& s) { return conv::sent_list(s); });
  read = 0;
  const auto t = Clock::now();
  for (int i = 0; i < n; ++i) {
    readings.clear_tw();
    const char* text = sentences[i % kinds];
    // read_sentence yields the parse in one call, while the other branch tokenizes and parses in
    // two steps and skips the parse when tokenizing fails.
    if (as_typed) {
      if (grammar::read_sentence(0, text, words, readings, parser, out).parse.ok()) ++read;
    } else {
      auto toks = grammar::tokl(0, text, words, readings, out);
      if (toks.ok() && parser.parse(toks.tokens, out).ok()) ++read;
    }
  }
  return seconds_since(t);
}

}  // namespace velmor::bench
