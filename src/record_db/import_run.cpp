// The import run: the Import command over its files, the loop over one
// file's lines, the storing of each finished record and the end of a file.
#include <algorithm>
#include <fstream>

#include "program_state/record_names.h"
#include "program_state/text_utils.h"
#include "record_db/import_run.h"

namespace velmor::record_db {

using import_detail::FileImport;
using import_detail::HtmlState;

namespace {

// Progress is shown after every this many records of a file.
constexpr int kProgressEvery = 500;

std::string plural(int n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string ImportSummary::message() const {
  std::string m = plural(stored, "record", "records") + " imported from " + plural(files, "file", "files") + ".";
  if (duplicates) m += " " + plural(duplicates, "duplicate", "duplicates") + " skipped.";
  if (not_text) m += " " + plural(not_text, "file is", "files are") + " not text and " + (not_text == 1 ? "was" : "were") + " not read.";
  if (errors) m += " " + plural(errors, "file", "files") + " ended early by an error.";
  if (warnings) m += " " + plural(warnings, "warning", "warnings") + ".";
  if (notes) m += " " + plural(notes, "note", "notes") + ".";
  if (broken) m += " Break ended the import of " + plural(broken, "file", "files") + ".";
  if (duplicates || not_text || errors || warnings || notes || broken) m += " See pexa.log.";
  return m;
}

namespace import_detail {

FileImport::FileImport(ImportEnv& env, std::string file_name, std::string text, HtmlState& html,
                       std::set<std::string>& unnamed_tags)
    : env_(env),
      cfg_(env.cfg),
      unnamed_tags_(unnamed_tags),
      file_name_(std::move(file_name)),
      in_(std::move(text)),
      reader_(env.cfg, env.html_symb, in_, html),
      rec_(env.store.current),
      sepflds_(cfg_.contains<st::imp_sepflds_flag>()),
      vsl_(cfg_.contains<st::imp_vsl_flag>()),
      emplin_(cfg_.contains<st::imp_emplin_flag>()),
      sepfilrec_(cfg_.contains<st::imp_sepfilrec_flag>()),
      addtxtsep_(cfg_.contains<st::imp_addtxtsep_flag>()),
      addtotxt_cut_(cfg_.contains<st::imp_addtotxt>([](const st::imp_addtotxt& a) { return a.text == "cut"; })),
      addtotxt_nonrcg_(
          cfg_.contains<st::imp_addtotxt>([](const st::imp_addtotxt& a) { return a.text == "nonrcg"; })),
      bibsource_(cfg_.contains<st::prop_type>(
          [](const st::prop_type& p) { return p.field == "source" && p.type == "bib source"; })) {
  env.field_syn.for_each<st::field_syn>([&](const st::field_syn& f) {
    synonyms_.emplace(f.field_name, f.field);  // the first entry stays
    return false;
  });
  // Every name that a rule names, with its field; a name no rule names is
  // its own field.
  for (const auto& [name, field] : synonyms_) names_[name].field = field;
  auto gather = [&](auto kind, bool NameRule::*flag) {
    using K = decltype(kind);
    cfg_.for_each<K>([&](const K& k) {
      auto [it, added] = names_.try_emplace(k.field_name);
      if (added) it->second.field = syn(k.field_name);
      it->second.*flag = true;
      return false;
    });
  };
  gather(st::impfield{}, &NameRule::imp);
  gather(st::skipfield{}, &NameRule::skip);
  gather(st::cutfield{}, &NameRule::cut);
  cfg_.for_each<st::prop_type>([&](const st::prop_type& p) {
    if (p.type == "multiline") multiline_.insert(p.field);
    if (p.type == "list") lists_.insert(p.field);
    return false;
  });
  cfg_.for_each<st::source_part>([&](const st::source_part& p) {
    source_parts_.push_back(p);
    return false;
  });
  cfg_.for_each<st::conversion>([&](const st::conversion& c) {
    if (c.to == "date") date_fields_.insert(c.from);
    return false;
  });
  listsep_ = state::get_listsep(env.main, cfg_);
  if (auto f = cfg_.first<st::imp_fldnst_val>()) fldnst_ = f->text;
  if (auto f = cfg_.first<st::imp_fldnstn_val>()) fldnstn_ = f->text;
  // Records separated by empty lines: the file's start is a record start,
  // or the first record of every file would be lost.
  implicit_first_record_ = emplin_ && state::upper_lower_r(syn("")) == "record";
}

void FileImport::reset_file() {
  export_shape_ = false;
  export_field_.reset();
  export_lines_.clear();
  export_type_.reset();
  export_mark_ = false;
  rec_.clear();
  filled_.clear();
  field_flag_.clear();
  tmptxt_.clear();
  cut_flag_ = false;
  recend_flag_ = cfg_.contains<st::header_type>([](const st::header_type& t) { return t.b == "recend"; });
  env_.main.remove_all<st::end_flag>();
  first_flag_ = true;
  start_values_.reset();
  implicit_start_ = false;
  // The footer list of the file's first record is the rules', never what
  // an earlier file left.
  put_footer();
  if (implicit_first_record_ && !recend_flag_) {
    first_flag_ = false;
    implicit_start_ = true;
    start_record();
  }
}

void FileImport::run() {
  reset_file();
  for (;;) {
    if (recend_flag_) {
      recend_flag_ = false;
      const std::size_t before = in_.tell().byte;
      select_field("record", "");
      // A layout whose record start reads no line would start records
      // forever: its record ends are taken as signalled once.
      if (recend_flag_ && in_.tell().byte == before && !in_.eof()) recend_flag_ = false;
    }
    if (!recend_flag_) {
      const std::optional<std::string_view> line = reader_.readln1();
      if (!line) break;
      line_.assign(*line);
      analn1(line_);
    }
    if (imp_end()) return;
  }
  store_last_record();
}

bool FileImport::imp_end() {
  if (!in_.eof()) return false;
  store_last_record();
  return true;
}

void FileImport::store_last_record() {
  end_export_entry();
  // A record start on the last lines leaves an empty record behind, which
  // is not stored; a file without any record start is always one record.
  if (!unchanged_since_start() && chk_html_endrec()) store_record();
}

void FileImport::fill_source() {
  if (source_parts_.empty()) return;
  for (const Field& f : rec_.values) {
    const std::string_view name = f.name;
    if (name == "source" || name == "source1" || name == "source2") return;
  }
  // Each of the two source fields is made of its rules' parts in their
  // order, each part every value of its field (a field given twice too);
  // the fields given are read, never the ones made here.
  const std::size_t given = rec_.values.size();
  for (const std::string_view target : {std::string_view("source1"), std::string_view("source2")}) {
    std::string value;
    bool made = false;
    for (const st::source_part& p : source_parts_) {
      if (p.target != target) continue;
      bool first = true;
      for (std::size_t i = 0; i < given; ++i) {
        const Field& f = rec_.values[i];
        if (f.name != p.field || f.value.empty()) continue;
        if (first) {
          if (made) value += p.sep;
          value += p.prefix;
          made = true;
          first = false;
        } else {
          value += ", ";
        }
        value += f.value;
      }
    }
    if (made) rec_.values.push_back({std::string(target), std::move(value)});
  }
}

void FileImport::store_record() {
  fill_source();
  rec_.obj = tmptxt_;
  rec_.type = export_type_.value_or("text");
  if (const std::optional<Ref> ref = env_.store.add_rec()) {
    ++counts_.stored;
    if (export_mark_) {
      env_.main.replace(st::current_ref{ref->value()});
      rec_.mark = "0";
      env_.store.key_react(Key::space());
    }
    if (env_.progress && counts_.stored % kProgressEvery == 0)
      env_.progress("Importing " + file_name_ + ": " + std::to_string(counts_.stored) + " records");
  } else {
    ++counts_.duplicates;
  }
}

void FileImport::warn(const std::string& message) {
  ++counts_.warnings;
  env_.store.write_log(file_name_ + ", line " + std::to_string(in_.line()) + ": " + message);
}

void FileImport::note(const std::string& message) {
  ++counts_.notes;
  env_.store.write_log(file_name_ + ", line " + std::to_string(in_.line()) + ": " + message);
}

}  // namespace import_detail

namespace {

// The bytes of an import file; nullopt, with the reason logged, when it
// cannot be read.
std::optional<std::string> read_bytes(RecordStore& store, const std::string& file) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (status.type() == std::filesystem::file_type::not_found) {
    store.write_log(file + ": the file does not exist");
    return std::nullopt;
  }
  if (std::filesystem::is_directory(status)) {
    store.write_log(file + ": a folder, not a file");
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::string bytes;
  // Read in one piece of the file's size, then to its end: a file whose
  // size tells nothing (a pipe), or that grew meanwhile, is read whole too.
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec && in) {
    bytes.resize(size);
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
  }
  if (in) bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    store.write_log(file + ": the file cannot be read");
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

ImportSummary import_files(ImportEnv& env, const std::vector<std::string>& files,
                           const std::filesystem::path& log_file) {
  ImportSummary sum;
  RecordStore& store = env.store;
  OpenDb open(store);
  // The log the Add dialog holds open is written on and left open to it.
  const bool own_log = !store.log_open();
  if (own_log) store.open_log(log_file);
  // Whatever happens, the command leaves no mode, no thesaurus and no log
  // of its own open behind (the database closes with `open`).
  struct Cleanup {
    ImportEnv& env;
    bool own_log;
    ~Cleanup() {
      env.store.set_log_all_duplicates(false);
      env.main.remove_all<st::w_mode>();
      env.field_syn.remove_all<st::field_syn>();
      if (own_log) env.store.close_log();
    }
  } cleanup{env, own_log};

  env.field_syn.remove_all<st::field_syn>();
  const facts::ConsultResult thesaurus = read_field_syn(env.main, env.field_syn);
  for (const facts::ConsultError& e : thesaurus.errors) store.write_log(e.message());
  state::set_w_mode(env.main, "import");
  store.set_log_all_duplicates(true);

  HtmlState html;  // the page colour is kept from file to file
  std::set<std::string> unnamed_tags;
  for (const std::string& file : files) {
    if (env.progress) env.progress("Importing " + file);
    std::optional<std::string> bytes = read_bytes(store, file);
    if (!bytes) {
      ++sum.errors;
      continue;
    }
    import_detail::ImportText input = import_detail::decode_import_text(*bytes);
    bytes.reset();
    if (!input.text_file) {
      store.write_log(file + ": not a text file; nothing was imported from it");
      ++sum.not_text;
      continue;
    }
    if (input.encoding != "UTF-8") {
      store.write_log(file + ": not UTF-8; read as " + input.encoding);
      ++sum.notes;
    }
    for (std::size_t line : input.invalid_lines) {
      store.write_log(file + ", line " + std::to_string(line) +
                      ": a byte that begins no UTF-8 character, read as U+FFFD");
      ++sum.warnings;
    }
    ++sum.files;
    FileImport one(env, file, std::move(input.text), html, unnamed_tags);
    std::optional<std::string> problem;
    bool broken = false;
    // One transaction a file, written through a rollback journal (each new
    // page into the file once); an error inside, and Break in the
    // duplicate question, end the file but keep the records stored before
    // it.
    store.bib().atomically_in_bulk([&] {
      try {
        one.run();
      } catch (const core::RuntimeError& e) {
        if (e.is_break()) broken = true;
        else problem = e.what();
      } catch (const std::exception& e) {
        problem = e.what();
      }
    });
    const FileImport::Counts& c = one.counts();
    sum.stored += c.stored;
    sum.duplicates += c.duplicates;
    sum.warnings += c.warnings;
    sum.notes += c.notes;
    const std::string where = file + ", line " + std::to_string(one.line()) + ": ";
    if (problem) {
      ++sum.errors;
      store.write_log(where + *problem + "; the rest of the file was not imported");
    }
    if (broken) {
      ++sum.broken;
      store.write_log(where + "Break: the rest of the file was not imported");
    }
    store.write_log(file + ": " + plural(c.stored, "record", "records") + " stored, " +
                    plural(c.duplicates, "duplicate", "duplicates") + " skipped");
  }
  return sum;
}

}  // namespace velmor::record_db
