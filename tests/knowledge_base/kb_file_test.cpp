// The knowledge-base file: reopening, memory copies, loading another one,
// saving a copy, erasing, a damaged file, a file in use, and a writer
// killed at random moments.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <random>

#include "kb_fixture.h"
#include "platform_layer/extdb/child_process.h"
#include "platform_layer/extdb/damaged_files.h"

namespace velmor::kb::testing {
namespace {

using extdb::Place;

class KbFile : public ::testing::Test {
 protected:
  int count(KnowledgeBase& kb) {
    int n = 0;
    kb.clause([&](const Clause&) { return ++n, false; });
    return n;
  }
  TempDir dir;
  state::ScreenSettings settings;
  grammar::Semantics semantics;
  core::OutputRouter out;
  // A knowledge base with a registry of its own.
  struct Instance {
    explicit Instance(KbFile& t) : kb(r, t.settings, t.semantics, t.out, kb_name) {}
    extdb::Registry r;
    std::optional<state::KbName> kb_name;
    KnowledgeBase kb;
  };
};

TEST_F(KbFile, StoredClausesComeBackAfterReopeningInTheFileAndInMemory) {
  const S f = dir.file("inf.kbo");
  for (Place place : {Place::in_file, Place::in_memory}) {
    extdb::Registry r;
    std::optional<state::KbName> kb_name;
    KnowledgeBase kb(r, settings, semantics, out, kb_name);
    kb.open_kb(f, place);
    kb.insert_kb(1, "general", head_of(kCatSeesDog), kTrue);
    kb.close_kb();
  }
  extdb::Registry r;
  std::optional<state::KbName> kb_name;
  KnowledgeBase kb(r, settings, semantics, out, kb_name);
  kb.open_kb(f, Place::in_file);
  EXPECT_EQ(count(kb), 2);
  settings.add(state::indexing_flag{});
  int n = 0;
  kb.ind_clause(sentence(kCatSeesDog), [&](const Clause&) { return ++n, false; });
  EXPECT_EQ(n, 2);
}

// Enough clauses that opening decodes them on several threads: each comes
// back in its place in its chain, with its own head and its keys.
TEST_F(KbFile, AReopenedLargeFileHoldsEveryClauseInOrder) {
  const S f = dir.file("inf.kbo");
  constexpr int kClauses = 9000;
  const auto subject = [](int i) { return "n" + std::to_string(i); };
  std::vector<grammar::sterm> heads;
  for (int i = 0; i < kClauses; ++i) heads.push_back(head_of(statement({w(subject(i))}, w("see", "sees"), {w("dog")})));
  {
    extdb::Registry r;
    std::optional<state::KbName> kb_name;
    KnowledgeBase kb(r, settings, semantics, out, kb_name);
    kb.open_kb(f, Place::in_file);
    kb.db().atomically([&] {
      for (int i = 0; i < kClauses; ++i) kb.insert_kb(1, i % 3 ? "general" : "other", heads[i], kTrue);
    });
    kb.close_kb();
  }
  extdb::Registry r;
  std::optional<state::KbName> kb_name;
  KnowledgeBase kb(r, settings, semantics, out, kb_name);
  kb.open_kb(f, Place::in_file);
  for (const char* chain : {"general", "other"}) {
    int i = std::string(chain) == "general" ? 1 : 0;
    kb.clause(chain, [&](const Clause& c) {
      EXPECT_EQ(c.head, heads[i]) << chain << " " << i;
      i += i % 3 == 2 ? 2 : std::string(chain) == "general" ? 1 : 3;
      return false;
    });
    EXPECT_GE(i, kClauses) << chain;
  }
  settings.add(state::indexing_flag{});
  for (int i : {0, 4500, kClauses - 1}) {
    int found = 0;
    kb.ind_clause(sentence(statement({w(subject(i))}, w("see", "sees"), {w("dog")})), [&](const Clause& c) {
      EXPECT_EQ(c.head, heads[i]);
      return ++found, false;
    });
    EXPECT_EQ(found, 1) << i;
  }
}

// What the memory holds of a knowledge base, as text: each chain's records
// in order (a clause's head, body and flags, a chain step's sentence), and
// the candidates of a few goals with Indexing on.
Texts memory_of(KnowledgeBase& kb, const std::vector<grammar::sent>& goals) {
  const auto text = [](const grammar::sterm& t) { return facts::write_term(grammar::to_facts(t)); };
  Texts out;
  for (const char* chain : {"general", "other"}) {
    kb.clauses().chain_records(chain, [&](const Record& r) {
      if (r.kind == Record::Kind::step) {
        out.push_back(S(chain) + " step " + facts::write_term(grammar::to_facts(*r.step)));
      } else {
        out.push_back(S(chain) + " clause " + text(r.pattern.to_sterm(r.head)) + " :- " +
                      text(r.pattern.to_sterm(r.body)) + " fact " + std::to_string(r.fact) + " open " +
                      std::to_string(r.open) + " plain " + std::to_string(r.plain_out));
      }
      return false;
    });
  }
  for (const grammar::sent& g : goals)
    kb.ind_clause(g, [&](const Clause& c) { return out.push_back("candidate " + text(c.head)), false; });
  return out;
}

// Enough terms that opening reads the clauses on other threads, each in a
// table of texts of its own: a mix of facts, rules whose head and body
// share a variable, and chain steps, which are compiled in their places.
// The file opened gives back exactly the memory that stored it, and every
// text of a compiled clause is the store's own.
TEST_F(KbFile, AFileOpenedOnSeveralThreadsHoldsWhatStoringItMade) {
  const S f = dir.file("inf.kbo");
  settings.add(state::indexing_flag{});
  const auto subject = [](int i) { return "n" + std::to_string(i); };
  const auto about = [&](int i) { return statement({w(subject(i))}, w("see", "sees"), {w("dog")}); };
  const grammar::sterm shared_x = grammar::sterm::c{",", {grammar::sterm::v{"@X"}}};
  std::vector<grammar::sent> goals;
  for (int i : {0, 1, 1500, 2999}) goals.push_back(sentence(about(i)));
  Texts stored;
  {
    extdb::Registry r;
    std::optional<state::KbName> kb_name;
    KnowledgeBase kb(r, settings, semantics, out, kb_name);
    kb.open_kb(f, Place::in_file);
    kb.db().atomically([&] {
      for (int i = 0; i < 3000; ++i) {
        const char* chain = i % 4 ? "general" : "other";
        if (i % 11 == 0) {
          kb.insert_kb1(1, chain, sentence(about(i)));
        } else if (i % 5 == 0) {
          kb.insert_kb(1, chain, head_of(statement({"v(\"@X\")"}, w("see", "sees"), {w("dog")})), shared_x);
        } else {
          kb.insert_kb(1, chain, head_of(about(i)), kTrue);
        }
      }
    });
    stored = memory_of(kb, goals);
    kb.close_kb();
  }
  extdb::Registry r;
  std::optional<state::KbName> kb_name;
  KnowledgeBase kb(r, settings, semantics, out, kb_name);
  kb.open_kb(f, Place::in_file);
  EXPECT_EQ(memory_of(kb, goals), stored);
  const Symbols& table = kb.clauses().symbols();
  int texts = 0;
  for (const char* chain : {"general", "other"}) {
    kb.clauses().chain_records(chain, [&](const Record& rec) {
      for (std::uint32_t at = 0; rec.kind == Record::Kind::clause && at < rec.pattern.size(); ++at) {
        const PNode& n = rec.pattern.node(at);
        if (n.kind == PKind::text || n.kind == PKind::c || n.kind == PKind::v) {
          EXPECT_EQ(table.find(*n.v.s), n.v.s) << *n.v.s;
          ++texts;
        }
      }
      for (const std::string* name : rec.pattern.slot_names()) EXPECT_EQ(table.find(*name), name) << *name;
      return false;
    });
  }
  EXPECT_GT(texts, 3000);
}

TEST_F(KbFile, LoadKeepsTheOldKnowledgeBaseWhenTheNewFileFails) {
  extdb::Registry r;
  std::optional<state::KbName> kb_name;
  KnowledgeBase kb(r, settings, semantics, out, kb_name);
  const S good = dir.file("inf.kbo");
  kb.open_kb(good, Place::in_file);
  kb.insert_kb(1, "general", head_of(kCatSeesDog), kTrue);
  const S bad = dir.file("bad.kbo");
  extdb::testing::write_bytes(bad, "this is not a database");
  EXPECT_THROW(kb.load_kb(bad, Place::in_memory), extdb::FileError);
  EXPECT_THROW(kb.load_kb(bad, Place::in_file), extdb::FileError);
  EXPECT_EQ(extdb::testing::read_bytes(bad), "this is not a database");
  EXPECT_EQ(kb.file(), good);
  EXPECT_EQ(count(kb), 1);
  // A database of the engine without the store's trees is no knowledge base.
  const S other = dir.file("other.db");
  r.create("x", Place::in_file, other).chain_append("c", facts::Term::integer(1));
  r.close("x");
  EXPECT_THROW(kb.load_kb(other, Place::in_file), extdb::FileError);
  EXPECT_EQ(count(kb), 1);
  // Loading a good file replaces the old knowledge base.
  const S fresh = dir.file("fresh.kbo");
  kb.load_kb(fresh, Place::in_memory);
  EXPECT_EQ(count(kb), 0);
  kb.insert_kb(1, "general", head_of(kCatSeesDog), kTrue);
  kb.close_kb();
  kb.open_kb(fresh, Place::in_file);
  EXPECT_EQ(count(kb), 1);
}

// A damaged file is checked beside its reading. Whether the check finds
// what the reading never meets (an index that disagrees with its table), or
// the reading fails on the damage first (pages of garbage), the message is
// the check's
// and the knowledge base open before stays open and answering; the file is
// left as it was, with no side file.
TEST_F(KbFile, ADamagedFileLeavesTheOpenKnowledgeBaseInUse) {
  const S big = dir.file("big.kbo");
  {
    Instance made(*this);
    made.kb.open_kb(big, Place::in_file);
    made.kb.db().atomically([&] {
      for (int i = 0; i < 3000; ++i)
        made.kb.insert_kb(1, "general",
                          head_of(statement({w("n" + std::to_string(i))}, w("see", "sees"), {w("dog")})), kTrue);
    });
    made.kb.close_kb();
  }
  const std::string ours = extdb::testing::read_bytes(big);
  ASSERT_GT(ours.size(), 40u * 4096);
  std::string page_garbage = ours;
  for (std::size_t i = 20 * 4096; i < 30 * 4096; ++i) page_garbage[i] = static_cast<char>(i * 7);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"index entry without its row", extdb::testing::index_disagreement(dir, ours, false)},
      {"row missing from its index", extdb::testing::index_disagreement(dir, ours, true)},
      {"pages of garbage", page_garbage},
  };

