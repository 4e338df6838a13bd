// A database of many generated bibliographic records, and a process killed
// while it adds records.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>

#include "record_db/fixture.h"

namespace velmor::record_db::testing {
namespace {

// The scale of a library's collection is the benchmark's (bench/record_bench);
// here enough records that a fault of order or of marks shows.
constexpr int kRecords = 20000;
constexpr int kDeletedFrom = kRecords / 2;

std::vector<Field> generated(int i) {
  // One record in a hundred has a title that the marking template finds.
  return {{"Title", (i % 100 == 7 ? "Annals of " : "Studies in ") + std::to_string(i)},
          {"Authors", "Author " + std::to_string(i % 5000) + "; Coauthor " + std::to_string(i % 37)},
          {"Date", std::to_string(1950 + i % 70)},
          {"Source", "Journal " + std::to_string(i % 300)},
          {"n", std::to_string(i)}};
}

void configure(st::DbConfig& cfg) {
  cfg.add(st::has_dic{"authors"});
  cfg.add(st::prop_type{"authors", "list"});
}

TEST_F(StoreTest, ManyRecordsStayWholeAndTheirMarksConsistent) {
  configure(cfg);
  store().open_db();
  std::vector<Ref> refs;
  refs.reserve(kRecords);
  for (int batch = 0; batch < kRecords; batch += 5000) {
    store().atomically([&] {
      for (int i = batch; i < batch + 5000; ++i) refs.push_back(add("Article", generated(i)));
    });
  }
  EXPECT_EQ(key_texts("authors").size(), 5000u + 37u);

  // Browse: from the start, the matches of "annals*" come in chain order,
  // a hundred records apart.
  main.replace(st::w_mode{"search"});
  store().current.clear();
  store().current.values = {{"title", "annals*"}};
  store().save_templ();
  const facts::Term templ = templates.first<st::template_>()->templ;
  ASSERT_TRUE(store().get_first_term());
  search_flags.clear();
  for (int k : {7, 107, 207}) EXPECT_EQ(store().templ_s(templ, "down"), refs[k]);
  EXPECT_EQ(store().templ_s(templ, "up"), refs[107]);
  EXPECT_EQ(store().templ_s(templ, "end"), refs.back());
  EXPECT_EQ(store().templ_s(templ, "up"), refs[kRecords - 93]);

  // Mark by template: one record in a hundred.
  main.replace(st::w_mode{"mark"});
  store().open_db();  // the Template dialog's open; the run closes it
  store().current.clear();
  store().current.values = {{"Title", "ANNALS*"}};
  EXPECT_EQ(store().proc_templ([](Ref) {}), SearchResult::done);
  EXPECT_EQ(keys("selection").size(), static_cast<std::size_t>(kRecords / 100));
  EXPECT_EQ(keys("sorting").size(), static_cast<std::size_t>(kRecords / 100));

  // Unmark ten of them with the space key, delete a hundred records of
  // which ten are marked.
  main.replace(st::w_mode{"search"});
  for (int k = 7; k < 1000; k += 100) {
    main.replace(st::current_ref{refs[k].value()});
    store().read_value(refs[k]);
    ASSERT_EQ(store().current.mark, "1");
    store().key_react(Key::space());
  }
  std::set<Ref> deleted;
  for (int k = kDeletedFrom; k < kDeletedFrom + 100; ++k) {
    main.replace(st::current_ref{refs[k].value()});
    main.remove_all<st::del_flag>();
    questions.answerAsk(0);
    store().key_react({Key::del});
    deleted.insert(refs[k]);
  }
  EXPECT_EQ(beeps, 0);
  store().close_db();

  // Reopened: nothing lost, and every mark names a record that is there.
  store().open_db();
  std::size_t n = 0;
  int expect = 0;
  store().bib().chain_terms("general", [&](Ref r, const facts::Term&) {
    if (expect == kDeletedFrom) expect = kDeletedFrom + 100;
    EXPECT_EQ(r, refs[expect]);
    ++expect;
    ++n;
    return false;
  });
  EXPECT_EQ(n, static_cast<std::size_t>(kRecords - 100));
  const auto selection = keys("selection");
  const auto sorting = keys("sorting");
  EXPECT_EQ(selection.size(), static_cast<std::size_t>(kRecords / 100 - 10 - 1));
  EXPECT_EQ(sorting.size(), selection.size());
  std::set<std::string> selected;
  for (auto& k : selection) selected.insert(k.key);
  for (auto& k : sorting) {
    EXPECT_FALSE(deleted.count(k.ref));
    EXPECT_TRUE(selected.count(extdb::ref_to_text(k.ref)));
  }
  main.remove_all<st::del_flag>();
  store().read_value(refs[kRecords - 93]);
  EXPECT_EQ(store().current.values, generated(kRecords - 93));
  EXPECT_EQ(store().current.mark, "1");
  store().close_db();
}

TEST_F(StoreTest, AKilledProcessLosesNoRecordWhoseAddReturned) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child adds records one by one and reports each add that returned.
    // Nothing of the test framework runs here: an error ends the child.
    close(fds[0]);
    try {
      configure(cfg);
      store().open_db();
      for (int i = 0; i < kRecords; ++i) {
        store().current.clear();
        store().current.type = "Article";
        store().current.values = generated(i);
        if (!store().add_rec()) _exit(3);
        if (write(fds[1], &i, sizeof i) != sizeof i) _exit(2);
      }
    } catch (...) {
      _exit(4);
    }
    _exit(0);
  }
  close(fds[1]);
  std::random_device rd;
  const int kill_after = 20 + static_cast<int>(rd() % 400);
  int last = -1;
  for (int got; last + 1 < kill_after && read(fds[0], &got, sizeof got) == sizeof got;) last = got;
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(fds[0]);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);
  ASSERT_EQ(last + 1, kill_after);

  configure(cfg);
  store().open_db();
  std::set<std::string> stored;
  store().bib().chain_terms("general", [&](Ref r, const facts::Term&) {
    store().read_value(r);
    stored.insert(store().current.get_val("n"));
    return false;
  });
  for (int i = 0; i <= last; ++i) EXPECT_TRUE(stored.count(std::to_string(i))) << "record " << i << " of " << last;
  EXPECT_GE(stored.size(), static_cast<std::size_t>(last + 1));
  store().close_db();
}

}  // namespace
}  // namespace velmor::record_db::testing
