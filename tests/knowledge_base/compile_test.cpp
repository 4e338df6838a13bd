// Compiling stored terms from their bytes: the patterns made straight from
// the encoding against those of the decoded generic term, the records the
// store makes of a term's bytes, and a clause's record when it is stored
// against its record when the file is opened again (its pattern, its keys,
// its words and its entries in the word lists).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "kb_fixture.h"
#include "knowledge_base/clause_store.h"
#include "platform_layer/extdb/term_codec.h"
#include "term_conversion/stored_term.h"

namespace velmor::kb::testing {
namespace {

using facts::Term;

// Node by node, texts by their value: the kind, the classes, the children
// and the value of each node, and the names of the slots.
::testing::AssertionResult same_nodes(const Pattern& a, const Pattern& b) {
  if (a.size() != b.size())
    return ::testing::AssertionFailure() << "nodes " << a.size() << " against " << b.size();
  for (std::uint32_t at = 0; at < a.size(); ++at) {
    const PNode& x = a.node(at);
    const PNode& y = b.node(at);
    if (x.kind != y.kind || x.sub != y.sub || x.count != y.count || x.first != y.first)
      return ::testing::AssertionFailure() << "node " << at << " differs in its kind or place";
    const bool texts = x.kind == PKind::v || x.kind == PKind::c || x.kind == PKind::ll || x.kind == PKind::a ||
                       x.kind == PKind::s || x.kind == PKind::text || x.kind == PKind::fun ||
                       x.kind == PKind::pred || x.kind == PKind::comm || x.kind == PKind::no ||
                       (x.kind == PKind::part && x.v.s != nullptr);
    if (texts ? (x.v.s == nullptr) != (y.v.s == nullptr) || (x.v.s && *x.v.s != *y.v.s)
              : std::memcmp(&x.v, &y.v, sizeof x.v) != 0)
      return ::testing::AssertionFailure() << "node " << at << " differs in its value";
  }
  if (a.slot_count() != b.slot_count() || a.root_slots() != b.root_slots())
    return ::testing::AssertionFailure() << "slot counts differ";
  for (std::uint32_t k = 0; k < a.slot_count(); ++k)
    if (*a.slot_names()[k] != *b.slot_names()[k]) return ::testing::AssertionFailure() << "slot " << k << " differs";
  return ::testing::AssertionSuccess();
}

// The pattern of the generic term that `t`'s encoding holds, compiled from
// the bytes; and the one compiled from the term decoded and converted, as
// the knowledge base compiled stored terms before. Both nullopt-or-made.
struct Both {
  std::optional<Pattern> from_bytes, from_term;
};
Both compile_both(Symbols& symbols, const Term& t) {
  const std::string bytes = extdb::encode_term(t);
  Both out;
  Pattern p(&symbols);
  extdb::TermReader r(bytes);
  if (p.add_stored(r, 0) && r.at_end()) out.from_bytes = std::move(p);
  if (auto g = conv::from_stored_form(extdb::decode_term(bytes))) {
    Pattern q(&symbols);
    q.add(*g);
    out.from_term = std::move(q);
  }
  return out;
}

// `text` compiled from its bytes and from its decoded term, which must
// make the same nodes: the pattern of the term, nullopt when either way
// does not compile it.
std::optional<Pattern> compiled_alike(Symbols& symbols, const S& text) {
  Both b = compile_both(symbols, facts::read_term(text));
  if (!b.from_bytes || !b.from_term) {
    ADD_FAILURE() << text << " does not compile both ways";
    return std::nullopt;
  }
  EXPECT_TRUE(same_nodes(*b.from_bytes, *b.from_term)) << text;
  return std::move(b.from_term);
}

TEST(StoredPattern, TheBytesCompileAsTheDecodedTermDoesOrNeither) {
  const S word = "w(\"sees\",\"see\",v([258,512]),3)";
  const S label = "c(\"fnp\",[s(\"X\"),a(\"the\"),s(\"Y\"),i(2)])";
  struct Case {
    const char* what;
    S text;
    bool compiles;
  };
  const Case cases[] = {
      {"every leaf", "c(\"t\",[v(\"@X\"),v(\"_\"),v(\"@X\"),a(\"x\"),i(-7),r(2.5),s(\"y z\"),ch('q'),col(99),n,n1])",
       true},
      {"a real written whole, inf and nan", "c(\"t\",[r(8),r(inf),r(nan)])", true},
      {"chains, lists and calls",
       "ml(1,ll(\"and\",e(le(no(\"not\",p([\"smith\",\"john\"])))),ll(\"\",l(n,n1),n)))", true},
      {"calls", "c(\"pred\",[pred(\"likes\",[v(\"@A\"),i(1)]),fun(\"f\",[]),comm(\"beep\",[s(\"a\")])])", true},
      {"calls with arguments not of their own shape",
       "c(\"pred\",[pred(\"p\",[r(1.5)]),pred(\"q\",[v(\"@A\"),c(\"fnp\",[s(\"X\"),a(\"b\")])])])", true},
      {"the parts of speech",
       "c(\"t\",[" + word + ",w(\"a\",\"a\",art(\"indef\"),0),w(\"to\",\"to\",pre,0),w(\"x\",\"x\",unknown,0)])",
       true},
      {"a labelled phrase", label, true},
      {"a labelled phrase whose phrase is labelled", "c(\"ffnp\",[s(\"X\"),s(\"Y\"),a(\"b\")])", true},
      {"a labelled phrase of two", "c(\"fnp1\",[s(\"X\"),c(\"np\",[a(\"n\")])])", true},
      {"word-list phrases", "c(\"np\",[ml(0,n)])", true},
      {"an integer beyond 32 bits", "c(\"t\",[i(2147483648)])", false},
      {"an or-flag beyond an int", "ml(4294967296,n)", false},
      {"a form number that is no integer", "w(\"a\",\"a\",n([]),\"1\")", false},
      {"a part that is none", "w(\"a\",\"a\",noun([]),1)", false},
      {"a part's anomaly that is no integer", "w(\"a\",\"a\",n([\"x\"]),1)", false},
      {"a simple part with an argument", "w(\"a\",\"a\",pre(1),1)", false},
      {"a socket, even deep inside", "c(\"t\",[l(n,sck(3))])", false},
      {"an alternative with a field too many", "v(\"@X\",1)", false},
      {"a name that is no alternative", "zz(1)", false},
      {"a list where a term stands", "c(\"t\",[[1]])", false},
      {"a text where a term stands", "l(n,\"x\")", false},
      {"a character where a text stands", "a('x')", false},
  };
  Symbols symbols;
  for (const Case& c : cases) {
    const Both b = compile_both(symbols, facts::read_term(c.text));
    ASSERT_EQ(b.from_term.has_value(), c.compiles) << c.what;
    ASSERT_EQ(b.from_bytes.has_value(), c.compiles) << c.what;
    if (c.compiles) {
      EXPECT_TRUE(same_nodes(*b.from_bytes, *b.from_term)) << c.what;
    }
  }
  // A symbol is no text, and a count too large for a node stands before
  // the children.
  const Term sym = Term::compound("a", {Term::sym("x")});
  EXPECT_FALSE(compile_both(symbols, sym).from_bytes);
  EXPECT_FALSE(compile_both(symbols, sym).from_term);
  facts::TermList many(70000, Term::compound("n"));
  many[0] = Term::compound("s", {Term::str("L")});
  for (const char* tag : {"t", "fnp"}) {
    const Both b = compile_both(symbols, Term::compound("c", {Term::str(tag), Term::list(many)}));
    ASSERT_TRUE(b.from_bytes && b.from_term) << tag;
    EXPECT_TRUE(same_nodes(*b.from_bytes, *b.from_term)) << tag;
  }
}

// A word-list phrase is marked kOneWord when its list is one element after
// an and-type link, whether it is compiled from its bytes or from its term,
// on its own, inside another term or as the phrase of a labelled phrase.
TEST(StoredPattern, AWordListPhraseIsMarkedWhenItsListIsOneElementAfterAnAndLink) {
  const auto np = [](const S& chain) { return "c(\"np\",[ml(0," + chain + ")])"; };
  struct Case {
    S text;
    bool marked;
  };
  const Case cases[] = {
      {np("ll(\"\",a(\"x\"),n)"), true},
      {"c(\"vp\",[ml(1,ll(\"and\",v(\"@X\"),n))])", true},
      {np("ll(\"but\",c(\"t\",[i(1)]),n)"), true},
      {"c(\"t\",[i(0)," + np("ll(\"\",a(\"x\"),n)") + "])", true},
      {"c(\"fnp\",[s(\"L\"),ml(0,ll(\"\",a(\"x\"),n))])", true},
      {np("ll(\"or\",a(\"x\"),n)"), false},
      {np("ll(\"\",a(\"x\"),ll(\"\",a(\"y\"),n))"), false},
      {np("ll(\"\",a(\"x\"),n1)"), false},
      {np("n"), false},
      {"c(\"np\",[a(\"x\")])", false},
  };
  Symbols symbols;
  for (const Case& c : cases) {
    const auto p = compiled_alike(symbols, c.text);
    ASSERT_TRUE(p) << c.text;
    int phrases = 0;
    for (std::uint32_t at = 0; at < p->size(); ++at) {
      const PNode& n = p->node(at);
      if (n.kind != PKind::c || !(n.sub & kWordList)) continue;
      ++phrases;
      EXPECT_EQ((n.sub & kOneWord) != 0, c.marked) << c.text;
    }
    EXPECT_EQ(phrases, 1) << c.text;
  }
  // A tag of no word-list phrase is not marked.
  const Both b = compile_both(symbols, facts::read_term("c(\"t\",[ml(0,ll(\"\",a(\"x\"),n))])"));
  ASSERT_TRUE(b.from_term);
  EXPECT_EQ(b.from_term->node(0).sub & kOneWord, 0);
}

// The goal "true" right of a predicate call's goal c("pred", [Call]) in a
// conjunction is marked kTrueAfterCall, and no other "true", whether the
// term is compiled from its bytes or from its term, at the top or nested.
TEST(StoredPattern, ATrueRightOfAPredicateCallsGoalIsMarkedInItsConjunction) {
  const S call = "c(\"pred\",[pred(\"p\",[v(\"@X\")])])", t = "a(\"true\")";
  const auto both = [](const S& l, const S& r) { return "c(\",\",[" + l + "," + r + "])"; };
  struct Case {
    S text;
    int marked;  // the "true" nodes marked
  };
  const Case cases[] = {
      {both(call, t), 1},
      {both(call, both(call, t)), 1},
      {both(both(call, t), t), 1},
      {both(call, call), 0},
      {both(t, t), 0},
      {both(t, call), 0},
      {both("c(\"s\",[a(\"x\")])", t), 0},
      {both("c(\"pred\",[fun(\"f\",[])])", t), 0},
      {both("c(\"q\",[pred(\"p\",[])])", t), 0},
      {both("c(\"pred\",[pred(\"p\",[]),pred(\"q\",[])])", t), 0},
      {"c(\",\",[" + call + "," + t + "," + t + "])", 0},
      {"c(\"x\",[" + call + "," + t + "])", 0},
  };
  Symbols symbols;
  for (const Case& c : cases) {
    const auto p = compiled_alike(symbols, c.text);
    ASSERT_TRUE(p) << c.text;
    const PNode* const nodes = p->nodes();
    EXPECT_EQ(std::count_if(nodes, nodes + p->size(),
                            [](const PNode& n) {
                              return n.kind == PKind::a && (n.sub & kTrueAfterCall) && (n.sub & kTrueAtom);
                            }),
              c.marked)
        << c.text;
  }
}

// A compound compiled from its tag and its arguments, as the engine takes
// up a list of terms, makes the nodes the compound compiled whole makes,
// with a table of texts or without, labelled phrases and wide ones too.
TEST(StoredPattern, ACompoundCompilesFromItsPartsAsTheWholeTermDoes) {
  std::vector<grammar::sterm> terms;
  for (const char* text : {"c(\"t\",[v(\"@X\"),a(\"x\"),v(\"_\"),v(\"@X\"),l(n,n1)])",
                           "c(\"fnp\",[s(\"X\"),a(\"the\"),v(\"@Y\"),i(2)])",
                           "c(\"ffnp\",[s(\"X\"),s(\"Y\"),a(\"b\")])",
                           "c(\"fnp1\",[s(\"X\"),c(\"np\",[ml(0,n)])])", "c(\"\",[])"}) {
    auto t = conv::from_stored_form(facts::read_term(text));
    ASSERT_TRUE(t) << text;
    terms.push_back(std::move(*t));
  }
  grammar::sterml many(70000, grammar::sterm::n{});
  many[0] = grammar::sterm::s{"L"};
  terms.push_back(grammar::sterm::c{"fnp", many});
  Symbols symbols;
  for (Symbols* table : {&symbols, static_cast<Symbols*>(nullptr)}) {
    for (const grammar::sterm& t : terms) {
      const auto& c = t.as<grammar::sterm::c>();
      Pattern whole(table), parts(table);
      whole.add(t);
      ASSERT_EQ(parts.add(c.tag, c.args), 0u) << c.tag;
      EXPECT_TRUE(same_nodes(parts, whole)) << c.tag;
      EXPECT_EQ(parts.to_sterm(0), t) << c.tag;
    }
  }
}

// A pattern without a table keeps its own texts, more than one block of
// them, each where its node points, after the pattern is emptied and
// compiled again and after it is moved.
TEST(StoredPattern, APatternWithoutATableKeepsEachOfItsTexts) {
  const auto atoms = [](const std::string& stem, int n) {
    grammar::sterml out;
    for (int k = 0; k < n; ++k) out.push_back(grammar::sterm::a{stem + std::to_string(k) + " past a short string"});
    return grammar::sterm{grammar::sterm::c{stem, std::move(out)}};
  };
  Pattern p;
  for (const grammar::sterm& t : {atoms("first", 100), atoms("second", 3), atoms("third", 70)}) {
    p.clear();
    const std::uint32_t at = p.add(t);
    EXPECT_EQ(p.to_sterm(at), t);
  }
  const grammar::sterm last = atoms("last", 40);
  const std::uint32_t at = p.add(last);
  Pattern moved = std::move(p);
  EXPECT_EQ(moved.to_sterm(at), last);
  EXPECT_EQ(moved.to_sterm(0), atoms("third", 70));
}

// c(Head, a("true")) with the head e(e(...e(n)...)), the innermost n at
// level `innermost` of the encoded term, written without the encoder's
// bound.
std::string nested_clause(int innermost) {
  std::string out;
  extdb::TermWriter w(out);
  w.compound("c", 2);
  for (int level = 1; level < innermost; ++level) w.compound("e", 1);
  w.compound("n", 0);
  w.compound("a", 1);
  w.str("true");
  return out;
}

class StoreCompile : public ::testing::Test {
 protected:
  grammar::Semantics semantics;
  ClauseStore store{semantics};
  RecordPtr compile(const S& text) { return store.compile(extdb::encode_term(facts::read_term(text))); }
};

TEST_F(StoreCompile, TheKindOfRecordOfEachStoredTerm) {
  const RecordPtr fact = compile("c(c(\"pred\",[pred(\"p\",[i(1)])]),a(\"true\"))");
  EXPECT_EQ(fact->kind, Record::Kind::clause);
  EXPECT_TRUE(fact->fact);
  EXPECT_EQ(grammar::to_text(fact->pattern.to_sterm(fact->head)), "c(\"pred\",[pred(\"p\",[i(1)])])");
  EXPECT_FALSE(fact->keys.empty());
  const RecordPtr rule = compile("c(c(\"pred\",[pred(\"p\",[v(\"@X\")])]),c(\",\",[a(\"x\")]))");
  EXPECT_EQ(rule->kind, Record::Kind::clause);
  EXPECT_FALSE(rule->fact);
  EXPECT_FALSE(rule->action);
  // A step keeps its sentence; a clause of terms that are not generic, or
  // any other term, is a record of no kind.
  const RecordPtr step = compile("s(" + kCatSeesDog + ")");
  EXPECT_EQ(step->kind, Record::Kind::step);
  ASSERT_TRUE(step->step);
  EXPECT_EQ(grammar::to_text(*step->step), kCatSeesDog);
  for (const char* other : {"c(zz,a(\"true\"))", "c(a(\"x\"),sck(1))", "c(a(\"x\"))", "q(1)", "[1,2]"})
    EXPECT_EQ(compile(other)->kind, Record::Kind::other) << other;
}

// Whether a clause's Out can be read off its head under any bindings is
// decided once, when the head is compiled, alike by both compilers; its
// variables, the first slots, are what each exit still asks about.
TEST_F(StoreCompile, AHeadIsJudgedReadOffOnceWhenItIsCompiled) {
  struct Case {
    const char* what;
    const char* head;
    bool read_off;
    std::uint32_t head_slots;
    bool plain_out;
  };
  const Case cases[] = {
      {"no variable", "c(\"pred\",[pred(\"p\",[i(1),a(\"x\"),s(\"y\")])])", true, 0, true},
      {"variables, one twice", "c(\"t\",[v(\"@X\"),a(\"x\"),v(\"@Y\"),v(\"@X\")])", true, 2, false},
      {"a variable in a chain of links", "c(\"t\",[ml(1,ll(\"and\",v(\"@A\"),n))])", true, 1, false},
      {"a call as the head", "pred(\"likes\",[v(\"@A\"),c(\"f\",[v(\"@B\")])])", true, 2, false},
      {"an anonymous variable", "c(\"t\",[a(\"x\"),v(\"_\")])", false, 0, false},
      {"a labelled phrase", "c(\"t\",[c(\"fnp\",[s(\"X\"),a(\"b\")])])", false, 0, false},
      {"a variable under an expression", "c(\"t\",[e(v(\"@X\"))])", false, 1, false},
      {"a chain of no link", "c(\"t\",[ml(0,n)])", false, 0, false},
      {"a list", "c(\"t\",[l(n,n1)])", false, 0, false},
  };
  for (const Case& c : cases) {
    // The body brings a variable of its own, numbered after the head's.
    const RecordPtr r = compile(std::string("c(") + c.head + ",c(\",\",[pred(\"q\",[v(\"@Z\"),v(\"@X\")])]))");
    ASSERT_EQ(r->kind, Record::Kind::clause) << c.what;
    EXPECT_EQ((r->pattern.node(r->head).sub & kArgsReadOff) != 0, c.read_off) << c.what;
    EXPECT_EQ(r->pattern.root_slots(), c.head_slots) << c.what;
    EXPECT_EQ(r->plain_out, c.plain_out) << c.what;
    const Both b = compile_both(store.symbols(), facts::read_term(c.head));
    ASSERT_TRUE(b.from_bytes && b.from_term) << c.what;
    EXPECT_TRUE(same_nodes(*b.from_bytes, *b.from_term)) << c.what;
    EXPECT_EQ((b.from_bytes->node(0).sub & kArgsReadOff) != 0, c.read_off) << c.what;
  }
  // A call keeps its own class beside it; a pattern without a table of
  // texts, never a clause's, is not judged.
  const RecordPtr call = compile("c(pred(\"p\",[v(\"@A\")]),a(\"true\"))");
  EXPECT_EQ(call->pattern.node(call->head).sub, kShapedArgs | kArgsReadOff);
  Pattern loose;
  loose.add(grammar::from_facts<grammar::sterm>(facts::read_term("c(\"t\",[v(\"@X\")])")).value());
  EXPECT_EQ(loose.node(0).sub & kArgsReadOff, 0);
  EXPECT_EQ(loose.root_slots(), 1u);
}

TEST_F(StoreCompile, DamagedBytesAreRefusedAsTheDecoderRefusesThem) {
  const std::string good = extdb::encode_term(facts::read_term("c(a(\"x\"),a(\"true\"))"));
  const std::string damaged[] = {good.substr(0, good.size() - 2), good + "x", "\x07" + good.substr(1),
                                 nested_clause(facts::kMaxTermDepth + 1)};
  for (const std::string& bytes : damaged) {
    std::string expected;
    try {
      extdb::decode_term(bytes);
    } catch (const extdb::Error& e) {
      expected = e.what();
    }
    ASSERT_FALSE(expected.empty());
    try {
      store.compile(bytes);
      ADD_FAILURE() << "compiled: " << expected;
    } catch (const extdb::Error& e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
  }
  // At the decoder's bound itself the clause compiles.
  EXPECT_EQ(store.compile(nested_clause(facts::kMaxTermDepth))->kind, Record::Kind::clause);
}

TEST_F(StoreCompile, ARecordKeepsItsClauseAfterTheStoreForgetsItsFile) {
  // Enough clauses, of growing size, that their nodes fill several blocks
  // of the store's room, one of them too large for the block it follows.
  const auto clause = [](int i) {
    std::string args = "i(" + std::to_string(i) + ")";
    for (int k = 0, n = i == 1000 ? 70000 : i % 40; k < n; ++k) args += ",a(\"w" + std::to_string(k % 50) + "\")";
    return "c(c(\"pred\",[pred(\"p\",[" + args + "])]),a(\"true\"))";
  };
  std::vector<std::pair<RecordPtr, std::string>> held;
  for (int i = 0; i < 1500; ++i) {
    const std::string text = clause(i);
    held.emplace_back(compile(text), text);
  }
  // A proof may still stand on the records of a file the store forgot.
  store.clear();
  for (int i = 0; i < 1500; ++i) compile(clause(i + 1));
  for (const auto& [r, text] : held) {
    ASSERT_EQ(r->kind, Record::Kind::clause) << text;
    EXPECT_EQ("c(" + grammar::to_text(r->pattern.to_sterm(r->head)) + "," +
                  grammar::to_text(r->pattern.to_sterm(r->body)) + ")",
              text);
  }
}

// What a record of a clause holds, to compare the record made when it is
// stored with the one made when the file is opened: its compiled clause,
// its refs words, and the duplicate numbers of its entries in the word
// lists (each entry standing for it).
struct Compiled {
  Record::Kind kind;
  bool fact, action, open, plain_out;
  std::vector<Key> keys;
  std::uint32_t nodes;
  S head, body;
  Texts words;
  std::vector<std::uint32_t> numbers;
  friend bool operator==(const Compiled&, const Compiled&) = default;
};
Compiled compiled(const Record& r) {
  Compiled out{r.kind, r.fact, r.action, r.open, r.plain_out, r.keys, r.pattern.size(),
               r.kind == Record::Kind::clause ? grammar::to_text(r.pattern.to_sterm(r.head)) : "",
               r.kind == Record::Kind::clause ? grammar::to_text(r.pattern.to_sterm(r.body)) : "", {}, {}};
  for (Field w : r.words) out.words.push_back(*w);
  std::sort(out.words.begin(), out.words.end());
  for (const auto& [list, pos] : r.in_lists) {
    EXPECT_EQ(list->entries[pos].rec, &r);
    out.numbers.push_back(list->entries[pos].number);
  }
  std::sort(out.numbers.begin(), out.numbers.end());
  return out;
}

using StoredAndOpened = KbTest;

TEST_F(StoredAndOpened, AClauseIsCompiledAndKeyedAlikeWhenStoredAndWhenTheFileOpens) {
  using grammar::sterm;
  // A word whose part carries what its stored form leaves out: the record
  // holds what the file gives back, from the start.
  const sterm odd = sterm::w{"to", "to", lexicon::Part{lexicon::PartKind::pre, {7}, "x"}, 0};
  const sterm do_it = head_of(statement({w("I")}, w("do"), {w("it")}));
  const std::vector<std::pair<sterm, sterm>> clauses = {
      {head_of(kCatSeesDog), kTrue},
      {head_of(statement({"v(\"@X\")"}, w("see"), {w("dog")})), sterm::c{",", {sterm::v{"@X"}}}},
      {grammar::from_facts<sterm>(facts::read_term("c(\"pred\",[pred(\"go\",[i(1)])])")).value(),
       sterm::c{",", {do_it, kTrue}}},
      {sterm::c{"pred", {sterm::pred{"p", {odd}}}}, kTrue},
      // Words in two roles, and words of the clauses before.
      {head_of(statement({w("cat")}, w("see", "sees"), {w("cat")})), kTrue},
      {head_of(statement({w("dog"), w("cow")}, w("see", "sees"), {w("cat")})), kTrue},
  };
  std::vector<std::pair<Ref, Compiled>> stored;
  for (const auto& [head, body] : clauses) {
    const Ref ref = kb.insert_kb(1, "general", head, body);
    stored.emplace_back(ref, compiled(*kb.clauses().find(ref)));
  }
  EXPECT_TRUE(stored[2].second.action);
  // The head's c, pred, w, surface, base and part, and the body's a: no
  // node of anomalies.
  EXPECT_EQ(stored[3].second.nodes, 7u);
  EXPECT_EQ(stored[4].second.words, (Texts{word_field("cat"), word_field("see")}));
  EXPECT_EQ(stored[4].second.numbers.size(), 3u);
  kb.close_kb();
  kb.open_kb(file(), extdb::Place::in_file);
  for (const auto& [ref, before] : stored) {
    const Record* r = kb.clauses().find(ref);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(compiled(*r), before) << before.head;
  }
}

// Texts of every length up to a word and past it are the same bytes only
// when each byte is: a difference at the first, a middle or the last byte
// tells them apart, as does a length.
TEST(SymbolsTest, SameBytesComparesEveryByteOfEachLength) {
  for (std::size_t n = 0; n <= 10; ++n) {
    const std::string a = std::string("abcdefghij").substr(0, n);
    EXPECT_TRUE(Symbols::same_bytes(a, std::string(a))) << n;
    EXPECT_FALSE(Symbols::same_bytes(a, a + "x")) << n;
    for (std::size_t k = 0; k < n; ++k) {
      std::string b = a;
      b[k] = 'z';
      EXPECT_FALSE(Symbols::same_bytes(a, b)) << n << " at " << k;
    }
  }
}

// A table of texts keeps each text where it was first interned while it
// grows many times over, finds every one by its value, the empty text and
// long ones among them, and finds none it was not given.
TEST(SymbolsTest, TextsKeepTheirPlaceAndAreFoundAsTheTableGrows) {
  Symbols symbols;
  const auto text_of = [](int k) {
    if (k == 0) return std::string();
    return (k % 7 == 0 ? "a text longer than sixteen " : "t") + std::to_string(k);
  };
  constexpr int kTexts = 20000;
  std::vector<const std::string*> made;
  for (int k = 0; k < kTexts; ++k) made.push_back(symbols.intern(text_of(k)));
  EXPECT_EQ(symbols.size(), static_cast<std::size_t>(kTexts));
  for (int k = 0; k < kTexts; ++k) {
    ASSERT_EQ(*made[k], text_of(k)) << k;
    ASSERT_EQ(symbols.intern(text_of(k)), made[k]) << k;
    ASSERT_EQ(symbols.find(text_of(k)), made[k]) << k;
  }
  EXPECT_EQ(symbols.size(), static_cast<std::size_t>(kTexts));
  for (const char* absent : {"t20000", "t-1", "a text longer than sixteen 1", "T1", " "})
    EXPECT_EQ(symbols.find(absent), nullptr) << absent;
}

}  // namespace
}  // namespace velmor::kb::testing
