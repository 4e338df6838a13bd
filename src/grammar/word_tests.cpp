// The word-class tests over the reading cache.
#include "grammar/word_tests.h"

#include "grammar/passive.h"

#include <algorithm>
#include <array>

namespace velmor::grammar {

namespace {

using lexicon::Part;
using lexicon::PartKind;

template <std::size_t N>
bool in(const std::array<std::string_view, N>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

using Facts = SentenceReadings::Distinct;

// The first of a word's readings `facts` that passes `pred`, as the fact
// itself: a test that only asks whether there is one copies nothing. A test
// that tries several kinds in turn finds the word's readings once.
template <class Pred>
const Tw* first_in(Facts facts, Pred pred) {
  // The search follows the order of the readings, so when several pass, the earliest one wins. The
  // result points at a reading held elsewhere and owns nothing: use it before that word's readings
  // can change. Null means that no reading passed or that there was none to try.
  for (const Tw& f : facts)
    if (pred(f)) return &f;
  return nullptr;
}

// The first reading of `text` that passes `pred`.
template <class Pred>
const Tw* first_fact(const SentenceReadings& r, std::string_view text, Pred pred) {
  return first_in(r.readings_of(text), pred);
}

// The word term of a reading: w(Word, Base, Part, FormNo).
Word word_term(const Tw& f) { return Word{f.word, f.base, f.part, f.form_no}; }

// The word term of a reading, when there is one, made in place.
std::optional<Word> term_of(const Tw* f) {
  // A null `f` leaves the optional empty, so the result of a *_fact search can be passed straight
  // in without a test in between.
  std::optional<Word> out;
  if (f) out.emplace(f->word, f->base, f->part, f->form_no);
  return out;
}

// The first reading of `text` that passes `pred`, as a word term.
template <class Pred>
std::optional<Word> first_reading(const SentenceReadings& r, std::string_view text, Pred pred) {
  return term_of(first_fact(r, text, pred));
}

// The first reading that passes `first`, else the first that passes `second`.
template <class First, class Second>
const Tw* either_fact(const SentenceReadings& r, std::string_view text, First first,
                      Second second) {
  // `first` is tried on the whole list before `second` is tried at all, so the order of the
  // predicates outranks the order of the readings. With "have" as `first` and "be" as `second`, a
  // word whose readings have the bases be, have gives the have reading, although it stands second.
  const Facts facts = r.readings_of(text);
  if (const Tw* f = first_in(facts, first)) return f;
  return first_in(facts, second);
}

auto kind_is(PartKind k) {
  return [k](const Tw& f) { return f.part.kind == k; };
}
// `base` is captured as a view, not copied, so the text behind it must outlive the predicate. The
// calls here pass string literals, which do; a temporary string kept no longer than the call would
// leave the view dangling. The same holds for pronoun_and_base and base_is.
auto kind_and_base(PartKind k, std::string_view base) {
  return [k, base](const Tw& f) { return f.part.kind == k && f.base == base; };
}
// Whether `p` is the pronoun part of `group` (Part::pronoun(group)),
// without making that part.
bool is_pronoun(const Part& p, std::string_view group) {
  // The group text alone is not enough: a pronoun part that carries anomalies is a different part
  // and does not match, even when its group is the one asked for.
  return p.kind == PartKind::pro && p.anomalies.empty() && p.text == group;
}
auto pronoun_and_base(std::string_view group, std::string_view base) {
  return [group, base](const Tw& f) { return is_pronoun(f.part, group) && f.base == base; };
}
// The word class is not looked at: a reading with this base passes whatever its part is.
auto base_is(std::string_view base) {
  return [base](const Tw& f) { return f.base == base; };
}

// The readings of the tests that are asked both for the word term and for
// a yes alone: each test's one definition, which both forms read.
const Tw* rel_fact(const SentenceReadings& r, std::string_view text) {
  return first_fact(r, text, [](const Tw& f) { return is_pronoun(f.part, "rel"); });
}
const Tw* prep_fact(const SentenceReadings& r, std::string_view text) {
  return first_fact(r, text, kind_is(PartKind::pre));
}
// The test is on the base, not on the text typed, so an inflected form passes as soon as one of
// its verb readings has the base "do". be_fact works in the same way.
const Tw* do_fact(const SentenceReadings& r, std::string_view text) {
  return first_fact(r, text, kind_and_base(PartKind::v, "do"));
}
const Tw* be_fact(const SentenceReadings& r, std::string_view text) {
  return first_fact(r, text, kind_and_base(PartKind::v, "be"));
}
const Tw* who_what_fact(const SentenceReadings& r, std::string_view text) {
  return either_fact(r, text, pronoun_and_base("int", "who"), pronoun_and_base("int", "what"));
}
// "what" comes first here but second in who_what_fact, so the two differ in which reading they
// prefer and not only in the words they accept.
const Tw* what_whom_fact(const SentenceReadings& r, std::string_view text) {
  return either_fact(r, text, pronoun_and_base("int", "what"), pronoun_and_base("int", "whom"));
}
const Tw* many_much_fact(const SentenceReadings& r, std::string_view text) {
  return either_fact(r, text, base_is("many"), base_is("much"));
}

// The size given must equal the number of entries. With more entries the array does not compile;
// with fewer, the places left over become empty views, and `in` would then find an empty word in
// the list.
constexpr std::array<std::string_view, 22> kMayBeDet{
    "my",   "his",   "her",    "its",   "our",     "your", "their", "whose",
    "what", "which", "each",   "every", "all",     "either", "both", "other",
    "another", "some", "any",  "no",    "none",    "neither"};
// "his" and "none" stand in both lists, which are asked apart: may_be_det serves is_det,
// may_be_noun serves may_be_obj and may_be_subj. Adding a word here therefore admits it in object
// and in subject position at once.
constexpr std::array<std::string_view, 21> kMayBeNoun{
    "one",       "mine",     "his",      "hers",      "ours",     "yours",     "theirs",
    "this",      "these",    "whoever",  "everybody", "everyone", "everything", "somewhat",
    "somebody",  "anybody",  "something", "anything", "none",     "nobody",    "nothing"};
constexpr std::array<std::string_view, 10> kCommands{
    "write", "variables", "call", "block", "run", "behavior", "remember", "forget", "forecast",
    "contents"};
constexpr std::array<std::string_view, 7> kCommands1{
    "start block", "use chapter", "solve problem", "end problem", "end block",
    "remember sentence", "forget sentence"};
constexpr std::array<std::string_view, 6> kSimpleCommArg1{
    "call", "variables", "run", "behavior", "forecast", "contents"};
// The pairs are not symmetric: "block" goes with "compile to", but "end block" goes with
// "compile". Each pair has to be listed in full, since simple_comm_arg compares both halves.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kSimpleCommArg{{
    {"block", "subroutine"}, {"end block", "subroutine"}, {"block", "statements"},
    {"end block", "statements"}, {"block", "rules"}, {"end block", "rules"},
    {"block", "compile to"}, {"end block", "compile"}}};

// The words1 namesake of a non-word token, for the kinds allowed.
std::optional<words1> token_word(const onetok& tok, bool numbers, bool fun) {
  // Strings, proper names and "@" variables are accepted for every caller; the flags add only the
  // numbers (i and r) and the function calls. Formal variables, predicates and punctuation marks
  // fall through to nullopt whatever the flags are.
  if (numbers) {
    if (const auto* i = tok.get_if<onetok::i>()) return words1::i{i->value};
    if (const auto* x = tok.get_if<onetok::r>()) return words1::r{x->value};
  }
  if (const auto* s = tok.get_if<onetok::s>()) return words1::s{s->text};
  if (const auto* p = tok.get_if<onetok::p>()) {
    // The names keep the token's order, last word first: p(["YORK","NEW"]) stays YORK, NEW in the
    // term.
    words1::p out;
    out.names.insert(out.names.end(), p->names.begin(), p->names.end());
    return out;
  }
  if (const auto* v = tok.get_if<onetok::v>()) return words1::v{v->name};
  if (fun)
    if (const auto* f = tok.get_if<onetok::fun>()) return words1::fun{f->name, f->args};
  return std::nullopt;
}

using PronounTest = bool (*)(std::string_view);

// The reading that makes the word `text` a head noun: a noun reading, else
// a pronoun reading passing each of `pronoun_tests` in turn.
const Tw* head_noun_fact(const SentenceReadings& r, std::string_view text,
                         std::initializer_list<PronounTest> pronoun_tests) {
  // Noun readings are tried before any pronoun test, so a word that is both becomes a noun even
  // when its pronoun reading comes earlier.
  const Facts facts = r.readings_of(text);
  if (const Tw* f = first_in(facts, kind_is(PartKind::n))) return f;
  // The tests form the outer loop: a reading that passes the first test wins over an earlier
  // reading that passes only the second. Each test gets the base of the reading, not the word as
  // it stands in the sentence.
  for (PronounTest test : pronoun_tests) {
    const Tw* f = first_in(facts, [test](const Tw& x) {
      return x.part.kind == PartKind::pro && test(x.base);
    });
    if (f) return f;
  }
  return nullptr;
}

// A head noun: the word of head_noun_fact; other tokens by token_word.
std::optional<words1> head_noun(const SentenceReadings& r, const onetok& tok,
                                std::initializer_list<PronounTest> pronoun_tests, bool fun) {
  const std::string* text = word_of(tok);
  // Numbers are switched off here, so an i or r token is never a head noun, while is_det does
  // accept one.
  if (!text) return token_word(tok, false, fun);
  if (const Tw* f = head_noun_fact(r, *text, pronoun_tests))
    return words1(word_term(*f));
  return std::nullopt;
}

// These checks need only the term itself, so a word of another base or class is turned down before
// the readings are searched.
bool word_given(const SentenceReadings& r, const words1& w, std::string_view base) {
  const auto* word = w.get_if<Word>();
  if (!word || word->base != base || word->part.kind != PartKind::v) return false;
  // The term must agree with one cached reading in base, whole part and form number. A term put
  // together elsewhere with a form the sentence's word does not have is refused, even if its base
  // is right.
  for (const Tw& f : r.readings_of(word->surface))
    if (f.base == base && f.part == word->part && f.form_no == word->form) return true;
  return false;
}

}  // namespace

