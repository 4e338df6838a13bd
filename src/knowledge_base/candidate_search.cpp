// The candidate searches over the knowledge base in memory: the word lists
// and chains a goal's search walks, narrowed by its words (with is-a
// widening) and by what its arguments ask, each through a list's index by
// clause keys where that is worth it.
#include <algorithm>
#include <bit>
#include <utility>

#include "knowledge_base/clause_store.h"

namespace velmor::kb {

const PostingList CandidateSearch::kNoWalk{};

inline void CandidateSearch::add_segment(Segment::Kind kind, PostingList* list, bool from_preds) {
  // A search made for this goal (a goal of many answers above a deep
  // recursion leaves each level its own) makes its segments new, as
  // begin() would leave them.
  if (used_ == segments_.size()) {
    Segment& s = segments_.emplace_back();
    s.kind = kind;
    s.list = list;
    s.from_preds = from_preds;
    ++used_;
    return;
  }
  segments_[used_++].begin(kind, list, from_preds);
}

inline void CandidateSearch::add_list(PostingList* list, bool from_preds) {
  if (used_ == 0) fresh_ = !list->by_key && !confirm_;
  add_segment(Segment::Kind::list, list, from_preds);
}

void CandidateSearch::add_subject_candidates() {
  const auto every_subject = [&] { add_segment(Segment::Kind::all_subjects); };
  if (key_.subjs.empty()) return every_subject();
  for (std::size_t j = 0; j < subject_words_.size(); ++j) {
    const Field n = subject_words_[j];
    if (n == store_.at_field_) {
      every_subject();
    } else {
      add_list(store_.word_list(1, n), false);
      add_list(store_.list_in(store_.at_lists_, 1), false);
    }
  }
}

// The word fields of a goal's subject or object words as retrieval widens
// them: a stored word matches a goal's word through is-a (a stored noun A
// for the goal's B when A is a B), a proper name matches the stored names
// it is a part of, and a phrase stated to be or equal another matches that
// phrase's words: each goal word is widened to every stored word that may
// match it ("@" standing for any word).
void CandidateSearch::confirm_words(const InlineVec<Word, 4>& words, std::vector<Field>& out, bool& any) {
  any = words.empty();
  // A predicate call has no subject or object words: no semantics to ask.
  if (any) return;
  const grammar::Semantics& sem = store_.semantics();
  const bool phrase_facts = sem.contains<grammar::is_>() || sem.contains<grammar::eq>();
  const bool word_facts = sem.contains<grammar::is0>() || sem.contains<grammar::eq0>();
  for (std::size_t j = 0; j < words.size(); ++j) {
    const Word& w = words[j];
    const bool proper = !w.text.empty() && w.text.front() >= 'A' && w.text.front() <= 'Z';
    if (w.any() || proper || phrase_facts) {
      any = true;
      out.push_back(store_.at_field_);
      continue;
    }
    out.push_back(store_.field_of(w));
    if (!word_facts) continue;
    for (const std::string& a : store_.widened(w.text)) out.push_back(store_.symbols_.intern(word_field(a)));
  }
}

bool CandidateSearch::confirm_goal_words() {
  const GoalKey& key = key_;
  any_subject_ = key.subjs.empty();
  any_object_ = key.objs.empty();
  if (!any_subject_) {
    subject_words_.clear();
    confirm_words(key.subjs, subject_words_, any_subject_);
  }
  if (!any_object_) {
    object_words_.clear();
    confirm_words(key.objs, object_words_, any_object_);
  }
  return !(any_subject_ && any_object_);
}

// start() of a search stopped, for a goal of one predicate word and no
// words to confirm.
[[gnu::noinline]] void CandidateSearch::start_predicate() {
  begin_start();
  confirm_ = false;
  const Word& p = key_.preds[0];
  if (p.any()) {
    add_subject_candidates();
  } else {
    add_predicate<false>(store_.word_list(0, p), store_.list_in(store_.at_lists_, 0), true);
  }
  // Whether the goal asks what no candidate meets is asked here of a
  // search whose first next() walks on at once; the others ask it at their
  // first walk not made before (first_walk_anew).
  if (!fresh_) none_can_meet();
}

// start() of any other goal.
[[gnu::noinline]] void CandidateSearch::start_apart(bool indexing) {
  stop();
  begin_start();
  const GoalKey& key = key_;
  // The walk over the chains asks at its first walk not made before
  // whether the goal asks what no candidate meets (first_chain_walk): a
  // walk made before asked what the goal asks.
  if (!indexing) {
    confirm_ = false;
    add_segment(Segment::Kind::chains);
    fresh_ = true;
    return;
  }
  confirm_ = key.subjs.empty() && key.objs.empty() ? false : confirm_goal_words();
  if (key.preds.empty()) add_subject_candidates();
  for (std::size_t j = 0; j < key.preds.size(); ++j) {
    const Word& p = key.preds[j];
    if (p.any()) {
      add_subject_candidates();
      continue;
    }
    add_predicate<false>(store_.word_list(0, p), store_.list_in(store_.at_lists_, 0), j + 1 == key.preds.size());
  }
  // Whether the goal asks what no candidate meets is asked here of a
  // search whose first next() walks on at once; the others ask it at their
  // first walk not made before (first_walk_anew), as the walk over the
  // chains does.
  if (!fresh_) none_can_meet();
}

// Apart from next(), whose walk it would slow.
[[gnu::noinline]] bool CandidateSearch::add_then() {
  if (!then_ || then_->entries.empty()) return false;
  add_list(then_, true);
  then_ = nullptr;
  return true;
}

void CandidateSearch::end() {
  running_ = false;
  store_.let_go();
}

// Asked of every entry walked: made in the walk itself (next_entry).
[[gnu::always_inline]] inline bool CandidateSearch::passes(const Segment& s, const PostingList& l,
                                                           const Record& r, bool take) {
  if (r.kind != Record::Kind::clause) return false;
  // Most goals (every predicate call) have no words to confirm.
  if (confirm_) {
    const auto confirm = [&](bool any, const std::vector<Field>& words) {
      if (any || r.has_word(store_.at_field_)) return true;
      for (std::size_t j = 0; j < words.size(); ++j)
        if (r.has_word(words[j])) return true;
      return false;
    };
    if (s.from_preds && !confirm(any_subject_, subject_words_)) return false;
    if (!confirm(any_object_, object_words_)) return false;
  }
  // Every candidate is checked by its record's own keys, the index's too:
  // an index may hold keys its replaced records no longer have (KeyIndex).
  // Once keys were made during the search, the requirements may miss a
  // record stored since: every record goes on to its head's match.
  // A candidate without a variable where its call's requirements were left
  // out has them asked first: only in a walk that takes it, made where
  // the bindings stand as at the call (a walk that leaves it, made before
  // backtracking undoes them, stops at it). Told apart from the others by
  // the comparison of the keys' version, which fails at every candidate
  // while requirements are left out (checked_version_).
  if (store_.keys_.version() != checked_version_) [[unlikely]] {
    if (!keys_as_asked()) return true;
    if (key_.left_out & ~r.var_args) {
      if (!take) return true;
      ask_left_out();
    }
  }
  const auto& reqs = key_.reqs;
  if (s.held == 0 || l.by_key->stale() > 0) {
    for (std::size_t j = 0; j < reqs.size(); ++j)
      if (!reqs[j].holds(r)) return false;
    return true;
  }
  // While the index holds no key its record lacks, an entry the segment's
  // cursors gave holds one of their requirement's keys (or is open, for
  // one of the whole head); and, while the index stays as the segment's
  // choice found it, every entry holds the one key of each requirement
  // that every position held then: those requirements are not asked.
  // Only the requirements left are asked, by their bits (a segment with
  // cursors or held requirements has at most 32: choose_index).
  const std::uint32_t met = l.by_key->version() == s.held_version ? s.held : s.given;
  const std::uint32_t all = reqs.size() < 32 ? (std::uint32_t{1} << reqs.size()) - 1 : ~std::uint32_t{0};
  for (std::uint32_t left = all & ~met; left != 0; left &= left - 1)
    if (!reqs[static_cast<std::size_t>(std::countr_zero(left))].holds(r)) return false;
  return true;
}

void CandidateSearch::ask_left_out() {
  left_out_requirements(store_, key_);
  checked_version_ = keys_version_;
}

std::uint8_t ClauseStore::var_args_of_call(const Word& name) {
  std::uint8_t every = 0xFF;
  for (const PostingList* l : {word_list(0, name), list_in(at_lists_, 0)}) {
    if (l->by_key) return 0;
    for (const Entry& e : l->entries)
      if (!passed_over(e)) every &= e.rec->var_args;
  }
  return every;
}

// The first of the requirements [first, first + n) whose keys hold fewer
// positions of `index` than `best_count`, and then fewer than each before,
// which ends as the count of the one given; nullptr when there is none. With
// `kPlanned`, a requirement of the goal's plan is counted whole, once for
// the index as it stands (`counts`): a count of one key is exact, and one
// of more is compared only with the best so far, which a count past it
// fails either way. Sets in `held` the bits of the requirements of one key
// held by `every` position or more.
template <bool kPlanned>
[[gnu::always_inline]] inline const Requirement* CandidateSearch::fewest(const KeyIndex& index,
                                                                         const Requirement* first, std::size_t n,
                                                                         std::size_t every, PlanCounts* counts,
                                                                         std::size_t& best_count, std::uint32_t& held) {
  const Requirement* best = nullptr;
  for (std::uint32_t j = 0; j < n && best_count > 0; ++j) {
    const Requirement& q = first[j];
    std::size_t c;
    if (kPlanned && q.plan_at != 0) {
      std::size_t& kept = counts->of[q.plan_at - 1u];
      if (kept == PlanCounts::kUncounted)
        kept = index.count(q.keys.begin(), q.keys.end(), q.whole_head, PlanCounts::kUncounted);
      c = kept;
    } else {
      c = index.count(q.keys.begin(), q.keys.end(), q.whole_head, best_count);
    }
    if (c >= every && q.keys.size() + q.whole_head == 1) held |= std::uint32_t{1} << j;
    if (c < best_count) {
      best_count = c;
      best = &q;
    }
  }
  return best;
}

void CandidateSearch::choose_index(Segment& s, PostingList& l) {
  s.indexed = true;
  s.drop_cursors();
  const auto& reqs = key_.reqs;
  const std::size_t n = reqs.size();
  // (A goal asks far fewer requirements than a segment has bits.)
  if (n == 0 || n > 32 || !l.by_key) return;
  l.by_key->settle();
  const KeyIndex& index = *l.by_key;
  // The requirement whose keys hold the fewest positions, when they are
  // few enough that walking through them beats walking the list: the
  // segment's cursors are placed on its keys. A requirement of one key
  // (whose count is exact, however few the best) that every position
  // holds, while the index holds no key its record lacks, is met by every
  // entry (the goals of a recursion ask, beside what narrows them, words
  // that every clause of the list holds). Read through locals, as the
  // loop is made for every goal whose list has an index.
  std::size_t best_count = l.entries.size() / 4;
  std::uint32_t held = 0;
  const std::size_t every = index.stale() == 0 ? l.entries.size() : ~std::size_t{0};
  // By the counts of the goal's plan, for its making and the index as it
  // stands; a call's goal, with no plan, asks only whether it has one.
  const Requirement* const first = reqs.data();
  PlanCounts* const counts = key_.counts && key_.counts->made == key_.counts_made ? key_.counts : nullptr;
  const Requirement* best;
  if (counts) {
    if (counts->version != index.version()) {
      counts->version = index.version();
      std::fill(counts->of.begin(), counts->of.end(), PlanCounts::kUncounted);
    }
    best = fewest<true>(index, first, n, every, counts, best_count, held);
  } else {
    best = fewest<false>(index, first, n, every, nullptr, best_count, held);
  }
  s.held_version = index.version();
  if (!best) {
    s.held = held;
    return;
  }
  s.given = std::uint32_t{1} << (best - first);
  s.held = held | s.given;
  const auto follow = [&](Key k) { index.place(s.through.emplace_back(KeyIndex::Cursor{k, 0, 0, nullptr, nullptr, 0})); };
  for (const Key k : best->keys) follow(k);
  if (best->whole_head) follow(KeyIndex::kOpen);
}

// Asked at every step of a walk: made in the walk itself, as passes().
// REQUIRES: the list has an index (a list without one is walked whole).
[[gnu::always_inline]] inline std::uint32_t CandidateSearch::next_position(Segment& s, PostingList& l) {
  if (!s.indexed) choose_index(s, l);
  // The cursors follow the keys asked: a record stored with keys made since
  // is found by walking on through the list.
  if (s.through.empty() || !keys_as_asked()) return s.at;
  // No position lies before the walk's own: a cursor at it ends the look,
  // the cursors after it catching up at a later step.
  std::uint32_t best = static_cast<std::uint32_t>(l.entries.size());
  for (KeyIndex::Cursor& c : s.through) {
    const std::uint32_t p = l.by_key->next(c, s.at);
    if (p == s.at) return p;
    best = std::min(best, p);
  }
  return best;
}

// Whether segment `s` yields entry `e` of list `l`, not passed over: the
// smallest entry after the one yielded last (an entry put back behind it,
// a number given again, is not seen) that passes the checks. An entry its
// checks pass over counts as yielded for this; one left is not yet
// yielded. Asked of every entry walked: made in the walk itself.
[[gnu::always_inline]] inline bool CandidateSearch::yields(Segment& s, const PostingList& l, const Entry& e, bool keyed,
                                                           bool take) {
  const auto yielded = [&] {
    s.started = true;
    s.last_number = e.number;
    s.last_ref = e.rec->ref;
  };
  if (keyed) {
    if (s.started && (e.number < s.last_number || (e.number == s.last_number && e.rec->ref <= s.last_ref)))
      return false;
    if (take) yielded();
  }
  if (!passes(s, l, *e.rec, take)) {
    if (keyed && !take) yielded();
    return false;
  }
  return true;
}

// Walks segment `s` on through list `l`, from its position, to the next
// entry it yields: that entry, taken (the walk goes past it) or, without
// `take`, left where the walk stands, so that the next walk takes it;
// nullptr at the end of the list.
[[gnu::always_inline]] inline const Entry* CandidateSearch::walk(Segment& s, PostingList& l, bool keyed, bool take) {
  if (!l.by_key) {
    const auto size = static_cast<std::uint32_t>(l.entries.size());
    // A list without an index walked to its end (or empty): the walk
    // through an index would choose none and find nothing.
    if (s.at >= size) {
      s.indexed = true;
      s.drop_cursors();
      return nullptr;
    }
    // Walked whole, as choose_index would decide (its segment holds no
    // cursors: begin() left none), its entries read once for the walk:
    // the checks change no list.
    s.indexed = true;
    const Entry* const entries = l.entries.data();
    for (std::uint32_t pos = s.at; pos < size; ++pos) {
      const Entry& e = entries[pos];
      if (passed_over(e) || !yields(s, l, e, keyed, take)) continue;
      s.at = take ? pos + 1 : pos;
      return &e;
    }
    s.at = size;
    return nullptr;
  }
  while (true) {
    const std::uint32_t pos = next_position(s, l);
    if (pos >= l.entries.size()) {
      s.at = static_cast<std::uint32_t>(l.entries.size());
      return nullptr;
    }
    s.at = pos + 1;
    const Entry& e = l.entries[pos];
    if (passed_over(e) || !yields(s, l, e, keyed, take)) continue;
    if (!take) s.at = pos;
    return &e;
  }
}

// The next entry of list `l` that segment `s` yields, from its position.
// Made in next() as the walk of a word list is: the walk over the chains
// (every goal's, with Indexing off) comes here at every candidate.
[[gnu::always_inline]] inline const Record* CandidateSearch::next_entry(Segment& s, PostingList& l, bool keyed) {
  const Entry* e = walk(s, l, keyed, true);
  return e ? e->rec : nullptr;
}

bool CandidateSearch::rest_given_nothing() {
  // The list of "@" still to come, mostly empty, is told so here, without
  // the call that adds its segment.
  if (then_ && !then_->entries.empty()) add_then();
  for (std::size_t j = at_; j < used_; ++j) {
    Segment& s = segments_[j];
    if (s.kind != Segment::Kind::list) [[unlikely]] {
      if (s.kind != Segment::Kind::looked) return false;
      look_stands(s);
    }
    // The walk next() would make now, up to the entry it would give, which
    // it then looks at again: what the walk passed over stays passed over
    // until then, as the store can only lose clauses before next()
    // (backtracking undoes bindings and deletes plan steps).
    if (walk(s, *s.list, true, false)) return false;
  }
  return true;
}

// Asked at every next(): made in it, a word list's walk too (every goal's,
// with Indexing on); the walk of the others is a call.
[[gnu::always_inline]] inline const Record* CandidateSearch::next_in(Segment& s) {
  // A word list's walk, by far the most common, is told apart first.
  if (s.kind == Segment::Kind::list) [[likely]] {
    const Entry* e = walk(s, *s.list, true, true);
    return e ? e->rec : nullptr;
  }
  switch (s.kind) {
    case Segment::Kind::list: return nullptr;  // walked above
    case Segment::Kind::looked: {
      // Walked on as a list's walk from here (look_stands makes it one).
      look_stands(s);
      const Entry* e = walk(s, *s.list, true, true);
      return e ? e->rec : nullptr;
    }
    case Segment::Kind::all_subjects: {
      auto& ordered = store_.trees_[1].ordered;
      const auto begin_at = [&](std::map<std::string_view, PostingList*>::iterator it) {
        s.field = store_.symbols_.find(it->first);
        s.list = it->second;
        s.at = 0;
        s.started = false;
        s.indexed = false;
        s.drop_cursors();
      };
      if (!s.field) {
        if (ordered.empty()) return nullptr;
        begin_at(ordered.begin());
      }
      while (true) {
        if (const Record* r = next_entry(s, *s.list, true)) return r;
        // On to the next word of the tree, as it stands now.
        auto next = ordered.upper_bound(std::string_view(*s.field));
        if (next == ordered.end()) return nullptr;
        begin_at(next);
      }
    }
    case Segment::Kind::chains: {
      auto& chains = store_.chains_;
      while (s.chain < chains.size()) {
        ClauseStore::Chain& c = chains[s.chain];
        if (store_.walked(c))
          if (const Record* r = next_entry(s, c.records, false)) return r;
        ++s.chain;
        s.at = 0;
        s.indexed = false;
        s.drop_cursors();
      }
      return nullptr;
    }
  }
  return nullptr;
}

namespace {

// The cursors `from` copied into `to`, whose room stays: a walk holds one or
// two, each copied in line as the plain data it is, rather than all by a
// call of memmove.
[[gnu::always_inline]] inline void copy_cursors(std::vector<KeyIndex::Cursor>& to,
                                                const std::vector<KeyIndex::Cursor>& from) {
  to.clear();
  for (const KeyIndex::Cursor& c : from) to.push_back(c);
}

// What a walk kept holds of its segment (Again, Segment), copied from
// `from` to `to`, either way: where the walk stands and the word key it
// yielded last, and with `kCursors` its narrowing through the list's index.
template <bool kCursors, class To, class From>
[[gnu::always_inline]] inline void copy_walk(To& to, const From& from) {
  to.at = from.at;
  // The kind and flags in one move, laid out alike in both.
  static_assert(offsetof(To, from_preds) == offsetof(To, kind) + 1 && offsetof(To, started) == offsetof(To, kind) + 2 &&
                offsetof(To, indexed) == offsetof(To, kind) + 3);
  static_assert(offsetof(From, from_preds) == offsetof(From, kind) + 1 &&
                offsetof(From, started) == offsetof(From, kind) + 2 && offsetof(From, indexed) == offsetof(From, kind) + 3);
  std::memcpy(&to.kind, &from.kind, 4);
  to.last_number = from.last_number;
  to.last_ref = from.last_ref;
  if (!kCursors) return;
  to.given = from.given;
  to.held = from.held;
  to.held_version = from.held_version;
  copy_cursors(to.through, from.through);
}

}  // namespace

// Whether the walk `a` kept is that of list `l` for the goal asking now:
// while the list keeps its stamp and the store its keys, a walk asking the
// same of it finds what that walk found.
[[gnu::always_inline]] inline bool CandidateSearch::holds_walk(const Again& a, const PostingList* l) const {
  const auto& reqs = key_.reqs;
  const auto same_asked = [&] {
    if (a.asked_size != reqs.size()) return false;
    // Side by side, by pointers: the walk of nearly every goal comes here.
    const Again::Asked* was_at = a.asked.data();
    for (const Requirement* at = reqs.begin(), *end = reqs.end(); at != end; ++at, ++was_at) {
      const Requirement& q = *at;
      const Again::Asked& was = *was_at;
      // A requirement kept to be asked again, as a recursion's mostly are,
      // by its stamp alone: the walk kept holds kUnstamped, which no
      // requirement has, for one without a stamp.
      if (q.stamp == was.stamp) continue;
      const std::size_t n = q.keys.size();
      if (was.pos != q.pos || was.whole_head != q.whole_head || was.keys != n) return false;
      // At most Again::kKeys keys, as was.keys: compared without a loop.
      static_assert(Again::kKeys == 3);
      const Key* const k = q.keys.data();
      if (n != 0 && (was.key[0] != k[0] || (n >= 2 && (was.key[1] != k[1] || (n == 3 && was.key[2] != k[2])))))
        return false;
    }
    return true;
  };
  return a.list == l && a.stamp == l->stamp && a.keys_version == keys_version_ &&
         store_.keys_.version() == keys_version_ && a.left_out == key_.left_out && same_asked();
}

// The walk taken last first, inline: a recursion asks the same at call
// after call. The other apart.
[[gnu::always_inline]] inline bool CandidateSearch::walked_before(const PostingList* l) {
  return holds_walk(*last_, l) || walked_before_other(l);
}

[[gnu::noinline]] bool CandidateSearch::walked_before_other(const PostingList* l) {
  Again* const other = other_walk();
  if (!holds_walk(*other, l)) return false;
  last_ = other;
  return true;
}

// Keeps the first walk of list `l` just made by segment `s`, which gave a
// candidate of that list (or, without `gave`, walked it to its end), when
// no requirement left out (`left_out` at the start) was asked on the way,
// which changes the goal's key, and the goal's requirements fit.
template <bool kCursors>
[[gnu::always_inline]] inline bool CandidateSearch::keep_walk(const Segment& s, const PostingList& l,
                                                              std::uint8_t left_out, const Record* gave) {
  const auto& reqs = key_.reqs;
  if (key_.left_out != left_out || reqs.size() > Again::kAsked) return false;
  for (const Requirement& q : reqs)
    if (q.keys.size() > Again::kKeys) return false;
  // In the place of the walk taken before the last.
  last_ = other_walk();
  Again& a = *last_;
  for (std::size_t j = 0; j < reqs.size(); ++j) {
    const Requirement& q = reqs[j];
    Again::Asked& was = a.asked[j];
    was.pos = q.pos;
    was.whole_head = q.whole_head;
    was.keys = static_cast<std::uint8_t>(q.keys.size());
    was.stamp = q.stamp != 0 ? q.stamp : Again::kUnstamped;
    for (std::size_t k = 0; k < q.keys.size(); ++k) was.key[k] = q.keys[k];
  }
  a.asked_size = static_cast<std::uint8_t>(reqs.size());
  a.list = &l;
  a.stamp = l.stamp;
  a.keys_version = keys_version_;
  a.left_out = left_out;
  a.gave = gave != nullptr;
  a.rec = gave;
  copy_walk<kCursors>(a, s);
  a.indexed = true;
  return true;
}

// Leaves segment `s` as the walk kept left it, as keep_walk took it.
template <bool kCursors>
[[gnu::always_inline]] inline void CandidateSearch::take_walk(Segment& s) const {
  copy_walk<kCursors>(s, *last_);
}

// The first next() of a search whose first segment walks a word list
// without an index, for a goal without words to confirm, or walks the
// chains: as the first next() of a search asking the same of that list
// found it last.
[[gnu::noinline]] const Record* CandidateSearch::first_walk(Segment& s) {
  // The walk over the chains, whose segment holds no list, is told apart
  // once it is known not to be a word list's walk taken again.
  if (walked_before(s.list)) {
    take_walk<false>(s);
    return last_->rec;
  }
  return first_walk_anew(s);
}

// first_walk() of a walk not made before: apart, so that a walk made
// before is taken without the room of this one.
[[gnu::noinline]] const Record* CandidateSearch::first_walk_anew(Segment& s) {
  if (s.kind != Segment::Kind::list) return first_chain_walk(s);
  if (none_can_meet()) return nullptr;
  // Walked as any search is, and kept when the candidate came from this
  // list.
  const std::uint8_t left_out = key_.left_out;
  const Record* const r = next_on();
  if (r && at_ == 0 && keep_walk<false>(s, *s.list, left_out, r)) {
    const std::uint32_t from = s.at;
    look_ahead(s);
    if (s.kind == Segment::Kind::looked) {
      copy_walk<false>(*last_, s);
      last_->from = from;
    }
  }
  return r;
}

// Walks the first segment, whose walk has just been kept with the
// candidate it gave, on to the entry the next walk gives (or the list's
// end), as at_end() would, so that the walk is kept with the look at its
// rest made: a recursion's end (a call whose first argument is nil, met by
// the list's first clause, the others ruled out) is then told at its
// choice point to have nothing more without a walk. A look that passed
// clauses over leaves the segment of kind `looked`.
void CandidateSearch::look_ahead(Segment& s) {
  const std::uint32_t from = s.at;
  walk(s, *s.list, true, false);
  if (s.at != from) s.kind = Segment::Kind::looked;
}

// Whether the look that moved the place of segment `s` (of kind `looked`)
// still tells what a walk from its place before would find, and the
// segment is a list's walk again either way: while the store has the keys
// of the search's start, as a word list only grows at its end and has its
// entries marked (a clause replaced is taken off it and added at its end),
// so that a clause the look passed over stays passed over. A key made
// since lets every clause through: the segment goes back to its place
// before the look, the candidate given there the word key yielded last, to
// be walked again as the store stands.
bool CandidateSearch::look_stands(Segment& s) {
  s.kind = Segment::Kind::list;
  if (keys_as_asked()) return true;
  const std::uint32_t from = last_->from;
  const Entry& given = s.list->entries[from - 1];
  s.at = from;
  s.started = true;
  s.last_number = given.number;
  s.last_ref = given.rec->ref;
  return false;
}

// first_walk() of the walk over the chains. Only the walk of the first
// chain is kept, whether it gave a candidate or none: it is the same while
// that chain's list is, and the chain is walked (not deleted, not the one
// left out).
[[gnu::noinline]] const Record* CandidateSearch::first_chain_walk(Segment& s) {
  auto& chains = store_.chains_;
  if (!chains.empty()) {
    const ClauseStore::Chain& c = chains[0];
    if (walked_before(&c.records) && store_.walked(c)) {
      // Its cursors find their place again if the index has changed since.
      if (last_->gave) {
        take_walk<true>(s);
        return last_->rec;
      }
      // On from the first chain's end, which a walk leaves without
      // cursors, to the chains after it.
      take_walk<false>(s);
      return next_on();
    }
  }
  if (none_can_meet()) return nullptr;
  const std::uint8_t left_out = key_.left_out;
  const Record* const r = next_on();
  if (r && s.chain == 0) {
    keep_walk<true>(s, chains[0].records, left_out, r);
  } else if (!chains.empty() && store_.walked(chains[0])) {
    // The walk went past the first chain, which gave nothing: kept as
    // standing at its end, without cursors, as the walk leaves a chain.
    const std::uint32_t at = s.at;
    s.at = static_cast<std::uint32_t>(chains[0].records.entries.size());
    keep_walk<false>(s, chains[0].records, left_out, nullptr);
    s.at = at;
  }
  return r;
}

const Record* CandidateSearch::next_on() {
  while (at_ < used_) {
    if (const Record* r = next_in(segments_[at_])) return r;
    if (at_ + 1 == used_ && !(then_ && add_then())) return nullptr;
    ++at_;
  }
  return nullptr;
}

}  // namespace velmor::kb
