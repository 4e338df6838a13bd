// The drawing surfaces: the recording canvas, the image canvas over QImage
// and the registry of drawing windows.
#include "platform_layer/gui/canvas.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <map>

#include "platform_layer/gui/window.h"
#include "platform_layer/gui/window_impl.h"

namespace velmor::gui {

// ---- The recording canvas ----

RecordingCanvas::Entry& RecordingCanvas::add(Op op) {
  Entry e;
  e.op = op;
  // A copy, so later changes of pen, brush or font leave recorded entries as they were.
  e.state = state_;
  entries.push_back(std::move(e));
  // The reference holds only until the next add(), which may move the entries; the drawing methods
  // fill it in at once.
  return entries.back();
}

void RecordingCanvas::clear(Colour colour) { add(Op::clear).colour = colour; }
void RecordingCanvas::line(Point from, Point to) { add(Op::line).points = {from, to}; }
void RecordingCanvas::rect(const Rect& r) { add(Op::rect).rect = r; }
void RecordingCanvas::ellipse(const Rect& box) { add(Op::ellipse).rect = box; }
void RecordingCanvas::polygon(const std::vector<Point>& points) { add(Op::polygon).points = points; }
void RecordingCanvas::polyline(const std::vector<Point>& points) { add(Op::polyline).points = points; }

void RecordingCanvas::text(Point baseline, std::string_view text) {
  Entry& e = add(Op::text);
  e.points = {baseline};
  e.text = std::string(text);
}

void RecordingCanvas::textInRect(const Rect& box, std::string_view text, int align) {
  Entry& e = add(Op::text_in_rect);
  e.rect = box;
  e.text = std::string(text);
  e.align = align;
}

// ---- The image canvas ----

namespace {

// Red is the low byte: 0xFF8000 gives red 0, green 128, blue 255.
QColor qcolour(Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A rectangle given by two corners in any order, as the pixels it covers.
QRect normalised(const Rect& r) {
  const int l = std::min(r.left, r.right), rt = std::max(r.left, r.right);
  const int t = std::min(r.top, r.bottom), b = std::max(r.top, r.bottom);
  // Right and bottom are exclusive in Rect, while a QRect built from two points includes both,
  // hence the -1. Left 10 and right 20 give columns 10 to 19, in either order. The outer max keeps
  // an empty rectangle at one pixel: 10 and 10 give column 10.
  return QRect(QPoint(l, t), QPoint(std::max(l, rt - 1), std::max(t, b - 1)));
}

// Drawing calls change image_ at once, outside any paint event, and then ask for a repaint;
// paintEvent only copies the image to the screen.
class CanvasWidget final : public QWidget, public ImageCanvas {
 public:
  explicit CanvasWidget(QWidget* parent) : QWidget(parent) {
    // Tells Qt not to erase the background first, so paintEvent has to cover the whole exposed
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QFont f = QApplication::font();
    state_.font.family = f.family().toStdString();
    // Qt gives -1 as the point size of a font that was set in pixels.
    state_.font.points = f.pointSize() > 0 ? f.pointSize() : 10;
    // A QPainter cannot draw on a null image, so one of at least 1 x 1 must exist before the first
    // drawing call.
    grow(std::max(1, width()), std::max(1, height()));
  }

  // The size the window's layout gives the widget, also right after the
  // window was placed and before events were let through.
  Size size() const override {
    if (QWidget* parent = parentWidget(); parent != nullptr && parent->layout() != nullptr) parent->layout()->activate();
    return {width(), height()};
  }

  void clear(Colour colour) override {
    image_.fill(qcolour(colour));
    update();
  }
  void line(Point from, Point to) override {
    paint(false, [&](QPainter& p) { p.drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y)); });
  }
  void rect(const Rect& r) override {
    paint(true, [&](QPainter& p) { p.drawRect(normalised(r)); });
  }
  void ellipse(const Rect& box) override {
    paint(true, [&](QPainter& p) { p.drawEllipse(normalised(box)); });
  }
  void polygon(const std::vector<Point>& points) override {
    paint(true, [&](QPainter& p) { p.drawPolygon(qpoints(points)); });
  }
  void polyline(const std::vector<Point>& points) override {
    paint(false, [&](QPainter& p) { p.drawPolyline(qpoints(points)); });
  }
  void text(Point baseline, std::string_view t) override {
    // Text does not go through paint(): it needs the font and foreground colour in place of pen
    // and brush.
    QPainter p(&image_);
    setup(p);
    textSetup(p);
    const QString s = qs(t);
    if (!state_.transparent) {
      const QFontMetrics m(p.font());
      // The box starts at the ascent above the baseline: with the baseline at 50, an ascent of 12
      // and a height of 15 it fills rows 38 to 52. It must be filled before the text is drawn over
      // it.
      p.fillRect(QRect(baseline.x, baseline.y - m.ascent(), m.horizontalAdvance(s), m.height()), qcolour(state_.back));
    }
    p.drawText(QPoint(baseline.x, baseline.y), s);
    done();
  }
  void textInRect(const Rect& box, std::string_view t, int align) override {
    QPainter p(&image_);
    setup(p);
    textSetup(p);
    const QRect r = normalised(box);
    // Wrapped text may need more lines than the box has room for; the clip cuts them off.
    p.setClipRect(r);
    if (!state_.transparent) p.fillRect(r, qcolour(state_.back));
    // A value that is neither centre nor right is taken as left.
    const int h = align == kAlignCenter ? Qt::AlignHCenter : align == kAlignRight ? Qt::AlignRight : Qt::AlignLeft;
    p.drawText(r, h | Qt::AlignTop | Qt::TextWordWrap, qs(t));
    done();
  }
  int textWidth(std::string_view t) override { return QFontMetrics(qfont()).horizontalAdvance(qs(t)); }

