// The sentence writer: whole sentences, sentence parts and end marks, and
// the entry points of the writers.
#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>

#include "english_writer/english_writer.h"
#include "english_writer/writer.h"
#include "grammar/passive.h"

namespace velmor::english {

bool Writer::write_sent(const sent& s) {
  // A modal verb put before the subject of an earlier question has no say
  // in this sentence.
  clear_modal_do();
  auto guard = nest();
  if (const auto* x = s.get_if<sent::s>()) {
    if (const auto* q = x->type->get_if<senttype::q>()) {
      unfixed();
      return write_q(*x->subject, *x->predicate, q->kind);
    }
    // A passive verb is stored in active order; it is written in passive
    // order again. Any other sentence is written as it stands, without a
    // copy of its parts; one whose first verb is not passive (most
    // answers) is not taken apart for the test.
    const auto passive =
        chk_p_v(s) ? chk_pred_form_write(1, *x->subject, *x->predicate) : std::nullopt;
    if (passive) unfixed();
    const subjp& subject = passive ? passive->first : *x->subject;
    const predp& predicate = passive ? passive->second : *x->predicate;
    return write_subjp(subject) && write_predp(predicate) && write_senttype(*x->type);
  }
  if (const auto* x = s.get_if<sent::l>()) return write_logexp(x->exp);
  if (const auto* x = s.get_if<sent::fun>()) {
    word("#", x->name, "(");
    write_fun_args(x->args);
    out += ')';
    return true;
  }
  if (const auto* x = s.get_if<sent::pred>()) {
    word("_", x->name, "(");
    write_fun_args(x->args);
    out += ')';
    return true;
  }
  if (const auto* x = s.get_if<sent::comm>()) {
    word(x->command, ":");
    return x->argument->is<sent::n>() || write_sent(*x->argument);
  }
  if (const auto* x = s.get_if<sent::comm1>()) {
    word(x->command, ":");
    if (!write_tokl(x->tokens)) return false;
    out += '.';
    return true;
  }
  if (const auto* x = s.get_if<sent::comm2>()) {
    word(x->op, ":");
    write_fun_args(x->operands);
    out += '.';
    return true;
  }
  if (s.is<sent::c>()) {
    out += kRulePlaceholder;
    return true;
  }
  if (s.is<sent::b>()) {
    out += kCompoundPlaceholder;
    return true;
  }
  return false;  // n
}

bool Writer::write_sentterm(const sentterm& t) {
  return std::visit(
      [&](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, sentterm::stsent>) return write_sent(x.x);
        if constexpr (std::is_same_v<T, sentterm::stsubjp>) return write_subjp(x.x);
        if constexpr (std::is_same_v<T, sentterm::stpredp>) return write_predp(x.x);
        if constexpr (std::is_same_v<T, sentterm::stdirobj>) return write_dirobj(0, x.x);
        if constexpr (std::is_same_v<T, sentterm::stindirobj>) return write_indirobj(x.x);
        if constexpr (std::is_same_v<T, sentterm::stadv_m>) return write_advm(Pass::all, x.x);
        if constexpr (std::is_same_v<T, sentterm::stnounp>) return write_nounp(0, x.x);
        if constexpr (std::is_same_v<T, sentterm::stdeterm>) return write_determ(x.x);
        if constexpr (std::is_same_v<T, sentterm::stword>) {
          // An answer word such as "Yes" is written bare, without quotes.
          if (const auto* s = x.x.template get_if<words1::s>()) {
            word(s->text);
            return true;
          }
          return write_word(x.x);
        }
      },
      t.alt);
}

// ---- Entry points ----------------------------------------------------------------

