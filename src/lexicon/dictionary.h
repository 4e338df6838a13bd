// The English dictionary: the parts file and the word file, worked on as
// memory copies or in their files, with word lookup in both directions and
// the numbered forms of stored words.
//
// Layout. The parts file (selector "cdba") holds chain "parts", one term
// per distinct part value. The word file (selector "tdba") holds chain
// "anoms" of records a(Base, Part, FormNo, Form) and the trees "ndic"
// (base -> ref of its part in the parts file), "andic1" (base -> ref of
// each of its records) and "andic2" (form -> ref of the same record), all
// allowing duplicate keys; and the list of proper names: chain "names" of
// records n(Name) and tree "names" (name -> ref of its record, each name
// once). A word file made before the names list has neither and reads as a
// dictionary without names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lexicon/dic_index.h"
#include "lexicon/dic_source.h"
#include "lexicon/form_rules.h"
#include "lexicon/part.h"
#include "lexicon/part_term.h"
#include "platform_layer/core/function_ref.h"
#include "platform_layer/extdb/extdb.h"
#include "program_state/fact_stores.h"

namespace velmor::lexicon {

using extdb::Place;

inline constexpr const char* kPartsSelector = "cdba";
inline constexpr const char* kWordsSelector = "tdba";
inline constexpr const char* kPartsFile = "fdic.prt";
inline constexpr const char* kWordsFile = "fdic.dic";
inline constexpr const char* kLettersFile = "alphab.dic";

// Where the working dictionary was taken from or is held: a folder (with a
// trailing "/", or empty) and a place.
struct DicDir {
  std::string folder;
  Place place = Place::in_memory;
  friend bool operator==(const DicDir&, const DicDir&) = default;
};

// in_ram: in_memory and in_ems.
inline bool in_ram(Place p) { return p != Place::in_file; }

class Dictionary : private IrregularForms {
 public:
  // The dictionary keeps its databases in `registry`, which must outlive it.
  explicit Dictionary(extdb::Registry& registry);
  // As above; every opening of a pair also registers the word file's trees
  // "ndic", "andic1" and "andic2" for "tdba" in `main_facts` (bt_sel), which
  // must outlive the dictionary.
  Dictionary(extdb::Registry& registry, state::MainFacts& main_facts);
  ~Dictionary() override;
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;

  // ---- Lifecycle ----

  // Start-up: reads the letter classes of `folder`/"alphab.dic", copies
  // `folder`/"fdic.prt" and `folder`/"fdic.dic" into memory and opens the
  // copies with their three trees. Afterwards get_dic_dir() is (folder,
  // in_file). Throws (core::FileError, extdb::Error) when a file is
  // missing or damaged; nothing is left open then.
  void begin_dic(const std::filesystem::path& folder);

  // Exit: closes the dictionary (writing a changed memory copy back to the
  // files it was taken from), drops the memory copies and empties the
  // letter classes. Safe to call when nothing is open.
  void end_dic();

  // Opens the pair that get_dic_dir() names: folder + "fdic.prt" and
  // folder + "fdic.dic" at its place (with an empty folder and a memory
  // place: the memory copies). Throws when they cannot be opened.
  void open_dic();

  // Closes the open pair. A memory copy that was changed since it was
  // taken (a word was added) is first written back to the files it was
  // taken from, each through a new file renamed over the old one; memory
  // copies are then dropped. Safe to call when nothing is open.
  void close_dic();

  bool is_open() const { return open_; }

  // The recorded work place; (empty, in_memory) when none was recorded.
  DicDir get_dic_dir() const { return dic_dir_.value_or(DicDir{}); }
  void set_dic_dir(DicDir d) { dic_dir_ = std::move(d); }

  // Replaces the working dictionary by the pair `word_file` (a "*.dic")
  // and its parts file (the same name with its last three characters
  // replaced by "prt"), worked on at `place`: in_file in copies written to
  // `folder` + "fdic.prt"/"fdic.dic", in memory as a memory copy. The new
  // pair is opened and checked before the old one is closed: when any step
  // fails the old dictionary is left open as it was and the error is
  // thrown.
  void load(const std::filesystem::path& word_file, Place place, const std::string& folder);

