// The report layouts of the marked records: With text, Without text, Table
// format and Bibliographic references (Export ASCII is the export format).
#include <cstdint>
#include <vector>

#include "program_state/record_names.h"
#include "program_state/report_counter.h"
#include "record_db/reports.h"

namespace velmor::record_db {

namespace {

// The Table headings that are not the field's own name.
std::string heading_of(std::string_view field) {
  if (field == "address") return "Address";
  if (field == "organization") return "Organization";
  if (field == "keywords") return "Keywords";
  if (field == "date") return "Date";
  return std::string(field);
}

// The number of characters of a UTF-8 text (continuation bytes not counted).
std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// `s` right-aligned in `width` characters; a longer text whole.
std::string right_aligned(std::string_view s, std::size_t width) {
  const std::size_t n = char_count(s);
  return (n < width ? std::string(width - n, ' ') : std::string()) + std::string(s);
}

// Appends the text of a Table cell to `out`: an inner quote doubled, tabs
// and line ends blanks.
void append_cell_text(std::string& out, std::string_view s) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c != '"' && c != '\t' && c != '\n' && c != '\r') continue;
    out.append(s.substr(start, i - start));
    out += c == '"' ? std::string_view("\"\"") : std::string_view(" ");
    start = i + 1;
  }
  out.append(s.substr(start));
}

// A Table cell: quoted.
std::string quoted_cell(std::string_view s) {
  std::string out = "\"";
  append_cell_text(out, s);
  return out + "\"";
}

bool is_date_part(std::string_view f) { return f == "year" || f == "month" || f == "day"; }

// The Table's columns: the report fields in repfield order, each once; with
// "date" among them, year, month and day form its one column.
std::vector<std::string> table_columns(const st::DbConfig& cfg) {
  const bool date_col = cfg.contains<st::repfield>([](const st::repfield& r) { return r.field == "date"; });
  std::vector<std::string> cols;
  cfg.for_each<st::repfield>([&](const st::repfield& r) {
    if (date_col && is_date_part(r.field)) return false;
    for (const std::string& c : cols)
      if (c == r.field) return false;
    cols.push_back(r.field);
    return false;
  });
  return cols;
}

std::string counter_text(const st::MainFacts& main) {
  return std::to_string(static_cast<std::int64_t>(state::get_counter(main)));
}

}  // namespace

std::size_t ReportWriter::marked_count() {
  auto sorting = env_.store.get_bt_sel("bib", "sorting");
  return sorting ? env_.store.bib().tree_stats(*sorting).keys : 0;
}

bool ReportWriter::any_marked() {
  OpenDb open(env_.store);
  return marked_count() > 0;
}

bool ReportWriter::rep_g(ReportKind kind, Progress progress) {
  state::set_w_mode(env_.main, "report");
  auto sorting = env_.store.get_bt_sel("bib", "sorting");
  if (!sorting) return true;
  const std::size_t total = marked_count();
  std::size_t done = 0;
  state::init_counter(env_.main);
  bool cancelled = false;
  // Marks are mostly in the order of the records' references: one reader
  // steps from each marked record to the next.
  extdb::RefReader reader = env_.store.bib().ref_reader();
  env_.store.bt_keys(*sorting, [&](const extdb::KeyRef& k) {
    // The marked records as they stand, also while a browse stands on a
    // record it deleted.
    env_.store.read_marked(k.ref, reader);
    if (kind == ReportKind::export_ascii) {
      export_rec(k.ref);
    } else {
      if (kind == ReportKind::table && done == 0) {
        columns_ = table_columns(env_.cfg);
        write_table_heading();
      }
      state::upd_counter(env_.main, 1.0);
      rep_rec(kind, done == 0);
    }
    ++done;
    cancelled = !progress(done, total);
    return cancelled;
  });
  return !cancelled;
}

void ReportWriter::rep_rec(ReportKind kind, bool first) {
  std::vector<Field> values;
  auto first_value = [&](std::string_view name) -> std::string {
    for (const Field& f : values)
      if (f.name == name) return f.value;
    return {};
  };
  if (kind != ReportKind::table) values = env_.store.get_value();
  switch (kind) {
    case ReportKind::with_text:
    case ReportKind::without_text: {
      // The record is made whole and written at once.
      row_.clear();
      if (!first) {
        if (auto sep = env_.cfg.first<st::rep_recsep_val>()) row_ += sep->text;
        row_ += '\n';
      }
      if (auto head = env_.cfg.first<st::rep_rechead_val>())
        row_ += head->before + counter_text(env_.main) + head->after;
      auto name_sep = env_.cfg.first<st::rep_fldnamsep_val>();
      const bool field_rules = env_.cfg.contains<st::repfld1>() || env_.cfg.contains<st::repfld2>();
      for (const Field& f : values) {
        const bool nofldname = field_rules && env_.cfg.contains<st::repfld1>([&](const st::repfld1& r) {
          return r.option == "nofldname" && r.field == f.name;
        });
        if (!nofldname) {
          row_ += f.name;
          row_ += name_sep ? std::string_view(name_sep->text) : std::string_view(": ");
        }
        row_ += f.value;
        auto sep = field_rules ? env_.cfg.first<st::repfld2>([&](const st::repfld2& r) {
          return r.option == "fldsep" && r.field == f.name;
        })
                               : std::nullopt;
        if (sep)
          row_ += sep->value;
        else
          row_ += '\n';
      }
      if (kind == ReportKind::with_text) {
        row_ += "Text:\n";
        row_ += env_.store.current.get_txt(false);
        row_ += '\n';
      }
      write(row_);
      return;
    }
    case ReportKind::table:
      write_table_row();
      return;
    case ReportKind::biblio:
      // A missing piece is written empty: every record keeps its own line.
      write(counter_text(env_.main) + ". " + first_value("authors") + "  " + first_value("title") + " //" +
            first_value("source1") + " " + first_value("source2") + "\n");
      return;
    case ReportKind::export_ascii:
      return;
  }
}

void ReportWriter::write_table_heading() {
  env_.main.replace(st::header_flag{});
  std::string row;
  for (const std::string& c : columns_) {
    if (!row.empty()) row += '\t';
    row += quoted_cell(heading_of(c));
  }
  if (!row.empty()) write(row + "\n");
}

void ReportWriter::write_table_row() {
  // Every row has a cell for every column, an empty one for a missing value,
  // so that rows and headings line up; a field given twice fills one cell.
  const CurrentRecord& rec = env_.store.current;
  auto joined = [&](std::string_view field) -> std::optional<std::string> {
    std::optional<std::string> v;
    for (const Field& f : rec.values)
      if (f.name == field) v = v ? *v + "; " + f.value : f.value;
    return v;
  };
  row_.clear();
  bool first = true;
  for (const std::string& c : columns_) {
    if (!first) row_ += '\t';
    first = false;
    if (c == "date") {
      auto y = joined("year"), m = joined("month"), d = joined("day");
      if (y || m || d) {
        row_ += right_aligned(y.value_or(""), 4) + " " + right_aligned(m.value_or(""), 2) + " " +
                right_aligned(d.value_or(""), 2);
        continue;
      }
    }
    bool open = false;
    for (const Field& f : rec.values) {
      if (f.name != c) continue;
      row_ += open ? "; " : "\"";
      open = true;
      append_cell_text(row_, f.value);
    }
    if (open) row_ += '"';
  }
  row_ += '\n';
  write(row_);
}

}  // namespace velmor::record_db
