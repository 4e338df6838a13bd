// Window operations, controls, and the translation of Qt events into the
// events that window handlers receive.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QKeySequence>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform_layer/gui/window_impl.h"

namespace velmor::gui {

namespace {

// QRect's right() and bottom() name the last pixel inside, one less than left + width, so the far
// edges are worked out from the size. QRect(10, 20, 100, 50) becomes {10, 20, 110, 70}, where
// right() would have given 109.
Rect toRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

int shiftOf(Qt::KeyboardModifiers m) {
  int s = 0;
  if (m & Qt::ShiftModifier) s |= kShift;
  if (m & Qt::ControlModifier) s |= kControl;
  if (m & Qt::AltModifier) s |= kAlt;
  return s;
}

// Any other button gives 0. So does a mouse move, even with a button held down, because Qt reports
// no button of its own for moves.
int buttonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 3;
    default: return 0;
  }
}

Qt::CursorShape qtCursor(CursorShape c) {
  switch (c) {
    case CursorShape::Wait: return Qt::WaitCursor;
    case CursorShape::IBeam: return Qt::IBeamCursor;
    case CursorShape::Cross: return Qt::CrossCursor;
    case CursorShape::PointingHand: return Qt::PointingHandCursor;
    case CursorShape::Arrow: break;
  }
  return Qt::ArrowCursor;
}

// Reverse of qtCursor(). A Qt shape outside the five reads back as Arrow, so cursor() has an
// answer for whatever shape the frame carries.
CursorShape ourCursor(Qt::CursorShape c) {
  switch (c) {
    case Qt::WaitCursor: return CursorShape::Wait;
    case Qt::IBeamCursor: return CursorShape::IBeam;
    case Qt::CrossCursor: return CursorShape::Cross;
    case Qt::PointingHandCursor: return CursorShape::PointingHand;
    default: return CursorShape::Arrow;
  }
}

}  // namespace

// ---- Events from Qt ----

bool EventBridge::eventFilter(QObject* watched, QEvent* event) {
  // Taken as a local because a handler called through send() may destroy the window, and destroy()
  // frees this bridge with its members. The Window object itself outlives the call.
  Window& w = win_;
  // While destroy() is at work, frame and client can still produce events; they pass to Qt
  // untouched.
  if (w.destroyed()) return false;
  const bool on_frame = watched == w.frame();
  switch (event->type()) {
    case QEvent::Close:
      if (!on_frame) return false;
      // Ignoring the event and returning true keeps Qt from closing the frame on its own. Whether
      // the window goes is left to Window::close() and the handler.
      event->ignore();
      w.close();
      return true;
    case QEvent::Resize:
      // Only the frame's resize is reported, with the size of the client area. The event is then
      // passed on, since Qt still has to lay out the widgets inside.
      if (on_frame) {
        const Rect c = w.clientRect();
        w.send(Event::size(c.width(), c.height()));
      }
      return false;
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(event);
      Event e = Event::of(EventKind::Key);
      e.key = k->key();
      e.shift = shiftOf(k->modifiers());
      // One key press can give two events: Key first, then Char if Key was declined. Pressing A
      // without Shift sends Key with key 65 (Qt::Key_A), then Char with text "a" and key 97. A
      // handler that takes the Key suppresses the character.
      if (w.send(e)) return true;
      const QString t = k->text();
      // Keys without printable text, such as Enter with its "\r" or the arrows, send no Char.
      if (!t.isEmpty() && t.at(0).isPrint()) {
        Event c = Event::of(EventKind::Char);
        c.text = us(t);
        c.key = static_cast<int>(t.toUcs4().value(0));
        c.shift = e.shift;
        // The declined Key may still have destroyed the window.
        if (!w.destroyed() && w.send(c)) return true;
      }
      return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      // Positions are relative to the widget that got the event, so only those of the client
      // widget are in client coordinates.
      if (watched != w.client()) return false;
      auto* m = static_cast<QMouseEvent*>(event);
      EventKind k = EventKind::MouseMove;
      if (event->type() == QEvent::MouseButtonPress) k = EventKind::MouseDown;
      if (event->type() == QEvent::MouseButtonRelease) k = EventKind::MouseUp;
      if (event->type() == QEvent::MouseButtonDblClick) k = EventKind::MouseDouble;
      Event e = Event::of(k);
      const QPoint p = m->position().toPoint();
      e.x = p.x();
      e.y = p.y();
      e.button = buttonOf(m->button());
      e.shift = shiftOf(m->modifiers());
      // A handled mouse event goes no further; a declined one still reaches the client widget.
      return w.send(e);
    }
    default:
      return false;
  }
}

