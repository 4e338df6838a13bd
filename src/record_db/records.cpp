// Adding, rewriting and deleting records, and the old values.
#include "record_db/record_db.h"

#include "platform_layer/extdb/term_codec.h"

namespace velmor::record_db {

std::optional<Ref> RecordStore::add_rec() {
  if (!chk_double()) return std::nullopt;
  // A layout-1 record whose one key, its type's, the tree "type" holds
  // already is stored by its append alone, which is whole or not at all by
  // itself; its key is looked up before instead of after.
  if (!second_layout() && !env_.cfg.contains<st::has_dic>() && !keeps_record_lists()) {
    encode_rec(new_rec_);  // writes nothing in layout 1
    if (dic_holds("type", current.get_type())) return bib().chain_append_written("general", new_rec_);
  }
  std::optional<Ref> ref;
  bib().atomically([&] {
    encode_rec(new_rec_);
    ref = bib().chain_append_written("general", new_rec_);
    // The record's dictionary keys (add_dics): where no field has a
    // dictionary, only the type of a layout-1 record, read where it lies.
    if (env_.cfg.contains<st::has_dic>()) {
      add_dics(extdb::decode_term(new_rec_), *ref);
    } else if (extdb::TermReader r(new_rec_); r.compound_of("r", 3)) {
      std::string_view type;
      if (r.str(type)) add_type_dic(type, *ref);
    }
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
