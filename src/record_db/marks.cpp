// Marks: the tree "selection" (which records are marked), the tree
// "sorting" (in which order) and chain "ordnums" (the numbers of single
// marks).
#include <cstdio>

#include "platform_layer/core/numbers.h"
#include "record_db/record_db.h"

namespace velmor::record_db {

using facts::TermKind;

std::string RecordStore::sort_key(std::int64_t n) {
  // The number right-aligned in ten places ("%10lld"), made by hand for the
  // many keys of a marking run.
  if (n < 0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%10lld", static_cast<long long>(n));
    return buf;
  }
  char digits[20];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  std::string key(len < 10 ? static_cast<std::size_t>(10 - len) : 0, ' ');
  while (len > 0) key += digits[--len];
  return key;
}

std::int64_t RecordStore::get_sort_num() {
  auto s = get_bt_sel("bib", "sorting");
  if (!s) return 1;
  extdb::Database& db = bib();
  extdb::Cursor c = db.new_cursor(*s);
  if (!db.key_last(c)) return 1;
  const std::string key = db.key_current(c)->key;
  std::string_view k = key;
  while (!k.empty() && k.front() == ' ') k.remove_prefix(1);
  return core::parse_int(k).value_or(1);
}

void RecordStore::clear_sel() {
  extdb::Database& db = bib();
  db.atomically([&] {
    for (const char* name : {"selection", "sorting"}) {
      const bool registered = get_bt_sel("bib", name).has_value();
      if (!registered && std::string_view(name) == "selection") continue;
      db.delete_tree(name);
      put_bt_sel("bib", name, db.create_tree(name, 10, 4, true));
    }
    // Nothing refers to the single marks' numbers any more.
    db.delete_chain("ordnums");
  });
}

void RecordStore::clear_selection() {
  OpenDb open(*this);
  clear_sel();
}

void RecordStore::set_selection() {
  OpenDb open(*this);
  clear_sel();
  extdb::Database& db = bib();
  db.atomically([&] {
    const extdb::TreeHandle s = *get_bt_sel("bib", "sorting");
    std::int64_t n = get_sort_num();
    db.chain_terms("general", [&](Ref r, const Term&) {
      add_str_todic("selection", extdb::ref_to_text(r), false, r);
      db.key_insert(s, sort_key(++n), r);
      return false;
    });
  });
}

void RecordStore::mark_current() {
  auto s = get_bt_sel("bib", "sorting");
  if (!s) return beep();
  current.mark = "1";
  auto cur = env_.main.first<st::current_ref>();
  if (!cur) return beep();
  const Ref r(cur->ref);
  extdb::Database& db = bib();
  db.atomically([&] {
    const std::int64_t n = get_sort_num() + 1;
    const Ref o = db.chain_append("ordnums", Term::integer(n));
    db.key_insert(*s, sort_key(n), r);
    db.key_insert(ensure_tree("selection"), extdb::ref_to_text(r), o);
  });
}

// Removes every mark of the record at `r`: its "selection" keys, its
// "sorting" keys and the "ordnums" term of a single mark. A mark made by
// Mark all or a marking search names the placeholder, which is never
// followed: its "sorting" keys are found by their record.
void RecordStore::remove_marks(Ref r) {
  auto sel = get_bt_sel("bib", "selection");
  auto sort = get_bt_sel("bib", "sorting");
  extdb::Database& db = bib();
  const std::string t = extdb::ref_to_text(r);
  std::vector<Ref> data;
  if (sel) {
    extdb::Cursor c = db.new_cursor(*sel);
    if (db.key_search(c, t)) {
      do {
        auto e = db.key_current(c);
        if (!e || e->key != t) break;
        data.push_back(e->ref);
      } while (db.key_next(c));
    }
  }
  if (data.empty()) return;
  db.atomically([&] {
    for (Ref o : data) {
      db.key_delete(*sel, t, o);
      if (o == kPlaceholder) continue;
      try {
        if (db.term(o).is(TermKind::Int)) db.term_delete(o);
      } catch (const extdb::RefError&) {
      }
    }
    if (!sort) return;
    std::vector<std::string> keys;
    extdb::Cursor c = db.new_cursor(*sort);
    for (bool ok = db.key_first(c); ok; ok = db.key_next(c)) {
      auto e = db.key_current(c);
      if (e->ref == r) keys.push_back(e->key);
    }
    for (const std::string& k : keys) db.key_delete(*sort, k, r);
  });
}

void RecordStore::unmark_current() {
  if (!get_bt_sel("bib", "sorting")) return beep();
  current.mark = "0";
  auto cur = env_.main.first<st::current_ref>();
  if (!cur) return beep();
  auto sel = get_bt_sel("bib", "selection");
  if (!sel || !bib().key_search(*sel, extdb::ref_to_text(Ref(cur->ref)))) return mark_current();
  remove_marks(Ref(cur->ref));
}

}  // namespace velmor::record_db
