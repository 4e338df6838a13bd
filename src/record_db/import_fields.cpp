// What one line of an import file is: part of the description text, a field
// name (with perhaps its value on the same line), a record boundary, or a
// value line of the current field, of the next footer field or of no field.
#include <algorithm>

#include "program_state/record_names.h"
#include "program_state/text_utils.h"
#include "record_db/import_run.h"
#include "record_db/template_match.h"

namespace velmor::record_db::import_detail {

namespace {

// The byte length of the UTF-8 character that starts `text` (1 for a stray
// continuation byte, so that a line is always cut somewhere).
std::size_t first_char_len(std::string_view text) {
  if (text.empty()) return 0;
  const unsigned char c = static_cast<unsigned char>(text[0]);
  std::size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return std::min(n, text.size());
}

// The names every line is compared with, as views: a view is compared by
// its length first.
constexpr std::string_view kRecord = "record", kText = "text", kSource = "source";

bool letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80; }
bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The first token of `text` and the text after it: a run of letters,
// digits and "_" that begins with a letter (every non-ASCII character is a
// letter), a number, or one other character. nullopt when only blanks and
// line-break characters are left.
std::optional<std::pair<std::string_view, std::string_view>> first_token(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::string_view(" \t\n\v\f\r\x1A").find(text[i]) != std::string_view::npos) ++i;
  if (i == text.size()) return std::nullopt;
  const std::size_t start = i;
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  if (letter(at(i))) {
    while (i < text.size() && (letter(at(i)) || digit(at(i)) || text[i] == '_')) ++i;
  } else if (digit(at(i))) {
    while (i < text.size() && digit(at(i))) ++i;
    if (i + 1 < text.size() && text[i] == '.' && digit(at(i + 1))) {
      ++i;
      while (i < text.size() && digit(at(i))) ++i;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
      std::size_t k = i + 1;
      if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
      if (k < text.size() && digit(at(k))) {
        i = k;
        while (i < text.size() && digit(at(i))) ++i;
      }
    }
  } else {
    i += first_char_len(text.substr(i));
  }
  return std::pair{text.substr(start, i - start), text.substr(i)};
}

// What follows a name token, from the character that separates the value:
// blanks and a "-" before the value as tagged lines write them ("TI  - x",
// RIS and MEDLINE), else the character right after the token.
std::string_view tag_separator(std::string_view after) {
  std::size_t dash = 0;
  while (dash < after.size() && (after[dash] == ' ' || after[dash] == '\t')) ++dash;
  if (dash == 0 || dash == after.size() || after[dash] != '-') return after;
  if (dash + 1 < after.size() && after[dash + 1] != ' ') return after;
  return after.substr(dash);
}

}  // namespace

void FileImport::analn1(const std::string& line) {
  if (export_shape_ && export_line(line)) return;
  if (auto plain = unescaped(line)) {
    // An escaped line is a value line, never a field name.
    if (has_flag("text") && chk_txt_end(*plain)) return;
    if (sepfilrec_ && has_flag("text")) return add_to_text(*plain);
    return analn(*plain);
  }
  if (has_flag("text") && chk_txt_end(line)) return;
  if (sepfilrec_ && has_flag("text")) return add_to_text(line);
  if (line.empty() && emplin_ && select_field(state::upper_lower_r(syn("")), "")) return;
  if (fldnst_ && fldnst_->empty()) {
    if (analn2(line, line)) return;
  } else if (!line.empty()) {
    const std::size_t n = first_char_len(line);
    if (chk_fldname(std::string_view(line).substr(0, n)) && analn2(std::string_view(line).substr(n), line)) return;
  }
  if (auto tag = tag_of(line)) {
    // A tag that no rule names ends the field open before it, a multi-line
    // one too: its line never joins the authors.
    field_flag_.clear();
    if (unnamed_tags_.insert(*tag).second)
      note("the tag \"" + *tag + "\" names no field of the import settings; its lines are left out");
  }
  analn(line);
}

std::optional<std::string> FileImport::tag_of(const std::string& line) const {
  std::string_view rest = line;
  if (fldnst_ && !fldnst_->empty()) {
    const std::size_t n = first_char_len(rest);
    if (!chk_fldname(rest.substr(0, n))) return std::nullopt;
    rest.remove_prefix(n);
  } else if (!fldnst_) {
    return std::nullopt;
  }
  const auto token = first_token(rest);
  if (!token) return std::nullopt;
  // Where every line may name a field, only the tagged shape "TAG  - " does.
  if (fldnst_->empty() && (token->first.data() != rest.data() || tag_separator(token->second) == token->second))
    return std::nullopt;
  return state::upper_lower_r(token->first);
}

std::optional<std::string> FileImport::unescaped(const std::string& line) const {
  // The export writes "\" before a line that begins with the start of a
  // field name or with "\".
  if (!fldnst_ || fldnst_->empty() || line.size() < 2 || line[0] != '\\') return std::nullopt;
  const std::string_view rest = std::string_view(line).substr(1);
  if (rest[0] != '\\' && !rest.starts_with(*fldnst_)) return std::nullopt;
  return std::string(rest);
}

