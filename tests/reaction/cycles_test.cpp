// Cycles and if-blocks in the command text and in a running chain: their
// conditions proved over the knowledge base, counters and steps, skips,
// nesting, Break in an endless cycle, and skips left pending at the end.

#include "reaction/reaction_fixture.h"

namespace velmor {
namespace {

using testing::chain_shape;
using testing::DialogueSession;
using testing::breaks;
using testing::errors;
using testing::FakeExecution;

std::string cycle(std::string_view from, std::string_view step, std::string_view condition) {
  return "start block: \"cycle\"; \"@i\"; \"" + std::string(from) + "\"; \"" + std::string(step) + "\"" +
         std::string(condition) + ".\nwrite: dogs have @I legs.\nend block: \"cycle\"; \"@I\".\n";
}

TEST(Cycles, CounterStepAndCondition) {
  struct Case {
    std::string text;
    std::string messages;
  };
  const Case cases[] = {
      {cycle("1", "1", "; @I < 4") + "write: cats are done.",
       "\n dogs have 1 legs.\n dogs have 2 legs.\n dogs have 3 legs.\n cats are done."},
      {cycle("1", "0.5", "; @I < 2.5") + "write: cats are done.",
       "\n dogs have 1 legs.\n dogs have 1.5 legs.\n dogs have 2 legs.\n cats are done."},
      // False at its first test: the body is skipped, the run goes on after
      // the closing sentence.
      {cycle("5", "1", "; @I < 4") + "write: cats are done.", "\n cats are done."},
      // Two conditions, both must hold.
      {"John is tall. " + cycle("1", "1", "; @I < 9; John is tall; @I < 3") + "write: cats are done.",
       "\nAccepted.\n dogs have 1 legs.\n dogs have 2 legs.\n cats are done."},
      // A counter or step that is not a number: no reaction.
      {cycle("one", "1", "; @I < 4"), "\n No reaction for this sentence."},
      // Each cycle counts with its own step, also after another one.
      {cycle("1", "1", "; @I < 3") + cycle("1", "0.5", "; @I < 2") + "write: cats are done.",
       "\n dogs have 1 legs.\n dogs have 2 legs.\n dogs have 1 legs.\n dogs have 1.5 legs.\n cats are done."},
      {cycle("1", "1", "; @I < 2") + cycle("1", "one", "; @I < 2"),
       "\n dogs have 1 legs.\n No reaction for this sentence."},
  };
  for (const Case& c : cases) {
    DialogueSession s;
    s.run(c.text);
    const std::string tail = c.messages.ends_with("sentence.") ? "" : "\nSet cursor in front of the sentence.";
    EXPECT_EQ(s.run_messages(), c.messages + tail) << c.text;
    EXPECT_EQ(s.dialogue().session().count<dialogue::block_flag>(), 0u) << c.text;
  }
}

// The counter and step of a long cycle stay one fact each.
TEST(Cycles, RepeatedPassesKeepOneCounterAndOneStep) {
  DialogueSession s;
  s.run("start block: \"cycle\"; \"@n\"; \"1\"; \"1\"; @N < 200. end block: \"cycle\"; \"@N\". "
        "start block: \"cycle\"; \"@m\"; \"1\"; \"1\"; @M < 3. variables: \"real\" \"@x\". "
        "write: dogs have @M legs. end block: \"cycle\"; \"@M\".");
  EXPECT_EQ(s.run_messages(), "\n dogs have 1 legs.\n dogs have 2 legs.\nSet cursor in front of the sentence.");
  EXPECT_EQ(s.dialogue().session().count<dialogue::proc_var>(), 0u);
}

TEST(Cycles, InARunningChain) {
  DialogueSession s;
  s.run("block: \"compile to\" \"c\". " + cycle("1", "1", "; @I < 3") + "end block: \"compile\". run: \"c\".");
  EXPECT_EQ(s.run_messages(), "\n dogs have 1 legs.\n dogs have 2 legs.\nSet cursor in front of the sentence.");
  EXPECT_EQ(testing::run_state(s), testing::kNoRunState);
}

// In a chain each step proves its own condition on every pass, the
// knowledge base as it stands then, and a chain recorded again runs with
// the conditions it holds now.
TEST(Cycles, InARunningChainEachStepProvesItsOwnConditionAsItNowStands) {
  DialogueSession s;
  const std::string tails =
      "start block: \"cycle\"; \"@j\"; \"1\"; \"1\"; @J < 2.\nwrite: cats have @J tails.\n"
      "end block: \"cycle\"; \"@J\".\n";
  const std::string tall = "start block: \"if\"; John is tall.\nwrite: dogs are tall now.\nend block: \"if\".\n";
  s.run("block: \"compile to\" \"c\". " + cycle("1", "1", "; @I < 3") + tails + tall +
        "end block: \"compile\". run: \"c\". John is tall. run: \"c\".");
  const std::string pass = "\n dogs have 1 legs.\n dogs have 2 legs.\n cats have 1 tails.";
  EXPECT_EQ(s.run_messages(), pass + "\nAccepted." + pass + "\n dogs are tall now.\nSet cursor in front of the sentence.");
  s.run("block: \"compile to\" \"c\". " + cycle("1", "1", "; @I < 2") + "end block: \"compile\". run: \"c\".");
  EXPECT_EQ(s.run_messages(), "\n dogs have 1 legs.\nSet cursor in front of the sentence.");
}

// A condition reads each declared variable as it stands at that pass: the
// innermost block's value, changed by the cycle's step or by an assignment
// in its body, and an outer value again once the cycle that hid it ended;
// in the command text and in a running chain alike.
TEST(Cycles, ConditionsReadDeclaredVariablesAsTheyNowStand) {
  struct Case {
    std::string text;
    std::string messages;
  };
  // The counter bounds the cycle should the condition not see the new value.
  const std::string counted = "start block: \"cycle\"; \"@i\"; \"1\"; \"1\"; @I < 10; @X < 3.\n@X := @X + 1.\n"
                              "write: dogs have @X legs.\nend block: \"cycle\"; \"@I\".\n";
  const std::string hidden = cycle("1", "1", "; @I < 3") +
                             "start block: \"if\"; @I > 6.\nwrite: cats are done.\nend block: \"if\".\n";
  const Case cases[] = {
      {"variables: \"real\" \"@x\".\n" + counted,
       "\n dogs have 1 legs.\n dogs have 2 legs.\n dogs have 3 legs."},
      {"variables: \"real\" \"@x\".\nblock: \"compile to\" \"c\".\n" + counted +
           "end block: \"compile\".\nrun: \"c\".",
       "\n dogs have 1 legs.\n dogs have 2 legs.\n dogs have 3 legs."},
      {"variables: \"real\" \"@i\".\n@I := 7.\n" + hidden,
       "\n dogs have 1 legs.\n dogs have 2 legs.\n cats are done."},
      {"variables: \"real\" \"@i\".\n@I := 7.\nblock: \"compile to\" \"c\".\n" + hidden +
           "end block: \"compile\".\nrun: \"c\".",
       "\n dogs have 1 legs.\n dogs have 2 legs.\n cats are done."},
  };
  for (const Case& c : cases) {
    DialogueSession s;
    s.run(c.text);
    EXPECT_EQ(s.run_messages(), c.messages + "\nSet cursor in front of the sentence.") << c.text;
  }
}

// In a running chain a condition is proved on every pass with the values
// of that pass: an inner cycle's condition reads the outer counter, an
// if-block inside it reads the inner one, and a cycle's body may run a
// chain with a cycle of its own; a second run reads its conditions anew.
TEST(Cycles, InARunningChainNestedConditionsReadEachPass) {
  const auto compiled = [](std::string_view name, std::string_view body) {
    return "block: \"compile to\" \"" + std::string(name) + "\".\n" + std::string(body) + "end block: \"compile\".\n";
  };
  const std::string within =
      "start block: \"cycle\"; \"@j\"; \"1\"; \"1\"; @J < @I + 1.\nstart block: \"if\"; @J > 1.\n"
      "write: cats have @J tails.\nend block: \"if\".\nend block: \"cycle\"; \"@J\".\n";
  const std::string tails =
      "start block: \"cycle\"; \"@j\"; \"1\"; \"1\"; @J < 3.\nwrite: cats have @J tails.\nend block: \"cycle\"; \"@J\".\n";
  const std::string outer = "start block: \"cycle\"; \"@i\"; \"1\"; \"1\"; @I < 3.\n";
  struct Case {
    std::string chains;  // recorded, then "c" runs twice
    std::string pass;    // what one run writes
  };
  const Case cases[] = {
      {compiled("c", outer + within + "write: dogs have @I legs.\nend block: \"cycle\"; \"@I\".\n"),
       "\n dogs have 1 legs.\n cats have 2 tails.\n dogs have 2 legs."},
      {compiled("d", tails) +
           compiled("c", outer + "write: dogs have @I legs.\nrun: \"d\".\nend block: \"cycle\"; \"@I\".\n"),
       "\n dogs have 1 legs.\n cats have 1 tails.\n cats have 2 tails.\n dogs have 2 legs.\n cats have 1 tails."
       "\n cats have 2 tails."},
  };
  for (const Case& c : cases) {
    DialogueSession s;
    s.run(c.chains + "run: \"c\".\nrun: \"c\".");
    EXPECT_EQ(s.run_messages(), c.pass + c.pass + "\nSet cursor in front of the sentence.") << c.chains;
    EXPECT_EQ(s.dialogue().session().count<dialogue::proc_var>(), 0u) << c.chains;
  }
}

// A condition of logical expressions alone: an expression binds a variable
// for the ones after it and for no later pass, the expressions are tested
// left to right and stop at the first false one, a function is called, and
// an error in one stops the text with its message; in the command text and
// in a running chain alike.
TEST(Cycles, ConditionsOfLogicalExpressionsAlone) {
  struct Case {
    std::string condition;
    std::string messages;
    std::string error;  // the error box shown, if any
  };
  const std::string done = "\n cats are done.\nSet cursor in front of the sentence.";
  const Case cases[] = {
      {"; @Y = @I * 2; @Y < 5", "\n dogs have 1 legs.\n dogs have 2 legs." + done, ""},
      {"; @I > 5; 1 / 0 > 2", done, ""},
      {"; @I < 3; 2 > #sin(@I)", "\n dogs have 1 legs.\n dogs have 2 legs." + done, ""},
      {"; @I < 3; 2 > 1 / 0", "", "Division by zero."},
  };
  for (const Case& c : cases) {
    for (const bool chain : {false, true}) {
      const std::string body = cycle("1", "1", c.condition) + "write: cats are done.\n";
      DialogueSession s;
      s.run(chain ? "block: \"compile to\" \"c\".\n" + body + "end block: \"compile\".\nrun: \"c\"." : body);
      EXPECT_EQ(s.run_messages(), c.messages) << c.condition << chain;
      const std::vector<std::string> shown = errors(s);
      EXPECT_EQ(shown, c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error})
          << c.condition << chain;
      if (c.error.empty()) {
        EXPECT_EQ(s.dialogue().session().count<dialogue::proc_var>(), 0u) << c.condition << chain;
      }
    }
  }
}

// A declared value that the session's facts were given from elsewhere is
// the one a condition reads next.
TEST(Cycles, ConditionsReadDeclaredValuesChangedInTheSessionFacts) {
  DialogueSession s;
  s.run("variables: \"real\" \"@x\". @X := 5.");
  const std::string tall = "start block: \"if\"; @X > 4. write: dogs are tall. end block: \"if\".";
  for (double value : {1.0, 7.0, 2.0}) {
    dialogue::SessionState& facts = s.dialogue().session();
    facts.remove_all<dialogue::proc_var>();
    facts.add(dialogue::proc_var{"", "@X", grammar::to_facts(grammar::sterm{grammar::sterm::r{value}})});
    s.run(tall);
    const bool written = s.run_messages().find("dogs are tall") != std::string::npos;
    EXPECT_EQ(written, value > 4) << value;
  }
}

// A cycle without condition repeats until Break, which stops the text.
TEST(Cycles, BreakEndsAnEndlessCycle) {
  DialogueSession s;
  FakeExecution e;
  e.step = [&](dialogue::Dialogue& d, const grammar::sent&) {
    if (e.executed.size() == 50) d.session().add(dialogue::break_flag{});
    return std::string();
  };
  s.program().reaction.set_execution(e);
  s.run("start block: \"cycle\"; \"@i\"; \"1\"; \"1\". go home. end block: \"cycle\"; \"@I\". write: cats are never.");
  EXPECT_EQ(e.executed.size(), 50u);
  EXPECT_TRUE(errors(s).empty());
  EXPECT_EQ(breaks(s), 1u);
  EXPECT_EQ(s.run_messages().find("never"), std::string::npos);
}

// A skip still pending when the text ends is reported and does not swallow
// the next run.
TEST(Cycles, ASkipLeftPendingIsReported) {
  DialogueSession s;
  s.run("start block: \"cycle\"; \"@i\"; \"5\"; \"1\"; @I < 4. Bob is old.");
  EXPECT_EQ(s.run_messages(), "\nSet cursor in front of the sentence.\nCycle @I not closed.");
  s.run("start block: \"if\"; Mary is tall. Bob is old.");
  EXPECT_EQ(s.run_messages(), "\nSet cursor in front of the sentence.\nIf-block not closed.");
  s.run("Bob is old.");
  EXPECT_EQ(s.run_messages(), "\nAccepted.\nSet cursor in front of the sentence.");
}

// Under the trace a condition of logical expressions is proved by the
// engine, which shows each expression it tests and its outcome.
TEST(IfBlocks, ATracedConditionShowsItsExpressions) {
  DialogueSession s;
  s.trace_pressing(DialogueSession::TraceButton::Continue);
  s.run("start block: \"if\"; 2 > 1; 3 > 4. write: cats are never. end block: \"if\".");
  const std::string& m = s.run_messages();
  EXPECT_NE(m.find("\nLogical expression is true."), std::string::npos) << m;
  EXPECT_NE(m.find("\nLogical expression is false."), std::string::npos) << m;
  EXPECT_EQ(m.find("never"), std::string::npos) << m;
}

// A false if skips its body, nested ifs included; a false if inside a
// true one skips only its own body.
TEST(IfBlocks, NestedConditions) {
  const auto text = [](std::string_view outer, std::string_view inner) {
    return "John is tall.\nstart block: \"if\"; " + std::string(outer) + ".\nAnn is rich.\nstart block: \"if\"; " +
           std::string(inner) + ".\nBob is rich.\nend block: \"if\".\nCarl is rich.\nend block: \"if\".\nDan is rich.";
  };
  struct Case {
    const char* outer;
    const char* inner;
    int stored;  // statements stored after John is tall
  };
  const Case cases[] = {{"Mary is tall", "John is tall", 1},
                        {"John is tall", "Mary is tall", 3},
                        {"John is tall", "John is tall", 4}};
  for (const Case& c : cases) {
    DialogueSession s;
    s.run(text(c.outer, c.inner));
    EXPECT_EQ(chain_shape(s, "general"), std::string(1 + c.stored, 'c')) << c.outer << " / " << c.inner;
    // Every level is closed again.
    EXPECT_EQ(s.dialogue().session().count<dialogue::if_flag>(), 0u);
    EXPECT_EQ(s.dialogue().session().count<dialogue::block_flag>(), 0u);
  }
}

}  // namespace
}  // namespace velmor
