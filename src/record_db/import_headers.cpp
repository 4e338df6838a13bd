// The steps of a record start: the footer list, skipped lines, empty lines,
// constant fields, the header lines of their kinds (values, tables, cut
// lines, record ends, the page's background colour) and multi-field lines.
#include "program_state/text_utils.h"
#include "record_db/import_run.h"

namespace velmor::record_db::import_detail {

void FileImport::start_record() {
  export_shape_ = false;
  export_field_.reset();
  export_lines_.clear();
  export_type_.reset();
  export_mark_ = false;
  rec_.values.clear();
  filled_.clear();
  field_flag_.clear();
  cut_flag_ = false;
  tmptxt_.clear();
  rec_.obj.reset();
  put_footer();
  skip_lines();
  imp_header();
}

void FileImport::put_footer() {
  footer1_.clear();
  cfg_.for_each<st::footer>([&](const st::footer& f) {
    footer1_.push_back(f.text);
    return false;
  });
}

void FileImport::skip_lines() {
  const std::optional<st::skiplines> n = cfg_.first<st::skiplines>();
  for (int i = 0; n && i < n->lines; ++i)
    if (!reader_.readln1()) return;
}

void FileImport::imp_header() {
  reader_.skip_emplines();
  cfg_.for_each<st::addfield>([&](const st::addfield& a) {
    replace_value(a.field, trim_value(a.value));
    return false;
  });
  start_values_ = rec_.values;
  cfg_.for_each<st::header>([&](const st::header& h) {
    chk_bgcolor(h.text);
    imp_header1(h.text);
    return false;
  });
  cfg_.for_each<st::multifield>([&](const st::multifield& m) {
    multi_field(m.n, m.field_name);
    return false;
  });
}

void FileImport::imp_header1(const std::string& name) {
  auto kind = [&](std::string_view k) {
    return cfg_.contains<st::header_type>([&](const st::header_type& t) { return t.a == name && t.b == k; });
  };
  for (const char* table : {"table", "table_col"}) {
    if (!kind(table)) continue;
    const std::string_view end = table == std::string_view("table") ? "</TABLE" : "</TD";
    if (!reader_.skip_raw_past(end)) warn("the end of a table (" + std::string(end) + ") was not found");
    return;
  }
  if (kind("cut")) return cut_lines(name);
  if (kind("recend")) {
    recend_flag_ = true;
    return;
  }
  const std::optional<std::string_view> line = reader_.readln1();
  if (!line) return;
  replace_value(name, converted(name, trim_value(*line)));
}

void FileImport::chk_bgcolor(const std::string& name) {
  reader_.html.chk_bgcolor_flag = false;
  if (!cfg_.contains<st::header_action>(
          [&](const st::header_action& a) { return a.a == name && a.b == "get_bgcolor"; }))
    return;
  reader_.html.chk_bgcolor_flag = true;
  if (auto colour = cfg_.first<st::reject_color>()) reader_.html.html_bgcolor = colour->color;
}

void FileImport::cut_lines(const std::string& name) {
  cfg_.for_each<st::header_cut>([&](const st::header_cut& c) {
    if (c.text != name) return false;
    for (unsigned i = 0; i < c.n; ++i) {
      const std::optional<std::string_view> line = in_.raw();
      if (!line) return true;
      if (addtotxt_cut_) add_to_text(*line);
    }
    return false;
  });
}

bool FileImport::unchanged_since_start() const {
  return start_values_ && rec_.values == *start_values_ && trim_value(tmptxt_).empty();
}

bool FileImport::chk_html_endrec() const {
  if (!reader_.is_html()) return true;
  for (const Field& f : rec_.values)
    if (!state::skipspa(f.value).empty()) return true;
  return !state::skipspa(tmptxt_).empty();
}

// ---- Multi-field lines ----

void FileImport::multi_field(int n, const std::string& sep) {
  // An empty separator would be found at the same place forever.
  if (sep.empty()) return;
  auto check = cfg_.first<st::mf_action>([&](const st::mf_action& a) { return a.n == n && a.b == "check"; });
  reader_.html.leave_flag.reset();
  if (check) reader_.html.leave_flag = check->c;
  const std::optional<std::string_view> line = reader_.readln1();
  reader_.html.leave_flag.reset();
  if (line) parse_mf(n, sep, std::string(*line));
}

void FileImport::parse_mf(int n, const std::string& sep, const std::string& line) {
  mf_n_ = n;
  mf_a_.clear();
  cfg_.for_each<st::mf>([&](const st::mf& m) {
    if (m.n == n) mf_a_.push_back({m.a, m.b});
    return false;
  });
  std::size_t pos0 = 0;
  std::size_t pos00 = 0;
  // Each part that a rule takes uses up at least one pending rule, so the
  // loop ends after at most one pass more than there are rules.
  for (;;) {
    const std::size_t s = line.find(sep, pos0);
    if (s == std::string::npos) break;
    const std::optional<std::string> field = put_mfs(line.substr(pos00, s - pos00));
    if (!field) break;
    do_mf_action(*field, line, sep, s + sep.size(), pos0, pos00);
  }
  put_mfs(pos00 < line.size() ? line.substr(pos00) : std::string());
  mf_a_.clear();
}

std::optional<std::string> FileImport::put_mfs(const std::string& part) {
  while (!mf_a_.empty()) {
    const MfRule rule = mf_a_.front();
    mf_a_.pop_front();
    if (part.compare(0, rule.prefix.size(), rule.prefix) != 0) continue;
    replace_value(rule.field, converted(rule.field, trim_value(std::string_view(part).substr(rule.prefix.size()))));
    return rule.field;
  }
  return std::nullopt;
}

void FileImport::do_mf_action(const std::string& field, const std::string& line, const std::string& sep,
                              std::size_t next, std::size_t& pos0, std::size_t& pos00) {
  // The field that took the part takes instead the text from its start to
  // `end` (its prefix kept).
  auto retake = [&](std::size_t end) {
    replace_value(field, converted(field, trim_value(std::string_view(line).substr(pos00, end - pos00))));
  };
  bool any_check = false;
  std::optional<std::string> text;
  for (const MfRule& pending : mf_a_) {
    cfg_.for_each<st::mf_action>([&](const st::mf_action& a) {
      if (a.n != mf_n_ || a.a != pending.field || a.b != "check") return false;
      any_check = true;
      if (next + a.c.size() > line.size()) return false;
      text = a.c;
      return true;
    });
    if (text) break;
  }
  if (!text) {
    if (any_check) {  // no check text fits: the field runs to the line's end
      retake(line.size());
      pos0 = pos00 = line.size();
    } else {
      pos0 = pos00 = next;
    }
    return;
  }
  if (line.compare(next, text->size(), *text) == 0) {
    pos0 = pos00 = next + text->size();
    return;
  }
  // The separator did not end the field: find the next one that the check
  // text follows.
  for (std::size_t from = next;;) {
    const std::size_t p = line.find(sep, from);
    if (p == std::string::npos) {
      // No such separator: the field keeps its part and the next part
      // begins after the separator that ended it.
      pos0 = pos00 = next;
      return;
    }
    const std::size_t q = p + sep.size();
    if (q + text->size() > line.size()) {
      retake(line.size());
      pos0 = pos00 = line.size();
      return;
    }
    if (line.compare(q, text->size(), *text) == 0) {
      retake(p);
      pos0 = pos00 = q + text->size();
      return;
    }
    from = q;
  }
}

}  // namespace velmor::record_db::import_detail