// ---- Window ----

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  // Besides filtering events, the bridge is the context object of the timer and control
  // connections. Resetting it cuts them all at once.
  impl_->bridge = std::make_unique<EventBridge>(*this);
}

// Timers and bridge go first, so that no event reaches the handler while the rest is taken apart.
// The frame goes last and takes its child widgets with it; if Qt has already deleted it, the
// guarded pointer is null.
Window::~Window() {
  impl_->timers.clear();
  impl_->bridge.reset();
  impl_->controls.clear();
  impl_->editor.reset();
  if (impl_->frame) delete impl_->frame.data();
}

WindowId Window::id() const { return impl_->id; }
WindowKind Window::kind() const { return impl_->kind; }
Gui& Window::gui() const { return *impl_->gui; }
// The parent is held by id, with 0 for none, and looked up on each call, so no pointer to it is
// kept.
Window* Window::parent() const { return impl_->parent ? impl_->gui->find(impl_->parent) : nullptr; }
bool Window::destroyed() const { return impl_->destroying; }

std::string Window::title() const { return impl_->frame ? us(impl_->frame->windowTitle()) : std::string(); }
void Window::setTitle(std::string_view title) {
  if (impl_->frame) impl_->frame->setWindowTitle(qs(title));
}

Rect Window::outerRect() const {
  QWidget* f = impl_->frame;
  if (!f) return {};
  // The window manager draws a top-level window's frame outside geometry(), so frameGeometry() is
  // needed there. An MDI frame is part of the widget itself, and geometry() already includes it.
  return toRect(f->isWindow() ? f->frameGeometry() : f->geometry());
}

Rect Window::clientRect() const {
  QWidget* f = impl_->frame;
  if (!f) return {};
  if (f->isWindow()) {
    QRect g = f->geometry();
    // The menu bar lies inside the main window's geometry and is cut off the top while visible. A
    // geometry at (100, 130) of 800 x 600 with a menu 24 high gives {100, 154, 900, 730}.
    if (auto* mw = qobject_cast<QMainWindow*>(f); mw && mw->menuWidget() && mw->menuWidget()->isVisible())
      g.setTop(g.top() + mw->menuWidget()->height());
    return toRect(g);
  }
  QWidget* c = impl_->client;
  if (!c) return toRect(f->geometry());
  // The client's offset inside the frame plus the frame's place in the area gives area
  // coordinates. A frame at (50, 40) whose client starts at (4, 28) has its client corner at (54,
  // 68).
  const QPoint at = c->mapTo(f, QPoint(0, 0)) + f->pos();
  return {at.x(), at.y(), at.x() + c->width(), at.y() + c->height()};
}

// Assumes that the new frame has the margins of the present one. With outer {0, 0, 200, 150} and
// client {4, 28, 196, 146}, an outer of {10, 10, 410, 310} gives {14, 38, 406, 306}.
Rect Window::clientFromOuter(const Rect& outer) const {
  const Rect o = outerRect();
  const Rect c = clientRect();
  return {outer.left + (c.left - o.left), outer.top + (c.top - o.top), outer.right + (c.right - o.right),
          outer.bottom + (c.bottom - o.bottom)};
}

