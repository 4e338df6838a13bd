// Record import: text and HTML files read line by line and turned into
// records of the open record database by the database's import rules
// (db_config) and the field-name thesaurus (field_syn).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform_layer/gui/questions.h"
#include "program_state/fact_stores.h"
#include "platform_layer/facts/fact_store.h"
#include "record_db/record_db.h"

namespace velmor::record_db {

// What one Import command did, for its closing message and the log.
struct ImportSummary {
  int files = 0;       // files whose lines were read
  int stored = 0;      // records stored
  int duplicates = 0;  // records the duplicate check skipped
  int not_text = 0;    // files not read: they are not text
  int errors = 0;      // files that could not be read or whose import an error ended early
  // A date kept as it was, a table without its end, a line with a byte
  // that begins no UTF-8 character.
  int warnings = 0;
  // What loses nothing but is worth knowing: a file read in an 8-bit
  // encoding, a tag that no rule names, a field given a second value.
  int notes = 0;
  int broken = 0;  // files whose import "Break" in the duplicate question ended
  // The closing message: records stored and what pexa.log lists.
  std::string message() const;
};

// What the import works on: the record store with its current record, the
// rules of the open database, the thesaurus and the HTML entity table.
struct ImportEnv {
  RecordStore& store;
  const st::DbConfig& cfg;
  st::MainFacts& main;
  st::FieldSynonyms& field_syn;
  const st::HtmlSymbols& html_symb;
  // Called with a line to show (the file and the records stored so far)
  // before each file and every few hundred records; may be empty. The shell
  // shows it in the help line and lets pending events through.
  std::function<void(const std::string&)> progress;
};

// "*.htm" when the database's input format is "html", else "*.txt".
std::string make_imp_mask(const st::DbConfig& cfg);
// The Import command's file dialog: the mask of make_imp_mask, and filters
// for text, RIS, EndNote-tagged and HTML files and for every file, the
// input format's own first.
gui::FileRequest make_imp_request(const st::DbConfig& cfg);

// Adds the facts of the thesaurus file named by get_pnthr_name after those
// of `syn`. A missing file reads nothing (missing = true).
facts::ConsultResult read_field_syn(const st::MainFacts& main, st::FieldSynonyms& syn);

// The record field of a file's field name: the field of the first entry for
// `name` (compared byte for byte), else `name` itself.
std::string get_field_syn(const st::FieldSynonyms& syn, std::string_view name);
// The other direction: the file's name of a record field, the name of the
// first entry for `field`, else `field` itself.
std::string get_field_name(const st::FieldSynonyms& syn, std::string_view field);

// The lines after "#record: ~REF" by which an export gives the record's
// type and mark ("1" or "0").
inline constexpr std::string_view kExportTypeLine = "~type: ";
inline constexpr std::string_view kExportMarkLine = "~mark: ";

// A bibliographic source line cut at its first "|" into the two parts
// stored as "source1" and "source2"; without a "|" the second part is "".
// Nothing is trimmed.
std::pair<std::string, std::string> parse_source(std::string_view line);

// The Import command after its file dialog: opens the record database and
// the log `log_file` (emptied), reads the thesaurus afresh, sets w_mode to
// "import" and imports each file in order, each file's records in one
// transaction; at the end (also when something throws) w_mode and the
// thesaurus are gone and the log and the database are closed again.
//
// Errors do not pass silently: a file that cannot be read or is not text,
// or an error that ends a file early, is written to the log with the file
// and line and counted; every duplicate the check skips is logged and
// counted. The encoding of each file is judged from its bytes
// (decode_import_text); a file not in UTF-8 and every line with a byte that
// begins no character are logged. "Break" in the duplicate question ends
// the import of that file, keeping the records stored before it, and the
// import goes on with the next file. Throws only when the database or the
// log cannot be opened.
ImportSummary import_files(ImportEnv& env, const std::vector<std::string>& files,
                           const std::filesystem::path& log_file);

}  // namespace velmor::record_db
