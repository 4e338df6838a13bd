// Storing in the knowledge base: clauses and chain steps with their keys,
// replacing a clause, and adding and removing the keys of a whole chain.
#include "knowledge_base/kb_store.h"

#include "knowledge_base/kb_store_impl.h"
#include "platform_layer/extdb/term_codec.h"
#include "term_conversion/conversion.h"
#include "term_conversion/stored_term.h"

namespace velmor::kb {

using facts::Term;
using namespace detail;

namespace {

Term clause_term(const sterm& head, const sterm& body) {
  return Term::compound("c", facts::terms(conv::stored_form(head), conv::stored_form(body)));
}

// The encoding of clause_term(head, body) in `bytes`, written straight from
// the terms. Takes the long way when that fails, so that the stored form
// raises what it always raised; nothing is stored then.
void write_clause(const sterm& head, const sterm& body, std::string& bytes) {
  bytes.clear();
  extdb::TermWriter w(bytes);
  w.compound("c", 2);
  if (conv::write_stored_form(head, w, 1) && conv::write_stored_form(body, w, 1)) return;
  bytes.clear();
  extdb::encode_term(clause_term(head, body), bytes);
}

}  // namespace

Ref KnowledgeBase::insert_kb(int index_mode, std::string_view chain, const sterm& head,
                             const sterm& body) {
  return insert_clause(index_mode, chain, nullptr, head, body);
}

Ref KnowledgeBase::insert_kb(int index_mode, std::string_view chain, const sent& sentence, const sterm& head,
                             const sterm& body) {
  return insert_clause(index_mode, chain, &sentence, head, body);
}

Ref KnowledgeBase::insert_clause(int index_mode, std::string_view chain, const sent* sentence,
                                 const sterm& head, const sterm& body) {
  ++generation_;
  check_chain_name(chain);
  extdb::Database& d = db();
  const core::UserBreak::Off hold(user_break_);
  write_clause(head, body, clause_bytes_);
  Ref ref;
  change([&] {
    // Compiled from its bytes, as when the file is opened: the memory holds
    // what the file gives back.
    ref = d.chain_append_written(chain, clause_bytes_);
    RecordPtr compiled = store_.compile(clause_bytes_);
    compiled->ref = ref;
    // A head that is no sentence gets no key at all.
    std::optional<sent> read;
    if (!sentence) read = conv::sent_list(head);
    const sent* keyed = sentence ? sentence : read ? &*read : nullptr;
    const std::size_t first = change_keys_.size();
    if (keyed) {
      if (index_mode == 1) write_word_keys(*keyed, ref);
      add_chain_key(ref, chain);
    }
    note_stored(std::move(compiled), chain, first, change_keys_.size());
  });
  return ref;
}

void KnowledgeBase::note_stored(RecordPtr r, std::string_view chain, std::size_t first, std::size_t last) {
  // One memory change for the record and its word keys.
  note([this, r = std::move(r), chain = std::string(chain), first, last] {
    store_.add(r, chain);
    enter_word_keys(*r, first, last);
  });
}

Ref KnowledgeBase::insert_kb1(int index_mode, std::string_view chain, const sent& sentence) {
  ++generation_;
  check_chain_name(chain);
  extdb::Database& d = db();
  const core::UserBreak::Off hold(user_break_);
  const Term term = Term::compound("s", {grammar::to_facts(sentence)});
  RecordPtr compiled = store_.compile_step(sentence);
  Ref ref;
  change([&] {
    ref = d.chain_append(chain, term);
    compiled->ref = ref;
    const std::size_t first = change_keys_.size();
    if (index_mode == 1) write_word_keys(sentence, ref);
    add_chain_key(ref, chain);
    note_stored(compiled, chain, first, change_keys_.size());
  });
  return ref;
}

bool KnowledgeBase::replace_kb(Ref ref, const sterm& head, const sterm& body) {
  ++generation_;
  extdb::Database& d = db();
  const core::UserBreak::Off hold(user_break_);
  bool done = false;
  const Term term = clause_term(head, body);
  RecordPtr compiled = store_.compile(extdb::encode_term(term));
  change([&] {
    std::optional<Term> old;
    try {
      old = d.term(ref);
    } catch (const extdb::RefError&) {
      return;
    }
    if (!old->is_compound("c", 2) || !ref_chain(ref)) return;
    bool indexed = false;
    if (auto x = record_sentence(*old)) {
      indexed = has_word_keys(*x, ref);
      remove_word_keys(*x, ref);
    }
    d.term_replace(ref, term);
    note([this, ref, compiled] { store_.replace(ref, compiled); });
    if (auto x = conv::sent_list(head); x && indexed) add_word_keys(*x, ref);
    done = true;
  });
  return done;
}

void KnowledgeBase::adj_ind_ins(int mode, std::string_view chain) {
  ++generation_;
  check_chain_name(chain);
  extdb::Database& d = db();
  change([&] {
    d.chain_terms(chain, [&](Ref ref, const Term& t) {
      if (!t.is_compound("c", 2)) return false;
      const auto x = record_sentence(t);
      if (!x) return false;
      if (mode > 0 && !has_word_keys(*x, ref)) add_word_keys(*x, ref);
      if (mode != 2) {
        extdb::Cursor c = d.new_cursor(tree(chains));
        if (!d.key_search(c, extdb::ref_to_text(ref))) add_chain_key(ref, chain);
      }
      return false;
    });
  });
}

bool KnowledgeBase::adj_ind_del(int mode, std::string_view chain) {
  ++generation_;
  check_chain_name(chain);
  db();
  const Searching searching(searching_);
  let_events_through();
  bool named = true;
  change([&] { remove_chain_keys(mode, chain, named); });
  return named;
}

void KnowledgeBase::remove_chain_keys(int mode, std::string_view chain, bool& named) {
  extdb::Database& d = db();
  // Every record's keys go, whatever its kind and the Indexing switch, so
  // that no key outlives its record.
  d.chain_terms(chain, [&](Ref ref, const Term& t) {
    if (auto x = record_sentence(t)) remove_word_keys(*x, ref);
    remove_chain_key(ref);
    return false;
  });
  if (mode != 1) return;
  const auto name = name_record(chain);
  if (!name) {
    named = false;
    return;
  }
  if (const auto known = names_.find(chain); known != names_.end()) names_.erase(known);
  d.key_delete(tree(chainn), chain, *name);
  d.term_delete(*name);
}

}  // namespace velmor::kb
