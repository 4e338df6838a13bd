// Adding, rewriting and deleting records, and the old values.
#include "record_db/record_db.h"

namespace velmor::record_db {

std::optional<Ref> RecordStore::add_rec() {
  if (!chk_double()) return std::nullopt;
  std::optional<Ref> ref;
  bib().atomically([&] {
    const Term rec = get_rec();
    ref = bib().chain_append("general", rec);
    add_dics(rec, *ref);
  });
  return ref;
}

void RecordStore::update_oldvals() {
  for (const Field& f : current.values) old_values.put(f.name, f.value);
}

void RecordStore::update_rec(Ref ref) {
  bib().atomically([&] {
    const Term rec = get_rec();
    bib().term_replace(ref, rec);
    add_dics(rec, ref);
  });
}

void RecordStore::delete_rec(Ref ref) {
  bib().atomically([&] {
    remove_marks(ref);
    bib().term_delete(ref);
  });
}

}  // namespace velmor::record_db