namespace {

// "#record: ~1F": the record line of the export, with the record's reference.
bool export_record_line(std::string_view line, const std::optional<std::string>& start) {
  if (!start || start->empty() || !line.starts_with(*start)) return false;
  line.remove_prefix(start->size());
  constexpr std::string_view head = "record: ~";
  if (!line.starts_with(head) || line.size() == head.size()) return false;
  return line.substr(head.size()).find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

}  // namespace

bool FileImport::export_line(const std::string& line) {
  if (!export_field_) {
    // Before the first entry: the record's type and mark.
    if (line.starts_with(kExportTypeLine)) {
      export_type_ = line.substr(kExportTypeLine.size());
      return true;
    }
    if (line.starts_with(kExportMarkLine)) {
      export_mark_ = line.substr(kExportMarkLine.size()) == "1";
      return true;
    }
    return false;
  }
  if (auto plain = unescaped(line)) {
    export_lines_.push_back(std::move(*plain));
    return true;
  }
  // Every other line that begins a field name is one: the export escapes
  // such lines inside values.
  if (!line.empty() && line.starts_with(*fldnst_)) return false;
  export_lines_.push_back(line);
  return true;
}

void FileImport::end_export_entry() {
  if (!export_field_) return;
  const std::string field = std::move(*export_field_);
  export_field_.reset();
  std::vector<std::string> lines = std::move(export_lines_);
  export_lines_.clear();
  if (field.empty()) return;  // a skipped or cut field
  // The source and text entries end with an empty line of their own (the
  // source's also when the file is read without the "bib source" rule).
  const bool source = bibsource_ && field == "source";
  if ((field == "text" || field == "source") && !lines.empty() && lines.back().empty()) lines.pop_back();
  if (field == "text") {
    for (const std::string& l : lines) add_to_text(l);
    return;
  }
  std::string value;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) value += '\n';
    value += lines[i];
  }
  if (source) {
    std::erase_if(rec_.values, [](const Field& v) { return v.name == "source1" || v.name == "source2"; });
    auto [first, second] = parse_source(value);
    rec_.values.push_back({syn("source1"), std::move(first)});
    rec_.values.push_back({syn("source2"), std::move(second)});
    return;
  }
  // Written as it was exported: neither trimmed nor converted again.
  rec_.values.push_back({field, std::move(value)});
}

bool FileImport::chk_fldname(std::string_view c) const {
  if (fldnstn_ && c == *fldnstn_) return false;
  return fldnst_ && c == *fldnst_;
}

bool FileImport::analn2(std::string_view rest, const std::string& line) {
  const std::size_t colon = rest.find(':');
  if (colon != std::string_view::npos) {
    // The name is trimmed: "Title : x" names the field "title".
    const std::string name = state::upper_lower_r(trim_value(rest.substr(0, colon)));
    if (select_field(name, line)) {
      check_vsl(rest.substr(colon));
      return true;
    }
  }
  const auto token = first_token(rest);
  if (!token) return false;
  // Lower-cased as upper_lower_r does, an ASCII name without its table.
  std::string name;
  lower_into(name, token->first);
  if (!select_field(name, line)) return false;
  check_vsl(tag_separator(token->second));
  return true;
}

bool FileImport::select_field(const std::string& name, const std::string& line) {
  const auto known = names_.find(name);
  const NameRule* rule = known == names_.end() ? nullptr : &known->second;
  const std::string& field = rule ? rule->field : name;
  if (name != kRecord && field == kRecord) return select_field("record", "");
  if (name == kRecord) {
    end_export_entry();
    if (first_flag_) {
      first_flag_ = false;  // what came before the first boundary is dropped
    } else if (!(implicit_start_ && unchanged_since_start())) {
      store_record();
    }
    implicit_start_ = false;
    start_record();
    export_shape_ = export_record_line(line, fldnst_);
    return true;
  }
  const bool cut = rule && rule->cut, skip = rule && rule->skip;
  if (export_shape_) {
    end_export_entry();
    export_field_ = cut || skip ? std::string() : field;
    return true;
  }
  if (cut) {
    field_flag_.clear();
    cut_flag_ = true;
    return true;
  }
  if (skip) {
    field_flag_.clear();
    return true;
  }
  if (sepflds_) {
    chk_ml_fld();
    if (!rule || !rule->imp) return false;
  } else {
    field_flag_.clear();
  }
  field_flag_.push_back(field);
  // chk_txt_fld: the line that opens the text may itself be its first line.
  if (field_flag_.back() == kText && addtxtsep_) add_to_text(line);
  return true;
}

void FileImport::chk_ml_fld() {
  if (std::none_of(field_flag_.begin(), field_flag_.end(), [&](const std::string& f) { return is_multiline(f); }))
    field_flag_.clear();
}

