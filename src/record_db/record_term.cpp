// The stored record term in its two layouts (r and r2), its property lists,
// the shared field-name lists of chain "templates", and loading a stored
// record into the current record.
#include <algorithm>

#include "program_state/boxes.h"
#include "program_state/folders.h"
#include "program_state/record_names.h"
#include "program_state/text_utils.h"
#include "platform_layer/core/text_case.h"
#include "platform_layer/extdb/term_codec.h"
#include "record_db/record_db.h"
#include "record_db/record_terms.h"

namespace velmor::record_db {

using facts::TermKind;

// Turns the current record into its stored term and back, and does the same for the search and
// form templates. Writing goes through encode_rec, which asks prop_type_at for the field types
// and, in the second layout, find_tml for a shared list of names. Reading goes from the file's
// bytes to a RecordView whose strings are not copied, and from there through load into `current`;
// bytes of another form are decoded to a term first. Name lists are kept in tml_cache_ by
// reference, field types in prop_types_ by name. The database has to be open for whatever follows
// a reference.
const std::string& RecordStore::get_prop_type(std::string_view field) const { return prop_type_entry(field).second; }

const RecordStore::PropType& RecordStore::prop_type_entry(std::string_view field) const {
  // Every field of every record stored asks: the answers are kept while the
  // settings' prop_type facts are unchanged.
  if (prop_types_at_ != env_.cfg.changes<st::prop_type>() || prop_types_.size() > 256) {
    // prop_type_places_ points at entries of prop_types_, so the two are cleared together. A type
    // returned by reference holds until the next such clearing.
    prop_types_.clear();
    prop_type_places_.clear();
    prop_types_at_ = env_.cfg.changes<st::prop_type>();
  }
  // The key is the name as spelled: "Title" and "title" get an entry each, with the same type.
  if (auto known = prop_types_.find(field); known != prop_types_.end()) return *known;
  // Most names are lower-case already: they are compared as they are.
  const bool lower_case = std::none_of(field.begin(), field.end(), [](char c) {
    // Bytes from 0x80 up may belong to upper-case letters outside ASCII, so names with them take
    // the way through to_lower.
    return (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
  });
  const std::string lowered = lower_case ? std::string() : core::to_lower(field);
  const std::string_view name = lower_case ? field : std::string_view(lowered);
  // The fact's own field name is compared as it stands, so it has to be lower-case to match. A
  // field without a fact is a "string".
  auto p = env_.cfg.first<st::prop_type>([&](const st::prop_type& f) { return f.field == name; });
  return *prop_types_.emplace(std::string(field), p ? p->type : "string").first;
}

const std::string& RecordStore::prop_type_at(std::size_t place, std::string_view field) const {
  // The fields of one record after another mostly come in the same order:
  // the answer given for the field at this place is tried first.
  if (place < prop_type_places_.size() && prop_types_at_ == env_.cfg.changes<st::prop_type>())
    if (const PropType* known = prop_type_places_[place]; known && known->first == field) return known->second;
  const PropType& entry = prop_type_entry(field);
  // New places are filled with nullptr, which the test above skips. Asking for place 3 of an empty
  // list makes four places, of which the last is then set.
  if (place >= prop_type_places_.size()) prop_type_places_.resize(place + 1, nullptr);
  prop_type_places_[place] = &entry;
  return entry.second;
}

namespace {

// A field's value as state::str_val makes it, s(Text), or sl([Item, ...])
// of the list's items for a list field, written in place.
void write_value(extdb::TermWriter& w, std::string_view type, std::string_view text, std::string_view sep) {
  if (type == "list") {
    // Split before anything is written, because the list's length goes in front of its items.
    const std::vector<std::string> items = state::str_strlist(text, sep);
    w.compound("sl", 1);
    w.list(items.size());
    for (const std::string& item : items) w.str(item);
    return;
  }
  w.compound("s", 1);
  w.str(text);
}

}  // namespace

bool RecordStore::second_layout() const {
  // The setting decides how records are written; reading goes by the functor, so both layouts can
  // stand in one database.
  return env_.cfg.contains<st::db_format>([](const st::db_format& f) { return f.format == 2; });
}

// In the second layout this can itself write to the database, as find_tml appends a list of names
// not seen before; get_rec and other callers need it open.
void RecordStore::encode_rec(std::string& out) {
  const std::string sep = state::get_listsep(env_.main, env_.cfg);
  const bool layout2 = second_layout();
  out.clear();
  extdb::TermWriter w(out);
  const std::string_view type = current.type ? std::string_view(*current.type) : std::string_view();
  if (layout2) {
    // r2(Type, obrf(NamesRef, [Value, ...]), Obj), the names and types in
    // the shared list.
    NameList names;
    names.reserve(current.values.size());
    // names.size() is the place of the field about to be added, the same number the other layout
    // passes as i.
    for (const Field& f : current.values) names.emplace_back(f.name, prop_type_at(names.size(), f.name));
    const Ref names_ref = find_tml(names);
    w.compound("r2", 3);
    w.str(type);
    w.compound("obrf", 2);
    w.integer(names_ref.value());
    w.list(current.values.size());
    for (std::size_t i = 0; i < current.values.size(); ++i) write_value(w, names[i].second, current.values[i].value, sep);
  } else {
    // r(Type, [[pr(Name, Value, PropType), ...]], Obj).
    w.compound("r", 3);
    w.str(type);
    // The properties stand in a list inside a list of one; the readers refuse an outer list of any
    // other length.
    w.list(1);
    w.list(current.values.size());
    for (std::size_t i = 0; i < current.values.size(); ++i) {
      const Field& f = current.values[i];
      const std::string& prop_type = prop_type_at(i, f.name);
      w.compound("pr", 3);
      w.str(f.name);
      write_value(w, prop_type, f.value, sep);
      w.str(prop_type);
    }
  }
  // An absent object is stored as empty text, so it comes back as "" and no longer as unset.
  w.str(current.obj ? std::string_view(*current.obj) : std::string_view());
}

Term RecordStore::get_rec() {
  std::string bytes;
  // Made from the encoded bytes, so that the term and the stored form cannot drift apart.
  encode_rec(bytes);
  return extdb::decode_term(bytes);
}

// The list returned belongs to tml_cache_ and is gone when open_db or close_db clears it. A
// malformed list throws before anything is cached.
const RecordStore::NameList& RecordStore::names_ref(Ref ref) {
  auto it = tml_cache_.find(ref.value());
  if (it != tml_cache_.end()) return it->second;
  NameList names;
  const Term t = bib().term(ref);
  if (!t.is(TermKind::List)) throw extdb::RefError("not a field-name list: " + extdb::ref_to_text(ref));
  for (const Term& n : t.items()) {
    if (!n.is_compound("prn", 2) || !n.args()[0].is(TermKind::Str) || !n.args()[1].is(TermKind::Str))
      throw extdb::RefError("not a field-name list: " + extdb::ref_to_text(ref));
    names.emplace_back(n.args()[0].text(), n.args()[1].text());
  }
  return tml_cache_[ref.value()] = std::move(names);
}

Ref RecordStore::find_tml(const NameList& names) {
  TermList items;
  for (const auto& [n, t] : names) items.push_back(Term::compound("prn", {Term::str(n), Term::str(t)}));
  Term list = Term::list(std::move(items));
  std::optional<Ref> found;
  bib().chain_terms("templates", [&](Ref r, const Term& t) {
    // The whole term is compared, names, types and order: Author before Year and Year before
    // Author are two lists.
    if (t != list) return false;
    found = r;
    return true;
  });
  if (found) return *found;
  const Ref r = bib().chain_append("templates", list);
  // Cached at once, so that reading back a record just written needs no look at the file.
  tml_cache_[r.value()] = names;
  return r;
}

// Checks the outer shape before taking anything and gives nullopt when it does not fit. A single
// bad property of the first layout costs that property, not the record.
std::optional<DecodedRecord> RecordStore::decode(const Term& rec) {
  if (!rec.is(TermKind::Compound) || rec.args().size() != 3) return std::nullopt;
  const Term& type = rec.args()[0];
  const Term& obj = rec.args()[2];
  if (!type.is(TermKind::Str) || !obj.is(TermKind::Str)) return std::nullopt;
  DecodedRecord d{type.text(), {}, obj.text()};
  if (rec.name() == "r") {
    const Term& objs = rec.args()[1];
    if (!objs.is(TermKind::List) || objs.items().size() != 1 || !objs.items()[0].is(TermKind::List))
      return std::nullopt;
    for (const Term& p : objs.items()[0].items()) {
      // A property of another form (prr) cannot be read back: it stays
      // without name and type, so it is skipped with a beep and matches
      // nothing.
      auto prop = read_pr(p);
      d.props.push_back(prop ? std::move(*prop) : Prop{});
    }
    return d;
  }
  if (rec.name() == "r2") {
    const Term& part = rec.args()[1];
    if (!part.is_compound("obrf", 2) || !part.args()[0].is(TermKind::Int) || !part.args()[1].is(TermKind::List))
      return std::nullopt;
    const NameList* names = nullptr;
    try {
      names = &names_ref(Ref(static_cast<std::uint32_t>(part.args()[0].as_int())));
    } catch (const extdb::RefError&) {
      // Without its names the values mean nothing, so the whole record counts as undecodable.
      return std::nullopt;
    }
    const TermList& values = part.args()[1].items();
    // Two values under a list of three names are accepted and the third name is unused; four
    // values would leave one without a name.
    if (values.size() > names->size()) return std::nullopt;
    for (std::size_t i = 0; i < values.size(); ++i)
      d.props.push_back({(*names)[i].first, values[i], (*names)[i].second});
    return d;
  }
  return std::nullopt;
}

namespace {

using extdb::TermReader;
using Value = RecordView::Prop::Value;

// A value s(Text) or sl([Text, ...]) into `p`; false for another form.
bool read_value_bytes(TermReader& r, RecordView::Prop& p, RecordView& view) {
  // The test for "sl" below starts at the same place, so this relies on compound_of consuming
  // nothing when it answers false.
  if (r.compound_of("s", 1)) {
    p.value = Value::text;
    return r.str(p.str);
  }
  std::size_t n = 0;
  if (!r.compound_of("sl", 1) || !r.list(n)) return false;
  p.value = Value::items;
  // All list values share view.items, and each keeps a start and a count, which stay right when
  // the vector grows. Lists of 2 and then 3 items get start 0, count 2 and start 2, count 3.
  p.first_item = view.items.size();
  p.count = n;
  for (std::string_view item; n > 0; --n) {
    if (!r.str(item)) return false;
    view.items.push_back(item);
  }
  return true;
}

// A value of another form leaves `p` as it came, without an error; load then beeps and skips that
// field.
void read_value_term(const Term& v, RecordView::Prop& p, RecordView& view) {
  if (v.is_compound("s", 1) && v.args()[0].is(TermKind::Str)) {
    p.value = Value::text;
    p.str = v.args()[0].text();
    return;
  }
  if (!v.is_compound("sl", 1) || !v.args()[0].is(TermKind::List)) return;
  const TermList& items = v.args()[0].items();
  // All items are checked before the first is added, so a refused list leaves nothing behind in
  // view.items.
  for (const Term& t : items)
    if (!t.is(TermKind::Str)) return;
  p.value = Value::items;
  p.first_item = view.items.size();
  p.count = items.size();
  for (const Term& t : items) view.items.push_back(t.text());
}

}  // namespace

// The view's strings lie in `bytes`, which must stay unchanged while the view is used. After false
// the view may be half filled and must not be read.
bool read_record_bytes(std::string_view bytes, RecordView& view) {
  view.clear();
  TermReader r(bytes);
  std::string_view functor;
  std::size_t arity = 0;
  if (!r.compound(functor, arity) || arity != 3 || !r.str(view.type)) return false;
  std::size_t n = 0;
  if (functor == "r") {
    std::size_t lists = 0;
    if (!r.list(lists) || lists != 1 || !r.list(n)) return false;
    for (; n > 0; --n) {
      RecordView::Prop& p = view.props.emplace_back();
      if (!r.compound_of("pr", 3) || !r.str(p.name) || !read_value_bytes(r, p, view) || !r.str(p.type))
        return false;
    }
  } else if (functor == "r2") {
    std::int64_t names = 0;
    if (!r.compound_of("obrf", 2) || !r.integer(names) || !r.list(n)) return false;
    view.layout2 = true;
    // Kept as a bare number, as no database is at hand here; load and field_names look it up and
    // have to expect a RefError.
    view.names_ref = static_cast<std::uint32_t>(names);
    for (; n > 0; --n) {
      if (!read_value_bytes(r, view.props.emplace_back(), view)) return false;
    }
  } else {
    return false;
  }
  if (!r.str(view.obj)) return false;
  r.finish();
  return true;
}

// More lenient than the reader of bytes: an object that is no text becomes empty, and a bad
// property stays in place as a blank one. The view's strings belong to `rec`, which has to outlive
// it.
bool read_record_view(const Term& rec, RecordView& view) {
  view.clear();
  if (!rec.is(TermKind::Compound) || rec.args().size() != 3 || !rec.args()[0].is(TermKind::Str)) return false;
  view.type = rec.args()[0].text();
  view.obj = rec.args()[2].is(TermKind::Str) ? std::string_view(rec.args()[2].text()) : std::string_view();
  if (rec.name() == "r") {
    const Term& o = rec.args()[1];
    if (!o.is(TermKind::List) || o.items().size() != 1 || !o.items()[0].is(TermKind::List)) return false;
    for (const Term& t : o.items()[0].items()) {
      RecordView::Prop& p = view.props.emplace_back();
      // A property of another form (prr) keeps no name or type.
      if (!t.is_compound("pr", 3) || !t.args()[0].is(TermKind::Str) || !t.args()[2].is(TermKind::Str)) continue;
      p.name = t.args()[0].text();
      p.type = t.args()[2].text();
      read_value_term(t.args()[1], p, view);
    }
    return true;
  }
  if (rec.name() == "r2") {
    const Term& part = rec.args()[1];
    if (!part.is_compound("obrf", 2) || !part.args()[0].is(TermKind::Int) || !part.args()[1].is(TermKind::List))
      return false;
    view.layout2 = true;
    view.names_ref = static_cast<std::uint32_t>(part.args()[0].as_int());
    for (const Term& v : part.args()[1].items()) read_value_term(v, view.props.emplace_back(), view);
    return true;
  }
  return false;
}

void RecordStore::read_value(Ref ref) {
  // While del_flag stands the database is not asked: the record shows blank and unmarked, but not
  // as unreadable.
  if (env_.main.contains<st::del_flag>()) {
    current.values.clear();
    current.put_prevtype();
    current.unreadable = false;
    current.type = "";
    current.obj = "";
    current.mark = "0";
    return;
  }
  // An unreadable record already has the mark "0" and is not looked up.
  if (read_stored(ref)) read_mark(ref);
}

void RecordStore::read_marked(Ref ref, extdb::RefReader& reader) {
  // The caller vouches for the mark, which saves the search in the "selection" tree.
  if (read_stored(ref, &reader)) current.mark = "1";
}

bool RecordStore::read_stored(Ref ref, extdb::RefReader* reader) {
  current.values.clear();
  // Has to precede the reset of the type, which would leave no previous type to keep.
  current.put_prevtype();
  current.type.reset();
  current.mark.reset();
  current.obj.reset();
  current.unreadable = false;
  // Type, object and mark become texts, not unset, so that the dialogs can show the blank record.
  auto empty = [&] {
    current.values.clear();
    current.type = "";
    current.obj = "";
    current.mark = "0";
  };
  // A record of the usual form is read as it lies in the file; any other
  // is decoded whole.
  bool read = false;
  try {
    bool stored = true;
    if (!reader) {
      bib().term_encoded(ref, bytes_);
    } else if (const std::optional<std::string_view> b = reader->read(ref)) {
      // Copied because view_ points into bytes_, which thus outlasts whatever the reader does with
      // its own buffer.
      bytes_.assign(*b);
    } else {
      stored = false;
    }
    if (stored) read = read_record_bytes(bytes_, view_) ? load(view_) : load(decode(extdb::decode_term(bytes_)));
  } catch (const extdb::RefError&) {
  }
  if (!read) {
    current.unreadable = true;
    empty();
  }
  return read;
}

bool RecordStore::load(const RecordView& v) {
  // Looked up before any field is added, so that a missing or short name list leaves the record
  // without fields.
  const NameList* names = v.layout2 ? &names_ref(Ref(v.names_ref)) : nullptr;
  if (names && v.props.size() > names->size()) return false;
  for (std::size_t i = 0; i < v.props.size(); ++i) {
    const RecordView::Prop& p = v.props[i];
    const std::string_view name = names ? std::string_view((*names)[i].first) : p.name;
    const std::string_view type = names ? std::string_view((*names)[i].second) : p.type;
    // A text is taken whatever the field's type, a list of items only when the type is "list".
    if (p.value == RecordView::Prop::text) {
      current.values.push_back({std::string(name), std::string(p.str)});
    } else if (p.value == RecordView::Prop::items && type == "list") {
      // Stored last first.
      std::string text;
      // With first_item 4 and count 3, k runs 3, 2, 1 and takes items 6, 5 and 4; stored c, b, a
      // comes out as a, b, c. The first item taken gets no separator before it.
      for (std::size_t k = p.count; k > 0; --k) {
        if (k != p.count) text += state::kListJoin;
        text += v.items[p.first_item + k - 1];
      }
      current.values.push_back({std::string(name), std::move(text)});
    } else {
      beep();  // a value that cannot be read back is skipped
    }
  }
  current.type = std::string(v.type);
  current.obj = std::string(v.obj);
  return true;
}

bool RecordStore::load(const std::optional<DecodedRecord>& d) {
  if (!d) return false;
  for (const Prop& p : d->props) {
    // A blank property left by decode yields no text here either, so it is skipped and the other
    // fields still load.
    auto text = state::val_str(p.type, p.value);
    if (!text) {
      beep();
      continue;
    }
    current.values.push_back({p.name, std::move(*text)});
  }
  current.type = d->type;
  current.obj = d->obj;
  return true;
}

std::vector<std::string> RecordStore::field_names() {
  std::vector<std::string> names;
  // No database file yet: no fields, and none is made for the look.
  const auto db = env_.main.first<st::db_name>();
  std::error_code ec;
  if (!is_open() && (!db || !std::filesystem::exists(db->file, ec))) return names;
  OpenDb open(*this);
  auto add = [&](std::string_view n) {
    // Names keep the order of their first appearance and are compared exactly, so "Title" and
    // "title" are both listed.
    if (!n.empty() && std::find(names.begin(), names.end(), n) == names.end()) names.emplace_back(n);
  };
  auto collect = [&](const RecordView& v) {
    if (!v.layout2) {
      for (const RecordView::Prop& p : v.props) add(p.name);
      return;
    }
    try {
      // All names of the shared list count, even those the record has no value for. A list that
      // cannot be read adds nothing, and the walk goes on.
      for (const auto& [n, t] : names_ref(Ref(v.names_ref))) add(n);
    } catch (const extdb::RefError&) {
    }
  };
  bib().chain_encoded("general", [&](Ref, std::string_view bytes) {
    if (read_record_bytes(bytes, view_)) {
      collect(view_);
    } else if (const Term t = extdb::decode_term(bytes); read_record_view(t, view_)) {
      // `t` is declared in the condition so that it still lives here: view_ points into its
      // strings.
      collect(view_);
    }
    return false;
  });
  return names;
}

void RecordStore::read_mark(Ref ref) {
  // Stays "0" when the tree is not open; otherwise the reference written as text has to be a key
  // in it.
  current.mark = "0";
  auto sel = get_bt_sel("bib", "selection");
  if (sel && bib().key_search(*sel, extdb::ref_to_text(ref))) current.mark = "1";
}

// ---- Templates. ----

Term RecordStore::make_templ(int variant) {
  // variant 1: the search template (values lower-cased); 2: the form.
  TermList props;
  for (const Field& f : current.values) {
    // Names are lower-cased in both variants, values in the search template alone; the form keeps
    // the names and types with empty values.
    const std::string name = core::to_lower(f.name);
    const std::string type = get_prop_type(name);
    const std::string text = variant == 1 ? core::to_lower(f.value) : std::string();
    props.push_back(pr(name, state::str_val(type, text, state::get_listsep(env_.main, env_.cfg)), type));
  }
  // The same list within a list as in a stored record; put_props reads the inner one back.
  return Term::compound("tmpl", {Term::str(core::to_lower(current.get_type())),
                                 Term::list({Term::list(std::move(props))})});
}

Term RecordStore::get_templ() { return make_templ(1); }
Term RecordStore::get_templ_empty() { return make_templ(2); }

// Replaces the template among the facts; the file is written separately, by the dialogs'
// save_templates.
void RecordStore::save_templ() { env_.templates.replace(st::template_{get_templ()}); }
void RecordStore::save_r_templ() { env_.templates.replace(st::r_template{get_templ_empty()}); }

void RecordStore::put_props(const Term& templ) {
  // Comes before the checks, so a template of another form leaves no fields, while the type stays
  // as it was.
  current.values.clear();
  if (!templ.is_compound("tmpl", 2)) return;
  // Taken before the list is checked, so the type is set even when no fields can be read. Mark and
  // object are not touched.
  if (templ.args()[0].is(TermKind::Str)) current.type = templ.args()[0].text();
  const Term& objs = templ.args()[1];
  if (!objs.is(TermKind::List) || objs.items().empty() || !objs.items()[0].is(TermKind::List)) return;
  for (const Term& p : objs.items()[0].items()) {
    auto prop = read_pr(p);
    auto text = prop ? state::val_str(prop->type, prop->value) : std::nullopt;
    if (!text) {
      beep();
      continue;
    }
    current.values.push_back({prop->name, std::move(*text)});
  }
}

void RecordStore::restore_templ() {
  if (auto t = env_.templates.first<st::template_>()) return put_props(t->templ);
  // Without a saved template the type is unset, not empty, and update_screen then shows nothing.
  current.values.clear();
  current.type.reset();
}

void RecordStore::restore_r_templ() {
  if (auto t = env_.templates.first<st::r_template>()) return put_props(t->templ);
  current.values.clear();
  current.type.reset();
}

}  // namespace velmor::record_db
