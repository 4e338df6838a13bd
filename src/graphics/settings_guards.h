// Scope guards over the drawing settings that an erase or a redraw sets
// for each object it draws: the pen (dr_dot_p), and the text alignment
// (dr_txt_p) with the window's text colours. Each sets its settings back
// when it leaves, on every path, so that a failed or broken drawing never
// leaves the next object to be stored and drawn with another object's pen
// or in white. Private to src/graphics.
#pragma once

#include <optional>

#include "graphics/graphics.h"

namespace velmor::graphics {

// Sets the pen back to the one it holds on leaving: the pen as it was on
// entry (made the default when there was none), or the one given.
class PenGuard {
 public:
  explicit PenGuard(Graphics& g) : g_(g), pen_(g.get_dr_dot_p()) {}
  PenGuard(Graphics& g, dr_dot_p pen) : g_(g), pen_(pen) {}
  ~PenGuard() { g_.drawing.replace(pen_); }
  PenGuard(const PenGuard&) = delete;
  PenGuard& operator=(const PenGuard&) = delete;
  // The pen of an erase: `radius` in white.
  void erasing(double radius) { set(radius, gui::kWhite); }
  void set(double radius, std::uint32_t colour) { g_.drawing.replace(dr_dot_p{radius, colour}); }

 private:
  Graphics& g_;
  dr_dot_p pen_;
};

// Sets the text alignment back, and the text colours of `canvas` while it
// is still the drawing window's.
class TextGuard {
 public:
  TextGuard(Graphics& g, gui::Canvas& canvas)
      : g_(g),
        canvas_(canvas),
        fore_(canvas.state().fore),
        back_(canvas.state().back),
        align_(g.drawing.first<dr_txt_p>()) {}
  ~TextGuard() {
    if (colours_ && g_.drawing_canvas() == &canvas_) {
      canvas_.setForeColor(fore_);
      canvas_.setBackColor(back_);
    }
    if (align_)
      g_.drawing.replace(*align_);
    else
      g_.drawing.remove_all<dr_txt_p>();
  }
  TextGuard(const TextGuard&) = delete;
  TextGuard& operator=(const TextGuard&) = delete;
  // The text colours set since are kept: only the alignment goes back.
  void keep_colours() { colours_ = false; }

 private:
  Graphics& g_;
  gui::Canvas& canvas_;
  gui::Colour fore_;
  gui::Colour back_;
  std::optional<dr_txt_p> align_;
  bool colours_ = true;
};

}  // namespace velmor::graphics