// Only the first verb reading is given; a later one with another base or form number is not seen
// through this test. verb_form and is_modal_verb share that limit.
std::optional<Word> is_verb(const SentenceReadings& r, std::string_view text) {
  return first_reading(r, text, kind_is(PartKind::v));
}
std::optional<Word> is_adj(const SentenceReadings& r, std::string_view text) {
  return first_reading(r, text, kind_is(PartKind::adj));
}
std::optional<Word> is_adv(const SentenceReadings& r, std::string_view text) {
  return first_reading(r, text, kind_is(PartKind::adv));
}
std::optional<Word> is_rel(const SentenceReadings& r, std::string_view text) {
  return term_of(rel_fact(r, text));
}
std::optional<Word> is_prep(const SentenceReadings& r, std::string_view text) {
  return term_of(prep_fact(r, text));
}
std::optional<Word> is_do(const SentenceReadings& r, std::string_view text) {
  return term_of(do_fact(r, text));
}
std::optional<Word> is_be(const SentenceReadings& r, std::string_view text) {
  return term_of(be_fact(r, text));
}
std::optional<Word> is_have_be(const SentenceReadings& r, std::string_view text) {
  return term_of(
      either_fact(r, text, kind_and_base(PartKind::v, "have"), kind_and_base(PartKind::v, "be")));
}
std::optional<Word> is_who_what(const SentenceReadings& r, std::string_view text) {
  return term_of(who_what_fact(r, text));
}
std::optional<Word> is_what_whom(const SentenceReadings& r, std::string_view text) {
  return term_of(what_whom_fact(r, text));
}
std::optional<Word> is_many_much(const SentenceReadings& r, std::string_view text) {
  return term_of(many_much_fact(r, text));
}

