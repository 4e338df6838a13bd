// What a stored file holds, written out as text: the listings that the test
// of the frozen samples compares with the ones checked in beside them, and
// that make_format_samples wrote when it made the samples. Each listing
// opens the files it is given as the program does, so give it copies.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmor::testing {

// The database file as the storage engine reads it: every chain in creation
// order with each term (its reference and its facts text), then every tree
// with its key length and each key with the reference it holds.
std::string database_listing(const std::filesystem::path& file);

// The knowledge base "inf.kbo" as the store reads it: every clause of every
// chain but the store's own, "chain: Head :- Body" in the facts text of the
// generic term, chain by chain in creation order.
std::string knowledge_listing(const std::filesystem::path& file);

// The record database `file` as the record store reads it with the settings
// of "<file>.cfg": every record of chain "general" (type, mark, fields and
// object), then the settings and the templates of "<file>.tml" as their
// stores read them back.
std::string record_listing(const std::filesystem::path& file);

// The dictionary pair "fdic.prt" and "fdic.dic" in `folder` (beside its
// "alphab.dic") as the dictionary reads it: every entry with its part, then
// every reading of each of `words`.
std::string dictionary_listing(const std::filesystem::path& folder, const std::vector<std::string>& words);

// The words whose readings dictionary_listing writes for the sample.
inline const std::vector<std::string> kSampleWords = {"was",   "is",      "ran",  "running", "runs", "children",
                                                      "books", "better",  "best", "quickly", "many", "stopped",
                                                      "the",   "unknown"};

}  // namespace velmor::testing
