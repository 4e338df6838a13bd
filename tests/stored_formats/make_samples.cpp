// make_format_samples FOLDER: writes the frozen samples of the stored
// formats into FOLDER (tests/stored_formats/samples) with the listing of
// each ("<sample>.txt"): a knowledge base typed into the program, with one
// clause that holds every alternative of the generic term; three record
// databases with their settings and templates: layout 1 with field
// dictionaries and a mark, layout 2, and layout 1 with the record lists of
// its dictionary keys; and a small dictionary pair. It was run once to make
// the checked-in samples; run it again only for a new format, whose samples
// then join the old ones (the test of the old ones must go on passing).
#include <filesystem>
#include <fstream>
#include <iostream>

#include "dialogue_loop/dialogue.h"
#include "grammar/sterm.h"
#include "knowledge_base/kb_store.h"
#include "lexicon/dic_builder.h"
#include "platform_layer/core/output.h"
#include "platform_layer/core/text_file.h"
#include "platform_layer/extdb/extdb.h"
#include "platform_layer/gui/questions.h"
#include "program_state/fact_stores.h"
#include "record_db/record_db.h"
#include "stored_formats/listings.h"
#include "support/dialogue_harness.h"

namespace velmor::testing {
namespace {

namespace fs = std::filesystem;
using grammar::sterm;

// The sentences of the knowledge base: facts with names, numbers and a
// conjunction, a rule over a variable, and a chain compiled into steps.
constexpr const char* kTyped =
    "John is tall. John bought 5 books. Ann walked 2.5 miles. John likes Mary and Ann. "
    "@X is happy if @X likes Mary. "
    "block: \"compile to\" \"greeting\". write: John is old. Is John old? Ann is young. end block: \"compile\".";

// A clause whose head holds every alternative of the generic term that is
// ever stored (a socket handle never is).
sterm every_alternative() {
  const sterm word = sterm::w{"books", "book", lexicon::Part::noun({258}), 2};
  const sterm chain = sterm::ml{1, sterm::ll{"or", sterm::a{"x"}, sterm::ll{"", sterm::i{-7}, sterm::n{}}}};
  return sterm::c{"all",
                  {sterm::v{"@X"}, sterm::l{sterm::a{"first"}, sterm::n1{}}, sterm::n{}, sterm::n1{}, chain,
                   sterm::a{"atom"}, sterm::i{42}, sterm::r{-0.125}, sterm::s{"a \"quoted\" text\nwith a line"},
                   sterm::ch{'q'}, word, sterm::e{sterm::c{"+", {sterm::i{2}, sterm::v{"@Y"}}}},
                   sterm::le{sterm::c{">", {sterm::v{"@Y"}, sterm::r{1.5}}}}, sterm::p{{"the", "a", "Ärger"}},
                   sterm::fun{"msg", {sterm::s{"hello"}}}, sterm::pred{"likes", {sterm::a{"john"}, sterm::a{"mary"}}},
                   sterm::comm{"remember", {sterm::s{"x"}}}, sterm::no{"not", sterm::a{"true"}}, sterm::col{0xFF8000}}};
}

void knowledge_base(const fs::path& out) {
  DialogueSession s;
  s.run(kTyped);
  std::cout << "typed:" << s.run_messages() << "\n";
  s.program().kb.insert_kb(1, "terms", every_alternative(), sterm::a{"true"});
  s.quit();
  fs::copy_file(s.folder.path() / "inf.kbo", out / "inf.kbo", fs::copy_options::overwrite_existing);
}

// A record database `name` in `folder` with the settings `cfg`.
void record_database(const fs::path& folder, const std::string& name, state::DbConfig& cfg, bool mark_first) {
  state::MainFacts main;
  state::TemplateStore templates;
  state::NextFlags search_flags;
  extdb::Registry databases;
  gui::ScriptedQuestions questions;
  core::OutputRouter output;
  const fs::path file = folder / name;
  main.replace(state::exe_dir{folder.string() + "/"});
  main.replace(state::db_name{file.string()});
  record_db::RecordStore store(record_db::RecordStore::Env{
      main, cfg, templates, search_flags, databases, [&]() -> gui::Questions& { return questions; }, output, [] {}});
  store.open_db();
  auto add = [&](const std::string& type, std::vector<record_db::Field> fields, const std::string& obj) {
    store.current.clear();
    store.current.type = type;
    store.current.values = std::move(fields);
    store.current.obj = obj;
    return *store.add_rec();
  };
  const extdb::Ref first = add("Book",
                               {{"Authors", "Smith, J."},
                                {"Title", "On stored formats"},
                                {"Keywords", "storage; codecs"},
                                {"Year", "1999"}},
                               "A first line\nA second with \"quotes\", #hash and \\ backslash\n");
  add("Paper", {{"Authors", "Doe"}, {"Title", "Ärger mit Umlauten"}, {"Keywords", "text"}}, "");
  add("Book", {{"Authors", "Smith, J."}, {"Title", "Again"}}, "x");
  if (mark_first) {
    main.replace(state::current_ref{first.value()});
    store.read_value(first);
    store.key_react(record_db::Key::space());
  }
  // The template the Template dialog leaves: a type and a pattern.
  templates.replace(state::template_{facts::Term::compound(
      "tmpl", {facts::Term::str("Book"),
               facts::Term::list({record_db::pr("Authors", facts::Term::compound("s", {facts::Term::str("smith*")}),
                                                "string")})})});
  store.close_db();
  cfg.save(file.string() + ".cfg");
  templates.save(file.string() + ".tml");
}

void record_databases(const fs::path& out) {
  state::DbConfig layout1;
  layout1.add(state::has_dic{"authors"});
  layout1.add(state::has_dic{"keywords"});
  layout1.add(state::prop_type{"keywords", "list"});
  layout1.add(state::dic_case{"upper", "authors"});
  record_database(out, "layout1.dba", layout1, true);
  state::DbConfig layout2;
  layout2.add(state::db_format{2});
  layout2.add(state::prop_type{"keywords", "list"});
  record_database(out, "layout2.dba", layout2, false);
  state::DbConfig lists;
  lists.add(state::db_format{3});
  lists.add(state::has_dic{"authors"});
  record_database(out, "reflists.dba", lists, false);
}

constexpr const char* kDictionary =
    "be\tv\t2=was 3=being 4=been 5=is 6=am 7=are 8=was 9=were\n"
    "run\tv\t2=ran 4=run dbl\n"
    "stop\tv\tdbl\n"
    "child\tn\t2=children\n"
    "book\tn\n"
    "good\tadj\t2=better 3=best\n"
    "quickly\tadv\n"
    "many\tadj\t2=more 3=most\n"
    "many\tpro(indef)\n"
    "the\tart(def)\n"
    "in\tpre\n"
    "and\tc\n";

void dictionary(const fs::path& out, const fs::path& letters_file) {
  const fs::path source = out / "dictionary.src";
  std::ofstream(source) << kDictionary;
  lexicon::LetterClasses letters;
  letters.read_facts(*core::read_text_file(letters_file), "alphab.dic");
  lexicon::BuildOptions options;
  options.require_fixed_entries = false;
  const lexicon::BuildResult r = lexicon::build_dictionary_files({source}, letters, out, options);
  for (const std::string& p : r.problems) std::cerr << "dictionary: " << p << "\n";
  fs::remove(source);
}

// Writes `listing` of a copy of the files `names` as "<first name>.txt".
template <class List>
void write_listing(const fs::path& out, const std::vector<std::string>& names, List listing) {
  shell::testing::TempFolder copy;
  for (const std::string& n : names) fs::copy_file(out / n, copy.path() / n);
  std::ofstream(out / (names.front() + ".txt")) << listing(copy.path());
}

}  // namespace
}  // namespace velmor::testing

