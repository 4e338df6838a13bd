// The record store: the record database file with its chains and trees, the
// record being worked on, the stored record term in both layouts, adding,
// reading, updating and deleting records, templates and template search,
// navigation and browse keys, marks, field dictionaries, the description
// text and the duplicate check.
//
// The store keeps no state of its own beyond the current record, the old
// values and the count of opens; everything else lives in the program's
// fact stores and databases, which it is given by reference.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program_state/fact_stores.h"
#include "platform_layer/core/function_ref.h"
#include "platform_layer/core/output.h"
#include "platform_layer/core/runtime_error.h"
#include "platform_layer/extdb/extdb.h"
#include "platform_layer/facts/term.h"
#include "platform_layer/gui/questions.h"
#include "record_db/current_record.h"
#include "record_db/record_terms.h"

namespace velmor::record_db {

namespace st = ::velmor::state;
using extdb::Ref;
using facts::Term;
using facts::TermList;

// The code of the record store's own errors (a file that is not a record
// database, a database in use).
inline constexpr int kRecordDbError = 1100;

// The placeholder reference: the data of a key that names no term. It is
// taken by the database's kind marker when the database is created, so no
// record can ever have it.
inline constexpr Ref kPlaceholder{1};

// A record key or command handed to key_react.
struct Key {
  enum Kind { cr, esc, del, up, down, fkey, chr, other };
  Kind kind = other;
  int number = 0;  // fkey
  char c = 0;      // chr
  static Key f(int n) { return {fkey, n, 0}; }
  static Key space() { return {chr, 0, ' '}; }
};

// What the template OK of a search leaves for the dialogs.
enum class SearchResult {
  found,       // the match is the current record; the database stays open
  // Nothing matched; the database is closed. A search beeps and has the
  // template back in the current record; an export wrote no file.
  not_found,
  no_records,  // the database holds no record; it is closed (an export asked for no file)
  cancelled,   // export: no file chosen or the file refused
  done,        // mark and export: the run marked or wrote the matches; closed
};

class RecordStore {
 public:
  struct Env {
    st::MainFacts& main;
    st::DbConfig& cfg;
    st::TemplateStore& templates;
    st::NextFlags& search_flags;
    extdb::Registry& databases;
    // The modal questions as the program asks them now (the GUI layer's
    // questions may be replaced, by tests for one).
    std::function<gui::Questions&()> questions;
    core::OutputRouter& output;
    // The program's beep; the record keys beep for what they cannot serve.
    std::function<void()> beep;
  };

  explicit RecordStore(Env env);
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  CurrentRecord current;
  OldValues old_values;

  // ---- The record database file (selectors bib, tempdba, bib1). ----

  // Opens the record database named by db_name, creating it with the trees
  // "type", "selection", "sorting" and "objects" when the file is missing,
  // registers every tree under bib and creates the scratch "temp.dba".
  // Opens are counted: only the first opens the file, only the matching last
  // close_db closes it. Throws core::RuntimeError when there is no db_name
  // or the file is not a record database (a knowledge base, a dictionary);
  // the file is then left as it was.
  void open_db();
  // Ends one open_db; the last one unregisters the trees, closes bib,
  // closes and deletes the scratch database. Does nothing when not open.
  void close_db();
  // Replaces the file named by db_name by a fresh record database and opens
  // it (the caller asked the user and closes it). Throws RuntimeError while
  // the database is open: a dialog or the dialogue holds it.
  void new_db();
  bool is_open() const { return opens_ > 0; }
  // The open record database. REQUIRES: is_open().
  extdb::Database& bib();

  // Opens `file` as the linked database bib1 and registers every tree of it
  // (`tree` empty) or only `tree`. False when the file does not exist or
  // holds no such tree (the linked database may then be open: close_db1).
  bool open_db1(const std::string& file, const std::string& tree);
  void close_db1();

  // The tree registry (bt_sel facts of main_facts).
  void put_bt_sel(std::string_view db, std::string_view name, extdb::TreeHandle h);
  std::optional<extdb::TreeHandle> get_bt_sel(std::string_view db, std::string_view name) const;

  // Runs `work` as one transaction of the open record database: an import
  // file's records are stored whole or not at all.
  void atomically(FunctionRef<void()> work);

  // ---- The stored record term. ----

  // The record term of the current record in the layout of db_format; the
  // current record is unchanged.
  Term get_rec();
  // Loads the record stored at `ref` into the current record, decoding the
  // layout the term was stored in. A deleted record (del_flag) or a term
  // that cannot be decoded gives the empty record; the second sets
  // current.unreadable.
  void read_value(Ref ref);
  // Loads a marked record (one that tree "sorting" names) as read_value
  // does, whatever the deletion state of a browse: the record as it is
  // stored, with the mark "1". The reports read the marked records so,
  // through one reader for the whole report.
  void read_marked(Ref ref, extdb::RefReader& reader);
  // The names of the fields the stored records hold, each once, in the
  // order first met. Opens the database for the walk; none without a
  // database file.
  std::vector<std::string> field_names();
  // Sets the current record's mark from the tree "selection".
  void read_mark(Ref ref);
  // The property type of a field: the first prop_type of its lower-cased
  // name, "string" when there is none; valid until the next call.
  const std::string& get_prop_type(std::string_view field) const;
  // get_prop_type for the field at `place` of the record being written.
  const std::string& prop_type_at(std::size_t place, std::string_view field) const;
  // The field-name list of layout 2 at `ref` of chain "templates", and the
  // reference of an equal list (found, or appended).
  using NameList = std::vector<std::pair<std::string, std::string>>;
  NameList names_at(Ref ref) { return names_ref(ref); }
  Ref find_tml(const NameList& names);

