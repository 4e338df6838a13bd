// The dialogue's own modal dialogs as Qt dialogs: "Unknown word", "Check
// forms", the input line and the editor's font choice.
#include <QCheckBox>
#include <QDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cmath>
#include <cstdlib>

#include "platform_layer/gui/dialogue_dialogs.h"
#include "platform_layer/gui/window_impl.h"

namespace velmor::gui {

namespace {

// Builds five modal dialogs with Qt and registers each builder with QtQuestions under a name. A
// builder takes its starting values from the request's fields, runs its dialog and returns fields,
// or nullopt when the user cancels. Four of them lay out their controls in dialog units and end in
// run_buttons, which must come last because it blocks in exec() until the user answers. The font
// choice goes to QFontDialog instead. Each dialog lives on the builder's stack and owns its
// controls, so edited values must be read before the builder returns.
QRect du(int x, int y, int w, int h) {
  const Rect r = fromDialogUnits(x, y, w, h);
  return QRect(r.left, r.top, r.width(), r.height());
}

// Places a button owned by `dlg`. A QPushButton in a QDialog is auto-default unless told otherwise
// and would take over Enter when focused; switching that off leaves Enter to the one button made
// with is_default.
QPushButton* push(QDialog& dlg, const char* text, QRect at, bool is_default = false) {
  auto* b = new QPushButton(QString::fromUtf8(text), &dlg);
  b->setGeometry(at);
  b->setDefault(is_default);
  b->setAutoDefault(is_default);
  return b;
}

// A dialog of `w` x `h` dialog units whose outer top-left corner stands at
// (right / xdiv, bottom / 10) of the parent's rectangle.
void shape(QDialog& dlg, QWidget* parent, const std::string& title, int w, int h, double xdiv) {
  dlg.setWindowTitle(qs(title));
  const QRect size = du(0, 0, w, h);
  dlg.setFixedSize(size.width(), size.height());
  if (parent != nullptr) {
    // window() climbs to the top-level widget, whose geometry is in screen coordinates, so
    // `parent` may be any widget inside it.
    const QRect r = parent->window()->geometry();
    // With the parent's right edge at 1000, an xdiv of 5 puts the dialog at x = 200, and an xdiv
    // of 80 puts it at 13, because lround takes 12.5 away from zero.
    dlg.move(static_cast<int>(std::lround((r.x() + r.width()) / xdiv)),
             static_cast<int>(std::lround((r.y() + r.height()) / 10.0)));
  }
}

// The dialog's first button accepts, its second cancels, its Help does
// nothing; runs the dialog and tells whether it was accepted.
bool run_buttons(QDialog& dlg, const char* accept, QRect accept_at, const char* cancel, QRect cancel_at,
                 QRect help_at) {
  QObject::connect(push(dlg, accept, accept_at, true), &QPushButton::clicked, &dlg, &QDialog::accept);
  QObject::connect(push(dlg, cancel, cancel_at), &QPushButton::clicked, &dlg, &QDialog::reject);
  push(dlg, "&Help", help_at);
  // Escape and the close box end a QDialog through reject(), so they count as the cancel button
  // here.
  return dlg.exec() == QDialog::Accepted;
}

// Looks the name up with find(), so a field the request lacks reads as an empty string and the
// request stays unchanged.
std::string field(const CustomRequest& r, const char* name) {
  auto it = r.fields.find(name);
  return it == r.fields.end() ? std::string() : it->second;
}

// The answer lies in whether a value comes back at all: accepting returns the request's fields
// unchanged, everything else nullopt.
std::optional<Fields> add_word(QWidget* parent, const CustomRequest& r) {
  QDialog dlg(parent);
  dlg.setObjectName(QStringLiteral("add_word"));
  shape(dlg, parent, r.title.empty() ? "Unknown word" : r.title, 170, 80, 5.0);
  auto* word = new QLabel(qs(field(r, "word")), &dlg);
  word->setGeometry(du(4, 35, 118, 12));
  if (!run_buttons(dlg, "&Add word to dictionary", du(4, 4, 163, 12), "&Continue dialogue", du(4, 18, 163, 12),
                   du(125, 35, 40, 12)))
    return std::nullopt;
  return r.fields;
}

std::optional<Fields> check_forms(QWidget* parent, const CustomRequest& r) {
  QDialog dlg(parent);
  dlg.setObjectName(QStringLiteral("check_forms"));
  shape(dlg, parent, r.title.empty() ? "Check forms" : r.title, 294, 171, 80.0);
  auto* list = new QListWidget(&dlg);
  list->setObjectName(QStringLiteral("10025"));
  list->setGeometry(du(4, 30, 285, 113));
  const QString lines = qs(field(r, "lines"));
  // split() makes one empty item out of an empty string, so the test keeps the list truly empty.
  // Empty parts are kept otherwise: "a\nb\n" gives three rows, the last one blank.
  if (!lines.isEmpty()) list->addItems(lines.split(QLatin1Char('\n')));
  (new QLabel(QStringLiteral("Are all forms correct?"), &dlg))->setGeometry(du(9, 4, 109, 9));
  (new QLabel(QStringLiteral("Check it and remember the number of wrong form."), &dlg))->setGeometry(du(9, 17, 181, 9));
  if (!run_buttons(dlg, "&Yes", du(110, 154, 40, 12), "&No", du(157, 154, 40, 12), du(203, 154, 40, 12)))
    return std::nullopt;
  return r.fields;
}

std::optional<Fields> input_line(QWidget* parent, const CustomRequest& r) {
  QDialog dlg(parent);
  dlg.setObjectName(QStringLiteral("myinpline"));
  shape(dlg, parent, r.title.empty() ? "MyInpLine" : r.title, 170, 115, 5.0);
  auto* prompt = new QLabel(qs(field(r, "prompt")), &dlg);
  prompt->setGeometry(du(5, 6, 160, 71));
  prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  prompt->setWordWrap(true);
  auto* edit = new QLineEdit(qs(field(r, "text")), &dlg);
  edit->setObjectName(QStringLiteral("10021"));
  edit->setGeometry(du(5, 83, 160, 13));
  // Focus is requested before the dialog is shown, so typing goes to the edit line at once; Enter
  // there still presses OK, the default button.
  edit->setFocus();
  if (!run_buttons(dlg, "&OK", du(23, 98, 40, 12), "&Cancel", du(66, 98, 40, 12), du(108, 98, 40, 12)))
    return std::nullopt;
  // Starts from a copy, so every other field of the request comes back as it was sent.
  Fields out = r.fields;
  out["text"] = us(edit->text());
  return out;
}

std::optional<Fields> font(QWidget* parent, const CustomRequest& r) {
  bool ok = false;
  QFont start(qs(field(r, "family")));
  // atoi gives 0 for a missing or non-numeric size, and setPointSize needs a value above zero.
  // "12" sets 12 points, while "" and "-3" leave the font's default size.
  if (const int size = std::atoi(field(r, "size").c_str()); size > 0) start.setPointSize(size);
  const QFont chosen = QFontDialog::getFont(&ok, start, parent, qs(r.title));
  // getFont returns the starting font after a cancel, so only `ok` tells the two outcomes apart.
  if (!ok) return std::nullopt;
  // A new set with just these two keys: unlike the other dialogs, nothing else from the request is
  // carried over.
  return Fields{{"family", us(chosen.family())}, {"size", std::to_string(chosen.pointSize())}};
}

// "Connect as": the role in a group of two radio buttons (always Client at
// first), the address and the port, and whether a peer may run its texts
// as dialogue here. The address stays editable for a server: it is the
// address to listen on (empty: this machine only).
std::optional<Fields> connect_as(QWidget* parent, const CustomRequest& r) {
  QDialog dlg(parent);
  dlg.setObjectName(QStringLiteral("connect"));
  dlg.setWindowTitle(qs(r.title.empty() ? "Connect as" : r.title));
  const QRect size = du(0, 0, 267, 130);
  dlg.setFixedSize(size.width(), size.height());
  if (parent != nullptr) {
    const QRect p = parent->window()->geometry();
    // Used only for its corner: it converts an offset of 50 by 40 dialog units into pixels from
    // the parent's top-left.
    const QRect at = du(50, 40, 0, 0);
    dlg.move(p.x() + at.x(), p.y() + at.y());
  }
  (new QGroupBox(&dlg))->setGeometry(du(7, 8, 57, 42));
  auto* client = new QRadioButton(QStringLiteral("Client"), &dlg);
  client->setObjectName(QStringLiteral("10001"));
  client->setGeometry(du(11, 15, 48, 10));
  auto* server = new QRadioButton(QStringLiteral("Server"), &dlg);
  server->setObjectName(QStringLiteral("10002"));
  server->setGeometry(du(11, 34, 48, 10));
  // Both radio buttons have the dialog itself as parent, which makes them exclude each other; the
  // group box made before them is only a frame drawn behind.
  client->setChecked(true);
  (new QLabel(QStringLiteral("IP address"), &dlg))->setGeometry(du(11, 58, 48, 10));
  auto* host = new QLineEdit(qs(field(r, "host")), &dlg);
  host->setObjectName(QStringLiteral("10004"));
  host->setGeometry(du(76, 58, 95, 12));
  (new QLabel(QStringLiteral("Port"), &dlg))->setGeometry(du(11, 87, 18, 10));
  auto* port = new QLineEdit(qs(field(r, "port")), &dlg);
  port->setObjectName(QStringLiteral("10006"));
  port->setGeometry(du(76, 87, 48, 12));
  auto* allow = new QCheckBox(QStringLiteral("Allow the peer to run dialogue here"), &dlg);
  allow->setObjectName(QStringLiteral("allow"));
  allow->setGeometry(du(11, 108, 190, 10));
  // Only the exact text "1" ticks the box; a missing field or any other text leaves it clear.
  allow->setChecked(field(r, "allow") == "1");
  if (!run_buttons(dlg, "&OK", du(216, 5, 40, 12), "&Cancel", du(216, 20, 40, 12), du(216, 35, 40, 12)))
    return std::nullopt;
  // The role is read from the Server button alone, since exactly one of the two is checked. Host
  // and port go back as the text in their edit lines.
  Fields out = r.fields;
  out["role"] = server->isChecked() ? "server" : "client";
  out["host"] = us(host->text());
  out["port"] = us(port->text());
  out["allow"] = allow->isChecked() ? "1" : "0";
  return out;
}

}  // namespace

// The builders sit in an unnamed namespace, so other sources can reach them only through the names
// given here.
void registerDialogueDialogs(QtQuestions& q) {
  q.registerCustom("connect", connect_as);
  q.registerCustom("add_word", add_word);
  q.registerCustom("check_forms", check_forms);
  q.registerCustom("myinpline", input_line);
  q.registerCustom("font", font);
}

}  // namespace velmor::gui
