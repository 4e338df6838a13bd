// The facts-text term writer and its recursive-descent reader.
#include "platform_layer/facts/term_text.h"

#include <cmath>

#include "platform_layer/core/numbers.h"
#include "platform_layer/core/text_file.h"

namespace velmor::facts {

namespace {

// Writes terms as facts text and parses that text back into terms. The writer recurses between
// write and write_items, appending to one output string; the reader recurses between read and
// read_items, moving a single position forward over its input. Both pass the depth down and throw
// once it exceeds kMaxTermDepth. The two halves must agree on names, escapes and brackets: a
// change to one side needs its counterpart on the other, or saved terms no longer read back.
bool is_name_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the well-formed UTF-8 sequence that begins `s`, or 1 when
// its first byte does not begin one.
std::size_t utf8_length(std::string_view s) {
  // `s` must not be empty. The cast matters where char is signed: bytes from 0x80 up would compare
  // as negative numbers.
  auto lead = static_cast<unsigned char>(s[0]);
  // Continuation bytes and 0xC0, 0xC1 give 1. A lead of 0xD1 gives 2. Bytes from 0xF5 up come out
  // as 3 here and are turned into 1 by the next test, as is a sequence cut short by the end of the
  // text.
  std::size_t len = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
  if (lead >= 0xF5 || len > s.size() || !core::is_valid_utf8(s.substr(0, len))) return 1;
  return len;
}

// The character that begins `s` as a message shows it: a whole UTF-8
// character, never half of one.
std::string char_text(std::string_view s) {
  if (s.empty()) return {};
  return std::string(s.substr(0, utf8_length(s)));
}

// The writer's test for what read_name would take back whole; an empty name fails.
bool is_name(std::string_view s) {
  if (s.empty() || !is_name_start(s[0])) return false;
  for (char c : s)
    if (!is_name_char(c)) return false;
  return true;
}

void write_quoted(std::string_view s, std::string& out) {
  out += '"';
  for (char c : s) {
    // These are exactly the four escapes read_quoted knows. A raw line end would make the reader
    // report an unterminated text.
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  out += '"';
}

// Declared ahead because write and write_items call each other.
void write(const Term& t, std::string& out, int depth);

void write_items(const TermList& items, std::string& out, int depth) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    write(items[i], out, depth + 1);
  }
}

class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  Term read_whole() {
    skip_blanks();
    Term t = read(0);
    skip_blanks();
    // "1 2" fails here: after the 1 and the blank, pos_ is 2, reported as column 3.
    if (pos_ < s_.size()) fail("unexpected text after the term");
    return t;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const { fail_at(pos_, what); }
  [[noreturn]] void fail_at(std::size_t at, const std::string& what) const {
    throw_at(at, what, core::kTermTextCode);
  }
  [[noreturn]] void throw_at(std::size_t at, const std::string& what, int code) const {
    int line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < at && i < s_.size(); ++i) {
      if (s_[i] == '\n') {
        ++line;
        line_start = i + 1;
      }
    }
    throw TermSyntaxError(line, static_cast<int>(at - line_start) + 1, what, code);
  }

  bool at_end() const { return pos_ >= s_.size(); }
  // The end of the text looks like a '\0' byte, which stops the digit loops without a bounds test.
  // Where the difference matters for a message, callers ask at_end().
  char peek() const { return at_end() ? '\0' : s_[pos_]; }

