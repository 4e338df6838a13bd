// Drawing surfaces of the GUI layer: the Canvas a drawing window paints on,
// in device pixels (origin top left, y downwards) with colours 0x00BBGGRR,
// and its two backends: a recording one, which keeps every operation with
// the state it was drawn in, and an image one, a backing store (QImage)
// that a widget of the window shows, so that an uncovered part of the
// window shows the drawing again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform_layer/gui/event.h"

namespace velmor::gui {

class Window;

// A colour 0x00BBGGRR: red in the low byte.
using Colour = std::uint32_t;
inline constexpr Colour kWhite = 0xFFFFFF;
inline constexpr Colour kBlack = 0x000000;

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Pen {
  int width = 1;
  Colour colour = kBlack;
  friend bool operator==(const Pen&, const Pen&) = default;
};

// A font: the family ("" the GUI's default) and size in points with the
// three styles.
struct Font {
  std::string family;
  int points = 10;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  friend bool operator==(const Font&, const Font&) = default;
};

// Alignment of text in a rectangle: the flags of the drawing's text forms.
enum TextAlign : int { kAlignCenter = 2, kAlignLeft = 5, kAlignRight = 8 };

// The state every operation draws with. A new canvas has a 1-pixel black
// pen, a white brush, black text on white, an opaque text background and
// the default font.
struct CanvasState {
  Pen pen;
  Colour brush = kWhite;
  Colour fore = kBlack;
  Colour back = kWhite;
  bool transparent = false;
  Font font;
  friend bool operator==(const CanvasState&, const CanvasState&) = default;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  // ---- State: kept until set again ----
  void setPen(int width, Colour colour) { state_.pen = Pen{width, colour}; }
  void setBrush(Colour colour) { state_.brush = colour; }
  void setForeColor(Colour colour) { state_.fore = colour; }
  void setBackColor(Colour colour) { state_.back = colour; }
  void setTransparent(bool on) { state_.transparent = on; }
  void setFont(const Font& font) { state_.font = font; }
  const CanvasState& state() const { return state_; }

  // The size of the drawing area in pixels.
  virtual Size size() const = 0;
  // Fills the whole area with `colour`.
  virtual void clear(Colour colour) = 0;
  // Lines and outlines in the pen; areas filled with the brush. Rectangles
  // and ellipses take the corners as given (left may exceed right).
  virtual void line(Point from, Point to) = 0;
  virtual void rect(const Rect& r) = 0;
  virtual void ellipse(const Rect& box) = 0;
  virtual void polygon(const std::vector<Point>& points) = 0;
  virtual void polyline(const std::vector<Point>& points) = 0;
  // Text in the font and foreground colour, on the background colour
  // unless transparent: from `baseline` (its left end on the baseline), or
  // word-wrapped inside `box` from its top, aligned by `align`, clipped.
  virtual void text(Point baseline, std::string_view text) = 0;
  virtual void textInRect(const Rect& box, std::string_view text, int align) = 0;
  // The width of `text` in pixels in the current font.
  virtual int textWidth(std::string_view text) = 0;

 protected:
  CanvasState state_;
};

// Keeps every operation with the state it was drawn in; draws nothing.
// textWidth is 6 pixels a byte, so that tests know the width of a label.
class RecordingCanvas final : public Canvas {
 public:
  enum class Op { clear, line, rect, ellipse, polygon, polyline, text, text_in_rect };
  struct Entry {
    Op op;
    std::vector<Point> points;  // line: from, to; polygon, polyline: the points; text: the baseline
    Rect rect;                  // rect, ellipse, text_in_rect
    std::string text;
    int align = 0;
    Colour colour = 0;          // clear
    CanvasState state;
  };

  explicit RecordingCanvas(Size size) : size_(size) {}
  Size size() const override { return size_; }
  void resize(Size size) { size_ = size; }
  void clear(Colour colour) override;
  void line(Point from, Point to) override;
  void rect(const Rect& r) override;
  void ellipse(const Rect& box) override;
  void polygon(const std::vector<Point>& points) override;
  void polyline(const std::vector<Point>& points) override;
  void text(Point baseline, std::string_view text) override;
  void textInRect(const Rect& box, std::string_view text, int align) override;
  int textWidth(std::string_view text) override { return 6 * static_cast<int>(text.size()); }

  std::vector<Entry> entries;

 private:
  Entry& add(Op op);
  Size size_;
};

// The image backend inside a window: a widget filling the window's client
// area shows a backing image, white at first, on which every operation
// draws (no antialiasing, round caps and joins for pens wider than 1). The
// image grows with the widget, new parts white; it is never scaled.
class ImageCanvas : public Canvas {
 public:
  ~ImageCanvas() override = default;
  // The pixel at (x, y) as 0x00BBGGRR; white outside the image.
  virtual Colour pixel(int x, int y) const = 0;
  // Writes the image as a PNG file; false when it cannot be written.
  virtual bool savePng(const std::string& file) const = 0;
};

// Adds an image canvas to `win`'s client area; it lives as long as the
// window and goes with it.
ImageCanvas& addImageCanvas(Window& win);

// Drawing windows by handle: the canvas a window id names, looked up at
// every use. An entry whose window is gone (destroyed, or its canvas
// deleted) gives nothing, as an id never registered does.
class CanvasRegistry {
 public:
  CanvasRegistry();
  ~CanvasRegistry();
  CanvasRegistry(const CanvasRegistry&) = delete;
  CanvasRegistry& operator=(const CanvasRegistry&) = delete;

  // `canvas` is drawn on for `id` until remove(id). With `win`, the entry
  // also ends when that window is gone.
  void add(WindowId id, Canvas& canvas, Window* win = nullptr);
  void remove(WindowId id);
  // The canvas of `id`; nullptr when it has none (or no longer).
  Canvas* find(WindowId id);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmor::gui