  // ---- The current record as reports, exports and dialogs read it. ----

  // The object kind of the current record: its type mapped by the first
  // inftype_objtype rule, lower-cased; "text" without a type.
  std::string get_objtype() const;
  std::string conv_inftype_objtype(std::string_view type) const;
  // The fields a report (each repfield in order, its values in field order)
  // or an export (every field, as stored: the export converts characters
  // itself) shows; `name` given: that field only.
  std::vector<Field> get_value(std::optional<std::string_view> name = std::nullopt) const;

  // ---- Records. ----

  // Stores the current record at the end of chain "general" with its
  // dictionary keys, unless the duplicate check refuses it. Each add is its
  // own transaction (inside atomically, part of that one). Returns the new
  // reference, nullopt when refused. "Break" in the duplicate question
  // raises core::RuntimeError::break_error().
  std::optional<Ref> add_rec();
  void update_oldvals();
  // Rewrites the record at `ref` from the current record and adds its keys.
  void update_rec(Ref ref);
  // Deletes the record at `ref` with every mark it carries.
  void delete_rec(Ref ref);

  // ---- Templates and search runs. ----

  Term get_templ();
  Term get_templ_empty();
  void save_templ();
  void restore_templ();
  void save_r_templ();
  void restore_r_templ();
  // The Template dialog's OK (fkey 3) in the current w_mode, on the open
  // record database: "search"/"edit" finds the first match, "mark" marks
  // every match, "export" writes every match to a chosen file with
  // `export_rec` (the current record is loaded before each call; it writes
  // to the current output). nullopt in any other mode.
  std::optional<SearchResult> proc_templ(FunctionRef<void(Ref)> export_rec);
  // The next record from current_ref in direction `dir` that the search
  // step accepts; nullopt when there is no current record. At the end of
  // the chain see end_flag.
  std::optional<Ref> templ_s(const Term& templ, std::string_view dir);
  // The template test of a record term of either layout; a pass removes
  // del_flag. templ_rm tests the record stored at `ref` as it lies in the
  // file, building no term for a record of the usual form; false when `ref`
  // designates no term. Both raise extdb::Error for a damaged stored term.
  bool templ_m(const Term& templ, const Term& rec);
  bool templ_rm(const Term& templ, Ref ref);

  // ---- Navigation and keys. ----

  // current_ref := the first record; false on an empty database.
  bool get_first_term();
  // One search step from `ref`; true when it stands on an accepted record
  // or has run off the chain (end_flag / prev_search_ref).
  bool check_next(const Term& templ, Ref ref, std::string_view dir);
  // The reaction to a record key on the current record: fkey 4 stores it,
  // del deletes it (after asking), space marks or unmarks it.
  void key_react(Key key);

  // ---- Marks. ----

  void clear_selection();  // Unmark all records
  void set_selection();    // Mark all records
  void clear_sel();        // empties both trees of the open database
  // The last mark number of "sorting", 1 when it is empty.
  std::int64_t get_sort_num();
  // The mark key of a number: the decimal number right-aligned in ten.
  static std::string sort_key(std::int64_t n);

  // ---- Field dictionaries. ----

  // Adds the keys of a layout-1 record; false for another term.
  bool add_dics(const Term& rec, Ref ref);
  // The key of a record's type in the tree "type".
  void add_type_dic(std::string_view type, Ref ref);
  // The key add_str_todic files `key` under in dictionary `tree`.
  std::string dic_key(std::string_view tree, std::string_view key) const;
  // The open dictionary `tree` holds `key`. The last key found is
  // remembered while nothing it depends on changes; the tree's cursor is
  // not moved then.
  bool dic_holds(std::string_view tree, std::string_view key);
  // db_format(3): a dictionary key names the list of its records.
  bool keeps_record_lists() const;
  void add_str_todic(std::string_view tree, std::string_view key, bool refs, Ref ref);
  std::string conv_dic_case(std::string_view tree, std::string_view key) const;
  // Generate database dictionaries, on the open database.
  void gen_dics();
  // Calls k with each key of the open tree `tree` of bib and its data, from
  // the first, until k returns true.
  bool bt_keys(extdb::TreeHandle tree, FunctionRef<bool(const extdb::KeyRef&)> k);
  // Moves the tree's own cursor `n` keys down (n > 0) or up (n < 0); false,
  // with the cursor at the end it reached, when the tree ends first.
  bool shift_keys(extdb::TreeHandle tree, long n);
  // A key chosen from a dictionary as the field's new value: "append" (the
  // fields "text", "authors" and "keywords") joins it to the value with ", ".
  static std::string mkval_mode(std::string_view field);
  std::optional<std::string> make_value(std::string_view mode, std::string_view field, std::string_view key) const;

