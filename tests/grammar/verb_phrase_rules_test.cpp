// The phrase rules: verb, object and adverbial phrases read from tokenized
// sentences, their order on backtracking, question predicates, command
// arguments and the depth bound.
#include <gtest/gtest.h>

#include "grammar/phrase_rule_cases.h"

namespace velmor::grammar::testing {
namespace {

// Every row pairs a rule and a text with the printed reading it must give, and "-" stands where
// the rule must find none. The rows cover both what an auxiliary adds to the verb and what happens
// when no verb follows it, as with "will" alone, which is then the verb itself.
TEST(VerbPhrases, TenseNegationAndModals) {
  // Wraps one verb phrase as a predicate whose list has a single item: "" is the connective after
  // that item and n ends the list. The slots of vp are, in order, the verb, its object, the
  // adverbs, the indirect object and the modifiers, with n for an empty slot.
  auto one = [](const std::string& vp) { return "p(vp(ml(0,ll(\"\"," + vp + ",n))))"; };
  // After "can" the second verb is read as form 0 and sits in the object slot of "can", so it is
  // built as an object here. After "will" there is no such nesting: "swim" is itself the main
  // verb, with form 10.
  const std::string swim0 = R"(d(n(ml(0,ll("",vp(w("swim","swim",v([]),0),n,n,n,n),n)))))";
  // "is eaten" folds into one verb whose form is 32773, that is 32768 + 5, and 5 is the form "is"
  // has in the rows below; "was sold" gives 32768 + 8. "is swimming" does not fold: "is" stays the
  // verb and "swimming" fills its object slot. The first argument of no keeps "does" but is ""
  // after "is" and "can". In "likes |" the end-of-line token turns the object into n1 instead of
  // n.
  run_table({
      {Rule::predp, "will swim", one(R"(vp(w("swim","swim",v([]),10),n,n,n,n))")},
      {Rule::predp, "will", one(R"(vp(w("will","will",v([]),1),n,n,n,n))")},
      {Rule::predp, "will the house",
       one(R"(vp(w("will","will",v([]),1),d(n(ml(0,ll("",n(n,w("house","house",n([]),1),n),n)))),n,n,n))")},
      {Rule::predp, "is eaten", one(R"(vp(w("eaten","eat",v([]),32773),n,n,n,n))")},
      {Rule::predp, "was sold", one(R"(vp(w("sold","sell",v([]),32776),n,n,n,n))")},
      // No participle 2: "is" is the verb, and the adjective "happy" stands
      // for its object's head.
      {Rule::predp, "is happy",
       one(R"(vp(w("is","be",v([]),5),d(n(ml(0,ll("",n(n,w("happy","happy",adj([]),1),n),n)))),n,n,n))")},
      // Only after "be": elsewhere an adjective alone is no noun phrase.
      {Rule::nounp, "happy", "-"},
      {Rule::predp, "is swimming",
       one(R"(vp(w("is","be",v([]),5),d(n(ml(0,ll("",vp(w("swimming","swim",v([]),12),n,n,n,n),n)))),n,n,n))")},
      {Rule::predp, "does not swim", one(R"(no("does",vp(w("swim","swim",v([]),1),n,n,n,n)))")},
      {Rule::predp, "is nt ill",
       one(R"(no("",vp(w("is","be",v([]),5),d(n(ml(0,ll("",n(n,w("ill","ill",n([]),1),n),n)))),n,n,n)))")},
      {Rule::predp, "is not ill",
       one(R"(no("",vp(w("is","be",v([]),5),d(n(ml(0,ll("",n(n,w("ill","ill",n([]),1),n),n)))),n,n,n)))")},
      {Rule::predp, "does not have a car", "-"},
      {Rule::predp, "does not can swim", "-"},
      {Rule::predp, "not swims", "-"},
      {Rule::predp, "tu swims", "-"},
      {Rule::predp, "can swim", one("vp(w(\"can\",\"can\",v([]),1)," + swim0 + ",n,n,n)")},
      {Rule::predp, "can nt swim", one("no(\"\",vp(w(\"can\",\"can\",v([]),1)," + swim0 + ",n,n,n))")},
      {Rule::predp, "can not swim", one("no(\"\",vp(w(\"can\",\"can\",v([]),1)," + swim0 + ",n,n,n))")},
      {Rule::predp, "swim and fish",
       R"(p(vp(ml(0,ll("and",vp(w("swim","swim",v([]),1),n,n,n,n),ll("",vp(w("fish","fish",v([]),1),n,n,n,n),n))))))"},
      {Rule::predp, "swim or fish",
       R"(p(vp(ml(1,ll("or",vp(w("swim","swim",v([]),1),n,n,n,n),ll("",vp(w("fish","fish",v([]),1),n,n,n,n),n))))))"},
      {Rule::predp, "likes |", one(R"(vp(w("likes","like",v([]),5),n1,n,n,n))")},
  });
}

// The tokenizer cuts a formal such as "@ppA" into its lower-case prefix "pp" and the variable
// "@A". The prefix decides which rule may take it, and only the variable shows in the reading.
// With a bracketed phrase the variable is kept beside what was read inside; without one it stands
// alone as f("@A").
TEST(VerbPhrases, FormalPredicatesAndObjects) {
  auto one = [](const std::string& vp) { return "p(vp(ml(0,ll(\"\"," + vp + ",n))))"; };
  // "@ioA(...)" puts the variable on the whole list of indirect objects, as fi around ml, while
  // "@io1A(...)" puts it on a single item, as fp inside the list.
  run_table({
      {Rule::predp, "@ppA(swim)", R"(p(fvp("@A",ml(0,ll("",vp(w("swim","swim",v([]),1),n,n,n,n),n)))))"},
      {Rule::predp, "@vpA(swim)", R"(p(fvp("@A",ml(0,ll("",vp(w("swim","swim",v([]),1),n,n,n,n),n)))))"},
      {Rule::predp, "swims @doA", one(R"(vp(w("swims","swim",v([]),5),d(f("@A")),n,n,n))")},
      {Rule::predp, "likes @doA(the dog)",
       one("vp(w(\"likes\",\"like\",v([]),5),d(fn(\"@A\",ml(0,ll(\"\"," + std::string(kDog) + ",n)))),n,n,n)")},
      {Rule::predp, "swims @ioA", one(R"(vp(w("swims","swim",v([]),5),n,n,f("@A"),n))")},
      {Rule::predp, "swims @ioA(with the dog)",
       one("vp(w(\"swims\",\"swim\",v([]),5),n,n,fi(\"@A\",ml(0,ll(\"\",p(\"with\",n(ml(0,ll(\"\"," +
           std::string(kDog) + ",n)))),n))),n)")},
      {Rule::predp, "swims @io1A(with the dog)",
       one("vp(w(\"swims\",\"swim\",v([]),5),n,n,i(ml(0,ll(\"\",fp(\"@A\",p(\"with\",n(ml(0,ll(\"\"," +
           std::string(kDog) + ",n))))),n))),n)")},
      {Rule::predp, "@ppA swims", "-"},
      {Rule::subjp, "@spA(the dog)", "s(fn(\"@A\",ml(0,ll(\"\"," + std::string(kDog) + ",n))))"},
      {Rule::subjp, "@spA", R"(s(f("@A")))"},
  });
}

// Predicate and subject differ when the closing bracket is missing, and a change to how formals
// are read must keep both behaviours.
TEST(VerbPhrases, FormalsWithAnUnclosedBracket) {
  PhraseBench b;
  // The predicate keeps the plain formal and leaves the "(" unread.
  b.read("@ppA(swim");
  // Collects each reading the rule offers, as the printed phrase and the printed tokens left over.
  // The size check below therefore also proves that no bracketed reading was offered.
  auto pp = readings_of<predp>(
      [&](TokSpan t, PhraseCont<predp> k) { return b.grammar.s_predp(t, k); }, b.all());
  ASSERT_EQ(pp.size(), 1u);
  EXPECT_EQ(pp[0], (Reading1{R"(p(f("@A")))", R"([lpar,t("swim")])"}));
  // The subject gives up the formal and ends with n.
  b.read("@spA(the dog");
  auto sp = readings_of<subjp>(
      [&](TokSpan t, PhraseCont<subjp> k) { return b.grammar.s_subjp(t, k); }, b.all());
  ASSERT_EQ(sp.size(), 1u);
  // Unlike the predicate, the subject does not fall back to the plain s(f("@A")). The empty
  // subject is its one reading.
  EXPECT_EQ(sp[0].phrase, "n");
}

// A prepositional phrase fills either the indirect object slot or the modifier slot of the verb
// phrase, and the other slot stays n.
TEST(Objects, IndirectObjectsAndAdverbialModifiersExcludeEachOther) {
  const std::string to_john = R"(p("to",n(ml(0,ll("",n(n,p(["JOHN"]),n),n)))))";
  const std::string to_mary = R"(p("to",n(ml(0,ll("",n(n,p(["MARY"]),n),n)))))";
  const std::string to_bill = R"(p("to",n(ml(0,ll("",n(n,p(["BILL"]),n),n)))))";
  // Puts the given text in the fourth slot, the indirect object, and leaves the adverbs and the
  // modifiers empty.
  auto gives = [](const std::string& indir) {
    return R"(p(vp(ml(0,ll("",vp(w("gives","give",v([]),5),d(n(ml(0,ll("",n(n,w("book","book",n([]),1),n),n)))),n,)" +
           indir + ",n),n))))";
  };
  // A connective is stored with the item before it, so "John and Mary or Bill" nests as "and" with
  // John, "or" with Mary and "" with Bill. The number in front of the list is 1 in the row that
  // has an "or" and 0 in the others, "but" included. "not" wraps only its own item, and it needs a
  // preposition after it: "not John" gives nothing.
  run_table(
      {
          {Rule::predp, "gives a book to John and to Mary or to Bill",
           gives("i(ml(1,ll(\"and\"," + to_john + ",ll(\"or\"," + to_mary + ",ll(\"\"," + to_bill + ",n)))))")},
          {Rule::predp, "gives a book to John but to Mary",
           gives("i(ml(0,ll(\"but\"," + to_john + ",ll(\"\"," + to_mary + ",n))))")},
          {Rule::predp, "gives a book not to John", gives("i(ml(0,ll(\"\",no(\"\"," + to_john + "),n)))")},
          {Rule::predp, "gives a book not John", "-"},
      },
      false);
  // Takes both competing slots, so each check below shows which one was filled and that the other
  // is n.
  auto swims = [](const std::string& indir, const std::string& mods) {
    return R"(p(vp(ml(0,ll("",vp(w("swims","swim",v([]),5),n,n,)" + indir + "," + mods + "),n))))";
  };
  const std::string garden = R"(n(ml(0,ll("",n(n,w("garden","garden",n([]),1),n),n))))";
  // "in" means place: a modifier of type "p"; without that fact, an indirect object.
  EXPECT_EQ(read_whole(Rule::predp, "swims in the garden"),
            swims("n", "a(ml(0,ll(\"\",a(p(\"in\"," + garden + "),\"p\"),n)))"));
  // The same text moves from the fifth slot to the fourth, and the bare p("in",...) loses the
  // a(...,"p") wrapper that carried its type.
  EXPECT_EQ(read_whole(Rule::predp, "swims in the garden", false),
            swims("i(ml(0,ll(\"\",p(\"in\"," + garden + "),n)))", "n"));
  // A time noun makes any preposition a time modifier; a direction is "p".
  const std::string noon = R"(n(ml(0,ll("",n(n,w("noon","noon",n([]),1),n),n))))";
  EXPECT_EQ(read_whole(Rule::predp, "swims with noon"),
            swims("n", "a(ml(0,ll(\"\",a(p(\"with\"," + noon + "),\"t\"),n)))"));
  EXPECT_EQ(read_whole(Rule::predp, "swims to the house"),
            swims("n", R"(a(ml(0,ll("",a(p("to",n(ml(0,ll("",n(n,w("house","house",n([]),1),n),n)))),"p"),n))))"));
}

// Adverbs of type "m" go to the third slot, whether they stand before the verb (printed as ap) or
// after the object (printed as a). Types "t" and "unknown" go to the modifiers in the fifth slot.
// A mistake in the type therefore shows up as a phrase in the wrong slot.
TEST(Adverbials, AdverbsBeforeAndAfterAndModifiers) {
  const std::string books = R"(d(n(ml(0,ll("",n(n,w("books","book",n([]),2),n),n)))))";
  auto reads = [&](const std::string& adverbs, const std::string& mods) {
    return R"(p(vp(ml(0,ll("",vp(w("reads","read",v([]),5),)" + books + "," + adverbs + ",n," + mods + "),n))))";
  };
  // "often" and "quickly" stand on different sides of the verb but end up in one list, in the
  // order of the text. The participle phrase "reading a letter" counts as "m" too and joins the
  // third slot. The formals follow the same split: "@amm" fills the third slot and "@advm" the
  // fifth.
  run_table({
      {Rule::predp, "often reads books quickly",
       reads(R"(a(ml(0,ll("",a(ap(w("often","often",adv([]),1)),"m"),ll("",a(a(w("quickly","quickly",adv([]),1)),"m"),n)))))", "n")},
      {Rule::predp, "reads books yesterday", reads("n", R"(a(ml(0,ll("",a(a(w("yesterday","yesterday",adv([]),1)),"t"),n))))")},
      {Rule::predp, "reads books quickly yesterday",
       reads(R"(a(ml(0,ll("",a(a(w("quickly","quickly",adv([]),1)),"m"),n))))",
             R"(a(ml(0,ll("",a(a(w("yesterday","yesterday",adv([]),1)),"t"),n))))")},
      // An adverb that is not of manner cannot stand before the verb.
      {Rule::predp, "yesterday reads books", "-"},
      {Rule::predp, "reads books reading a letter",
       reads(R"(a(ml(0,ll("",a(vp(w("reading","read",v([]),3),d(n(ml(0,ll("",n(n,w("letter","letter",n([]),1),n),n)))),n,n,n),"m"),n))))", "n")},
      {Rule::predp, "reads books here", reads("n", R"(a(ml(0,ll("",a(a(w("here","here",adv([]),1)),"unknown"),n))))")},
      {Rule::predp, "reads books @advmA", reads("n", R"(f("@A"))")},
      {Rule::predp, "@ammA reads books", reads(R"(f("@A"))", "n")},
  });
}

// A clause takes its type from its conjunction: "c" for "because" and "t" for "as soon as", whose
// three words are kept as one conjunction. Brackets around the clause change sc to sc1 and nothing
// else.
TEST(Adverbials, ClausesAndFormalModifiers) {
  auto swims = [](const std::string& mod) {
    return R"(p(vp(ml(0,ll("",vp(w("swims","swim",v([]),5),n,n,n,a(ml(0,ll("",)" + mod + ",n)))),n))))";
  };
  const std::string came = R"(p(vp(ml(0,ll("",vp(w("came","come",v([]),2),n,n,n,n),n)))))";
  const std::string noon = R"(p("at",n(ml(0,ll("",n(n,w("noon","noon",n([]),1),n),n)))))";
  // "@advm1A" needs its type written out as the first thing in the bracket. Without it the row
  // fails even though "noon" is a time noun, and "x" is refused as a type.
  run_table({
      {Rule::predp, "swims because he came", swims("a(ca(sc(\"because\"," + std::string(kHe) + "," + came + ")),\"c\")")},
      {Rule::predp, "swims because (he came)", swims("a(ca(sc1(\"because\"," + std::string(kHe) + "," + came + ")),\"c\")")},
      {Rule::predp, "swims as soon as he came", swims("a(ca(sc(\"as soon as\"," + std::string(kHe) + "," + came + ")),\"t\")")},
      {Rule::predp, "swims @advm1A(\"t\" at noon)", swims("fa(\"@A\"," + noon + ",\"t\")")},
      {Rule::predp, "swims @advm1A(\"p\" in @npB)", swims(R"(fa("@A",p("in",f("@B")),"p"))")},
      {Rule::predp, "swims @advm1A(at noon)", "-"},
      {Rule::predp, "swims @advm1A(\"x\" at noon)", "-"},
  });
}

// ---- Next readings on backtracking ------------------------------------------------------------

TEST(Backtracking, ListsGiveUpTheirLastItemsInOrder) {
  PhraseBench b;
  b.read("a dog, a cat or a bird");
  // The continuation sees the longest list first. Each later reading drops the last item together
  // with the connective before it, so the second rest begins with "or" and the third with the
  // comma.
  auto rs = readings_of<nounp>(
      [&](TokSpan t, PhraseCont<nounp> k) { return b.grammar.s_nounp(0, t, k); }, b.all());
  ASSERT_EQ(rs.size(), 3u);
  EXPECT_EQ(rs[0].rest, "[]");
  // A comma is stored as "", the same text that marks the last item, so only the nested ll shows
  // that another item follows. With "or" given up, the number in front of the list is 0.
  EXPECT_EQ(rs[1].phrase, "n(ml(0,ll(\"\"," + std::string(kDog) + ",ll(\"\"," + kCat + ",n))))");
  EXPECT_EQ(rs[1].rest, R"([t("or"),t("a"),t("bird")])");
  EXPECT_EQ(rs[2].rest, R"([comma,t("a"),t("cat"),t("or"),t("a"),t("bird")])");
}

// A rule does not return its phrase but hands it to a continuation with the unread tokens. False
// from the continuation asks for the next reading and true ends the search.
TEST(Backtracking, SubjectAndPredicateSplitIsFoundBySearch) {
  PhraseBench b;
  b.read("dogs swim");
  std::vector<std::string> subjects;
  b.grammar.s_subjp(b.all(), [&](TokSpan rest, const subjp& s) {
    subjects.push_back(to_text(s) + " " + rest_text(rest));
    // Refusing every reading makes the rule offer all it has, in order.
    return false;
  });
  // The noun phrase first, the empty subject last.
  ASSERT_EQ(subjects.size(), 2u);
  EXPECT_EQ(subjects[0], R"(s(n(ml(0,ll("",n(n,w("dogs","dog",n([]),2),n),n)))) [t("swim")])");
  EXPECT_EQ(subjects[1], R"(n [t("dogs"),t("swim")])");
  // The first clause reading whose rest ends the clause has both parts.
  std::string clause = "-";
  b.grammar.basic_clause(b.all(), [&](TokSpan rest, const sent::s& s) {
    // Refuses a split that leaves words over, so the search goes on. tom holds for an empty rest,
    // which is what is left once "dogs" is the subject and "swim" the predicate.
    if (!tom(rest)) return false;
    clause = to_text(sent{s});
    return true;
  });
  EXPECT_EQ(clause,
            R"(s(s(n(ml(0,ll("",n(n,w("dogs","dog",n([]),2),n),n)))),p(vp(ml(0,ll("",vp(w("swim","swim",v([]),1),n,n,n,n),n)))),s("n")))");
}

TEST(Backtracking, AcceptingAReadingStopsTheSearch) {
  PhraseBench b;
  b.read("a dog, a cat or a bird");
  int calls = 0;
  // Accepts the second of the three readings. The rule must pass that true back to its caller and
  // must not offer the third.
  bool accepted = b.grammar.s_nounp(0, b.all(), [&](TokSpan, const nounp&) { return ++calls == 2; });
  EXPECT_TRUE(accepted);
  EXPECT_EQ(calls, 2);
  calls = 0;
  EXPECT_FALSE(b.grammar.s_nounp(0, b.all(), [&](TokSpan, const nounp&) { return ++calls, false; }));
  // With every reading refused the rule returns false after all three, the same three that the
  // list test above names.
  EXPECT_EQ(calls, 3);
}

// ---- There-is and question-order predicates -----------------------------------------------

TEST(QuestionPredicates, ThereIsAnyAndLike) {
  PhraseBench b;
  b.read("there is");
  std::string be;
  EXPECT_TRUE(b.grammar.s_there_is(b.all(), [&](TokSpan r, const words1& w) {
    be = to_text(w);
    return r.empty();
  }));
  EXPECT_EQ(be, R"(w("is","be",v([]),5))");
  b.read("here is");
  // The continuation would accept anything, so the false comes from the rule itself: "here" does
  // not open a there-is phrase.
  EXPECT_FALSE(b.grammar.s_there_is(b.all(), [](TokSpan, const words1&) { return true; }));

  b.read("is on the mat");
  // The word is looked up in the readings cached when the sentence was read, so this must come
  // after b.read. The verb is passed to the rule on its own, which is why the token span below
  // starts after it.
  auto be_word = *is_be(b.readings, "is");
  auto there = readings_of<predp>(
      [&](TokSpan t, PhraseCont<predp> k) { return b.grammar.s_predp_there_is(be_word, t, k); },
      b.all().subspan(1));
  ASSERT_FALSE(there.empty());
  EXPECT_EQ(there[0].phrase,
            R"(p(vp(ml(0,ll("",vp(w("is","be",v([]),5),n,n,i(ml(0,ll("",p("on",n(ml(0,ll("",n(n,w("mat","mat",n([]),1),n),n)))),n))),n),n)))))");

  // Reads the text, takes its first word as the verb and gives the rule the tokens after it. It
  // returns the first reading offered with its rest, or "-" if there is none. The text must start
  // with a known verb, since the lookup result is dereferenced unchecked.
  auto wa = [&](int modal, int wh, const char* text) {
    b.read(text);
    auto verb = *is_verb(b.readings, *word_of(b.toks[0]));
    std::string out = "-";
    b.grammar.s_predp_wa_pred(modal, wh, verb, b.all().subspan(1), [&](TokSpan r, const predp& p) {
      out = to_text(p) + " " + rest_text(r);
      return true;
    });
    return out;
  };
  // "any" is required here and leaves no trace in the phrase: the object is just "books", and the
  // same text without "any" gives nothing when both flags are 0.
  EXPECT_EQ(wa(0, 0, "have any books"),
            R"(p(vp(ml(0,ll("",vp(w("have","have",v([]),1),d(n(ml(0,ll("",n(n,w("books","book",n([]),2),n),n)))),n,n,n),n)))) [])");
  EXPECT_EQ(wa(0, 0, "have books"), "-");
  // With wh set to 1, "is" is accepted with an empty object and "like" stays unread for the
  // caller. With wh at 0 the same text fails.
  EXPECT_EQ(wa(0, 1, "is like"), R"(p(vp(ml(0,ll("",vp(w("is","be",v([]),5),n,n,n,n),n)))) [t("like")])");
  EXPECT_EQ(wa(0, 0, "is like"), "-");
  // With modal set to 1 the rest is read as a form 0 verb in the object slot, the same shape "can
  // swim" has as an ordinary predicate.
  EXPECT_EQ(wa(1, 0, "can swim"),
            R"(p(vp(ml(0,ll("",vp(w("can","can",v([]),1),d(n(ml(0,ll("",vp(w("swim","swim",v([]),0),n,n,n,n),n)))),n,n,n),n)))) [])");
}

TEST(CommandArguments, TokensUpToTheClauseEnd) {
  PhraseBench b;
  b.read("x and y if dog.");
  ASSERT_TRUE(b.ok);
  // The cut falls at the first token that can end a clause. "and" does not end one, while "if"
  // does, and the ending token stays at the front of the rest.
  auto [args, rest] = s_comm_arg(b.all());
  EXPECT_EQ(to_text(args), R"([t("x"),t("and"),t("y")])");
  EXPECT_EQ(rest_text(rest), R"([t("if"),t("dog"),fullstop])");
  b.read("x y.");
  EXPECT_EQ(to_text(s_comm_arg(b.all()).first), R"([t("x"),t("y")])");
  EXPECT_TRUE(s_comm_arg(TokSpan{}).first.empty());
}

// ---- Depth bound ----------------------------------------------------------------------------

TEST(DepthBound, DeepNestingFailsTheWholeParseInsteadOfTheStack) {
  // Builds the part n times followed by the end text. The brackets opened by the first case are
  // never closed, so the limit has to be met on the way down.
  auto repeat = [](const char* part, int n, const char* end) {
    std::string out;
    for (int i = 0; i < n; ++i) out += part;
    return out + end;
  };
  const std::string noun_cases[] = {
      repeat("@np1A(", 400, "dog"),                    // brackets
      repeat("the man who likes ", 300, "the dog"),    // clauses within clauses
      repeat("dog, ", 1000, "dog"),                    // a long list
      repeat("the roof of ", 500, "the house"),        // "of" phrases
  };
  for (const auto& text : noun_cases) {
    PhraseBench b;
    b.read(text);
    ASSERT_TRUE(b.ok);
    // The continuation refuses everything, so a depth limit treated as an ordinary failed reading
    // would come back as false. The exception keeps "too deep" apart from "no such phrase".
    EXPECT_THROW(b.grammar.s_nounp(0, b.all(), [](TokSpan, const nounp&) { return false; }),
                 DepthLimitError)
        << text.substr(0, 40);
    EXPECT_EQ(b.budget.depth(), 0);  // every level given back
  }
  // One bench serves both the failing and the passing text. If the exception left levels counted,
  // the shorter text could fail too.
  PhraseBench b;
  // Each "not" wraps the phrase in one more no, so 500 of them nest 500 deep around a short
  // phrase.
  b.read(repeat("not ", 500, "to the dog"));
  EXPECT_THROW(b.grammar.s_indirobj(b.all(), [](TokSpan, const indirobj&) { return false; }),
               DepthLimitError);
  // Nesting within the bound reads as usual.
  b.read(repeat("not ", 20, "to the dog"));
  EXPECT_TRUE(b.grammar.s_indirobj(b.all(), [](TokSpan r, const indirobj&) { return r.empty(); }));
}

}  // namespace
}  // namespace velmor::grammar::testing
