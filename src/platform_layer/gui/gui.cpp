// The GUI layer's instance: window registry and retirement, guarded handler
// calls, modal dialog runs, and the small services (clipboard, beep, wait
// cursor).
#include "platform_layer/gui/gui.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <algorithm>
#include <iostream>

#include "platform_layer/gui/window_impl.h"

namespace velmor::gui {

namespace {

// Keeps one Gui's windows reachable by handle, calls their handlers so that exceptions stop here,
// and runs modal dialogs. A window enters through adopt and leaves through retire, which only sets
// it aside; it is freed once the shared `depth` count, raised by dispatch and runModal, is back at
// zero. A window can therefore be destroyed inside its own handler and stay valid until the calls
// on the stack return. The registered hooks run before events are let through, and eventsSeen
// marks the moment from which eventsDue measures.
const char* eventName(EventKind k) {
  switch (k) {
    case EventKind::Create: return "Create";
    case EventKind::Destroy: return "Destroy";
    case EventKind::Size: return "Size";
    case EventKind::Close: return "Close";
    case EventKind::Menu: return "Menu";
    case EventKind::Control: return "Control";
    case EventKind::Timer: return "Timer";
    case EventKind::Char: return "Char";
    case EventKind::Key: return "Key";
    case EventKind::MouseDown: return "MouseDown";
    case EventKind::MouseUp: return "MouseUp";
    case EventKind::MouseMove: return "MouseMove";
    case EventKind::MouseDouble: return "MouseDouble";
  }
  return "Event";
}

// Names the source of an error, with the id added for the three kinds that have one. An untitled
// window with id 7 that fails on a resize gives "window 7: Size".
std::string describe(const Window& w, const Event& e) {
  std::string where = w.title();
  if (where.empty()) where = "window " + std::to_string(w.id());
  where += ": ";
  where += eventName(e.kind);
  if (e.kind == EventKind::Menu || e.kind == EventKind::Control || e.kind == EventKind::Timer)
    where += " " + std::to_string(e.id);
  return where;
}

// Counts a handler call (or a modal run) on the stack; when the last one
// ends, windows retired meanwhile can be freed.
class DepthGuard {
 public:
  // Only the step from 0 to 1 marks the time, so nested calls do not postpone the moment when
  // eventsDue becomes true for the outermost one.
  explicit DepthGuard(Gui::Impl& g) : g_(g) {
    if (g_.depth++ == 0) g_.eventsSeen();
  }
  ~DepthGuard() {
    if (--g_.depth == 0) g_.scheduleCleanup();
  }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  Gui::Impl& g_;
};

}  // namespace

// The reference is taken before the pointer moves into the map and stays valid, since the Window
// itself does not move. The change count tells callers that kept pointers to look them up again.
Window& Gui::Impl::adopt(std::unique_ptr<Window> win) {
  Window& w = *win;
  windows[w.id()] = std::move(win);
  ++window_changes;
  return w;
}

// Takes the window out of the registry at once, so find() no longer gives it. An unknown or
// already retired id does nothing.
void Gui::Impl::retire(WindowId id) {
  auto it = windows.find(id);
  if (it == windows.end()) return;
  if (main == it->second.get()) {
    main = nullptr;
    // The main window's frame is going, so the Qt questions must not keep it as their parent.
    qt_questions.setParent(nullptr);
    if (!ending)
      QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
  }
  // Moved, not freed: a handler of this very window may still be on the stack.
  retired.push_back(std::move(it->second));
  windows.erase(it);
  ++window_changes;
  scheduleCleanup();
}

// Does nothing while a call is on the stack, because the outermost DepthGuard comes back here when
// it ends, nor while a cleanup is already posted.
void Gui::Impl::scheduleCleanup() {
  if (depth != 0 || retired.empty() || cleanup_posted) return;
  cleanup_posted = true;
  QTimer::singleShot(0, &context, [this] {
    cleanup_posted = false;
    if (depth != 0) return;  // rescheduled when the outermost call ends
    // The windows are freed from a local list, so a window retired during their destruction goes
    // into an empty `retired` and not into the list being destroyed.
    std::vector<std::unique_ptr<Window>> gone;
    gone.swap(retired);
  });
}

void Gui::Impl::runBeforeEvents() {
  takeDueFocus();
  // The flag stops a hook that gets back here from running the hooks again inside themselves.
  if (in_before_events || before_events.empty()) return;
  in_before_events = true;
  // The ids are copied first because hooks may register or unregister others while they run. One
  // added during this round waits for the next.
  std::vector<int> ids;
  for (const auto& [id, k] : before_events) ids.push_back(id);
  for (int id : ids) {
    auto it = std::find_if(before_events.begin(), before_events.end(), [id](const auto& e) { return e.first == id; });
    if (it == before_events.end()) continue;  // unregistered by an earlier one
    // A copy is called: a call that registers another one moves the list.
    const std::function<void()> k = it->second;
    // Exceptions end here so that the remaining hooks still run and the flag below is reset.
    try {
      k();
    } catch (const std::exception& e) {
      std::cerr << "Error before letting events through: " << e.what() << '\n';
    } catch (...) {
      std::cerr << "Error before letting events through\n";
    }
  }
  in_before_events = false;
}

void Gui::Impl::dropBeforeEvents(int id) {
  auto it = std::find_if(before_events.begin(), before_events.end(), [id](const auto& e) { return e.first == id; });
  if (it != before_events.end()) before_events.erase(it);
}

Gui::Gui() : impl_(std::make_unique<Impl>()) {
  // The dispatcher says when an event loop wakes up and when it is about to
  // wait; modal dialogs and the main loop let events through there.
  if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
    Impl* impl = impl_.get();
    // Waking up counts as events going through, so it also marks the time; the connection below,
    // made for the moment before waiting, does not. With `context` as receiver, both connections
    // end when it is destroyed, and the captured pointer is not used after that.
    QObject::connect(d, &QAbstractEventDispatcher::awake, &impl->context, [impl] {
      impl->runBeforeEvents();
      impl->eventsSeen();
    });
    QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, &impl->context,
                     [impl] { impl->runBeforeEvents(); });
  }
}