bool can_be_art(const SentenceReadings& r, std::string_view text) {
  return first_fact(r, text, kind_is(PartKind::art)) != nullptr;
}
bool can_be_rel(const SentenceReadings& r, std::string_view text) {
  return rel_fact(r, text) != nullptr;
}
bool can_be_prep(const SentenceReadings& r, std::string_view text) {
  return prep_fact(r, text) != nullptr;
}
bool can_be_do(const SentenceReadings& r, std::string_view text) {
  return do_fact(r, text) != nullptr;
}
bool can_be_be(const SentenceReadings& r, std::string_view text) {
  return be_fact(r, text) != nullptr;
}
bool can_be_who_what(const SentenceReadings& r, std::string_view text) {
  return who_what_fact(r, text) != nullptr;
}
bool can_be_what_whom(const SentenceReadings& r, std::string_view text) {
  return what_whom_fact(r, text) != nullptr;
}
bool can_be_many_much(const SentenceReadings& r, std::string_view text) {
  return many_much_fact(r, text) != nullptr;
}
std::optional<int> verb_form(const SentenceReadings& r, std::string_view text) {
  if (const Tw* f = first_fact(r, text, kind_is(PartKind::v))) return f->form_no;
  return std::nullopt;
}
// The first verb reading alone decides: a modal reading that stands behind a non-modal verb
// reading gives false.
bool is_modal_verb(const SentenceReadings& r, std::string_view text) {
  const Tw* f = first_fact(r, text, kind_is(PartKind::v));
  return f && is_modal_q(f->base) == 1;
}

