// The add-word conversation.
#include "lexicon/add_word.h"

#include "platform_layer/core/text_case.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace velmor::lexicon {

namespace {

constexpr const char* kAlreadyThere = " This word is already in the dictionary!";
constexpr const char* kTooLong = " This word is too long for the dictionary!";
constexpr const char* kAlreadyName = " This name is already in the dictionary!";

// Holds the state of one add-word exchange. run() drives it: next_part() yields a part of speech,
// check_doubling() and show_w_forms() refine it, and store() writes it. An empty optional from
// either refining step means that this part is dropped and the next code is tried.
class Conversation {
 public:
  Conversation(Dictionary& dic, gui::Questions& q, core::OutputRouter& out)
      : dic_(dic), q_(q), out_(out) {}

  void run(const std::string& typed);

 private:
  void line(const std::string& text) { out_.write("\n" + text); }
  // A closed dialog, a missing "text" field and an empty entry all come back as "", so callers
  // can't tell them apart.
  std::string inpline(const std::string& title, const std::string& prompt,
                      const std::string& init) {
    auto f = q_.custom({"myinpline", title, {{"prompt", prompt}, {"text", init}}});
    if (!f) return "";
    auto it = f->find("text");
    return it == f->end() ? "" : it->second;
  }
  std::optional<Part> next_part(const std::string& word, std::string& rest);
  void store_name(const std::string& word);
  std::optional<Part> check_doubling(const std::string& word, const Part& part);
  std::optional<Part> show_w_forms(const std::string& word, Part part);
  std::vector<std::pair<int, std::string>> ch_forms(const std::string& word, const Part& part);
  void store(const std::string& word, const Part& part);

