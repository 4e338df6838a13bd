// The non-generic pieces of the term codec: strings, reals, parts of speech.
#include "grammar/term_codec.h"

#include <array>
#include <charconv>
#include <system_error>

namespace velmor::grammar::codec {

namespace {

using lexicon::PartKind;

struct PartName {
  PartKind kind;
  std::string_view name;
};
constexpr std::array<PartName, 9> kPartNames{{{PartKind::v, "v"},
                                              {PartKind::n, "n"},
                                              {PartKind::adj, "adj"},
                                              {PartKind::art, "art"},
                                              {PartKind::pro, "pro"},
                                              {PartKind::adv, "adv"},
                                              {PartKind::pre, "pre"},
                                              {PartKind::c, "c"},
                                              {PartKind::pt, "pt"}}};

std::string_view part_name(PartKind k) {
  for (const auto& p : kPartNames)
    if (p.kind == k) return p.name;
  return "unknown";
}

bool has_anomalies(PartKind k) {
  return k == PartKind::v || k == PartKind::n || k == PartKind::adj || k == PartKind::adv;
}
bool has_text(PartKind k) { return k == PartKind::art || k == PartKind::pro; }

}  // namespace

std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::string real_text(double d) {
  // The shortest text that reads back as the same number; always marked as
  // a real so that it is not mistaken for an integer.
  std::array<char, 64> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), d);
  std::string s(buf.data(), res.ptr);
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

void print_part(std::string& out, const lexicon::Part& p) {
  out += part_name(p.kind);
  if (has_anomalies(p.kind)) {
    out += '(';
    print(out, p.anomalies);
    out += ')';
  } else if (has_text(p.kind)) {
    out += '(' + codec::quoted(p.text) + ')';
  }
}

facts::Term part_term(const lexicon::Part& p) {
  std::string name(part_name(p.kind));
  if (has_anomalies(p.kind)) return facts::Term::compound(name, {encode(p.anomalies)});
  if (has_text(p.kind)) return facts::Term::compound(name, {facts::Term::str(p.text)});
  return facts::Term::compound(name);
}

bool part_from(const facts::Term& t, lexicon::Part& p) {
  if (!t.is(facts::TermKind::Compound)) return false;
  PartKind kind = PartKind::unknown;
  bool found = t.name() == "unknown";
  for (const auto& pn : kPartNames)
    if (pn.name == t.name()) kind = pn.kind, found = true;
  if (!found) return false;
  lexicon::Part out{kind, {}, {}};
  if (has_anomalies(kind)) {
    if (t.args().size() != 1 || !decode(t.args()[0], out.anomalies, 1)) return false;
  } else if (has_text(kind)) {
    if (t.args().size() != 1 || !decode(t.args()[0], out.text, 1)) return false;
  } else if (!t.args().empty()) {
    return false;
  }
  p = std::move(out);
  return true;
}

}  // namespace velmor::grammar::codec
