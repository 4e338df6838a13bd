// Links between record databases: the linked record of a field's value.
#include "record_db/links.h"

#include <system_error>

#include "platform_layer/core/text_case.h"
#include "program_state/text_utils.h"
#include "record_db/record_terms.h"

namespace velmor::record_db {

namespace fs = std::filesystem;
using facts::TermKind;

namespace {

constexpr const char* kBib1 = "bib1";

// Gives paths a form in which two spellings of one file compare equal. When the path cannot be
// resolved it is used as it stands, so the comparison goes on without an exception.
fs::path canonical_or_self(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(p, ec);
  return ec ? p : c;
}

// The record at the key's rf2 entry, in the first layout, as its fields.
std::optional<std::vector<Field>> linked_record(extdb::Database& db, Ref head) {
  const Term t = db.term(head);
  if (!t.is_compound("rf2", 2) || !t.args()[0].is(TermKind::Int)) return std::nullopt;
  const Term rec = db.term(Ref(static_cast<std::uint32_t>(t.args()[0].as_int())));
  // r(Type, [Props | _], Obj): the first list of the second argument.
  if (!rec.is_compound("r", 3)) return std::nullopt;
  const Term& objs = rec.args()[1];
  if (!objs.is(TermKind::List) || objs.items().empty() || !objs.items()[0].is(TermKind::List)) return std::nullopt;
  std::vector<Field> out;
  for (const Term& p : objs.items()[0].items()) {
    // A property that cannot be read or has no text form is left out and the others are kept; only
    // a record with none left counts as not found.
    auto prop = read_pr(p);
    auto text = prop ? state::val_str(prop->type, prop->value) : std::nullopt;
    if (text) out.push_back({prop->name, *text});
  }
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace

// Walks back from the caret to the start of its item. In "#title: A\n#year: 1999" a caret at 12
// meets the "#" at 10 and gives "year"; a caret at 9, on the line end, still belongs to "title".
std::optional<std::string> field_at(std::string_view text, std::size_t caret) {
  if (caret > text.size()) caret = text.size();
  // The item begins at the last "#" that starts a line at or before the caret.
  for (std::size_t i = caret + 1; i-- > 0;) {
    // The walk may start at text.size(), one past the last character, so the bound is tested
    // before the character is read.
    if (i < text.size() && text[i] == '#' && (i == 0 || text[i - 1] == '\n')) {
      const std::size_t colon = text.find(':', i);
      const std::size_t eol = text.find('\n', i);
      // The colon must stand on the same line as the "#". On a last line without a line end eol is
      // npos, which no colon position exceeds. An item line without a colon ends the search
      // instead of passing it to the item above.
      if (colon == std::string_view::npos || colon > eol) return std::nullopt;
      return core::to_lower(state::cutspaces(text.substr(i + 1, colon - i - 1)));
    }
  }
  return std::nullopt;
}

std::optional<std::string> show_link(const LinkEnv& env, std::string_view field, std::string_view description) {
  CurrentRecord shown;
  parse_descr(description, shown);
  const auto value = shown.get_value1(field);
  const auto db_name = env.main.first<st::db_name>();
  const fs::path base = db_name ? fs::path(db_name->file).parent_path() : fs::path();
  std::optional<std::string> result;
  // Returning false from the callback passes on to the next link fact and true ends the walk, so a
  // link that fails does not keep a later one for the same field from being tried.
  env.cfg.for_each<st::link>([&](const st::link& l) {
    if (l.field != field) return false;
    // A settings file may come with someone else's database: its link is
    // read relative to the database's own folder, never the open database.
    fs::path file = l.db_file;
    if (file.is_relative()) file = base / file;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
      env.questions.note("Link", "The linked database " + file.string() + " of the field " + l.field +
                                     " does not exist.");
      return false;
    }
    // Both sides are resolved first, so a name such as "sub/../main.db" is recognised as the open
    // database as well.
    if (db_name && canonical_or_self(file) == canonical_or_self(db_name->file)) {
      env.questions.note("Link", "The link of the field " + l.field + " names the open record database itself.");
      return false;
    }
    if (!value || l.tree.empty()) return false;
    // Declared before the open, so close_db1 runs on every way out, including a refused or
    // throwing open, and bib1 is free again before the next link is tried. The handles taken from
    // it below must not outlive this call.
    struct Closer {
      RecordStore& s;
      ~Closer() { s.close_db1(); }
    } closer{env.store};
    try {
      if (!env.store.open_db1(file.string(), l.tree)) {
        env.questions.note("Link", "The file " + file.string() + " is not a record database with the tree " +
                                       l.tree + ".");
        return false;
      }
    } catch (const std::exception& ex) {
      env.questions.note("Link", ex.what());
      return false;
    }
    auto tree = env.store.get_bt_sel(kBib1, l.tree);
    if (!tree) return false;
    // The key is put into the case the link names before the search, because it has to match the
    // spelling of the keys in the linked tree.
    const std::string key = state::conv_str_case(l.case_name, *value);
    extdb::Database& db = env.databases.db(kBib1);
    auto head = db.key_search(*tree, key);
    if (!head) return false;
    auto fields = linked_record(db, *head);
    if (!fields) return false;
    CurrentRecord rec;
    rec.values = *fields;
    // The text is built into result, outside the callback, so it remains after the linked database
    // is closed.
    result = get_descr(rec);
    env.questions.note("Link", *result);
    return true;
  });
  return result;
}

}  // namespace velmor::record_db
