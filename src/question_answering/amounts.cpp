// Amount questions and the calculate order: the numbers that the solutions
// of a goal bind to one variable, folded into a sum, minimum, maximum,
// count or mean and written as one line.
#include <algorithm>
#include <vector>

#include "grammar/passive.h"
#include "grammar/question_vars.h"
#include "platform_layer/facts/term.h"
#include "question_answering/answering_impl.h"
#include "term_conversion/conversion.h"
#include "term_conversion/pickers.h"

namespace velmor::qa {

using grammar::determ;
using grammar::sent;
using grammar::senttype;
using grammar::sterm;
using grammar::sterml;
using grammar::words;
using grammar::words1;
using kb::binding_list;
using kb::Heap;
using kb::term;

namespace {

// The running fold of one calc_amount (the amount and num_a facts): every
// solution is undone before the next one comes, so the fold lives here.
struct AmountState {
  std::vector<double> amount;
  double num_a = 0;

  // add_amount: X folded in by `function`.
  void add(std::string_view function, double x) {
    if (amount.empty()) {
      if (function == "num") x = 1.0;
      if (function == "mean") num_a = 1.0;
      amount.push_back(x);
      return;
    }
    const double old = amount.front();
    double now = old;
    if (function == "amount" || function == "mean") now = old + x;
    else if (function == "min") now = old < x ? old : x;
    else if (function == "max") now = old > x ? old : x;
    else if (function == "num") now = old + 1.0;
    amount.erase(amount.begin());
    amount.push_back(now);
    if (function == "mean") num_a += 1.0;
  }