bool FileImport::chk_txt_end(const std::string& line) {
  if (!emplin_) return false;
  if (line.empty()) {
    const std::string field = syn("");
    if (field == "record" || field == "endrec") return false;
  }
  analn(line);
  return true;
}

void FileImport::check_vsl(std::string_view after) {
  if (cut_flag_ || !vsl_ || after.empty()) return;
  // The value belongs to the field the line named, the last flag set (under
  // "Separate fields" an open multi-line field stands before it).
  const auto f = std::find_if(field_flag_.rbegin(), field_flag_.rend(), [](const std::string& x) { return x != kText; });
  if (f == field_flag_.rend()) return;
  const std::string& field = *f;
  std::string value = converted(field, trim_value(after.substr(first_char_len(after))));
  const bool keep_open = value.empty() || is_multiline(field) || (bibsource_ && field == kSource);
  // A field named again (tagged formats repeat a tag for each author, URL
  // or keyword) gathers the new value after the ones before.
  give_value(field, std::move(value));
  // A single-line field is complete with its value: a following empty or
  // unnamed line must not replace it.
  if (!keep_open) field_flag_.erase(std::next(f).base());
}

void FileImport::give_value(const std::string& field, std::string value) {
  const std::string* present = was_filled(field) ? value_of(field) : nullptr;
  if (!present || present->empty()) {
    replace_value(field, std::move(value));
    note_filled(field);
    return;
  }
  if (value.empty()) return;
  if (is_multiline(field) || is_list(field)) {
    replace_value(field, *present + listsep_ + " " + value);
    return;
  }
  note("the field \"" + field + "\" is given a second value; both values are kept");
  rec_.values.push_back({field, std::move(value)});
}

void FileImport::analn(const std::string& line) {
  if (addtotxt_cut_ && cut_flag_) return add_to_text(line);
  for (const std::string& f : field_flag_) {
    if (!is_multiline(f)) continue;
    const std::string* present = value_of(f);
    const std::string field = f;
    replace_value(field, state::skipspa(present ? *present + listsep_ + " " + line : line));
    note_filled(field);
    return;
  }
  if (has_flag("text")) return add_to_text(line);
  if (bibsource_ && has_flag("source")) {
    field_flag_.erase(std::find(field_flag_.begin(), field_flag_.end(), "source"));
    std::erase_if(rec_.values, [](const Field& v) { return v.name == "source1" || v.name == "source2"; });
    auto [first, second] = parse_source(line);
    rec_.values.push_back({syn("source1"), std::move(first)});
    rec_.values.push_back({syn("source2"), std::move(second)});
    return;
  }
  if (!field_flag_.empty()) {
    const std::string field = field_flag_.front();
    field_flag_.erase(field_flag_.begin());
    return give_value(field, converted(field, trim_value(line)));
  }
  if (sepflds_ && !footer1_.empty()) {
    const std::string field = footer1_.front();
    footer1_.pop_front();
    return replace_value(field, trim_value(line));
  }
  if (addtotxt_nonrcg_ && sepflds_) add_to_text(line);
}

bool FileImport::is_multiline(const std::string& field) const { return multiline_.contains(field); }

bool FileImport::is_list(const std::string& field) const { return lists_.contains(field); }

const std::string& FileImport::syn(const std::string& name) const {
  const auto it = synonyms_.find(name);
  return it == synonyms_.end() ? name : it->second;
}

bool FileImport::has_flag(std::string_view field) const {
  return std::find(field_flag_.begin(), field_flag_.end(), field) != field_flag_.end();
}

void FileImport::replace_value(const std::string& field, std::string value) {
  // The value goes last, in place of every value of the field before.
  const auto first = std::find_if(rec_.values.begin(), rec_.values.end(), [&](const Field& v) { return v.name == field; });
  if (first == rec_.values.end()) {
    rec_.values.push_back({field, std::move(value)});
  } else if (std::next(first) == rec_.values.end()) {
    first->value = std::move(value);
  } else {
    std::string name = field;  // `field` may be one of the names erased
    std::erase_if(rec_.values, [&](const Field& v) { return v.name == name; });
    rec_.values.push_back({std::move(name), std::move(value)});
  }
}

bool FileImport::was_filled(std::string_view field) const {
  return std::find(filled_.begin(), filled_.end(), field) != filled_.end();
}

void FileImport::note_filled(const std::string& field) {
  if (!was_filled(field)) filled_.push_back(field);
}

const std::string* FileImport::value_of(std::string_view field) const {
  for (const Field& v : rec_.values)
    if (v.name == field) return &v.value;
  return nullptr;
}

void FileImport::add_to_text(std::string_view line) {
  tmptxt_ += line;
  tmptxt_ += '\n';
}

std::string FileImport::converted(const std::string& field, std::string value) {
  if (!date_fields_.contains(field)) return value;
  std::string warning;
  std::string out = conv_value(cfg_, field, value, &warning);
  if (!warning.empty()) warn(warning);
  return out;
}

}  // namespace velmor::record_db::import_detail
