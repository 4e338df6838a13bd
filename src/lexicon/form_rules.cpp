// English spelling rules of the numbered forms and the working anomaly facts.
#include "lexicon/form_rules.h"

#include <algorithm>
#include <stdexcept>

#include "lexicon/part_term.h"
#include "lexicon/text_lines.h"

namespace velmor::lexicon {

namespace {

// Builds the inflected spellings of a base word and names them. For verbs other than "be", nouns,
// adjectives and adverbs, the part's anomaly list is decoded into the working facts an_, then run
// walks the form numbers. Such a form past the first is dropped when marked absent, fetched when
// marked irregular and a record is found, and otherwise spelled by rules that consult the letter
// classes. The public generators clear an_ before decoding, and the facts stay readable
// afterwards. "be" bypasses facts and rules through a fixed table. The free functions at the end
// turn form numbers into names and printable lines.
bool ends_with(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

int highest_form(PartKind kind, bool be) {
  switch (kind) {
    case PartKind::v: return be ? 9 : 5;
    case PartKind::n: return 2;
    case PartKind::adj:
    case PartKind::adv: return 3;
    case PartKind::art:
    case PartKind::pro:
    case PartKind::pre:
    case PartKind::c:
    case PartKind::pt: return 1;
    case PartKind::unknown: return 0;
  }
  return 0;
}

void LetterClasses::add(std::vector<std::string>& facts, ByteCounts& bytes, std::string letter) {
  // Must run before the move below, which leaves `letter` unspecified. The cast keeps bytes above
  // 127 from becoming negative indexes where char is signed.
  if (letter.size() == 1) ++bytes[static_cast<unsigned char>(letter[0])];
  facts.push_back(std::move(letter));
}

// One-byte letters are answered from the table; an empty or longer string is counted by walking
// the facts. Both ways count duplicates.
int LetterClasses::count(const std::vector<std::string>& facts, const ByteCounts& bytes,
                         std::string_view letter) {
  if (letter.size() == 1) return bytes[static_cast<unsigned char>(letter[0])];
  return static_cast<int>(std::count(facts.begin(), facts.end(), letter));
}

// Adds to the classes already held, without clearing them. Facts added before a bad line stay in
// place when the exception leaves.
void LetterClasses::read_facts(std::string_view text, const std::string& name) {
  for_each_line(text, [&](std::string_view line, int line_no) {
    std::size_t b = line.find_first_not_of(" \t");
    if (b == std::string_view::npos) return;
    // A non-blank character exists at this point, so the second search cannot fail.
    line = line.substr(b, line.find_last_not_of(" \t") - b + 1);
    auto arg = [&](std::string_view functor) -> std::optional<std::string> {
      // functor("X") with X one character, no escapes needed for letters.
      if (!line.starts_with(functor)) return std::nullopt;
      std::string_view rest = line.substr(functor.size());
      // The minimum of four keeps the opening and closing quotes distinct: (") has three
      // characters yet would pass the other tests, and the length computed below would wrap
      // around.
      if (rest.size() < 4 || rest.front() != '(' || rest[1] != '"' || !rest.ends_with("\")"))
        return std::nullopt;
      // Drops two characters from each end: ("b") has five, so one is left, b.
      std::string_view inner = rest.substr(2, rest.size() - 4);
      // A quote or backslash inside makes the line match neither functor, so it ends in the
      // exception below.
      if (inner.find('"') != std::string_view::npos || inner.find('\\') != std::string_view::npos)
        return std::nullopt;
      return std::string(inner);
    };
    if (auto c = arg("consonant")) {
      add_consonant(*c);
    } else if (auto v = arg("vowel")) {
      add_vowel(*v);
    } else {
      throw std::runtime_error(name + ":" + std::to_string(line_no) +
                               ": expected consonant(\"x\") or vowel(\"x\")");
    }
  });
}

LetterClasses LetterClasses::english() {
  LetterClasses l;
  for (char c = 'a'; c <= 'z'; ++c) {
    std::string s(1, c);
    if (s == "a" || s == "e" || s == "i" || s == "o" || s == "u")
      l.add_vowel(s);
    else
      l.add_consonant(s);
  }
  return l;
}

// ---- working facts ----

void FormRules::get_an(const AnomalyList& list) {
  // Appends without clearing, so callers that want only this list must empty an_ first. 258 gives
  // code 1, form 2; 512 gives code 2, form 0; 4 gives code 0, form 4.
  for (int x : list) an_.push_back({x / 256, x % 256});
}

bool FormRules::has_an(int code, int form_no) const {
  return std::any_of(an_.begin(), an_.end(),
                     [&](const An& a) { return a.code == code && a.form_no == form_no; });
}

// Looks at the code alone, whatever form number the fact carries.
bool FormRules::has_doubling() const {
  return std::any_of(an_.begin(), an_.end(), [](const An& a) { return a.code == 2; });
}

// Removes the first fact for the form, whatever its code, and returns that code so that restore_an
// can put it back; -1 means there was none.
int FormRules::del_an(int form_no) {
  auto it = std::find_if(an_.begin(), an_.end(), [&](const An& a) { return a.form_no == form_no; });
  if (it == an_.end()) return -1;
  int code = it->code;
  an_.erase(it);
  return code;
}

// The fact returns at the front, not at its old place, so the order seen through an() can change.
// has_an does not depend on order.
void FormRules::restore_an(int code, int form_no) {
  if (code != -1) an_.insert(an_.begin(), An{code, form_no});
}

// ---- letter tests ----

bool FormRules::before_is_consonant(const std::string& s) const {
  // Tests the letter before the last one. A word of fewer than two letters fails both this test
  // and the vowel one.
  return s.size() >= 2 && letters_.is_consonant(s[s.size() - 2]);
}
bool FormRules::before_is_vowel(const std::string& s) const {
  return s.size() >= 2 && letters_.is_vowel(s[s.size() - 2]);
}

// Stem for "ed", and for "er" and "est" of adjectives. "carry" gives "carri", and "stop" with the
// doubling fact gives "stopp"; without that fact it stays "stop".
std::string FormRules::past_stem(const std::string& base) const {
  if (base.empty()) return base;
  char last = base.back();
  std::string head = base.substr(0, base.size() - 1);
  // The e goes whatever precedes it, since the endings bring their own: "agree" gives "agre", then
  // "agreed".
  if (last == 'e') return head;
  if (last == 'y' && before_is_consonant(base)) return head + "i";
  if (letters_.is_consonant(last) && before_is_vowel(base) && has_doubling()) return base + last;
  return base;
}

std::string FormRules::ing_stem(const std::string& base) const {
  if (base.empty()) return base;
  char last = base.back();
  // Unlike past_stem, drops the e only after a consonant: "make" gives "mak" for "making", while
  // "see" stays whole for "seeing". A final y is never turned into i here.
  if (last == 'e' && before_is_consonant(base)) return base.substr(0, base.size() - 1);
  if (letters_.is_consonant(last) && before_is_vowel(base) && has_doubling()) return base + last;
  return base;
}

std::string FormRules::noun_plural(const std::string& base) const {
  if (!base.empty()) {
    char last = base.back();
    if (last == 's' || last == 'x') return base + "es";
    // The letter before decides: "city" gives "cities", but "day" falls through to "days". The o
    // rule below splits the same way, "hero" to "heroes" and "radio" to "radios".
    if (last == 'y' && before_is_consonant(base)) return base.substr(0, base.size() - 1) + "ies";
    if (last == 'o' && before_is_consonant(base)) return base + "es";
  }
  if (ends_with(base, "sh") || ends_with(base, "ch")) return base + "es";
  return base + "s";
}

std::string FormRules::person_3(const std::string& base) const {
  if (!base.empty()) {
    char last = base.back();
    // Here o takes "es" without a look at the letter before it: "go" gives "goes".
    if (last == 's' || last == 'x' || last == 'z' || last == 'o') return base + "es";
    if (last == 'y' && before_is_consonant(base)) return base.substr(0, base.size() - 1) + "ies";
  }
  if (ends_with(base, "sh") || ends_with(base, "ch")) return base + "es";
  return base + "s";
}

// Step 3 of a numbered form k >= 2: the spelling rule.
std::optional<std::string> FormRules::rule_form(const std::string& base, PartKind kind, int k) {
  switch (kind) {
    case PartKind::n:
      return noun_plural(base);
    case PartKind::v:
      // Form 4 has no case here; v_4form obtains it by asking for form 2.
      if (k == 2) return past_stem(base) + "ed";
      if (k == 3) return ing_stem(base) + "ing";
      if (k == 5) return person_3(base);
      return std::nullopt;
    case PartKind::adj:
      // Adjectives share the verb's past stem: "happy" gives "happier", "large" gives "largest",
      // and "big" with the doubling fact gives "bigger".
      return past_stem(base) + (k == 2 ? "er" : "est");
    case PartKind::adv:
      // Adverbs in "ly" or shorter than two letters have no degrees by rule. The others take the
      // ending with no stem change, as "fast" to "faster".
      if (base.size() < 2 || ends_with(base, "ly")) return std::nullopt;
      return base + (k == 2 ? "er" : "est");
    default:
      return std::nullopt;
  }
}

// A form k >= 2 of n, v (not 4), adj or adv: absent, stored, else the rule.
std::optional<std::string> FormRules::numbered(const std::string& base, PartKind kind, int k) {
  // Tested first, so an absent mark wins when the same form is also marked irregular.
  if (has_an(0, k)) return std::nullopt;
  // With no source, or no record in it, control falls through to the spelling rule.
  if (has_an(1, k) && irregular_ != nullptr) {
    if (auto f = irregular_->irregular_form(base, kind, k)) return f;
  }
  return rule_form(base, kind, k);
}

// The participle 2: absent, stored, else the rule's past with the form 2
// fact set aside for the time of the computation.
std::optional<std::string> FormRules::v_4form(const std::string& base) {
  if (has_an(0, 4)) return std::nullopt;
  if (has_an(1, 4) && irregular_ != nullptr) {
    if (auto f = irregular_->irregular_form(base, PartKind::v, 4)) return f;
  }
  // A form 2 marked absent or irregular must not decide form 4. With the list {258}, "mow" has the
  // fact (1, 2) removed, gets "mowed" by rule, then has the fact put back. The doubling fact 512
  // carries form 0, so it survives the removal and "stop" still gives "stopped".
  int code = del_an(2);
  std::optional<std::string> past = numbered(base, PartKind::v, 2);
  restore_an(code, 2);
  return past;
}

bool FormRules::run(const std::string& base, const Part& part, int only_form,
                    FunctionRef<bool(int, const std::string&)> k) {
  // Only the verb "be" uses the table; the same spelling under another kind follows the ordinary
  // path.
  const bool be = part.kind == PartKind::v && base == "be";
  const int last = highest_form(part.kind, be);
  const int first = only_form > 0 ? only_form : 1;
  const int stop = only_form > 0 ? only_form : last;
  // Zero passes, because it asks for every form from 1 to `last`.
  if (only_form > last || only_form < 0) return false;
  for (int no = first; no <= stop; ++no) {
    std::optional<std::string> w;
    if (be) {
      w = be_form(no);
    } else if (no == 1) {
      // Form 1 is the base itself. Only an absent mark affects it; an irregular mark is not
      // consulted.
      if (!has_an(0, 1)) w = base;
    } else if (part.kind == PartKind::v && no == 4) {
      w = v_4form(base);
    } else {
      w = numbered(base, part.kind, no);
    }
    // An absent form is skipped and the walk goes on to the next number.
    if (w && k(no, *w)) return true;
  }
  return false;
}

bool FormRules::check_forms(const std::string& base, const Part& part,
                            FunctionRef<bool(int, const std::string&)> k) {
  // get_an appends, so facts of the previous call would otherwise mix with these. For "be" and the
  // kinds without numbered rules, an_ stays empty.
  an_.clear();
  switch (part.kind) {
    case PartKind::v:
      if (base == "be") {
        // The fixed table only for the exact list; any other list: no form.
        if (part.anomalies != kBeAnomalies) return false;
        return run(base, part, 0, k);
      }
      [[fallthrough]];
    case PartKind::n:
    case PartKind::adj:
    case PartKind::adv:
      get_an(part.anomalies);
      return run(base, part, 0, k);
    case PartKind::art:
    case PartKind::pro:
    case PartKind::pre:
    case PartKind::c:
    case PartKind::pt:
      // These kinds have the base as their single form; no anomaly is read.
      return k(1, base);
    case PartKind::unknown:
      return false;
  }
  return false;
}

std::optional<std::string> FormRules::check_form(const std::string& base, const Part& part,
                                                 int form_no) {
  an_.clear();
  // Zero must stop here, since run would take it as a request for every form and `take` would keep
  // the first.
  if (form_no <= 0) return std::nullopt;
  std::optional<std::string> out;
  // Returning true ends run after the first word. If the form is absent, `take` is not called and
  // `out` stays empty.
  auto take = [&](int, const std::string& w) {
    out = w;
    return true;
  };
  switch (part.kind) {
    case PartKind::v:
      if (base == "be") {
        if (part.anomalies != kBeAnomalies) return std::nullopt;
        run(base, part, form_no, take);
        return out;
      }
      [[fallthrough]];
    case PartKind::n:
    case PartKind::adj:
    case PartKind::adv:
      get_an(part.anomalies);
      run(base, part, form_no, take);
      return out;
    case PartKind::art:
    case PartKind::pro:
    case PartKind::pre:
    case PartKind::c:
    case PartKind::pt:
      if (form_no == 1) return base;
      return std::nullopt;
    case PartKind::unknown:
      return std::nullopt;
  }
  return std::nullopt;
}

std::vector<std::pair<int, std::string>> FormRules::all_forms(const std::string& base,
                                                              const Part& part) {
  std::vector<std::pair<int, std::string>> out;
  // The callback returns false so that the enumeration runs to its end.
  check_forms(base, part, [&](int no, const std::string& w) {
    out.emplace_back(no, w);
    return false;
  });
  return out;
}

std::optional<std::string> be_form(int form_no) {
  static constexpr const char* kForms[] = {"be", "was", "being", "been", "is",
                                           "am", "are", "was",   "were"};
  // Guards the index below. Forms 2 and 8 share the word "was", so a word does not identify its
  // form number.
  if (form_no < 1 || form_no > 9) return std::nullopt;
  return std::string(kForms[form_no - 1]);
}

std::optional<std::string> restore_chars(const Part& part, int form_no, const std::string& base) {
  // Decided before the kind is looked at, so even an unknown part gets "n" for form 0.
  if (form_no == 0) return std::string("n");
  auto named = [](const char* functor, const char* name) {
    return std::string(functor) + "(" + name + ")";
  };
  static constexpr const char* kVerb[] = {"infinitive",    "past_indefinite", "participle_1",
                                          "participle_2",  "person_3",        "person_1",
                                          "present_plural", "past_singular",  "past_plural"};
  static constexpr const char* kDegree[] = {"initial", "comparative", "superlative"};
  switch (part.kind) {
    case PartKind::v:
      // The base matters only for forms 6 to 9, which are named for "be" alone. The range test
      // also keeps the table index valid.
      if (form_no >= 1 && (form_no <= 5 || (form_no <= 9 && base == "be")))
        return named("v_chars", kVerb[form_no - 1]);
      return std::nullopt;
    case PartKind::n:
      if (form_no == 1) return named("n_chars", "singular");
      if (form_no == 2) return named("n_chars", "plural");
      return std::nullopt;
    case PartKind::adj:
      if (form_no >= 1 && form_no <= 3) return named("adj_chars", kDegree[form_no - 1]);
      return std::nullopt;
    case PartKind::adv:
      if (form_no >= 1 && form_no <= 3) return named("adv_chars", kDegree[form_no - 1]);
      return std::nullopt;
    case PartKind::art:
    case PartKind::pt:
    case PartKind::pro:
    case PartKind::pre:
    case PartKind::c:
      if (form_no == 1) return std::string("n");
      return std::nullopt;
    case PartKind::unknown:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> form_name(const Part& part, int form_no, const std::string& base) {
  std::optional<std::string> term = restore_chars(part, form_no, base);
  if (!term) return std::nullopt;
  static constexpr struct {
    const char* term;
    const char* words;
  } kNames[] = {{"infinitive", "infinitive"},
                {"past_indefinite", "past"},
                {"participle_1", "present participle"},
                {"participle_2", "past participle"},
                {"person_3", "third person singular"},
                {"person_1", "first person singular"},
                {"present_plural", "present plural"},
                {"past_singular", "past singular"},
                {"past_plural", "past plural"},
                {"singular", "singular"},
                {"plural", "plural"},
                {"initial", "positive"},
                {"comparative", "comparative"},
                {"superlative", "superlative"}};
  const std::size_t open = term->find('(');
  // An empty string means the form exists without a name, which callers can tell from nothing.
  if (open == std::string::npos) return std::string();  // "n": the form has no name
  // Cuts out the text between the parentheses: "n_chars(plural)" has 15 characters with the
  // opening one at 7, so 15 - 7 - 2 = 6 characters remain, "plural".
  const std::string name = term->substr(open + 1, term->size() - open - 2);
  for (const auto& n : kNames)
    if (name == n.term) return std::string(n.words);
  return name;
}

std::vector<std::string> form_lines(const std::string& word, const Part& part,
                                    const std::vector<std::pair<int, std::string>>& forms, std::string_view gap) {
  std::vector<std::string> lines{word + std::string(gap) + part_name(part)};
  for (const auto& [no, form] : forms) {
    std::string line = std::to_string(no) + "  " + form;
    // A combination with no name and one outside the table both become "", and the line then ends
    // after the word.
    const std::string name = form_name(part, no, word).value_or("");
    if (!name.empty()) line += "  " + name;
    lines.push_back(std::move(line));
  }
  return lines;
}

bool eq_parts(const Part& a, const Part& b) {
  switch (a.kind) {
    case PartKind::v:
    case PartKind::n:
    case PartKind::adj:
    case PartKind::adv:
      // Anomaly lists are ignored here, so two verbs match even if they inflect differently. The
      // default branch compares whole parts, so articles with different texts are unequal.
      return a.kind == b.kind;
    default:
      return a == b;
  }
}

}  // namespace velmor::lexicon