  // The folded value: for "mean" the sum divided by how many values went
  // in (put_mean). At least one value was folded in.
  double result(std::string_view function) const {
    return function == "mean" ? amount.front() / num_a : amount.front();
  }
};

// The one-word chain of a number, ml(0, ll("", r(X), n)).
words number_words(double x) { return words::single(words1{words1::r{x}}); }

// The count sentence: a statement whose subject is the count before an
// empty noun.
sent count_sentence(double count) {
  grammar::nounp1 np{grammar::nounp1::n{determ{determ::d{number_words(count)}},
                                        words1{words1::w{"", "", lexicon::Part::noun({}), 1}},
                                        grammar::relcl{grammar::relcl::n{}}}};
  grammar::subjp subject{grammar::subjp::s{grammar::nounp{grammar::nounp::n{grammar::nounps::single(np)}}}};
  return sent{sent::s{subject, grammar::predp{grammar::predp::n{}}, senttype{senttype::s{"n"}}}};
}

// The determiner d(ml(0, ll(_, v(Var), n))): the fold's variable as the
// one word of a determiner.
bool lone_variable_determiner(const sterm::c& c, const std::string& var) {
  if (c.tag != "d" || c.args.size() != 1) return false;
  const auto* ml = c.args[0].get_if<sterm::ml>();
  const auto* link = ml != nullptr && ml->or_flag == 0 ? ml->chain->get_if<sterm::ll>() : nullptr;
  const auto* v = link != nullptr ? link->item->get_if<sterm::v>() : nullptr;
  return v != nullptr && v->name == var && link->rest->is<sterm::n>();
}

// `t` with every determiner whose one word is the variable `var` made the
// variable itself, the formal determiner that stands for a whole
// determiner, as the variable of a how-many question does. A lone word
// variable would match only the first word of a stored determiner (of
// "5 and 3" only 5), where the fold wants all its numbers. Noun phrases
// sit in the arguments of c terms and in the links of lists; the links are
// walked with a loop.
sterm whole_determiners(const sterm& t, const std::string& var, int depth) {
  if (depth > facts::kMaxTermDepth) return t;
  if (const auto* c = t.get_if<sterm::c>()) {
    if (lone_variable_determiner(*c, var)) return sterm::v{var};
    sterml args;
    args.reserve(c->args.size());
    for (const sterm& a : c->args) args.push_back(whole_determiners(a, var, depth + 1));
    return sterm::c{c->tag, std::move(args)};
  }
  if (const auto* ml = t.get_if<sterm::ml>()) return sterm::ml{ml->or_flag, whole_determiners(*ml->chain, var, depth + 1)};
  if (!t.is<sterm::ll>()) return t;
  std::vector<const sterm::ll*> links;
  const sterm* at = &t;
  while (const auto* ll = at->get_if<sterm::ll>()) {
    links.push_back(ll);
    at = &*ll->rest;
  }
  sterm out = *at;
  for (auto it = links.rbegin(); it != links.rend(); ++it)
    out = sterm::ll{(*it)->conj, whole_determiners(*(*it)->item, var, depth + 1), std::move(out)};
  return out;
}

// The sum of a determiner's number words, their expressions evaluated
// under `env`, and whether it has any; nullopt for words joined by "or" (no
// value) or an expression without a value.
std::optional<std::pair<double, bool>> determiner_sum(kb::Engine& engine, const determ::d& det, binding_list env) {
  if (det.attrs.or_flag != 0) return std::nullopt;
  double x = 0;
  bool numbers = false;
  for (const auto& link : det.attrs.links) {
    const words1& word = *link.elem;
    if (!grammar::is_num(word)) continue;
    numbers = true;
    if (const auto* e = word.get_if<words1::e>()) {
      auto t = engine.to_engine(e->exp, env);
      auto v = t ? engine.eval_value(*t) : std::nullopt;
      if (!v) return std::nullopt;
      x += *v;
    } else {
      x += *grammar::is_num(word);
    }
  }
  return std::pair{x, numbers};
}

// The number an asked noun phrase of an answer contributes: the sum of its
// determiner's numbers; one for a phrase without numbers whose noun is
// singular or a name; nothing for a plural without numbers, a determiner
// joined by "or" or a determiner variable.
std::optional<double> nounp_amount(kb::Engine& engine, const grammar::nounp1& np) {
  const grammar::nounp1* at = &np;
  if (const auto* fn = at->get_if<grammar::nounp1::fn>()) at = &*fn->phrase;
  const auto* n = at->get_if<grammar::nounp1::n>();
  if (n == nullptr) return std::nullopt;
  if (const auto* dd = n->det->get_if<determ::d>()) {
    auto x = determiner_sum(engine, *dd, engine.heap().fresh());
    if (!x) return std::nullopt;
    if (x->second) return x->first;
  } else if (!n->det->is<determ::n>()) {
    return std::nullopt;  // a determiner variable says no number
  }
  // No number: a name or a singular noun (its article is not kept) is one
  // thing; how many a plain plural names is not said.
  if (plural_noun(*n->noun)) return std::nullopt;
  return 1.0;
}

}  // namespace

bool plural_noun(const words1& noun) {
  const auto* w = noun.get_if<words1::w>();
  return w != nullptr && w->part.kind == lexicon::PartKind::n && w->form == 2;
}

namespace {

}  // namespace

bool QuestionAnswering::calc_amount(dialogue::Dialogue& d, std::string_view function, const std::string& var,
                                    const sent& goal) {
  if (std::find(std::begin(kAmountFunctions), std::end(kAmountFunctions), function) ==
      std::end(kAmountFunctions)) {
    std::string message(kUnknownFunction);
    message.replace(message.find('%'), 1, function);
    d.write_line(message);
    return false;
  }
  Heap& h = engine_.heap();
  AmountState state;

  // check_num: the value of each binding of `var` in one solution.
  const auto check_num = [&](binding_list env) {
    if (function == "num") {
      state.add(function, 0.0);
      return;
    }
    each_entry(h, env, [&](std::string_view name, term value) {
      if (name != var) return false;
      auto g = stored_value(engine_, value);
      auto det = g ? conv::determ_list(*g) : std::nullopt;
      const auto* dd = det ? det->get_if<determ::d>() : nullptr;
      if (dd == nullptr) return false;
      // A determiner without number words (a, the, some) counts as one.
      if (auto x = determiner_sum(engine_, *dd, env)) state.add(function, x->second ? x->first : 1.0);
      return false;
    });
  };
  // A count reads no values: its goal is proved as it stands.
  const auto stored = function != "num" ? conv::csent_list(goal) : std::nullopt;
  const auto asked = stored ? conv::csent_list(whole_determiners(*stored, var, 0)) : std::nullopt;
  proc_unif(asked ? *asked : goal, [&](const sent&, binding_list env) {
    check_num(env);
    return false;
  });
  write_amount(d, function, var, goal, state.amount.empty() ? std::nullopt : std::optional(state.result(function)));
  return true;
}

void QuestionAnswering::amount_answer(dialogue::Dialogue& d, const std::string& kind, const std::string& var,
                                      const sent& question, const QuestionGoal* parts) {
  AmountState state;
  // Every asked noun phrase of each answer counts, so that a stored list
  // ("Ann likes Tom and Bob.") counts each of its phrases.
  const AskedPhrase asked(question, kind);
  proc_unif(question, parts, [&](const sent& answer, binding_list) {
    asked.each(engine_, answer, [&](const grammar::nounp1& np) {
      if (auto x = nounp_amount(engine_, np)) state.add("amount", *x);
      return false;
    });
    return false;
  });
  write_amount(d, "amount", var, question,
               state.amount.empty() ? std::nullopt : std::optional(state.result("amount")));
}

void QuestionAnswering::write_amount(dialogue::Dialogue& d, std::string_view function, const std::string& var,
                                     const sent& goal, std::optional<double> result) {
  Heap& h = engine_.heap();
  if (function == "num" && result) {
    if (auto text = writer_.write_sent(count_sentence(*result))) {
      d.write_stream(*text + "\n");
      return;
    }
  }
  auto first = conv::first_sent(goal);
  const auto* fs = first ? first->get_if<sent::s>() : nullptr;
  if (fs != nullptr && result) {
    const sent statement{sent::s{fs->subject, fs->predicate, senttype{senttype::s{"n"}}}};
    const Heap::Mark m = h.mark();
    std::optional<std::string> text;
    if (auto g = conv::sent_list(statement)) {
      const binding_list env = h.fresh();
      kb::emember1(h, h.make(kb::Form::entry_e, {h.text(var), h.real_term(*result)}), env);
      auto t = engine_.to_engine(*g, env);
      auto back = t ? stored_value(engine_, *t) : std::nullopt;
      auto restated = back ? conv::sent_list(*back) : std::nullopt;
      if (restated) text = writer_.write_sent(*restated);
    }
    h.release(m);
    if (text) {
      d.write_stream(*text + "\n");
      return;
    }
  }
  d.write_stream("\n");
}

}  // namespace velmor::qa
