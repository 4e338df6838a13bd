// The folder commands of the main menu.
#include "app_shell/folder_commands.h"

#include <filesystem>


namespace velmor::shell {

using extdb::Place;

// The result is the text Show directories prints, so `folder` counts for in_file alone; the other
// two places ignore it.
std::string place_dir(const std::string& folder, Place place) {
  switch (place) {
    case Place::in_file: return folder;
    case Place::in_memory: return "Memory";
    case Place::in_ems: return "E M S";
  }
  // Reached when `place` matches none of the cases; without it such a value would run off the end
  // of a function that must return a string.
  return folder;
}

void show_directories(const lexicon::Dictionary& dic, core::OutputRouter& out,
                      const std::string& work_dir, const std::string& kb_file, Place kb_place) {
  lexicon::DicDir d = dic.get_dic_dir();
  out.write("\n Work:           " + work_dir);
  out.write("\n Dictionary:     " + place_dir(d.folder, d.place));
  out.write("\n Knowledge base: " + place_dir(kb_file, kb_place));
}

bool change_work_directory(gui::Questions& q, std::string& work_dir) {
  std::string file = q.openFileName({std::string(kChangeWorkDirTitle), "*.*", {{"*.*", "*.*"}}, work_dir});
  if (file.empty()) return false;
  // "/a/b/c.txt" gives "/a/b" and then "/a/b/"; the root "/" ends in a slash already. An empty
  // parent gets none, as "/" would name the root.
  work_dir = std::filesystem::path(file).parent_path().string();
  if (!work_dir.empty() && work_dir.back() != '/') work_dir += '/';
  return true;
}

}  // namespace velmor::shell
