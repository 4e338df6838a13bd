// The dictionary menu commands.
#include "lexicon/dic_menu.h"

#include <filesystem>

#include "platform_layer/core/numbers.h"

namespace velmor::lexicon {

namespace {

// Runs the dictionary menu commands as short sequences of questions, with the Dictionary doing the
// actual work. Loading validates the chosen pair before it asks anything further, and touches the
// working dictionary only in its last step. An empty file name from a dialog is treated as a
// cancel throughout.
constexpr const char* kCantLoad = " Can't load dictionary! Restart program, please.";

gui::FileRequest dic_request(std::string title, std::string folder = {}) {
  return {std::move(title), "*.dic", {{"dic", "*.dic"}}, std::move(folder)};
}

std::string folder_of(const std::string& file) {
  std::string f = std::filesystem::path(file).parent_path().string();
  // "data/fdic.dic" gives "data/"; a bare "fdic.dic" gives the empty string, which must not gain a
  // slash or it would name the root folder.
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

}  // namespace

void show_forms(Dictionary& dic, gui::Questions& q, core::OutputRouter& out) {
  for (;;) {
    std::optional<std::string> word = q.getString("", "Input word or empty string to exit: ", "");
    // Cancel and Escape end the command, as the empty answer does.
    if (!word) return;
    // Every distinct (base, part) among the readings, in lookup order.
    std::vector<Reading> distinct;
    dic.ddic(*word, [&](const Reading& r) {
      bool seen = std::any_of(distinct.begin(), distinct.end(), [&](const Reading& d) {
        return d.base == r.base && d.part == r.part;
      });
      if (!seen) distinct.push_back(r);
      // False asks for the next reading, so all of them are collected before anything is written.
      return false;
    });
    for (const Reading& r : distinct) {
      out.write("\n");
      for (const std::string& line : form_lines(r.base, r.part, dic.rules().all_forms(r.base, r.part)))
        out.write("\n" + line);
    }
    if (word->empty()) return;
  }
}

bool load_dictionary(Dictionary& dic, gui::Questions& q) {
  // A cancelled dialog changes nothing and says nothing: the dictionary in
  // use stays open until another one has been opened.
  std::string file = q.openFileName(dic_request(""));
  if (file.empty()) return false;
  try {
    // Checked first so that a bad file is reported before the user is asked for a work place.
    Dictionary::check_pair(dic.registry(), file);
  } catch (const std::exception&) {
    q.note("", kCantLoad);
    return false;
  }
  int choice = q.listSelect("Work place", {"File", "Memory"}, 0);
  std::string folder;
  Place place = Place::in_memory;
  if (choice == 0) {
    std::string temp = q.openFileName(dic_request("Temporary file", dic.get_dic_dir().folder));
    if (temp.empty()) return false;
    folder = folder_of(temp);
    // Only the folder of the chosen temporary file is used; its name is dropped.
    place = Place::in_file;
  } else if (choice != 1) {
    return false;
  }
  try {
    dic.load(file, place, folder);
  } catch (const std::exception&) {
    q.note("", kCantLoad);
    return false;
  }
  return true;
}

void save_dictionary(Dictionary& dic, gui::Questions& q) {
  std::string file = q.saveFileName(dic_request("Target directory and file"));
  if (file.empty()) return;
  dic.save_as(file);
}

// When either value is NaN the comparison is false and the result is b.
double min(double a, double b) { return a < b ? a : b; }

bool ync_act(int answer, const std::vector<std::string>& comb, double rest, core::OutputRouter& out,
             core::OutputSink& answer_file) {
  if (answer == 0 || answer == 2) return true;
  if (answer != 3) return false;
  // The scope redirects out until the function returns, so all the writes below go to the answer
  // file and the earlier output is then restored.
  core::OutputScope to_answers(out, answer_file);
  for (const std::string& line : comb) out.write("\n" + line);
  out.write("\n        Rest: " + core::format_real(rest));
  out.write("\n" + std::string(18, '*'));
  return false;
}

}  // namespace velmor::lexicon
