// The dictionary's databases: start-up, closing, loading, storing words and
// reading the stored parts and records.
#include "lexicon/dictionary.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include <stdlib.h>
#include <unistd.h>

#include "platform_layer/core/text_file.h"
#include "program_state/tree_registry.h"

namespace velmor::lexicon {

namespace {

constexpr const char* kPartsChain = "parts";
constexpr const char* kAnomsChain = "anoms";
constexpr const char* kNdic = "ndic";
constexpr const char* kAndic1 = "andic1";
constexpr const char* kAndic2 = "andic2";
// The proper names: records n(Name) in chain "names", each under its name in
// tree "names". A word file made before the names list has neither.
constexpr const char* kNamesChain = "names";
constexpr const char* kNamesTree = "names";
// Selectors under which a pair being loaded is opened and checked.
constexpr const char* kLoadParts = "cdba_load";
constexpr const char* kLoadWords = "tdba_load";

std::string folder_text(const std::filesystem::path& folder) {
  std::string f = folder.string();
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

// The two files of a pair are told apart by what they hold: the parts file
// chain "parts" and no tree, the word file the three trees and chain
// "anoms" (and the names list, when it has one). A file of the other kind (a copy of its partner), or one holding
// anything else, is refused at opening, before any lookup would read a
// record as a part. `parts_name` and `words_name` name the files in the
// message.
void check_pair_files(extdb::Database& parts, const std::string& parts_name,
                      extdb::Database& words, const std::string& words_name) {
  auto refuse = [](const std::string& file, const std::string& why) {
    throw extdb::FileError("\"" + file + "\" is not " + why);
  };
  parts.tree_names([&](const std::string& tree) -> bool {
    refuse(parts_name, "the parts file of a dictionary: it holds the tree \"" + tree + "\"");
    return true;
  });
  parts.chain_names([&](const std::string& chain) {
    if (chain != kPartsChain) refuse(parts_name, "the parts file of a dictionary: it holds the chain \"" + chain + "\"");
    return false;
  });
  for (const char* tree : {kNdic, kAndic1, kAndic2}) {
    if (!words.tree_names([&](const std::string& name) { return name == tree; })) {
      refuse(words_name, std::string("the word file of a dictionary: it holds no tree \"") + tree + "\"");
    }
  }
  words.chain_names([&](const std::string& chain) {
    if (chain != kAnomsChain && chain != kNamesChain)
      refuse(words_name, "the word file of a dictionary: it holds the chain \"" + chain + "\"");
    return false;
  });
}

}  // namespace

Dictionary::Dictionary(extdb::Registry& registry) : reg_(registry), rules_(letters_, this) {}

Dictionary::Dictionary(extdb::Registry& registry, state::MainFacts& main_facts)
    : reg_(registry), main_facts_(&main_facts), rules_(letters_, this) {}

Dictionary::~Dictionary() {
  // The shell ends the dictionary at exit; a dictionary destroyed while open
  // (a test, an error path) closes without throwing from a destructor.
  try {
    end_dic();
  } catch (...) {
  }
}

std::filesystem::path Dictionary::parts_file_of(const std::filesystem::path& word_file) {
  std::string s = word_file.string();
  if (s.size() >= 3) s.replace(s.size() - 3, 3, "prt");
  return s;
}

std::string Dictionary::fresh_memory_name(const std::string& base) const {
  if (!reg_.memory_exists(base)) return base;
  for (int i = 2;; ++i) {
    std::string name = base + "~" + std::to_string(i);
    if (!reg_.memory_exists(name)) return name;
  }
}

void Dictionary::open_pair(Place place, const std::string& prt, const std::string& dic,
                           const std::string& prt_source, const std::string& dic_source) {
  extdb::Database& parts = reg_.open(kPartsSelector, place, prt);
  DicIndex index;
  try {
    extdb::Database& words = reg_.open(kWordsSelector, place, dic);
    check_pair_files(parts, prt_source.empty() ? prt : prt_source, words,
                     dic_source.empty() ? dic : dic_source);
    ndic_ = words.open_tree(kNdic);
    andic1_ = words.open_tree(kAndic1);
    andic2_ = words.open_tree(kAndic2);
    names_ = {};
    if (words.tree_names([](const std::string& name) { return name == kNamesTree; }))
      names_ = words.open_tree(kNamesTree);
    index = DicIndex::open(parts, words, {ndic_, andic1_, andic2_, names_});
  } catch (...) {
    reg_.close(kWordsSelector);
    reg_.close(kPartsSelector);
    throw;
  }
  if (main_facts_) {
    state::put_bt_sel(*main_facts_, kWordsSelector, kNdic, ndic_);
    state::put_bt_sel(*main_facts_, kWordsSelector, kAndic1, andic1_);
    state::put_bt_sel(*main_facts_, kWordsSelector, kAndic2, andic2_);
    if (names_.id != 0) state::put_bt_sel(*main_facts_, kWordsSelector, kNamesTree, names_);
  }
  open_ = true;
  changed_ = false;
  place_ = place;
  prt_name_ = prt;
  dic_name_ = dic;
  prt_source_ = prt_source;
  dic_source_ = dic_source;
  part_index_.reset();
  index_ = std::move(index);
  ++revision_;
}

void Dictionary::begin_dic(const std::filesystem::path& folder) {
  const std::string p = folder_text(folder);
  std::optional<std::string> alphab = core::read_text_file(p + kLettersFile);
  if (!alphab) throw core::FileError("Can't read " + p + kLettersFile);
  LetterClasses letters;
  letters.read_facts(*alphab, kLettersFile);
  const std::string prt_mem = fresh_memory_name(kPartsFile);
  const std::string dic_mem = fresh_memory_name(kWordsFile);
  // Copy each file into memory under the load selectors, so that a failure
  // leaves nothing open.
  try {
    reg_.open(kLoadParts, Place::in_file, p + kPartsFile);
    reg_.copy_to_memory(kLoadParts, prt_mem);
    reg_.close(kLoadParts);
    reg_.open(kLoadWords, Place::in_file, p + kWordsFile);
    reg_.copy_to_memory(kLoadWords, dic_mem);
    reg_.close(kLoadWords);
    open_pair(Place::in_memory, prt_mem, dic_mem, p + kPartsFile, p + kWordsFile);
  } catch (...) {
    reg_.close(kLoadParts);
    reg_.close(kLoadWords);
    if (reg_.memory_exists(prt_mem)) reg_.drop_memory(prt_mem);
    if (reg_.memory_exists(dic_mem)) reg_.drop_memory(dic_mem);
    throw;
  }
  letters_ = std::move(letters);
  ++revision_;
  dic_dir_ = DicDir{p, Place::in_file};
}

void Dictionary::close_dic() {
  if (!open_) return;
  if (in_ram(place_) && changed_ && !prt_source_.empty()) {
    // A word was added to the memory copy: keep it in the files the copy
    // came from (each copy is written to a new file renamed over the old).
    reg_.copy_to_file(kPartsSelector, prt_source_);
    reg_.copy_to_file(kWordsSelector, dic_source_);
  }
  reg_.close(kWordsSelector);
  reg_.close(kPartsSelector);
  if (in_ram(place_)) {
    if (reg_.memory_exists(prt_name_)) reg_.drop_memory(prt_name_);
    if (reg_.memory_exists(dic_name_)) reg_.drop_memory(dic_name_);
  }
  open_ = false;
  changed_ = false;
  part_index_.reset();
  index_ = DicIndex();
  ++revision_;
}

void Dictionary::end_dic() {
  close_dic();
  letters_.clear();
  ++revision_;
}

void Dictionary::open_dic() {
  DicDir d = get_dic_dir();
  if (in_ram(d.place) && d.folder.empty()) {
    // The memory copies of the pair: those last opened, else the usual names.
    std::string prt = prt_name_.empty() || !in_ram(place_) ? kPartsFile : prt_name_;
    std::string dic = dic_name_.empty() || !in_ram(place_) ? kWordsFile : dic_name_;
    open_pair(Place::in_memory, prt, dic, prt_source_, dic_source_);
  } else {
    open_pair(d.place, d.folder + kPartsFile, d.folder + kWordsFile, "", "");
  }
}

namespace {

// Opens a chosen pair under the load selectors and checks its trees; on
// failure nothing stays open.
void open_for_load(extdb::Registry& reg, const std::filesystem::path& word_file) {
  try {
    const std::string parts_file = Dictionary::parts_file_of(word_file).string();
    extdb::Database& parts = reg.open(kLoadParts, Place::in_file, parts_file);
    extdb::Database& words = reg.open(kLoadWords, Place::in_file, word_file.string());
    check_pair_files(parts, parts_file, words, word_file.string());
  } catch (...) {
    reg.close(kLoadParts);
    reg.close(kLoadWords);
    throw;
  }
}

}  // namespace

void Dictionary::check_pair(extdb::Registry& reg, const std::filesystem::path& word_file) {
  open_for_load(reg, word_file);
  reg.close(kLoadParts);
  reg.close(kLoadWords);
}

void Dictionary::load(const std::filesystem::path& word_file, Place place,
                      const std::string& folder) {
  const std::string dic_path = word_file.string();
  const std::string prt_path = parts_file_of(word_file).string();
  // 1. Open and check the chosen pair; nothing of the working one is touched.
  auto close_load = [&] {
    reg_.close(kLoadParts);
    reg_.close(kLoadWords);
  };
  open_for_load(reg_, word_file);
  // 2. Make the working copy and switch over.
  const bool was_open = open_;
  const Place old_place = place_;
  const std::string old_prt = prt_name_, old_dic = dic_name_;
  const std::string old_prt_src = prt_source_, old_dic_src = dic_source_;
  const std::optional<DicDir> old_dir = dic_dir_;
  bool old_closed = false;
  std::string new_prt, new_dic;
  DicDir new_dir;
  std::string prt_src, dic_src;
  try {
    if (in_ram(place)) {
      new_prt = fresh_memory_name(kPartsFile);
      new_dic = fresh_memory_name(kWordsFile);
      reg_.copy_to_memory(kLoadParts, new_prt);
      reg_.copy_to_memory(kLoadWords, new_dic);
      new_dir = DicDir{"", place};
      prt_src = prt_path;
      dic_src = dic_path;
    } else {
      const std::string f = folder_text(folder);
      new_prt = f + kPartsFile;
      new_dic = f + kWordsFile;
      // The working pair may be the very files to be written: it is closed
      // first then (its files stay; the copy replaces them whole or not).
      if (open_ && !in_ram(place_) &&
          (std::filesystem::path(prt_name_) == std::filesystem::path(new_prt) ||
           std::filesystem::path(dic_name_) == std::filesystem::path(new_dic))) {
        close_dic();
        old_closed = true;
      }
      reg_.copy_to_file(kLoadParts, new_prt);
      reg_.copy_to_file(kLoadWords, new_dic);
      new_dir = DicDir{f, Place::in_file};
    }
    close_load();
    if (open_) {
      close_dic();
      old_closed = true;
    }
    open_pair(new_dir.place, new_prt, new_dic, prt_src, dic_src);
    dic_dir_ = new_dir;
  } catch (...) {
    close_load();
    if (in_ram(place)) {
      if (!new_prt.empty() && new_prt != old_prt && reg_.memory_exists(new_prt) && !open_)
        reg_.drop_memory(new_prt);
      if (!new_dic.empty() && new_dic != old_dic && reg_.memory_exists(new_dic) && !open_)
        reg_.drop_memory(new_dic);
    }
    if (was_open && old_closed && !open_) {
      // Reopen the old working pair; a memory copy closed here was written
      // back to its files, so it is taken from them again.
      dic_dir_ = old_dir;
      if (in_ram(old_place) && !old_prt_src.empty()) {
        reg_.open(kLoadParts, Place::in_file, old_prt_src);
        reg_.copy_to_memory(kLoadParts, old_prt);
        reg_.close(kLoadParts);
        reg_.open(kLoadWords, Place::in_file, old_dic_src);
        reg_.copy_to_memory(kLoadWords, old_dic);
        reg_.close(kLoadWords);
      }
      open_pair(old_place, old_prt, old_dic, old_prt_src, old_dic_src);
    }
    throw;
  }
}

void Dictionary::save_as(const std::filesystem::path& word_file) {
  if (!open_) throw std::logic_error("no dictionary is open");
  reg_.copy_to_file(kPartsSelector, parts_file_of(word_file));
  reg_.copy_to_file(kWordsSelector, word_file);
}

void Dictionary::create_in_memory() {
  close_dic();
  const std::string prt = fresh_memory_name(kPartsFile);
  const std::string dic = fresh_memory_name(kWordsFile);
  reg_.create(kPartsSelector, Place::in_memory, prt);
  reg_.close(kPartsSelector);
  extdb::Database& words = reg_.create(kWordsSelector, Place::in_memory, dic);
  for (const char* tree : {kNdic, kAndic1, kAndic2})
    words.close_tree(words.create_tree(tree, kMaxKeyBytes, 4, true));
  words.close_tree(words.create_tree(kNamesTree, kMaxKeyBytes, 4, false));
  reg_.close(kWordsSelector);
  open_pair(Place::in_memory, prt, dic, "", "");
  dic_dir_ = DicDir{"", Place::in_memory};
}

void Dictionary::write_files(const std::filesystem::path& folder) {
  reg_.copy_to_file(kPartsSelector, folder / kPartsFile);
  reg_.copy_to_file(kWordsSelector, folder / kWordsFile);
}

// ---- reading ----

const DicIndex::Refs& Dictionary::refs_under(DicIndex::Tree tree, std::string_view key) {
  return index_.refs(tree, key);
}

const Part& Dictionary::part_at(extdb::Ref ref) {
  if (const Part* p = index_.part(ref)) return *p;
  std::optional<Part> p = part_from_term(reg_.db(kPartsSelector).term(ref));
  if (!p) throw extdb::Error("the dictionary's parts file holds a term that is no part");
  return index_.keep_part(ref, std::move(*p));
}

const Anom& Dictionary::anom_at(extdb::Ref ref) {
  if (const Anom* a = index_.anom(ref)) return *a;
  std::optional<Anom> a = anom_from_term(reg_.db(kWordsSelector).term(ref));
  if (!a) throw extdb::Error("the dictionary's word file holds a record that is no a(...)");
  return index_.keep_anom(ref, std::move(*a));
}

namespace {

// The references under a key as they were when a walk began, held without
// allocating for the usual few: a continuation called during the walk may
// add a word under the same key.
class RefsSnapshot {
 public:
  explicit RefsSnapshot(const DicIndex::Refs& refs) : size_(refs.size()) {
    if (size_ <= small_.size())
      std::copy(refs.begin(), refs.end(), small_.begin());
    else
      large_ = refs;
  }
  const extdb::Ref* begin() const { return large_.empty() ? small_.data() : large_.data(); }
  const extdb::Ref* end() const { return begin() + size_; }

