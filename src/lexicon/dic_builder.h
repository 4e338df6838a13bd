// The dictionary builder: makes "fdic.prt" and "fdic.dic" from source texts
// through the same storing code the program uses.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "lexicon/dic_source.h"
#include "lexicon/dictionary.h"

namespace velmor::lexicon {

// One source text and the name used in its messages.
struct NamedSource {
  std::string name;
  std::string text;
};

struct BuildOptions {
  // Check that "be", "do" and "have" are stored exactly as the program's
  // writers and grammar expect.
  bool require_fixed_entries = true;
};

struct BuildResult {
  std::size_t entries = 0;
  std::size_t records = 0;
  std::size_t names = 0;  // proper names put in the names list
  // Every failed check, one line each; empty when the dictionary is sound.
  std::vector<std::string> problems;
};

// Parses the sources in order, computes every entry (compute_entry), and
// stores them in source order into a new memory dictionary opened in `dic`
// (whose letter classes must be set). Then runs the checks: every
// reference form reads back through ddic as (base, stored part, its
// number); every generated form reads back (round_trip_problems); with
// require_fixed_entries, "be", "do" and "have" are exactly v([258,...,265]),
// v([258,260]) and v([258,260,261]) with their forms. Throws SourceError
// for a malformed source or a repeated (base, part) entry.
BuildResult build_dictionary(Dictionary& dic, const std::vector<NamedSource>& sources,
                             const BuildOptions& options = {});

// The whole build as the command-line builder runs it: reads the source
// files (UTF-8, or Windows-1251 read as such) in order, builds with the
// letter classes `letters`, and when no check failed writes
// `out_dir`/"fdic.prt" and `out_dir`/"fdic.dic" (each through a new file
// renamed over the old one). Throws core::FileError for an unreadable
// source and SourceError for a malformed one; writes nothing then.
BuildResult build_dictionary_files(const std::vector<std::filesystem::path>& sources,
                                   const LetterClasses& letters,
                                   const std::filesystem::path& out_dir,
                                   const BuildOptions& options = {});

}  // namespace velmor::lexicon
