// Parsing the dictionary source and computing the stored form of an entry.
#include "lexicon/dic_source.h"

#include <algorithm>
#include <charconv>

#include "lexicon/form_rules.h"
#include "lexicon/text_lines.h"

namespace velmor::lexicon {

namespace {

// Parses the source text line by line into entries, then works out for each entry which of its
// forms the form rules already make and which need an anomaly code or a stored record. Parsing
// checks only the shape and range of the fields; whether a form is regular is decided in
// compute_entry, which asks the rules for each form number. Errors leave through one helper that
// throws SourceError with the source name and line, so the first bad line ends the parse.
[[noreturn]] void fail(const std::string& name, int line_no, const std::string& what) {
  throw SourceError(name + ":" + std::to_string(line_no) + ": " + what);
}

// Looks at ASCII letters only; the bytes of other UTF-8 letters pass whatever their case.
bool has_capital(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The two-character limit rules out overflow, and the whole text must be consumed, so "2x" is
// refused. A sign can still get through ("-5" gives -5), which is why callers check the lower
// bound as well.
std::optional<int> small_number(std::string_view s) {
  int v = 0;
  if (s.empty() || s.size() > 2) return std::nullopt;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<Part> parse_part(std::string_view f) {
  static const std::pair<std::string_view, PartKind> kPlain[] = {
      {"v", PartKind::v},     {"n", PartKind::n},   {"adj", PartKind::adj},
      {"adv", PartKind::adv}, {"pre", PartKind::pre}, {"c", PartKind::c},
      {"pt", PartKind::pt}};
  for (auto [word, kind] : kPlain)
    if (f == word) return Part::simple(kind);
  for (auto [word, kind] : {std::pair{std::string_view("art"), PartKind::art},
                            std::pair{std::string_view("pro"), PartKind::pro}}) {
    // The shortest match is the word plus two brackets, so "pro()" passes and yields an empty
    // text.
    if (f.size() < word.size() + 2 || !f.starts_with(word) || f[word.size()] != '(' ||
        f.back() != ')')
      continue;
    std::string_view text = f.substr(word.size() + 1, f.size() - word.size() - 2);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
      text = text.substr(1, text.size() - 2);
    // One surrounding pair of quotes is already gone here, so pro("rel") and pro(rel) both arrive
    // as rel; a quote, bracket or backslash still inside makes the part unknown.
    if (text.find_first_of("\"()\\") != std::string_view::npos) return std::nullopt;
    return Part{kind, {}, std::string(text)};
  }
  return std::nullopt;
}

void check_key(std::string_view key, const char* what, const std::string& name, int line_no) {
  if (key.empty()) fail(name, line_no, std::string("empty ") + what);
  if (has_capital(key)) fail(name, line_no, std::string(what) + " '" + std::string(key) +
                                                "' has a capital letter (keys are lower-case)");
  if (key.size() > kMaxKeyBytes)
    fail(name, line_no, std::string(what) + " '" + std::string(key) + "' is longer than " +
                            std::to_string(kMaxKeyBytes) + " bytes");
}

}  // namespace

bool parse_dic_source_line(std::string_view line, const std::string& name, int line_no,
                           SourceEntry& out) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    // Tested only at the start of a field, so a '#' inside a word stays part of that word.
    if (line[i] == '#') break;  // comment to the end of the line
    std::size_t j = line.find_first_of(" \t\r", i);
    if (j == std::string_view::npos) j = line.size();
    fields.push_back(line.substr(i, j - i));
    i = j;
  }
  if (fields.empty()) return false;
  if (fields.size() < 2) fail(name, line_no, "missing part of speech after '" +
                                                 std::string(fields[0]) + "'");
  SourceEntry e;
  e.line = line_no;
  check_key(fields[0], "word", name, line_no);
  e.base = std::string(fields[0]);
  if (fields[1] == "name") {
    if (fields.size() > 2)
      fail(name, line_no, "'name' takes no forms, got '" + std::string(fields[2]) + "'");
    e.name = true;
    e.part = Part::simple(PartKind::unknown);
    out = std::move(e);
    return true;
  }
  std::optional<Part> part = parse_part(fields[1]);
  if (!part) fail(name, line_no, "unknown part of speech '" + std::string(fields[1]) + "'");
  e.part = *part;
  const bool inflects = e.part.kind == PartKind::v || e.part.kind == PartKind::n ||
                        e.part.kind == PartKind::adj || e.part.kind == PartKind::adv;
  // The limit depends on the base as well as the kind: "be" as a verb has more forms than other
  // verbs, so 8=was is accepted for it alone.
  const int top = highest_form(e.part.kind, e.part.kind == PartKind::v && e.base == "be");
  for (std::size_t f = 2; f < fields.size(); ++f) {
    std::string_view r = fields[f];
    if (!inflects)
      fail(name, line_no, "'" + std::string(fields[1]) + "' takes no forms, got '" +
                              std::string(r) + "'");
    if (r == "dbl") {
      e.dbl = true;
    } else if (r.starts_with("-")) {
      // This branch comes before the search for '=', so "-2=x" is read as an absent form and
      // refused, because "2=x" is no number.
      auto k = small_number(r.substr(1));
      if (!k || *k < 1 || *k > top)
        fail(name, line_no, "bad absent form '" + std::string(r) + "' (forms 1 to " +
                                std::to_string(top) + ")");
      e.absent.push_back(*k);
    } else if (std::size_t eq = r.find('='); eq != std::string_view::npos) {
      auto k = small_number(r.substr(0, eq));
      // Starts at 2 because form 1 is the base itself, which can be marked absent but not
      // replaced.
      if (!k || *k < 2 || *k > top)
        fail(name, line_no, "bad form number in '" + std::string(r) + "' (forms 2 to " +
                                std::to_string(top) + ")");
      check_key(r.substr(eq + 1), "form", name, line_no);
      e.forms.push_back({*k, std::string(r.substr(eq + 1))});
    } else {
      fail(name, line_no, "bad reference '" + std::string(r) + "' (K=FORM, -K or dbl)");
    }
  }
  // Assigned only once the whole line has been accepted, so out is unchanged when the line throws.
  out = std::move(e);
  return true;
}

std::vector<SourceEntry> parse_dic_source(std::string_view text, const std::string& name) {
  std::vector<SourceEntry> out;
  for_each_line(text, [&](std::string_view line, int line_no) {
    SourceEntry e;
    if (parse_dic_source_line(line, name, line_no, e)) out.push_back(std::move(e));
  });
  return out;
}

// Settles doubling first, because it changes what the rules make and therefore which given forms
// count as irregular. Absent forms and then given forms add their codes, and the list is sorted
// last. Kinds without inflected forms, and names, return at once with the part as parsed and no
// records.
ComputedEntry compute_entry(const SourceEntry& entry, const LetterClasses& letters,
                            const std::string& name) {
  ComputedEntry out{entry.base, entry.part, {}, entry.name};
  const PartKind kind = entry.part.kind;
  if (kind != PartKind::v && kind != PartKind::n && kind != PartKind::adj &&
      kind != PartKind::adv)
    return out;
  FormRules rules(letters, nullptr);
  auto rule = [&](bool dbl, int k) {
    // The rules see a list that is empty or holds only the doubling code, so the answer is the
    // regular form, uninfluenced by the entry's other anomalies.
    return rules.check_form(entry.base, Part{kind, dbl ? AnomalyList{512} : AnomalyList{}, {}}, k);
  };
  // Doubling: asked for, or the only way the rules make a given form. Nouns
  // and adverbs never double.
  bool dbl = entry.dbl;
  if (!dbl && (kind == PartKind::v || kind == PartKind::adj)) {
    for (const SourceForm& f : entry.forms) {
      // Both tests are needed. For "stop v 2=stopped" only the doubling rule makes the form, so
      // doubling is switched on; "ran" for "run" is made by neither, so it proves nothing and is
      // left to become an irregular record.
      if (rule(false, f.form_no) != f.form && rule(true, f.form_no) == f.form) dbl = true;
    }
  }
  AnomalyList list;
  for (int k : entry.absent) {
    bool given = std::any_of(entry.forms.begin(), entry.forms.end(),
                             [&](const SourceForm& f) { return f.form_no == k; });
    if (given) fail(name, entry.line, "form " + std::to_string(k) + " is both given and absent");
    list.push_back(k);
  }
  for (int k = 2; k <= 9; ++k) {
    std::vector<std::string> given;
    for (const SourceForm& f : entry.forms)
      if (f.form_no == k && std::find(given.begin(), given.end(), f.form) == given.end())
        given.push_back(f.form);
    if (given.empty()) continue;
    std::optional<std::string> made = rule(dbl, k);
    // An empty result also differs from any given form, so a form the rules do not make is
    // recorded as irregular. For "child n 2=children" this adds 258 (256+2) and the record {2,
    // "children"}.
    if (made != given.front()) {
      list.push_back(256 + k);
      for (const std::string& g : given) out.records.push_back({k, g});
    } else {
      // The rule makes the preferred form; the variants are recognised only.
      for (std::size_t i = 1; i < given.size(); ++i) out.records.push_back({k, given[i]});
    }
  }
  if (dbl && kind != PartKind::n && kind != PartKind::adv) list.push_back(512);
  // Sorting makes the list independent of the order in which references were written, so
  // build_dictionary sees two such lines as the same part. A verb with "dbl 2=ran -3" ends up with
  // [3,258,512], and a repeated "-3" leaves a single 3.
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  out.part.anomalies = std::move(list);
  return out;
}

}  // namespace velmor::lexicon
