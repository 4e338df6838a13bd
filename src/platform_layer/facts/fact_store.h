// Typed fact stores: the program's shared state, one list of facts per kind,
// with consult (read a facts file) and save (write one).
//
//   struct w_mode { static constexpr std::string_view name = "w_mode";
//                   Symbol mode;
//                   static constexpr auto fields() { return Fields<&w_mode::mode>{}; } };
//   struct del_flag { static constexpr std::string_view name = "del_flag"; };
//   using main_facts = FactStore<w_mode, del_flag /*, ...*/>;
//
//   main_facts f;
//   f.replace(w_mode{"search"});
//   f.add(del_flag{});
//   if (f.remove_first<del_flag>()) { /* it was set; now cleared */ }
//   f.for_each<w_mode>([&](const w_mode& m) { return m.mode == "search"; });
//
// Declaring kinds is described in fact_codec.h.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform_layer/core/function_ref.h"
#include "platform_layer/facts/fact_codec.h"
#include "platform_layer/facts/term.h"

namespace velmor::facts {

namespace detail {

// The part of a FactList that does not depend on the kind: a doubly linked
// list of nodes with the walk bookkeeping, compiled once (fact_list.cpp)
// rather than once for every kind of every store.
class FactListCore {
 public:
  struct Node {
    Node* prev = nullptr;
    Node* next = nullptr;
    std::uint64_t stamp = 0;
    bool removed = false;
  };
  // Deletes a node that `push` was given, as the type it was made with.
  using Destroy = void (*)(Node*);

  explicit FactListCore(Destroy destroy) : destroy_(destroy) {}
  FactListCore(const FactListCore&) = delete;
  FactListCore& operator=(const FactListCore&) = delete;
  ~FactListCore();  // destroys every node, marked or not

  // Links `n` (made with new, owned from here on) at the end or the front.
  void push(Node* n, bool front);
  bool remove_first(FunctionRef<bool(const Node&)> match);
  std::size_t remove_all(FunctionRef<bool(const Node&)> match);
  bool remove_first();      // of any fact
  std::size_t remove_all();  // every fact
  bool for_each(FunctionRef<bool(const Node&)> visit) const;

  std::size_t count() const { return live_; }
  // A number that grows with every fact added or removed.
  std::uint64_t changes() const { return changes_; }

 private:
  void erase(Node* n);
  void unlink_and_destroy(Node* n);
  void sweep();

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  Destroy destroy_;
  std::uint64_t next_stamp_ = 0;
  std::size_t live_ = 0;
  std::uint64_t changes_ = 0;
  mutable int walks_ = 0;
  bool has_removed_ = false;
};

}  // namespace detail

// The facts of one kind, in store order.
//
// Enumeration contract: for_each visits, in order, the facts that were in
// the list when the walk began and are still in it when the walk reaches
// them. A fact removed during the walk before the walk reaches it is not
// visited; a fact added during the walk (at either end) is not visited by
// that walk. The fact a callback is given stays valid for the whole call,
// even when the callback removes it. Walks may nest.
template <class K>
class FactList {
 public:
  FactList() : core_(&destroy) {}
  FactList(const FactList&) = delete;
  FactList& operator=(const FactList&) = delete;

  void add(K fact) { core_.push(new Node(std::move(fact)), false); }
  void add_front(K fact) { core_.push(new Node(std::move(fact)), true); }

  // Removes the first fact for which `match` holds. Returns whether one was
  // removed.
  bool remove_first(FunctionRef<bool(const K&)> match) {
    return core_.remove_first([match](const CoreNode& n) { return match(value(n)); });
  }

  // Removes every fact for which `match` holds. Returns how many.
  std::size_t remove_all(FunctionRef<bool(const K&)> match) {
    return core_.remove_all([match](const CoreNode& n) { return match(value(n)); });
  }

  // The same for every fact: the first / all of them.
  bool remove_first() { return core_.remove_first(); }
  std::size_t remove_all() { return core_.remove_all(); }

  // Calls `visit` for each fact in order until it returns true. Returns true
  // when `visit` stopped the walk, false when every fact was visited.
  bool for_each(FunctionRef<bool(const K&)> visit) const {
    return core_.for_each([visit](const CoreNode& n) { return visit(value(n)); });
  }

  std::size_t count() const { return core_.count(); }
  bool empty() const { return core_.count() == 0; }
  // A number that grows with every fact added or removed, so that a reader
  // may keep what it worked out from the facts while the number stays.
  std::uint64_t changes() const { return core_.changes(); }

 private:
  using CoreNode = detail::FactListCore::Node;
  struct Node : CoreNode {
    explicit Node(K&& v) : value(std::move(v)) {}
    K value;
  };
  static const K& value(const CoreNode& n) { return static_cast<const Node&>(n).value; }
  static void destroy(CoreNode* n) { delete static_cast<Node*>(n); }