void Window::move(const Rect& client) {
  QWidget* f = impl_->frame;
  if (!f) return;
  // Must come before the margins are measured below, since a maximised or minimised frame may have
  // others than a restored one.
  if (f->isMaximized() || f->isMinimized()) f->showNormal();
  const Rect o = outerRect();
  const Rect c = clientRect();
  // The inverse of clientFromOuter(): each margin is taken off instead of added.
  const Rect outer{client.left - (c.left - o.left), client.top - (c.top - o.top),
                   client.right - (c.right - o.right), client.bottom - (c.bottom - o.bottom)};
  if (f->isWindow()) {
    // A top-level widget moves by its frame and sizes by its inside.
    const QRect g = f->geometry();
    const QRect fg = f->frameGeometry();
    f->move(outer.left, outer.top);
    // resize() counts without the window manager's frame, so the frame's share is subtracted: an
    // outer width of 816 around a frame 16 wider than its inside gives 800. The menu bar stays
    // counted, being part of the inside. The lower limit of 1 keeps a tiny request from giving an
    // empty or negative size.
    f->resize(std::max(1, outer.width() - (fg.width() - g.width())),
              std::max(1, outer.height() - (fg.height() - g.height())));
  } else {
    f->setGeometry(toQRect(outer));
  }
}

WindowState Window::state() const {
  QWidget* f = impl_->frame;
  if (!f) return WindowState::Restored;
  // Tested before Maximized because Qt can hold both states at once; a maximised window that was
  // then minimised reports Minimized.
  if (f->isMinimized()) return WindowState::Minimized;
  if (f->isMaximized()) return WindowState::Maximized;
  return WindowState::Restored;
}

void Window::setState(WindowState state) {
  // Focus still due is given before the state changes, so that the order of the two stays as the
  // caller made them.
  impl_->gui->impl_->takeDueFocus();
  QWidget* f = impl_->frame;
  if (!f) return;
  MainData* main = impl_->kind == WindowKind::Main ? impl_->main.get() : nullptr;
  switch (state) {
    case WindowState::Maximized:
      // Not repeated on a window already maximised; that would overwrite the remembered normal
      // geometry with the screen-filling one.
      if (main != nullptr && !f->isMaximized()) {
        // The window takes the screen's free area at once, so that what is
        // placed in it next is placed in its maximised size, whether or not
        // a window manager maximises it, and however late it answers. The
        // frame the window manager draws stays inside the screen.
        main->normal_geometry = f->geometry();
        if (const QScreen* screen = f->screen()) {
          // setGeometry() places the inside, so the free area is shrunk by the frame's margins.
          // With margins of 8 left, right and below and 31 above, a free area of 1920 x 1040 at
          // (0, 0) gives an inside of 1904 x 1001 at (8, 31).
          const QRect frame = f->frameGeometry(), client = f->geometry();
          f->setGeometry(screen->availableGeometry().adjusted(client.left() - frame.left(), client.top() - frame.top(),
                                                              client.right() - frame.right(),
                                                              client.bottom() - frame.bottom()));
        }
      }
      f->showMaximized();
      // Runs the layout now instead of when its posted request is handled, so that sizes read
      // right after this call are already the new ones.
      if (main != nullptr && f->layout() != nullptr) f->layout()->activate();
      break;
    case WindowState::Minimized: f->showMinimized(); break;
    case WindowState::Restored:
      f->showNormal();
      // Maximising set the large geometry by hand, so Qt's own normal geometry cannot be relied
      // on. The saved one is used once and then dropped; a later Restored leaves the window where
      // it has been moved since.
      if (main != nullptr && main->normal_geometry) {
        f->setGeometry(*main->normal_geometry);
        main->normal_geometry.reset();
      }
      if (main != nullptr && f->layout() != nullptr) f->layout()->activate();
      break;
  }
}

void Window::show() {
  impl_->gui->impl_->takeDueFocus();
  if (impl_->frame) impl_->frame->show();
}

