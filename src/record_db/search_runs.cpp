// The Template dialog's OK in each record-window mode: search, mark and
// export runs over chain "general".
#include "program_state/boxes.h"
#include "program_state/folders.h"
#include "program_state/record_names.h"
#include "record_db/record_db.h"
#include "record_db/reports.h"

namespace velmor::record_db {

std::optional<SearchResult> RecordStore::proc_templ(FunctionRef<void(Ref)> export_rec) {
  auto& m = env_.main;
  const bool search = state::chk_mode(m, "edit_search");
  const bool mark = state::chk_mode(m, "mark");
  const bool exporting = state::chk_mode(m, "export");
  if (!search && !mark && !exporting) return std::nullopt;

  std::unique_ptr<core::FileSink> file;
  if (exporting) {
    gui::FileRequest req;
    req.title = "Export";
    req.initial_name = "export.txt";
    req.filters = {{"*.txt", "*.txt"}, {"*.doc", "*.doc"}};
    auto target = check_output_file(m, env_.questions(), "Export", env_.questions().saveFileName(req));
    if (!target) {
      close_db();
      return SearchResult::cancelled;
    }
    try {
      file = std::make_unique<core::FileSink>(*target, core::FileSink::Mode::kTruncate);
    } catch (...) {
      close_db();
      throw;
    }
  }
  std::optional<core::OutputScope> to_file;
  if (file) to_file.emplace(env_.output, *file);

  save_templ();
  const Term templ = env_.templates.first<st::template_>()->templ;
  m.replace(st::search_dir{"down"});
  if (!get_first_term()) {
    close_db();
    return SearchResult::no_records;
  }
  env_.search_flags.remove_all<st::next_flag>();
  env_.search_flags.remove_all<st::next_obj_flag>();
  m.remove_all<st::del_flag>();
  m.remove_all<st::end_flag>();

  if (search) {
    m.remove_all<st::prev_search_ref>();
    auto r = templ_s(templ, "down");
    if (!r || m.remove_all<st::end_flag>() > 0) {
      close_db();
      current.clear();
      restore_templ();
      return SearchResult::not_found;
    }
    read_value(*r);
    update_oldvals();
    return SearchResult::found;
  }

  struct Closer {
    RecordStore& s;
    ~Closer() { s.close_db(); }
  } closer{*this};
  if (mark) {
    atomically([&] {
      const extdb::TreeHandle sorting = ensure_tree("sorting");
      const extdb::TreeHandle selection = ensure_tree("selection");
      std::int64_t n = get_sort_num();
      run_all(templ, [&](Ref r) {
        const std::string t = extdb::ref_to_text(r);
        // A record marked already keeps its one mark.
        if (bib().key_search(selection, t)) return;
        bib().key_insert(selection, t, kPlaceholder);
        bib().key_insert(sorting, sort_key(++n), r);
      });
    });
    return SearchResult::done;
  }
  run_all(templ, [&](Ref r) {
    read_value(r);
    export_rec(r);
  });
  return SearchResult::done;
}

}  // namespace velmor::record_db
