// The keys of one stored term in the knowledge base: its word keys with
// their duplicate numbers and refs records, its chain key and its chain's
// name record, added and removed; and deleting one stored term with its
// keys.
#include "knowledge_base/kb_store.h"

#include "knowledge_base/kb_store_impl.h"
#include "platform_layer/extdb/term_codec.h"
#include "platform_layer/core/runtime_error.h"
#include "term_conversion/conversion.h"
#include "term_conversion/stored_term.h"

namespace velmor::kb {

using facts::Term;
using namespace detail;

namespace {

constexpr std::uint32_t kMaxDuplicate = 2147483647;

}  // namespace

std::optional<sent> detail::record_sentence(const Term& t) {
  if (t.is_compound("c", 2)) {
    if (auto head = conv::from_stored_form(t.args()[0])) return conv::sent_list(*head);
    return std::nullopt;
  }
  if (t.is_compound("s", 1)) return grammar::from_facts<sent>(t.args()[0]);
  return std::nullopt;
}

void KnowledgeBase::check_chain_name(std::string_view chain) {
  if (!chain.empty() && chain.front() == kInternal)
    throw core::RuntimeError(kChainNameCode, "A chain name cannot begin with a control character.");
  if (chain.size() > kMaxChainName)
    throw core::RuntimeError(kChainNameCode, "A chain name is longer than " +
                                                 std::to_string(kMaxChainName) + " characters.");
}

void KnowledgeBase::add_role_keys(extdb::Database& d, Tree t, Role role, const std::vector<std::string>& words,
                                  Ref ref, std::string_view ref_text) {
  for (const std::string& w : words) {
    // The highest number of the word, as the memory holds the tree, with
    // the keys of this change: the record's own, then the earlier ones'.
    set_word_field(key_bytes_, w);
    // Interned once here: the numbers of this change and the memory's
    // lists find the field by its address.
    const Field field = store_.symbols().intern(key_bytes_);
    std::optional<std::uint32_t> taken;
    for (std::size_t k = change_keys_.size(); !taken && k > mapped_keys_; --k) {
      const AddedWordKey& a = change_keys_[k - 1];
      if (a.tree == t && a.field == field) taken = a.number;
    }
    if (!taken && !pending_numbers_.empty()) {
      if (const auto at = pending_numbers_.find({t, field}); at != pending_numbers_.end()) taken = at->second;
    }
    const std::uint32_t n =
        taken ? *taken
              : store_.highest_number(t, field, [&](Ref r) { return pending_gone_.count(r.value()) > 0; });
    if (n == kMaxDuplicate) {
      index_overflow = true;
      out_.write("\nIndexing error. Max number of duplicate keys (2147483647) is reached.");
      if (on_index_overflow) on_index_overflow();
      continue;
    }
    set_key_number(key_bytes_, n + 1);
    d.key_insert_new(tree(t), key_bytes_, ref);
    change_keys_.push_back(AddedWordKey{t, field, n + 1});
    // dn(Number, Role), written as its encoding without the term.
    dn_bytes_.clear();
    {
      extdb::TermWriter w(dn_bytes_);
      w.compound("dn", 2);
      w.integer(n + 1);
      w.integer(static_cast<int>(role));
    }
    // Written whole just now, of a fixed shape: stored without being read
    // through again.
    const Ref dn = d.chain_append_written(kDnChain, dn_bytes_);
    set_key_ref(key_bytes_, ref_text);
    d.key_insert_new(tree(refs), key_bytes_, dn);
  }
}

void KnowledgeBase::write_word_keys(const sent& x, Ref ref) {
  extdb::Database& d = db();
  // The keys of the records before this one are looked up in the map from
  // now on; a change of one record's keys makes none.
  for (; mapped_keys_ < change_keys_.size(); ++mapped_keys_) {
    const AddedWordKey& a = change_keys_[mapped_keys_];
    pending_numbers_[{a.tree, a.field}] = a.number;
  }
  const std::string ref_text = extdb::ref_to_text(ref);
  add_role_keys(d, preds, Role::pred, pred_words(x), ref, ref_text);
  add_role_keys(d, subjs, Role::subj, subj_words(x), ref, ref_text);
  add_role_keys(d, objs, Role::obj, obj_words(x), ref, ref_text);
}

void KnowledgeBase::add_word_keys(const sent& x, Ref ref) {
  const std::size_t first = change_keys_.size();
  write_word_keys(x, ref);
  const std::size_t last = change_keys_.size();
  if (first == last) return;
  // One memory change for the record's keys, in the order they were given.
  note([this, ref, first, last] {
    if (Record* r = store_.find(ref)) enter_word_keys(*r, first, last);
  });
}

void KnowledgeBase::enter_word_keys(Record& r, std::size_t first, std::size_t last) {
  r.in_lists.reserve(r.in_lists.size() + (last - first));
  r.words.reserve(r.words.size() + (last - first));
  for (std::size_t k = first; k < last; ++k) {
    const AddedWordKey& a = change_keys_[k];
    store_.add_word_entry(a.tree, a.field, a.number, &r);
    store_.add_refs_word(r, a.field);
  }
}

void KnowledgeBase::remove_word_keys(const sent& x, Ref ref) {
  extdb::Database& d = db();
  pending_gone_.insert(ref.value());
  note([this, ref] {
    if (Record* r = store_.find(ref)) store_.remove_word_entries(*r);
  });
  const auto role_words = [&](Role role) {
    return role == Role::pred ? pred_words(x) : role == Role::subj ? subj_words(x) : obj_words(x);
  };
  for (Role role : {Role::pred, Role::subj, Role::obj}) {
    const Tree t = role == Role::pred ? preds : role == Role::subj ? subjs : objs;
    for (const std::string& w : role_words(role)) {
      // The refs entries of (word, term) name their role and number in
      // their dn record; take the first of this role.
      const std::string rk = refs_key(w, ref);
      extdb::Cursor c = d.new_cursor(tree(refs));
      if (!d.key_search(c, rk)) continue;
      for (auto at = d.key_current(c); at && at->key == rk;
           at = d.key_next(c) ? d.key_current(c) : std::nullopt) {
        const Term dn = d.term(at->ref);
        if (!dn.is_compound("dn", 2) || dn.args()[1].as_int() != static_cast<int>(role)) continue;
        const auto n = static_cast<std::uint32_t>(dn.args()[0].as_int());
        d.key_delete(tree(t), word_key(w, n), ref);
        d.key_delete(tree(refs), rk, at->ref);
        d.term_delete(at->ref);
        break;
      }
    }
  }
}

std::optional<Ref> KnowledgeBase::name_record(std::string_view chain) {
  if (const auto known = names_.find(chain); known != names_.end()) return known->second;
  extdb::Cursor c = db().new_cursor(tree(chainn));
  const std::optional<Ref> name = db().key_search(c, chain);
  // Kept once the change that read it took, as the record may be one this
  // very change made.
  if (name) note([this, chain = std::string(chain), name] { names_.emplace(chain, *name); });
  return name;
}

void KnowledgeBase::add_chain_key(Ref ref, std::string_view chain) {
  extdb::Database& d = db();
  std::optional<Ref> name = name_record(chain);
  if (!name) {
    name = d.chain_append(kChainsChain, Term::str(std::string(chain)));
    d.key_insert(tree(chainn), chain, *name);
    note([this, chain = std::string(chain), name] { names_.emplace(chain, *name); });
  }
  d.key_insert_new(tree(chains), extdb::ref_to_text(ref), *name);
}

bool KnowledgeBase::remove_chain_key(Ref ref) {
  extdb::Database& d = db();
  extdb::Cursor c = d.new_cursor(tree(chains));
  const std::string key = extdb::ref_to_text(ref);
  const auto name = d.key_search(c, key);
  if (!name) return false;
  d.key_delete(tree(chains), key, *name);
  return true;
}

void KnowledgeBase::delete_term(Ref ref) {
  extdb::Database& d = db();
  if (auto x = record_sentence(d.term(ref))) remove_word_keys(*x, ref);
  remove_chain_key(ref);
  d.term_delete(ref);
  note([this, ref] { store_.erase(ref); });
}

bool KnowledgeBase::has_word_keys(const sent& x, Ref ref) {
  for (const auto& words : {pred_words(x), subj_words(x), obj_words(x)}) {
    if (words.empty()) continue;
    extdb::Cursor c = db().new_cursor(tree(refs));
    return db().key_search(c, refs_key(words.front(), ref)).has_value();
  }
  return false;
}

}  // namespace velmor::kb
