// The sentence grammar's table of readings, written once for the test
// programs that share it.
#include "grammar/readings_table.h"

namespace velmor::grammar::testing {

// Builds a new vector on each call, with every term written out as the exact string expected, so a
// change in spacing, verb form or class list breaks a row. The shared pieces are namespace-scope
// strings constructed at start-up in each source file, so a call from another file's static
// initializer could come before they exist. Articles leave no trace in the terms: "the book" and
// "a book" are both the plain noun. The auxiliary of a question is folded into the verb, so "does
// John like Mary?" expects "likes" with form 5, and "did John buy" expects "bought" with form 2.
std::vector<Case> table_of_readings() {
  // The last argument of a sentence is its type, and for questions it tells which slot holds the
  // variable. "how many books did John buy?" is "doa", with f("Many") as the determiner of the
  // object. Purposes are turned round: "John works so as to buy the book." puts the buying first,
  // as an order, and lists the working after it as its condition. Passives with an agent are made
  // active: "is the letter written by John?" has John as subject and the letter as object, with
  // 0x8005 as the verb form, the 5 of "is" plus 0x8000.
  return {
      // Statements, orders and moods.
      {"John likes Mary.", john_likes_mary},
      {"John likes Mary and Ann or Bob.",
       sen(subj(John),
           pred(vp(likes, "d(n(ml(1,ll(\"and\"," + np1(Mary) + ",ll(\"or\"," + np1(name("ANN")) +
                              ",ll(\"\"," + np1(name("BOB")) + ",n))))))")),
           kStatement)},
      {"open the door.", sen("n", pred(vp(w("open", "open", "v([])", 1), obj(noun("door")))), kOrder)},
      {"open the door!", sen("n", pred(vp(w("open", "open", "v([])", 1), obj(noun("door")))), kOrder)},
      {"the door is open!", sen(subj(noun("door")), pred(vp(is, obj(noun("open")))), "s(\"e\")")},
      {"there is a book on the table!", sen(subj(book), pred(vp(is, "n", "n", on_the_table)), "s(\"e\")")},
      {"there is a book on the table.", sen(subj(book), pred(vp(is, "n", "n", on_the_table)), kStatement)},
      // Typed with "?", the statement is the general question it asks.
      {"there is a book on the table?", sen(subj(book), pred(vp(is, "n", "n", on_the_table)), kind("g"))},
      {".", "s(n,n,o)"},
      {"", "s(n,n,o)"},
      {"John does not like Mary.",
       sen(subj(John), pred("no(\"does\"," + vp(w("like", "like", "v([])", 1), obj(Mary)) + ")"), kStatement)},
      // A formal subject that reads is the only subject reading: no order.
      {"@spX.", "s(s(f(\"@X\")),n,s(\"n\"))"},
      {"remember John.", sen("n", pred(vp(w("remember", "remember", "v([])", 1), obj(John))), kOrder)},
      // A clause used as a noun goes through the clause rule s_stat3.
      {"John knows that Mary likes Bob.",
       sen(subj(John),
           pred(vp(w("knows", "know", kIrregular, 5),
                   "d(" + nps("cn(sc(\"that\"," + subj(Mary) + "," + pred(vp(likes, obj(name("BOB")))) + "))") +
                       ")")),
           kStatement)},
      // Calls, assignments, logical expressions.
      {"#f(1).", "fun(\"f\",[i(1)])"},
      {"_p(1).", "pred(\"p\",[i(1)])"},
      {"@X := @Y + 1.", "comm2(\":=\",[s(\"@X\"),c(\"+\",[v(\"@Y\"),i(1)])])"},
      {"@X := 1; @Y := 2.", "b([comm2(\":=\",[s(\"@X\"),i(1)]),comm2(\":=\",[s(\"@Y\"),i(2)])])"},
      {"@X := 1 if John is a man.", "c(comm2(\":=\",[s(\"@X\"),i(1)]),[" + john_is(man) + "])"},
      {"@X > 2 and @Y < 5.", "l(c(\"a\",[c(\">\",[v(\"@X\"),i(2)]),c(\"<\",[v(\"@Y\"),i(5)])]))"},
      // Compounds.
      {"John is a man if John is a boy; John is young.",
       "c(" + john_is(man) + ",[" + john_is(boy) + "," + john_is(noun("young")) + "])"},
      {"John likes Mary; Mary likes John; Ann likes Bob.",
       "b([" + john_likes_mary + "," + sen(subj(Mary), pred(vp(likes, obj(John))), kStatement) + "," +
           sen(subj(name("ANN")), pred(vp(likes, obj(name("BOB")))), kStatement) + "])"},
      {"John works so as to buy the book.",
       "c(" + sen("n", pred(vp(w("buy", "buy", kIrregular, 1), the_book)), kOrder) + ",[" +
           sen(subj(John), pred(vp(w("works", "work", "v([])", 5))), kStatement) + "])"},
      {"John works; Mary sings in order to buy a book.",
       "c(" + sen("n", pred(vp(w("buy", "buy", kIrregular, 1), the_book)), kOrder) + ",[" +
           sen(subj(John), pred(vp(w("works", "work", "v([])", 5))), kStatement) + "," +
           sen(subj(Mary), pred(vp(w("sings", "sing", kIrregular, 5))), kStatement) + "])"},
      // The ";" reading fails (the rest after B is no "."), the purpose reading takes over.
      {"John works; Mary sings so as to buy a book.",
       "c(" + sen("n", pred(vp(w("buy", "buy", kIrregular, 1), the_book)), kOrder) + ",[" +
           sen(subj(John), pred(vp(w("works", "work", "v([])", 5))), kStatement) + "," +
           sen(subj(Mary), pred(vp(w("sings", "sing", kIrregular, 5))), kStatement) + "])"},
      {"if the door is open.", sen(subj(noun("door")), pred(vp(is, obj(noun("open")))), kStatement)},
      // Commands.
      {"remember: John likes Mary.", "comm(\"remember\"," + john_likes_mary + ")"},
      {"write:.", "comm(\"write\",n)"},
      {"run: work.", "comm1(\"run\",[t(\"work\")])"},
      {"run: work if John is ready.",
       "c(comm1(\"run\",[t(\"work\")]),[" + john_is(noun("ready")) + "])"},
      {"block: \"rules\".", "comm1(\"block\",[s(\"rules\")])"},
      {"block: John likes Mary.", "comm(\"block\"," + john_likes_mary + ")"},
      {"remember sentence: John is a man if John is a boy.",
       "comm(\"remember sentence\",c(" + john_is(man) + ",[" + john_is(boy) + "]))"},
      {"end block: \"rules\".", "comm1(\"end block\",[s(\"rules\")])"},
      {"start block:.", "comm(\"start block\",n)"},
      // General questions.
      {"does John like Mary?", sen(subj(John), pred(vp(likes, obj(Mary))), kind("g"))},
      {"do they like Mary?",
       sen(subj(pro("they", "pers")), pred(vp(w("like", "like", "v([])", 1), obj(Mary))), kind("g"))},
      {"does John have not a book?",
       sen(subj(John), pred("no(\"\"," + vp(w("has", "have", "v([258,260,261])", 5), the_book) + ")"), kind("g"))},
      {"does John like a man?", sen(subj(John), pred(vp(likes, obj(man))), kind("g"))},
      {"is there a book on the table?", sen(subj(book), pred(vp(is, "n", "n", on_the_table)), kind("g"))},
      {"is the letter written by John?",
       sen(subj(John), pred(vp(w("written", "write", kIrregular, 0x8005), obj(noun("letter")))),
           kind("g"))},
      {"have you any books?",
       sen(subj(pro("you", "pers")),
           pred(vp(w("have", "have", "v([258,260,261])", 1), obj(noun("books", 2, "book")))), kind("g"))},
      {"can you swim?",
       sen(subj(pro("you", "pers")),
           pred(vp(w("can", "can", "v([3,4,258,261])", 1),
                   "d(" + nps(vp(w("swim", "swim", "v([258,260,512])", 0))) + ")")),
           kind("g"))},
      {"will John come?", sen(subj(John), pred(vp(w("come", "come", kIrregular, 10))), kind("g"))},
      // "Is there?" has no subject for the there-question, and "is" is no
      // order's verb: it is the subjectless statement, asked.
      {"is there?",
       sen("n", pred(vp(is, "n", "n", "n", "a(" + one("a(a(" + w("there", "there", "adv([2,3])", 1) + "),\"unknown\")") + ")")),
           kind("g"))},
      // Subject and predicate questions.
      {"who is John?", sen("f(\"Who\")", pred(vp(is, obj(John))), kind("sp"))},
      {"what is on the table?", sen("f(\"What\")", pred(vp(is, "n", "n", on_the_table)), kind("sp"))},
      {"who wrote the letter?",
       sen("f(\"Who\")", pred(vp(w("wrote", "write", kIrregular, 2), obj(noun("letter")))), kind("sp"))},
      // A lone passive verb is made active: the asked subject becomes the object.
      {"what was written by John?",
       sen(subj(John), pred(vp(w("written", "write", kIrregular, 0x8008), "f(\"What\")")), kind("sp"))},
      {"what book is on the table?",
       sen("s(" + nps(np1(book, "f(\"Determ\")")) + ")", pred(vp(is, "n", "n", on_the_table)), kind("sd"))},
      {"how many books are on the shelf?",
       sen("s(" + nps(np1(noun("books", 2, "book"), "f(\"Many\")")) + ")",
           pred(vp(be("are", 7), "n", "n", ind("on", w("shelf", "shelf", "n([258])", 1)))), kind("sa"))},
      {"how many red books are on the shelf?",
       sen("s(" +
               nps(np1(noun("books", 2, "book"),
                       "fd(\"Many\",ml(0,ll(\"\",f(\"Determ1\"),ll(\"\"," + w("red", "red", "adj([512])", 1) +
                           ",n))))")) +
               ")",
           pred(vp(be("are", 7), "n", "n", ind("on", w("shelf", "shelf", "n([258])", 1)))), kind("sa"))},
      {"how much water is in the glass?",
       sen("s(" + nps(np1(noun("water"), "f(\"Much\")")) + ")", pred(vp(is, "n", "n", ind("in", noun("glass")))),
           kind("sa"))},
      {"what does John do?", sen(subj(John), "fp(\"Does\",vp(" + one(vp("n")) + "))", kind("pp"))},
      {"what did John do yesterday?",
       sen(subj(John),
           "fp(\"Did\",vp(" +
               one(vp("n", "n", "n", "n",
                      "a(" + one("a(a(" + w("yesterday", "yesterday", "adv([2,3])", 1) + "),\"unknown\")") + ")")) +
               "))",
           kind("pp"))},
      {"what will John do?", sen(subj(John), "fp(\"Will\",vp(" + one(vp("n")) + "))", kind("pp"))},
      // Object questions.
      {"what does John like?", sen(subj(John), pred(vp(likes, "f(\"What\")")), kind("do"))},
      {"what did John buy?", sen(subj(John), pred(vp(bought, "f(\"What\")")), kind("do"))},
      {"whom did John see?",
       sen(subj(John), pred(vp(w("saw", "see", kIrregular, 2), "f(\"Whom\")")), kind("do"))},
      {"what is it like?", sen(subj(pro("it", "pers")), pred(vp(is, "f(\"What\")")), kind("do"))},
      {"what can you do?",
       sen(subj(pro("you", "pers")),
           pred(vp(w("can", "can", "v([3,4,258,261])", 1), "fd(\"What\"," + nps(vp("n")) + ")")), kind("do"))},
      {"what book did John buy?",
       sen(subj(John), pred(vp(bought, "d(" + nps(np1(book, "f(\"Determ\")")) + ")")), kind("dod"))},
      {"how many books did John buy?",
       sen(subj(John), pred(vp(bought, "d(" + nps(np1(noun("books", 2, "book"), "f(\"Many\")")) + ")")),
           kind("doa"))},
      {"how many books does John have?",
       sen(subj(John),
           pred(vp(w("has", "have", "v([258,260,261])", 5),
                   "d(" + nps(np1(noun("books", 2, "book"), "f(\"Many\")")) + ")")),
           kind("doa"))},
      // Indirect-object questions.
      {"to whom did John give the book?", sen(subj(John), pred(vp(gave, the_book)), kind("io"))},
      {"by whom was the letter written?",
       sen("f(\"Whom\")", pred(vp(w("written", "write", kIrregular, 0x8008), obj(noun("letter")))), kind("io"))},
      {"whom did John give the book to?",
       sen(subj(John),
           pred(vp(gave, the_book, "n",
                   "fi(\"Whom\"," + one("fp(\"Prepp1\",p(\"to\"," + nps("f(\"Nounp1\")") + "))") + ")")),
           kind("io"))},
      {"whom does John speak to?",
       sen(subj(John),
           pred(vp(w("speaks", "speak", kIrregular, 5), "n", "n",
                   "fi(\"Whom\"," + one("fp(\"Prepp1\",p(\"to\"," + nps("f(\"Nounp1\")") + "))") + ")")),
           kind("io"))},
      {"to what person did John give the book?",
       sen(subj(John),
           pred(vp(gave, the_book, "n", "i(" + one("p(\"to\"," + nps(np1(noun("person"), "f(\"Determ\")")) + ")") + ")")),
           kind("iod"))},
      {"to how many people did John give the book?",
       sen(subj(John),
           pred(vp(gave, the_book, "n", "i(" + one("p(\"to\"," + nps(np1(noun("people"), "f(\"Many\")")) + ")") + ")")),
           kind("ioa"))},
      // Adverbial questions.
      {"how does John sing?", sen(subj(John), pred(vp(w("sings", "sing", kIrregular, 5), "n", "f(\"Advm\")")), kind("amm"))},
      {"when did John come?",
       sen(subj(John), pred(vp(w("came", "come", kIrregular, 2), "n", "n", "n", "f(\"Advm\")")), kind("amt"))},
      {"where is John?", sen(subj(John), pred(vp(is, "n", "n", "n", "f(\"Advm\")")), kind("amp"))},
      {"where did John sing yesterday?",
       sen(subj(John),
           pred(vp(w("sang", "sing", kIrregular, 2), "n", "n", "n",
                   "fa(\"Advm\",ml(0,ll(\"\",fa(\"Advm1\",f(\"Advm2\"),\"p\"),ll(\"\",a(a(" +
                       w("yesterday", "yesterday", "adv([2,3])", 1) + "),\"unknown\"),n))))")),
           kind("amp"))},
      // A what-sentence that fits no question shape is read by the later
      // alternatives: here the statement, with a clause as its subject,
      // asked because it ends with "?".
      {"what does John do and say?",
       sen("s(" + nps("cn(sc(\"what\",n," + pred(vp(w("does", "do", kIrregular, 5), obj(John))) + "))") + ")",
           "p(vp(ml(0,ll(\"and\"," + vp(w("do", "do", kIrregular, 1)) + ",ll(\"\"," +
               vp(w("say", "say", kIrregular, 1)) + ",n)))))",
           kind("g"))},
  };
}

}  // namespace velmor::grammar::testing
