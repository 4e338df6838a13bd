// Access to the stored drawing: the clause heads of "draw_objects", one
// object by kind and number, a polyline's name, replacing a fact in place
// only while it is still there, and the polygon vertex facts.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "graphics/access.h"
#include "graphics/graphics.h"
#include "grammar/sterm.h"
#include "support/drawing_fixture.h"

namespace velmor {
namespace {

using grammar::sterm;
using grammar::sterml;

class Access : public drawing_test::DrawingFixture {
 protected:
  kb::KnowledgeBase& kb() { return s.program().kb; }
  kb::Ref store(std::string_view chain, const sterm& head) { return kb().insert_kb(1, chain, head, graphics::kTrue); }
  kb::Ref store_object(const std::string& kind, int num, sterml attributes) {
    return store("draw_objects", graphics::object_head(kind, num, attributes));
  }
};

TEST_F(Access, TheDrawingIsReadInChainOrderAndAnObjectOfOtherKindsIsNotFound) {
  int seen = 0;
  EXPECT_FALSE(graphics::dr_take_obj(kb(), [&](const sterm&) {
    ++seen;
    return false;
  }));
  EXPECT_EQ(seen, 0);

  store_object("dot", 1, {sterm::r{1}, sterm::col{0}, sterm::r{2}});  // an attribute short
  store_object("dot", 1, {sterm::r{1}, sterm::col{0}, sterm::r{2}, sterm::r{3}});
  store_object("line", 1, {sterm::i{1}, sterm::col{0}, sterm::r{0}, sterm::r{0}, sterm::r{1}, sterm::r{1}});
  store_object("line", 1, {sterm::r{1}, sterm::col{0}, sterm::r{0}, sterm::r{0}, sterm::r{1}, sterm::r{1}});
  std::vector<std::string> heads;
  graphics::dr_take_obj(kb(), [&](const sterm& h) {
    heads.push_back(grammar::to_text(h));
    return false;
  });
  EXPECT_EQ(heads, objects());
  EXPECT_EQ(heads.size(), 4u);

  // The first fact with the kind's count of attributes is the object: a
  // dot with one too few is passed over, a line with an integer radius
  // hides the line after it.
  const auto dot = graphics::dr_move2(kb(), "dot", 1, "rcrr");
  ASSERT_TRUE(dot);
  EXPECT_EQ(graphics::attributes_of(*dot), (sterml{sterm::r{1}, sterm::col{0}, sterm::r{2}, sterm::r{3}}));
  EXPECT_FALSE(graphics::dr_move2(kb(), "line", 1, "rcrrrr"));
  EXPECT_FALSE(graphics::dr_move2(kb(), "dot", 2, "rcrr"));
}

TEST_F(Access, AFactIsReplacedInPlaceOnlyWhileItIsStillThatFactOfThatChain) {
  store_object("dot", 1, {sterm::r{0}, sterm::col{0}, sterm::r{0}, sterm::r{0}});
  store_object("dot", 2, {sterm::r{0}, sterm::col{0}, sterm::r{5}, sterm::r{5}});
  const sterm moved = graphics::object_head("dot", 1, {sterm::r{0}, sterm::col{0}, sterm::r{9}, sterm::r{9}});
  auto found = graphics::dr_move2(kb(), "dot", 1, "rcrr");
  ASSERT_TRUE(found);
  ASSERT_TRUE(graphics::replace_fact(kb(), "draw_objects", *found, moved));
  // It keeps its place before dot 2.
  EXPECT_EQ(objects().front(), grammar::to_text(moved));
  EXPECT_EQ(objects().size(), 2u);

  // What was read is no longer what is stored: nothing is overwritten.
  EXPECT_FALSE(graphics::replace_fact(kb(), "draw_objects", *found, found->head));
  // Nor in another chain than the one named.
  found = graphics::dr_move2(kb(), "dot", 1, "rcrr");
  EXPECT_FALSE(graphics::replace_fact(kb(), "general", *found, found->head));
  // Nor once it is gone.
  graphics::forget(kb(), s.program().state.output, found->head);
  EXPECT_FALSE(graphics::replace_fact(kb(), "draw_objects", *found, moved));
  EXPECT_EQ(objects().size(), 1u);
}

TEST_F(Access, APolylinesNameIsTheFirstNameFactOfItsNumber) {
  EXPECT_FALSE(graphics::take_polyline_name(kb(), 1));
  store("general", graphics::pred_head("polyline", {sterm::i{1}, sterm::i{1}}));  // no text name
  store("general", graphics::pred_head("polyline", {sterm::s{"b"}, sterm::i{2}}));
  store("general", graphics::pred_head("polyline", {sterm::s{"a"}, sterm::i{1}}));
  store("general", graphics::pred_head("polyline", {sterm::s{"c"}, sterm::i{1}}));
  EXPECT_EQ(graphics::take_polyline_name(kb(), 1), "a");
  EXPECT_EQ(graphics::take_polyline_name(kb(), 2), "b");
  EXPECT_FALSE(graphics::take_polyline_name(kb(), 3));
}

TEST_F(Access, PolygonVerticesArePairedAndTakenBackInTheOrderAdded) {
  graphics::DrawingState& d = g().drawing;
  EXPECT_TRUE(graphics::dr_put_polygon1(d, 1.0, 2, 3, {}));
  EXPECT_FALSE(d.contains<graphics::polygon1>());
  // An odd count keeps the whole pairs before it and fails.
  EXPECT_FALSE(graphics::dr_put_polygon1(d, 1.0, 2, 3, {1, 2, 3, 4, 5}));
  for (auto [x, y] : {std::pair{1.0, 2.0}, {3.0, 4.0}}) {
    const auto v = graphics::dr_get_polygon1(d);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->radius, 1.0);
    EXPECT_EQ(v->color, 2u);
    EXPECT_EQ(v->fill, 3u);
    EXPECT_EQ(v->x, x);
    EXPECT_EQ(v->y, y);
  }
  EXPECT_FALSE(graphics::dr_get_polygon1(d));

  const auto none = graphics::dr_restore_polygon(d);
  EXPECT_EQ(none.radius, 0.0);
  EXPECT_EQ(none.color, 0xFFFFFFu);
  EXPECT_EQ(none.fill, 0xFFFFFFu);
  EXPECT_TRUE(none.coords.empty());
  d.add(graphics::polygon{1.0, 10, 11, 1, 2});
  d.add(graphics::polygon{2.0, 20, 21, 3, 4});
  d.add(graphics::polygon{3.0, 30, 31, 5, 6});
  const auto p = graphics::dr_restore_polygon(d);
  EXPECT_EQ(p.radius, 1.0);
  EXPECT_EQ(p.color, 10u);
  EXPECT_EQ(p.fill, 11u);
  EXPECT_EQ(p.coords, (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(d.contains<graphics::polygon>());
}

}  // namespace
}  // namespace velmor