 private:
  std::size_t size_;
  std::array<extdb::Ref, 8> small_{};
  DicIndex::Refs large_;
};

}  // namespace

std::optional<std::string> Dictionary::irregular_form(const std::string& base, PartKind kind,
                                                      int form_no) {
  for (extdb::Ref r : refs_under(DicIndex::andic1, base)) {
    const Anom& a = anom_at(r);
    if (a.base == base && a.part.kind == kind && a.form_no == form_no) return a.form;
  }
  return std::nullopt;
}

std::vector<Part> Dictionary::stored_parts(const std::string& base) {
  std::vector<Part> out;
  for (extdb::Ref r : refs_under(DicIndex::ndic, base)) out.push_back(part_at(r));
  return out;
}

bool Dictionary::each_entry(FunctionRef<bool(const std::string&, const Part&)> k) {
  if (!open_) return false;
  extdb::Database& db = reg_.db(kWordsSelector);
  extdb::Cursor c = db.new_cursor(ndic_);
  std::vector<extdb::KeyRef> entries;
  while (db.key_next(c))
    if (auto at = db.key_current(c)) entries.push_back(*at);
  for (const extdb::KeyRef& e : entries)
    if (k(e.key, Part(part_at(e.ref)))) return true;
  return false;
}

bool Dictionary::ddic(std::string_view word, FunctionRef<bool(Reading&)> k) {
  formflag_ = false;
  if (word.empty()) {
    Reading r{"", Part::simple(PartKind::unknown), 0};
    return k(r);
  }
  auto give = [&](Reading r) {
    formflag_ = true;
    return k(r);
  };
  // The word as a stored base.
  for (extdb::Ref r : RefsSnapshot(refs_under(DicIndex::ndic, word)))
    if (give(Reading{std::string(word), part_at(r), 1})) return true;
  // The word as a stored irregular form.
  for (extdb::Ref r : RefsSnapshot(refs_under(DicIndex::andic2, word))) {
    const Anom& a = anom_at(r);
    if (a.form == word && give(Reading{a.base, a.part, a.form_no})) return true;
  }
  // The word as a regular inflection of a stored base.
  if (open_) {
    bool stop = rmorpho(word, letters_, [&](const Candidate& cand) {
      for (extdb::Ref r : RefsSnapshot(refs_under(DicIndex::ndic, cand.base))) {
        const Part& p = part_at(r);
        // eq_parts with the candidate's kind (n, v, adj or adv): the kinds alone.
        if (p.kind != cand.kind) continue;
        // The candidate's form number alone is made: the one form it must be.
        if (rules_.check_form(cand.base, p, cand.form_no) == word && give(Reading{cand.base, p, cand.form_no}))
          return true;
      }
      return false;
    });
    if (stop) return true;
  }
  if (!formflag_) {
    Reading r{std::string(word), Part::simple(PartKind::unknown), 0};
    return k(r);
  }
  return false;
}

std::vector<Reading> Dictionary::readings(std::string_view word) {
  std::vector<Reading> out;
  out.reserve(2);  // most words have one or two readings
  ddic(word, [&](Reading& r) {
    out.push_back(std::move(r));
    return false;
  });
  return out;
}

bool Dictionary::ddic_forms(const std::string& base, const Part& part,
                            FunctionRef<bool(const std::string&, int)> k) {
  formflag_ = false;
  const bool unknown = part.kind == PartKind::unknown;
  if (base.empty() && unknown) return k("", 0);
  for (extdb::Ref r : RefsSnapshot(refs_under(DicIndex::ndic, base))) {
    const Part p = part_at(r);
    if (p != part) continue;
    bool stop = rules_.check_forms(base, p, [&](int no, const std::string& w) {
      formflag_ = true;
      return k(w, no);
    });
    if (stop) return true;
  }
  if (unknown && !formflag_) return k(base, 0);
  return false;
}

std::optional<Reading> Dictionary::check_word(const std::string& word, const Part& part) {
  std::optional<Reading> out;
  ddic(word, [&](const Reading& r) {
    if (r.part != part) return false;
    out = r;
    return true;
  });
  return out;
}

// ---- storing ----

extdb::Ref Dictionary::intern_part(const Part& part) {
  if (!part_index_) {
    part_index_.emplace();
    reg_.db(kPartsSelector).chain_terms(kPartsChain, [&](extdb::Ref r, const facts::Term& t) {
      if (auto p = part_from_term(t)) part_index_->push_back({part_text(*p), r});
      return false;
    });
  }
  const std::string text = part_text(part);
  for (const auto& [t, r] : *part_index_)
    if (t == text) return r;
  extdb::Ref r = reg_.db(kPartsSelector).chain_append(kPartsChain, part_to_term(part));
  part_index_->push_back({text, r});
  return r;
}

void Dictionary::store(const std::string& word, extdb::Ref part_ref, const Part& part,
                       const std::vector<SourceForm>& records) {
  if (word.size() > kMaxKeyBytes) throw std::invalid_argument("word too long for the dictionary");
  for (const SourceForm& f : records)
    if (f.form.size() > kMaxKeyBytes)
      throw std::invalid_argument("form too long for the dictionary");
  // The index forgets each key once the engine holds its new entry, so that
  // an insert that fails leaves both alike.
  extdb::Database& words = reg_.db(kWordsSelector);
  words.key_insert(ndic_, word, part_ref);
  changed_ = true;
  ++revision_;
  index_.forget(DicIndex::ndic, word);
  for (const SourceForm& f : records) {
    extdb::Ref r = words.chain_append(kAnomsChain, anom_to_term(Anom{word, part, f.form_no, f.form}));
    words.key_insert(andic1_, word, r);
    index_.forget(DicIndex::andic1, word);
    words.key_insert(andic2_, f.form, r);
    index_.forget(DicIndex::andic2, f.form);
  }
}

void Dictionary::add_word(const std::string& word, const Part& part,
                          const std::vector<SourceForm>& records) {
  if (!open_) throw std::logic_error("no dictionary is open");
  store(word, intern_part(part), part, records);
  reg_.flush(kWordsSelector);
  reg_.flush(kPartsSelector);
}

void Dictionary::add_word_in_order(const std::string& word, const Part& part,
                                   const std::vector<SourceForm>& records) {
  if (!open_) throw std::logic_error("no dictionary is open");
  intern_part(part);  // fills the index
  const std::string text = part_text(part);
  std::optional<extdb::Ref> latest;
  for (const auto& [t, r] : *part_index_)
    if (t == text) latest = r;
  const DicIndex::Refs& under = refs_under(DicIndex::ndic, word);
  if (!under.empty() && *latest <= under.back()) {
    latest = reg_.db(kPartsSelector).chain_append(kPartsChain, part_to_term(part));
    part_index_->push_back({text, *latest});
  }
  store(word, *latest, part, records);
}

bool Dictionary::is_name(std::string_view lower_word) {
  return !refs_under(DicIndex::names, lower_word).empty();
}

bool Dictionary::add_name(const std::string& lower_word, bool flush) {
  if (!open_) throw std::logic_error("no dictionary is open");
  if (lower_word.empty() || lower_word.size() > kMaxKeyBytes)
    throw std::invalid_argument("name too long for the dictionary");
  if (is_name(lower_word)) return false;
  extdb::Database& words = reg_.db(kWordsSelector);
  if (names_.id == 0) {
    // A word file made before the names list gets its tree with the first name.
    names_ = words.create_tree(kNamesTree, kMaxKeyBytes, 4, false);
    index_.attach(DicIndex::names, names_);
    if (main_facts_) state::put_bt_sel(*main_facts_, kWordsSelector, kNamesTree, names_);
  }
  extdb::Ref r = words.chain_append(kNamesChain, facts::Term::compound("n", {facts::Term::str(lower_word)}));
  words.key_insert(names_, lower_word, r);
  changed_ = true;
  ++revision_;
  index_.forget(DicIndex::names, lower_word);
  if (flush) reg_.flush(kWordsSelector);
  return true;
}

std::size_t Dictionary::take_names(const std::filesystem::path& word_file) {
  if (!open_) throw std::logic_error("no dictionary is open");
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string copy = (fs::temp_directory_path(ec) / "velmor-names-XXXXXX").string();
  const int fd = ::mkstemp(copy.data());
  if (fd < 0) throw core::FileError("Cannot make a copy of \"" + word_file.string() + "\" to read");
  ::close(fd);
  // The copy goes with its side files, whatever happens.
  const auto discard = [&] {
    reg_.close(kLoadWords);
    try {
      reg_.delete_file(copy);
    } catch (const std::exception&) {
      fs::remove(copy, ec);
    }
  };
  std::vector<std::string> names;
  try {
    fs::copy_file(word_file, copy, fs::copy_options::overwrite_existing);
    extdb::Database& source = reg_.open(kLoadWords, Place::in_file, copy);
    source.chain_terms(kNamesChain, [&](extdb::Ref, const facts::Term& t) {
      if (t.is_compound("n", 1) && t.args()[0].is(facts::TermKind::Str)) names.push_back(t.args()[0].text());
      return false;
    });
  } catch (const fs::filesystem_error& ex) {
    discard();
    throw core::FileError("Cannot copy \"" + word_file.string() + "\": " + ex.code().message());
  } catch (...) {
    discard();
    throw;
  }
  discard();
  std::size_t added = 0;
  for (const std::string& name : names)
    if (!name.empty() && name.size() <= kMaxKeyBytes && add_name(name, false)) ++added;
  if (added > 0) reg_.flush(kWordsSelector);
  return added;
}

std::vector<std::string> round_trip_problems(Dictionary& dic) {
  std::vector<std::pair<std::string, Part>> entries;
  dic.each_entry([&](const std::string& base, const Part& part) {
    entries.emplace_back(base, part);
    return false;
  });
  std::vector<std::string> problems;
  for (const auto& [base, part] : entries) {
    for (const auto& [no, form] : dic.rules().all_forms(base, part)) {
      bool found = false;
      dic.ddic(form, [&](const Reading& r) {
        found = r.base == base && r.part == part && r.form_no == no;
        return found;
      });
      if (!found)
        problems.push_back("form " + form + " of " + base + " (" + part_text(part) + ") number " +
                           std::to_string(no) + " does not read back");
    }
  }
  return problems;
}

}  // namespace velmor::lexicon
