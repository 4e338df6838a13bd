// The sentence of a solution, as the answers read it (Proof::out_sentence):
// read off the solved clause's pattern where the Out is its head as stored,
// it is the very sentence the Out gives, for each kind of fact a wh or an
// amount question meets.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "grammar/semantics.h"
#include "grammar/sentence_term.h"
#include "knowledge_base/engine.h"
#include "question_answering/question_answering.h"
#include "support/answering_session.h"
#include "term_conversion/conversion.h"

namespace velmor {
namespace {

using grammar::sent;
using grammar::sterm;
using testing::AnsweringSession;

std::string text(const std::optional<sent>& s) { return s ? grammar::to_text(*s) : "none"; }

// The first part of a conjunction's Out, as the answers take it.
const sterm& first_part(const sterm& out) {
  const sterm* at = &out;
  while (const auto* c = at->get_if<sterm::c>()) {
    if (c->tag != "," || c->args.size() != 2) break;
    at = &c->args[0];
  }
  return *at;
}

// Each solution of the question proved as the statement it asks about, as
// the answers prove it: the sentence read by out_sentence, alone and into
// the one before through what it keeps of it (conv::LastRead), and the one
// its Out gives, which must be the same. `first`: the statement's goal is
// the first part of a conjunction, and the first part's sentence is read.
struct Readings {
  std::vector<std::string> read, kept, out;
};
Readings solutions(AnsweringSession& s, const std::string& question, bool first) {
  const sent q = s.parse(question);
  const auto& x = q.as<sent::s>();
  std::optional<sterm> goal =
      conv::sent_list(sent{sent::s{x.subject, x.predicate, grammar::senttype{grammar::senttype::s{"n"}}}});
  Readings r;
  if (!goal) return r;
  if (first) goal = sterm{sterm::c{",", {*goal, sterm{sterm::a{"true"}}}}};
  kb::Heap& h = s.engine.heap();
  const kb::Heap::Mark m = h.mark();
  {
    kb::Proof proof(s.engine, *goal, h.fresh());
    // Each solution read into the one before, as the answers read them;
    // every other time a copy of the one before is kept, which the next
    // reading leaves as it was.
    sent read, into_last;
    conv::LastRead last;
    while (proof.next()) {
      r.read.push_back(proof.out_sentence(read, first) ? grammar::to_text(read) : "none");
      const bool keep = r.kept.size() % 2 == 1;
      const sent copy = keep ? into_last : sent{};
      r.kept.push_back(proof.out_sentence(into_last, first, &last) ? grammar::to_text(into_last) : "none");
      if (keep) {
        EXPECT_EQ(grammar::to_text(copy), r.kept[r.kept.size() - 2]) << question;
      }
      const sterm out = proof.out();
      r.out.push_back(text(conv::sent_list(first ? first_part(out) : out)));
    }
  }
  h.release(m);
  return r;
}

// A question and the number of its solutions.
struct Case {
  const char* question;
  std::size_t solutions;
};

// Each case's solutions read as their Outs give them, whole and as a
// conjunction's first part.
void expect_read_as_out(AnsweringSession& s, std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    for (const bool first : {false, true}) {
      const Readings r = solutions(s, c.question, first);
      EXPECT_EQ(r.read, r.out) << c.question << (first ? " (first part)" : "");
      EXPECT_EQ(r.kept, r.out) << c.question << (first ? " (first part)" : "");
      EXPECT_EQ(r.read.size(), c.solutions) << c.question << (first ? " (first part)" : "");
    }
  }
}

TEST(SolutionSentence, ReadsAsItsOutForEveryKindOfFact) {
  AnsweringSession s;
  s.program().semantics.add(grammar::is0{"dog", "animal"});
  s.program().semantics.add(grammar::eq0{"hound", "dog"});
  s.dialogs.answerAsk(1);  // the changed semantics are not saved at the end
  s.run("John likes Mary. John likes John Smith. John likes the old dog. John does not like Bob. "
        "@X likes Ann. John bought 5 books. John bought 2.5 books. John bought 3 or 4 books. "
        "The hound barks. The dog sleeps. Mary likes the red books and the cats. "
        "Rex is a dog. Rex is old. @Y is an animal if @Y is a dog. John sees Mary in the park. "
        "John likes a dog that barks.");
  expect_read_as_out(s, {
      {"Whom does John like?", 5},          // names, a phrase, a variable's fact
      {"Who likes Ann?", 1},                // a fact with a variable subject
      {"How many books did John buy?", 3},  // whole, real and alternative numbers
      {"What barks?", 1},                   // a synonym's fact
      {"What sleeps?", 1},
      {"Which animal sleeps?", 1},          // an is-a of the semantics
      {"What is an animal?", 2},            // an is-a by a rule
      {"What does Mary like?", 2},          // a list of phrases
      {"Where does John see Mary?", 1},     // an adverbial
      {"Who likes a dog?", 2},              // a relative clause
  });
}

// A rule's head read with its variables' values in place: each value of
// a variable (names, phrases, lists, numbers, adverbials) reads as the Out the
// head is written to, one after another too, after a stored fact's
// sentence and before one, and after another rule's head.
TEST(SolutionSentence, ARuleHeadReadsAsItsOutWithEachKindOfValue) {
  AnsweringSession s;
  s.run("John likes Mary. John likes John Smith. John likes the old dog. John likes the red books and the cats. "
        "John likes @Z. John bought 5 books. John bought 2.5 books. John bought 3 or 4 books. "
        "John sees Mary in the park. @X admires @Y if @X likes @Y. @X owns @N books if @X bought @N books. "
        "@X watches @Y in @P if @X sees @Y in @P. John admires the old cat. @X admires @Y if @Y likes @X. "
        "Mary likes John. Bob likes John. Aro likes Bek. The old dog likes Bek. Maximilian likes Bek. "
        "Ann Lee likes Bek.");
  expect_read_as_out(s, {
      {"Whom does John admire?", 10},
      {"Whom does @W admire?", 23},  // the subject's value too
      {"How many books does John own?", 2},  // a whole and a real number
      {"Where does John watch Mary?", 1},
      {"Who admires Bek?", 5},  // names of one and two words, a noun among them
  });
}

}  // namespace
}  // namespace velmor
