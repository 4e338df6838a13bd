// The Template dialog's OK in each record-window mode: search, mark and
// export runs over chain "general".
#include "platform_layer/core/on_failure.h"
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

  // An export is written beside its target and put in place when the run
  // ends: a run that throws (Break from the progress) leaves an existing
  // file as it was.
  std::filesystem::path target, part;
  struct PartRemover {
    std::filesystem::path* part;
    ~PartRemover() {
      std::error_code ec;
      if (!part->empty()) std::filesystem::remove(*part, ec);
    }
  } remover{&part};
  std::unique_ptr<core::FileSink> file;
  save_templ();
  const Term templ = env_.templates.first<st::template_>()->templ;
  m.replace(st::search_dir{"down"});
  // An empty database is said before an export asks for its file.
  if (!get_first_term()) {
    close_db();
    return SearchResult::no_records;
  }
  if (exporting) {
    gui::FileRequest req;
    req.title = "Export";
    req.initial_name = "export.txt";
    req.filters = {{"*.txt", "*.txt"}, {"*.doc", "*.doc"}};
    req.caller_confirms_overwrite = true;
    auto chosen = check_output_file(m, env_.questions(), "Export", env_.questions().saveFileName(req));
    if (!chosen) {
      close_db();
      return SearchResult::cancelled;
    }
    target = *chosen;
    part = target;
    part += ".part";
    const core::OnFailure close([&] { close_db(); });
    file = std::make_unique<core::FileSink>(part, core::FileSink::Mode::kTruncate);
  }
  std::optional<core::OutputScope> to_file;
  if (file) to_file.emplace(env_.output, *file);

  // The export file is put in place when the run wrote a record.
  auto finish_export = [&] {
    to_file.reset();
    file.reset();
    if (part.empty()) return;
    std::error_code ec;
    std::filesystem::rename(part, target, ec);
    if (ec) throw core::RuntimeError(kRecordDbError, "The export could not be written to " + target.string() + ".");
    part.clear();
  };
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
  std::size_t matches = 0;
  if (mark) {
    atomically([&] {
      const extdb::TreeHandle sorting = ensure_tree("sorting");
      const extdb::TreeHandle selection = ensure_tree("selection");
      std::int64_t n = get_sort_num();
      // A record marked already keeps its one mark; with none marked before
      // the run, none need be looked for.
      extdb::Database& db = bib();
      extdb::Cursor first = db.new_cursor(selection);
      const bool none_marked = !db.key_first(first);
      run_all(
          templ,
          [&](Ref r) {
            ++matches;
            const std::string t = extdb::ref_to_text(r);
            if (none_marked) {
              // Every key is new: the walk meets each record once, and the
              // sorting numbers rise past the last one. They are written
              // together when the run ends.
              db.key_insert_new(selection, t, kPlaceholder);
              db.key_insert_new(sorting, sort_key(++n), r);
              return;
            }
            if (db.key_search(selection, t)) return;
            db.key_insert(selection, t, kPlaceholder);
            db.key_insert(sorting, sort_key(++n), r);
          },
          Delivery::after_walk);
    });
    return matches ? SearchResult::done : SearchResult::not_found;
  }
  run_all(
      templ,
      [&](Ref r) {
        ++matches;
        read_value(r);
        export_rec(r);
      },
      Delivery::as_found);
  // Nothing found writes nothing: a file that stood there stays as it was.
  if (!matches) return SearchResult::not_found;
  finish_export();
  return SearchResult::done;
}

}  // namespace velmor::record_db
