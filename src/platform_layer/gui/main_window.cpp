// The main window: its menu by id and accelerators, toolbar and help line,
// MDI children, modeless dialogs and the help window.
#include "platform_layer/gui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "platform_layer/gui/gui.h"
#include "platform_layer/gui/window_impl.h"

namespace velmor::gui {

namespace {

// Builds the main window and what stands in it, and carries commands by id from menus, shortcuts
// and toolbar buttons to a window's handler. Menu items send to the window that owns the menu,
// while shortcuts and toolbar buttons pass through route, which prefers the active child. Child
// windows, modeless dialogs and the help window share makeChild, which sends no Create; its
// callers send it once their content is ready. The toolbar and help line take ids from the same
// counter as windows but are not in the registry, so Gui::find does not know them.
QString withoutMnemonic(QString t) {
  t.remove(QLatin1Char('&'));
  return t;
}

// Fills one menu and calls itself for submenus, entering every item of all levels into the same
// flat table by id. Each connection holds its own copy of `fire` and ends with `context`.
void addMenuItems(QMenu* menu, const std::vector<MenuItem>& items, MenuTable& table, QObject* context,
                  const std::function<void(int)>& fire) {
  for (const MenuItem& item : items) {
    switch (item.kind) {
      case MenuItem::Kind::Separator:
        menu->addSeparator();
        break;
      case MenuItem::Kind::Submenu: {
        QMenu* sub = menu->addMenu(qs(item.text));
        sub->setEnabled(item.enabled);
        addMenuItems(sub, item.items, table, context, fire);
        break;
      }
      case MenuItem::Kind::Item: {
        QString text = qs(item.text);
        // Qt shows the text after a tab in the menu's shortcut column. It binds no key; the
        // working shortcuts are made from the accelerator list in createMainWindow.
        if (!item.shortcut.empty()) text += QLatin1Char('\t') + qs(item.shortcut);
        QAction* a = menu->addAction(text);
        a->setEnabled(item.enabled);
        if (!item.help.empty()) a->setStatusTip(qs(item.help));
        // An item is checkable only while it is checked. Clicking a checked one makes Qt clear the
        // mark, the handler below sets it again, and only then does the command go out.
        a->setCheckable(item.checked);
        a->setChecked(item.checked);
        const int id = item.id;
        QObject::connect(a, &QAction::triggered, context, [a, id, fire] {
          // The check mark follows the program's switch, never the click:
          // a checkable item is a checked one, so put the mark back.
          if (a->isCheckable()) a->setChecked(true);
          fire(id);
        });
        // When an id occurs twice, lookups find the later item, though both still fire. The stored
        // text is the one from the description, with its '&' and without the shortcut.
        table.actions[id] = a;
        table.texts[id] = item.text;
        break;
      }
    }
  }
}

}  // namespace

void MenuTable::build(QMenuBar* bar, const std::vector<MenuItem>& items, QObject* context,
                      const std::function<void(int)>& fire) {
  for (const MenuItem& item : items) {
    if (item.kind == MenuItem::Kind::Submenu) {
      QMenu* m = bar->addMenu(qs(item.text));
      m->menuAction()->setEnabled(item.enabled);
      // Only menus standing directly on the bar are listed here; enableTopMenu and topMenuEnabled
      // search this list by title.
      top.push_back(m);
      addMenuItems(m, item.items, *this, context, fire);
    } else {
      // Items and separators on the bar itself, through a shared path.
      QMenu holder;
      addMenuItems(&holder, {item}, *this, context, fire);
      for (QAction* a : holder.actions()) {
        // The actions belong to the temporary menu, which deletes its children at the end of this
        // block, so they must pass to the bar first.
        a->setParent(bar);
        bar->addAction(a);
      }
    }
  }
}

QAction* MenuTable::find(int id) const {
  auto it = actions.find(id);
  return it == actions.end() ? nullptr : it->second;
}

MainWindow& Gui::createMainWindow(const MainWindowSpec& desc, Handler handler) {
  auto d = std::make_unique<Window::Impl>();
  d->gui = this;
  d->id = impl_->newId();
  d->kind = WindowKind::Main;
  d->handler = std::move(handler);
  auto* qm = new QMainWindow;
  qm->setWindowTitle(qs(desc.title));
  auto* mdi = new QMdiArea(qm);
  qm->setCentralWidget(mdi);
  d->frame = qm;
  d->client = mdi;
  d->main = std::make_unique<MainData>();
  d->main->qmain = qm;
  d->main->mdi = mdi;
  auto* mw = new MainWindow(std::move(d));
  impl_->adopt(std::unique_ptr<Window>(mw));
  // A second, non-owning pointer: the registry owns the window, and retire() clears this one when
  // the window goes.
  impl_->main = mw;
  impl_->qt_questions.setParent(qm);

  MainData& m = *mw->impl().main;
  QObject* ctx = mw->impl().bridge.get();
  qm->installEventFilter(ctx);
  // The menu is built only now because its commands capture `mw`, which must exist first.
  m.menu.build(qm->menuBar(), desc.menu, ctx, [mw](int id) { mw->send(Event::menu(id)); });
  for (const Accelerator& acc : desc.accelerators) {
    auto* sc = new QShortcut(QKeySequence(qs(acc.keys)), qm);  // owned by the frame
    // The shortcut works while the main window is the active top-level window, which includes
    // focus inside an MDI child, but not while a modal dialog is active.
    sc->setContext(Qt::WindowShortcut);
    const int id = acc.id;
    QObject::connect(sc, &QShortcut::activated, ctx, [mw, id] { mw->route(id); });
    // Kept as text beside the QShortcut so that acceleratorFor can answer from it later.
    m.accelerators.emplace_back(acc.keys, acc.id);
  }
  qm->resize(800, 600);
  qm->show();
  // Sent last, so the handler finds the menu and shortcuts in place and mainWindow() already set.
  mw->send(Event::create());
  return *mw;
}

MainWindow::MainWindow(std::unique_ptr<Impl> impl) : Window(std::move(impl)) {}

MainWindow::~MainWindow() = default;

bool MainWindow::hasMenuItem(int id) const { return impl().main->menu.find(id) != nullptr; }

// Both flags change together because the click handler takes "checkable" to mean "checked"; an
// unmarked item left checkable would gain a mark when clicked. An unknown id is ignored.
void MainWindow::checkMenu(int id, bool on) {
  if (QAction* a = impl().main->menu.find(id)) {
    a->setCheckable(on);
    a->setChecked(on);
  }
}

// An id that is not in the menu reads as unchecked; menuEnabled likewise reads it as disabled.
bool MainWindow::menuChecked(int id) const {
  QAction* a = impl().main->menu.find(id);
  return a && a->isChecked();
}

void MainWindow::enableMenu(int id, bool on) {
  if (QAction* a = impl().main->menu.find(id)) a->setEnabled(on);
}

bool MainWindow::menuEnabled(int id) const {
  QAction* a = impl().main->menu.find(id);
  return a && a->isEnabled();
}

std::string MainWindow::menuText(int id) const {
  const auto& texts = impl().main->menu.texts;
  auto it = texts.find(id);
  return it == texts.end() ? std::string() : it->second;
}

// Compares titles with '&' removed on both sides, so "File" finds "&File". Changes the first match
// only and returns false when there is none.
bool MainWindow::enableTopMenu(std::string_view title, bool on) {
  const QString want = withoutMnemonic(qs(title));
  for (QMenu* m : impl().main->menu.top) {
    if (withoutMnemonic(m->title()) == want) {
      m->menuAction()->setEnabled(on);
      return true;
    }
  }
  return false;
}

bool MainWindow::topMenuEnabled(std::string_view title) const {
  const QString want = withoutMnemonic(qs(title));
  for (QMenu* m : impl().main->menu.top)
    if (withoutMnemonic(m->title()) == want) return m->menuAction()->isEnabled();
  return false;
}

// Goes through the action itself, so it takes the same path as a click, including the restored
// check mark. A disabled or unknown item does nothing.
void MainWindow::activateMenu(int id) {
  if (QAction* a = impl().main->menu.find(id); a && a->isEnabled()) a->trigger();
}

// Compares parsed key sequences and not their spelling, so "ctrl+s" finds an entry written
// "Ctrl+S". The first match wins, and 0 means none.
int MainWindow::acceleratorFor(std::string_view keys) const {
  const QKeySequence want(qs(keys));
  for (const auto& [k, id] : impl().main->accelerators)
    if (QKeySequence(qs(k)) == want) return id;
  return 0;
}

void MainWindow::route(int id) {
  // The command goes to the window the user would see active.
  gui().impl_->takeDueFocus();
  if (QMdiSubWindow* active = impl().main->mdi->activeSubWindow()) {
    for (Window* w : children()) {
      // The menu pointer is null for modeless dialogs and for children described without a menu.
      // If the active child's menu holds id 5, that child gets command 5; otherwise it falls to
      // the main window below.
      if (w->frame() == active && w->impl_->menu && w->impl_->menu->find(id)) {
        w->send(Event::menu(id));
        return;
      }
    }
  }
  send(Event::menu(id));
}

namespace {

// A toolbar button's icon: a file, else the desktop's icon theme, else the
// Adwaita theme (plain or symbolic) that a desktop without a theme of its own
// still has, else the style's own picture for the few it draws. Null when
// none is found: the button then shows its text.
QIcon toolbar_icon(const QString& name) {
  if (QFileInfo::exists(name)) return QIcon(name);
  // The fallback name is application-wide. Once it is set, this test fails for later icons, so it
  // is set at most once here.
  if (QIcon::themeName().isEmpty() && QIcon::fallbackThemeName().isEmpty()) {
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
  }
  // The plain name is tried before its "-symbolic" variant, and the first icon found is taken.
  for (const QString& n : {name, name + QStringLiteral("-symbolic")}) {
    if (QIcon ic = QIcon::fromTheme(n); !ic.isNull()) return ic;
  }
  static constexpr struct {
    const char* name;
    QStyle::StandardPixmap pixmap;
  } kStyleIcons[] = {{"document-new", QStyle::SP_FileIcon},
                     {"document-open", QStyle::SP_DialogOpenButton},
                     {"document-save", QStyle::SP_DialogSaveButton},
                     {"edit-undo", QStyle::SP_ArrowBack},
                     {"edit-redo", QStyle::SP_ArrowForward},
                     {"help-contents", QStyle::SP_DialogHelpButton}};
  for (const auto& s : kStyleIcons) {
    if (name == QLatin1String(s.name)) return QApplication::style()->standardIcon(s.pixmap);
  }
  return {};
}

}  // namespace

WindowId MainWindow::createToolbar(const std::vector<ToolbarItem>& items) {
  MainData& m = *impl().main;
  // A second call replaces the toolbar. Deleting the old one also deletes the actions it created,
  // and their connections with them.
  if (m.toolbar) {
    m.qmain->removeToolBar(m.toolbar);
    delete m.toolbar;
  }
  m.toolbar = new QToolBar(QStringLiteral("Toolbar"), m.qmain);
  m.toolbar->setMovable(false);
  m.toolbar->setStyleSheet(QStringLiteral("QToolBar { background: #c0c0c0; }"));
  m.qmain->addToolBar(Qt::TopToolBarArea, m.toolbar);
  QObject* ctx = impl().bridge.get();
  for (const ToolbarItem& item : items) {
    if (item.separator) {
      m.toolbar->addSeparator();
      continue;
    }
    const QString text = qs(item.text);
    // Splits at the first semicolon: "Open;Open a file" gives the tip "Open" and the help text
    // "Open a file". Without a semicolon the whole text serves as both, and later semicolons stay
    // in the help text.
    const qsizetype semi = text.indexOf(QLatin1Char(';'));
    const QString tip = semi < 0 ? text : text.left(semi);
    const QString help = semi < 0 ? text : text.mid(semi + 1);
    QAction* a = m.toolbar->addAction(tip);
    a->setToolTip(tip);
    a->setStatusTip(help);
    if (!item.icon.empty()) {
      const QIcon ic = toolbar_icon(qs(item.icon));
      // Without an icon the action keeps only its text, which the button then shows.
      if (!ic.isNull()) a->setIcon(ic);
    }
    const int id = item.id;
    QObject::connect(a, &QAction::triggered, ctx, [this, id] { route(id); });
  }
  m.qmain->layout()->activate();  // the bar's rectangle is right at once
  // A fresh id for every toolbar, so an id remembered from a replaced one no longer matches
  // toolbarId().
  m.toolbar_id = gui().impl_->newId();
  return m.toolbar_id;
}

// The index counts separators too: with Open, a separator and Save, index 2 presses Save and index
// 1 does nothing. An index out of range is ignored.
void MainWindow::pressToolbarButton(int index) {
  QToolBar* tb = impl().main->toolbar;
  if (!tb) return;
  const auto actions = tb->actions();
  if (index >= 0 && index < actions.size() && !actions[index]->isSeparator()) actions[index]->trigger();
}

namespace {
// A bar's rectangle in the main window's client pixels (below the menu bar).
Rect barRect(QMainWindow* qm, QWidget* bar) {
  if (!bar) return {};
  const QRect g = bar->geometry();
  // A missing or hidden menu bar takes no height, so nothing is subtracted then.
  const int menu = qm->menuWidget() && qm->menuWidget()->isVisible() ? qm->menuWidget()->height() : 0;
  // The far edges are computed from width and height because QRect::right() and bottom() name the
  // last pixel inside, while Rect excludes its edge. A bar at y 20, 30 high, under a menu 20 high,
  // gives top 0 and bottom 30.
  return {g.left(), g.top() - menu, g.left() + g.width(), g.top() - menu + g.height()};
}
}  // namespace

Rect MainWindow::mdiRect() const {
  // The viewport is the part where children are drawn; the area's own size would also count its
  // frame and scroll bars.
  const QSize area = impl().main->mdi->viewport()->size();
  return Rect{0, 0, area.width(), area.height()};
}

Rect MainWindow::toolbarRect() const { return barRect(impl().main->qmain, impl().main->toolbar); }
WindowId MainWindow::toolbarId() const { return impl().main->toolbar_id; }

// Made on the first call only; later calls return the same id. QMainWindow::statusBar() creates
// the bar when there is none.
WindowId MainWindow::createHelpLine() {
  MainData& m = *impl().main;
  if (!m.help_line) {
    m.help_line = m.qmain->statusBar();
    m.help_line->setStyleSheet(QStringLiteral("QStatusBar { background: #c0c0c0; }"));
    m.help_line->show();
    m.qmain->layout()->activate();
    m.help_line_id = gui().impl_->newId();
  }
  return m.help_line_id;
}

void MainWindow::setHelpText(std::string_view text) {
  // Makes sure the bar exists, so callers need not create the help line first.
  createHelpLine();
  impl().main->help_line->showMessage(qs(text));
}

// Qt shows the status tips of menu items and toolbar buttons in this same bar, so the text may be
// one of those and not the last one set.
std::string MainWindow::helpText() const {
  return impl().main->help_line ? us(impl().main->help_line->currentMessage()) : std::string();
}

Rect MainWindow::helpLineRect() const { return barRect(impl().main->qmain, impl().main->help_line); }
WindowId MainWindow::helpLineId() const { return impl().main->help_line_id; }

// Builds the frame and client for a child or modeless dialog and registers the window. The event
// filters and menu commands need the Window object, so they are added only after adopt().
Window& MainWindow::makeChild(const ChildSpec& desc, Handler handler, WindowKind kind) {
  gui().impl_->takeDueFocus();
  MainData& m = *impl().main;
  auto d = std::make_unique<Impl>();
  d->gui = &gui();
  d->id = gui().impl_->newId();
  d->kind = kind;
  d->parent = id();
  d->handler = std::move(handler);
  auto* sub = new QMdiSubWindow;
  auto* client = new QWidget;
  // Only a Child gets a layout. A modeless dialog's client stays bare, as its controls are added
  // one by one afterwards.
  if (kind == WindowKind::Child) {
    auto* lay = new QVBoxLayout(client);
    lay->setContentsMargins(0, 0, 0, 0);
    if (!desc.menu.empty()) {
      auto* bar = new QMenuBar(client);
      // The empty bar goes into the layout now and is filled further down, once there is a window
      // for its commands to reach.
      lay->setMenuBar(bar);
      d->menu = std::make_unique<MenuTable>();
    }
    if (desc.content == ChildContent::Editor) {
      d->editor = std::make_unique<TextEditor>(client);
      lay->addWidget(d->editor->widget());
    }
  }
  sub->setWidget(client);
  sub->setWindowTitle(qs(desc.title));
  d->frame = sub;
  d->client = client;
  m.mdi->addSubWindow(sub);
  // These flags name the title bar and the minimize and maximize buttons but no close button, so
  // the frame offers none.
  if (!desc.closable)
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowMinMaxButtonsHint);
  Window& w = gui().impl_->adopt(std::unique_ptr<Window>(new Window(std::move(d))));
  QObject* ctx = w.impl_->bridge.get();
  if (w.impl_->menu) {
    auto* bar = qobject_cast<QMenuBar*>(client->layout()->menuBar());
    w.impl_->menu->build(bar, desc.menu, ctx, [&w](int cmd) { w.send(Event::menu(cmd)); });
  }
  // The frame, the client and the editor are separate widgets and Qt delivers events to each of
  // them, so the bridge has to watch all three.
  sub->installEventFilter(ctx);
  client->installEventFilter(ctx);
  if (w.impl_->editor) w.impl_->editor->widget()->installEventFilter(ctx);
  // Without a rectangle only the size is set, and the MDI area picks the position.
  if (desc.rect.empty()) sub->resize(400, 300);
  else sub->setGeometry(desc.rect.left, desc.rect.top, desc.rect.width(), desc.rect.height());
  sub->show();
  return w;
}

