// The solver against SWI-Prolog: random programs with cut, disjunction and
// negation, which also store and delete facts while they are proved,
// stored as clauses of the knowledge base and written as the equivalent
// Prolog clauses; the solution sequences of each program's query must be
// equal, in order. And a few thousand facts asked with their arguments
// bound.
//
// The facts a program stores and deletes are those of its predicate d,
// which its rules call only through once/1: no call of d is open when d
// changes, so the update view of the knowledge base and SWI-Prolog's give
// the same solutions. With the calls of d left open, the programs are run
// with Indexing on and off instead, which must give the same solutions
// too: one update view, whichever way the candidates are found.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "knowledge_base/engine_fixture.h"

namespace velmor::kb::testing {
namespace {

constexpr int kPrograms = 1000;
constexpr int kPredicates = 4;    // p0 (facts only) .. p3; p_i calls only p_j, j < i
constexpr int kMaxSolutions = 60;

// A goal or term written twice: as a stored term and as Prolog.
struct Both {
  S stored, prolog;
};

class Generator {
 public:
  // With `open_calls`, d is called as it is, not through once/1.
  explicit Generator(unsigned seed, bool open_calls = false) : rng_(seed), open_calls_(open_calls) {}

  // One program: the clauses (stored head, stored body, Prolog clause).
  struct Clause3 {
    S head, body, prolog;
  };
  std::vector<Clause3> program(const S& prefix) {
    std::vector<Clause3> out;
    for (int k = pick(0, 2); k > 0; --k) {
      const S x = std::to_string(pick(0, 2)), y = std::to_string(pick(0, 2));
      out.push_back({pred(prefix + "d", "i(" + x + "),i(" + y + ")"), "a(\"true\")", prefix + "d(" + x + "," + y + ")."});
    }
    for (int p = 0; p < kPredicates; ++p) {
      const int n = pick(1, 3);
      for (int k = 0; k < n; ++k) out.push_back(clause(prefix, p));
    }
    return out;
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  Both arg() {
    if (pick(0, 2) == 0) {
      const int n = pick(0, 2);
      return {"i(" + std::to_string(n) + ")", std::to_string(n)};
    }
    const char v = static_cast<char>('A' + pick(0, 2));
    return {var(S(1, v)), S(1, v)};
  }
  Both call(const S& prefix, int below) {
    const S name = prefix + "p" + std::to_string(pick(0, below - 1));
    const Both a = arg(), b = arg();
    return {pred(name, a.stored + "," + b.stored), name + "(" + a.prolog + "," + b.prolog + ")"};
  }
  // once(d(A, B)), assertz(d(x, y)) or retract(d(x, y)).
  Both facts_goal(const S& prefix) {
    const S d = prefix + "d";
    const int kind = pick(0, 2);
    if (kind == 0) {
      const Both a = arg(), b = arg();
      const S call = pred(d, a.stored + "," + b.stored);
      if (open_calls_) return {call, d + "(" + a.prolog + "," + b.prolog + ")"};
      return {"c(\"call\",[" + body({call, cut()}) + "])", "once(" + d + "(" + a.prolog + "," + b.prolog + "))"};
    }
    const int x = pick(0, 2), y = pick(0, 2);
    const S xs = std::to_string(x), ys = std::to_string(y);
    const S op = kind == 1 ? "assert" : "retract";
    return {"c(\"comm2\",[comm(\"" + op + "\",[s(\"" + d + "\"),i(" + xs + "),i(" + ys + ")])])",
            // retract/1 would delete the next fact again on backtracking.
            S(kind == 1 ? "assertz" : "once(retract") + "(" + d + "(" + xs + "," + ys + "))" + (kind == 1 ? "" : ")")};
  }
  Both goal(const S& prefix, int below, int depth) {
    const int kind = depth > 0 ? pick(0, 7) : pick(0, 10);
    if (kind == 7 || kind == 10) return facts_goal(prefix);
    if (kind <= 4) return call(prefix, below);
    if (kind == 5) return {cut(), "!"};
    if (kind == 6) return {"a(\"true\")", "true"};
    if (kind == 8) {
      const Both g = goal(prefix, below, depth + 1);
      return {"c(\"not\",[" + g.stored + "])", "\\+ (" + g.prolog + ")"};
    }
    const Both l = conj(prefix, below, depth + 1), r = conj(prefix, below, depth + 1);
    return {"c(\";\",[" + l.stored + "," + r.stored + "])", "(" + l.prolog + " ; " + r.prolog + ")"};
  }
  Both conj(const S& prefix, int below, int depth) {
    const int n = pick(1, depth > 0 ? 2 : 3);
    Texts stored;
    S prolog;
    for (int i = 0; i < n; ++i) {
      const Both g = goal(prefix, below, depth);
      stored.push_back(g.stored);
      prolog += (i ? ", " : "") + g.prolog;
    }
    return {body(stored), "(" + prolog + ")"};
  }
  Clause3 clause(const S& prefix, int p) {
    const S name = prefix + "p" + std::to_string(p);
    const Both a = arg(), b = arg();
    const S head = pred(name, a.stored + "," + b.stored);
    const S phead = name + "(" + a.prolog + "," + b.prolog + ")";
    if (p == 0 || pick(0, 3) == 0) return {head, "a(\"true\")", phead + "."};
    const Both bd = conj(prefix, p, 0);
    // SWI-Prolog 9.0.4 gives one solution too many when a variable first
    // met in one branch of a disjunction is used in the clause's last call
    // (t(B) :- (p(B, C) ; true), p(C, C)); a last "true" leaves the meaning
    // as it is and keeps the peer right.
    return {head, bd.stored, phead + " :- " + bd.prolog + ", true."};
  }

  std::mt19937 rng_;
  bool open_calls_;
};

S run_swipl(const S& file) {
  const S cmd = "swipl -q -g main -t halt '" + file + "' 2>/dev/null </dev/null";
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {};
  S out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

class DifferentialTest : public EngineTest {
 protected:
  DifferentialTest() {
    kb.close_kb();
    kb.open_kb(dir.file("differential.kbo"), extdb::Place::in_memory);
    indexing(true);
    // assert(Name, X, Y) stores the fact Name(X, Y) at the end; retract
    // deletes the first such fact, and fails when there is none.
    builtins.handler = [this](Engine& e, std::string_view name, terml args) {
      Heap& h = e.heap();
      const auto items = h.elements(args).items;
      if (items.size() != 3) return false;
      const std::string fact = pred(std::string(h.text_of(h.field(items[0], 0))),
                                    e.to_text(items[1]) + "," + e.to_text(items[2]));
      const sterm head = generic(fact);
      if (name == "assert") {
        if (asserts_left == 0) return false;
        if (asserts_left > 0) --asserts_left;
        kb.insert_kb(1, "general", head, kTrue);
        return true;
      }
      if (name != "retract") return false;
      std::optional<Ref> first;
      kb.clause("general", [&](const Clause& c) {
        if (c.head == head && c.body == kTrue) first = c.ref;
        return first.has_value();
      });
      if (!first) return false;
      return kb.del_kb(*conv::sent_list(head), [&](const Clause& c) { return c.ref == *first; }) == 1;
    };
  }
  // Our solutions of prefix p3(X, Y), one line each: "X Y", "_" for a free
  // value, and a last line "end"; with at most `asserts` facts stored, when
  // it is not negative.
  S ours(const S& prefix, int asserts = -1) {
    asserts_left = asserts;
    S out;
    const auto m = heap.mark();
    {
      const binding_list env = heap.fresh();
      const sterm goal = generic(pred(prefix + "p3", var("X") + "," + var("Y")));
      Proof p(engine, goal, env);
      int count = 0;
      while (count < kMaxSolutions && p.next()) {
        ++count;
        for (const char* v : {"@X", "@Y"}) {
          const term value = heap.deref(*emember_name(heap, env, v));
          out += heap.is_form(value, Form::i) ? std::to_string(heap.int_of(heap.field(value, 0))) : S("_");
          out += v[1] == 'X' ? " " : "\n";
        }
      }
    }
    heap.release(m);
    return out + "end\n";
  }

  // The facts the query may still store; no bound when negative.
  int asserts_left = -1;
};

TEST_F(DifferentialTest, RandomProgramsGiveTheSolutionsOfSwiPrologInOrder) {
  if (std::system("swipl --version > /dev/null 2>&1") != 0)
    FAIL() << "swipl is not installed (scripts/install-deps installs swi-prolog-nox)";
  Generator gen(20261226);
  std::ostringstream prolog;
  prolog << ":- style_check(-singleton).\n:- style_check(-discontiguous).\n";
  std::vector<S> prefixes, programs;
  for (int i = 0; i < kPrograms; ++i) {
    const S prefix = "g" + std::to_string(i) + "_";
    prefixes.push_back(prefix);
    for (int p = 0; p < kPredicates; ++p) prolog << ":- dynamic " << prefix << "p" << p << "/2.\n";
    prolog << ":- dynamic " << prefix << "d/2.\n";
    S text;
    for (const auto& c : gen.program(prefix)) {
      clause(c.head, c.body);
      text += c.prolog + "\n";
    }
    prolog << text;
    programs.push_back(std::move(text));
  }
  prolog << "out(V) :- ( integer(V) -> write(V) ; write('_') ).\n"
         << "show(P) :- G =.. [P, X, Y], forall(limit(" << kMaxSolutions
         << ", G), (out(X), write(' '), out(Y), nl)), write(end), nl.\n"
         << "main :- forall(between(0, " << kPrograms - 1
         << ", I), (atomic_list_concat([g, I, '_p3'], P), show(P))).\n";
  const S file = dir.file("programs.pl");
  std::ofstream(file) << prolog.str();
  const S theirs = run_swipl(file);
  ASSERT_FALSE(theirs.empty()) << "swipl gave no output";

  std::istringstream their_lines(theirs);
  for (int i = 0; i < kPrograms; ++i) {
    S expected, line;
    while (std::getline(their_lines, line)) {
      expected += line + "\n";
      if (line == "end") break;
    }
    const S mine = ours(prefixes[i]);
    ASSERT_EQ(mine, expected) << "program " << i << " differs:\n" << programs[i];
  }
}

TEST_F(DifferentialTest, OpenCallsOfChangingFactsGiveTheSameSolutionsWithIndexingOnAndOff) {
  // Batches of programs, each in a knowledge base of its own, so that a
  // search without Indexing walks no more than its batch.
  constexpr int kBatches = 5, kBatch = 200;
  for (int batch = 0; batch < kBatches; ++batch) {
    std::vector<S> programs(kBatch), solutions[2];
    for (const bool on : {true, false}) {
      kb.close_kb();
      kb.open_kb(dir.file("open-" + std::to_string(batch) + (on ? "-on.kbo" : "-off.kbo")), extdb::Place::in_memory);
      indexing(on);
      Generator gen(20270101 + batch, true);
      for (int i = 0; i < kBatch; ++i) {
        programs[i].clear();
        for (const auto& c : gen.program("g" + std::to_string(i) + "_")) {
          clause(c.head, c.body);
          programs[i] += c.prolog + "\n";
        }
      }
      // A program storing a fact at each one it finds would run for ever
      // where it sees those it stores: a query stores 40 at most.
      for (int i = 0; i < kBatch; ++i) solutions[on].push_back(ours("g" + std::to_string(i) + "_", 40));
    }
    for (int i = 0; i < kBatch; ++i)
      ASSERT_EQ(solutions[true][i], solutions[false][i])
          << "batch " << batch << ", program " << i << " differs:\n" << programs[i];
  }
}

TEST_F(DifferentialTest, FactsAskedWithTheirArgumentsBoundAsSwiPrologGivesThem) {
  if (std::system("swipl --version > /dev/null 2>&1") != 0)
    FAIL() << "swipl is not installed (scripts/install-deps installs swi-prolog-nox)";
  // 3,000 facts big(A, B) with A in 0..59 and B in 0..99, and questions
  // with one argument bound, both, and none.
  std::mt19937 rng(7);
  std::ostringstream prolog;
  prolog << ":- dynamic big/2.\n";
  for (int i = 0; i < 3000; ++i) {
    const int a = static_cast<int>(rng() % 60), b = static_cast<int>(rng() % 100);
    clause(pred("big", "i(" + std::to_string(a) + "),i(" + std::to_string(b) + ")"));
    prolog << "big(" << a << "," << b << ").\n";
  }
  // Each argument: a variable's name, or a number.
  struct Ask {
    S x, y;
  };
  const std::vector<Ask> asks = {{"7", "Y"}, {"X", "42"}, {"7", "42"}, {"59", "Y"}, {"X", "100"}, {"X", "X"}};
  const auto stored = [](const S& a) { return a[0] >= '0' && a[0] <= '9' ? "i(" + a + ")" : var(a); };
  prolog << "out(V) :- ( integer(V) -> write(V) ; write('_') ).\n"
         << "ask(G, X, Y) :- forall(G, (out(X), write(' '), out(Y), nl)), write(end), nl.\n"
         << "main :- ";
  for (std::size_t k = 0; k < asks.size(); ++k)
    prolog << (k ? ", " : "") << "ask(big(" << asks[k].x << "," << asks[k].y << "), " << asks[k].x << ", "
           << asks[k].y << ")";
  prolog << ".\n";
  const S file = dir.file("big.pl");
  std::ofstream(file) << prolog.str();
  const S theirs = run_swipl(file);
  ASSERT_FALSE(theirs.empty()) << "swipl gave no output";
  std::istringstream their_lines(theirs);
  for (const Ask& a : asks) {
    SCOPED_TRACE(a.x + "," + a.y);
    S expected, line;
    while (std::getline(their_lines, line)) {
      expected += line + "\n";
      if (line == "end") break;
    }
    S mine;
    const auto m = heap.mark();
    {
      const binding_list env = heap.fresh();
      const sterm goal = generic(pred("big", stored(a.x) + "," + stored(a.y)));
      Proof p(engine, goal, env);
      while (p.next()) {
        for (int k = 0; k < 2; ++k) {
          const S& arg = k == 0 ? a.x : a.y;
          S text = arg;
          if (arg[0] < '0' || arg[0] > '9') {
            const term value = heap.deref(*emember_name(heap, env, "@" + arg));
            text = heap.is_form(value, Form::i) ? std::to_string(heap.int_of(heap.field(value, 0))) : S("_");
          }
          mine += text + (k == 0 ? " " : "\n");
        }
      }
    }
    heap.release(m);
    EXPECT_EQ(mine + "end\n", expected);
  }
}

}  // namespace
}  // namespace velmor::kb::testing