namespace {

// A window's MDI frame and the area that holds it; both null for a window
// that no area holds.
struct InArea {
  QMdiSubWindow* sub = nullptr;
  QMdiArea* area = nullptr;
};

InArea inArea(const Window& w) {
  auto* sub = qobject_cast<QMdiSubWindow*>(w.frame());
  QMdiArea* area = sub ? sub->mdiArea() : nullptr;
  return area ? InArea{sub, area} : InArea{};
}

// Whether `top` and, just under it, `below` are the uppermost windows of
// `area`. The area stacks its windows in the order of its viewport's
// children, the last on top; read from there, the order costs no list of
// the windows.
bool onTopInOrder(QMdiArea* area, QMdiSubWindow* below, QMdiSubWindow* top) {
  const QObjectList& children = area->viewport()->children();
  QMdiSubWindow* upper[2] = {nullptr, nullptr};
  int n = 0;
  // Walks from the top down and skips children that are not MDI frames. With children A, B, some
  // other widget, C, the two uppermost are C and B.
  for (auto it = children.rbegin(); it != children.rend() && n < 2; ++it)
    if (auto* s = qobject_cast<QMdiSubWindow*>(*it)) upper[n++] = s;
  return upper[0] == top && upper[1] == below;
}

}  // namespace

void Window::setFocus() {
  Gui::Impl& g = *impl_->gui->impl_;
  const InArea in = inArea(*this);
  // Another window's focus is still due. It is either reduced to its visible effect or really made
  // first, so that the activations end in the order they were asked for.
  if (g.focus_due != 0 && g.focus_due != impl_->id) {
    auto due = g.windows.find(g.focus_due);
    const InArea due_in = due != g.windows.end() ? inArea(*due->second) : InArea{};
    // Equal areas that are not null also mean that due_in.sub is set, which the raise below
    // depends on.
    if (in.area != nullptr && in.area == due_in.area && in.area->activeSubWindow() == in.sub) {
      // Back to the active window before the due one had it: of the two
      // activations only their raising is left to see, the due window's and
      // then this one's; nothing, when the two are on top in that order
      // already (each raise repaints the window).
      g.focus_due = 0;
      if (!onTopInOrder(in.area, due_in.sub, in.sub)) {
        due_in.sub->raise();
        in.sub->raise();
      }
    } else {
      // takeDueFocus() clears focus_due before it calls setFocus() on the due window, so that
      // nested call does not come back here.
      g.takeDueFocus();
    }
  }
  // Also drops a request for this very window, which is being met now.
  g.focus_due = 0;
  // Activating the MDI frame can move the keyboard focus by itself, so the editor or client is
  // given the focus afterwards.
  if (in.area != nullptr) in.area->setActiveSubWindow(in.sub);
  if (impl_->editor) {
    impl_->editor->setFocus();
  } else if (impl_->client) {
    impl_->client->setFocus();
  }
}

// Only one request is kept. With window 5 due, a call for window 7 replaces it, and 5 is not
// activated.
void Window::setFocusBeforeEvents() { impl_->gui->impl_->focus_due = impl_->id; }

void Gui::Impl::takeDueFocus() {
  const WindowId due = std::exchange(focus_due, 0);
  if (due == 0) return;
  // The window is looked up by id because it may have gone since the request was made.
  if (auto it = windows.find(due); it != windows.end() && !it->second->destroyed()) it->second->setFocus();
}

bool Window::visible() const { return impl_->frame && impl_->frame->isVisible(); }

bool Window::close() {
  if (impl_->destroying) return true;
  if (send(Event::close())) return false;
  // A declined Close has been answered by send(), whose default handling destroys the window. This
  // is false when send() dropped the event because Create had not been sent yet.
  return impl_->destroying;
}

void Window::destroy() {
  Impl& d = *impl_;
  if (d.destroying) return;
  // Done while this window still counts as alive; once destroying is set, takeDueFocus() would
  // pass over it.
  d.gui->impl_->takeDueFocus();
  // Set before any handler runs: a nested destroy() returns at once, and send() now lets nothing
  // but Destroy through.
  d.destroying = true;
  Gui& g = *d.gui;
  // Children go first, so that what they save on their way out is in place
  // before their parent's own Destroy runs.
  std::vector<WindowId> kids;
  // The ids are collected first because destroying a window may change the map. Each is looked up
  // again below, as one child's handler may already have destroyed another.
  for (auto& [id, w] : g.impl_->windows)
    if (w->impl_->parent == d.id) kids.push_back(id);
  for (WindowId k : kids)
    if (Window* w = g.find(k)) w->destroy();
  d.timers.clear();
  // Dispatched directly, not through send(), which would drop Destroy for a window that never had
  // its Create.
  if (d.handler) g.dispatch(d.handler, *this, Event::destroy());
  // Kept until the handler has run, then freed before the frame, so that taking down the widgets
  // sends no more control events.
  d.bridge.reset();
  if (auto* dlg = qobject_cast<QDialog*>(d.frame.data())) {
    // A code given by endModal() stands; otherwise the run ends with 0.
    if (!d.modal_ended) {
      d.modal_ended = true;
      d.modal_code = 0;
    }
    dlg->done(d.modal_code);
  }
  if (d.frame) {
    d.frame->hide();
    // Deferred because this call may come from inside an event or signal of the frame or one of
    // its widgets, which must still exist when that returns.
    d.frame->deleteLater();
  }
  g.impl_->retire(d.id);
}

