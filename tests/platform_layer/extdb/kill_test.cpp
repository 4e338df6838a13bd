// A writer killed again and again at random moments: large terms, so that
// checkpoints run and some kills land inside one, and a new file now and
// then, so that some kills land before its first checkpoint. Every reopen
// must succeed and hold every write the writer reported done, and no
// reference may be given twice. And a writer of bulk changes, killed inside
// them and between: every reopen holds whole bulk changes only.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>

#include "platform_layer/extdb/extdb.h"
#include "child_process.h"
#include "temp_dir.h"

namespace velmor::extdb {
namespace {

using facts::Term;

constexpr int kRounds = 45;
constexpr int kNewFileEvery = 9;  // rounds 0, 9, 18, ... start a new file

// What the writer reports once a call has returned.
struct Report {
  enum Kind : std::int32_t { added, deleted, rolled_back } kind;
  std::uint32_t ref;
  std::int32_t n;  // the number of an added term
};

// Term number n: some 20 to 60 KB, its bytes depending on n.
Term big_term(std::int32_t n) {
  const std::size_t size = 20000 + static_cast<std::size_t>(n) * 7919 % 40000;
  return Term::compound("t", {Term::integer(n), Term::str(std::string(size, static_cast<char>('a' + n % 26)))});
}

// The child: appends big terms, deletes the oldest, and rolls back an
// append now and then, reporting each to `out` once it returned. Never
// returns.
[[noreturn]] void write_until_killed(const std::string& file, bool create, unsigned seed, int out) {
  try {
    Registry reg;
    Database& d = create ? reg.create("kb", Place::in_file, file) : reg.open("kb", Place::in_file, file);
    std::deque<Ref> live;
    std::int32_t next_n = 0;
    d.chain_terms("general", [&](Ref r, const Term& t) {
      live.push_back(r);
      next_n = std::max<std::int32_t>(next_n, static_cast<std::int32_t>(t.args()[0].as_int()) + 1);
      return false;
    });
    std::mt19937 rng(seed);
    for (;;) {
      Report rep{};
      const unsigned pick = rng() % 10;
      if (pick < 3 && !live.empty()) {
        d.term_delete(live.front());
        rep = {Report::deleted, live.front().value(), 0};
        live.pop_front();
      } else if (pick == 3) {
        Ref lost;
        try {
          d.atomically([&] {
            lost = d.chain_append("general", big_term(next_n));
            throw 0;
          });
        } catch (int) {
        }
        rep = {Report::rolled_back, lost.value(), 0};
      } else {
        const std::int32_t n = next_n++;
        const Ref r = d.chain_append("general", big_term(n));
        live.push_back(r);
        rep = {Report::added, r.value(), n};
      }
      if (write(out, &rep, sizeof rep) != sizeof rep) _exit(2);
    }
  } catch (...) {
    _exit(1);
  }
}

TEST(KilledWriter, EveryReopenHoldsEveryReportedWriteAndNoReferenceTwice) {
  testing::TempDir dir;
  const std::string file = dir.file("inf.kbo");
  std::mt19937 rng(20261226);
  std::map<std::uint32_t, std::int32_t> live;  // ref -> term number, as reported
  std::set<std::uint32_t> given;               // every reference reported so far
  int files_killed_before_any_checkpoint = 0;

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const bool create = round % kNewFileEvery == 0;
    if (create) {
      live.clear();
      given.clear();
    }
    // New files are killed early, mostly before their first checkpoint;
    // the others after up to some 9 MB, past one or two checkpoints.
    const int kill_after = static_cast<int>(1 + rng() % (create ? 40 : 150));
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    const pid_t child = testing::start_child([&]() -> int {
      close(pipefd[0]);
      write_until_killed(file, create, static_cast<unsigned>(round), pipefd[1]);
    });
    ASSERT_GE(child, 0);
    close(pipefd[1]);
    std::vector<Report> reports;
    for (Report r; static_cast<int>(reports.size()) < kill_after &&
                   read(pipefd[0], &r, sizeof r) == sizeof r;) {
      reports.push_back(r);
    }
    kill(child, SIGKILL);
    const int ended = testing::wait_child(child);
    for (Report r; read(pipefd[0], &r, sizeof r) == sizeof r;) reports.push_back(r);
    close(pipefd[0]);
    ASSERT_EQ(ended, -1) << "the writer ended by itself";
    ASSERT_GE(static_cast<int>(reports.size()), kill_after);
    if (create && std::filesystem::file_size(file) == 4096) ++files_killed_before_any_checkpoint;

    for (const Report& r : reports) {
      if (r.kind != Report::deleted) {
        EXPECT_TRUE(given.insert(r.ref).second) << "reference " << r.ref << " given twice";
      }
      if (r.kind == Report::added) live[r.ref] = r.n;
      if (r.kind == Report::deleted) live.erase(r.ref);
    }

    // The reopened file holds the reported state, but for the one call the
    // kill may have cut off after it was done and before it was reported.
    Registry reg;
    Database* d = nullptr;
    ASSERT_NO_THROW(d = &reg.open("kb", Place::in_file, file));
    std::map<std::uint32_t, std::int32_t> present;
    d->chain_terms("general", [&](Ref ref, const Term& t) {
      const auto n = static_cast<std::int32_t>(t.args()[0].as_int());
      EXPECT_EQ(t, big_term(n)) << "term of reference " << ref.value();
      present[ref.value()] = n;
      return false;
    });
    int differences = 0;
    for (const auto& [ref, n] : live) {
      auto it = present.find(ref);
      if (it == present.end()) {
        ++differences;  // a delete done but not reported
      } else {
        EXPECT_EQ(it->second, n) << "reference " << ref;
      }
    }
    for (const auto& [ref, n] : present) {
      if (!live.contains(ref)) {
        ++differences;  // an append done but not reported
        EXPECT_TRUE(given.insert(ref).second) << "reference " << ref << " given twice";
      }
    }
    EXPECT_LE(differences, 1);
    live = present;
    reg.close("kb");
  }
  // The writer of a new file is killed before the first checkpoint in most
  // of those rounds; that every such file reopened is checked above.
  EXPECT_GT(files_killed_before_any_checkpoint, 0);
}

// Bulk change b appends the terms b * 1000 + i for i below bulk_size(b)
// and, but for the first, deletes the chain's first term.
int bulk_size(int b) { return 5 + b * 37 % 40; }

// The numbers of the chain's terms after bulk changes 0 to `last`.
std::deque<std::int32_t> after_bulks(int last) {
  std::deque<std::int32_t> chain;
  for (int b = 0; b <= last; ++b) {
    if (b > 0 && !chain.empty()) chain.pop_front();
    for (int i = 0; i < bulk_size(b); ++i) chain.push_back(b * 1000 + i);
  }
  return chain;
}

// The numbers of the terms of chain "general", in its order.
std::deque<std::int32_t> numbers_of(Database& d) {
  std::deque<std::int32_t> out;
  d.chain_terms("general", [&](Ref, const Term& t) {
    const auto n = static_cast<std::int32_t>(t.args()[0].as_int());
    EXPECT_EQ(t, big_term(n));
    out.push_back(n);
    return false;
  });
  return out;
}

// The child: runs the bulk changes after those the file holds, reporting
// the number of each once it returned. Never returns.
[[noreturn]] void bulk_until_killed(const std::string& file, bool create, int out) {
  try {
    Registry reg;
    Database& d = create ? reg.create("kb", Place::in_file, file) : reg.open("kb", Place::in_file, file);
    const std::deque<std::int32_t> held = numbers_of(d);
    for (std::int32_t b = held.empty() ? 0 : held.back() / 1000 + 1;; ++b) {
      d.atomically_in_bulk([&] {
        if (b > 0) d.term_delete(*d.chain_first("general"));
        for (int i = 0; i < bulk_size(b); ++i) d.chain_append("general", big_term(b * 1000 + i));
      });
      if (write(out, &b, sizeof b) != sizeof b) _exit(2);
    }
  } catch (...) {
    _exit(1);
  }
}

TEST(KilledWriter, EveryReopenHoldsWholeBulkChangesOnly) {
  testing::TempDir dir;
  const std::string file = dir.file("bulk.kbo");
  std::mt19937 rng(20261228);
  int last = -1;  // the last bulk change the file holds
  int journals_left = 0;  // by a kill inside a bulk change
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const bool create = round % 7 == 0;
    if (create) last = -1;
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    const pid_t child = testing::start_child([&]() -> int {
      close(pipefd[0]);
      bulk_until_killed(file, create, pipefd[1]);
    });
    ASSERT_GE(child, 0);
    close(pipefd[1]);
    // Killed after a few changes, somewhere inside the next one or after it.
    const int kill_after = static_cast<int>(1 + rng() % 4);
    int reports = 0;
    for (std::int32_t b; reports < kill_after && read(pipefd[0], &b, sizeof b) == sizeof b; ++reports) last = b;
    usleep(static_cast<useconds_t>(rng() % 40000));
    kill(child, SIGKILL);
    const int ended = testing::wait_child(child);
    for (std::int32_t b; read(pipefd[0], &b, sizeof b) == sizeof b;) last = b;
    close(pipefd[0]);
    ASSERT_EQ(ended, -1) << "the writer ended by itself";
    std::error_code ec;
    if (std::filesystem::file_size(file + "-journal", ec) > 0 && !ec) ++journals_left;

    Registry reg;
    Database* d = nullptr;
    ASSERT_NO_THROW(d = &reg.open("kb", Place::in_file, file));
    const std::deque<std::int32_t> present = numbers_of(*d);
    // The reported changes, and at most the one done but not reported.
    const int held = present.empty() ? -1 : present.back() / 1000;
    EXPECT_GE(held, last);
    EXPECT_LE(held, last + 1);
    EXPECT_EQ(present, after_bulks(held));
    last = held;
    reg.close("kb");
  }
  EXPECT_GT(journals_left, 0);
}

}  // namespace
}  // namespace velmor::extdb