int main(int argc, char** argv) {
  using namespace velmor::testing;
  namespace fs = std::filesystem;
  if (argc != 2) {
    std::cerr << "usage: make_format_samples FOLDER\n";
    return 2;
  }
  const fs::path out = argv[1];
  fs::create_directories(out);
  knowledge_base(out);
  record_databases(out);
  dictionary(out, fs::path(VELMOR_SOURCE_DIR) / "data/alphab.dic");
  write_listing(out, {"inf.kbo"}, [](const fs::path& d) {
    return database_listing(d / "inf.kbo") + "clauses\n" + knowledge_listing(d / "inf.kbo");
  });
  for (const std::string db : {"layout1.dba", "layout2.dba", "reflists.dba"}) {
    write_listing(out, {db, db + ".cfg", db + ".tml"},
                  [&](const fs::path& d) { return database_listing(d / db) + "records\n" + record_listing(d / db); });
  }
  fs::copy_file(fs::path(VELMOR_SOURCE_DIR) / "data/alphab.dic", out / "alphab.dic", fs::copy_options::overwrite_existing);
  write_listing(out, {"fdic.dic", "fdic.prt", "alphab.dic"}, [](const fs::path& d) {
    return database_listing(d / "fdic.prt") + database_listing(d / "fdic.dic") + "entries\n" +
           dictionary_listing(d, kSampleWords);
  });
  return 0;
}