  // Opens the pair `word_file` and its parts file under scratch selectors,
  // checks both (the parts file holds chain "parts" and no tree, the word
  // file the three trees and chain "anoms"), and closes them again. Throws
  // when they cannot be opened or either is not the file it should be;
  // every opening of a pair checks it so.
  static void check_pair(extdb::Registry& registry, const std::filesystem::path& word_file);

  extdb::Registry& registry() { return reg_; }

  // Copies the open pair to `word_file` and its parts file (named as in
  // load). The working pair stays open where it was.
  void save_as(const std::filesystem::path& word_file);

  // The parts file that goes with a word file: its name with the last
  // three characters replaced by "prt" (words.DIC -> words.prt).
  static std::filesystem::path parts_file_of(const std::filesystem::path& word_file);

  // ---- Letters and forms ----

  const LetterClasses& letters() const { return letters_; }
  // Replaces the letter classes: they decide what lookup reads, so this
  // counts as a change (revision).
  void set_letters(LetterClasses letters) {
    letters_ = std::move(letters);
    ++revision_;
  }

  // check_forms in enumerating mode: k(FormNo, Word) for every form, in
  // increasing form number, until k returns true. Irregular forms come from
  // the open dictionary's records.
  bool check_forms(const std::string& base, const Part& part,
                   FunctionRef<bool(int, const std::string&)> k) {
    return rules_.check_forms(base, part, k);
  }
  // check_forms in form-number mode.
  std::optional<std::string> check_form(const std::string& base, const Part& part, int form_no) {
    return rules_.check_form(base, part, form_no);
  }
  FormRules& rules() { return rules_; }

  // ---- Lookup ----
  //
  // The revision moves on with every change of what lookup gives: a word or
  // a name stored, a pair opened or closed (start-up, loading another
  // dictionary, exit), the letter classes replaced. While it stays, every
  // lookup gives what it gave before, and a reader may keep what it read.
  std::uint64_t revision() const { return revision_; }
  //
  // Lookup reads the index the dictionary makes of the open pair whenever
  // it opens one (begin_dic, open_dic, load, create_in_memory): part terms
  // and records decoded at opening, the references under a key read once,
  // the first time the key is asked for. add_word makes the index forget
  // the keys it stores under. A repeated lookup runs no database statement.
  // Only the Dictionary may write its pair; a change made past it through
  // the registry is not seen.

  // ddic, first direction: k(reading) for every reading of `word`, in this
  // order: the word as a stored base (ndic order), as a stored irregular
  // form (andic2 order), as a regular inflection of a stored base (in
  // reverse-morphology order, then ndic order); when none of these gave a
  // reading, the one reading (word, unknown, 0). The empty word gives only
  // ("", unknown, 0). Returns true as soon as k returns true.
  // Afterwards formflag() tells whether a dictionary reading was given.
  // With no dictionary open every word gives only its unknown reading.
  // Each reading is made for k alone, which may move it away.
  bool ddic(std::string_view word, FunctionRef<bool(Reading&)> k);
  std::vector<Reading> readings(std::string_view word);

  // ddic, second direction: k(Word, FormNo) for every form of `base`
  // stored with exactly `part` (kind and whole list), in check_forms
  // order. With part unknown: k(base, 0) unless some form was given; with
  // an empty base and part unknown, k("", 0) only.
  bool ddic_forms(const std::string& base, const Part& part,
                  FunctionRef<bool(const std::string&, int)> k);

  // The first reading of `word` whose part equals `part` exactly.
  std::optional<Reading> check_word(const std::string& word, const Part& part);

  // formflag: present when the latest ddic call gave a dictionary reading.
  bool formflag() const { return formflag_; }
  void set_formflag() { formflag_ = true; }
  void clear_formflag() { formflag_ = false; }

  // The parts stored for `base` under "ndic", in tree order.
  std::vector<Part> stored_parts(const std::string& base);

  // Calls k(base, part) for every "ndic" entry, in tree order.
  bool each_entry(FunctionRef<bool(const std::string&, const Part&)> k);

  // ---- Proper names ----
  //
  // The names list tells a capitalised first word that is a name ("Bob
  // runs.") from the dictionary word of the same letters (the verb "bob").
  // A name has no reading: lookup and the word trees do not see it.

