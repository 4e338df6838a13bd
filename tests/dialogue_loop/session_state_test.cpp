// The session store's accessors: the text cursor, if levels and open blocks.
#include "dialogue_loop/session_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmor::dialogue {
namespace {

TEST(SessionState, StartsWithTheDictionaryInMemoryOnly) {
  SessionState s;
  EXPECT_EQ(s.save_text(), "dic_dir(\"\",\"in_memory\")\n");
  // The saved text above holds no position or block, yet the getters still answer, with 0 and the
  // empty name.
  EXPECT_EQ(get_pos(s), 0);
  EXPECT_EQ(get_err_pos(s), 0);
  EXPECT_EQ(get_block_flag(s), "");
}

TEST(SessionState, ShiftPosSkipsOnceAfterAJump) {
  SessionState s;
  s.replace(pos{10});
  s.add(not_shift_pos_flag{});
  // The flag is used up by this call: the position stays 10 and the flag goes, so the same shift
  // of 5 below gives 15.
  shift_pos1(s, 5);
  EXPECT_EQ(get_pos(s), 10);
  EXPECT_FALSE(s.contains<not_shift_pos_flag>());
  shift_pos1(s, 5);
  EXPECT_EQ(get_pos(s), 15);
  // A shift replaces the stored position; a second one beside it would fail here.
  EXPECT_EQ(s.count<pos>(), 1u);
}

TEST(SessionState, IfLevelsCountUpFromTheNewest) {
  SessionState s;
  EXPECT_EQ(make_if_flag(s), "1");
  EXPECT_EQ(make_if_flag(s), "2");
  // Dropping the newest level, 2, leaves 1 in front, so the next level is 2 again.
  s.remove_first<if_flag>();
  EXPECT_EQ(make_if_flag(s), "2");
  s.add_front(if_flag{"x"});  // a level that is not a number starts again at 1
  EXPECT_EQ(make_if_flag(s), "1");
  // Left are 1, the second 2, x and the last 1.
  EXPECT_EQ(s.count<if_flag>(), 4u);
}

TEST(SessionState, BlocksNewestFirstThenTheEmptyName) {
  SessionState s;
  s.add_front(block_flag{"sub b"});
  s.add_front(block_flag{"cyc a"});
  EXPECT_EQ(get_block_flag(s), "cyc a");
  std::vector<std::string> seen;
  // The callback notes each name and refuses it, so the walk reaches the empty name and returns
  // false.
  EXPECT_FALSE(get_block_flags(s, [&](const std::string& b) { return seen.push_back(b), false; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"cyc a", "sub b", ""}));
  // Accepting an answer stops the walk.
  seen.clear();
  EXPECT_TRUE(get_block_flags(s, [&](const std::string& b) { return seen.push_back(b), true; }));
  EXPECT_EQ(seen.size(), 1u);
}

TEST(SessionState, CyclePositionsByName) {
  SessionState s;
  s.add(cycle_pos{"a", 3});
  s.add(end_cycle_pos{"a", 40});
  EXPECT_EQ(get_cycle_pos(s, "a"), 3);
  EXPECT_EQ(get_end_cycle_pos(s, "a"), 40);
  EXPECT_EQ(get_cycle_pos(s, "b"), std::nullopt);
}

}  // namespace
}  // namespace velmor::dialogue