  Instance open(*this);
  KnowledgeBase& kb = open.kb;
  const S good = dir.file("inf.kbo");
  kb.open_kb(good, Place::in_file);
  kb.insert_kb(1, "general", head_of(kCatSeesDog), kTrue);
  settings.add(state::indexing_flag{});
  const S bad = dir.file("bad.kbo");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    extdb::testing::write_bytes(bad, c.bytes);
    try {
      kb.open_kb(bad, Place::in_file);
      ADD_FAILURE() << "opened";
    } catch (const extdb::FileError& e) {
      EXPECT_THAT(e.what(), ::testing::StartsWith("database file \"" + bad + "\" is damaged: "));
    }
    EXPECT_EQ(extdb::testing::read_bytes(bad), c.bytes);
    for (const char* side : {"-wal", "-shm"}) EXPECT_FALSE(std::filesystem::exists(bad + side)) << side;
    EXPECT_EQ(kb.file(), good);
    const int stored = count(kb);
    int found = 0;
    kb.ind_clause(sentence(kCatSeesDog), [&](const Clause&) { return ++found, false; });
    EXPECT_EQ(found, stored);
    // It still takes changes.
    kb.insert_kb(1, "general", head_of(kCatSeesDog), kTrue);
    EXPECT_EQ(count(kb), stored + 1);
  }
  // The whole file opens, in the place of the one open.
  kb.open_kb(big, Place::in_file);
  EXPECT_EQ(count(kb), 3000);
}

