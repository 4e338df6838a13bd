// Consult and save of facts files: line by line reading with error
// collection, and the save's file writing.
#include "platform_layer/core/text_file.h"
#include "platform_layer/facts/fact_store.h"
#include "platform_layer/facts/term_text.h"

namespace velmor::facts {

// Reads facts text a line at a time, hands each term to the caller's function and gathers failures
// in a result instead of stopping at the first. consult_file loads the text and leaves the line
// loop to consult_text. The detail functions go the other way, appending one line per term and
// writing the finished text to a path.
std::string ConsultError::message() const {
  std::string out = file;
  if (line > 0) out += ", line " + std::to_string(line);
  if (column > 0) out += ", column " + std::to_string(column);
  out += ": ";
  out += what;
  return out;
}

ConsultResult consult_text(std::string_view text, std::string_view file,
                           FunctionRef<void(const Term&)> add) {
  ConsultResult result;
  int line_no = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a final line end, `end` is npos: substr took all that was left and this empties
    // `text`. "a\nb" gives "a", then "b".
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_no;
    // Blank lines are skipped only after being counted, so line_no still matches the file.
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    try {
      // `add` runs inside the try, so a ConversionError it throws is recorded against this line
      // and the line is not counted as read.
      add(read_term(line));
      ++result.facts_read;
    } catch (const TermSyntaxError& e) {
      // The reader saw a single line, so its own line() is 1 here; line_no gives the place in the
      // file.
      result.errors.push_back({std::string(file), line_no, e.column(), e.what()});
    } catch (const ConversionError& e) {
      result.errors.push_back({std::string(file), line_no, 0, e.what()});
    }
  }
  return result;
}

ConsultResult consult_file(const std::filesystem::path& path, FunctionRef<void(const Term&)> add) {
  std::optional<std::string> text;
  try {
    text = core::read_text_file(path);
  } catch (const core::FileError& e) {
    ConsultResult result;
    // Line and column 0 make message() leave both out: the path, then the reason.
    result.errors.push_back({path.string(), 0, 0, e.what()});
    return result;
  }
  if (!text) {
    ConsultResult result;
    result.missing = true;
    return result;
  }
  return consult_text(*text, path.string(), add);
}

namespace detail {

void append_fact_line(const Term& t, std::string& out) {
  // The writer escapes line ends in texts and characters, which keeps a term on the one line
  // consult_text expects.
  write_term(t, out);
  out += '\n';
}

void save_facts_file(const std::filesystem::path& path, const std::string& text) {
  core::write_file_atomic(path, text);
}

}  // namespace detail

}  // namespace velmor::facts
