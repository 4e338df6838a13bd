// The knowledge base in memory: compiled records, the word and chain lists,
// and the candidate searches over them.
#include "knowledge_base/clause_store.h"

#include <algorithm>

#include "grammar/semantic_tests.h"
#include "grammar/sentence_term.h"
#include "knowledge_base/kb_store.h"
#include "term_conversion/conversion.h"
#include "term_conversion/stored_term.h"

namespace velmor::kb {

using grammar::sterm;

namespace {

bool is_true(const sterm& s) {
  const auto* a = s.get_if<sterm::a>();
  return a && a->atom == "true";
}

// An action rule: a body of one clause whose verb is a word with base "do"
// and whose direct object is one noun phrase, without determiner and
// relative clause, whose noun is a word with base "it".
bool is_action_rule(const sterm& body) {
  auto clauses = conv::body_list(body);
  if (!clauses || clauses->size() != 1) return false;
  const auto* s = (*clauses)[0].get_if<grammar::cla::s>();
  if (!s) return false;
  const auto* p = s->predicate->get_if<grammar::predp::p>();
  if (!p) return false;
  const auto* vps = p->vps->get_if<grammar::verbp::vp>();
  if (!vps || vps->chain.links.size() != 1 || vps->chain.end != grammar::ChainEnd::n) return false;
  const auto* vp = vps->chain.links[0].elem->get_if<grammar::verbp1::vp>();
  if (!vp) return false;
  const auto* verb = vp->verb->get_if<grammar::words1::w>();
  if (!verb || verb->base != "do") return false;
  const auto* obj = vp->object->get_if<grammar::dirobj::d>();
  if (!obj) return false;
  const auto* nps = obj->np->get_if<grammar::nounp::n>();
  if (!nps || nps->chain.links.size() != 1 || nps->chain.end != grammar::ChainEnd::n) return false;
  const auto* np = nps->chain.links[0].elem->get_if<grammar::nounp1::n>();
  if (!np || !np->det->is<grammar::determ::n>() || !np->rel->is<grammar::relcl::n>()) return false;
  const auto* noun = np->noun->get_if<grammar::words1::w>();
  return noun && noun->base == "it";
}

// The entries a search passes over without looking at them: those marked,
// those of deleted records, and keys without a record.
bool gone(const Entry& e) { return !e.live || !e.rec || e.rec->erased; }
// The entries a sweep drops: a key without a record stays, holding its
// number.
bool droppable(const Entry& e) { return !e.live || (e.rec && e.rec->erased); }

}  // namespace

// ---- Keys, lists and records --------------------------------------------------------

Key KeyTable::intern(const Code& c) {
  auto [it, made] = ids_.try_emplace(c, static_cast<Key>(ids_.size()));
  return it->second;
}

std::optional<Key> KeyTable::find(const Code& c) const {
  auto it = ids_.find(c);
  if (it == ids_.end()) return std::nullopt;
  return it->second;
}

void PostingList::append(Record* rec, std::uint32_t number) {
  const auto pos = static_cast<std::uint32_t>(entries.size());
  entries.push_back(Entry{rec, number, true});
  if (by_key && rec) {
    for (Key k : rec->keys) by_key->positions[k].push_back(pos);
    if (rec->open) by_key->open.push_back(pos);
  }
}

bool Record::has_key(Key k) const { return std::binary_search(keys.begin(), keys.end(), k); }
bool Record::has_word(Field w) const { return std::binary_search(words.begin(), words.end(), w); }

bool Requirement::holds(const Record& r) const {
  if (whole_head && r.open) return true;
  for (std::size_t j = 0; j < keys.size(); ++j)
    if (r.has_key(keys[j])) return true;
  return false;
}

GoalKey words_key(std::vector<std::string> preds, std::vector<std::string> subjs, std::vector<std::string> objs) {
  GoalKey key;
  const auto add = [&](std::vector<std::string>& from, InlineVec<Word, 4>& to) {
    for (std::string& w : from) to.push_back(Word{key.own(std::move(w)), 0, nullptr});
  };
  add(preds, key.preds);
  add(subjs, key.subjs);
  add(objs, key.objs);
  return key;
}

ClauseStore::ClauseStore(const grammar::Semantics& semantics) : semantics_(semantics) {
  at_field_ = symbols_.intern(word_field("@"));
}

void ClauseStore::clear() {
  records_.clear();
  graveyard_.clear();
  chains_.clear();
  chain_ids_.clear();
  for (auto& t : trees_) {
    t.lists.clear();
    t.ordered.clear();
  }
  dead_entries_ = 0;
}

RecordPtr ClauseStore::compile_clause(const sterm& head, const sterm& body) {
  auto r = std::make_shared<Record>(symbols_);
  r->kind = Record::Kind::clause;
  r->head = r->pattern.add(head);
  r->body = r->pattern.add(body);
  r->fact = is_true(body);
  r->action = !r->fact && is_action_rule(body);
  clause_keys(*this, *r);
  r->plain_out = head_out_is_stored_form(r->pattern, r->head);
  r->pattern.shrink();
  r->keys.shrink_to_fit();
  return r;
}

RecordPtr ClauseStore::compile_step(grammar::sent step) {
  auto r = std::make_shared<Record>(symbols_);
  r->kind = Record::Kind::step;
  r->step = std::make_shared<const grammar::sent>(std::move(step));
  return r;
}

RecordPtr ClauseStore::compile(const facts::Term& t) {
  if (t.is_compound("c", 2)) {
    auto head = conv::from_stored_form(t.args()[0]);
    auto body = conv::from_stored_form(t.args()[1]);
    if (head && body) return compile_clause(*head, *body);
  } else if (t.is_compound("s", 1)) {
    if (auto x = grammar::from_facts<grammar::sent>(t.args()[0])) return compile_step(std::move(*x));
  }
  return std::make_shared<Record>(symbols_);
}

std::uint32_t ClauseStore::chain(std::string_view name) {
  if (auto at = find_chain(name)) return *at;
  const auto at = static_cast<std::uint32_t>(chains_.size());
  chains_.push_back(Chain{std::string(name), {}, false});
  chain_ids_[std::string(name)] = at;
  return at;
}

std::optional<std::uint32_t> ClauseStore::find_chain(std::string_view name) const {
  auto it = chain_ids_.find(std::string(name));
  if (it == chain_ids_.end()) return std::nullopt;
  return it->second;
}

void ClauseStore::add(RecordPtr r, std::string_view chain_name) {
  const std::uint32_t c = chain(chain_name);
  r->chain = c;
  PostingList& list = chains_[c].records;
  r->chain_pos = static_cast<std::uint32_t>(list.entries.size());
  list.append(r.get(), 0);
  records_[r->ref.value()] = std::move(r);
}

Record* ClauseStore::find(Ref ref) const {
  auto it = records_.find(ref.value());
  return it == records_.end() ? nullptr : it->second.get();
}

void ClauseStore::erase(Ref ref) {
  auto it = records_.find(ref.value());
  if (it == records_.end()) return;
  RecordPtr r = std::move(it->second);
  records_.erase(it);
  r->erased = true;
  remove_word_entries(*r);
  Entry& e = chains_[r->chain].records.entries[r->chain_pos];
  if (e.live) {
    e.live = false;
    ++chains_[r->chain].records.dead;
    ++dead_entries_;
  }
  // Searches and proofs may still stand on it.
  graveyard_.push_back(std::move(r));
  sweep();
}

void ClauseStore::replace(Ref ref, RecordPtr r) {
  auto it = records_.find(ref.value());
  if (it == records_.end()) return;
  RecordPtr old = std::move(it->second);
  r->ref = ref;
  r->chain = old->chain;
  r->chain_pos = old->chain_pos;
  chains_[r->chain].records.entries[r->chain_pos].rec = r.get();
  // An index of the chain's list made by the old keys goes.
  chains_[r->chain].records.by_key.reset();
  remove_word_entries(*old);
  old->erased = true;
  it->second = std::move(r);
  graveyard_.push_back(std::move(old));
  sweep();
}

PostingList* ClauseStore::word_list(int tree, Field field) {
  WordTree& t = trees_[tree];
  auto [it, made] = t.lists.try_emplace(field);
  if (made) t.ordered.emplace(std::string_view(*field), &it->second);
  return &it->second;
}

Field ClauseStore::field_of(const Word& w) {
  if (w.symbol) {
    const std::uint64_t code = reinterpret_cast<std::uintptr_t>(w.symbol) | std::uint64_t(static_cast<unsigned char>(w.prefix)) << 56;
    auto it = fields_.find(code);
    if (it != fields_.end()) return it->second;
    std::string whole = w.prefix ? std::string(1, w.prefix) + std::string(w.text) : std::string(w.text);
    return fields_.emplace(code, symbols_.intern(word_field(whole))).first->second;
  }
  if (w.any()) return at_field_;
  std::string whole = w.prefix ? std::string(1, w.prefix) + std::string(w.text) : std::string(w.text);
  return symbols_.intern(word_field(whole));
}

void ClauseStore::add_word_entry(int tree, std::string_view field, std::uint32_t number, Record* r) {
  PostingList* list = word_list(tree, symbols_.intern(field));
  if (r) r->in_lists.emplace_back(list, static_cast<std::uint32_t>(list->entries.size()));
  list->append(r, number);
}

void ClauseStore::remove_word_entries(Record& r) {
  for (auto& [list, pos] : r.in_lists) {
    Entry& e = list->entries[pos];
    if (!e.live) continue;
    e.live = false;
    ++list->dead;
    ++dead_entries_;
  }
  r.in_lists.clear();
  r.words.clear();
}

std::uint32_t ClauseStore::highest_number(int tree, std::string_view field, FunctionRef<bool(Ref)> gone_ref) const {
  const Field f = symbols_.find(field);
  if (!f) return 0;
  const auto& lists = trees_[tree].lists;
  auto it = lists.find(f);
  if (it == lists.end()) return 0;
  // Each key was given one more than the highest number of its time, so
  // the last key still held has the highest.
  const auto& entries = it->second.entries;
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
    if (!e->live) continue;
    if (e->rec && (e->rec->erased || gone_ref(e->rec->ref))) continue;
    return e->number;
  }
  return 0;
}