// Whether one is open follows every opening and closing, the file that
// replaced an open one (taken under the other selector) included.
TEST_F(KbFile, AClosedKnowledgeBaseRefusesSearchesUntilOneIsOpenedAgain) {
  extdb::Registry r;
  std::optional<state::KbName> kb_name;
  KnowledgeBase kb(r, settings, semantics, out, kb_name);
  settings.add(state::indexing_flag{});
  const auto search_refused = [&] {
    try {
      kb.ind_clause(sentence(kCatSeesDog), [](const Clause&) { return false; });
    } catch (const core::RuntimeError& e) {
      return e.code() == kNotOpenCode;
    }
    return false;
  };
  EXPECT_TRUE(search_refused());
  kb.open_kb(dir.file("a.kbo"), Place::in_file);
  kb.load_kb(dir.file("b.kbo"), Place::in_memory);
  kb.insert_kb(1, "general", head_of(kCatSeesDog), kTrue);
  EXPECT_FALSE(search_refused());
  kb.close_kb();
  EXPECT_FALSE(kb.is_open());
  EXPECT_TRUE(search_refused());
  kb.open_kb(dir.file("b.kbo"), Place::in_file);
  EXPECT_EQ(count(kb), 1);
  kb.erase_kb();
  EXPECT_FALSE(search_refused());
  EXPECT_EQ(count(kb), 0);
}

