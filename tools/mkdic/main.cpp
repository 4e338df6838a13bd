// mkdic: builds the dictionary files fdic.prt and fdic.dic from sources.
//
//   mkdic [--letters ALPHAB.DIC] [--no-fixed] OUT_DIR SOURCE...
//
// The sources are read in order (see src/lexicon/dic_source.h for their
// format). The letter classes are read from ALPHAB.DIC, by default
// OUT_DIR/alphab.dic, else the shipped data/alphab.dic. Every check of the
// build is reported on stderr; the files are written only when all pass.
// Exit status: 0 written, 1 a check failed, 2 bad input or usage.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "lexicon/dic_builder.h"
#include "platform_layer/core/text_file.h"

namespace {

int usage() {
  std::cerr << "usage: mkdic [--letters ALPHAB.DIC] [--no-fixed] OUT_DIR SOURCE...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmor;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::filesystem::path letters_file;
  lexicon::BuildOptions options;
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--letters" && i + 1 < args.size()) {
      letters_file = args[++i];
    } else if (args[i] == "--no-fixed") {
      options.require_fixed_entries = false;
    } else if (args[i].starts_with("--")) {
      return usage();
    } else {
      rest.push_back(args[i]);
    }
  }
  if (rest.size() < 2) return usage();
  const std::filesystem::path out_dir = rest[0];
  std::vector<std::filesystem::path> sources(rest.begin() + 1, rest.end());
  try {
    if (letters_file.empty()) {
      letters_file = out_dir / lexicon::kLettersFile;
#ifdef VELMOR_DATA_DIR
      if (!std::filesystem::exists(letters_file))
        letters_file = std::filesystem::path(VELMOR_DATA_DIR) / lexicon::kLettersFile;
#endif
    }
    std::optional<std::string> text = core::read_text_file(letters_file);
    if (!text) {
      std::cerr << "mkdic: can't read " << letters_file.string() << "\n";
      return 2;
    }
    lexicon::LetterClasses letters;
    letters.read_facts(*text, letters_file.filename().string());
    std::filesystem::create_directories(out_dir);
    lexicon::BuildResult r = lexicon::build_dictionary_files(sources, letters, out_dir, options);
    for (const std::string& p : r.problems) std::cerr << "mkdic: " << p << "\n";
    if (!r.problems.empty()) {
      std::cerr << "mkdic: " << r.problems.size() << " problem(s); nothing written\n";
      return 1;
    }
    std::cout << "mkdic: " << r.entries << " entries, " << r.records << " irregular records, "
              << r.names << " names -> "
              << (out_dir / lexicon::kWordsFile).string() << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "mkdic: " << e.what() << "\n";
    return 2;
  }
}
