// Encoding of stored terms: a version byte, then each term as a kind byte and
// its payload. Integers are zigzag varints, reals 8 little-endian bytes,
// texts and counts a varint length before their bytes.
#include "platform_layer/extdb/term_codec.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform_layer/core/runtime_error.h"
#include "platform_layer/extdb/extdb.h"

namespace velmor::extdb {

using facts::Term;
using facts::TermKind;
using facts::TermList;

namespace {

// Each part is appended as soon as it is visited, depth first, so a parent's kind byte and count
// stand before its children. The root is depth 0, and each list or compound adds one for what it
// holds.
void encode(const Term& t, TermWriter& w, int depth) {
  if (depth > facts::kMaxTermDepth) {
    throw core::LimitError("a term nested deeper than " + std::to_string(facts::kMaxTermDepth) +
                           " levels cannot be stored");
  }
  switch (t.kind()) {
    case TermKind::Int:
      w.integer(t.as_int());
      break;
    case TermKind::Real:
      w.real(t.as_real());
      break;
    case TermKind::Str:
      w.str(t.text());
      break;
    case TermKind::Sym:
      w.sym(t.text());
      break;
    case TermKind::Char:
      w.chr(t.as_char());
      break;
    case TermKind::List:
      // The format has no end mark, so the count must come before the items: it alone tells a
      // reader where the list stops. An empty list is the kind byte and a 0.
      w.list(t.items().size());
      for (const Term& item : t.items()) encode(item, w, depth + 1);
      break;
    case TermKind::Compound:
      w.compound(t.name(), t.args().size());
      for (const Term& arg : t.args()) encode(arg, w, depth + 1);
      break;
  }
}

// Reads over one term the reader stands on, one level of recursion a level
// of nesting.
void skip(TermReader& r, int depth) {
  if (depth > facts::kMaxTermDepth) {
    throw core::LimitError("a term nested deeper than " + std::to_string(facts::kMaxTermDepth) +
                           " levels cannot be stored");
  }
  // These only receive what the reader hands back and are dropped; the reads matter for moving the
  // reader on. Their bool results can be ignored because each case has just matched the kind.
  std::int64_t i = 0;
  double d = 0;
  std::string_view s;
  char c = 0;
  std::size_t n = 0;
  switch (r.kind()) {
    case TermKind::Int:
      r.integer(i);
      return;
    case TermKind::Real:
      r.real(d);
      return;
    case TermKind::Str:
      r.str(s);
      return;
    case TermKind::Sym:
      r.sym(s);
      return;
    case TermKind::Char:
      r.chr(c);
      return;
    case TermKind::List:
      r.list(n);
      break;
    case TermKind::Compound:
      r.compound(s, n);
      break;
  }
  // Only lists and compounds get here. Each call consumes one whole child, however nested: for
  // f(1, [2]) n is 2, the first call takes the 1 and the second takes the list with its 2.
  for (; n > 0; --n) skip(r, depth + 1);
}

// Builds the term the reader reads, one level of recursion a level of
// nesting.
Term read(TermReader& r, int depth) {
  // Excess depth raises Error here, where skip raises LimitError for the same bytes.
  if (depth > facts::kMaxTermDepth) TermReader::damaged("nesting too deep");
  switch (r.kind()) {
    case TermKind::Int: {
      std::int64_t i = 0;
      r.integer(i);
      return Term::integer(i);
    }
    case TermKind::Real: {
      double d = 0;
      r.real(d);
      return Term::real(d);
    }
    case TermKind::Str: {
      std::string_view s;
      r.str(s);
      // The view points into the encoded bytes, so the text is copied to let the term outlive
      // them.
      return Term::str(std::string(s));
    }
    case TermKind::Sym: {
      std::string_view s;
      r.sym(s);
      return Term::sym(std::string(s));
    }
    case TermKind::Char: {
      char c = 0;
      r.chr(c);
      return Term::chr(c);
    }
    case TermKind::List: {
      std::size_t n = 0;
      r.list(n);
      TermList items;
      // The reader has already refused a count above the bytes left, so the input's size bounds
      // this reservation.
      items.reserve(n);
      while (items.size() < n) items.push_back(read(r, depth + 1));
      return Term::list(std::move(items));
    }
    case TermKind::Compound: {
      std::string_view name;
      std::size_t n = 0;
      r.compound(name, n);
      std::string fn(name);
      TermList args;
      args.reserve(n);
      while (args.size() < n) args.push_back(read(r, depth + 1));
      return Term::compound(std::move(fn), std::move(args));
    }
  }
  TermReader::damaged("unknown kind");
}

}  // namespace

// The writer's constructor adds a version byte on each call. Two terms appended to one string are
// therefore two complete encodings, which decode_term refuses as a whole because bytes follow the
// first.
void encode_term(const Term& t, std::string& out) {
  TermWriter w(out);
  encode(t, w, 0);
}

std::string encode_term(const Term& t) {
  std::string out;
  encode_term(t, out);
  return out;
}

Term decode_term(std::string_view bytes) {
  TermReader r(bytes);
  Term t = read(r, 0);
  r.finish();
  return t;
}

void check_encoded(std::string_view bytes) {
  TermReader r(bytes);
  skip(r, 0);
  r.finish();
}

// -- The writer ---------------------------------------------------------------

TermWriter::TermWriter(std::string& out) : out_(out) { out_.push_back(static_cast<char>(kTermEncodingVersion)); }

void TermWriter::integer(std::int64_t value) {
  kind(TermKind::Int);
  const auto i = static_cast<std::uint64_t>(value);
  // Zigzag moves the sign to the lowest bit so that small negatives stay short: 0, -1, 1, -2
  // become 0, 1, 2, 3. Shifting the unsigned copy keeps the smallest integer from overflowing.
  varint((i << 1) ^ (value < 0 ? ~std::uint64_t{0} : 0));
}

void TermWriter::real(double value) {
  kind(TermKind::Real);
  auto bits = std::bit_cast<std::uint64_t>(value);
  // Taking the low byte first fixes the order whatever the host's own is: 1.0 is written as six
  // zero bytes, then F0, 3F.
  for (int k = 0; k < 8; ++k, bits >>= 8) out_.push_back(static_cast<char>(bits & 0xFF));
}

void TermWriter::sym(std::string_view s) {
  kind(TermKind::Sym);
  text(s);
}

void TermWriter::chr(char c) {
  kind(TermKind::Char);
  out_.push_back(c);
}

// -- The reader ---------------------------------------------------------------

TermReader::TermReader(std::string_view bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {
  // The end test must come first, as empty input has no byte to look at.
  if (p_ == end_ || static_cast<unsigned char>(*p_) != kTermEncodingVersion) damaged("unknown encoding version");
  ++p_;
}

void TermReader::finish() const {
  if (p_ != end_) damaged("bytes after the term");
}

void TermReader::damaged(const char* why) { throw Error(std::string("stored term is damaged: ") + why); }

bool TermReader::integer(std::int64_t& value) {
  // False means that a term of another kind stands here, unread, so a caller can try kinds in
  // turn. The end of the bytes or an unknown kind raises Error instead.
  if (!next_is(TermKind::Int)) return false;
  ++p_;
  const std::uint64_t z = varint();
  // The low bit becomes a mask of all ones or all zeros, undoing the zigzag: 3 gives 1 xor all
  // ones, which is -2.
  value = static_cast<std::int64_t>((z >> 1) ^ (~(z & 1) + 1));
  return true;
}

bool TermReader::real(double& value) {
  if (!next_is(TermKind::Real)) return false;
  ++p_;
  std::uint64_t bits = 0;
  // Each byte is widened to 64 bits before the shift, which goes up to 56 and would be undefined
  // on an int.
  for (int k = 0; k < 8; ++k) bits |= std::uint64_t{byte()} << (8 * k);
  value = std::bit_cast<double>(bits);
  return true;
}

bool TermReader::chr(char& c) {
  if (!next_is(TermKind::Char)) return false;
  ++p_;
  c = static_cast<char>(byte());
  return true;
}

}  // namespace velmor::extdb