TEST_F(KbFile, SaveCopiesButNeverOntoItsOwnFileAndEraseEmpties) {
  extdb::Registry r;
  std::optional<state::KbName> kb_name;
  KnowledgeBase kb(r, settings, semantics, out, kb_name);
  const S f = dir.file("inf.kbo");
  kb.open_kb(f, Place::in_file);
  kb.insert_kb(1, "general", head_of(kCatSeesDog), kTrue);
  try {
    kb.save_kb_as(dir.file(".") + "/inf.kbo");
    ADD_FAILURE() << "saved onto itself";
  } catch (const core::RuntimeError& e) {
    EXPECT_EQ(e.code(), kKbFileCode);
  }
  const S copy = dir.file("copy.kbo");
  kb.save_kb_as(copy);
  kb.erase_kb();
  EXPECT_EQ(count(kb), 0);
  kb.load_kb(copy, Place::in_file);
  EXPECT_EQ(count(kb), 1);
}

TEST_F(KbFile, ASecondInstanceIsToldTheFileIsInUse) {
  const S f = dir.file("inf.kbo");
  extdb::Registry first_r;
  std::optional<state::KbName> first_name;
  KnowledgeBase first(first_r, settings, semantics, out, first_name);
  first.open_kb(f, Place::in_file);
  extdb::Registry second_r;
  std::optional<state::KbName> second_name;
  KnowledgeBase second(second_r, settings, semantics, out, second_name);
  EXPECT_THROW(second.open_kb(f, Place::in_file), extdb::InUseError);
  EXPECT_FALSE(second.is_open());
}

// A child stores clauses and reports each store that returned; it is killed
// after a random count of reports. Every reopen holds every reported clause
// with its keys. (The benchmark stores 10,000; here fewer, to keep the test
// quick under the sanitizers.)
TEST_F(KbFile, AWriterKilledAtRandomLosesNoReportedClause) {
  const S f = dir.file("inf.kbo");
  std::mt19937 rng(7);
  int reported_total = 0;
  for (int round = 0; round < 8; ++round) {
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    const int kill_after = static_cast<int>(1 + rng() % 120);
    const pid_t child = extdb::testing::start_child([&] {
      ::close(pipefd[0]);
      extdb::Registry r;
      std::optional<state::KbName> kb_name;
      KnowledgeBase kb(r, settings, semantics, out, kb_name);
      kb.open_kb(f, Place::in_file);
      for (int i = 0;; ++i) {
        const Ref ref = kb.insert_kb(1, "general", head_of(kCatSeesDog), kTrue);
        const std::uint32_t v = ref.value();
        if (::write(pipefd[1], &v, sizeof v) != sizeof v) return 2;
      }
    });
    ASSERT_GT(child, 0);
    ::close(pipefd[1]);
    std::vector<std::uint32_t> reported;
    std::uint32_t v = 0;
    while (static_cast<int>(reported.size()) < kill_after && ::read(pipefd[0], &v, sizeof v) == sizeof v)
      reported.push_back(v);
    ::kill(child, SIGKILL);
    extdb::testing::wait_child(child);
    ::close(pipefd[0]);
    ASSERT_EQ(static_cast<int>(reported.size()), kill_after);
    reported_total += kill_after;

    extdb::Registry r;
    std::optional<state::KbName> kb_name;
    KnowledgeBase kb(r, settings, semantics, out, kb_name);
    ASSERT_NO_THROW(kb.open_kb(f, Place::in_file)) << "round " << round;
    settings.add(state::indexing_flag{});
    std::vector<std::uint32_t> found;
    kb.ind_clause(sentence(kCatSeesDog), [&](const Clause& c) {
      found.push_back(c.ref.value());
      return false;
    });
    settings.remove_all<state::indexing_flag>();
    for (std::uint32_t ref : reported)
      EXPECT_NE(std::find(found.begin(), found.end(), ref), found.end()) << "round " << round;
    // Every stored clause has its keys, or none was committed at all.
    EXPECT_EQ(static_cast<int>(found.size()), count(kb));
    kb.close_kb();
  }
  EXPECT_GT(reported_total, 8);
}

}  // namespace
}  // namespace velmor::kb::testing
