// Imported values: trimming, the date layout and its format text, the source
// line's two parts, the thesaurus lookups and the import's file mask.
#include <algorithm>
#include <cctype>

#include "program_state/record_names.h"
#include "program_state/text_utils.h"
#include "record_db/import_run.h"

namespace velmor::record_db {

// The mask is chosen by the inp_format fact alone: exactly "html" gives "*.htm", while another
// format or no fact at all gives "*.txt".
std::string make_imp_mask(const st::DbConfig& cfg) {
  const bool html = cfg.contains<st::inp_format>([](const st::inp_format& f) { return f.format == "html"; });
  return html ? "*.htm" : "*.txt";
}

// The mask decides both the initial name and the order of the filters: HTML stands first for an
// HTML import, otherwise after the RIS and EndNote filters. Both tests compare with the literal
// "*.htm", so a change of that text in make_imp_mask has to be made here too, or the order is
// lost.
gui::FileRequest make_imp_request(const st::DbConfig& cfg) {
  gui::FileRequest req;
  req.initial_name = make_imp_mask(cfg);
  const gui::FileFilter html{"HTML files", "*.htm;*.html"};
  if (req.initial_name == "*.htm") req.filters.push_back(html);
  req.filters.push_back({"Text files", "*.txt"});
  req.filters.push_back({"RIS files", "*.ris"});
  req.filters.push_back({"EndNote files", "*.enw"});
  if (req.initial_name != "*.htm") req.filters.push_back(html);
  req.filters.push_back({"All files", "*.*"});
  return req;
}

facts::ConsultResult read_field_syn(const st::MainFacts& main, st::FieldSynonyms& syn) {
  return syn.consult(state::get_pnthr_name(main));
}

// Maps a shown name to its field; get_field_name goes the other way over the same facts. A name
// without a synonym comes back unchanged, so callers need no case for it.
std::string get_field_syn(const st::FieldSynonyms& syn, std::string_view name) {
  auto f = syn.first<st::field_syn>([&](const st::field_syn& s) { return s.field_name == name; });
  return f ? f->field : std::string(name);
}

std::string get_field_name(const st::FieldSynonyms& syn, std::string_view field) {
  auto f = syn.first<st::field_syn>([&](const st::field_syn& s) { return s.field == field; });
  return f ? f->field_name : std::string(field);
}

// Only the first bar splits: "a|b|c" gives "a" and "b|c". A line without a bar gives an empty
// second part, the same result as a bar at its very end.
std::pair<std::string, std::string> parse_source(std::string_view line) {
  const std::size_t bar = line.find('|');
  if (bar == std::string_view::npos) return {std::string(line), ""};
  return {std::string(line.substr(0, bar)), std::string(line.substr(bar + 1))};
}

namespace import_detail {

std::string trim_value(std::string_view text) {
  // The blanks skipspaces skips, cut off in place: one copy is made.
  std::size_t first = 0;
  while (first < text.size() && (text[first] == ' ' || text[first] == '\t' || text[first] == '\n')) ++first;
  return state::cutspaces(text.substr(first));
}

// Lays the parts out in order, one for each "%" item: "%-5.2s" with the part "2024" cuts it to
// "20" and pads it on the right to five characters. The parts are text, so "s" and "d" act alike
// and the padding is blanks, also for a width written "02". Too few or too many parts for the
// format give nullopt.
std::optional<std::string> format_parts(std::string_view format, const std::vector<std::string>& parts) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size();) {
    if (format[i] != '%') {
      out += format[i++];
      continue;
    }
    ++i;
    bool left = false;
    if (i < format.size() && format[i] == '-') left = true, ++i;
    // Reads digits at i and moves i past them; nullopt means there were none. The value is held at
    // 1000 while the remaining digits are still consumed, so a long number can neither overflow
    // nor ask for huge padding.
    auto number = [&]() -> std::optional<std::size_t> {
      if (i >= format.size() || !std::isdigit(static_cast<unsigned char>(format[i]))) return std::nullopt;
      std::size_t n = 0;
      while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
        n = std::min<std::size_t>(n * 10 + static_cast<std::size_t>(format[i++] - '0'), 1000);
      return n;
    };
    const std::optional<std::size_t> width = number();
    std::optional<std::size_t> precision;
    if (i < format.size() && format[i] == '.') {
      ++i;
      // A point without digits counts as precision 0, which empties the piece.
      precision = number().value_or(0);
    }
    if (i < format.size() && (format[i] == 's' || format[i] == 'd')) ++i;
    if (next >= parts.size()) return std::nullopt;
    std::string piece = parts[next++];
    // The cut comes before the padding, so the width applies to the shortened piece.
    if (precision && piece.size() > *precision) piece.resize(*precision);
    if (width && piece.size() < *width) {
      const std::string pad(*width - piece.size(), ' ');
      piece = left ? piece + pad : pad + piece;
    }
    out += piece;
  }
  if (next != parts.size()) return std::nullopt;
  return out;
}

std::string conv_value(const st::DbConfig& cfg, std::string_view field, std::string_view value,
                       std::string* warning) {
  const bool date = cfg.contains<st::conversion>(
      [&](const st::conversion& c) { return c.from == field && c.to == "date"; });
  if (!date) return std::string(value);
  const std::optional<st::conv_date_par> par = cfg.first<st::conv_date_par>();
  // An empty value stays empty: there is no date to lay out.
  if (!par || value.empty()) return std::string(value);
  // The layout is checked and cut against v, not against the value as given; the fallbacks below
  // return the untouched value.
  const std::string v = state::endspaces(par->p1, value);
  std::vector<std::string> parts;
  for (auto [pos, len] : {std::pair{par->p2, par->p3}, {par->p4, par->p5}, {par->p6, par->p7}}) {
    // Positions count from 1: start 7 with length 4 needs ten characters and takes offsets 6 to 9.
    // The test for a start below 1 comes first, so that pos - 1 is a usable offset.
    if (pos < 1 || pos - 1 + len > v.size()) {
      if (warning) *warning = "the date \"" + std::string(value) + "\" of field " + std::string(field) +
                              " does not fit the date layout; kept as it is";
      return std::string(value);
    }
    parts.push_back(v.substr(pos - 1, len));
  }
  std::optional<std::string> out = format_parts(par->text, parts);
  if (!out) {
    if (warning) *warning = "the date format \"" + par->text + "\" does not take three parts; the date of field " +
                            std::string(field) + " is kept as it is";
    return std::string(value);
  }
  return *out;
}

}  // namespace import_detail
}  // namespace velmor::record_db
