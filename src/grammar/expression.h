// The expression parser: arithmetic and logical expressions of a token list
// as generic terms.
#pragma once

#include <optional>
#include <utility>

#include "grammar/limits.h"
#include "grammar/sentence_term.h"
#include "grammar/sterm.h"
#include "grammar/tokens.h"
#include "platform_layer/core/function_ref.h"

namespace velmor::grammar {

// A continuation: the rest of the tokens and the expression read.
using ExpCont = FunctionRef<bool(TokSpan rest, const sterm& exp)>;

// The statements inside a logical expression: the sentence grammar reads a
// statement (s_stat2) or a lone call from the front of `toks` and calls `k`
// with the rest and its generic term (sent_list), once per reading, until
// `k` accepts; true when one was accepted.
class StatementReader {
 public:
  virtual ~StatementReader() = default;
  virtual bool statement(TokSpan toks, ExpCont k) = 0;
};

struct ExpResult {
  TokSpan rest;
  sterm exp;
};

class ExpressionParser {
 public:
  // `statements` may be null: then no statement is a logical factor.
  // Both must outlive the parser.
  ExpressionParser(DepthBudget& depth, StatementReader* statements)
      : depth_(depth), statements_(statements) {}

  // An arithmetic expression from the front of `toks`, one answer or none.
  // A quoted string first is the whole expression. Otherwise sums of
  // products of factors, grouped from the left: c("+"|"-", [L, R]),
  // c("*"|"/", [L, R]); a factor is p(Names) as v(first name), v, unary
  // minus c("-", [F]), i, r, fun, or a bracketed expression. An operator
  // without its right operand fails the whole expression.
  // Throws DepthLimitError past the depth bound, and core::LimitError as
  // soon as the term would nest deeper than facts::kMaxTermDepth (a sum of
  // about 500 operators): the term is refused while it is read.
  std::optional<ExpResult> s_exp1(TokSpan toks);

  // A logical expression: conjunctions joined by "or" (c("o", ..)),
  // conditions joined by "and" (c("a", ..)), grouped from the left. A
  // condition, first match: "not" and a condition, c("n", [C]) (committed);
  // a comparison of two arithmetic expressions, c("="|">"|">="|"<"|"<=",
  // [L, R]) (committed); "(" logical expression ")" (committed); a statement.
  // Calls `k` once per reading in that order until it returns true.
  bool s_logexp1(TokSpan toks, ExpCont k);

  // The entry of the phrase grammar: le(Exp) for each reading.
  bool s_logexp(TokSpan toks, FunctionRef<bool(TokSpan rest, const logexp& exp)> k);

 private:
  // An expression read, with the levels its term nests below itself as
  // every layer counts them.
  struct Read {
    TokSpan rest;
    sterm exp;
    int levels = 0;
  };
  std::optional<Read> expression(TokSpan toks);
  std::optional<Read> product(TokSpan toks);
  std::optional<Read> factor(TokSpan toks);
  // Operands joined by the operators `op_name` names (nullptr: not one of
  // them), grouped from the left.
  using Operand = std::optional<Read> (ExpressionParser::*)(TokSpan);
  std::optional<Read> left_grouped(TokSpan toks, Operand operand,
                                   const char* (*op_name)(const onetok&));
  bool conjunction(TokSpan toks, ExpCont k);
  bool or_loop(TokSpan toks, const sterm& left, ExpCont k);
  bool and_loop(TokSpan toks, const sterm& left, ExpCont k);
  bool condition(TokSpan toks, ExpCont k);

  DepthBudget& depth_;
  StatementReader* statements_;
};

}  // namespace velmor::grammar
