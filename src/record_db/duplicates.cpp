// The duplicate check before a record is stored, and its log "pexa.log".
#include "program_state/text_utils.h"
#include "record_db/record_db.h"

namespace velmor::record_db {

// Starts the log empty, dropping what an earlier run left in the file.
void RecordStore::open_log(const std::filesystem::path& path) {
  log_ = std::make_unique<core::FileSink>(path, core::FileSink::Mode::kTruncate);
}

void RecordStore::close_log() { log_.reset(); }

void RecordStore::write_log(const std::string& line) {
  if (!log_) return;
  // While the scope lives, env_.output writes to the log.
  core::OutputScope scope(env_.output, *log_);
  env_.output.write(line + "\n");
}

void RecordStore::out_log(const std::string& message) {
  if (log_all_duplicates_ || env_.cfg.contains<st::imp_out_log_flag>()) write_log(message);
}

// True means that the record may be stored. Without the option, an ident field or an open tree for
// that field there is nothing to compare with, and it passes.
bool RecordStore::chk_double() {
  if (!env_.cfg.contains<st::imp_chk_double_flag>()) return true;
  auto ident = env_.cfg.first<st::ident>();
  if (!ident) return true;
  const std::string& field = ident->field;
  auto tree = get_bt_sel("bib", field);
  if (!tree) return true;
  const std::string key = state::cut_lin(200, current.get_val(field));
  if (!bib().key_search(*tree, key)) return true;
  const std::string message = "This " + field + " already exists: " + key;
  out_log(message);
  // The answer is the index of the button, so 0 is "Skip": with the nonstop option duplicates are
  // left out without a question.
  const int answer = env_.cfg.contains<st::imp_nonstop_flag>()
                         ? 0
                         : env_.questions().ask("Doubles", message, {"Skip", "Add", "Break"});
  switch (answer) {
    case 0:
      out_log("Skip.");
      return false;
    case 1:
      out_log("Add.");
      return true;
    case 2:
      out_log("Break.");
      // Break leaves by exception, which ends more than this one record.
      throw core::RuntimeError::break_error();
    default:
      return true;
  }
}

}  // namespace velmor::record_db
