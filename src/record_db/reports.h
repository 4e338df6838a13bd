// Reports of the marked records and the record export format: the export
// writer, the five report layouts, the report command with its file and
// progress, and the import and report settings of a record database.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform_layer/core/function_ref.h"
#include "platform_layer/gui/gui.h"
#include "platform_layer/gui/questions.h"
#include "program_state/fact_stores.h"
#include "record_db/record_db.h"

namespace velmor::record_db {

// The layouts of Report > Generate report, numbered as its menu entries.
enum class ReportKind { export_ascii = 1, with_text = 2, without_text = 3, table = 4, biblio = 5 };

// Told after each record written, with the count written and the count to
// write; returns false to cancel the run.
using Progress = FunctionRef<bool(std::size_t done, std::size_t total)>;

// Writes records to the current output of the router. Every line feed it
// writes, those inside values and texts included, goes out as CR LF.
class ReportWriter {
 public:
  struct Env {
    RecordStore& store;
    st::MainFacts& main;
    const st::DbConfig& cfg;
    // The field-name thesaurus: a field's export name is its first synonym.
    const st::FieldSynonyms& thesaurus;
    // The character pairs of the export conversion (exp_conv).
    const st::CharPairs& conv;
    core::OutputRouter& output;
  };

  explicit ReportWriter(Env env) : env_(env) {}
  const Env& env() const { return env_; }

  // Writes the record in the store's current record, stored at `ref`, in
  // the record export format: "#record: ~REF" (in w_mode "export" followed
  // by the lines "~type: " with the type and "~mark: " with "1" or "0"),
  // a "#name:" line and the value
  // for each non-empty field (every field in w_mode "export", the report
  // fields with their report rules otherwise), the "bib source" pair as one
  // "#source:" entry "source1|source2", and the "#text:" block. A value or
  // text line that begins with "#" or "\" is written with a "\" before it,
  // so that no line of a value reads back as a field name. Writes nothing
  // in w_mode "export" once end_flag is set.
  void export_rec(Ref ref);

  // Writes the report of `kind` over the marked records, in mark order, to
  // the current output; sets w_mode to "report". REQUIRES: the record
  // database is open. False when `progress` cancelled the run; what was
  // written so far stays written.
  bool rep_g(ReportKind kind, Progress progress);

  // The number of marked records. REQUIRES: the record database is open.
  std::size_t marked_count();
  // The record database holds a marked record; opens it for the look.
  bool any_marked();

 private:
  void write(std::string_view text);
  void write_lines(std::string_view text);  // "#" and "\" escaped at line starts
  void rep_rec(ReportKind kind, bool first);
  std::string converted(std::string_view value) const;
  void write_table_heading();
  void write_table_row();

  Env env_;
  // The Table's columns, fixed for the whole report, and the row being made.
  std::vector<std::string> columns_;
  std::string row_;
};

// The report command's file: asks in a save dialog titled "Report" and
// checks the answer with check_output_file, which alone asks before an
// existing file is replaced. nullopt when none may be written.
std::optional<std::filesystem::path> ask_report_file(const st::MainFacts& main, gui::Questions& questions);

// Writes the report of `kind` to `target`: opens the record database for
// the run (counted: a record dialog that holds it keeps it), writes to a
// new file beside the target and puts it in place only when the run ends,
// so that a cancelled or failed run leaves an existing file as it was.
// False when `progress` cancelled it; throws when the file cannot be
// written or the database cannot be opened.
bool write_report(ReportWriter& writer, const std::filesystem::path& target, ReportKind kind, Progress progress);

// The text of a file chosen as output for "Report" or "Export" when it may
// be written: "" and the empty path are refused quietly, a file of the
// open record database (the database, its log files, "<database>.cfg",
// ".tml" and the scratch database) with an error message, an existing file
// unless the user confirms its replacement.
std::optional<std::filesystem::path> check_output_file(const st::MainFacts& main, gui::Questions& questions,
                                                       const std::string& title, const std::string& chosen);

// ---- Import and report settings ("SettImp", "SettRep"). ----

// The dialogs' fields, keyed by control id ("10030"; check boxes "1" or
// "0"), with the proposals of absent options. SettRep also chooses the
// report fields: kReportFields holds the repfield names in their order and
// kOfferedFields the names the dialog lists, those first, then the fields
// of the database `db_fields` (one name a line).
inline constexpr const char* kReportFields = "repfield";
inline constexpr const char* kOfferedFields = "fields";
gui::Fields settimp_fields(const st::DbConfig& cfg);
gui::Fields settrep_fields(const st::DbConfig& cfg, const std::vector<std::string>& db_fields = {});
// Stores the options the fields show (every fact of each kind replaced;
// the report fields when the fields hold kReportFields).
void settimp_update(st::DbConfig& cfg, const gui::Fields& fields);
void settrep_update(st::DbConfig& cfg, const gui::Fields& fields);

// Settings > Import and Settings > Report: the modal dialog through the
// questions' custom dialog "settimp" / "settrep"; OK stores the options and
// calls `save_cfg`; Cancel changes nothing. True on OK.
bool dlg_settimp(gui::Questions& questions, st::DbConfig& cfg, FunctionRef<void()> save_cfg);
bool dlg_settrep(gui::Questions& questions, st::DbConfig& cfg, const std::vector<std::string>& db_fields,
                 FunctionRef<void()> save_cfg);

// The Qt dialogs behind the custom questions "settimp" and "settrep", for
// the GUI's question registry: shows the dialog modal over the main window
// with the request's fields, its controls laid out and the dialog sized by
// their contents, and gives the fields shown at OK, nullopt on Cancel or
// close.
std::optional<gui::Fields> run_settings_dialog(gui::Gui& gui, const gui::CustomRequest& request);

}  // namespace velmor::record_db
