// The insides of the record import: the input of one file, the line reader
// with its HTML conversion, the value conversion and the run over one file's
// lines. Private to record_db (and its tests).
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <set>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "program_state/fact_stores.h"
#include "record_db/import.h"

namespace velmor::record_db::import_detail {

// The code of an import error that ends the import of one file.
inline constexpr int kImportError = 1200;

// An import file's bytes made ready for the import.
struct ImportText {
  // False for a file that is not text (a NUL byte, or control codes
  // throughout): it is not read.
  bool text_file = false;
  std::string text;      // UTF-8, line ends LF
  std::string encoding;  // "UTF-8", "Windows-1251" or "Latin-1 (ISO 8859-1)"
  // UTF-8: the lines (1-based) with a byte that begins no character, which
  // is read as U+FFFD.
  std::vector<std::size_t> invalid_lines;
};

// Judges the encoding from the whole file: UTF-8 when it holds at least as
// many well-formed multi-byte sequences as bytes that form none (or begins
// with the byte-order mark, which is dropped), else an 8-bit file, read as
// Windows-1251 when its bytes above 0x7F stand mostly in runs (Cyrillic
// words) and as Latin-1 when they stand mostly alone among ASCII letters.
// Line ends CR LF and CR become LF.
ImportText decode_import_text(std::string_view bytes);

// One import file's text (decoded: UTF-8, line ends LF), read physical line
// by physical line. A position can be taken and set again.
class ImportInput {
 public:
  explicit ImportInput(std::string text) : text_(std::move(text)) {}

  // The next physical line without its line feed, a view of the text;
  // nullopt when no byte is left. A last line without a line feed is still
  // returned.
  std::optional<std::string_view> raw();
  bool eof() const { return pos_ >= text_.size(); }

  struct Pos {
    std::size_t byte = 0;
    std::size_t line = 0;
  };
  Pos tell() const { return {pos_, line_}; }
  void seek(Pos p) { pos_ = p.byte; line_ = p.line; }
  // The number of the physical line read last (1-based; 0 before any).
  std::size_t line() const { return line_; }

 private:
  std::string text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 0;
};

// The state of the HTML conversion that lasts beyond one line.
struct HtmlState {
  bool chk_bgcolor_flag = false;             // the page's background colour hides text
  std::optional<std::string> html_bgcolor;   // the background colour in force
  std::optional<std::string> leave_flag;     // a tag text kept in the line
};

// readln1 and the other line-level reads of the import.
class LineReader {
 public:
  LineReader(const st::DbConfig& cfg, const st::HtmlSymbols& symbols, ImportInput& in,
             HtmlState& html);

  // The next logical line: the physical line as read, or for HTML input
  // (inp_format "html") its text with tags removed, hidden text blanked,
  // entities replaced; nullopt at the end of the input. The view is valid
  // until the next read.
  std::optional<std::string_view> readln1();
  // Reads logical lines while they are empty and leaves the input at the
  // start of the first that is not (or at its end).
  void skip_emplines();
  // Passes over raw lines up to and including the first that holds `tag`
  // ("</TABLE" or "</TD"); false when the input ended without it.
  bool skip_raw_past(std::string_view tag);

  bool is_html() const { return is_html_; }
  // Kept by the caller across the files of one Import command.
  HtmlState& html;

 private:
  std::string conv_html(const std::string& first);
  // Scans one physical line from `pos` into the text gathered so far.
  std::string scan(const std::string& p);
  // Handles one tag whose text starts at `start` (just after "<", or 0 for a
  // tag continued from the line before); returns the index after it.
  std::size_t html_comm(const std::string& p, std::size_t start, bool continued);
  bool hidden_colour(const std::string& v) const;
  std::string replace_entities(std::string s) const;

  const st::DbConfig& cfg_;
  const st::HtmlSymbols& symbols_;
  ImportInput& in_;
  bool is_html_;
  bool skip_empty_;
  bool skip_spaces_;
  // Per logical line: the text gathered, a "<" met, a tag open at line end.
  std::string acc_;
  bool cmnd_ = false;
  bool open_tag_ = false;
  // The logical line of HTML input that readln1 gave last.
  std::string html_line_;
};

// A value made ready for its field: converted by the date layout when the
// field has a "date" conversion. `warning` receives a message when the
// layout does not fit the value, which is then kept as it is.
std::string conv_value(const st::DbConfig& cfg, std::string_view field, std::string_view value,
                       std::string* warning);

// Fills a format text of the date layout: each placeholder ("%" bare, or
// "%" with an optional "-", width, "." precision and a type letter "s" or
// "d") takes the next part. nullopt when the format does not hold exactly
// as many placeholders as there are parts, or holds another "%" form.
std::optional<std::string> format_parts(std::string_view format, const std::vector<std::string>& parts);

// Trims leading blanks, tabs and line feeds and trailing ones.
std::string trim_value(std::string_view text);

// The import of one file into the open record database.
class FileImport {
 public:
  struct Counts {
    int stored = 0;
    int duplicates = 0;
    int warnings = 0;
    int notes = 0;  // logged lines that lose nothing: a tag left out, a field given again
  };

  // `unnamed_tags` gathers, over the files of one Import command, the tags
  // that no rule names, so that each is logged once.
  FileImport(ImportEnv& env, std::string file_name, std::string text, HtmlState& html,
             std::set<std::string>& unnamed_tags);

  // Reads every line of the file (imp_data1). Errors pass on to the caller,
  // who logs them; counts() holds what was stored until then.
  void run();
  const Counts& counts() const { return counts_; }
  std::size_t line() const { return in_.line(); }