// The guard remembers an id and not a position, since positions shift as other hooks are erased.
BeforeEvents Gui::beforeEvents(std::function<void()> k) {
  const int id = impl_->next_hook++;
  impl_->before_events.emplace_back(id, std::move(k));
  return BeforeEvents(this, id);
}

// The source is cleared so that only one guard ever unregisters the hook.
BeforeEvents::BeforeEvents(BeforeEvents&& other) noexcept : gui_(other.gui_), id_(other.id_) {
  other.gui_ = nullptr;
}

BeforeEvents& BeforeEvents::operator=(BeforeEvents&& other) noexcept {
  if (this != &other) {
    // The hook held so far is dropped before the other is taken over. Without the self-assignment
    // test above, assigning a guard to itself would unregister its own hook.
    if (gui_) gui_->impl_->dropBeforeEvents(id_);
    gui_ = other.gui_;
    id_ = other.id_;
    other.gui_ = nullptr;
  }
  return *this;
}

BeforeEvents::~BeforeEvents() {
  if (gui_) gui_->impl_->dropBeforeEvents(id_);
}

Gui::~Gui() {
  // Set before any window goes, so that retiring the main window does not ask the application to
  // quit.
  impl_->ending = true;
  // Never lowered again: no cleanup is posted during the teardown, and retired windows stay
  // allocated until the explicit clear at the end.
  ++impl_->depth;
  if (impl_->main) impl_->main->destroy();
  while (!impl_->windows.empty()) impl_->windows.begin()->second->destroy();
  impl_->retired.clear();
}

MainWindow* Gui::mainWindow() { return impl_->main; }

Window* Gui::find(WindowId id) {
  auto it = impl_->windows.find(id);
  return it == impl_->windows.end() ? nullptr : it->second.get();
}

std::uint64_t Gui::windowChanges() const { return impl_->window_changes; }

// Chosen afresh at each call, so a reference kept from before use() still names the earlier
// implementation.
Questions& Gui::questions() {
  return impl_->questions ? *impl_->questions : static_cast<Questions&>(impl_->qt_questions);
}
QtQuestions& Gui::qtQuestions() { return impl_->qt_questions; }
void Gui::use(Questions* questions) { impl_->questions = questions; }

void Gui::setErrorReporter(ErrorReporter reporter) { impl_->reporter = std::move(reporter); }