bool Window::send(const Event& e) {
  Impl& d = *impl_;
  if (d.destroying && e.kind != EventKind::Destroy) return false;
  if (!d.created && e.kind != EventKind::Create) return false;
  // Set before the dispatch, so that events caused by the Create handler itself are delivered.
  if (e.kind == EventKind::Create) d.created = true;
  const bool handled = d.handler ? d.gui->dispatch(d.handler, *this, e) : false;
  // The handler may have destroyed the window while declining the event; then nothing is left to
  // do by default.
  if (handled || d.destroying) return handled;
  // The default handling of declined events.
  const bool dialog = d.kind == WindowKind::ModalDialog || d.kind == WindowKind::ModelessDialog;
  if (e.kind == EventKind::Close) {
    // Must precede destroy(), which would otherwise end the run with code 0.
    if (d.kind == WindowKind::ModalDialog) endModal(2);
    destroy();
  } else if (dialog && e.kind == EventKind::Control && e.notify == Notify::Activated &&
             (e.id == 1 || e.id == 2)) {
    // Ids 1 and 2 close a dialog by default, but only as push buttons or when no control has that
    // id. A check box numbered 1 does not close it.
    const Control* c = control(e.id);
    if (!c || c->kind() == ControlKind::PushButton) {
      // A declined click on button 1 of a modal dialog stores code 1, and destroy() then finds
      // modal_ended set and keeps it.
      if (d.kind == WindowKind::ModalDialog) endModal(e.id);
      destroy();
    }
  }
  return handled;
}

// The first code wins; later calls do nothing. This ends the dialog's run but does not destroy the
// window.
void Window::endModal(int code) {
  if (impl_->kind != WindowKind::ModalDialog || impl_->modal_ended) return;
  impl_->modal_ended = true;
  impl_->modal_code = code;
  if (auto* dlg = qobject_cast<QDialog*>(impl_->frame.data())) dlg->done(code);
}

void Window::setHandler(Handler handler) { impl_->handler = std::move(handler); }
const Handler& Window::handler() const { return impl_->handler; }
QWidget* Window::frame() const { return impl_->frame; }
QWidget* Window::client() const { return impl_->client; }
TextEditor* Window::editor() { return impl_->editor.get(); }

void Window::startTimer(int id, int interval_ms) {
  auto& t = impl_->timers[id];
  // A new id gets its timer and its one connection here. Restarting reuses both, so a timeout is
  // not delivered twice.
  if (!t) {
    t = std::make_unique<QTimer>();
    QObject::connect(t.get(), &QTimer::timeout, impl_->bridge.get(), [this, id] { send(Event::timer(id)); });
  }
  // A negative interval counts as 0, with which Qt fires whenever the event loop has nothing else
  // to do.
  t->start(std::max(0, interval_ms));
}

void Window::stopTimer(int id) { impl_->timers.erase(id); }
bool Window::timerActive(int id) const {
  auto it = impl_->timers.find(id);
  return it != impl_->timers.end() && it->second->isActive();
}

CursorShape Window::cursor() const {
  return impl_->frame ? ourCursor(impl_->frame->cursor().shape()) : CursorShape::Arrow;
}

void Window::setCursor(CursorShape shape) {
  if (!impl_->frame) return;
  impl_->frame->setCursor(QCursor(qtCursor(shape)));
}

// ---- Controls ----

