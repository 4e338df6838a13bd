// Start-up and shutdown of the program instance, and the entry point's
// work.
#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app_shell/command_ids.h"
#include "app_shell/main_menu.h"
#include "app_shell/program.h"
#include "dialogue_loop/dialogue.h"
#include "dialogue_loop/peer_channel.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/extdb/extdb.h"
#include "lexicon/dictionary.h"
#include "platform_layer/gui/gui.h"
#include "program_state/folders.h"
#include "program_state/program_state.h"
#include "program_state/starter_files.h"
#include "program_state/window_rects.h"

namespace velmor::shell {

namespace fs = std::filesystem;
using namespace state;  // the session's fact kinds and their services

// ---- Start-up ----

void Program::startup(gui::MainWindow& win) {
  // The folders come first: every settings file is named in the program
  // folder, which is the folder the program starts in.
  const std::string folder = folder_text(state.start_folder());
  state.main_facts.replace(tmp_str1{""});
  state.main_facts.replace(work_dir{folder});
  state.main_facts.replace(exe_dir{folder});

  state.screen_settings.remove_all<rect>();
  read_screen_cfg();
  state.provide_starter_file("import.cfg");
  read_imp_cfg();
  set_settings_check_marks(win);

  const gui::WindowId toolbar = win.createToolbar(main_toolbar());
  replace_rect(state.screen_settings, RectKind::Normal, "toolbar", toolbar, to_rct(win.toolbarRect()));
  const gui::WindowId help = win.createHelpLine();
  replace_rect(state.screen_settings, RectKind::Normal, "help", help, to_rct(win.helpLineRect()));

  win.createMessageWindow("Messages", kMessageBytes);
  show_pending_messages();

  place_main_window(win);
  replace_rect(state.screen_settings, RectKind::Normal, "toolbar", toolbar, to_rct(win.toolbarRect()));
  replace_rect(state.screen_settings, RectKind::Normal, "help", help, to_rct(win.helpLineRect()));

  open_start_dic();
  load_conv_dic();
  open_start_kb(state.program_file("inf.kbo").string());
  state.provide_starter_file("sem.kbo");
  state.provide_starter_file("help/index.html");
  const fs::path sem_file = state.program_file("sem.kbo");
  const auto sem = semantics.consult(sem_file);
  if (sem.missing) report_error("The semantics file " + sem_file.string() + " is missing.");
  report_consult(sem);
  // The semantics may be written back at the end.
  keep_unreadable(sem_file, sem);
  dialogue.semantics_saved();
  chk_simplstart();
}

void Program::open_start_dic() {
  for (const char* name : {lexicon::kLettersFile, lexicon::kPartsFile, lexicon::kWordsFile})
    state.provide_starter_file(name);
  const auto refused = [&](const std::exception& ex) {
    report_error(std::string("The dictionary could not be opened: ") + ex.what());
  };
  try {
    dictionary.begin_dic(state.start_folder());
    take_starter_names();
    return;
  } catch (const extdb::InUseError& ex) {
    return refused(ex);
  } catch (const extdb::FileError& ex) {
    const fs::path pair[] = {state.program_file(lexicon::kPartsFile), state.program_file(lexicon::kWordsFile)};
    std::error_code ec;
    // Only a pair that is there but does not open is replaced: a missing
    // file had no starter copy to take its place.
    if (!fs::exists(pair[0], ec) || !fs::exists(pair[1], ec) ||
        state.questions().ask("Dictionary",
                              std::string("The dictionary cannot be opened: ") + ex.what() + "\nMove " +
                                  pair[0].string() + " and " + pair[1].string() +
                                  " aside and copy the starter dictionary in their place?",
                              {"&OK", "&Cancel"}) != 0)
      return refused(ex);
  } catch (const std::exception& ex) {
    return refused(ex);
  }
  std::string moved;
  for (const char* name : {lexicon::kPartsFile, lexicon::kWordsFile}) {
    const auto aside = move_aside(state.program_file(name));
    if (!aside) return;
    moved += (moved.empty() ? "" : " and ") + aside->string();
    state.provide_starter_file(name);
  }
  write_line(" The damaged dictionary was moved to " + moved + ".");
  try {
    dictionary.begin_dic(state.start_folder());
  } catch (const std::exception& ex) {
    refused(ex);
  }
}

void Program::take_starter_names() {
  // Without the list "Bob runs." reads as an order.
  if (!dictionary.is_open() || dictionary.has_names_list()) return;
  const auto starter = state.shipped_file(lexicon::kWordsFile);
  if (!starter) return;
  try {
    const std::size_t n = dictionary.take_names(*starter);
    if (n > 0)
      write_line(" The dictionary " + state.program_file(lexicon::kWordsFile).string() + " had no names list: it has the " +
                 std::to_string(n) + " names of the starter dictionary now.");
  } catch (const std::exception& ex) {
    report_error(std::string("The names of the starter dictionary could not be taken: ") + ex.what());
  }
}

void Program::place_main_window(gui::MainWindow& win) {
  // The screen is measured as the frame a maximised window would have: the
  // screen's available area. (Maximising and reading the frame back depends
  // on a window manager answering in time, which not every desktop does.)
  gui::Rect o = win.outerRect();
  if (const QScreen* screen = win.frame()->screen()) {
    const QRect a = screen->availableGeometry();
    o = gui::Rect{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
  }
  replace_rect(state.screen_settings, RectKind::Normal, "screen", win.id(), to_rct(o));
  const gui::Rect c = win.clientFromOuter(o);
  // Halves round away from zero, as std::lround does.
  auto at = [](double f, int edge) { return static_cast<int>(std::lround(f * edge)); };
  const gui::Rect n{at(0.02, c.right), at(0.05, c.bottom), at(0.98, c.right), at(0.75, c.bottom)};
  win.setState(gui::WindowState::Restored);
  win.move(win.clientFromOuter(n));
  replace_rect(state.screen_settings, RectKind::Normal, "task", win.id(), to_rct(win.clientRect()));
}

void Program::set_settings_check_marks(gui::MainWindow& win) {
  auto mark = [&](int id, bool on) {
    if (on) win.checkMenu(id, true);
  };
  mark(kRememberWindows, state.screen_settings.contains<remember_win_flag>());
  mark(kSimplifiedStart, state.screen_settings.contains<simpl_start>());
  mark(kIndexing, state.screen_settings.contains<indexing_flag>());
  mark(kEnableFileIo, state.screen_settings.contains<srv1_flag>());
  mark(kInterrupts, state.screen_settings.contains<interr_flag>());
  // The framing the peer channel uses: null-terminated before packed before
  // unpacked, so that a file holding several switches shows one mark.
  if (state.screen_settings.contains<send_nullterminated_flag>()) {
    mark(kSendNullTerminated, true);
  } else if (state.screen_settings.contains<send_packed_flag>()) {
    mark(kSendPacked, true);
  } else if (state.screen_settings.contains<send_unpacked_flag>()) {
    mark(kSendUnpacked, true);
  }
}

void Program::chk_simplstart() {
  auto script = state.screen_settings.first<simpl_start>();
  if (!script) return;
  // A script named without a full path (a hand-written "screen.cfg") lies
  // in the folder the program started in, never in the process's folder.
  const fs::path folder = (state.start_folder() / fs::path(script->script)).lexically_normal().parent_path();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    report_error("The folder of the simplified-start script " + script->script + " does not exist.");
    return;
  }
  open_start_kb(folder_text(folder) + "inf.kbo");
  state.main_facts.replace(work_dir{folder_text(folder)});
  write_line(" Use File\\Dialogue to start.");
}

// ---- Shutdown ----

void Program::shutdown() {
  // No peer's text is handled once the windows are going, and no rule
  // reaches the channel.
  peer_channel.shut();
  remember_templates();
  for (const char* name : {"screen", "task", "toolbar", "help"}) remove_rects(state.screen_settings, name);
  try {
    state.screen_settings.save(state.program_file("screen.cfg"));
  } catch (const std::exception& ex) {
    state.questions().error("Settings", std::string("The settings could not be saved: ") + ex.what());
  }
  try {
    kb.close_kb();
  } catch (const std::exception& ex) {
    state.questions().error("Knowledge base", std::string("The knowledge base could not be written back: ") + ex.what());
  }
  try {
    dictionary.end_dic();
  } catch (const std::exception& ex) {
    state.questions().error("Dictionary", std::string("The dictionary could not be closed: ") + ex.what());
  }
  // Semantics accepted in this session are offered for saving, not lost.
  dialogue.offer_semantics_save(state.program_file("sem.kbo").string());
  semantics.clear();
}

// ---- Entry point ----

namespace {

// The write end of the pipe through which a request to end reaches the
// event loop. A signal is delivered to the process, not to one program
// instance, so this is the process's one descriptor, set before the handler
// is installed.
int end_request_fd = -1;

void request_end(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(end_request_fd, &byte, 1);
}

// Closes the main window as its close box does, once no modal dialog is
// open (while one is, the close box cannot be reached either).
void close_main_window(gui::Gui& gui) {
  if (QApplication::activeModalWidget() != nullptr) {
    QTimer::singleShot(200, [&gui] { close_main_window(gui); });
    return;
  }
  if (gui::MainWindow* w = gui.mainWindow()) w->close();
}

// Makes SIGTERM (the desktop session ending), SIGINT (Ctrl+C in a terminal)
// and SIGHUP close the main window as its close box does, so that shutdown
// saves the settings and the knowledge base. The notifier it gives is
// enabled by the caller once start-up is over; a request that came earlier
// waits in the pipe until then.
std::unique_ptr<QSocketNotifier> close_on_end_request(gui::Gui& gui) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
  end_request_fd = fds[1];
  struct sigaction action = {};
  action.sa_handler = request_end;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
  auto notifier = std::make_unique<QSocketNotifier>(fds[0], QSocketNotifier::Read);
  notifier->setEnabled(false);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, [&gui, fd = fds[0]] {
    char bytes[16];
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
    close_main_window(gui);
  });
  return notifier;
}

}  // namespace

