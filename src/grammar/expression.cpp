// The expression parser.
#include "grammar/expression.h"

namespace velmor::grammar {

namespace {

sterm binary(const char* op, sterm l, sterm r) {
  return sterm::c{op, {std::move(l), std::move(r)}};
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
  if (!toks.empty())
    if (const auto* s = toks[0].get_if<onetok::s>()) return ExpResult{toks.subspan(1), sterm::s{s->text}};
  return left_grouped(toks, &ExpressionParser::product, [](const onetok& op) -> const char* {
    return op.is<onetok::plus>() ? "+" : op.is<onetok::minus>() ? "-" : nullptr;
  });
}

std::optional<ExpResult> ExpressionParser::product(TokSpan toks) {
  return left_grouped(toks, &ExpressionParser::factor, [](const onetok& op) -> const char* {
    return op.is<onetok::mult>() ? "*" : op.is<onetok::div>() ? "/" : nullptr;
  });
}

std::optional<ExpResult> ExpressionParser::left_grouped(TokSpan toks, Operand operand,
                                                        const char* (*op_name)(const onetok&)) {
  auto left = (this->*operand)(toks);
  while (left && !left->rest.empty()) {
    const char* name = op_name(left->rest[0]);
    if (!name) break;
    auto right = (this->*operand)(left->rest.subspan(1));
    if (!right) return std::nullopt;  // an operator must be followed by an operand
    left = ExpResult{right->rest, binary(name, std::move(left->exp), std::move(right->exp))};
  }
  return left;
}

std::optional<ExpResult> ExpressionParser::factor(TokSpan toks) {
  if (toks.empty()) return std::nullopt;
  DepthGuard guard(depth_);
  const onetok& t = toks[0];
  TokSpan rest = toks.subspan(1);
  if (const auto* p = t.get_if<onetok::p>()) {
    if (p->names.empty()) return std::nullopt;
    return ExpResult{rest, sterm::v{p->names.front()}};
  }
  if (const auto* v = t.get_if<onetok::v>()) return ExpResult{rest, sterm::v{v->name}};
  if (t.is<onetok::minus>()) {
    auto f = factor(rest);
    if (!f) return std::nullopt;
    return ExpResult{f->rest, sterm::c{"-", {std::move(f->exp)}}};
  }
  if (const auto* i = t.get_if<onetok::i>()) return ExpResult{rest, sterm::i{i->value}};
  if (const auto* r = t.get_if<onetok::r>()) return ExpResult{rest, sterm::r{r->value}};
  if (const auto* f = t.get_if<onetok::fun>()) return ExpResult{rest, sterm::fun{f->name, f->args}};
  if (t.is<onetok::lpar>()) {
    auto e = s_exp1(rest);
    if (!e || e->rest.empty() || !e->rest[0].is<onetok::rpar>()) return std::nullopt;
    return ExpResult{e->rest.subspan(1), std::move(e->exp)};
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
      return k(rest, sterm::c{"n", {c}});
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