Window& MainWindow::createChild(const ChildSpec& desc, Handler handler) {
  Window& w = makeChild(desc, std::move(handler), WindowKind::Child);
  w.send(Event::create());
  return w;
}

Window& MainWindow::createDialog(const DialogSpec& desc, Handler handler) {
  ChildSpec cs;
  cs.title = desc.title;
  Window& w = makeChild(cs, std::move(handler), WindowKind::ModelessDialog);
  // An empty rectangle stands for a 320 by 200 dialog left where the MDI area put it; the move
  // below is then skipped.
  const Rect r = desc.rect.empty() ? Rect{0, 0, 320, 200} : desc.rect;
  // The size is fixed on the client and the frame then adjusts around it, so the title bar takes
  // nothing from the space for controls.
  w.client()->setFixedSize(r.width(), r.height());
  w.frame()->adjustSize();
  for (const ControlSpec& c : desc.controls) w.addControl(c);
  if (!desc.rect.empty()) w.move(desc.rect);
  w.send(Event::create());
  return w;
}

bool MainWindow::showHelp(const std::filesystem::path& html_file, std::string_view section) {
  std::error_code ec;
  // The overload with an error code does not throw, so an unreadable path simply gives false, like
  // a missing file.
  if (!std::filesystem::is_regular_file(html_file, ec)) return false;
  MainData& m = *impl().main;
  // Looked up by id each time: a help window still open is reused, and one that has been closed
  // gives nullptr and is made anew.
  Window* w = gui().find(m.help_window);
  if (!w) {
    ChildSpec cs;
    cs.title = "Help";
    w = &makeChild(cs, {}, WindowKind::Child);
    auto* browser = new QTextBrowser(w->client());
    browser->setOpenExternalLinks(false);
    // The client has a layout to add to because the window is made as a Child and not as a dialog.
    w->client()->layout()->addWidget(browser);
    m.help_window = w->id();
    w->send(Event::create());
  }
  // Searched for as a child of the client, so a new and a reused window go the same way from here.
  auto* browser = w->client()->findChild<QTextBrowser*>();
  // Made absolute first, because a file URL needs a full path and not one relative to the working
  // directory.
  QUrl page = QUrl::fromLocalFile(QString::fromStdString(std::filesystem::absolute(html_file).string()));
  // The section becomes the part after '#', so "install" scrolls to the anchor of that name; an
  // empty one adds no fragment.
  if (!section.empty()) page.setFragment(qs(section));
  browser->setSource(page);
  w->setFocus();
  return true;
}

// Gathers the registered windows whose parent is this one, modeless dialogs included. Modal
// dialogs can have the same parent but are not in the MDI area, so they are left out. The pointers
// are a snapshot: use them only until windowChanges() moves.
std::vector<Window*> MainWindow::children() const {
  std::vector<Window*> out;
  for (auto& [wid, w] : gui().impl_->windows)
    if (w->impl_->parent == id() && w->kind() != WindowKind::ModalDialog) out.push_back(w.get());
  return out;
}

}  // namespace velmor::gui
