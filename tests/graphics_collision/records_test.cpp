// The motion record and the collision record in chain "draw_vars": stored,
// replaced in place, forgotten, and the facts of the same names that are
// not the drawing's records.
#include "drawing_fixture.h"

namespace velmor::graphics::testing {
namespace {

using Records = DrawingTest;

const DrawShift kMove{1, "dot", 1, 2.0, -1.0, 0.0};
const DrawShift kTurn{2, "line", 3, 10.0, 20.0, 0.5235983};

TEST_F(Records, TheMotionRecordIsStoredOnceThenReplacedInPlace) {
  remember_dr_shift(kb, kMove);
  EXPECT_EQ(records(), (Texts{"draw_shift(1,\"dot\",1,2,-1,0)"}));
  const auto first = refs(kDrawVars);
  rem_collision(kb, out, 2, "line", 2, "rectangle", 1);
  // A later step rewrites the one record where it stands, ahead of the
  // collision stored after it.
  remember_dr_shift(kb, kTurn);
  EXPECT_EQ(records(), (Texts{"draw_shift(2,\"line\",3,10,20,0.5235983)", "collision(\"line\",2,\"rectangle\",1)"}));
  EXPECT_EQ(refs(kDrawVars).front(), first.front());
  EXPECT_EQ(written(), "");
}

TEST_F(Records, ForgettingTheMotionRecord) {
  // None stored: fails, writing nothing.
  EXPECT_FALSE(del_dr_shift(kb, out));
  EXPECT_EQ(written(), "");
  remember_dr_shift(kb, kMove);
  store("draw_vars", pred("other", {i(1)}));
  EXPECT_TRUE(del_dr_shift(kb, out));
  EXPECT_EQ(written(), "\nDeleted 1.");
  EXPECT_EQ(records(), (Texts{"other(1)"}));
  // The next step stores it again, at the end of the chain.
  remember_dr_shift(kb, kTurn);
  EXPECT_EQ(records().back(), "draw_shift(2,\"line\",3,10,20,0.5235983)");
}

TEST_F(Records, AMotionFactOfOtherKindsIsOverwrittenButNeverForgotten) {
  // Stored by hand with an integer in place of the kind.
  store("draw_vars", pred("draw_shift", {i(1), i(7), i(1), r(0), r(0), r(0)}));
  EXPECT_FALSE(del_dr_shift(kb, out));
  EXPECT_EQ(records(), (Texts{"draw_shift(1,7,1,0,0,0)"}));
  remember_dr_shift(kb, kMove);
  EXPECT_EQ(records(), (Texts{"draw_shift(1,\"dot\",1,2,-1,0)"}));
}

TEST_F(Records, OnlyTheRecordsOfChainDrawVarsAreReplaced) {
  // The user's own draw_shift fact and rule in chain "general" answer a
  // question about draw_shift, but are no motion record.
  store("general", pred("draw_shift", {i(9), s("dot"), i(9), r(9), r(9), r(9)}));
  kb.insert_kb(1, "general", pred("draw_shift", {i(8), s("dot"), i(8), r(8), r(8), r(8)}),
               pred("other", {i(1)}));
  remember_dr_shift(kb, kMove);
  EXPECT_EQ(facts("general"), (Texts{"draw_shift(9,\"dot\",9,9,9,9)", "draw_shift(8,\"dot\",8,8,8,8)"}));
  EXPECT_EQ(records(), (Texts{"draw_shift(1,\"dot\",1,2,-1,0)"}));
}

TEST_F(Records, ACollisionNamesTheTestedObjectFirstByItsOrder) {
  EXPECT_TRUE(rem_collision(kb, out, 2, "line", 2, "rectangle", 1));
  EXPECT_EQ(records(), (Texts{"collision(\"line\",2,\"rectangle\",1)"}));
  EXPECT_EQ(written(), "");  // nothing older to forget
  EXPECT_TRUE(rem_collision(kb, out, 1, "line", 2, "rectangle", 1));
  EXPECT_EQ(records(), (Texts{"collision(\"rectangle\",1,\"line\",2)"}));
  EXPECT_EQ(written(), "\nDeleted 1.");
  // Any other order changes nothing.
  for (const int order : {0, 3, -1}) EXPECT_FALSE(rem_collision(kb, out, order, "line", 5, "ellipse", 6));
  EXPECT_EQ(records(), (Texts{"collision(\"rectangle\",1,\"line\",2)"}));
  EXPECT_EQ(written(), "");
}

TEST_F(Records, ClearingCollisionsForgetsEachRecordOnceAndLeavesOtherKinds) {
  const sterm twice = pred("collision", {s("line"), i(1), s("ellipse"), i(2)});
  store("draw_vars", twice);
  store("draw_vars", pred("collision", {s("line"), i(1), s("ellipse"), i(3)}));
  store("draw_vars", twice);
  store("draw_vars", pred("collision", {i(1), i(1), i(1), i(1)}));  // stored by hand, other kinds
  clear_collision(kb, out);
  // The copies go with one forget, the other record with its own.
  EXPECT_EQ(written(), "\nDeleted 2.\nDeleted 1.");
  EXPECT_EQ(records(), (Texts{"collision(1,1,1,1)"}));
  // A new record stands beside the one of other kinds.
  rem_collision(kb, out, 2, "rectangle", 1, "rectangle", 2);
  EXPECT_EQ(records(), (Texts{"collision(1,1,1,1)", "collision(\"rectangle\",1,\"rectangle\",2)"}));
  clear_collision(kb, out);
  clear_collision(kb, out);  // nothing left to forget: nothing written
  EXPECT_EQ(written(), "\nDeleted 1.");
}

}  // namespace
}  // namespace velmor::graphics::testing
