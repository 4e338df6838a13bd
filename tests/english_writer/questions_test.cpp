// Questions as English: yes/no questions and wh-questions of every kind.
#include <gtest/gtest.h>

#include "english_writer/sentence_cases.h"

namespace velmor::english::testing {
namespace {

// Writes whole question sentences and compares them with the expected English, question mark
// included. Each row gives check a sentence term of subject, predicate and kind, and the kind
// decides the word order. Kind "g" puts a form of "be", a modal verb or a form of "do" before the
// subject; the other kinds turn a formal slot in the term into the question word that opens the
// text. A term that does not fit its kind fails as a whole.
TEST_F(Sentences, YesNoQuestions) {
  // When "do" is brought in, it takes over the tense and person and the main verb returns to its
  // base form: "swam" becomes " did he swim?". Modal verbs and "be" move to the front themselves,
  // but "has" is treated as a plain verb and gives " does JOHN have book?". In a passive row the
  // term's object becomes the English subject, so "him" is written "he", and the term's subject
  // follows as "by MARY". An adverb like "often" stands between that new subject and the
  // participle.
  check(*this, {
      {sen(subj(he), pred(vp(swims)), kind("g")), " does he swim?"},
      {sen(subj(he), pred(vp(verb("swam", "swim", 2))), kind("g")), " did he swim?"},
      {sen(subj(pro("they")), pred(vp(verb("swim", "swim", 1))), kind("g")), " do they swim?"},
      {sen(subj(he), pred(vp(verb("swim", "swim", 10))), kind("g")), " will he swim?"},
      {sen(subj(he), pred(vp(can, obj(vp(swim0)))), kind("g")), " can he swim?"},
      {sen(subj(he), pred(vp(verb("could", "can", 2), obj(vp(swim0)))), kind("g")), " could he swim?"},
      {sen(subj(John), pred(vp(w("has", "have", "v([])", 5), obj(noun("book")))), kind("g")),
       " does JOHN have book?"},
      // A form of "be" goes first, whatever sentence was read last.
      {sen(subj(he), pred(vp(be("is", 5), obj(np1(happy)))), kind("g")), " is he happy?"},
      {sen(subj(he), pred(vp(be("was", 2), obj(np1(happy)))), kind("g")), " was he happy?"},
      {sen(subj(pro("they")), pred(vp(be("are", 7), obj(np1(happy)))), kind("g")), " are they happy?"},
      {sen(subj(pro("i")), pred(vp(be("am", 6), obj(np1(happy)))), kind("g")), " am i happy?"},
      // The passive: the form of "be", the subject, the rest.
      {sen(subj(Mary), pred(vp(loved, obj(pro("him")))), kind("g")), " is he loved by MARY?"},
      {sen(subj(Mary), pred(vp(loved, obj(pro("him")), advs("a(ap(" + adv("often") + "),\"m\")"))),
           kind("g")),
       " is he often loved by MARY?"},
      // Not one plain verb phrase.
      {sen(subj(he), "p(vp(" + chain({{"and", vp(swims)}, {"", vp(verb("runs", "run", 5))}}) + "))", kind("g")),
       "fails"},
      {sen(subj(he), pred("no(\"does\"," + vp(verb("swim", "swim", 1)) + ")"), kind("g")), "fails"},
      {sen(subj(he), "n", kind("g")), "fails"},
      // A verb form that has no form of "do".
      {sen(subj(he), pred(vp(verb("swim", "swim", 0))), kind("g")), "fails"},
  });
  // Set only after the table, because its passive rows need the forms of "be".
  forms.no_be = true;
  // A passive participle written as a single word falls back to " loved" without "be", but the
  // question has nothing to put before its subject and must fail.
  EXPECT_EQ(sentence(sen(subj(Mary), pred(vp(loved, obj(pro("him")))), kind("g"))), "fails");
}

// The place of the formal slot has to agree with the kind: "sp" asks for the whole subject, "sd"
// for its determiner and "sa" for its number, and "do", "dod" and "doa" do the same for the direct
// object. Questions about the subject keep the statement's order and verb form, as in " who
// swims?"; those about an object or an adverbial need an auxiliary before the subject.
TEST_F(Sentences, WhQuestionsOfEveryKind) {
  // Each verb carries its base form beside the inflected one, which is how "reads" can be written
  // as "read" after "does".
  const S reads = verb("reads", "read", 5), gives = verb("gives", "give", 5);
  const S book = noun("book"), books = w("books", "book", "n([])", 2);
  // In the "pp" rows the auxiliary comes from the name of the formal predicate, "Does" or "Will",
  // and the empty verb is written "do". A form of "be" with a formal object gets "like" at the
  // end. In the "amp" row the formal adverbial becomes "where" and leaves the sentence, while
  // "yesterday" stays in its place after the verb. Among the failing rows are an unknown kind, a
  // predicate of two verb phrases, a subject of two noun phrases, and an object question whose
  // object is an ordinary noun.
  check(*this, {
      {sen("f(\"Who\")", pred(vp(swims)), kind("sp")), " who swims?"},
      {sen(subj(np1(noun("dog"), "f(\"Determ\")")), pred(vp(verb("barks", "bark", 5))), kind("sd")),
       " what dog barks?"},
      {sen(subj(np1(w("dogs", "dog", "n([])", 2), "f(\"Many\")")), pred(vp(verb("bark", "bark", 1))), kind("sa")),
       " how many dogs bark?"},
      {sen(subj(he), "fp(\"Does\",vp(" + one(vp("n")) + "))", kind("pp")), " what does he do?"},
      {sen(subj(he), "fp(\"Will\",vp(" + one(vp("n")) + "))", kind("pp")), " what will he do?"},
      {sen(subj(he), pred(vp(verb("loves", "love", 5), "f(\"What\")")), kind("do")), " what does he love?"},
      {sen(subj(he), pred(vp(be("is", 5), "f(\"What\")")), kind("do")), " what is he like?"},
      {sen(subj(he), pred(vp(can, "fd(\"What\"," + nps(vp("n")) + ")")), kind("do")), " what can he do?"},
      {sen(subj(pro("you")), pred(vp(can, "fd(\"What\"," + nps(vp(verb("see", "see", 0))) + ")")), kind("do")),
       " what can you see?"},
      {sen(subj(he), pred(vp(reads, obj(np1(book, "f(\"Determ\")")))), kind("dod")), " what book does he read?"},
      {sen(subj(he), pred(vp(reads, obj(np1(books, "f(\"Many\")")))), kind("doa")),
       " how many books does he read?"},
      {sen(subj(he),
           pred(vp(gives, obj(the("book")), "n",
                   "fi(\"Whom\"," + one("fp(\"Prepp1\",p(\"to\"," + nps("f(\"Nounp1\")") + "))") + ")")),
           kind("io")),
       " to whom does he give the book?"},
      {sen(subj(he), pred(vp(gives, obj(the("book")), "n", ind("to", np1(noun("man"), "f(\"Determ\")")))),
           kind("iod")),
       " to what man does he give the book?"},
      {sen(subj(he),
           pred(vp(gives, obj(np1(books)), "n", ind("to", np1(w("men", "man", "n([])", 2), "f(\"Many\")")))),
           kind("ioa")),
       " to how many men does he give books?"},
      {sen(subj(he), pred(vp(swims, "n", "f(\"Advm\")")), kind("amm")), " how does he swim?"},
      {sen(subj(he), pred(vp(swims, "n", "n", "n", "f(\"Advm\")")), kind("amt")), " when does he swim?"},
      {sen(subj(he),
           pred(vp(verb("swam", "swim", 2), "n", "n", "n",
                   "fa(\"Advm\"," + chain({{"", "fa(\"Advm1\",f(\"Advm2\"),\"p\")"},
                                           {"", "a(a(" + adv("yesterday") + "),\"t\")"}}) + ")")),
           kind("amp")),
       " where did he swim yesterday?"},
      // Shapes a kind does not take.
      {sen(subj(he), pred(vp(swims)), kind("zz")), "fails"},
      {sen(subj(he), "p(vp(" + chain({{"and", vp(reads, "f(\"What\")")}, {"", vp(swims)}}) + "))", kind("do")),
       "fails"},
      {sen("s(n(" + chain({{"and", np1(books, "f(\"Many\")")}, {"", np1(noun("pen"))}}) + "))",
           pred(vp(verb("lie", "lie", 1))), kind("sa")),
       "fails"},
      {sen(subj(he), pred(vp(reads, obj(book))), kind("do")), "fails"},
      {sen("f(\"\")", pred(vp(swims)), kind("sp")), "fails"},
  });
}

}  // namespace
}  // namespace velmor::english::testing
