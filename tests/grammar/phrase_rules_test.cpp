// The phrase rules: noun and determiner phrases, relative clauses and
// clauses read from tokenized sentences.
#include <gtest/gtest.h>

#include "grammar/phrase_rule_cases.h"

namespace velmor::grammar::testing {
namespace {

// A connector is kept on the link before it, and a comma leaves an empty string. In "a dog, a cat
// or a bird" the dog's link holds "", the cat's holds "or" and the bird's, being last, holds ""
// again. The number in front of the list is 1 for "or" and 0 for "and", "but" and a single
// element. A list closed by the open mark ends in n1 instead of n. Negation needs the article,
// which it keeps as the first argument of no(...), so "not dogs" has no reading.
TEST(NounPhrases, ListsNegationArticlesAndTheOpenEnd) {
  const std::string dogs = R"(n(n,w("dogs","dog",n([]),2),n))";
  const std::string cats = R"(n(n,w("cats","cat",n([]),2),n))";
  run_table({
      {Rule::nounp, "a dog, a cat or a bird",
       "n(ml(1,ll(\"\"," + std::string(kDog) + ",ll(\"or\"," + kCat + ",ll(\"\"," + kBird + ",n)))))"},
      {Rule::nounp, "a dog and a cat",
       "n(ml(0,ll(\"and\"," + std::string(kDog) + ",ll(\"\"," + kCat + ",n))))"},
      {Rule::nounp, "a dog but a cat",
       "n(ml(0,ll(\"but\"," + std::string(kDog) + ",ll(\"\"," + kCat + ",n))))"},
      {Rule::nounp, "the dogs and cats |", "n(ml(0,ll(\"and\"," + dogs + ",ll(\"\"," + cats + ",n1))))"},
      {Rule::nounp, "not a dog", "n(ml(0,ll(\"\",no(\"a\"," + std::string(kDog) + "),n)))"},
      {Rule::nounp, "not dogs", "-"},
      // The article never reaches the term outside a negated phrase.
      {Rule::nounp, "dog", "n(ml(0,ll(\"\"," + std::string(kDog) + ",n)))"},
      {Rule::nounp, "a dog", "n(ml(0,ll(\"\"," + std::string(kDog) + ",n)))"},
  });
}

// The chain must stop before the comma and close with n, not n1, because the open mark was not
// consumed by the list. The check goes through readings_of since it needs the unread tokens, which
// whole would not show.
TEST(NounPhrases, ACommaBeforeTheOpenMarkIsLeftUnread) {
  PhraseBench b;
  b.read("the dogs, |");
  auto rs = readings_of<nounp>(
      [&](TokSpan t, PhraseCont<nounp> k) { return b.grammar.s_nounp(0, t, k); }, b.all());
  // Exactly one reading also proves that no second one swallows the comma. The check is fatal
  // because the lines below index the first element.
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(rs[0].phrase, R"(n(ml(0,ll("",n(n,w("dogs","dog",n([]),2),n),n))))");
  EXPECT_EQ(rs[0].rest, "[comma,eol]");
}

// Verbs used as nouns give a vp in place of the n(...) term: the gerund has form 12 and the
// infinitive form 0. An infinitive needs "tu" unless the modal variant of the rule is used. Case
// separates the pronouns, so "he" reads only as a subject and "me" only outside one. A formal with
// a bracketed phrase gives fn(name, phrase) and one without gives f(name). "@np1A" stands for one
// element inside the list, while "@npA" stands for the whole phrase and so sits outside it. An
// unclosed bracket leaves no reading.
TEST(NounPhrases, GerundsInfinitivesPronounsAndFormals) {
  run_table({
      {Rule::nounp, "swimming in the lake",
       R"(n(ml(0,ll("",vp(w("swimming","swim",v([]),12),n,n,n,a(ml(0,ll("",a(p("in",n(ml(0,ll("",n(n,w("lake","lake",n([]),1),n),n)))),"p"),n)))),n))))"},
      {Rule::nounp_modal, "swim", R"(n(ml(0,ll("",vp(w("swim","swim",v([]),0),n,n,n,n),n))))"},
      {Rule::nounp, "swim", "-"},
      {Rule::nounp, "tu swim", R"(n(ml(0,ll("",vp(w("swim","swim",v([]),0),n,n,n,n),n))))"},
      {Rule::nounp, "not tu swim", R"(n(ml(0,ll("",no("",vp(w("swim","swim",v([]),0),n,n,n,n)),n))))"},
      // A word with a noun reading is first the plain noun.
      {Rule::nounp_modal, "fish", R"(n(ml(0,ll("",n(n,w("fish","fish",n([]),1),n),n))))"},
      {Rule::nounp, "me", R"(n(ml(0,ll("",n(n,w("me","me",pro("pers"),1),n),n))))"},
      {Rule::nounp_subject, "me", "-"},
      {Rule::nounp_subject, "he", R"(n(ml(0,ll("",n(n,w("he","he",pro("pers"),1),n),n))))"},
      {Rule::nounp, "he", "-"},
      {Rule::nounp, "@np1A(the dog)", "n(ml(0,ll(\"\",fn(\"@A\"," + std::string(kDog) + "),n)))"},
      {Rule::nounp, "@np1A", R"(n(ml(0,ll("",f("@A"),n))))"},
      {Rule::nounp, "@np1A(the dog", "-"},
      {Rule::nounp, "@npA(the dog)", "fn(\"@A\",ml(0,ll(\"\"," + std::string(kDog) + ",n)))"},
      {Rule::nounp_subject, "@sp1A", R"(n(ml(0,ll("",f("@A"),n))))"},
      {Rule::nounp, "@sp1A", "-"},
  });
}

// Determiners form a list of the same shape as noun phrases, and neighbours need a separator: "3
// big dogs" fails, but "3, big dogs" gives the links i(3) and big. A sum is accepted only in
// brackets, where it becomes e(c("+",[i(2),i(3)])). A noun can stand as a modifier, as "stone"
// does before "wall". "@det1A" fills one link of the list, while "@detA" replaces the whole
// determiner, as f(name) alone or as fd(name, list) with a bracketed word.
TEST(Determiners, WordsListsNegationExpressionsAndFormals) {
  const std::string balls = R"(w("balls","ball",n([]),2))";
  const std::string big = R"(w("big","big",adj([]),1))";
  const std::string red = R"(w("red","red",adj([]),1))";
  // Wraps a determiner and a head noun as a one-element noun phrase with no relative clause, so
  // that the rows differ only in the parts under test.
  auto np = [](const std::string& det, const std::string& noun) {
    return "n(ml(0,ll(\"\",n(" + det + "," + noun + ",n),n)))";
  };
  run_table({
      {Rule::nounp, "3 big dogs", "-"},
      {Rule::nounp, "3, big dogs",
       np("d(ml(0,ll(\"\",i(3),ll(\"\"," + big + ",n))))", R"(w("dogs","dog",n([]),2))")},
      {Rule::nounp, "big and red balls", np("d(ml(0,ll(\"and\"," + big + ",ll(\"\"," + red + ",n))))", balls)},
      {Rule::nounp, "big or red balls", np("d(ml(1,ll(\"or\"," + big + ",ll(\"\"," + red + ",n))))", balls)},
      {Rule::nounp, "big, red balls", np("d(ml(0,ll(\"\"," + big + ",ll(\"\"," + red + ",n))))", balls)},
      {Rule::nounp, "not 5 dogs", np(R"(d(ml(0,ll("",no("",i(5)),n))))", R"(w("dogs","dog",n([]),2))")},
      {Rule::nounp, "2+3 apples", "-"},
      {Rule::nounp, "(2+3) apples",
       np(R"(d(ml(0,ll("",e(c("+",[i(2),i(3)])),n))))", R"(w("apples","apple",n([]),2))")},
      {Rule::nounp, "the stone wall",
       np(R"(d(ml(0,ll("",w("stone","stone",n([]),1),n))))", R"(w("wall","wall",n([]),1))")},
      {Rule::nounp, "@detA(big) balls", np("fd(\"@A\",ml(0,ll(\"\"," + big + ",n)))", balls)},
      {Rule::nounp, "@detA balls", np("f(\"@A\")", balls)},
      {Rule::nounp, "@det1A balls", np(R"(d(ml(0,ll("",f("@A"),n))))", balls)},
      // A separator commits the determiner list: a further word must follow.
      {Rule::nounp, "big, dogs", "-"},
  });
}

// The order of readings matters, because callers such as whole take the first one that fits. The
// empty determiner comes first and leaves both words for the noun; only when the continuation
// refuses it is "stone" taken as a modifier, with "wall" left over.
TEST(Determiners, AHeadNounIsFirstTheNounThenAModifier) {
  PhraseBench b;
  b.read("stone wall");
  auto rs = readings_of<determ>(
      [&](TokSpan t, PhraseCont<determ> k) { return b.grammar.s_determ(t, k); }, b.all());
  // The continuation keeps refusing until its limit of 50, so a count of two means the rule has
  // run out of readings. None of them takes "wall" into the determiner as well.
  ASSERT_EQ(rs.size(), 2u);
  EXPECT_EQ(rs[0], (Reading1{"n", R"([t("stone"),t("wall")])"}));
  EXPECT_EQ(rs[1], (Reading1{R"(d(ml(0,ll("",w("stone","stone",n([]),1),n))))", R"([t("wall")])"}));
}

// What follows the noun fills the third slot of its term: p("of", phrase) for an of-phrase, or
// cd(sc(list)) for relative clauses. The clause list follows the noun list's pattern, with "and"
// giving 0, "or" giving 1, the connector on the earlier link, and n1 at the open mark. In "the man
// who lives here, a dog" the comma belongs to the outer list, so the dog becomes the second noun
// phrase and not part of the clause.
TEST(RelativeClauses, OfPhrasesAndClauseChains) {
  // The relative pronoun is itself the subject, so the subject slot of the clause is n. The
  // adverb's type is "unknown", and set_semantics supplies no fact for "here" or "there".
  const std::string lives = R"(sc("who",n,p(vp(ml(0,ll("",vp(w("lives","live",v([]),5),n,n,n,a(ml(0,ll("",a(a(w("here","here",adv([]),1)),"unknown"),n)))),n))))))";
  const std::string works = R"(sc("who",n,p(vp(ml(0,ll("",vp(w("works","work",v([]),5),n,n,n,a(ml(0,ll("",a(a(w("there","there",adv([]),1)),"unknown"),n)))),n))))))";
  auto man = [](const std::string& rel) {
    return R"(n(ml(0,ll("",n(n,w("man","man",n([]),1),)" + rel + "),n)))";
  };
  run_table({
      {Rule::nounp, "the roof of the house",
       R"(n(ml(0,ll("",n(n,w("roof","roof",n([]),1),p("of",n(ml(0,ll("",n(n,w("house","house",n([]),1),n),n))))),n))))"},
      {Rule::nounp, "the man who lives here", man("cd(sc(ml(0,ll(\"\"," + lives + ",n))))")},
      {Rule::nounp, "the man who lives here and who works there",
       man("cd(sc(ml(0,ll(\"and\"," + lives + ",ll(\"\"," + works + ",n)))))")},
      {Rule::nounp, "the man who lives here or who works there",
       man("cd(sc(ml(1,ll(\"or\"," + lives + ",ll(\"\"," + works + ",n)))))")},
      {Rule::nounp, "the man who lives here |", man("cd(sc(ml(0,ll(\"\"," + lives + ",n1))))")},
      // A comma with no relative clause after it ends the chain before it.
      {Rule::nounp, "the man who lives here, a dog",
       R"(n(ml(0,ll("",n(n,w("man","man",n([]),1),cd(sc(ml(0,ll("",)" + lives + ",n))))),ll(\"\"," +
           kDog + ",n))))"},
  });
}

// A clause in noun position is wrapped as cn(...) inside an ordinary one-element list. Brackets
// around the clause are recorded, giving sc1 instead of sc, and a missing closing bracket rules
// out the reading altogether.
TEST(Clauses, ClausesUsedAsNouns) {
  const std::string ill = R"(p(vp(ml(0,ll("",vp(w("is","be",v([]),5),d(n(ml(0,ll("",n(n,w("ill","ill",n([]),1),n),n)))),n,n,n),n)))))";
  run_table({
      {Rule::nounp, "that he is ill", "n(ml(0,ll(\"\",cn(sc(\"that\"," + std::string(kHe) + "," + ill + ")),n)))"},
      {Rule::nounp, "that (he is ill)", "n(ml(0,ll(\"\",cn(sc1(\"that\"," + std::string(kHe) + "," + ill + ")),n)))"},
      {Rule::nounp, "that (he is ill", "-"},
      {Rule::nounp, "whether he swims",
       "n(ml(0,ll(\"\",cn(sc(\"whether\"," + std::string(kHe) +
           R"(,p(vp(ml(0,ll("",vp(w("swims","swim",v([]),5),n,n,n,n),n)))))),n))))"},
  });
}

// The longest group has to win, because its type can differ from that of its first word: "as soon
// as" is "t" but "as" alone is "m", and "so that" is "prp" but "so" is "r". "in spite of" counts
// only when "that" follows, so "in spite of the rain" gives no value.
TEST(Clauses, ConjunctionGroupsAndTheirTypes) {
  struct Q {
    const char* text;
    const char* conj;  // "" when no conjunction stands there
    const char* type;
    // Counts the tokens left after the conjunction. "as soon as he came" has five: the first is
    // passed as the word, two more are consumed from the span, and "he came" leaves 2. Rows
    // without a conjunction never reach this check.
    std::size_t rest;
  };
  const Q cases[] = {
      {"as soon as he came", "as soon as", "t", 2}, {"as long as he came", "as long as", "t", 2},
      {"as if he came", "as if", "m", 2},           {"as he came", "as", "m", 2},
      {"so that he came", "so that", "prp", 2},     {"so he came", "so", "r", 2},
      {"in spite of that he came", "in spite of that", "cnc", 2},
      {"in spite of the rain", "", "", 0},          {"in order that he came", "in order that", "prp", 2},
      {"by time he came", "by time", "t", 2},       {"now that he came", "now that", "c", 2},
      {"because he came", "because", "c", 2},       {"wherever he came", "wherever", "p", 2},
      {"despite that he came", "despite that", "cnc", 2}, {"he came", "", "", 0},
  };
  for (const auto& c : cases) {
    PhraseBench b;
    b.read(c.text);
    // Fatal, because the next line dereferences the first token. A failure here ends the whole
    // test, including the rows still to come.
    ASSERT_TRUE(b.ok) << c.text;
    auto q = is_qword_am(*word_of(b.toks[0]), b.all().subspan(1));
    if (*c.conj == '\0') {
      EXPECT_FALSE(q.has_value()) << c.text;
      continue;
    }
    ASSERT_TRUE(q.has_value()) << c.text;
    EXPECT_EQ(q->conj, c.conj);
    EXPECT_EQ(q->type, c.type);
    EXPECT_EQ(q->rest.size(), c.rest) << c.text;
  }
}

}  // namespace
}  // namespace velmor::grammar::testing