void ClauseStore::add_refs_word(Record& r, std::string_view field) {
  const Field k = symbols_.intern(field);
  auto at = std::lower_bound(r.words.begin(), r.words.end(), k);
  if (at == r.words.end() || *at != k) r.words.insert(at, k);
}

void ClauseStore::drop_chain(std::string_view name) {
  auto at = find_chain(name);
  if (!at) return;
  std::vector<Ref> refs;
  for (const Entry& e : chains_[*at].records.entries)
    if (!gone(e)) refs.push_back(e.rec->ref);
  for (Ref r : refs) erase(r);
  chains_[*at].erased = true;
  chain_ids_.erase(std::string(name));
}

bool ClauseStore::chain_records(std::string_view name, FunctionRef<bool(const Record&)> k) const {
  auto at = find_chain(name);
  if (!at) return false;
  const PostingList& list = chains_[*at].records;
  // By position: a record appended during the walk is seen.
  for (std::size_t j = 0; j < list.entries.size(); ++j) {
    const Entry& e = list.entries[j];
    if (gone(e)) continue;
    const RecordPtr hold = e.rec->shared_from_this();
    if (k(*hold)) return true;
  }
  return false;
}

// Drops the marked entries of every list, and the records no list holds,
// while no search stands in a list.
void ClauseStore::sweep() {
  if (searches_ > 0 || dead_entries_ < 256) return;
  for (auto& tree : trees_) {
    for (auto it = tree.lists.begin(); it != tree.lists.end();) {
      PostingList& l = it->second;
      if (l.dead > 0) {
        std::vector<Entry> kept;
        kept.reserve(l.entries.size() - l.dead);
        for (const Entry& e : l.entries) {
          if (droppable(e)) continue;
          if (e.rec)
            for (auto& [list, pos] : e.rec->in_lists)
              if (list == &l) pos = static_cast<std::uint32_t>(kept.size());
          kept.push_back(e);
        }
        l.entries = std::move(kept);
        l.dead = 0;
        l.by_key.reset();
      }
      if (l.entries.empty()) {
        tree.ordered.erase(std::string_view(*it->first));
        it = tree.lists.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (Chain& c : chains_) {
    PostingList& l = c.records;
    if (l.dead == 0) continue;
    std::vector<Entry> kept;
    kept.reserve(l.entries.size() - l.dead);
    for (const Entry& e : l.entries) {
      if (droppable(e)) continue;
      e.rec->chain_pos = static_cast<std::uint32_t>(kept.size());
      kept.push_back(e);
    }
    l.entries = std::move(kept);
    l.dead = 0;
    l.by_key.reset();
  }
  graveyard_.clear();
  dead_entries_ = 0;
}

std::size_t ClauseStore::bytes() const {
  std::size_t out = symbols_.bytes() + records_.bucket_count() * sizeof(void*) + keys_.size() * 48;
  const auto list_bytes = [](const PostingList& l) {
    std::size_t b = l.entries.capacity() * sizeof(Entry);
    if (l.by_key) {
      b += l.by_key->positions.bucket_count() * sizeof(void*) + l.by_key->open.capacity() * 4;
      for (const auto& [k, v] : l.by_key->positions) b += 48 + v.capacity() * 4;
    }
    return b;
  };
  for (const auto& [ref, r] : records_) {
    out += 48 + sizeof(Record) + r->pattern.bytes() - sizeof(Pattern) + r->words.capacity() * sizeof(Field) +
           r->keys.capacity() * sizeof(Key) + r->in_lists.capacity() * sizeof(r->in_lists[0]);
    if (r->step) out += 1024;  // a decoded sentence, roughly
  }
  for (const auto& tree : trees_)
    for (const auto& [field, l] : tree.lists) out += 96 + list_bytes(l);
  for (const Chain& c : chains_) out += sizeof(Chain) + list_bytes(c.records);
  return out;
}

// ---- Candidate searches -------------------------------------------------------------

void CandidateSearch::add_list(int tree, Field field, bool from_preds) {
  Segment s;
  s.list = store_.word_list(tree, field);
  s.from_preds = from_preds;
  segments_.push_back(s);
}

void CandidateSearch::add_subject_candidates() {
  const auto every_subject = [&] {
    Segment s;
    s.kind = Segment::Kind::all_subjects;
    segments_.push_back(s);
  };
  if (subjects_empty_) return every_subject();
  for (std::size_t j = 0; j < subject_words_.size(); ++j) {
    const Field n = subject_words_[j];
    if (n == at_word_) {
      every_subject();
    } else {
      add_list(1, n, false);
      add_list(1, at_word_, false);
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
  const grammar::Semantics& sem = store_.semantics();
  const bool phrase_facts = sem.contains<grammar::is_>() || sem.contains<grammar::eq>();
  const bool word_facts = sem.contains<grammar::is0>() || sem.contains<grammar::eq0>();
  any = words.empty();
  for (std::size_t j = 0; j < words.size(); ++j) {
    const Word& w = words[j];
    const bool proper = !w.text.empty() && w.text.front() >= 'A' && w.text.front() <= 'Z';
    if (w.any() || proper || phrase_facts) {
      any = true;
      out.push_back(at_word_);
      continue;
    }
    out.push_back(store_.field_of(w));
    if (!word_facts) continue;
    for (const std::string& a : store_.widened(w.text)) out.push_back(store_.symbols_.intern(word_field(a)));
  }
}

void CandidateSearch::start(const GoalKey& key, bool indexing) {
  stop();
  running_ = true;
  ++store_.searches_;
  indexing_ = indexing;
  reqs_.clear();
  for (std::size_t j = 0; j < key.reqs.size(); ++j) reqs_.push_back(key.reqs[j]);
  segments_.clear();
  subject_words_.clear();
  object_words_.clear();
  at_ = 0;
  at_word_ = store_.at_field_;
  if (!indexing_) {
    Segment s;
    s.kind = Segment::Kind::chains;
    segments_.push_back(s);
    return;
  }
  subjects_empty_ = key.subjs.empty();
  confirm_words(key.subjs, subject_words_, any_subject_);
  confirm_words(key.objs, object_words_, any_object_);
  if (key.preds.empty()) add_subject_candidates();
  for (std::size_t j = 0; j < key.preds.size(); ++j) {
    const Word& p = key.preds[j];
    if (p.any()) {
      add_subject_candidates();
      continue;
    }
    // A verb matches only a verb of its own base (is-a joins nouns), so a
    // predicate word is looked for under itself and under "@" only.
    add_list(0, store_.field_of(p), true);
    add_list(0, at_word_, true);
  }
}

void CandidateSearch::stop() {
  if (!running_) return;
  running_ = false;
  --store_.searches_;
  store_.sweep();
}

bool CandidateSearch::passes(const Segment& s, const Record& r) const {
  if (r.kind != Record::Kind::clause) return false;
  if (indexing_) {
    const auto confirm = [&](bool any, const std::vector<Field>& words) {
      if (any || r.has_word(at_word_)) return true;
      for (std::size_t j = 0; j < words.size(); ++j)
        if (r.has_word(words[j])) return true;
      return false;
    };
    if (s.from_preds && !confirm(any_subject_, subject_words_)) return false;
    if (!confirm(any_object_, object_words_)) return false;
  }
  for (std::size_t j = 0; j < reqs_.size(); ++j)
    if (!reqs_[j].holds(r)) return false;
  return true;
}

void CandidateSearch::choose_index(Segment& s, PostingList& l) {
  s.indexed = true;
  if (reqs_.empty() || l.entries.size() < 32) return;
  if (!l.by_key) {
    auto index = std::make_unique<PostingList::ByKey>();
    for (std::uint32_t pos = 0; pos < l.entries.size(); ++pos) {
      const Entry& e = l.entries[pos];
      if (gone(e)) continue;
      for (Key k : e.rec->keys) index->positions[k].push_back(pos);
      if (e.rec->open) index->open.push_back(pos);
    }
    l.by_key = std::move(index);
  }
  const Requirement* best = nullptr;
  std::size_t best_count = l.entries.size() / 4;
  for (std::size_t j = 0; j < reqs_.size(); ++j) {
    const Requirement& q = reqs_[j];
    std::size_t n = q.whole_head ? l.by_key->open.size() : 0;
    for (std::size_t k = 0; k < q.keys.size(); ++k)
      if (auto it = l.by_key->positions.find(q.keys[k]); it != l.by_key->positions.end()) n += it->second.size();
    if (n < best_count) {
      best = &q;
      best_count = n;
    }
  }
  if (!best) return;
  s.through.clear();
  // Every key gets its list now, so that records appended later are found.
  for (std::size_t k = 0; k < best->keys.size(); ++k) s.through.push_back({&l.by_key->positions[best->keys[k]], 0});
  if (best->whole_head) s.through.push_back({&l.by_key->open, 0});
}

std::uint32_t CandidateSearch::next_position(Segment& s, PostingList& l) {
  if (!s.indexed) choose_index(s, l);
  if (s.through.empty()) return s.at;
  std::uint32_t best = static_cast<std::uint32_t>(l.entries.size());
  for (std::size_t j = 0; j < s.through.size(); ++j) {
    auto& [positions, cursor] = s.through[j];
    while (cursor < positions->size() && (*positions)[cursor] < s.at) ++cursor;
    if (cursor < positions->size()) best = std::min(best, (*positions)[cursor]);
  }
  return best;
}

// The next entry of list `l` that segment `s` yields, from its position.
const Record* CandidateSearch::next_entry(Segment& s, PostingList& l, bool keyed) {
  while (true) {
    const std::uint32_t pos = next_position(s, l);
    if (pos >= l.entries.size()) {
      s.at = static_cast<std::uint32_t>(l.entries.size());
      return nullptr;
    }
    s.at = pos + 1;
    const Entry& e = l.entries[pos];
    if (gone(e)) continue;
    if (keyed) {
      // The smallest entry after the one yielded last: an entry put back
      // behind it (a number given again) is not seen.
      if (s.started && (e.number < s.last_number || (e.number == s.last_number && e.rec->ref <= s.last_ref)))
        continue;
      s.started = true;
      s.last_number = e.number;
      s.last_ref = e.rec->ref;
    }
    if (!passes(s, *e.rec)) continue;
    return e.rec;
  }
}

const Record* CandidateSearch::next_in(Segment& s) {
  switch (s.kind) {
    case Segment::Kind::list: return next_entry(s, *s.list, true);
    case Segment::Kind::all_subjects: {
      auto& ordered = store_.trees_[1].ordered;
      const auto begin_at = [&](std::map<std::string_view, PostingList*>::iterator it) {
        s.field = store_.symbols_.find(it->first);
        s.list = it->second;
        s.at = 0;
        s.started = false;
        s.indexed = false;
        s.through.clear();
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
        if (!c.erased && c.name != store_.excluded_)
          if (const Record* r = next_entry(s, c.records, false)) return r;
        ++s.chain;
        s.at = 0;
        s.indexed = false;
        s.through.clear();
      }
      return nullptr;
    }
  }
  return nullptr;
}

const Record* CandidateSearch::next() {
  while (at_ < segments_.size()) {
    if (const Record* r = next_in(segments_[at_])) return r;
    if (at_ + 1 == segments_.size()) return nullptr;
    ++at_;
  }
  return nullptr;
}

}  // namespace velmor::kb