  // Whether `lower_word` (lower case) is in the names list.
  bool is_name(std::string_view lower_word);

  // Puts `lower_word` in the names list; false when it was there already.
  // Makes the list in a word file that has none. Throws
  // std::invalid_argument for an empty word or one longer than a key.
  // REQUIRES: is_open(). The change is flushed, as add_word's is, unless
  // `flush` is false (the dictionary builder's many names).
  bool add_name(const std::string& lower_word, bool flush = true);

  // Whether the open word file has its names list; false for one made
  // before the list. REQUIRES: is_open().
  bool has_names_list() const { return names_.id != 0; }

  // Puts every name of the names list of the word file `word_file` into the
  // open dictionary's list (making it, as add_name does), keeping every
  // word and name already there; returns how many were new. The file is
  // read from a private copy and never opened itself (it may be shipped
  // read-only, and opening a database rewrites its header). Names that
  // add_name would refuse are passed over. Throws core::FileError when the
  // file cannot be copied, extdb errors when the copy does not open as a
  // database. REQUIRES: is_open(). The change is flushed.
  std::size_t take_names(const std::filesystem::path& word_file);

  // ---- Storing ----

  // Stores `word` with `part` and its irregular records (form number and
  // text each), as the add-word dialogue does: the word shares the first
  // term of "parts" equal to `part` (appended when none is), gets its
  // "ndic" key, and every record is appended to "anoms" with its "andic1"
  // and "andic2" keys. REQUIRES: is_open(). The change is flushed.
  void add_word(const std::string& word, const Part& part, const std::vector<SourceForm>& records);

  // As add_word, for the dictionary builder: the readings of one key must
  // come back in the order they are added, and the engine keeps duplicate
  // keys in reference order, so the word takes the latest term equal to
  // `part` only when its reference is above every reference already under
  // the key, and otherwise a new copy of the term. Not flushed.
  void add_word_in_order(const std::string& word, const Part& part,
                         const std::vector<SourceForm>& records);

  // Creates an empty pair of memory databases with their trees and opens it
  // (the builder's start). Afterwards get_dic_dir() is (empty, in_memory).
  void create_in_memory();

  // Writes the open pair to `folder`/"fdic.prt" and `folder`/"fdic.dic".
  void write_files(const std::filesystem::path& folder);

 private:
  std::optional<std::string> irregular_form(const std::string& base, PartKind kind,
                                            int form_no) override;
  const DicIndex::Refs& refs_under(DicIndex::Tree tree, std::string_view key);
  const Part& part_at(extdb::Ref ref);
  const Anom& anom_at(extdb::Ref ref);
  void open_pair(Place place, const std::string& prt, const std::string& dic,
                 const std::string& prt_source, const std::string& dic_source);
  extdb::Ref intern_part(const Part& part);
  void store(const std::string& word, extdb::Ref part_ref, const Part& part,
             const std::vector<SourceForm>& records);
  std::string fresh_memory_name(const std::string& base) const;

  extdb::Registry& reg_;
  state::MainFacts* main_facts_ = nullptr;
  LetterClasses letters_;
  FormRules rules_;
  bool open_ = false;
  bool formflag_ = false;
  bool changed_ = false;
  std::uint64_t revision_ = 0;
  std::optional<DicDir> dic_dir_;
  Place place_ = Place::in_memory;  // of the open pair
  std::string prt_name_, dic_name_;       // of the open pair
  std::string prt_source_, dic_source_;   // files a memory copy came from
  extdb::TreeHandle ndic_{}, andic1_{}, andic2_{};
  extdb::TreeHandle names_{};  // id 0 while the word file has no names list
  // What lookup reads, made when a pair is opened, told of every entry
  // store() adds, emptied on closing.
  DicIndex index_;
  // Part terms of the open parts file by their text, refs in chain order;
  // filled on first use.
  std::optional<std::vector<std::pair<std::string, extdb::Ref>>> part_index_;
};

// Lists every stored form that does not read back: for each "ndic" entry
// (base, part) and each (k, F) of check_forms, ddic(F) must give
// (base, part, k). Each problem is one line "form F of base (part) number
// k does not read back".
std::vector<std::string> round_trip_problems(Dictionary& dic);

}  // namespace velmor::lexicon
