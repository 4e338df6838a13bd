// The sentence bench's dictionary and its tokenizer and parser.
#include "grammar/sentence_bench.h"

namespace velmor::grammar::testing {

BuiltDictionary::BuiltDictionary(const std::vector<std::filesystem::path>& sources) {
  dic_.set_letters(lexicon::LetterClasses::english());
  std::vector<lexicon::NamedSource> named;
  // A source that cannot be read goes in as empty text under its file name, so construction
  // carries on; what the builder reports about it ends up in `problems`.
  for (const auto& path : sources)
    named.push_back({path.filename().string(), core::read_text_file(path).value_or("")});
  problems = lexicon::build_dictionary(dic_, named).problems;
}

BuiltDictionary::~BuiltDictionary() = default;

// The reference is to one buffer that the next lookup overwrites, so copy the readings to keep
// them longer.
const std::vector<lexicon::Reading>& BuiltDictionary::lookup(std::string_view lower_word) {
  looked_up_.clear();
  if (withheld.contains(std::string(lower_word))) return looked_up_;
  looked_up_ = dic_.readings(std::string(lower_word));
  // A lone reading of kind unknown is turned into an empty list, the same answer a withheld word
  // gets.
  if (looked_up_.size() == 1 && looked_up_[0].part.kind == lexicon::PartKind::unknown) looked_up_.clear();
  return looked_up_;
}

// Every request is recorded, granted or not. Only a withheld word gives true, and erasing it lets
// the next lookup reach the dictionary's readings.
bool BuiltDictionary::add_word(std::string_view as_typed) {
  unknown.emplace_back(as_typed);
  return withheld.erase(std::string(as_typed)) > 0;
}

std::optional<std::string> BuiltDictionary::check_form(const std::string& base, const lexicon::Part& part,
                                                       int form_no) {
  return forms_.check_form(base, part, form_no);
}

SentenceBench::SentenceBench(BuiltDictionary& dict, SentListFn sent_list)
    : dict_(dict), parser_(readings, semantics, dict, std::move(sent_list)) {}

SentenceBench::~SentenceBench() = default;

Outcome SentenceBench::parse(std::string_view text) {
  readings.clear_tw();
  Outcome o;
  core::StringSink sink;
  core::OutputRouter out(sink);
  SentenceRead read = read_sentence(0, text, dict_, readings, parser_, out);
  // When tokenizing fails, `tokens` still holds the list of the last sentence that got through.
  if (!read.tokens.ok()) {
    o.written = sink.text();
    o.text = "tokens: " + o.written;
    return o;
  }
  tokens = read.tokens.tokens;
  o.written = sink.text();
  o.text = read.parse.ok() ? to_text(read.parse.sentence) : "refused";
  if (read.parse.ok()) o.sentence = read.parse.sentence;
  return o;
}

}  // namespace velmor::grammar::testing
