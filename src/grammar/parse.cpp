// The parse entry, compound sentences (";" lists, "if" compounds, purpose
// clauses), the clause reader, assignments, commands and cla_sent.
#include "grammar/parse.h"

#include "grammar/sentence_grammar.h"
#include "grammar/word_tests.h"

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

SentenceParser::SentenceParser(const SentenceReadings& readings, const Semantics& semantics,
                               FormSource& forms, SentListFn sent_list)
    : g_(std::make_unique<SentenceGrammar>(readings, semantics, forms, std::move(sent_list))) {}

SentenceParser::~SentenceParser() = default;

ClauseReader& SentenceParser::clauses() { return *g_; }

std::optional<sent> SentenceParser::read(TokSpan toks) {
  g_->start_sentence();
  std::optional<sent> got;
  g_->s_sentence2(toks, [&](TokSpan rest, const sent& x) {
    // Only the end mark may be left: a rest that merely ends a clause
    // (";", "if", "so as to") holds words the reading would drop.
    if (!tom1(rest)) return false;
    got = x;
    return true;
  });
  return got;
}

ParseResult SentenceParser::parse(TokSpan toks, core::OutputRouter& out) {
  if (auto x = read(toks)) return ParseResult{ParseResult::Status::ok, std::move(*x)};
  out.write("\n");
  out.write(kNotUnderstood);
  return ParseResult{};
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
    return s_clalist(rest1.subspan(1), [&](TokSpan rest, const clalist& clauses) {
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