Control::Control(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Control::~Control() = default;

int Control::id() const { return impl_->id; }
ControlKind Control::kind() const { return impl_->kind; }
QWidget* Control::widget() const { return impl_->widget; }

std::string Control::text() const {
  QWidget* w = impl_->widget;
  if (!w) return {};
  if (auto* l = qobject_cast<QLabel*>(w)) return us(l->text());
  if (auto* e = qobject_cast<QLineEdit*>(w)) return us(e->text());
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return us(p->toPlainText());
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return us(b->text());
  if (auto* c = qobject_cast<QComboBox*>(w)) return us(c->currentText());
  if (auto* g = qobject_cast<QGroupBox*>(w)) return us(g->title());
  return {};
}

void Control::setText(std::string_view text) {
  QWidget* w = impl_->widget;
  if (!w) return;
  // The connections made in addControl() hang on this widget's signals, so blocking them keeps a
  // change made by the program from sending a Control event. The other setters do the same.
  const QSignalBlocker quiet(w);
  const QString t = qs(text);
  if (auto* l = qobject_cast<QLabel*>(w)) l->setText(t);
  else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(t);
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(t);
  else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(t);
  else if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (c->isEditable()) c->setEditText(t);
    else c->setCurrentIndex(c->findText(t));
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(t);
}

bool Control::checked() const {
  auto* b = qobject_cast<QAbstractButton*>(impl_->widget.data());
  return b && b->isCheckable() && b->isChecked();
}

void Control::setChecked(bool on) {
  const QSignalBlocker quiet(impl_->widget.data());
  if (auto* b = qobject_cast<QAbstractButton*>(impl_->widget.data()); b && b->isCheckable()) b->setChecked(on);
}

int Control::selected() const {
  if (auto* l = qobject_cast<QListWidget*>(impl_->widget.data())) return l->currentRow();
  if (auto* c = qobject_cast<QComboBox*>(impl_->widget.data())) return c->currentIndex();
  return -1;
}

void Control::setSelected(int index) {
  const QSignalBlocker quiet(impl_->widget.data());
  if (auto* l = qobject_cast<QListWidget*>(impl_->widget.data())) {
    if (index < 0 || index >= l->count()) {
      // Both calls are needed: the first resets the row that selected() reads, the second removes
      // the highlight.
      l->setCurrentRow(-1);
      l->clearSelection();
    } else {
      l->setCurrentRow(index);
    }
  } else if (auto* c = qobject_cast<QComboBox*>(impl_->widget.data())) {
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
  }
}

std::vector<std::string> Control::items() const {
  std::vector<std::string> out;
  if (auto* l = qobject_cast<QListWidget*>(impl_->widget.data()))
    for (int i = 0; i < l->count(); ++i) out.push_back(us(l->item(i)->text()));
  if (auto* c = qobject_cast<QComboBox*>(impl_->widget.data()))
    for (int i = 0; i < c->count(); ++i) out.push_back(us(c->itemText(i)));
  return out;
}

void Control::setItems(const std::vector<std::string>& items) {
  const QSignalBlocker quiet(impl_->widget.data());
  QStringList list;
  for (const auto& s : items) list << qs(s);
  if (auto* l = qobject_cast<QListWidget*>(impl_->widget.data())) {
    l->clear();
    l->addItems(list);
    l->setCurrentRow(-1);
  } else if (auto* c = qobject_cast<QComboBox*>(impl_->widget.data())) {
    c->clear();
    c->addItems(list);
    // A combo box selects its first item when filled from empty; this undoes that.
    c->setCurrentIndex(-1);
  }
}

int Control::value() const {
  auto* s = qobject_cast<QScrollBar*>(impl_->widget.data());
  return s ? s->value() : 0;
}

void Control::setValue(int v) {
  const QSignalBlocker quiet(impl_->widget.data());
  if (auto* s = qobject_cast<QScrollBar*>(impl_->widget.data())) s->setValue(v);
}

void Control::setRange(int minimum, int maximum) {
  // Narrowing the range can move the value silently: at 80, a new range of 0 to 50 leaves it at 50
  // without a Scroll event.
  const QSignalBlocker quiet(impl_->widget.data());
  if (auto* s = qobject_cast<QScrollBar*>(impl_->widget.data())) s->setRange(minimum, maximum);
}

// Also false while a widget around the control is disabled, as Qt counts that in.
bool Control::enabled() const { return impl_->widget && impl_->widget->isEnabled(); }
void Control::setEnabled(bool on) {
  if (impl_->widget) impl_->widget->setEnabled(on);
}
void Control::setVisible(bool on) {
  if (impl_->widget) impl_->widget->setVisible(on);
}
void Control::setFocus() {
  if (impl_->widget) impl_->widget->setFocus();
}
Rect Control::rect() const { return impl_->widget ? toRect(impl_->widget->geometry()) : Rect{}; }

// Signals are not blocked here, so the connected event is sent before this returns. Qt ignores the
// call on a disabled button.
void Control::click() {
  if (auto* b = qobject_cast<QAbstractButton*>(impl_->widget.data())) b->click();
}

Control& Window::addControl(const ControlSpec& desc) {
  QWidget* parent = impl_->client;
  QWidget* w = nullptr;
  QObject* ctx = impl_->bridge.get();
  const int id = desc.id;
  // Copied into every connection below, so it holds the id by value and not the spec. Each control
  // gets its starting state before it is connected, so that building it sends no events.
  auto notify = [this, id](Notify n) { send(Event::control(id, n)); };
  switch (desc.kind) {
    case ControlKind::StaticText: {
      auto* l = new QLabel(qs(desc.text), parent);
      if (desc.flags & kControlCentered) l->setAlignment(Qt::AlignCenter);
      w = l;
      break;
    }
    case ControlKind::EditLine: {
      auto* e = new QLineEdit(qs(desc.text), parent);
      e->setReadOnly(desc.flags & kControlReadOnly);
      if (desc.flags & kControlPassword) e->setEchoMode(QLineEdit::Password);
      QObject::connect(e, &QLineEdit::textChanged, ctx, [notify] { notify(Notify::Changed); });
      w = e;
      break;
    }
    case ControlKind::MultiLineEdit: {
      auto* p = new QPlainTextEdit(qs(desc.text), parent);
      p->setReadOnly(desc.flags & kControlReadOnly);
      QObject::connect(p, &QPlainTextEdit::textChanged, ctx, [notify] { notify(Notify::Changed); });
      w = p;
      break;
    }
    case ControlKind::PushButton: {
      auto* b = new QPushButton(qs(desc.text), parent);
      if (desc.flags & kControlDefault) {
        b->setDefault(true);
        b->setAutoDefault(true);
      }
      QObject::connect(b, &QPushButton::clicked, ctx, [notify] { notify(Notify::Activated); });
      for (const std::string& k : desc.keys) {
        // On the top-level window: a key of a widget inside an MDI child
        // would work only while that child has the focus. It goes with the
        // button.
        auto* key = new QShortcut(QKeySequence(qs(k)), parent->window());
        key->setContext(Qt::WindowShortcut);
        QObject::connect(b, &QObject::destroyed, key, &QObject::deleteLater);
        // The key goes through click(), so the handler sees the same Activated as from the mouse.
        // A hidden or disabled button stays silent.
        QObject::connect(key, &QShortcut::activated, ctx, [button = QPointer<QPushButton>(b)] {
          if (button && button->isEnabled() && button->isVisible()) button->click();
        });
      }
      w = b;
      break;
    }
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
      QAbstractButton* b = desc.kind == ControlKind::CheckBox
                               ? static_cast<QAbstractButton*>(new QCheckBox(qs(desc.text), parent))
                               : static_cast<QAbstractButton*>(new QRadioButton(qs(desc.text), parent));
      b->setChecked(desc.flags & kControlChecked);
      if (desc.kind == ControlKind::RadioButton) {
        // Radios that follow one another form one exclusive group.
        QButtonGroup* group = nullptr;
        // Controls are appended at the end of this function, so back() is the one added just
        // before. Radios A and B, a label, then radio C give the groups {A, B} and {C}.
        if (!impl_->controls.empty() && impl_->controls.back()->kind() == ControlKind::RadioButton)
          group = static_cast<QAbstractButton*>(impl_->controls.back()->widget())->group();
        // Without explicit groups, Qt would make all radios of one parent exclude each other.
        if (!group) group = new QButtonGroup(parent);
        group->addButton(b);
      }
      // clicked, not toggled: a radio switched off by its neighbour sends nothing.
      QObject::connect(b, &QAbstractButton::clicked, ctx, [notify] { notify(Notify::Activated); });
      w = b;
      break;
    }
    case ControlKind::ListBox: {
      auto* l = new QListWidget(parent);
      for (const auto& s : desc.items) l->addItem(qs(s));
      QObject::connect(l, &QListWidget::currentRowChanged, ctx, [notify] { notify(Notify::SelChanged); });
      QObject::connect(l, &QListWidget::itemActivated, ctx, [notify] { notify(Notify::DoubleClick); });
      w = l;
      break;
    }
    case ControlKind::ComboBox: {
      auto* c = new QComboBox(parent);
      c->setEditable(desc.flags & kControlEditable);
      // Filling selects the first item, so a new drop-down list starts at index 0, unlike after
      // setItems().
      for (const auto& s : desc.items) c->addItem(qs(s));
      if (c->isEditable()) c->setEditText(qs(desc.text));
      QObject::connect(c, &QComboBox::currentIndexChanged, ctx, [notify] { notify(Notify::SelChanged); });
      w = c;
      break;
    }
    case ControlKind::ScrollBar: {
      auto* s = new QScrollBar(desc.flags & kControlHorizontal ? Qt::Horizontal : Qt::Vertical, parent);
      // The range comes first because setValue() clamps to it: a value of 150 would be cut to 99,
      // the default maximum, before a range of 0 to 200 took effect.
      s->setRange(desc.minimum, desc.maximum);
      s->setValue(desc.value);
      QObject::connect(s, &QScrollBar::valueChanged, ctx, [notify] { notify(Notify::Scroll); });
      w = s;
      break;
    }
    case ControlKind::GroupBox:
      w = new QGroupBox(qs(desc.text), parent);
      // The controls inside a group box are its siblings, not its children. It goes to the bottom
      // so that it neither covers them nor takes their clicks.
      w->lower();
      break;
  }
  if (!desc.rect.empty()) w->setGeometry(toQRect(desc.rect));
  if (desc.flags & kControlDisabled) w->setEnabled(false);
  if (!desc.tip.empty()) w->setToolTip(qs(desc.tip));
  w->setObjectName(QStringLiteral("c%1").arg(id));
  // A widget added to a parent that is already visible stays hidden until it is shown.
  w->show();
  auto ci = std::make_unique<Control::Impl>();
  ci->owner = this;
  ci->id = id;
  ci->kind = desc.kind;
  ci->widget = w;
  // The list holds pointers, so the reference returned here stays good when later controls make
  // the vector grow.
  impl_->controls.push_back(std::unique_ptr<Control>(new Control(std::move(ci))));
  return *impl_->controls.back();
}

Control* Window::control(int id) {
  for (auto& c : impl_->controls)
    if (c->id() == id) return c.get();
  return nullptr;
}

const Control* Window::control(int id) const { return const_cast<Window*>(this)->control(id); }

Rect fromDialogUnits(int x, int y, int width, int height) {
  const QFontMetrics fm(QApplication::font());
  // The average width of the Latin letters, as dialog units are defined.
  const double cw = fm.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) / 52.0;
  const double ch = fm.height();
  auto px = [](double v) { return static_cast<int>(std::lround(v)); };
  const int l = px(x * cw / 4), t = px(y * ch / 8);
  // Sizes are rounded apart from the position, so equal sizes stay equal wherever they are placed.
  // With letters 7 wide and 16 high, (10, 10, 50, 14) gives 17.5 and 87.5 across, rounded to 18
  // and 88, and 20 and 28 down: {18, 20, 106, 48}.
  return {l, t, l + px(width * cw / 4), t + px(height * ch / 8)};
}

}  // namespace velmor::gui