// When the installed reporter itself throws, control falls through to the default output, so the
// original error is still written.
void Gui::reportError(const std::string& where, const std::string& what) {
  if (impl_->reporter) {
    try {
      impl_->reporter(where, what);
      return;
    } catch (const std::exception& e) {
      std::cerr << "Error in the error reporter: " << e.what() << '\n';
    } catch (...) {
      std::cerr << "Error in the error reporter\n";
    }
  }
  const std::string line = "Error in " + where + ": " + what;
  std::cerr << line << '\n';
  if (impl_->main)
    if (MessageWindow* m = impl_->main->messageWindow()) m->append(line + "\n");
}

void Gui::processEvents() {
  impl_->runBeforeEvents();
  QCoreApplication::processEvents();
  impl_->eventsSeen();
}

// With the interval at 20 ms, 19 ms since the last mark gives false and 20 ms gives true.
bool Gui::eventsDue() const { return Impl::coarseNow() - impl_->events_seen >= kEventsEvery; }

void Gui::waitForEvents(int max_ms) {
  impl_->runBeforeEvents();
  // Zero or a negative limit makes one pass over the pending events and does not sleep.
  if (max_ms <= 0) {
    QCoreApplication::processEvents();
    impl_->eventsSeen();
    return;
  }
  // WaitForMoreEvents handles the pending events and returns, or, when none
  // is pending, sleeps until one comes; the single-shot wake-up bounds the
  // sleep.
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  wake.start(max_ms);
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  impl_->eventsSeen();
}

bool Gui::dispatch(const Handler& handler, Window& win, const Event& e) {
  // Declared outside the try block, so it still holds in the catch clauses and `win` can be
  // described even if the handler destroyed it.
  DepthGuard guard(*impl_);
  try {
    return handler(win, e);
  } catch (const std::exception& ex) {
    reportError(describe(win, e), ex.what());
  } catch (...) {
    reportError(describe(win, e), "unknown exception");
  }
  return true;
}

int Gui::runModal(const DialogSpec& desc, Handler handler, Window* parent) {
  DepthGuard guard(*impl_);  // the dialog's window outlives the run
  impl_->takeDueFocus();
  // Without a main window the parent stays null: the dialog is then a top-level window and its
  // parent id is 0.
  if (!parent) parent = impl_->main;
  auto d = std::make_unique<Window::Impl>();
  d->gui = this;
  d->id = impl_->newId();
  d->kind = WindowKind::ModalDialog;
  d->parent = parent ? parent->id() : 0;
  d->handler = std::move(handler);
  auto* dlg = new ModalFrame(parent ? parent->frame() : nullptr);
  dlg->setWindowTitle(qs(desc.title));
  d->frame = dlg;
  d->client = dlg;
  Window& w = impl_->adopt(std::unique_ptr<Window>(new Window(std::move(d))));
  dlg->installEventFilter(w.impl_->bridge.get());
  // Escape and the close box become a close request on the window, which its handler may refuse,
  // and do not end the dialog directly.
  dlg->on_reject = [&w] { w.close(); };
  if (desc.rect.empty()) {
    dlg->resize(320, 200);
  } else {
    dlg->resize(desc.rect.width(), desc.rect.height());
  }
  for (const ControlSpec& c : desc.controls) w.addControl(c);
  w.send(Event::create());
  // The handler may already have ended or destroyed the dialog during Create; exec() would then
  // show a dialog that has its answer.
  if (!w.destroyed() && !w.impl_->modal_ended) dlg->exec();
  if (!w.destroyed()) w.destroy();
  // Readable even after destroy(), because `guard` keeps the retired window allocated until this
  // function returns.
  return w.impl_->modal_code;
}

// The previous cursor is read in the initializer list, before the body replaces it. The id is
// kept, not a pointer, so the destructor can find out whether the window still lives.
WaitCursor::WaitCursor(Window& win) : gui_(win.gui()), win_(win.id()), previous_(win.cursor()) {
  win.setCursor(CursorShape::Wait);
}

WaitCursor::~WaitCursor() {
  if (Window* w = gui_.find(win_)) w->setCursor(previous_);
}

std::string clipboardText() { return us(QGuiApplication::clipboard()->text()); }
void setClipboardText(std::string_view text) { QGuiApplication::clipboard()->setText(qs(text)); }
void beep() { QApplication::beep(); }

}  // namespace velmor::gui