namespace {

// Runs one writer in a context of its own, so that nothing of one call
// (flags, depth) reaches another, appending to `out` in its place, so that
// its room serves the next call; what a writer that fails or throws has
// appended is cut off again.
template <class F>
bool append_with(FormSource& forms, WordValues& values, std::string& out, F&& f) {
  const std::size_t start = out.size();
  Writer w(forms, values, out);
  bool written = false;
  try {
    written = f(w);
  } catch (...) {
    out.resize(start);
    throw;
  }
  if (!written) out.resize(start);
  return written;
}

// The text of one writer after `in`, as a string of its own.
template <class F>
std::optional<std::string> text_with(FormSource& forms, WordValues& values, std::string_view in, F&& f) {
  // Room for a line of usual length at once, instead of growing it word
  // by word.
  std::string out;
  out.reserve(in.size() + 80);
  out += in;
  if (!append_with(forms, values, out, f)) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> EnglishWriter::write_sent(const sent& s, std::string_view in) {
  return text_with(forms_, values_, in, [&](Writer& w) { return w.write_sent(s); });
}

bool EnglishWriter::append_sent(const sent& s, std::string& out) {
  return append_with(forms_, values_, out, [&](Writer& w) { return w.write_sent(s); });
}

bool EnglishWriter::append_sent(const sent& s, std::string& out, WrittenNames& names) {
  return append_with(forms_, values_, out, [&](Writer& w) {
    w.note_names(names);
    return w.write_sent(s);
  });
}

bool EnglishWriter::rewrite_names(std::string& out, WrittenNames& names,
                                  std::span<std::string* const> changed) const {
  if (!names.whole_) return false;
  auto& spans = names.spans_;
  // Each changed text is one of a noted name's; nothing is written before
  // all of them are known to be. The names before the first changed one
  // stay as they stand.
  WrittenNames::Span* const end = spans.data() + spans.size();
  WrittenNames::Span* first = end;
  for (const std::string* text : changed) {
    WrittenNames::Span* holder = nullptr;
    for (WrittenNames::Span& s : spans) {
      if (!std::less<>{}(text, s.names.data()) && std::less<>{}(text, s.names.data() + s.names.size())) {
        holder = &s;
        break;
      }
    }
    if (holder == nullptr) {
      for (WrittenNames::Span& s : spans) s.changed = false;
      return false;
    }
    holder->changed = true;
    first = std::min(first, holder);
  }
  // Each changed name written anew over its old text, what follows it
  // moved along when the length differs.
  std::size_t moved = 0;  // modulo: the text may have got shorter
  for (WrittenNames::Span* at = first; at != end; ++at) {
    WrittenNames::Span& s = *at;
    s.begin += moved;
    s.end += moved;
    if (!s.changed) continue;
    s.changed = false;
    const std::size_t before = out.size();
    grammar::write_prop_str(out, s.begin, s.end - s.begin, s.names);
    moved += out.size() - before;
    s.end += out.size() - before;
  }
  return true;
}

std::optional<std::string> EnglishWriter::write_sentterm(const sentterm& part, std::string_view in) {
  return text_with(forms_, values_, in, [&](Writer& w) { return w.write_sentterm(part); });
}

bool EnglishWriter::append_sentterm(const sentterm& part, std::string& out) {
  return append_with(forms_, values_, out, [&](Writer& w) { return w.write_sentterm(part); });
}

std::optional<std::string> EnglishWriter::write_nounp1(int modal, const nounp1& np,
                                                       std::string_view in) {
  return text_with(forms_, values_, in, [&](Writer& w) { return w.write_nounp1(modal, np); });
}

std::string EnglishWriter::sentence_text(const sent& s, std::string_view in) {
  if (auto text = write_sent(s, in)) return *text;
  return std::string(in) +
         std::string(s.is<sent::l>() ? kConditionPlaceholder : kSentencePlaceholder);
}

std::optional<std::string> EnglishWriter::to_str(const sterm& term) {
  // The tag is compared before anything is converted; a tagged compound
  // that does not convert is no word either.
  auto part = [&]() -> std::optional<TextPart> {
    auto as_part = [](auto x) -> std::optional<TextPart> {
      if (!x) return std::nullopt;
      return TextPart(std::move(*x));
    };
    if (const auto* c = term.get_if<sterm::c>()) {
      const std::string& tag = c->tag;
      if (tag == "sp") return as_part(conv::subjp_list(term));
      if (tag == "np") return as_part(conv::nounp_list(term));
      if (tag == "np1") return as_part(conv::nounp1_list(term));
      if (tag == "pp") return as_part(conv::predp_list(term));
      if (tag == "vp") return as_part(conv::verbp_list(term));
      if (tag == "vp1") return as_part(conv::verbp1_list(term));
      if (tag == "do") return as_part(conv::dirobj_list(term));
      if (tag == "am") return as_part(conv::adv_m_list(term));
      if (tag == "a1") return as_part(conv::adv_m1_list(term));
      if (tag == "io") return as_part(conv::indirobj_list(term));
      if (tag == "pr") return as_part(conv::prepp_list(term));
      if (tag == "d") return as_part(conv::determ_list(term));
      return std::nullopt;
    }
    return as_part(conv::word_list(term));
  }();
  if (!part) return std::nullopt;
  return to_str(*part);
}

std::optional<std::string> EnglishWriter::to_str(const TextPart& part) {
  auto text = text_with(forms_, values_, {}, [&](Writer& w) {
    return std::visit(
        [&](const auto& x) -> bool {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, subjp>) return w.write_subjp(x);
          if constexpr (std::is_same_v<T, nounp>) return w.write_nounp(0, x);
          if constexpr (std::is_same_v<T, nounp1>) return w.write_nounp1(0, x);
          if constexpr (std::is_same_v<T, predp>) return w.write_predp(x);
          if constexpr (std::is_same_v<T, verbp>) return w.write_verbp(x);
          if constexpr (std::is_same_v<T, verbp1>) return w.write_verbp1(1, 0, x);
          if constexpr (std::is_same_v<T, dirobj>) return w.write_dirobj(0, x);
          if constexpr (std::is_same_v<T, adv_m>) return w.write_advm(Pass::all, x);
          if constexpr (std::is_same_v<T, adv_m1>) return w.write_advm1(Pass::all, x);
          if constexpr (std::is_same_v<T, indirobj>) return w.write_indirobj(x);
          if constexpr (std::is_same_v<T, prepp1>) return w.write_prepp1(x);
          if constexpr (std::is_same_v<T, determ>) return w.write_determ(x);
          if constexpr (std::is_same_v<T, words1>) return w.write_word(x);
        },
        part);
  });
  // The first character is the blank before the first word.
  if (!text || text->empty()) return std::nullopt;
  return text->substr(1);
}

}  // namespace velmor::english
