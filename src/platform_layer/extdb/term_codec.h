// The engine's binary encoding of stored terms: writing it, decoding it into
// a term, and reading it part by part without building the term (for a
// caller that tests many stored terms and keeps few, as the record search
// does). The decoder is built on the reader, so the format is described
// once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform_layer/facts/term.h"

namespace velmor::extdb {

// The version byte that opens every encoded term. A term written with
// another version is refused when read.
inline constexpr unsigned char kTermEncodingVersion = 1;

// Encoding and decoding recurse once a level of nesting, and keep the one
// bound of facts::kMaxTermDepth, counted as every layer counts it.

// Appends the encoding of `t` to `out`. Raises core::LimitError when `t`
// nests deeper than facts::kMaxTermDepth; `out` may then hold part of the
// encoding, and nothing is stored.
void encode_term(const facts::Term& t, std::string& out);
std::string encode_term(const facts::Term& t);

// Raises Error as decode_term does unless `bytes` are exactly one term of a
// known version, and core::LimitError when it nests deeper than
// facts::kMaxTermDepth; builds nothing.
void check_encoded(std::string_view bytes);

// Writes an encoded term part by part, in the order of its encoding (the
// order the reader reads it in), for a caller that has the parts of a term
// of a known shape and need not build the term. The encoder is built on
// the writer, so the format is described once. Nothing counts the parts:
// the caller writes as many arguments or items as it announced.
class TermWriter {
 public:
  // Appends the version byte to `out`; each part is appended after it.
  explicit TermWriter(std::string& out);

  void integer(std::int64_t value);
  void real(double value);
  // Inline, as the parts a record is written of: every record added is
  // written part by part.
  void str(std::string_view text) {
    kind(facts::TermKind::Str);
    this->text(text);
  }
  void sym(std::string_view text);
  void chr(char c);
  // The items (`count` of them) follow.
  void list(std::size_t count) {
    kind(facts::TermKind::List);
    varint(count);
  }
  // The arguments (`arity` of them) follow.
  void compound(std::string_view name, std::size_t arity) {
    kind(facts::TermKind::Compound);
    text(name);
    varint(arity);
  }

 private:
  void kind(facts::TermKind k) { out_.push_back(static_cast<char>(k)); }
  void varint(std::uint64_t v) {
    while (v >= 0x80) {
      out_.push_back(static_cast<char>((v & 0x7F) | 0x80));
      v >>= 7;
    }
    out_.push_back(static_cast<char>(v));
  }
  void text(std::string_view s) {
    varint(s.size());
    out_.append(s);
  }

  std::string& out_;
};

// Decodes a whole encoded term. Raises Error when `bytes` is not exactly one
// term of a known version, or nests deeper than facts::kMaxTermDepth
// (damaged data: nothing deeper is ever stored).
facts::Term decode_term(std::string_view bytes);

// Reads an encoded term in the order of its encoding, one part a call: a
// compound's name and arity, then its arguments one by one; a list's count,
// then its items. Nothing is allocated: texts are views into the bytes
// given, valid while those bytes are. The reader keeps no nesting count;
// the caller reads the shape it expects and counts the items it was told.
//
// Errors: Error (the decoder's "stored term is damaged: ...") when the bytes
// do not open with the version byte, end inside a term, hold an unknown
// kind, or a count larger than the bytes left.
class TermReader {
 public:
  // Reads the version byte.
  explicit TermReader(std::string_view bytes);

  // The kind of the next term, which is not read. Raises Error at the end of
  // the bytes or on an unknown kind.
  facts::TermKind kind() const;

  // Each reads the next term and returns true when it is of the kind named;
  // otherwise reads nothing and returns false.
  bool integer(std::int64_t& value);
  bool real(double& value);
  bool str(std::string_view& text);
  bool sym(std::string_view& text);
  bool chr(char& c);
  // The items (`count` of them) follow.
  bool list(std::size_t& count);
  // The arguments (`arity` of them) follow.
  bool compound(std::string_view& name, std::size_t& arity);
  // True, having read the compound's name and arity, when the next term is
  // the compound `name` with `arity` arguments.
  bool compound_of(std::string_view name, std::size_t arity);