  Dictionary& dic_;
  gui::Questions& q_;
  core::OutputRouter& out_;
  // Keyed by form number. show_w_forms() fills it, ch_forms() lays it over the generated forms,
  // and store() takes entries out as it turns them into records.
  std::map<int, std::string> w_an_;  // forms typed for the word being added
};

bool is_letter(char c) {
  // Bytes from 0x80 up count as letters, so non-ASCII text stays in one token. The cast is needed
  // because plain char may be signed, which would make those bytes negative.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Cuts the first token of `rest`: a name, a number or one other character.
std::optional<std::string> cut_token(std::string& rest) {
  // With " v n" the token is "v" and " n" stays in `rest` for the next call. "12ab" gives "12"
  // first and "ab" after it.
  std::size_t i = rest.find_first_not_of(" \t\r\n");
  if (i == std::string::npos) {
    rest.clear();
    return std::nullopt;
  }
  std::size_t j = i + 1;
  if (is_letter(rest[i])) {
    while (j < rest.size() && (is_letter(rest[j]) || is_digit(rest[j]) || rest[j] == '_')) ++j;
  } else if (is_digit(rest[i])) {
    while (j < rest.size() && is_digit(rest[j])) ++j;
  }
  std::string tok = rest.substr(i, j - i);
  rest.erase(0, j);
  return tok;
}

// The match is exact and case-sensitive, so "V" finds nothing. A pronoun comes back with an empty
// group, which next_part() fills in.
std::optional<Part> restore_part1(const std::string& code) {
  static const std::map<std::string, Part> kCodes = {
      {"v", Part::verb()},      {"n", Part::noun()},
      {"a", Part::adjective()}, {"adv", Part::adverb()},
      {"p", Part::simple(PartKind::pre)}, {"c", Part::simple(PartKind::c)},
      {"pt", Part::simple(PartKind::pt)}, {"pro", Part::pronoun("")}};
  auto it = kCodes.find(code);
  if (it == kCodes.end()) return std::nullopt;
  return it->second;
}

bool inflects(PartKind k) {
  return k == PartKind::v || k == PartKind::n || k == PartKind::adj || k == PartKind::adv;
}

// The whole string must be a number in int range: "12x", " 12", "+12" and an overflowing value are
// refused, while "-3" is accepted, so callers must check the sign themselves.
std::optional<int> whole_number(const std::string& s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// modify_anom: the entry put in front unless the list holds it already.
Part modify_anom(Part part, int entry) {
  auto& l = part.anomalies;
  // Adding 3 to {512} gives {3, 512}; adding 3 again changes nothing.
  if (std::find(l.begin(), l.end(), entry) == l.end()) l.insert(l.begin(), entry);
  return part;
}

// The code "name" puts the word in the names list on the way; the next
// part of speech is then read.
std::optional<Part> Conversation::next_part(const std::string& word, std::string& rest) {
  // `rest` shrinks with each token, so the next call resumes after the code returned here. Tokens
  // that are no known code, such as a comma, are passed over silently.
  while (auto tok = cut_token(rest)) {
    if (*tok == "name") {
      store_name(word);
      continue;
    }
    std::optional<Part> p = restore_part1(*tok);
    if (!p) continue;
    if (p->kind == PartKind::pro) {
      std::string prompt = "The group of the pronoun? Type its short name:\n";
      const auto& groups = pronoun_groups();
      for (std::size_t i = 0; i < groups.size(); ++i)
        prompt += (i % 3 == 0 ? "\n" : ", ") + groups[i].first + " - " + groups[i].second;
      auto group = q_.getString("", prompt + ".\n\n", "");
      if (!group) continue;  // cancelled: the code is skipped
      // A group typed with its full name is stored under its short one, as
      // the grammar looks it up.
      p->text = pronoun_group(*group);
    }
    return p;
  }
  return std::nullopt;
}

// Asks only for verbs and adjectives whose last two bytes are a vowel and then a consonant, as in
// "stop". Any other word passes through with its part unchanged.
std::optional<Part> Conversation::check_doubling(const std::string& word, const Part& part) {
  if (part.kind != PartKind::v && part.kind != PartKind::adj) return part;
  // The size test must come first: back() needs a non-empty word, and size() - 2 would wrap round
  // for a single byte.
  if (word.size() < 2 || !dic_.letters().is_consonant(word.back()) ||
      !dic_.letters().is_vowel(word[word.size() - 2]))
    return part;
  out_.write("\n\n\n\n                  Must I double end letter?");
  for (;;) {
    int choice = q_.listSelect("Choose", {"Yes", "No", "Help"}, 1);
    if (choice == 0) return Part{part.kind, {512}, {}};
    if (choice == 1) return part;
    if (choice == 2) {
      q_.note("", "  Help file is not available.");
      continue;
    }
    return std::nullopt;  // closed without a choice: the code is skipped
  }
}

std::vector<std::pair<int, std::string>> Conversation::ch_forms(const std::string& word,
                                                                const Part& part) {
  auto forms = dic_.rules().all_forms(word, part);
  // Typed forms replace generated ones by number; one whose number all_forms() doesn't return is
  // not shown.
  for (auto& [no, form] : forms)
    if (auto it = w_an_.find(no); it != w_an_.end()) form = it->second;
  return forms;
}

// Shows the forms and takes corrections until the user accepts them. `part` is a copy that gathers
// an anomaly entry per correction, so each new round shows the effect of the earlier ones.
std::optional<Part> Conversation::show_w_forms(const std::string& word, Part part) {
  if (!inflects(part.kind)) return part;
  for (;;) {
    const auto forms = ch_forms(word, part);
    for (const std::string& l : form_lines(word, part, forms)) line(l);
    std::string lines;
    for (const std::string& l : form_lines(word, part, forms, "   ")) lines += (lines.empty() ? "" : "\n") + l;
    line("                                Are all forms correct ?");
    // Any answer counts as yes, whatever its fields hold; only a closed dialog leads on to a
    // correction.
    auto yes = q_.custom({"check_forms", "Check forms",
                          {{"word", word}, {"part", part_text(part)}, {"lines", lines}}});
    if (yes) return part;
    out_.write("        No");
    int n = 0;
    for (;;) {
      auto v = whole_number(inpline("Correct form", " Input the number of wrong form >>  ", ""));
      // Asks again until the input is a number that restore_chars() accepts for this part.
      if (v && restore_chars(part, *v, word)) {
        n = *v;
        break;
      }
    }
    // The generated form (rule or stored), not one typed earlier.
    std::optional<std::string> generated = n > 0 ? dic_.check_form(word, part, n) : std::nullopt;
    // No form to correct under this number, so the whole part is given up, including corrections
    // already made.
    if (!generated) return std::nullopt;
    line(" Input empty string if word has no form with this number.");
    std::string typed = core::to_lower(inpline("Correct form", "Edit word>> ", *generated));
    // Erased first so that an empty entry also drops a form typed in an earlier round. For form 3,
    // an empty entry adds anomaly 3, while a typed one is kept under 3 and adds 259 (256 + 3).
    w_an_.erase(n);
    if (typed.empty()) {
      part = modify_anom(part, n);
    } else {
      w_an_[n] = typed;
      part = modify_anom(part, 256 + n);
    }
  }
}

void Conversation::store_name(const std::string& word) {
  // The limit is in bytes, so a word with multi-byte characters reaches it with fewer letters.
  if (word.size() > kMaxKeyBytes) {
    line(kTooLong);
    return;
  }
  if (!dic_.add_name(word)) line(kAlreadyName);
}

void Conversation::store(const std::string& word, const Part& part) {
  std::vector<SourceForm> records;
  // The rules object keeps its list between calls, so it is emptied before get_an() loads this
  // part's anomalies.
  dic_.rules().clear_an();
  if (inflects(part.kind)) {
    dic_.rules().get_an(part.anomalies);
    for (const An& a : dic_.rules().an()) {
      if (a.code != 1) continue;
      auto it = w_an_.find(a.form_no);
      if (it == w_an_.end()) continue;  // an irregular entry without a typed form
      records.push_back({a.form_no, it->second});
      // Taking the form out means a repeated entry for the same number can't produce a second
      // record.
      w_an_.erase(it);
    }
  }
  dic_.add_word(word, part, records);
}

void Conversation::run(const std::string& typed) {
  // Lookups see lower-case words only, so the word is stored lower-case.
  const std::string word = core::to_lower(inpline("Add word", "Edit word>> ", typed));
  if (word.empty()) return;
  line(" v   - verb,   n - noun,        a - adjective,");
  line(" adv - adverb, p - preposition, c - conjunction,");
  line(" pro - pronoun (a group follows: pers - personal, pos - possessive,");
  line("                refl - reflexive, demo - demonstrative, int - interrogative,");
  line("                rel - relative, conj - conjunctive, def - defining,");
  line("                indef - indefinite, neg - negative),");
  out_.write("\n");
  line(" You can join several part names with spaces between them.");
  line(" name - a personal name: a capitalised first word then reads as the name.");
  std::string codes = inpline("Add word",
                              " Input part of speech >>\n\nv-verb, n-noun, a-adjective, adv-adverb,\n"
                              "p-preposition, c-conjunction, pro-pronoun.\n\n"
                              "You can join several part names with spaces between them.",
                              "");
  // Each code is handled on its own: "v n" goes through the questions twice and can add the word
  // as a verb and as a noun.
  while (std::optional<Part> part = next_part(word, codes)) {
    std::optional<Part> doubled = check_doubling(word, *part);
    if (!doubled) continue;
    // Without this, forms typed for one part of speech would show up in the next one.
    w_an_.clear();
    std::optional<Part> final_part = show_w_forms(word, *doubled);
    if (!final_part) continue;
    if (dic_.check_word(word, *final_part)) {
      line(kAlreadyThere);
      continue;
    }
    // Tested before store(), so one overlong typed form rejects the whole part and nothing of it
    // is written.
    bool too_long = word.size() > kMaxKeyBytes ||
                    std::any_of(w_an_.begin(), w_an_.end(),
                                [](const auto& f) { return f.second.size() > kMaxKeyBytes; });
    if (too_long) {
      line(kTooLong);
      continue;
    }
    store(word, *final_part);
  }
}

}  // namespace

// False means the user declined the first question. True means only that the conversation ran,
// even if it stored nothing.
bool add_w(Dictionary& dic, gui::Questions& questions, core::OutputRouter& out,
           const std::string& word) {
  if (!questions.custom({"add_word", "Unknown word", {{"word", word}}})) return false;
  Conversation(dic, questions, out).run(word);
  return true;
}


}  // namespace velmor::lexicon