  void skip_blanks() {
    while (!at_end() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' ||
                         s_[pos_] == '\r'))
      ++pos_;
  }

  void expect(char c, const char* what) {
    skip_blanks();
    if (peek() != c) fail(at_end() ? std::string("missing ") + what : std::string("expected ") + what);
    ++pos_;
  }

  Term read(int depth) {
    // Tested before anything is read at this level: level 1000 passes, 1001 is refused. The
    // separate code lets a caller tell the limit from a malformed text.
    if (depth > kMaxTermDepth)
      throw_at(pos_, "terms nested deeper than " + std::to_string(kMaxTermDepth) + " levels",
               core::kLimitCode);
    if (at_end()) fail("missing term");
    char c = peek();
    if (c == '"') return Term::str(read_quoted());
    if (c == '\'') return read_char();
    if (c == '[') return Term::list(read_items(depth, ']', "\"]\""));
    if (c == '-' || is_digit(c)) return read_number();
    if (is_name_start(c)) {
      std::string name = read_name();
      skip_blanks();
      // Blanks may stand between a name and its bracket. "flag" and "flag()" give equal terms.
      if (peek() != '(') return Term::compound(std::move(name));
      return Term::compound(std::move(name), read_items(depth, ')', "\")\""));
    }
    fail("unexpected character '" + char_text(s_.substr(pos_)) + "'");
  }

  // Reads the opening bracket under pos_, the elements separated by ",", and
  // `close`. An empty pair of brackets is an empty list; "name()" is a
  // compound without arguments.
  TermList read_items(int depth, char close, const char* close_name) {
    ++pos_;
    TermList items;
    skip_blanks();
    // Only a bracket closed at once is empty. In "[1,]" the loop calls read() after the comma, and
    // it rejects the "]".
    if (peek() == close) {
      ++pos_;
      return items;
    }
    for (;;) {
      skip_blanks();
      items.push_back(read(depth + 1));
      skip_blanks();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == close) {
        ++pos_;
        return items;
      }
      fail(at_end() ? std::string("missing ") + close_name
                    : std::string("expected \",\" or ") + close_name);
    }
  }

  std::string read_name() {
    std::size_t start = pos_;
    while (!at_end() && is_name_char(s_[pos_])) ++pos_;
    return std::string(s_.substr(start, pos_ - start));
  }

  Term read_number() {
    std::size_t start = pos_;
    if (peek() == '-') {
      ++pos_;
      // Only the negative infinity is handled here, since its "-" leads to this method; a bare
      // "inf" begins like a name and is read as one. The next character is tested so that "-info"
      // is refused rather than read as "-inf" with "o" left over.
      if (s_.substr(pos_, 3) == "inf" && !is_name_char(pos_ + 3 < s_.size() ? s_[pos_ + 3] : ' ')) {
        pos_ += 3;
        return Term::real(-INFINITY);
      }
      if (!is_digit(peek())) fail_at(start, "a \"-\" must be followed by a number");
    }
    bool is_real = false;
    while (is_digit(peek())) ++pos_;
    if (peek() == '.') {
      is_real = true;
      ++pos_;
      if (!is_digit(peek())) fail("expected a digit after the decimal point");
      while (is_digit(peek())) ++pos_;
    }
    if (peek() == 'e' || peek() == 'E') {
      is_real = true;
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!is_digit(peek())) fail("expected the digits of an exponent");
      while (is_digit(peek())) ++pos_;
    }
    // Refuses "12abc" here, as a bad number, instead of ending the number at 12.
    if (is_name_char(peek())) fail("unexpected character after a number");
    std::string_view text = s_.substr(start, pos_ - start);
    if (!is_real) {
      // Digits without a point or exponent are never read as a real, even when parse_int refuses
      // them.
      if (auto i = core::parse_int(text)) return Term::integer(*i);
      fail_at(start, "integer out of range");
    }
    if (auto d = core::parse_real(text)) return Term::real(*d);
    fail_at(start, "real number out of range");
  }

  std::string read_quoted() {
    std::size_t start = pos_;
    ++pos_;
    std::string out;
    for (;;) {
      // Reported at the opening quote, because the end of the text says little about which quote
      // was left open.
      if (at_end()) fail_at(start, "unterminated text");
      char c = s_[pos_];
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (c == '\n') fail_at(start, "unterminated text");
      if (c == '\\') {
        ++pos_;
        switch (peek()) {
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          default:
            // At the end of the text peek() gave '\0' and landed here too, so that case is told
            // apart first.
            if (at_end()) fail_at(start, "unterminated text");
            // pos_ is on the character after the backslash; one less points the message at the
            // backslash itself.
            fail_at(pos_ - 1, "unknown escape \"\\" + char_text(s_.substr(pos_)) + "\" in a text");
        }
        ++pos_;
        continue;
      }
      out += c;
      ++pos_;
    }
  }

  // '\n', '\r', '\0', and the hand-written '\\' and '\''; any other byte
  // (a quote and a backslash included) stands for itself. One multi-byte
  // UTF-8 character in quotes reads as a text of that character: a Char is
  // one byte, and hand-written files (the character pairs) hold letters
  // beyond ASCII.
  Term read_char() {
    std::size_t start = pos_;
    ++pos_;
    if (at_end()) fail_at(start, "unterminated character");
    char c = s_[pos_];
    // A backslash begins an escape only when a quote stands two bytes on. The writer puts out a
    // backslash character as a bare backslash between quotes; there the second byte on is a comma,
    // a bracket or the end, so it falls through and is read as itself.
    if (c == '\\' && pos_ + 2 < s_.size() && s_[pos_ + 2] == '\'') {
      char value;
      switch (s_[pos_ + 1]) {
        case 'n': value = '\n'; break;
        case 'r': value = '\r'; break;
        case '0': value = '\0'; break;
        case '\\': value = '\\'; break;
        case '\'': value = '\''; break;
        default:
          fail_at(pos_, "unknown escape \"\\" + char_text(s_.substr(pos_ + 1)) + "\" in a character");
      }
      // Passes the backslash, the escape letter and the closing quote.
      pos_ += 3;
      return Term::chr(value);
    }
    // A length above 1 means a well-formed sequence, so a lone high byte goes on to the one-byte
    // case below.
    if (std::size_t len = utf8_length(s_.substr(pos_)); len > 1) {
      if (pos_ + len < s_.size() && s_[pos_ + len] == '\'') {
        std::string letter(s_.substr(pos_, len));
        pos_ += len + 1;
        return Term::str(std::move(letter));
      }
      fail_at(start, "unterminated character");
    }
    // `c` is taken whatever it is, a quote included: in ''' the second quote is the value and the
    // third closes it.
    ++pos_;
    if (peek() != '\'') fail_at(start, "unterminated character");
    ++pos_;
    return Term::chr(c);
  }

  // A view, not a copy: the text must outlive the Reader. The terms returned own their strings.
  std::string_view s_;
  std::size_t pos_ = 0;
};

