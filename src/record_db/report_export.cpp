// The record export format: one record as "#record:", a "#name:" entry per
// field and the "#text:" block, as the import reads it back.
#include <algorithm>
#include <vector>

#include "program_state/record_names.h"
#include "record_db/import.h"
#include "record_db/reports.h"

namespace velmor::record_db {

void ReportWriter::write(std::string_view text) {
  // Report and export files are text files with CR LF line ends.
  std::size_t start = 0;
  for (std::size_t i; (i = text.find('\n', start)) != std::string_view::npos; start = i + 1) {
    env_.output.write(text.substr(start, i - start));
    env_.output.write("\r\n");
  }
  if (start < text.size()) env_.output.write(text.substr(start));
}

void ReportWriter::write_lines(std::string_view text) {
  // A value line that began with "#" would read back as a field name.
  std::string out;
  out.reserve(text.size() + 2);
  bool line_start = true;
  for (char c : text) {
    if (line_start && (c == '#' || c == '\\')) out += '\\';
    out += c;
    line_start = c == '\n';
  }
  write(out);
}

std::string ReportWriter::converted(std::string_view value) const {
  // The pairs of "conv.dic" are characters of any alphabet: the value is
  // converted a UTF-8 character at a time, each by the first pair for it.
  std::string out;
  for (std::size_t i = 0; i < value.size();) {
    std::size_t n = 1;
    while (i + n < value.size() && (static_cast<unsigned char>(value[i + n]) & 0xC0) == 0x80) ++n;
    const std::string_view c = value.substr(i, n);
    auto pair = env_.conv.first<st::wd>([&](const st::wd& w) { return w.from.text == c; });
    out += pair ? std::string_view(pair->to.text) : c;
    i += n;
  }
  return out;
}

void ReportWriter::export_rec(Ref ref) {
  const bool exporting = state::chk_mode(env_.main, "export");
  if (exporting && env_.main.contains<st::end_flag>()) return;
  const bool report = state::chk_mode(env_.main, "report");
  write("#record: " + extdb::ref_to_text(ref) + "\n");
  if (exporting) {
    // The record's type and mark, on lines that no field name begins: the
    // import reads them back; a reader that does not know them finds no
    // field open there and drops them.
    std::string type = env_.store.current.get_type();
    std::replace(type.begin(), type.end(), '\n', ' ');
    write(std::string(kExportTypeLine) + type + "\n");
    write(std::string(kExportMarkLine) + (env_.store.current.mark == "1" ? "1" : "0") + "\n");
  }

  struct Entry {
    std::string name;  // the export name
    std::string value;
  };
  const bool convert = exporting && env_.cfg.contains<st::exp_conv>();
  std::vector<Entry> entries;
  for (Field& f : env_.store.get_value())
    entries.push_back({get_field_name(env_.thesaurus, f.name), convert ? converted(f.value) : std::move(f.value)});

  const bool bib_source = env_.cfg.contains<st::prop_type>(
      [](const st::prop_type& p) { return p.field == "source" && p.type == "bib source"; });
  // Under "bib source" the two parts are written together as one entry,
  // each source1 with the first source2 not yet written, whatever stands
  // between them; a source2 without a source1 still gets its "#source:".
  std::vector<bool> done(entries.size(), false);
  auto take_source2 = [&]() -> std::string {
    for (std::size_t j = 0; j < entries.size(); ++j)
      if (!done[j] && entries[j].name == "source2") {
        done[j] = true;
        return entries[j].value;
      }
    return {};
  };
  auto write_source = [&](const std::string& first, const std::string& second) {
    write("#source:\n");
    write_lines(first);
    if (!second.empty()) {
      write("|");
      write_lines(second);
    }
    write("\n\n");
  };

  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (done[i]) continue;
    done[i] = true;
    const Entry& e = entries[i];
    if (bib_source && e.name == "source1") {
      write_source(e.value, take_source2());
      continue;
    }
    if (bib_source && e.name == "source2") {
      if (!e.value.empty()) write_source("", e.value);
      continue;
    }
    if (e.value.empty()) continue;
    if (report) {
      const bool nofldname = env_.cfg.contains<st::repfld1>(
          [&](const st::repfld1& r) { return r.option == "nofldname" && r.field == e.name; });
      if (!nofldname) write("#" + e.name + ":\n");
      write_lines(e.value);
      auto sep = env_.cfg.first<st::repfld2>(
          [&](const st::repfld2& r) { return r.option == "fldsep" && r.field == e.name; });
      write(sep ? sep->value : "\n");
      continue;
    }
    write("#" + e.name + ":\n");
    write_lines(e.value);
    write("\n");
  }

  write("#text:\n");
  write_lines(env_.store.current.get_txt(state::chk_mode(env_.main, "search")));
  write("\n");
}

}  // namespace velmor::record_db