bool is_be_word(const SentenceReadings& r, const words1& w) { return word_given(r, w, "be"); }
// The two calls cost at most one search of the readings, because the one whose base differs from
// the word's returns at once.
bool is_have_be_word(const SentenceReadings& r, const words1& w) {
  return word_given(r, w, "have") || word_given(r, w, "be");
}

std::optional<words1> is_det(const SentenceReadings& r, const onetok& tok) {
  const std::string* text = word_of(tok);
  if (!text) return token_word(tok, true, false);
  const Facts facts = r.readings_of(*text);
  // The order of these searches is the ranking of the classes: adjective, noun, demonstrative
  // pronoun, listed pronoun, participle. Each runs over all the readings, so a noun reading wins
  // over a participle reading that comes before it.
  const Tw* f = first_in(facts, kind_is(PartKind::adj));
  if (!f) f = first_in(facts, kind_is(PartKind::n));
  if (!f) f = first_in(facts, [](const Tw& x) { return is_pronoun(x.part, "demo"); });
  if (!f)
    f = first_in(facts, [](const Tw& x) { return x.part.kind == PartKind::pro && may_be_det(x.base); });
  // The form number is tested inside the search, so verb readings that are no participle are
  // passed over. With verb readings of forms 1 and 3 the second is found, where is_verb would give
  // the first.
  if (!f)
    f = first_in(facts, [](const Tw& x) {
      return x.part.kind == PartKind::v && is_participle(x.form_no).has_value();
    });
  if (!f) return std::nullopt;
  return words1(word_term(*f));
}

