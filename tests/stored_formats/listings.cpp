// The listings of stored files: the storage engine's chains and trees, the
// knowledge base's clauses, the record database's records and settings,
// and the dictionary's entries and readings.
#include "stored_formats/listings.h"

#include <cstdio>
#include <optional>

#include "grammar/semantics.h"
#include "grammar/sterm.h"
#include "knowledge_base/kb_store.h"
#include "lexicon/dictionary.h"
#include "lexicon/part_term.h"
#include "platform_layer/core/output.h"
#include "platform_layer/extdb/extdb.h"
#include "platform_layer/facts/term_text.h"
#include "platform_layer/gui/questions.h"
#include "program_state/fact_stores.h"
#include "record_db/record_db.h"

namespace velmor::testing {

namespace fs = std::filesystem;

namespace {

// Control characters as \xNN, so that a listing is lines of text (the
// store's own chains are named with a leading \x01).
std::string shown(std::string_view bytes) {
  std::string out;
  // Taken as unsigned, so that bytes from 0x80 up are not negative where char is signed; they
  // would otherwise fail the test below and be escaped.
  for (unsigned char c : bytes) {
    // UTF-8 letters pass through unchanged. A newline becomes \x0A, so a value with several lines
    // still takes one line of the listing.
    if (c >= 0x20 && c != 0x7F) {
      out += static_cast<char>(c);
    } else {
      // The escape takes four characters and the closing zero, so eight bytes are enough.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// The names of the chains of the database file `file`, in creation order.
std::vector<std::string> chain_names(const fs::path& file) {
  // A registry of its own, with the database closed again before the return, so that the caller
  // can then open the same file through another registry.
  extdb::Registry registry;
  extdb::Database& db = registry.open("sample", extdb::Place::in_file, file.string());
  std::vector<std::string> names;
  // Returning false lets the walk go on to the next name; the other callbacks here do the same to
  // see everything.
  db.chain_names([&](const std::string& name) { return names.push_back(name), false; });
  registry.close("sample");
  return names;
}

}  // namespace

std::string database_listing(const fs::path& file) {
  extdb::Registry registry;
  extdb::Database& db = registry.open("sample", extdb::Place::in_file, file.string());
  std::string out;
  // The names are collected first, so that terms and keys are read after the walks over the names
  // have ended, not inside them.
  std::vector<std::string> chains, trees;
  db.chain_names([&](const std::string& name) { return chains.push_back(name), false; });
  db.tree_names([&](const std::string& name) { return trees.push_back(name), false; });
  for (const std::string& chain : chains) {
    out += "chain " + shown(chain) + "\n";
    db.chain_terms(chain, [&](extdb::Ref ref, const facts::Term& term) {
      out += "  " + std::to_string(ref.value()) + " " + shown(facts::write_term(term)) + "\n";
      return false;
    });
  }
  for (const std::string& name : trees) {
    const extdb::TreeHandle tree = db.open_tree(name);
    out += "tree " + shown(name) + " key length " + std::to_string(db.tree_stats(tree).key_length) + "\n";
    // An empty tree gives only its header line, since key_first then returns false.
    for (bool ok = db.key_first(tree); ok; ok = db.key_next(tree)) {
      // Dereferenced without a test because the loop condition has just placed the tree on a key.
      const extdb::KeyRef k = *db.key_current(tree);
      out += "  \"" + shown(k.key) + "\" " + std::to_string(k.ref.value()) + "\n";
    }
    // Each tree is closed before the next is opened, and all of them before the database.
    db.close_tree(tree);
  }
  registry.close("sample");
  return out;
}

std::string knowledge_listing(const fs::path& file) {
  extdb::Registry registry;
  state::ScreenSettings settings;
  grammar::Semantics semantics;
  core::OutputRouter output;
  std::optional<state::KbName> kb_name;
  kb::KnowledgeBase kb(registry, settings, semantics, output, kb_name);
  // Must come before open_kb: it opens and closes the file by itself, and the clauses below are
  // asked for chain by chain under these names.
  const std::vector<std::string> chains = chain_names(file);
  kb.open_kb(file.string(), extdb::Place::in_file);
  std::string out;
  for (const std::string& chain : chains) {
    if (chain.starts_with('\x01')) continue;  // the store's own
    // Head and body are escaped separately, so each clause stays on one line even when a text in
    // it holds a newline.
    kb.clause(chain, [&](const kb::Clause& c) {
      out += shown(chain) + ": " + shown(grammar::to_text(c.head)) + " :- " + shown(grammar::to_text(c.body)) + "\n";
      return false;
    });
  }
  kb.close_kb();
  return out;
}

std::string record_listing(const fs::path& file) {
  state::MainFacts main;
  state::DbConfig cfg;
  state::TemplateStore templates;
  state::NextFlags search_flags;
  extdb::Registry databases;
  gui::ScriptedQuestions questions;
  core::OutputRouter output;
  // The folder is given with a closing slash. Both facts are set before open_db, which is given no
  // file name of its own.
  main.replace(state::exe_dir{file.parent_path().string() + "/"});
  main.replace(state::db_name{file.string()});
  std::string out;
  // A settings or template file that does not read cleanly adds lines to the listing instead of
  // ending it, so the difference shows when listings are compared.
  auto consulted = [&](const facts::ConsultResult& r, const std::string& name) {
    for (const auto& e : r.errors) out += name + " unreadable: " + e.message() + "\n";
  };
  // The settings are read before the store is opened, so that it works with those of this file,
  // such as the record layout.
  consulted(cfg.consult(file.string() + ".cfg"), "settings");
  consulted(templates.consult(file.string() + ".tml"), "templates");
  record_db::RecordStore store(record_db::RecordStore::Env{
      main, cfg, templates, search_flags, databases, [&]() -> gui::Questions& { return questions; }, output, [] {}});
  store.open_db();
  // References are gathered first and the records read afterwards, so that read_value and
  // read_mark do not run inside the chain walk.
  std::vector<extdb::Ref> records;
  store.bib().chain_terms("general", [&](extdb::Ref ref, const facts::Term&) { return records.push_back(ref), false; });
  for (extdb::Ref ref : records) {
    store.read_value(ref);
    store.read_mark(ref);
    // This is the store's one current record, filled by the two reads above; the next pass
    // overwrites it, so it is written out within this pass.
    const record_db::CurrentRecord& r = store.current;
    // A record without a mark shows "-".
    out += "record " + std::to_string(ref.value()) + " type \"" + shown(r.get_type()) + "\" mark " +
           r.mark.value_or("-") + (r.unreadable ? " unreadable" : "") + "\n";
    for (const record_db::Field& f : r.values) out += "  " + shown(f.name) + " = \"" + shown(f.value) + "\"\n";
    out += "  object \"" + shown(r.get_obj()) + "\"\n";
  }
  store.close_db();
  // Written from the facts in memory, not from the files' bytes, so the listing shows what was
  // understood of them.
  out += "settings\n" + cfg.save_text() + "templates\n" + templates.save_text();
  return out;
}

std::string dictionary_listing(const fs::path& folder, const std::vector<std::string>& words) {
  extdb::Registry registry;
  lexicon::Dictionary dic(registry);
  // Entries and readings are available only between begin_dic and end_dic.
  dic.begin_dic(folder);
  std::string out;
  dic.each_entry([&](const std::string& base, const lexicon::Part& part) {
    out += "entry " + shown(base) + " " + lexicon::part_text(part) + "\n";
    return false;
  });
  // A word without readings still gets its line, which then ends at the colon.
  for (const std::string& word : words) {
    out += "readings of " + word + ":";
    for (const lexicon::Reading& r : dic.readings(word))
      out += " " + shown(r.base) + " " + lexicon::part_text(r.part) + " " + std::to_string(r.form_no) + ";";
    out += "\n";
  }
  dic.end_dic();
  return out;
}

}  // namespace velmor::testing
