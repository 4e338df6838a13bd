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

class Decoder {
 public:
  explicit Decoder(std::string_view bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  Term whole() {
    if (p_ == end_ || static_cast<unsigned char>(*p_) != kTermEncodingVersion) {
      damaged("unknown encoding version");
    }
    ++p_;
    Term t = term(0);
    if (p_ != end_) damaged("bytes after the term");
    return t;
  }

 private:
  [[noreturn]] static void damaged(const char* why) {
    throw Error(std::string("stored term is damaged: ") + why);
  }

  unsigned char byte() {
    if (p_ == end_) damaged("unexpected end");
    return static_cast<unsigned char>(*p_++);
  }

  std::uint64_t varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const unsigned char b = byte();
      v |= std::uint64_t{b & 0x7Fu} << shift;
      if ((b & 0x80) == 0) return v;
    }
    damaged("overlong number");
  }

  // A count of items that each take at least one byte cannot exceed the
  // bytes left; checking it keeps a damaged count from reserving gigabytes.
  std::size_t count() {
    const std::uint64_t n = varint();
    if (n > static_cast<std::uint64_t>(end_ - p_)) damaged("count beyond the end");
    return static_cast<std::size_t>(n);
  }

  std::string text() {
    const std::size_t n = count();
    std::string s(p_, n);
    p_ += n;
    return s;
  }

  Term term(int depth) {
    if (depth > facts::kMaxTermDepth) damaged("nesting too deep");
    switch (static_cast<TermKind>(byte())) {
      case TermKind::Int: {
        const std::uint64_t z = varint();
        return Term::integer(static_cast<std::int64_t>((z >> 1) ^ (~(z & 1) + 1)));
      }
      case TermKind::Real: {
        std::uint64_t bits = 0;
        for (int k = 0; k < 8; ++k) bits |= std::uint64_t{byte()} << (8 * k);
        return Term::real(std::bit_cast<double>(bits));
      }
      case TermKind::Str:
        return Term::str(text());
      case TermKind::Sym:
        return Term::sym(text());
      case TermKind::Char:
        return Term::chr(static_cast<char>(byte()));
      case TermKind::List: {
        TermList items;
        items.reserve(count());
        for (std::size_t n = items.capacity(); items.size() < n;) items.push_back(term(depth + 1));
        return Term::list(std::move(items));
      }
      case TermKind::Compound: {
        std::string name = text();
        TermList args;
        args.reserve(count());
        for (std::size_t n = args.capacity(); args.size() < n;) args.push_back(term(depth + 1));
        return Term::compound(std::move(name), std::move(args));
      }
    }
    damaged("unknown kind");
  }

  const char* p_;
  const char* end_;
};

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

Term decode_term(std::string_view bytes) { return Decoder(bytes).whole(); }

}  // namespace velmor::extdb
