// Building a dictionary from sources, with the checks that keep it sound.
#include "lexicon/dic_builder.h"

#include <algorithm>
#include <set>

#include "platform_layer/core/text_file.h"

namespace velmor::lexicon {

namespace {

// Fills an in-memory dictionary from parsed source texts and then checks it by reading it back.
// Every entry is parsed and computed before the dictionary is created, so a malformed or repeated
// entry throws before anything is stored. Storing and read-back both walk the same computed list,
// which pairs each entry with its source name for the messages. Failed checks are gathered in the
// result rather than thrown, and the file-level build writes its output only when that list is
// empty.
struct Fixed {
  const char* base;
  AnomalyList list;
  std::vector<std::pair<int, std::string>> forms;
};

void check_fixed(Dictionary& dic, std::vector<std::string>& problems) {
  const std::vector<Fixed> fixed = {
      {"be", kBeAnomalies,
       {{1, "be"}, {2, "was"}, {3, "being"}, {4, "been"}, {5, "is"}, {6, "am"}, {7, "are"},
        {8, "was"}, {9, "were"}}},
      {"do", {258, 260}, {{1, "do"}, {2, "did"}, {3, "doing"}, {4, "done"}, {5, "does"}}},
      {"have", {258, 260, 261}, {{1, "have"}, {2, "had"}, {3, "having"}, {4, "had"}, {5, "has"}}},
  };
  for (const Fixed& f : fixed) {
    Part want = Part::verb(f.list);
    std::vector<Part> parts = dic.stored_parts(f.base);
    // Only the first verb reading is compared, so a correct verb entry stored after a different
    // verb entry for the same base still counts as a problem.
    auto verb = std::find_if(parts.begin(), parts.end(),
                             [](const Part& p) { return p.kind == PartKind::v; });
    if (verb == parts.end() || *verb != want) {
      problems.push_back(std::string("\"") + f.base + "\" must be stored first as a verb " +
                         part_text(want));
      continue;
    }
    if (dic.rules().all_forms(f.base, want) != f.forms)
      problems.push_back(std::string("\"") + f.base + "\" does not give its fixed forms");
  }
}

}  // namespace

BuildResult build_dictionary(Dictionary& dic, const std::vector<NamedSource>& sources,
                             const BuildOptions& options) {
  std::vector<std::pair<std::string, ComputedEntry>> computed;  // source name, entry
  std::set<std::pair<std::string, std::string>> seen;           // base, part text
  for (const NamedSource& src : sources) {
    for (const SourceEntry& e : parse_dic_source(src.text, src.name)) {
      ComputedEntry c = compute_entry(e, dic.letters(), src.name);
      // The computed part is what gets compared: "stop v dbl" and "stop v 2=stopped" both come to
      // the list [512], so the second one throws.
      const std::string part = c.name ? "name" : part_text(c.part);
      if (!seen.insert({c.base, part}).second)
        throw SourceError(src.name + ":" + std::to_string(e.line) + ": " + c.base + " " + part +
                          " is given twice");
      computed.emplace_back(src.name, std::move(c));
    }
  }
  dic.create_in_memory();
  BuildResult result;
  for (const auto& [name, c] : computed) {
    if (c.name) {
      dic.add_name(c.base, false);
      ++result.names;
      continue;
    }
    dic.add_word_in_order(c.base, c.part, c.records);
    ++result.entries;
    result.records += c.records.size();
  }
  // Every reference form reads back as its base, stored part and number.
  for (const auto& [name, c] : computed) {
    for (const SourceForm& f : c.records) {
      bool found = false;
      // Returning true ends the walk at the first full match; a later reading would otherwise
      // overwrite found. The number must match too, since "was" is both form 2 and form 8 of "be".
      // Names have no records, so they never get here.
      dic.ddic(f.form, [&](const Reading& r) {
        found = r.base == c.base && r.part == c.part && r.form_no == f.form_no;
        return found;
      });
      if (!found)
        result.problems.push_back(name + ": form " + f.form + " of " + c.base + " (" +
                                  part_text(c.part) + ") number " + std::to_string(f.form_no) +
                                  " does not read back");
    }
  }
  for (std::string& p : round_trip_problems(dic)) result.problems.push_back(std::move(p));
  if (options.require_fixed_entries) check_fixed(dic, result.problems);
  return result;
}

BuildResult build_dictionary_files(const std::vector<std::filesystem::path>& sources,
                                   const LetterClasses& letters,
                                   const std::filesystem::path& out_dir,
                                   const BuildOptions& options) {
  std::vector<NamedSource> named;
  for (const std::filesystem::path& p : sources) {
    std::optional<std::string> text = core::read_text_file(p);
    if (!text) throw core::FileError("Can't read " + p.string());
    named.push_back({p.filename().string(), std::move(*text)});
  }
  // Must be declared before dic, which is built on it, so that it is destroyed after dic.
  extdb::Registry registry;
  Dictionary dic(registry);
  dic.set_letters(letters);
  BuildResult result = build_dictionary(dic, named, options);
  if (result.problems.empty()) dic.write_files(out_dir);
  return result;
}

}  // namespace velmor::lexicon
