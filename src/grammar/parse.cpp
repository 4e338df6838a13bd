// The parse entry, compound sentences (";" lists, "if" compounds, purpose
// clauses), the clause reader, assignments, commands and cla_sent.
#include "grammar/parse.h"

#include "grammar/sentence_grammar.h"
#include "grammar/word_tests.h"
#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform_layer/core/runtime_error.h"
#include "platform_layer/core/text_case.h"

namespace velmor::grammar {

// ---- cla_sent ----------------------------------------------------------------------

sent cla_sent(const cla& c) {
  if (const auto* s = c.get_if<cla::s>()) return sent::s{s->subject, s->predicate, s->type};
  if (const auto* l = c.get_if<cla::l>()) return sent::l{l->exp};
  if (const auto* f = c.get_if<cla::fun>()) return sent::fun{f->name, f->args};
  if (const auto* m = c.get_if<cla::comm>()) return sent::comm{m->command, m->argument};
  if (const auto* m = c.get_if<cla::comm1>()) return sent::comm1{m->command, m->tokens};
  if (const auto* m = c.get_if<cla::comm2>()) return sent::comm2{m->op, m->operands};
  const auto& p = c.as<cla::pred>();
  return sent::pred{p.name, p.args};
}

std::optional<cla> cla_sent(const sent& x) {
  if (const auto* s = x.get_if<sent::s>()) return cla::s{s->subject, s->predicate, s->type};
  if (const auto* l = x.get_if<sent::l>()) return cla::l{l->exp};
  if (const auto* f = x.get_if<sent::fun>()) return cla::fun{f->name, f->args};
  if (const auto* m = x.get_if<sent::comm>()) return cla::comm{m->command, m->argument};
  if (const auto* m = x.get_if<sent::comm1>()) return cla::comm1{m->command, m->tokens};
  if (const auto* m = x.get_if<sent::comm2>()) return cla::comm2{m->op, m->operands};
  if (const auto* p = x.get_if<sent::pred>()) return cla::pred{p->name, p->args};
  return std::nullopt;
}

symbol make_senttype(TokSpan rest) {
  return rest.size() == 1 && rest[0].is<onetok::exclmmark>() ? "e" : "n";
}

// ---- The parser object -------------------------------------------------------------

SentenceGrammar::SentenceGrammar(const SentenceReadings& readings, const Semantics& semantics,
                                 FormSource& forms, SentListFn sent_list)
    : readings_(readings),
      forms_(forms),
      sent_list_(std::move(sent_list)),
      exprs_(budget_, this),
      phrases_(readings, semantics, budget_, this, &exprs_) {}

std::optional<Word> SentenceGrammar::word_test(WordTest test, const onetok& tok) const {
  const std::string* w = word_of(tok);
  if (!w) return std::nullopt;
  return test(readings_, *w);
}

bool SentenceGrammar::word_is(YesTest test, TokSpan toks, std::size_t i) const {
  const std::string* w = i < toks.size() ? word_of(toks[i]) : nullptr;
  return w && test(readings_, *w);
}

SentenceParser::SentenceParser(const SentenceReadings& readings, const Semantics& semantics,
                               FormSource& forms, SentListFn sent_list)
    : g_(std::make_unique<SentenceGrammar>(readings, semantics, forms, std::move(sent_list))) {}

SentenceParser::~SentenceParser() = default;

ClauseReader& SentenceParser::clauses() { return *g_; }

namespace {

// A statement typed with "?" asks whether it holds: it is the general
// question with the same content, answered and never stored.
sent asked_as_typed(TokSpan rest, const sent& x) {
  const auto* s = x.get_if<sent::s>();
  if (!s || !s->type->is<senttype::s>() || rest.size() != 1 || !rest[0].is<onetok::questionmark>())
    return x;
  return sent::s{s->subject, s->predicate, senttype::q{"g"}};
}

}  // namespace

std::optional<sent> SentenceParser::read(TokSpan toks) {
  g_->start_sentence(toks.size());
  std::optional<sent> got;
  g_->s_sentence2(toks, [&](TokSpan rest, const sent& x) {
    // Only the end mark may be left: a rest that merely ends a clause
    // (";", "if", "so as to") holds words the reading would drop.
    if (!tom1(rest)) return false;
    got = asked_as_typed(rest, x);
    return true;
  });
  return got;
}

namespace {

void write_not_understood(core::OutputRouter& out) {
  out.write("\n");
  out.write(kNotUnderstood);
}

}  // namespace

ParseResult SentenceParser::parse(TokSpan toks, core::OutputRouter& out) {
  if (auto x = read(toks)) return ParseResult{ParseResult::Status::ok, std::move(*x)};
  write_not_understood(out);
  return ParseResult{};
}

// ---- A sentence as typed ----------------------------------------------------------------

namespace {

// The dictionary as the tokenizing of one sentence asks it, noting whether
// a word was added through the dialogue: that may change what any word
// reads as, the first one too.
class WatchedWords final : public WordSource {
 public:
  explicit WatchedWords(WordSource& dict) : dict_(dict) {}
  const std::vector<lexicon::Reading>& lookup(std::string_view lower_word) override { return dict_.lookup(lower_word); }
  bool add_word(std::string_view as_typed) override {
    added_ = true;
    return dict_.add_word(as_typed);
  }
  bool is_name(std::string_view lower_word) override { return dict_.is_name(lower_word); }
  // Whether a word was added through the dialogue.
  bool added() const { return added_; }

