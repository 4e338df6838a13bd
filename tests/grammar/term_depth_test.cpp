// The one nesting bound of terms, met in the generic sentence term's text,
// its stored form and its conversion.
#include "grammar/sterm.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform_layer/core/runtime_error.h"
#include "platform_layer/extdb/extdb.h"
#include "platform_layer/facts/term_text.h"

namespace velmor::grammar {
namespace {


// l(l(...l(n,n)...,n),n): the innermost n lies `levels` below the top.
sterm nested(int levels) {
  sterm t = sterm::n{};
  for (int i = 0; i < levels; ++i) t = sterm::l{t, sterm::n{}};
  return t;
}

// A rule body of `n` conjuncts, c(",",[S1,c(",",[S2,...,a("true")])]): two
// levels a conjunct.
sterm rule_body(int n) {
  sterm body = sterm::a{"true"};
  for (int i = 0; i < n; ++i) {
    sterml args;
    args.push_back(sterm::a{"x"});
    args.push_back(std::move(body));
    body = sterm::c{",", std::move(args)};
  }
  return body;
}

// One bound for the text, the store and the conversion: a term that fits
// is written, read, stored and decoded; one that does not is refused when
// it is converted, written or stored, before anything is kept.
TEST(SentenceTerm, OneDepthBoundForTextStoreAndConversion) {
  extdb::Registry reg;
  extdb::Database& db = reg.create("kb", extdb::Place::in_memory, "inf.kbo");
  struct Case {
    const char* chain;
    sterm term;
    bool fits;
  };
  const Case cases[] = {
      {"at_bound", nested(facts::kMaxTermDepth), true},
      {"past_bound", nested(facts::kMaxTermDepth + 1), false},
      {"body_300", rule_body(300), true},
      {"body_600", rule_body(600), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chain);
    if (c.fits) {
      const facts::Term stored = to_facts(c.term);
      EXPECT_EQ(from_facts<sterm>(facts::read_term(to_text(c.term))), c.term);
      const extdb::Ref ref = db.chain_append(c.chain, stored);
      EXPECT_EQ(from_facts<sterm>(db.term(ref)), c.term);
    } else {
      EXPECT_THROW(to_facts(c.term), core::LimitError);
      EXPECT_THROW(to_text(c.term), core::LimitError);
    }
  }

  // The stored form one level past the bound, made by hand: no layer takes it.
  const facts::Term past =
      facts::Term::compound("l", {to_facts(nested(facts::kMaxTermDepth)), facts::Term::compound("n")});
  EXPECT_THROW(db.chain_append("past", past), core::LimitError);
  EXPECT_FALSE(db.chain_first("past").has_value());
  EXPECT_THROW(facts::write_term(past), core::LimitError);
  EXPECT_FALSE(from_facts<sterm>(past).has_value());
}


// A chain far past the bound, as a program's list can grow in memory, is
// let go with a loop whatever its links are made of: a recursion this deep
// would overflow the stack. A part another holder keeps stays whole.
TEST(SentenceTerm, AChainOfAnyLengthIsLetGoWithoutRecursion) {
  using Link = sterm (*)(sterm);
  const std::vector<std::pair<const char*, Link>> links = {
      {"ll", [](sterm rest) -> sterm { return sterm::ll{"and", sterm::i{1}, std::move(rest)}; }},
      {"ll whose items are lists",
       [](sterm rest) -> sterm { return sterm::ll{"", sterm::ll{"", sterm::n{}, sterm::n1{}}, std::move(rest)}; }},
      {"ml, no, e and le in turn",
       [](sterm rest) -> sterm { return sterm::ml{0, sterm::no{"not", sterm::e{sterm::le{std::move(rest)}}}}; }},
      {"l nested first", [](sterm rest) -> sterm { return sterm::l{std::move(rest), sterm::a{"x"}}; }},
      {"l nested second", [](sterm rest) -> sterm { return sterm::l{sterm::a{"x"}, std::move(rest)}; }},
  };
  for (const auto& [what, link] : links) {
    const sterm kept = link(link(sterm::a{"end"}));
    const std::string kept_text = to_text(kept);
    {
      sterm chain = kept;
      for (int k = 0; k < 100000; ++k) chain = link(std::move(chain));
    }
    EXPECT_EQ(to_text(kept), kept_text) << what;
  }
}

// A term made on another thread stays whole after that thread ends, when
// the nodes it let go are given back, and is let go here in turn; the nodes
// let go here are taken again for a term of the same shape.
TEST(SentenceTerm, ATermMadeOnAThreadOutlivesIt) {
  sterm made;
  std::string made_text;
  std::thread([&] {
    { const sterm scratch = nested(50); }
    made = nested(40);
    made_text = to_text(made);
  }).join();
  const sterm here = nested(40);
  EXPECT_EQ(to_text(made), made_text);
  made = sterm::n{};
  const sterm again = nested(40);
  EXPECT_EQ(to_text(here), made_text);
  EXPECT_EQ(again, here);
}

}  // namespace
}  // namespace velmor::grammar
