// Field dictionaries: the tree "type" and one tree per dictionary field,
// with record lists in chain "refnums" under db_format(3).
#include "program_state/text_utils.h"
#include "platform_layer/core/text_case.h"
#include "record_db/record_db.h"
#include "record_db/record_terms.h"

namespace velmor::record_db {

using facts::TermKind;

namespace {

// Used both when a tree is created and when dic_key cuts a key, so that the keys entered keep to
// the length the tree was made for.
constexpr std::uint32_t kKeyLength = 200;

// The caller must have checked that the term is an Int. The number is narrowed to 32 bits.
Ref ref_of(const Term& t) { return Ref(static_cast<std::uint32_t>(t.as_int())); }

}  // namespace

// Rules for lower case are asked first and win if a tree has both kinds. With dic_case holding
// "upper" and "author", the key "Knuth" of tree "author" becomes "KNUTH"; a tree without a rule
// keeps the key as written.
std::string RecordStore::conv_dic_case(std::string_view tree, std::string_view key) const {
  // dic_case names a case ("lower" or "low", "upper" or "up") and a tree, in
  // either order of its arguments.
  auto has = [&](std::initializer_list<std::string_view> cases) {
    return env_.cfg.contains<st::dic_case>([&](const st::dic_case& d) {
      for (std::string_view c : cases)
        if ((d.field == c && d.case_name == tree) || (d.case_name == c && d.field == tree)) return true;
      return false;
    });
  };
  if (has({"lower", "low"})) return core::to_lower(key);
  if (has({"upper", "up"})) return core::to_upper(key);
  return std::string(key);
}

// The handle of an open tree is kept as a bt_sel fact, so the search by name runs only on first
// use. A tree that does not exist yet is created.
extdb::TreeHandle RecordStore::ensure_tree(std::string_view tree) {
  if (auto h = get_bt_sel("bib", tree)) return *h;
  extdb::Database& db = bib();
  bool exists = false;
  // The assignment is also the result: true at the match ends the walk and leaves exists set.
  db.tree_names([&](const std::string& n) { return exists = n == tree; });
  const extdb::TreeHandle h = exists ? db.open_tree(tree) : db.create_tree(tree, kKeyLength, 4, true);
  put_bt_sel("bib", tree, h);
  return h;
}

// Entering and looking up must both go through here; a key cut or cased in another way would not
// be found.
std::string RecordStore::dic_key(std::string_view tree, std::string_view key) const {
  return conv_dic_case(tree, state::cut_lin(kKeyLength, key));
}

bool RecordStore::keeps_record_lists() const {
  return env_.cfg.contains<st::db_format>([](const st::db_format& f) { return f.format == 3; });
}

// Remembers the last key found, in held_, as it was asked and before any case change. A miss is
// not remembered and is searched anew. Unlike add_str_todic this does not create a missing tree,
// it answers false.
bool RecordStore::dic_holds(std::string_view tree, std::string_view key) {
  // Every record added asks for its type: a key found present stays so
  // while no key of the database changes and the trees open and the case
  // rules are the same.
  extdb::Database& db = bib();
  // A function and not a value, since the counts are needed afresh both before and after the
  // search.
  const auto counts = [&] {
    return HeldKey::Counts{db.keys_version(), env_.main.changes<st::bt_sel>(), env_.cfg.changes<st::dic_case>()};
  };
  if (held_.tree == tree && held_.key == key && held_.counts == counts()) return true;
  const std::optional<extdb::TreeHandle> h = get_bt_sel("bib", tree);
  if (!h || !db.key_search(*h, dic_key(tree, key))) return false;
  // Counted after the search, which may have opened the tree.
  held_ = {std::string(tree), std::string(key), counts()};
  return true;
}

// Without record lists a key just points to kPlaceholder. With them it points to a head term
// rf2(first record, last node) in chain "refnums", followed by one rf1(record) per further record.
// Record 7 under a new key makes head h = rf2(7, h); record 9 adds node n = rf1(9) behind h and
// turns the head into rf2(7, n).
void RecordStore::add_str_todic(std::string_view tree, std::string_view key, bool refs, Ref ref) {
  extdb::Database& db = bib();
  const std::optional<extdb::TreeHandle> h = ensure_tree(tree);
  const std::string k = dic_key(tree, key);
  const bool lists = refs && keeps_record_lists();
  if (!lists) {
    if (!db.key_search(*h, k)) db.key_insert(*h, k, kPlaceholder);
    return;
  }
  if (auto head = db.key_search(*h, k); head && *head != kPlaceholder) {
    const Term t = db.term(*head);
    if (t.is_compound("rf2", 2) && t.args()[0].is(TermKind::Int) && t.args()[1].is(TermKind::Int)) {
      // The head names the last node, so the new one is appended without walking the list.
      const Ref node = db.chain_insert_after("refnums", ref_of(t.args()[1]), Term::compound("rf1", {Term::integer(ref.value())}));
      // The head must move on to the new node; otherwise the next record would be inserted before
      // this one.
      db.term_replace(*head, Term::compound("rf2", {t.args()[0], Term::integer(node.value())}));
      return;
    }
  }
  // The head has to name itself as last node, but its ref is known only after the append. The
  // record number fills the second place until term_replace puts the ref there.
  const Ref head = db.chain_append("refnums", Term::compound("rf2", {Term::integer(ref.value()), Term::integer(ref.value())}));
  db.key_insert(*h, k, head);
  db.term_replace(head, Term::compound("rf2", {Term::integer(ref.value()), Term::integer(head.value())}));
}

void RecordStore::add_type_dic(std::string_view type, Ref ref) { add_str_todic("type", type, true, ref); }

// Expects r(type, objects, ...) where the first object is the list of properties; any other shape
// gives false. The type is entered first and does not depend on has_dic.
bool RecordStore::add_dics(const Term& rec, Ref ref) {
  if (!rec.is_compound("r", 3) || !rec.args()[0].is(TermKind::Str)) return false;
  add_type_dic(rec.args()[0].text(), ref);
  const Term& objs = rec.args()[1];
  if (!objs.is(TermKind::List) || objs.items().empty() || !objs.items()[0].is(TermKind::List)) return false;
  if (!env_.cfg.contains<st::has_dic>()) return true;  // no field has a dictionary
  for (const Term& p : objs.items()[0].items()) {
    auto prop = read_pr(p);
    if (!prop) continue;
    // has_dic facts and trees are matched by the lower-cased name, so "Author" and "AUTHOR" share
    // the tree "author".
    const std::string field = core::to_lower(prop->name);
    if (!env_.cfg.contains<st::has_dic>([&](const st::has_dic& d) { return d.field == field; })) continue;
    const Term& v = prop->value;
    if (prop->type == "string" && v.is_compound("s", 1) && v.args()[0].is(TermKind::Str)) {
      add_str_todic(field, v.args()[0].text(), true, ref);
    } else if (prop->type == "list" && v.is_compound("sl", 1) && v.args()[0].is(TermKind::List)) {
      // Each string of a list value becomes a key of its own, so one record can stand under
      // several keys of a field.
      for (const Term& item : v.args()[0].items())
        if (item.is(TermKind::Str)) add_str_todic(field, item.text(), true, ref);
    }
  }
  return true;
}

void RecordStore::gen_dics() {
  extdb::Database& db = bib();
  db.atomically([&] {
    // The names are collected first because the loop below removes the very facts this walk reads.
    std::vector<std::string> names;
    env_.main.for_each<st::bt_sel>([&](const st::bt_sel& b) {
      if (b.db.text == "bib" && b.tree != "selection" && b.tree != "sorting" && b.tree != "objects" &&
          b.tree != "codes")
        names.push_back(b.tree);
      return false;
    });
    for (const std::string& n : names) {
      db.delete_tree(n);  // closes the open handle
      // Without this, ensure_tree would find the fact and return the handle of the deleted tree.
      env_.main.remove_all<st::bt_sel>([&](const st::bt_sel& b) { return b.db.text == "bib" && b.tree == n; });
    }
    db.delete_tree("type");
    put_bt_sel("bib", "type", db.create_tree("type", kKeyLength, 4, true));
    // Enters every record anew; ensure_tree creates the field trees again as their first keys
    // arrive.
    db.chain_terms("general", [&](Ref r, const Term& t) {
      add_dics(t, r);
      return false;
    });
  });
}

}  // namespace velmor::record_db