  // ---- Duplicate check and its log. ----

  // Opens the log "pexa.log" at `path`, emptied; closes it.
  void open_log(const std::filesystem::path& path);
  void close_log();
  bool log_open() const { return log_ != nullptr; }
  // Writes `line` and a line end to the open log; nothing when none is open.
  void write_log(const std::string& line);
  // While on, the duplicate check logs every duplicate and its answer
  // whether or not "Output LOG" is set (an import keeps a trace of each).
  void set_log_all_duplicates(bool on) { log_all_duplicates_ = on; }
  // True when the current record may be stored.
  bool chk_double();

 private:
  // A stored record of either layout; nullopt for any other term.
  std::optional<DecodedRecord> decode(const Term& rec);
  // The record stored at `ref` into the current record, its mark not read;
  // false, with the empty record and current.unreadable, when it cannot be
  // read. Read through `reader` when one is given.
  bool read_stored(Ref ref, extdb::RefReader* reader = nullptr);
  // `out` := the encoding of the record term get_rec makes, written from
  // the current record without building the term.
  void encode_rec(std::string& out);
  // db_format(2): records keep their field names in a shared list.
  bool second_layout() const;
  // The current record's values, type and object := those of a stored
  // record (its mark is not read); false when it cannot be read back.
  // Raises extdb::RefError for a layout-2 record whose name list is gone.
  bool load(const RecordView& v);
  bool load(const std::optional<DecodedRecord>& d);
  CompiledTemplate compile(const Term& templ) const;
  bool templ_m(const CompiledTemplate& templ, const Term& rec);
  // The test of a record's encoded bytes: read in place, else decoded.
  bool templ_m(const CompiledTemplate& templ, std::string_view bytes);
  // The one template test, of a record read into `rec`.
  bool templ_m(const CompiledTemplate& templ, const RecordView& rec);
  bool check_next(const CompiledTemplate& templ, Ref ref, std::string_view dir);
  // A search step that found no record further: end_flag, or back to the
  // last match with a beep, as the mode has it. True.
  bool ran_off_chain();
  // The cached field-name list at `ref`; raises extdb::RefError.
  const NameList& names_ref(Ref ref);
  // A mark or export run: every record from the first, in chain order, in
  // one walk of the chain; `matched` for each record that passes, as the
  // walk finds it (an export, which shows its progress and may be broken
  // off), or once the walk has found them all (a mark, which only notes
  // them).
  enum class Delivery { as_found, after_walk };
  void run_all(const Term& templ, FunctionRef<void(Ref)> matched, Delivery delivery);
  bool test(const CompiledTemplate& templ, Ref ref);
  bool exists(Ref ref);
  void beep() { if (env_.beep) env_.beep(); }
  void mark_current();
  void unmark_current();
  void remove_marks(Ref ref);
  // The registered tree `tree` of bib, opened or created (key length 200).
  extdb::TreeHandle ensure_tree(std::string_view tree);
  void out_log(const std::string& message);
  Term make_templ(int variant);
  void put_props(const Term& templ);
  bool interval_applies(std::string_view field, std::string& param) const;

  Env env_;
  int opens_ = 0;
  std::map<std::uint32_t, NameList> tml_cache_;
  std::unique_ptr<core::FileSink> log_;
  // Reused during a search: a record's text lower-cased, the record read,
  // a stored record's bytes.
  std::string scratch_, scratch2_;
  // The lines of a multi-line value a template tests, views of scratch_.
  std::vector<std::string_view> lines_;
  RecordView view_;
  std::string bytes_;
  // The record being added, encoded.
  std::string new_rec_;
  // get_prop_type's answers, while the prop_type facts stay as they were
  // when the first was given (their changes count).
  using PropType = std::pair<const std::string, std::string>;
  mutable std::map<std::string, std::string, std::less<>> prop_types_;
  mutable std::uint64_t prop_types_at_ = 0;
  // The answer given last for each place of a record written (entries of
  // prop_types_, dropped with them).
  mutable std::vector<const PropType*> prop_type_places_;
  const PropType& prop_type_entry(std::string_view field) const;
  bool log_all_duplicates_ = false;
  // The last key dic_holds found present, with the counts of what its
  // presence depends on: the database's keys, the open trees (bt_sel) and
  // the dictionary case rules.
  struct HeldKey {
    // The database's keys version, the bt_sel and dic_case changes.
    using Counts = std::array<std::uint64_t, 3>;
    std::string tree, key;
    Counts counts{};
  };
  HeldKey held_;
};

// A scope that holds the record database open.
class OpenDb {
 public:
  explicit OpenDb(RecordStore& s) : s_(s) { s_.open_db(); }
  ~OpenDb() { s_.close_db(); }
  OpenDb(const OpenDb&) = delete;
  OpenDb& operator=(const OpenDb&) = delete;

 private:
  RecordStore& s_;
};

}  // namespace velmor::record_db