  detail::FactListCore core_;
};

// One problem met by consult: a line that was skipped, or a file that could
// not be read (line 0).
struct ConsultError {
  std::string file;
  int line = 0;
  int column = 0;  // 0 when the problem is not at one place of the line
  std::string what;
  // "<file>, line <line>, column <column>: <what>", the parts that apply.
  std::string message() const;
};

struct ConsultResult {
  bool missing = false;  // no file existed: nothing was read, not an error
  std::size_t facts_read = 0;
  std::vector<ConsultError> errors;  // in file order
  bool ok() const { return errors.empty(); }
};

// Reads facts text, one fact per line (blank lines are skipped), and hands
// each term to `add`, which throws ConversionError when the term is not a
// fact it takes. A line that does not read or is refused is skipped and
// reported with `file` and its line number; the other lines are still read.
ConsultResult consult_text(std::string_view text, std::string_view file,
                           FunctionRef<void(const Term&)> add);

// consult_text over the file at `path` (read with core::read_text_file).
// A missing file gives missing = true and no errors; a file that exists but
// cannot be read gives one error with line 0.
ConsultResult consult_file(const std::filesystem::path& path, FunctionRef<void(const Term&)> add);

// A store of the fact kinds Kinds, in declaration order (the save order).
// Every kind is a distinct type. All operations take the kind as a template
// argument; the per-kind semantics are FactList's.
//
// A store of many kinds is costly to compile: declare it beside its kind
// list with `extern template class FactStore<...>` and instantiate it in one
// source file (`template class FactStore<...>`), so that the files which only
// hold or pass the store do not compile its members again. A store of very
// many kinds takes long to compile even once: instantiate its members then
// a group a source file, with the VELMOR_FACT_STORE_* macros below. The
// constructor and destructor are defined below the class so that the
// explicit instantiation covers them too.
template <FactKind... Kinds>
class FactStore {
  template <class K>
  static constexpr bool kHolds = (std::is_same_v<K, Kinds> || ...);

  // Consult picks a fact's kind by its name and arity, so these must be
  // distinct (which also keeps every kind's type distinct).
  static constexpr bool distinct_kinds() {
    std::array<std::string_view, sizeof...(Kinds)> names{std::string_view(Kinds::name)...};
    std::array<std::size_t, sizeof...(Kinds)> arities{kArity<Kinds>...};
    for (std::size_t i = 0; i < names.size(); ++i)
      for (std::size_t j = i + 1; j < names.size(); ++j)
        if (names[i] == names[j] && arities[i] == arities[j]) return false;
    return true;
  }
  static_assert(distinct_kinds(), "two fact kinds of the store have the same name and arity");

 public:
  FactStore();
  ~FactStore();
  FactStore(const FactStore&) = delete;
  FactStore& operator=(const FactStore&) = delete;

  // Adds at the end / at the front of the fact's kind.
  template <class K>
  void add(K fact) { list<K>().add(std::move(fact)); }
  template <class K>
  void add_front(K fact) { list<K>().add_front(std::move(fact)); }

  // Removes every fact of the kind, then adds `fact`: for kinds kept to one
  // fact at a time.
  template <class K>
  void replace(K fact) {
    remove_all<K>();
    add(std::move(fact));
  }

  // Removes the first fact of kind K (that matches). Returns whether one was
  // removed; for a flag this is test-and-clear.
  template <class K>
  bool remove_first() { return list<K>().remove_first(); }
  template <class K>
  bool remove_first(FunctionRef<bool(const K&)> match) { return list<K>().remove_first(match); }

  // Removes every fact of kind K (that matches). Returns how many.
  template <class K>
  std::size_t remove_all() { return list<K>().remove_all(); }
  template <class K>
  std::size_t remove_all(FunctionRef<bool(const K&)> match) { return list<K>().remove_all(match); }

  // Enumerates the facts of kind K in order until `visit` returns true;
  // returns true when it did. Stable under changes made during the walk (see
  // FactList).
  template <class K>
  bool for_each(FunctionRef<bool(const K&)> visit) const { return list<K>().for_each(visit); }

  // The first fact of kind K (that matches), as a copy.
  template <class K>
  std::optional<K> first() const {
    std::optional<K> out;
    list<K>().for_each([&](const K& f) { out = f; return true; });
    return out;
  }
  template <class K>
  std::optional<K> first(FunctionRef<bool(const K&)> match) const {
    std::optional<K> out;
    list<K>().for_each([&](const K& f) {
      if (!match(f)) return false;
      out = f;
      return true;
    });
    return out;
  }

  template <class K>
  bool contains() const { return !list<K>().empty(); }
  template <class K>
  bool contains(FunctionRef<bool(const K&)> match) const { return list<K>().for_each(match); }

