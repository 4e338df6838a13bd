// A dialogue session whose graphics window is a recording canvas of
// 400 x 300 pixels, for the tests of the draw built-in.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue_loop/dialogue.h"
#include "graphics/graphics.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/gui/canvas.h"
#include "support/dialogue_harness.h"

namespace velmor::drawing_test {

// A window id no real window has: the canvas stands for the graphics
// window under it.
inline constexpr gui::WindowId kCanvasId = 1u << 30;

inline constexpr std::string_view kEnd = "\nSet cursor in front of the sentence.";
inline constexpr std::string_view kCannot = "\nNow I can't execute this action.";

class DrawingFixture : public ::testing::Test {
 protected:
  DrawingFixture() { attach(); }
  void attach();
  graphics::Graphics& g() { return s.program().graphics; }
  // The facts of a chain as text, in chain order.
  std::vector<std::string> chain(std::string_view name);
  std::vector<std::string> objects() { return chain("draw_objects"); }
  // Stores object(Kind, Num, Attributes...) as the draw built-in does.
  void store(const std::string& kind, int num, grammar::sterml attributes, std::string_view in = "draw_objects") {
    grammar::sterml args{grammar::sterm::s{kind}, grammar::sterm::i{num}};
    args.insert(args.end(), attributes.begin(), attributes.end());
    s.program().kb.insert_kb(1, in, grammar::sterm::c{"pred", {grammar::sterm::pred{"object", std::move(args)}}},
                             grammar::sterm::a{"true"});
  }
  // The entries drawn by the run of `text`.
  std::vector<gui::RecordingCanvas::Entry> drawn(const std::string& text);

  testing::DialogueSession s;
  gui::RecordingCanvas canvas{{400, 300}};
};

}  // namespace velmor::drawing_test
