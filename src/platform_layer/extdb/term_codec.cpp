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

void put_varint(std::uint64_t v, std::string& out) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

void put_text(const std::string& s, std::string& out) {
  put_varint(s.size(), out);
  out.append(s);
}

void encode(const Term& t, std::string& out, int depth) {
  if (depth > facts::kMaxTermDepth) {
    throw core::LimitError("a term nested deeper than " + std::to_string(facts::kMaxTermDepth) +
                           " levels cannot be stored");
  }
  out.push_back(static_cast<char>(t.kind()));
  switch (t.kind()) {
    case TermKind::Int: {
      const auto i = static_cast<std::uint64_t>(t.as_int());
      put_varint((i << 1) ^ (t.as_int() < 0 ? ~std::uint64_t{0} : 0), out);
      break;
    }
    case TermKind::Real: {
      auto bits = std::bit_cast<std::uint64_t>(t.as_real());
      for (int k = 0; k < 8; ++k, bits >>= 8) out.push_back(static_cast<char>(bits & 0xFF));
      break;
    }
    case TermKind::Str:
    case TermKind::Sym:
      put_text(t.text(), out);
      break;
    case TermKind::Char:
      out.push_back(t.as_char());
      break;
    case TermKind::List:
      put_varint(t.items().size(), out);
      for (const Term& item : t.items()) encode(item, out, depth + 1);
      break;
    case TermKind::Compound:
      put_text(t.name(), out);
      put_varint(t.args().size(), out);
      for (const Term& arg : t.args()) encode(arg, out, depth + 1);
      break;
  }
}

// Builds the term the reader reads, one level of recursion a level of
// nesting.
Term read(TermReader& r, int depth) {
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

void encode_term(const Term& t, std::string& out) {
  out.push_back(static_cast<char>(kTermEncodingVersion));
  encode(t, out, 0);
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

// -- The reader ---------------------------------------------------------------

TermReader::TermReader(std::string_view bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {
  if (p_ == end_ || static_cast<unsigned char>(*p_) != kTermEncodingVersion) damaged("unknown encoding version");
  ++p_;
}

void TermReader::finish() const {
  if (p_ != end_) damaged("bytes after the term");
}

void TermReader::damaged(const char* why) { throw Error(std::string("stored term is damaged: ") + why); }

bool TermReader::integer(std::int64_t& value) {
  if (!next_is(TermKind::Int)) return false;
  ++p_;
  const std::uint64_t z = varint();
  value = static_cast<std::int64_t>((z >> 1) ^ (~(z & 1) + 1));
  return true;
}

bool TermReader::real(double& value) {
  if (!next_is(TermKind::Real)) return false;
  ++p_;
  std::uint64_t bits = 0;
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
