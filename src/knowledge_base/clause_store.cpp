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

// ---- Lists and records ------------------------------------------------------------

void PostingList::append(Record* rec, std::uint32_t number) {
  const auto pos = static_cast<std::uint32_t>(entries.size());
  entries.push_back(Entry{rec, number, true});
  if (by_key && rec) {
    for (Key k : rec->keys) by_key->positions[k].push_back(pos);
    if (rec->open) by_key->open.push_back(pos);
  }
}

bool Record::has_key(Key k) const { return std::binary_search(keys.begin(), keys.end(), k); }
bool Record::has_word(Key w) const { return std::binary_search(words.begin(), words.end(), w); }

bool Requirement::holds(const Record& r) const {
  if (whole_head && r.open) return true;
  for (Key k : keys)
    if (r.has_key(k)) return true;
  return false;
}

void ClauseStore::clear() {
  records_.clear();
  graveyard_.clear();
  chains_.clear();
  chain_ids_.clear();
  for (auto& w : words_) w.clear();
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
  return r;
}

RecordPtr ClauseStore::compile_step(const grammar::sent& step) {
  auto r = std::make_shared<Record>(symbols_);
  r->kind = Record::Kind::step;
  r->step = std::make_shared<const grammar::sent>(step);
  return r;
}

RecordPtr ClauseStore::compile(const facts::Term& t, std::string_view) {
  if (t.is_compound("c", 2)) {
    auto head = conv::from_stored_form(t.args()[0]);
    auto body = conv::from_stored_form(t.args()[1]);
    if (head && body) return compile_clause(*head, *body);
  } else if (t.is_compound("s", 1)) {
    if (auto x = grammar::from_facts<grammar::sent>(t.args()[0])) {
      auto r = std::make_shared<Record>(symbols_);
      r->kind = Record::Kind::step;
      r->step = std::make_shared<const grammar::sent>(std::move(*x));
      return r;
    }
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

PostingList* ClauseStore::word_list(int tree, std::string_view field) {
  auto& words = words_[tree];
  auto it = words.find(field);
  if (it == words.end()) it = words.emplace(std::string(field), PostingList{}).first;
  return &it->second;
}

void ClauseStore::add_word_entry(int tree, std::string_view field, std::uint32_t number, Record* r) {
  PostingList* list = word_list(tree, field);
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
  const auto& words = words_[tree];
  auto it = words.find(field);
  if (it == words.end()) return 0;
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
  const Key k = intern_field(field);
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
    const RecordPtr hold = records_.at(e.rec->ref.value());
    if (k(*hold)) return true;
  }
  return false;
}

// Drops the marked entries of every list, and the records no list holds,
// while no search stands in a list.
void ClauseStore::sweep() {
  if (searches_ > 0 || dead_entries_ < 256) return;
  const auto compact_words = [](PostingList& l) {
    if (l.dead == 0) return;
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
  };
  for (auto& words : words_) {
    for (auto it = words.begin(); it != words.end();) {
      compact_words(it->second);
      if (it->second.entries.empty()) {
        it = words.erase(it);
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
      if (gone(e)) continue;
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
  std::size_t out = symbols_.bytes() + records_.bucket_count() * sizeof(void*);
  const auto list_bytes = [](const PostingList& l) {
    std::size_t b = l.entries.capacity() * sizeof(Entry);
    if (l.by_key) {
      b += l.by_key->positions.bucket_count() * sizeof(void*) + l.by_key->open.capacity() * 4;
      for (const auto& [k, v] : l.by_key->positions) b += 48 + v.capacity() * 4;
    }
    return b;
  };
  for (const auto& [ref, r] : records_) {
    out += 48 + sizeof(Record) + r->pattern.bytes() - sizeof(Pattern) + r->words.capacity() * sizeof(Key) +
           r->keys.capacity() * sizeof(Key) + r->in_lists.capacity() * sizeof(r->in_lists[0]);
    if (r->step) out += 1024;  // a decoded sentence, roughly
  }
  for (const auto& words : words_)
    for (const auto& [field, l] : words) out += 64 + field.capacity() + list_bytes(l);
  for (const Chain& c : chains_) out += sizeof(Chain) + list_bytes(c.records);
  return out;
}

// ---- Candidate searches -------------------------------------------------------------

namespace {

// A goal's words as retrieval widens them: a stored word matches a goal's
// word through is-a (a stored noun A for the goal's B when A is a B), a
// proper name matches the stored names it is a part of, and a phrase
// stated to be or equal another matches that phrase's words: each goal
// word is widened to every stored word that may match it ("@" standing for
// any word).
std::vector<std::string> widen(const grammar::Semantics& semantics, const std::vector<std::string>& words) {
  const bool phrase_facts = semantics.contains<grammar::is_>() || semantics.contains<grammar::eq>();
  std::vector<std::string> vocabulary;
  const auto vocab = [&] {
    if (!vocabulary.empty()) return;
    std::vector<std::string> all;
    semantics.for_each<grammar::is0>([&](const grammar::is0& f) {
      all.push_back(f.word);
      all.push_back(f.kind);
      return false;
    });
    semantics.for_each<grammar::eq0>([&](const grammar::eq0& f) {
      all.push_back(f.first);
      all.push_back(f.second);
      return false;
    });
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    vocabulary = std::move(all);
  };
  std::vector<std::string> out;
  for (const std::string& w : words) {
    const bool proper = !w.empty() && w.front() >= 'A' && w.front() <= 'Z';
    if (w == "@" || proper || phrase_facts) {
      out.push_back("@");
      continue;
    }
    out.push_back(w);
    if (!semantics.contains<grammar::is0>() && !semantics.contains<grammar::eq0>()) continue;
    vocab();
    for (const std::string& a : vocabulary)
      if (a != w && grammar::is_a(semantics, a, w)) out.push_back(a);
  }
  return out;
}

}  // namespace

CandidateSearch::CandidateSearch(ClauseStore& store, GoalKey key, bool indexing)
    : store_(store), key_(std::move(key)), indexing_(indexing) {
  ++store_.searches_;
  if (!indexing_) {
    Segment s;
    s.kind = Segment::Kind::chains;
    segments_.push_back(std::move(s));
    return;
  }
  subjects_ = widen(store_.semantics(), key_.subjs);
  objects_ = widen(store_.semantics(), key_.objs);
  const auto fields = [&](const std::vector<std::string>& words, std::vector<Key>& out, bool& any) {
    any = words.empty();
    for (const std::string& w : words) {
      if (w == "@") any = true;
      if (Key k = store_.symbols_.find(word_field(w))) out.push_back(k);
    }
  };
  fields(subjects_, subject_words_, any_subject_);
  fields(objects_, object_words_, any_object_);
  at_word_ = store_.symbols_.intern(word_field("@"));
  const auto list = [&](int tree, const std::string& word, bool from_preds) {
    Segment s;
    s.list = store_.word_list(tree, word_field(word));
    s.from_preds = from_preds;
    segments_.push_back(std::move(s));
  };
  const auto every_subject = [&] {
    Segment s;
    s.kind = Segment::Kind::all_subjects;
    segments_.push_back(std::move(s));
  };
  const auto subject_candidates = [&] {
    if (subjects_.empty()) return every_subject();
    for (const std::string& n : subjects_) {
      if (n == "@") {
        every_subject();
      } else {
        list(1, n, false);
        list(1, "@", false);
      }
    }
  };
  if (key_.preds.empty()) subject_candidates();
  for (const std::string& p : key_.preds) {
    if (p == "@") {
      subject_candidates();
      continue;
    }
    // A verb matches only a verb of its own base (is-a joins nouns), so a
    // predicate word is looked for under itself and under "@" only.
    list(0, p, true);
    list(0, "@", true);
  }
}

CandidateSearch::~CandidateSearch() {
  --store_.searches_;
  store_.sweep();
}

bool CandidateSearch::passes(const Segment& s, const Record& r) const {
  if (r.kind != Record::Kind::clause) return false;
  if (indexing_) {
    const auto confirm = [&](bool any, const std::vector<Key>& words) {
      if (any || r.has_word(at_word_)) return true;
      for (Key w : words)
        if (r.has_word(w)) return true;
      return false;
    };
    if (s.from_preds && !confirm(any_subject_, subject_words_)) return false;
    if (!confirm(any_object_, object_words_)) return false;
  }
  for (const Requirement& q : key_.reqs)
    if (!q.holds(r)) return false;
  return true;
}

void CandidateSearch::choose_index(Segment& s, PostingList& l) {
  s.indexed = true;
  if (key_.reqs.empty() || l.entries.size() < 32) return;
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
  for (const Requirement& q : key_.reqs) {
    std::size_t n = q.whole_head ? l.by_key->open.size() : 0;
    for (Key k : q.keys)
      if (auto it = l.by_key->positions.find(k); it != l.by_key->positions.end()) n += it->second.size();
    if (n < best_count) {
      best = &q;
      best_count = n;
    }
  }
  if (!best) return;
  s.through.clear();
  // Every key gets its list now, so that records appended later are found.
  for (Key k : best->keys) s.through.push_back({&l.by_key->positions[k], 0});
  if (best->whole_head) s.through.push_back({&l.by_key->open, 0});
}

std::uint32_t CandidateSearch::next_position(Segment& s, PostingList& l) {
  if (!s.indexed) choose_index(s, l);
  if (s.through.empty()) return s.at;
  std::uint32_t best = static_cast<std::uint32_t>(l.entries.size());
  for (auto& [positions, cursor] : s.through) {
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
      auto& words = store_.words_[1];
      while (true) {
        auto it = s.field_started ? words.find(s.field) : words.begin();
        if (!s.field_started) {
          if (it == words.end()) return nullptr;
          s.field = it->first;
          s.field_started = true;
          s.at = 0;
          s.started = false;
          s.indexed = false;
          s.through.clear();
        }
        if (it != words.end())
          if (const Record* r = next_entry(s, it->second, true)) return r;
        // On to the next word of the tree, as it stands now.
        auto next = words.upper_bound(s.field);
        if (next == words.end()) return nullptr;
        s.field = next->first;
        s.at = 0;
        s.started = false;
        s.indexed = false;
        s.through.clear();
      }
    }
    case Segment::Kind::chains: {
      auto& chains = store_.chains_;
      while (s.chain < chains.size()) {
        ClauseStore::Chain& c = chains[s.chain];
        if (!c.erased && c.name != store_.excluded())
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