 private:
  WordSource& dict_;
  bool added_ = false;
};

bool is_auxiliary(std::string_view base) {
  return is_have_be1(base) == 1 || is_modal_q(base) == 1 || base == "do" || base == "will" ||
         base == "shall";
}

bool is_question_adverb(std::string_view base) {
  for (std::string_view adv : {"how", "why", "when", "where", "there"})
    if (base == adv) return true;
  return false;
}

// Whether a first word with these readings is a closed-class word: an
// article, pronoun, preposition, conjunction, particle, auxiliary or modal
// verb, question word, "there" or "not".
bool closed_class(std::string_view lower, const std::vector<lexicon::Reading>& found) {
  using lexicon::PartKind;
  if (lower == "not") return true;
  for (const lexicon::Reading& r : found) {
    switch (r.part.kind) {
      case PartKind::art:
      case PartKind::pro:
      case PartKind::pre:
      case PartKind::c:
      case PartKind::pt: return true;
      case PartKind::v:
        if (is_auxiliary(r.base)) return true;
        break;
      case PartKind::adv:
        if (is_question_adverb(r.base)) return true;
        break;
      default: break;
    }
  }
  return false;
}

// Whether one of the readings is an inflected form (a plural, a past, ...).
bool inflected(const std::vector<lexicon::Reading>& found) {
  return std::any_of(found.begin(), found.end(), [](const lexicon::Reading& r) { return r.form_no >= 2; });
}

bool is_order(const std::optional<sent>& x) {
  const auto* s = x ? x->get_if<sent::s>() : nullptr;
  return s && s->type->is<senttype::o>();
}

// A statement of a subject alone ("Continue." or "Praise Ann." read as a
// name).
bool has_no_predicate(const std::optional<sent>& x) {
  const auto* s = x ? x->get_if<sent::s>() : nullptr;
  return s && s->predicate->is<predp::n>();
}

// Whether the name made from the first word holds the capitalised words
// after it too ("United Kingdom", "Big Ben").
bool name_of_several_words(const SentenceRead& by_name) {
  const auto* p = by_name.tokens.tokens[0].get_if<onetok::p>();
  return p != nullptr && p->names.size() >= 2;
}

// What the rules ask of the first word's readings, found before the
// readings are handed to the reading cache.
struct FirstWord {
  std::string_view lower;
  bool closed_class = false;
  bool inflected = false;
};

// Which reading of a capitalised first word is tried first.
//  1. A closed-class word is the word ("Is John tall?", "The dog ...",
//     "Does Anna Smith sing?").
//  2. A word that makes an order where the name makes a subject without a
//     predicate is the word ("Continue.", "Praise Ann.").
//  3. A run of two or more capitalised words is one proper name ("United
//     Kingdom borders Ireland.", "Big Ben is old.").
//  4. An inflected form is the word ("Dogs are animals!").
//  5. A word that makes an order (its verb in the base form) is the word,
//     unless it is a name of the dictionary's names list ("Forget rules.",
//     "Turn on trace." are orders; "Bob runs.", "Mark reads books." are
//     statements about Bob and Mark).
//  6. Otherwise the name.
bool word_preferred(const FirstWord& first, const SentenceRead& by_name,
                    const std::optional<sent>& name_reading, const std::optional<sent>& by_word,
                    WordSource& dict) {
  if (first.closed_class) return true;
  const bool order = is_order(by_word);
  if (order && has_no_predicate(name_reading)) return true;
  if (name_of_several_words(by_name)) return false;
  if (first.inflected) return true;
  return order && !dict.is_name(first.lower);
}

// Whether word_preferred gives the name whatever the word's reading is:
// the name's reading has a predicate (rule 2 cannot apply), and rule 3
// takes the name, or neither rule 4 nor rule 5 can take the word.
bool name_decides(const FirstWord& first, const SentenceRead& by_name,
                  const std::optional<sent>& name_reading, WordSource& dict) {
  if (has_no_predicate(name_reading)) return false;
  if (name_of_several_words(by_name)) return true;
  return !first.inflected && dict.is_name(first.lower);
}

}  // namespace

SentenceRead read_sentence(int pos, std::string_view text, WordSource& dictionary,
                           SentenceReadings& readings, SentenceParser& parser,
                           core::OutputRouter& out) {
  // Only a name made from the first word has a second reading, and only
  // when the word is "not" or one the dictionary knows.
  auto front = next_token(text, 0);
  const std::string_view first = front ? text.substr(front->begin, front->end - front->begin) : std::string_view();
  const std::string lower = core::to_lower(first);
  WatchedWords dict(dictionary);
  // "not" is no dictionary word: the tokenizer reads it as a token of its own.
  std::vector<lexicon::Reading> found;
  const bool twice = core::starts_upper(first) && first != "I" &&
                     (lower == "not" || !(found = dict.lookup(lower)).empty());
  SentenceRead as_typed{tokl(pos, text, dict, readings, out), {}};
  if (!as_typed.tokens.ok()) return as_typed;
  auto parse_alone = [&](SentenceRead read) {
    read.parse = parser.parse(TokSpan(read.tokens.tokens), out);
    return read;
  };
  // A word added while the sentence was read may be the first one.
  if (as_typed.tokens.tokens.empty() || !as_typed.tokens.tokens[0].is<onetok::p>() || !front ||
      (!twice && !dict.added()))
    return parse_alone(std::move(as_typed));
  if (lower != "not") {
    if (dict.added()) found = dict.lookup(lower);
    if (found.empty()) return parse_alone(std::move(as_typed));
  }

  const FirstWord word{lower, closed_class(lower, found), inflected(found)};
  for (const lexicon::Reading& r : found) readings.add_tw(lower, r);

  // A reading that reaches the grammar's limits does not read; the limit
  // is reported only when neither reading reads.
  struct Candidate {
    SentenceRead read;
    std::optional<sent> x;
    std::exception_ptr limit;
  };
  auto candidate = [&parser](SentenceRead read) {
    Candidate c{std::move(read), std::nullopt, nullptr};
    try {
      c.x = parser.read(TokSpan(c.read.tokens.tokens));
    } catch (const core::LimitError&) {
      c.limit = std::current_exception();
    }
    return c;
  };
  const auto taken = [](Candidate& c) {
    c.read.parse = ParseResult{ParseResult::Status::ok, std::move(*c.x)};
    return std::move(c.read);
  };
  // A closed-class word is preferred whatever the name makes of the
  // sentence: when its reading reads, the name's need not be tried. Its
  // tokens are the name's, split in place; they are copied only when the
  // word's reading does not read.
  std::optional<Candidate> word_reading;
  if (word.closed_class) {
    FirstWordSplit split = split_first_word(as_typed.tokens, pos, text);
    word_reading = candidate(std::move(as_typed));
    if (word_reading->x) return taken(*word_reading);
    as_typed = SentenceRead{word_reading->read.tokens, {}};
    join_first_word(as_typed.tokens, std::move(split));
  }
  Candidate by_name = candidate(std::move(as_typed));
  // Nor need the word's be tried when the name's reads and the word's
  // reading, an order or not, could not make the word preferred.
  if (!word_reading && by_name.x && name_decides(word, by_name.read, by_name.x, dict))
    return taken(by_name);
  if (!word_reading) word_reading = candidate(SentenceRead{first_word_apart(by_name.read.tokens, pos, text), {}});
  Candidate& by_word = *word_reading;
  const bool word_first = word_preferred(word, by_name.read, by_name.x, by_word.x, dict);
  Candidate& preferred = word_first ? by_word : by_name;
  Candidate& other = word_first ? by_name : by_word;
  Candidate& chosen = preferred.x || !other.x ? preferred : other;
  if (chosen.x) return taken(chosen);
  if (preferred.limit || other.limit) std::rethrow_exception(preferred.limit ? preferred.limit : other.limit);
  write_not_understood(out);
  return std::move(chosen.read);
}

// ---- The top level and compounds ---------------------------------------------------------

namespace {

bool starts_with_words(TokSpan toks, std::initializer_list<std::string_view> words) {
  if (toks.size() < words.size()) return false;
  std::size_t i = 0;
  for (std::string_view w : words)
    if (!is_word(toks[i++], w)) return false;
  return true;
}

// s_cc2: "so as to" or "in order to" at the front; the tokens after them.
std::optional<TokSpan> s_cc2(TokSpan toks) {
  if (starts_with_words(toks, {"so", "as", "to"}) || starts_with_words(toks, {"in", "order", "to"}))
    return toks.subspan(3);
  return std::nullopt;
}

// srch_so_as: the tokens before the first purpose connective and after it.
std::optional<std::pair<TokSpan, TokSpan>> srch_so_as(TokSpan toks) {
  for (std::size_t i = 0; i < toks.size(); ++i)
    if (auto after = s_cc2(toks.subspan(i))) return std::pair{toks.first(i), *after};
  return std::nullopt;
}

}  // namespace

std::optional<Got<sent>> SentenceGrammar::assignment(TokSpan toks) {
  if (toks.size() < 3 || !toks[1].is<onetok::colon>() || !toks[2].is<onetok::equal>())
    return std::nullopt;
  const auto* var = toks[0].get_if<onetok::v>();
  if (!var) return std::nullopt;
  auto value = exprs_.s_exp1(toks.subspan(3));
  if (!value) return std::nullopt;
  return Got<sent>{value->rest, sent::comm2{":=", {sterm::s{var->name}, value->exp}}};
}

bool SentenceGrammar::s_sentence2(TokSpan toks, SentCont k) {
  if (auto a = assignment(toks); a && tom1(a->rest)) return k(a->rest, a->value);
  if (auto c = s_command2(toks)) return sel_comm_arg(true, c->first, c->second, k);
  return s_compound(toks, k);
}

bool SentenceGrammar::s_compound(TokSpan toks, SentCont k) {
  DepthGuard guard(budget_);
  auto whole = first_of<sent>([&](SentCont k1) {
    return s_sentence1(toks, [&](TokSpan rest1, const sent& first) {
      return s_cla(rest1, first, [&](TokSpan rest, const sent& x) { return tom(rest) && k1(rest, x); });
    });
  });
  if (whole) return k(whole->rest, whole->value);

  auto split = srch_so_as(toks);
  if (!split) return false;
  auto [before, after] = *split;
  return s_sentence1(after, [&](TokSpan rest, const sent& purpose) {
    auto head = cla_sent(purpose);
    if (!head) return false;
    return s_clalist(before, [&](TokSpan remainder, const clalist& clauses) {
      // Every token before the connective must belong to the body: a body
      // that stopped short would silently drop the words after it.
      if (!remainder.empty()) return false;
      return k(rest, sent::c{*head, clauses});
    });
  });
}

bool SentenceGrammar::s_cla(TokSpan rest1, const sent& first, SentCont k) {
  if (!rest1.empty() && is_word(rest1[0], "if")) {
    auto head = cla_sent(first);
    if (!head) return false;
    return s_rule_body(rest1.subspan(1), [&](TokSpan rest, const clalist& clauses) {
      return tom(rest) && k(rest, sent::c{*head, clauses});
    });
  }
  if (!rest1.empty() && rest1[0].is<onetok::semicolon>()) {
    auto head = cla_sent(first);
    if (!head) return false;
    auto [more, rest] = s_clalist1(rest1);
    if (rest.size() != 1 || !rest[0].is<onetok::fullstop>()) return false;
    clalist clauses{*head};
    clauses.insert(clauses.end(), more.begin(), more.end());
    return k(rest, sent::b{std::move(clauses)});
  }
  return tom1(rest1) && k(rest1, first);
}

bool SentenceGrammar::s_clalist(TokSpan toks, ClaListCont k) {
  return s_sentence1(toks, [&](TokSpan r1, const sent& x) {
    auto first = cla_sent(x);
    if (!first) return false;
    auto [more, rest] = s_clalist1(r1);
    clalist clauses{*first};
    clauses.insert(clauses.end(), more.begin(), more.end());
    return k(rest, clauses);
  });
}

bool SentenceGrammar::s_rule_body(TokSpan toks, ClaListCont k) {
  if (s_clalist(toks, k)) return true;
  // People join the clauses of a condition with "and" as often as with
  // ";". An "and" is read as ";" only when the condition does not read as
  // typed, and as few of them as make it read, so that a list of phrases
  // ("@X likes Tom and Bob") stays a list; among as many, the later "and"s
  // first, since a list ends its clause ("@X likes Tom and Bob and @X is
  // rich" joins "@X likes Tom and Bob" and "@X is rich"). The first few
  // "and"s are tried.
  constexpr std::size_t kMaxTried = 6;
  std::vector<std::size_t> ands;
  for (std::size_t i = 0; i < toks.size() && ands.size() < kMaxTried; ++i)
    if (is_word(toks[i], "and")) ands.push_back(i);
  const std::size_t n = ands.size();
  for (std::size_t count = 1; count <= n; ++count) {
    // Each choice of `count` of the "and"s, in order.
    std::vector<bool> chosen(n, false);
    std::fill(chosen.end() - static_cast<std::ptrdiff_t>(count), chosen.end(), true);
    do {
      toklist joined(toks.begin(), toks.end());
      for (std::size_t j = 0; j < n; ++j)
        if (chosen[j]) joined[ands[j]] = onetok::semicolon{};
      const TokSpan within(joined);
      // The rest is handed on as the same place of the tokens as typed.
      const bool read = s_clalist(within, [&](TokSpan rest, const clalist& clauses) {
        return k(toks.subspan(static_cast<std::size_t>(rest.data() - within.data())), clauses);
      });
      if (read) return true;
    } while (std::next_permutation(chosen.begin(), chosen.end()));
  }
  return false;
}

std::pair<clalist, TokSpan> SentenceGrammar::s_clalist1(TokSpan toks) {
  clalist clauses;
  while (!toks.empty() && toks[0].is<onetok::semicolon>()) {
    auto next = first_of<cla>([&](FunctionRef<bool(TokSpan, const cla&)> k1) {
      return s_sentence1(toks.subspan(1), [&](TokSpan r, const sent& x) {
        auto c = cla_sent(x);
        return c && k1(r, *c);
      });
    });
    if (!next) break;
    clauses.push_back(std::move(next->value));
    toks = next->rest;
  }
  return {std::move(clauses), toks};
}

bool SentenceGrammar::s_sentence1(TokSpan toks, SentCont k) {
  if (auto a = assignment(toks)) return k(a->rest, a->value);
  if (auto c = s_command(toks)) return sel_comm_arg(false, c->first, c->second, k);
  // ignore_if: a leading "if" of a clause is dropped.
  if (!toks.empty() && is_word(toks[0], "if")) toks = toks.subspan(1);
  return s_sentence(toks, k);
}

// ---- Commands ------------------------------------------------------------------------

std::optional<std::pair<std::string, TokSpan>> SentenceGrammar::s_command(TokSpan toks) const {
  if (toks.size() < 2 || !toks[1].is<onetok::colon>()) return std::nullopt;
  const std::string* w = word_of(toks[0]);
  if (!w || !is_command(*w)) return std::nullopt;
  return std::pair{*w, toks.subspan(2)};
}

std::optional<std::pair<std::string, TokSpan>> SentenceGrammar::s_command2(TokSpan toks) const {
  if (toks.size() < 3 || !toks[2].is<onetok::colon>()) return std::nullopt;
  const std::string* w1 = word_of(toks[0]);
  const std::string* w2 = word_of(toks[1]);
  if (!w1 || !w2) return std::nullopt;
  std::string name = *w1 + " " + *w2;
  if (!is_command1(name)) return std::nullopt;
  return std::pair{std::move(name), toks.subspan(3)};
}

bool SentenceGrammar::sel_comm_arg(bool compound, const std::string& command, TokSpan toks,
                                   SentCont k) {
  if (tom(toks)) return k(toks, sent::comm{command, sent::n{}});
  if ((!toks.empty() && simple_comm_arg(command, toks[0])) || simple_comm_arg1(command)) {
    auto [args, rest] = s_comm_arg(toks);
    return k(rest, sent::comm1{command, std::move(args)});
  }
  auto with_arg = [&](TokSpan rest, const sent& arg) { return k(rest, sent::comm{command, arg}); };
  return compound ? s_compound(toks, with_arg) : s_sentence(toks, with_arg);
}

}  // namespace velmor::grammar