  Colour pixel(int x, int y) const override {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return kWhite;
    const QRgb c = image_.pixel(x, y);
    // The reverse of qcolour: red goes back to the low byte.
    return static_cast<Colour>(qRed(c)) | static_cast<Colour>(qGreen(c)) << 8 | static_cast<Colour>(qBlue(c)) << 16;
  }
  bool savePng(const std::string& file) const override { return image_.save(QString::fromStdString(file), "PNG"); }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.fillRect(e->rect(), Qt::white);
    // Source and target are the same rectangle, so image pixels and widget pixels match one to
    // one.
    p.drawImage(e->rect().topLeft(), image_, e->rect());
  }
  void resizeEvent(QResizeEvent* e) override {
    grow(e->size().width(), e->size().height());
    QWidget::resizeEvent(e);
  }

 private:
  // The image covers at least w x h; what it held stays, new parts are white.
  void grow(int w, int h) {
    // The image never shrinks, so a drawing survives the window being made smaller and larger
    // again. With an image of 200 x 100, a widget of 50 x 300 leads to 200 x 300.
    if (w <= image_.width() && h <= image_.height()) return;
    QImage bigger(std::max(w, image_.width()), std::max(h, image_.height()), QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    bigger.fill(Qt::white);
    if (!image_.isNull()) {
      // The painter lives only in this block: it must have finished with `bigger` before the image
      // is moved.
      QPainter p(&bigger);
      p.drawImage(0, 0, image_);
    }
    image_ = std::move(bigger);
  }
  static void setup(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
  }
  QPen pen() const {
    QPen pen(qcolour(state_.pen.colour));
    // Qt takes width 0 as a special hairline pen; raising 0 and negative widths to 1 avoids that
    // case.
    pen.setWidth(std::max(1, state_.pen.width));
    if (state_.pen.width > 1) {
      pen.setCapStyle(Qt::RoundCap);
      pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
  }
  QFont qfont() const {
    // Starts from the widget's own font, which supplies the family or size when the state leaves
    // them unset.
    QFont f = font();
    if (!state_.font.family.empty()) f.setFamily(QString::fromStdString(state_.font.family));
    if (state_.font.points > 0) f.setPointSize(state_.font.points);
    f.setBold(state_.font.bold);
    f.setItalic(state_.font.italic);
    f.setUnderline(state_.font.underline);
    return f;
  }
  void textSetup(QPainter& p) const {
    p.setFont(qfont());
    p.setPen(qcolour(state_.fore));
  }
  static QPolygon qpoints(const std::vector<Point>& points) {
    QPolygon poly;
    for (const Point& pt : points) poly << QPoint(pt.x, pt.y);
    return poly;
  }
  // update() only schedules a repaint, so paintEvent does not run while the caller's painter is
  // still active on image_.
  void done() { update(); }
  // Draws on the image with the pen, and the brush when `filled`.
  template <class Draw>
  void paint(bool filled, Draw draw) {
    QPainter p(&image_);
    setup(p);
    p.setPen(pen());
    // Without this a new painter has no brush, so lines and polylines are not filled.
    if (filled) p.setBrush(qcolour(state_.brush));
    draw(p);
    done();
  }

  QImage image_;
};

}  // namespace

ImageCanvas& addImageCanvas(Window& win) {
  QWidget* client = win.client();
  // The client widget is the Qt parent and deletes the canvas with itself; the caller gets a
  // reference and must not delete it.
  auto* widget = new CanvasWidget(client);
  QLayout* lay = client->layout();
  // An existing layout is kept and the canvas is added to it. A new one gets no margins, so that
  // the canvas reaches the edges of the client area.
  if (lay == nullptr) {
    lay = new QVBoxLayout(client);
    lay->setContentsMargins(0, 0, 0, 0);
  }
  lay->addWidget(widget);
  widget->show();
  return *widget;
}

// ---- The registry ----

struct CanvasRegistry::Impl {
  struct Entry {
    Canvas* canvas = nullptr;
    // Tells an entry added without a window from one whose window has gone; `alive` is null in
    // both.
    bool guarded = false;
    // QPointer turns null by itself when the widget is destroyed.
    QPointer<QWidget> alive;
  };
  std::map<WindowId, Entry> entries;
};

CanvasRegistry::CanvasRegistry() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
CanvasRegistry::~CanvasRegistry() = default;

void CanvasRegistry::add(WindowId id, Canvas& canvas, Window* win) {
  Impl::Entry e;
  e.canvas = &canvas;
  if (win != nullptr) {
    e.guarded = true;
    // What is watched is the window's client widget; the canvas pointer itself carries no sign of
    // having become invalid.
    e.alive = win->client();
  }
  // Adding an id again replaces its earlier entry, guard included.
  impl_->entries[id] = std::move(e);
}

void CanvasRegistry::remove(WindowId id) { impl_->entries.erase(id); }

Canvas* CanvasRegistry::find(WindowId id) {
  const auto it = impl_->entries.find(id);
  if (it == impl_->entries.end()) return nullptr;
  // The test must come before `canvas` is handed out, since that pointer may dangle once the
  // window is gone. The dead entry is dropped here, on lookup; nothing removes it at the moment
  // the window closes.
  if (it->second.guarded && it->second.alive.isNull()) {
    impl_->entries.erase(it);
    return nullptr;
  }
  return it->second.canvas;
}

}  // namespace velmor::gui