void write(const Term& t, std::string& out, int depth) {
  // The same bound and count as in read(), so a term that passes here is not too deep to read
  // back.
  if (depth > kMaxTermDepth)
    throw core::LimitError("a term nested deeper than " + std::to_string(kMaxTermDepth) +
                           " levels cannot be written");
  switch (t.kind()) {
    case TermKind::Int: out += std::to_string(t.as_int()); break;
    case TermKind::Real: out += core::format_real(t.as_real()); break;
    case TermKind::Str:
    case TermKind::Sym: write_quoted(t.text(), out); break;
    case TermKind::Char: {
      char c = t.as_char();
      out += '\'';
      // Quote and backslash go out bare, which read_char accepts. So does a high byte: 0xD1
      // followed by the closing quote is not valid UTF-8, so it reads back as one byte and not as
      // a letter.
      if (c == '\n') out += "\\n";
      else if (c == '\r') out += "\\r";
      else if (c == '\0') out += "\\0";
      else out += c;
      out += '\'';
      break;
    }
    case TermKind::List:
      out += '[';
      write_items(t.items(), out, depth);
      out += ']';
      break;
    case TermKind::Compound:
      // Tested before the name is appended: a name such as "a b" would be read as "a" with text
      // left over.
      if (!is_name(t.name()))
        throw std::invalid_argument("cannot write a compound named \"" + t.name() + "\"");
      out += t.name();
      if (!t.args().empty()) {
        out += '(';
        write_items(t.args(), out, depth);
        out += ')';
      }
      break;
  }
}

}  // namespace

void write_term(const Term& t, std::string& out) { write(t, out, 0); }

std::string write_term(const Term& t) {
  std::string out;
  write_term(t, out);
  return out;
}

Term read_term(std::string_view text) { return Reader(text).read_whole(); }

}  // namespace velmor::facts
