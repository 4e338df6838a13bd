// Browse > Command: loading and saving the semantics.
#include <filesystem>

#include "dialogue_loop/dialogue.h"
#include "grammar/semantics.h"

namespace velmor::dialogue {

namespace {

gui::FileRequest kbo_request(const char* title) {
  gui::FileRequest req;
  req.title = title;
  req.initial_name = "*.kbo";
  req.filters = {{"kbo", "*.kbo"}};
  return req;
}

}  // namespace

void Dialogue::load_semantics() {
  if (running()) {
    questions().note("Load semantics", "Please wait until the dialogue has stopped.");
    return;
  }
  const std::string file = questions().openFileName(kbo_request("Source file name"));
  std::error_code ec;
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
    questions().note("Load semantics", " Can't read source file.");
    return;
  }
  // The file is read into a store of its own: only a file read without a
  // fault replaces the semantics, so a bad file keeps the old ones.
  grammar::Semantics fresh;
  const facts::ConsultResult r = fresh.consult(file);
  if (!r.ok()) {
    std::string text = " Can't read source file.";
    for (const auto& e : r.errors) text += "\n" + e.message();
    questions().note("Load semantics", text);
    return;
  }
  grammar::Semantics& sem = semantics();
  sem.clear();
  fresh.for_each_term([&](const facts::Term& t) {
    sem.add_term(t);
    return false;
  });
  semantics_saved();
}

void Dialogue::save_semantics() {
  const std::string file = questions().saveFileName(kbo_request("Target directory and file"));
  if (file.empty()) return;
  try {
    semantics().save(file);
  } catch (const std::exception& e) {
    questions().error("Save semantics", std::string("The semantics could not be saved: ") + e.what());
    return;
  }
  semantics_saved();
}

void Dialogue::semantics_saved() { saved_semantics_ = semantics().save_text(); }

void Dialogue::offer_semantics_save(const std::string& sem_file) {
  if (semantics().save_text() == saved_semantics_) return;
  if (questions().ask("Semantics", "The semantics have changed. Save them in " + sem_file + "?", {"&Yes", "&No"}) != 0)
    return;
  try {
    semantics().save(sem_file);
    semantics_saved();
  } catch (const std::exception& e) {
    questions().error("Save semantics", std::string("The semantics could not be saved: ") + e.what());
  }
}

}  // namespace velmor::dialogue