int run_program(int argc, char** argv, const char* built_in_data_dir) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("velmor");
  gui::Gui gui;
  ProgramOptions options;
  const fs::path exe_folder = QCoreApplication::applicationDirPath().toStdString();
  options.data_dir = find_data_dir(exe_folder, built_in_data_dir != nullptr ? built_in_data_dir : "");
  if (is_installed(exe_folder)) {
    // An installed program works in a folder of the user's own, never in the
    // folder it was started from (the desktop starts it in the home folder)
    // nor in the installed tree.
    const auto work = installed_work_folder(std::getenv("VELMOR_WORK"), std::getenv("HOME"));
    std::error_code ec;
    if (!work) {
      gui.questions().error("velmor", "No work folder: neither VELMOR_WORK nor HOME is set.");
      return 1;
    }
    fs::create_directories(*work, ec);
    if (!ec) fs::current_path(*work, ec);
    if (ec) {
      gui.questions().error("velmor", "The work folder " + work->string() + " cannot be used: " + ec.message());
      return 1;
    }
  }
  const std::unique_ptr<QSocketNotifier> end_requests = close_on_end_request(gui);
  Program program(gui, options);
  program.start();
  if (end_requests) end_requests->setEnabled(true);
  return QApplication::exec();
}


}  // namespace velmor::shell