  template <class K>
  std::size_t count() const { return list<K>().count(); }
  // The changes of the facts of kind K (FactList::changes).
  template <class K>
  std::uint64_t changes() const { return list<K>().changes(); }

  // Removes every fact of every kind.
  void clear() { (remove_all<Kinds>(), ...); }

  // Adds the fact that `t` stands for at the end of its kind (chosen by name
  // and arity). Throws ConversionError, naming what was wrong, when no kind
  // of the store takes `t`; the store is then unchanged.
  void add_term(const Term& t) {
    if (!t.is(TermKind::Compound))
      throw ConversionError("a fact must be a name or a compound, not " + describe_term(t));
    bool name_known = false;
    std::size_t arity = 0;
    bool added = (try_add<Kinds>(t, name_known, arity) || ...);
    if (added) return;
    if (!name_known) throw ConversionError("unknown fact " + t.name());
    throw ConversionError(t.name() + " takes " + std::to_string(arity) + " arguments, not " +
                          std::to_string(t.args().size()));
  }

  // Visits every fact as a term: the kinds in declaration order, each kind's
  // facts in store order; stops when `visit` returns true.
  bool for_each_term(FunctionRef<bool(const Term&)> visit) const {
    return (list<Kinds>().for_each([&](const Kinds& f) { return visit(to_term(f)); }) || ...);
  }

  // The facts text of the whole store, one fact a line, in save order.
  std::string save_text() const;

  // Appends the facts of a facts file to the store (see consult_file).
  ConsultResult consult(const std::filesystem::path& path) {
    return consult_file(path, [this](const Term& t) { add_term(t); });
  }
  ConsultResult consult_text(std::string_view text, std::string_view file) {
    return facts::consult_text(text, file, [this](const Term& t) { add_term(t); });
  }

  // Writes the whole store to `path` atomically (core::write_file_atomic):
  // afterwards the file holds save_text(). Throws core::FileError when it
  // cannot be written; the old file is then left as it was.
  void save(const std::filesystem::path& path) const;

 private:
  template <class K>
  FactList<K>& list() {
    static_assert(kHolds<K>, "this fact kind is not declared in the store");
    return std::get<FactList<K>>(lists_);
  }
  template <class K>
  const FactList<K>& list() const {
    static_assert(kHolds<K>, "this fact kind is not declared in the store");
    return std::get<FactList<K>>(lists_);
  }

  template <class K>
  bool try_add(const Term& t, bool& name_known, std::size_t& arity) {
    if (t.name() != K::name) return false;
    if (!name_known) arity = kArity<K>;
    name_known = true;
    if (t.args().size() != kArity<K>) return false;
    add(from_term<K>(t));
    return true;
  }

  std::tuple<FactList<Kinds>...> lists_;
};

namespace detail {
void append_fact_line(const Term& t, std::string& out);
void save_facts_file(const std::filesystem::path& path, const std::string& text);
}  // namespace detail

// Written with bodies, not defaulted: GCC 12 refuses to instantiate a member
// defaulted out of line on its own (VELMOR_FACT_STORE_LIFETIME).
template <FactKind... Kinds>
FactStore<Kinds...>::FactStore() {}

template <FactKind... Kinds>
FactStore<Kinds...>::~FactStore() {}

template <FactKind... Kinds>
std::string FactStore<Kinds...>::save_text() const {
  std::string out;
  for_each_term([&](const Term& t) {
    detail::append_fact_line(t, out);
    return false;
  });
  return out;
}

template <FactKind... Kinds>
void FactStore<Kinds...>::save(const std::filesystem::path& path) const {
  detail::save_facts_file(path, save_text());
}

}  // namespace velmor::facts

// The members of the store Store (a FactStore type), instantiated in three
// groups, each in a source file of its own, at namespace scope around
// velmor::facts: making and clearing the store, reading facts into it, and
// walking and writing it.
#define VELMOR_FACT_STORE_LIFETIME(Store)                                      \
  template Store::FactStore();                                                \
  template Store::~FactStore();                                               \
  template void Store::clear();
#define VELMOR_FACT_STORE_READING(Store)                                       \
  template void Store::add_term(const ::velmor::facts::Term&);                \
  template ::velmor::facts::ConsultResult Store::consult(const std::filesystem::path&); \
  template ::velmor::facts::ConsultResult Store::consult_text(std::string_view, std::string_view);
#define VELMOR_FACT_STORE_WRITING(Store)                                       \
  template bool Store::for_each_term(                                         \
      ::velmor::FunctionRef<bool(const ::velmor::facts::Term&)>) const;       \
  template std::string Store::save_text() const;                              \
  template void Store::save(const std::filesystem::path&) const;
