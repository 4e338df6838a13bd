// The import's line reader: physical lines of the input, and for HTML input
// the conversion of a logical line to plain text (tags removed, the head
// skipped, hidden text blanked, entities replaced).
#include <cctype>

#include "program_state/text_utils.h"
#include "record_db/import_run.h"

namespace velmor::record_db::import_detail {

namespace {

// An open tag joins at most this many physical lines to its logical line, so
// that a stray "<" cannot swallow the rest of a file.
constexpr int kMaxJoinedLines = 64;

constexpr auto npos = std::string::npos;

bool at(const std::string& p, std::size_t i, std::string_view word) {
  return i + word.size() <= p.size() && std::string_view(p).substr(i, word.size()) == word;
}

// A "<" opens a tag only when a letter, "/", "!" or "?" follows it, or when
// it ends the line (the tag goes on on the next one); "a < b" is text.
bool opens_tag(const std::string& p, std::size_t lt) {
  if (lt + 1 >= p.size()) return true;
  const unsigned char c = static_cast<unsigned char>(p[lt + 1]);
  return std::isalpha(c) || c == '/' || c == '!' || c == '?';
}

// The tag name "HEAD" itself, not a longer name such as "HEADER".
bool head_tag(const std::string& p, std::size_t start) {
  if (!at(p, start, "HEAD")) return false;
  const std::size_t after = start + 4;
  return after >= p.size() || p[after] == '>' || p[after] == ' ' || p[after] == '\t';
}

}  // namespace

std::optional<std::string_view> ImportInput::raw() {
  if (pos_ >= text_.size()) return std::nullopt;
  const std::size_t lf = text_.find('\n', pos_);
  const std::size_t end = lf == npos ? text_.size() : lf;
  const std::string_view line = std::string_view(text_).substr(pos_, end - pos_);
  pos_ = lf == npos ? text_.size() : lf + 1;
  ++line_;
  return line;
}

LineReader::LineReader(const st::DbConfig& cfg, const st::HtmlSymbols& symbols, ImportInput& in,
                       HtmlState& html_state)
    : html(html_state),
      cfg_(cfg),
      symbols_(symbols),
      in_(in),
      is_html_(cfg.contains<st::inp_format>([](const st::inp_format& f) { return f.format == "html"; })),
      skip_empty_(cfg.contains<st::html_skip_empty_lines>()),
      skip_spaces_(cfg.contains<st::html_skip_spaces>()) {}

std::optional<std::string_view> LineReader::readln1() {
  const std::optional<std::string_view> r = in_.raw();
  if (!r || !is_html_) return r;
  html_line_ = conv_html(std::string(*r));
  return html_line_;
}

void LineReader::skip_emplines() {
  for (;;) {
    const ImportInput::Pos pos = in_.tell();
    const std::optional<std::string_view> line = readln1();
    if (line && line->empty()) continue;
    in_.seek(pos);
    return;
  }
}

bool LineReader::skip_raw_past(std::string_view tag) {
  while (const std::optional<std::string_view> line = in_.raw())
    if (line->find(tag) != npos) return true;
  return false;
}

std::string LineReader::conv_html(const std::string& first) {
  acc_.clear();
  cmnd_ = false;
  open_tag_ = false;
  std::string out = scan(first);
  for (int joined = 0;;) {
    bool more = false;
    if (out.empty() && skip_empty_ && cmnd_) {
      cmnd_ = false;  // a dropped tag-only line does not count for the next
      more = true;
    } else if (open_tag_) {
      more = ++joined <= kMaxJoinedLines;
    }
    if (!more) break;
    const std::optional<std::string_view> next = in_.raw();
    if (!next) {
      out = acc_;
      break;
    }
    out = scan(std::string(*next));
  }
  acc_.clear();
  std::string s2 = replace_entities(std::move(out));
  return skip_spaces_ ? state::skipspa(s2) : s2;
}

std::string LineReader::scan(const std::string& p) {
  std::size_t pos = 0;
  for (;;) {
    if (pos < p.size() && open_tag_) {
      open_tag_ = false;
      pos = html_comm(p, 0, true);
      continue;
    }
    std::size_t lt = p.find('<', pos);
    while (lt != npos && !opens_tag(p, lt)) lt = p.find('<', lt + 1);
    if (lt == npos) return acc_ + p.substr(std::min(pos, p.size()));
    cmnd_ = true;
    acc_.append(p, pos, lt - pos);
    pos = html_comm(p, lt + 1, false);
  }
}

bool LineReader::hidden_colour(const std::string& v) const {
  if (html.chk_bgcolor_flag && html.html_bgcolor == v) return true;
  return cfg_.contains<st::reject_color>([&](const st::reject_color& r) { return r.color == v; });
}

std::size_t LineReader::html_comm(const std::string& p, std::size_t start, bool continued) {
  const std::size_t len = p.size();
  if (start >= len) {  // "<" ends the line: the tag goes on on the next one
    open_tag_ = true;
    return len;
  }
  if (html.chk_bgcolor_flag) {
    const std::size_t b = p.find("BGCOLOR", start);
    const std::size_t q1 = b == npos ? npos : p.find('"', b);
    const std::size_t q2 = q1 == npos ? npos : p.find('"', q1 + 1);
    if (q2 != npos) html.html_bgcolor = p.substr(q1 + 1, q2 - q1 - 1);
  }
  if (at(p, start, "FONT")) {
    const std::size_t c = p.find("COLOR", start);
    const std::size_t q1 = c == npos ? npos : p.find('"', c);
    const std::size_t q2 = q1 == npos ? npos : p.find('"', q1 + 1);
    if (q2 != npos && hidden_colour(p.substr(q1 + 1, q2 - q1 - 1))) {
      const std::size_t g = p.find('>', q2);
      const std::size_t e = p.find("</FONT>", q2);
      if (g != npos && e != npos) {
        // One blank for each byte of the hidden text; none when the tag's
        // ">" comes only after "</FONT>".
        if (e > g + 1) acc_.append(e - g - 1, ' ');
        return e + 7;
      }
    }
  }
  if (!continued && html.leave_flag) {
    const std::size_t g = p.find('>', start);
    if (g != npos && std::string_view(p).substr(start - 1, g - start + 2) == *html.leave_flag) {
      acc_ += *html.leave_flag;
      return g + 1;
    }
  }
  if (head_tag(p, start)) {
    const std::size_t h = p.find("</HEAD>", start + 3);
    if (h != npos) return h + 7;
    while (const std::optional<std::string_view> line = in_.raw())
      if (line->find("</HEAD>") != npos) break;
    return len;
  }
  const std::size_t g = p.find('>', start);
  if (g != npos) return g + 1;
  open_tag_ = true;
  return len;
}

std::string LineReader::replace_entities(std::string x) const {
  symbols_.for_each<st::html_symb>([&](const st::html_symb& s) {
    if (s.entity.empty()) return false;  // an empty entity would never advance
    std::string out;
    std::size_t from = 0;
    for (std::size_t hit; (hit = x.find(s.entity, from)) != npos; from = hit + s.entity.size()) {
      out.append(x, from, hit - from);
      out += s.replacement;
    }
    out.append(x, from, npos);
    x = std::move(out);
    return false;
  });
  return x;
}

}  // namespace velmor::record_db::import_detail
