// The expression parser.
#include "grammar/expression.h"

#include <algorithm>

#include "grammar/term_codec.h"

namespace velmor::grammar {

namespace {

// The operands are moved in, never copied: a braced list would copy them,
// and with them the whole left chain of a long sum on every operator.
sterml args_of(sterm a) {
  sterml args;
  args.push_back(std::move(a));
  return args;
}
sterml args_of(sterm a, sterm b) {
  sterml args;
  args.reserve(2);
  args.push_back(std::move(a));
  args.push_back(std::move(b));
  return args;
}

sterm binary(const char* op, sterm l, sterm r) {
  return sterm::c{op, args_of(std::move(l), std::move(r))};
}

// The levels an operator adds below itself as every layer counts them
// (facts::kMaxTermDepth): the compound's argument list and its elements.
constexpr int kOperatorLevels = 2;

// The levels of a factor's leaf term: a field one level below the leaf, a
// call's arguments (leaves themselves) two more.
int leaf_levels(const sterm& leaf) {
  if (const auto* f = leaf.get_if<sterm::fun>(); f && !f->args.empty()) return 3;
  return 1;
}

// The levels of an operator's term over operands of `a` and `b` levels;
// past the one bound of terms the expression is refused here, while it is
// read, so that no longer chain is built (a chain of a million operators
// would overflow the stack when it is copied or destroyed).
int operator_levels(int a, int b) {
  const int levels = std::max(a, b) + kOperatorLevels;
  if (levels > facts::kMaxTermDepth) codec::too_deep();
  return levels;
}

const char* comparison(const onetok& t) {
  if (t.is<onetok::equal>()) return "=";
  if (t.is<onetok::greater>()) return ">";
  if (t.is<onetok::ge>()) return ">=";
  if (t.is<onetok::less>()) return "<";
  if (t.is<onetok::le>()) return "<=";
  return nullptr;
}

}  // namespace

std::optional<ExpResult> ExpressionParser::s_exp1(TokSpan toks) {
  auto e = expression(toks);
  if (!e) return std::nullopt;
  return ExpResult{e->rest, std::move(e->exp)};
}

std::optional<ExpressionParser::Read> ExpressionParser::expression(TokSpan toks) {
  if (!toks.empty())
    if (const auto* s = toks[0].get_if<onetok::s>()) return Read{toks.subspan(1), sterm::s{s->text}, 1};
  return left_grouped(toks, &ExpressionParser::product, [](const onetok& op) -> const char* {
    return op.is<onetok::plus>() ? "+" : op.is<onetok::minus>() ? "-" : nullptr;
  });
}

std::optional<ExpressionParser::Read> ExpressionParser::product(TokSpan toks) {
  return left_grouped(toks, &ExpressionParser::factor, [](const onetok& op) -> const char* {
    return op.is<onetok::mult>() ? "*" : op.is<onetok::div>() ? "/" : nullptr;
  });
}

std::optional<ExpressionParser::Read> ExpressionParser::left_grouped(
    TokSpan toks, Operand operand, const char* (*op_name)(const onetok&)) {
  auto left = (this->*operand)(toks);
  while (left && !left->rest.empty()) {
    const char* name = op_name(left->rest[0]);
    if (!name) break;
    auto right = (this->*operand)(left->rest.subspan(1));
    if (!right) return std::nullopt;  // an operator must be followed by an operand
    const int levels = operator_levels(left->levels, right->levels);
    left->exp = binary(name, std::move(left->exp), std::move(right->exp));
    left->rest = right->rest;
    left->levels = levels;
  }
  return left;
}

std::optional<ExpressionParser::Read> ExpressionParser::factor(TokSpan toks) {
  if (toks.empty()) return std::nullopt;
  DepthGuard guard(depth_);
  const onetok& t = toks[0];
  TokSpan rest = toks.subspan(1);
  auto leaf = [&](sterm x) {
    const int levels = leaf_levels(x);
    return Read{rest, std::move(x), levels};
  };
  if (const auto* p = t.get_if<onetok::p>()) {
    if (p->names.empty()) return std::nullopt;
    return leaf(sterm::v{p->names.front()});
  }
  if (const auto* v = t.get_if<onetok::v>()) return leaf(sterm::v{v->name});
  if (t.is<onetok::minus>()) {
    auto f = factor(rest);
    if (!f) return std::nullopt;
    const int levels = operator_levels(f->levels, 0);
    return Read{f->rest, sterm::c{"-", args_of(std::move(f->exp))}, levels};
  }
  if (const auto* i = t.get_if<onetok::i>()) return leaf(sterm::i{i->value});
  if (const auto* r = t.get_if<onetok::r>()) return leaf(sterm::r{r->value});
  if (const auto* f = t.get_if<onetok::fun>()) return leaf(sterm::fun{f->name, f->args});
  if (t.is<onetok::lpar>()) {
    auto e = expression(rest);
    if (!e || e->rest.empty() || !e->rest[0].is<onetok::rpar>()) return std::nullopt;
    e->rest = e->rest.subspan(1);
    return e;
  }
  return std::nullopt;
}

bool ExpressionParser::s_logexp1(TokSpan toks, ExpCont k) {
  return conjunction(toks, [&](TokSpan rest, const sterm& left) { return or_loop(rest, left, k); });
}

bool ExpressionParser::or_loop(TokSpan toks, const sterm& left, ExpCont k) {
  if (toks.empty() || !is_word(toks[0], "or")) return k(toks, left);
  DepthGuard guard(depth_);
  return conjunction(toks.subspan(1), [&](TokSpan rest, const sterm& right) {
    return or_loop(rest, binary("o", left, right), k);
  });
}

bool ExpressionParser::conjunction(TokSpan toks, ExpCont k) {
  return condition(toks, [&](TokSpan rest, const sterm& left) { return and_loop(rest, left, k); });
}

bool ExpressionParser::and_loop(TokSpan toks, const sterm& left, ExpCont k) {
  if (toks.empty() || !is_word(toks[0], "and")) return k(toks, left);
  DepthGuard guard(depth_);
  return condition(toks.subspan(1), [&](TokSpan rest, const sterm& right) {
    return and_loop(rest, binary("a", left, right), k);
  });
}

bool ExpressionParser::condition(TokSpan toks, ExpCont k) {
  if (toks.empty()) return false;
  DepthGuard guard(depth_);
  if (toks[0].is<onetok::no>()) {
    return condition(toks.subspan(1), [&](TokSpan rest, const sterm& c) {
      return k(rest, sterm::c{"n", args_of(c)});
    });
  }
  if (auto left = s_exp1(toks); left && !left->rest.empty()) {
    if (const char* op = comparison(left->rest[0])) {
      if (auto right = s_exp1(left->rest.subspan(1)))
        return k(right->rest, binary(op, std::move(left->exp), std::move(right->exp)));
    }
  }
  if (toks[0].is<onetok::lpar>()) {
    return s_logexp1(toks.subspan(1), [&](TokSpan rest, const sterm& e) {
      return !rest.empty() && rest[0].is<onetok::rpar>() && k(rest.subspan(1), e);
    });
  }
  return statements_ && statements_->statement(toks, k);
}

bool ExpressionParser::s_logexp(TokSpan toks,
                                FunctionRef<bool(TokSpan rest, const logexp& exp)> k) {
  return s_logexp1(toks, [&](TokSpan rest, const sterm& e) { return k(rest, logexp::le{e}); });
}

}  // namespace velmor::grammar