 private:
  // ---- the run (import_run.cpp) ----
  void reset_file();
  void store_record();   // obj := the text, type := "text", add_rec
  bool imp_end();
  void store_last_record();
  void warn(const std::string& message);
  void note(const std::string& message);
  // source1 and source2 made by the source_part rules from the record's
  // fields, when the file gave neither.
  void fill_source();

  // ---- record starts and headers (import_headers.cpp) ----
  void start_record();
  void put_footer();
  void skip_lines();
  void imp_header();
  void imp_header1(const std::string& name);
  void chk_bgcolor(const std::string& name);
  void cut_lines(const std::string& name);
  void multi_field(int n, const std::string& sep);
  void parse_mf(int n, const std::string& sep, const std::string& line);
  std::optional<std::string> put_mfs(const std::string& part);
  void do_mf_action(const std::string& field, const std::string& line, const std::string& sep,
                    std::size_t next, std::size_t& pos0, std::size_t& pos00);
  bool chk_html_endrec() const;
  bool unchanged_since_start() const;

  // ---- fields and values (import_fields.cpp) ----
  void analn1(const std::string& line);
  bool analn2(std::string_view rest, const std::string& line);
  bool select_field(const std::string& name, const std::string& line);
  void analn(const std::string& line);
  bool chk_txt_end(const std::string& line);
  void check_vsl(std::string_view after);
  bool chk_fldname(std::string_view c) const;
  void chk_ml_fld();
  bool is_multiline(const std::string& field) const;
  bool is_list(const std::string& field) const;
  bool has_flag(std::string_view field) const;
  void replace_value(const std::string& field, std::string value);
  // A value of the file for `field`. A field that the file gave a value
  // before in this record gathers the new one after it (multi-line and list
  // fields, joined by the list separator and a blank) or keeps both as two
  // fields of the name (any other, logged); an empty value leaves it as it
  // is. Otherwise the value replaces the field's (a constant's) value.
  void give_value(const std::string& field, std::string value);
  // The tag of a line that has the form of a field-name line (it begins
  // with the start of field names, or reads "TAG  - value" where every line
  // is a candidate name), lower-cased; nullopt for any other line.
  std::optional<std::string> tag_of(const std::string& line) const;
  const std::string* value_of(std::string_view field) const;
  void add_to_text(std::string_view line);
  std::string converted(const std::string& field, std::string value);
  // The thesaurus' field of a file's field name (get_field_syn).
  const std::string& syn(const std::string& name) const;
  // A value line that the export escaped ("\#..." or "\\..."), without its
  // escape; nullopt for any other line.
  std::optional<std::string> unescaped(const std::string& line) const;
  // The record export format: the lines of the entry being read become its
  // value when the next name line or the record's end comes.
  bool export_line(const std::string& line);
  void end_export_entry();

  ImportEnv& env_;
  const st::DbConfig& cfg_;
  std::set<std::string>& unnamed_tags_;
  std::string file_name_;
  ImportInput in_;
  LineReader reader_;
  CurrentRecord& rec_;
  std::string line_;  // the line being read

  // The import state of the file.
  std::vector<std::string> field_flag_;  // the current field first
  bool first_flag_ = true;
  // The values right after the last record start set its constants; a
  // record that still holds just these and no text is empty.
  std::optional<std::vector<Field>> start_values_;
  // The record begun by the file's start (records separated by empty lines):
  // a boundary that finds it empty stores nothing.
  bool implicit_start_ = false;
  bool recend_flag_ = false;
  bool cut_flag_ = false;
  std::deque<std::string> footer1_;
  std::string tmptxt_;
  // The fields of the record that the file gave a value (a few).
  std::vector<std::string> filled_;
  bool was_filled(std::string_view field) const;
  void note_filled(const std::string& field);
  // Multi-field parsing: the pending mf rules of the line being split.
  struct MfRule {
    std::string prefix;
    std::string field;
  };
  int mf_n_ = 0;
  std::deque<MfRule> mf_a_;

  // Rules read once for the file: a file reads every rule for every line.
  bool sepflds_, vsl_, emplin_, sepfilrec_, addtxtsep_, addtotxt_cut_, addtotxt_nonrcg_, bibsource_;
  std::unordered_map<std::string, std::string> synonyms_;  // the first entry of each name
  // What the rules say of a file's field name (lower-cased): its field
  // (the thesaurus'), and whether it is imported, skipped or cut.
  struct NameRule {
    std::string field;
    bool imp = false, skip = false, cut = false;
  };
  std::unordered_map<std::string, NameRule> names_;
  // The few fields a rule names, asked for every line: a look along them
  // costs less than hashing the name.
  struct NameSet {
    std::vector<std::string> names;
    void insert(const std::string& n) {
      if (!contains(n)) names.push_back(n);
    }
    bool contains(std::string_view n) const {
      for (const std::string& x : names)
        if (x == n) return true;
      return false;
    }
  };
  NameSet multiline_, lists_, date_fields_;
  std::string listsep_;
  std::vector<st::source_part> source_parts_;
  bool implicit_first_record_;
  // The record began with the export's "#record: ~<reference>" line: each
  // entry's value is every line up to the next name line, as written.
  bool export_shape_ = false;
  std::optional<std::string> export_field_;
  std::vector<std::string> export_lines_;
  // The type and mark the export gave the record.
  std::optional<std::string> export_type_;
  bool export_mark_ = false;
  std::optional<std::string> fldnst_, fldnstn_;
  Counts counts_;
};

}  // namespace velmor::record_db::import_detail
