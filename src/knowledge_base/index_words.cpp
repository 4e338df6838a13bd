// Which words of a sentence index it, by role, and the key strings.
#include <algorithm>
#include <charconv>

#include "grammar/term_text.h"
#include "knowledge_base/kb_store.h"
#include "term_conversion/pickers.h"

namespace velmor::kb {

using grammar::dirobj;
using grammar::nounp1;
using grammar::predp;
using grammar::subjp;
using grammar::verbp1;
using grammar::words1;

namespace {

// The bytes of a word field, which begins every word key.
constexpr std::size_t kWordField = 15;

}  // namespace

std::string word_field(std::string_view word) {
  std::string field;
  set_word_field(field, word);
  return field;
}

void set_word_field(std::string& key, std::string_view word) {
  const std::string_view cut = word.substr(0, kWordField);
  key.assign(kWordField - cut.size(), ' ');
  key.append(cut);
}

void set_key_number(std::string& key, std::uint32_t number) {
  // The number right-aligned in ten zeros.
  key.resize(kWordField);
  key.append(10, '0');
  char digits[10];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  std::copy(digits, end, key.end() - (end - digits));
}

void set_key_ref(std::string& key, std::string_view ref_text) {
  key.resize(kWordField);
  key.append(ref_text.size() < 10 ? 10 - ref_text.size() : 0, ' ');
  key.append(ref_text);
}

std::string word_key(std::string_view word, std::uint32_t number) {
  std::string key = word_field(word);
  set_key_number(key, number);
  return key;
}

std::string refs_key(std::string_view word, Ref ref) {
  std::string key = word_field(word);
  set_key_ref(key, extdb::ref_to_text(ref));
  return key;
}

namespace {

// The index word of a noun phrase's head word, if it gives one.
std::optional<std::string> head_word(const words1& w) {
  if (w.is<words1::w>() || w.is<words1::p>()) return grammar::word_str1(w);
  if (const auto* s = w.get_if<words1::s>()) return s->text;
  if (w.is<words1::v>() || w.is<words1::f>()) return std::string("@");
  return std::nullopt;
}

// The index word of one simple noun phrase, if it gives one.
std::optional<std::string> noun_word(const nounp1& np) {
  if (const words1* head = conv::get_noun_(np)) {
    if (auto w = head_word(*head)) return w;
    return std::nullopt;
  }
  if (np.is<nounp1::f>()) return std::string("@");
  return std::nullopt;
}

const grammar::sent::s* statement(const sent& x) { return x.get_if<sent::s>(); }

// Whether `np` is a formal noun phrase f(Name): it stands for any phrase.
bool formal_np(const grammar::nounp& np) { return np.is<grammar::nounp::f>(); }

bool open_predicate(const sent& x) {
  const auto* s = statement(x);
  return s && s->predicate->is<predp::f>();
}

}  // namespace

std::vector<std::string> pred_words(const sent& x) {
  if (open_predicate(x)) return {"@"};
  if (const auto* p = x.get_if<sent::pred>()) return {"_" + p->name};
  if (const auto* f = x.get_if<sent::fun>()) {
    if (f->name == "ehandler" || f->name == "mydraw") return {"#" + f->name};
    return {};
  }
  std::vector<std::string> out;
  conv::get_predp1(x, [&](const verbp1& vp) {
    if (const words1* verb = conv::get_pred_(vp)) {
      if (verb->is<words1::w>()) {
        if (auto base = grammar::word_str1(*verb)) out.push_back(*base);
      } else if (verb->is<words1::f>()) {
        out.push_back("@");
      }
    } else if (vp.is<verbp1::f>()) {
      out.push_back("@");
    }
    return false;
  });
  return out;
}

std::vector<std::string> subj_words(const sent& x) {
  const auto* s = statement(x);
  if (s && s->subject->is<subjp::f>()) return {"@"};
  // A formal subject s(f(Name)) (typed "@spX") is an open slot as well.
  if (s) {
    const grammar::nounp* np = nullptr;
    if (const auto* plain = s->subject->get_if<subjp::s>()) np = &*plain->np;
    if (const auto* labelled = s->subject->get_if<subjp::fs>()) np = &*labelled->np;
    if (np && formal_np(*np)) return {"@"};
  }
  std::vector<std::string> out;
  conv::get_subjnounp(x, [&](const nounp1& np) {
    if (auto w = noun_word(np)) out.push_back(std::move(*w));
    return false;
  });
  return out;
}

std::vector<std::string> obj_words(const sent& x) {
  if (open_predicate(x)) return {"@"};
  std::vector<std::string> out;
  conv::get_dirobj(x, [&](const dirobj& d) {
    // An open object, and the formal object d(f(Name)) (typed "@doX").
    const grammar::nounp* np = nullptr;
    if (const auto* plain = d.get_if<dirobj::d>()) np = &*plain->np;
    if (const auto* labelled = d.get_if<dirobj::fd>()) np = &*labelled->np;
    if (d.is<dirobj::f>() || (np && formal_np(*np))) {
      out.push_back("@");
      return false;
    }
    conv::get_dirobjnounp_(d, [&](const nounp1& np) {
      if (auto w = noun_word(np)) out.push_back(std::move(*w));
      return false;
    });
    return false;
  });
  return out;
}

}  // namespace velmor::kb