  // True when every byte has been read.
  bool at_end() const { return p_ == end_; }
  // Raises Error unless every byte has been read: one term ends there.
  void finish() const;

  [[noreturn]] static void damaged(const char* why);

 private:
  bool next_is(facts::TermKind k) const { return kind() == k; }
  unsigned char byte();
  std::uint64_t varint();
  std::size_t count();
  std::string_view text();
  bool text_of(facts::TermKind k, std::string_view& s);

  const char* p_;
  const char* end_;
};

// The reader's steps are inline: a search reads every stored record.

[[gnu::always_inline]] inline facts::TermKind TermReader::kind() const {
  if (p_ == end_) [[unlikely]]
    damaged("unexpected end");
  const auto k = static_cast<unsigned char>(*p_);
  if (k > static_cast<unsigned char>(facts::TermKind::Compound)) [[unlikely]]
    damaged("unknown kind");
  return static_cast<facts::TermKind>(k);
}

inline unsigned char TermReader::byte() {
  if (p_ == end_) damaged("unexpected end");
  return static_cast<unsigned char>(*p_++);
}

inline std::uint64_t TermReader::varint() {
  std::uint64_t v = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    const unsigned char b = byte();
    v |= std::uint64_t{b & 0x7Fu} << shift;
    if ((b & 0x80) == 0) return v;
  }
  damaged("overlong number");
}

// A count of items that each take at least one byte cannot exceed the bytes
// left; checking it keeps a damaged count from reserving gigabytes.
[[gnu::always_inline]] inline std::size_t TermReader::count() {
  // A count below 128 is one byte.
  if (p_ != end_ && static_cast<unsigned char>(*p_) < 0x80 &&
      static_cast<std::ptrdiff_t>(static_cast<unsigned char>(*p_)) < end_ - p_) [[likely]]
    return static_cast<unsigned char>(*p_++);
  const std::uint64_t n = varint();
  if (n > static_cast<std::uint64_t>(end_ - p_)) damaged("count beyond the end");
  return static_cast<std::size_t>(n);
}

[[gnu::always_inline]] inline std::string_view TermReader::text() {
  const std::size_t n = count();
  const std::string_view s(p_, n);
  p_ += n;
  return s;
}

[[gnu::always_inline]] inline bool TermReader::text_of(facts::TermKind k, std::string_view& s) {
  if (!next_is(k)) return false;
  ++p_;
  s = text();
  return true;
}

[[gnu::always_inline]] inline bool TermReader::str(std::string_view& s) { return text_of(facts::TermKind::Str, s); }
inline bool TermReader::sym(std::string_view& s) { return text_of(facts::TermKind::Sym, s); }

[[gnu::always_inline]] inline bool TermReader::list(std::size_t& n) {
  if (!next_is(facts::TermKind::List)) return false;
  ++p_;
  n = count();
  return true;
}

inline bool TermReader::compound(std::string_view& name, std::size_t& arity) {
  if (!next_is(facts::TermKind::Compound)) return false;
  ++p_;
  name = text();
  arity = count();
  return true;
}

inline bool TermReader::compound_of(std::string_view name, std::size_t arity) {
  // The short names and arities of stored records are one length byte and
  // one count byte: those are compared where they lie.
  if (name.size() < 0x80 && arity < 0x80 && static_cast<std::size_t>(end_ - p_) >= name.size() + 3 &&
      static_cast<unsigned char>(p_[0]) == static_cast<unsigned char>(facts::TermKind::Compound)) {
    if (static_cast<unsigned char>(p_[1]) != name.size() ||
        static_cast<unsigned char>(p_[2 + name.size()]) != arity)
      return false;
    for (std::size_t i = 0; i < name.size(); ++i)
      if (p_[2 + i] != name[i]) return false;
    p_ += name.size() + 3;
    return true;
  }
  const char* at = p_;
  std::string_view n;
  std::size_t a = 0;
  if (compound(n, a) && n == name && a == arity) return true;
  p_ = at;
  return false;
}

}  // namespace velmor::extdb
