// The starter dictionary, as the build gathers it in VELMOR_DATA_DIR, as the
// tokenizer's word source and the parser's form source of the benchmarks.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/parse.h"
#include "grammar/tokenizer.h"
#include "lexicon/dictionary.h"
#include "platform_layer/extdb/extdb.h"

namespace velmor::bench {

class StarterWords : public grammar::WordSource, public grammar::FormSource {
 public:
  StarterWords() { dic_.begin_dic(std::filesystem::path(VELMOR_DATA_DIR)); }
  const std::vector<lexicon::Reading>& lookup(std::string_view w) override {
    looked_up_ = dic_.readings(std::string(w));
    if (looked_up_.size() == 1 && looked_up_[0].part.kind == lexicon::PartKind::unknown) looked_up_.clear();
    return looked_up_;
  }
  bool add_word(std::string_view) override { return false; }
  bool is_name(std::string_view w) override { return dic_.is_name(std::string(w)); }
  std::optional<std::string> check_form(const std::string& base, const lexicon::Part& part,
                                        int form_no) override {
    return forms_.check_form(base, part, form_no);
  }

 private:
  std::vector<lexicon::Reading> looked_up_;  // what lookup gave last
  extdb::Registry registry_;
  lexicon::Dictionary dic_{registry_};
  grammar::DictionaryForms forms_{dic_};
};

}  // namespace velmor::bench