std::optional<words1> is_noun(const SentenceReadings& r, const onetok& tok) {
  return head_noun(r, tok, {may_be_obj}, true);
}
// Differs from is_noun in two ways: pronouns are tested for subject case, and a "#name(...)" token
// is not accepted.
std::optional<words1> is_noun_s(const SentenceReadings& r, const onetok& tok) {
  return head_noun(r, tok, {may_be_subj}, false);
}
// Object case is tried first, so when separate readings of a word fit the two cases, the one for
// the object is returned.
std::optional<words1> is_noun_so(const SentenceReadings& r, const onetok& tok) {
  return head_noun(r, tok, {may_be_obj, may_be_subj}, true);
}
// Gives the same yes or no as is_noun_so without building the term. The token kinds listed repeat
// those token_word accepts without numbers and with functions, so a change there has to be made
// here too.
bool can_be_noun(const SentenceReadings& r, const onetok& tok) {
  const std::string* text = word_of(tok);
  if (!text)
    return tok.is<onetok::s>() || tok.is<onetok::p>() || tok.is<onetok::v>() ||
           tok.is<onetok::fun>();
  return head_noun_fact(r, *text, {may_be_obj, may_be_subj}) != nullptr;
}

// Renumbers the form: 3 becomes 1, 4 becomes 2, and any other form gives nullopt. is_det uses only
// whether there is a value.
std::optional<int> is_participle(int form) {
  if (form == 3) return 1;
  if (form == 4) return 2;
  return std::nullopt;
}
int is_modal(std::string_view base) { return base == "can" || base == "may" || base == "must"; }
int is_modal_q(std::string_view base) { return is_modal(base) || base == "ought"; }
int is_have_be1(std::string_view base) { return base == "have" || base == "be"; }
// An empty conjunction counts as "and", as does "but"; "or" does not.
bool is_and(std::string_view conj) { return conj.empty() || conj == "but" || conj == "and"; }

// Looks only at the term's own part and asks no cached reading, unlike the tests built on
// word_given. The result is the base, not the surface form.
std::optional<std::string> is_indef(const words1& w) {
  const auto* word = w.get_if<Word>();
  if (word && is_pronoun(word->part, "indef")) return word->base;
  return std::nullopt;
}

bool is_compar(std::string_view text) {
  return text == "=" || text == ">" || text == ">=" || text == "<" || text == "<=";
}

std::optional<Separator> is_separator(const onetok& tok) {
  if (tok.is<onetok::comma>()) return Separator{"", ""};
  if (is_word(tok, "and")) return Separator{"and", "and"};
  // "but" keeps its own word in the first place and has "and" in the second, while "and" and "or"
  // have the same word in both.
  if (is_word(tok, "but")) return Separator{"but", "and"};
  if (is_word(tok, "or")) return Separator{"or", "or"};
  return std::nullopt;
}

bool is_command(std::string_view word) { return in(kCommands, word); }
bool is_command1(std::string_view words) { return in(kCommands1, words); }
bool simple_comm_arg1(std::string_view command) { return in(kSimpleCommArg1, command); }
// Only a quoted string can be the argument, and it must match exactly: "block" with the string
// "rules" is true, "block" with "compile" is false, and the bare word rules is false for every
// command.
bool simple_comm_arg(std::string_view command, const onetok& tok) {
  const auto* s = tok.get_if<onetok::s>();
  if (!s) return false;
  return std::find(kSimpleCommArg.begin(), kSimpleCommArg.end(),
                   std::pair<std::string_view, std::string_view>{command, s->text}) !=
         kSimpleCommArg.end();
}

bool may_be_det(std::string_view base) { return in(kMayBeDet, base); }
bool may_be_noun(std::string_view base) { return in(kMayBeNoun, base); }
// A pronoun of the case table (prn_obj_case) in object / subject case.
bool may_be_obj(std::string_view base) {
  // The noun list is asked only when the case table has no entry. Its words have no case here:
  // "nothing" passes both this test and may_be_subj.
  return prn_obj_case(std::string(base), false).has_value() || may_be_noun(base);
}
bool may_be_subj(std::string_view base) {
  return prn_obj_case(std::string(base), true).has_value() || may_be_noun(base);
}

}  // namespace velmor::grammar
