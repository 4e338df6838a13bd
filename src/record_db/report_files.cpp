// The files that reports and exports write: which may be written, and the
// report command from its file dialog to the finished file.
#include <system_error>

#include "program_state/folders.h"
#include "program_state/record_names.h"
#include "platform_layer/core/text_case.h"
#include "record_db/reports.h"

namespace velmor::record_db {

namespace fs = std::filesystem;

namespace {

fs::path canonical_or_self(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(p, ec);
  return ec ? p : c;
}

}  // namespace

std::optional<fs::path> check_output_file(const st::MainFacts& main, gui::Questions& questions,
                                          const std::string& title, const std::string& chosen) {
  if (chosen.empty()) return std::nullopt;
  // The open database and the files that belong to it are never written over.
  const fs::path target = canonical_or_self(chosen);
  const std::string db = main.first<st::db_name>() ? main.first<st::db_name>()->file : "";
  const std::string base = state::get_db_name0(main);
  for (const std::string& own : {db, db + "-wal", db + "-shm", db + "-journal", base + ".cfg", base + ".tml",
                                 state::add_tmp_path(main, "temp.dba"), state::add_exe_path(main, "pexa.log")}) {
    if (!own.empty() && canonical_or_self(own) == target) {
      questions.error(title, "The " + core::to_lower(title) + " cannot be written over " + chosen +
                                 ", a file of the open record database.");
      return std::nullopt;
    }
  }
  std::error_code ec;
  if (fs::exists(target, ec) && questions.ask(title, "Replace the file " + chosen + "?", {"&Yes", "&No"}) != 0)
    return std::nullopt;
  return target;
}

std::optional<fs::path> ask_report_file(const st::MainFacts& main, gui::Questions& questions) {
  gui::FileRequest req;
  req.title = "Report";
  req.initial_name = "*.txt";
  req.filters = {{"*.txt", "*.txt"}, {"*.doc", "*.doc"}};
  req.caller_confirms_overwrite = true;
  return check_output_file(main, questions, "Report", questions.saveFileName(req));
}

bool write_report(ReportWriter& writer, const fs::path& target, ReportKind kind, Progress progress) {
  RecordStore& store = writer.env().store;
  // The report is written beside the target and put in its place at the
  // end: a cancelled or failed run leaves the file that stood there.
  fs::path part = target;
  part += ".part";
  bool complete = false;
  {
    OpenDb open(store);
    core::FileSink file(part, core::FileSink::Mode::kTruncate);
    core::OutputScope to_file(writer.env().output, file);
    try {
      complete = writer.rep_g(kind, progress);
    } catch (...) {
      std::error_code ec;
      fs::remove(part, ec);
      throw;
    }
  }
  std::error_code ec;
  if (!complete) {
    fs::remove(part, ec);
    return false;
  }
  fs::rename(part, target, ec);
  if (ec) {
    fs::remove(part, ec);
    throw core::RuntimeError(kRecordDbError, "The report could not be written to " + target.string() + ".");
  }
  return true;
}

}  // namespace velmor::record_db
