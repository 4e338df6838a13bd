// The program instance, the one top of the program: owns the session's
// state (program_state: fact stores, folders, databases, output router),
// the dictionary, the semantics and the main window, runs start-up and
// shutdown, reads and writes the settings files and dispatches the main
// menu.
//
// Subsystems get the ProgramState (or the stores they need) by reference,
// never the Program. Two instances can live in one process: nothing is kept
// in globals, and the program resolves every file name against its own
// folders (exe_dir, work_dir of main_facts), never against the process's
// current folder, which it does not change.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The semantics store is an alias of a fact store, named through its header.
#include "grammar/semantics.h"

// The program only refers to the parts it owns: a file that uses one
// includes its header.
namespace velmor::facts {
class Term;
struct ConsultResult;
}  // namespace velmor::facts
namespace velmor::gui {
class Gui;
class Window;
class MainWindow;
struct Event;
}  // namespace velmor::gui
namespace velmor::state {
class ProgramState;
}  // namespace velmor::state
namespace velmor::lexicon {
class Dictionary;
}  // namespace velmor::lexicon
namespace velmor::kb {
class KnowledgeBase;
}  // namespace velmor::kb
namespace velmor::record_db {
class RecordStore;
class ReportWriter;
class RecordDialogs;
enum class ReportKind;
}  // namespace velmor::record_db
namespace velmor::graphics {
class Graphics;
}  // namespace velmor::graphics
namespace velmor::builtins {
class Builtins;
class EngineBuiltins;
}  // namespace velmor::builtins
namespace velmor::dialogue {
class Dialogue;
class PeerChannel;
}  // namespace velmor::dialogue
namespace velmor::reaction {
class SentenceReaction;
}  // namespace velmor::reaction
namespace velmor::exec {
class CommandExecution;
class CommandGoals;
class Forecasts;
}  // namespace velmor::exec

namespace velmor::shell {

// What the message window keeps of the program's output, the newest part:
// enough to scroll back through a long run (at least as much as the answer
// window shows of one), bounded in bytes so that a run writing without end
// does not fill the memory.
inline constexpr std::size_t kMessageBytes = 4u << 20;

struct ProgramOptions {
  // The folder the program starts in: its program folder and its first work
  // folder. Empty: the process's current folder.
  std::filesystem::path folder;
  // The folder of shipped data, from which missing starter files are copied;
  // nothing: no copies.
  std::optional<std::filesystem::path> data_dir;
};

class Program {
  // Every part the program owns, made in the order of the public
  // references below and gone in the reverse order; the references name
  // them.
  struct Parts;
  std::unique_ptr<Parts> parts_;

 public:
  // REQUIRES: `gui` outlives the Program.
  Program(gui::Gui& gui, ProgramOptions options);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Creates the main window, titled "Velmor demo", with the main menu, its
  // accelerators and task_win_eh as handler; start-up runs in its Create
  // event. Afterwards main_window() is the window. REQUIRES: not started.
  gui::MainWindow& start();

  // The main window; nullptr before start() and after it was destroyed.
  gui::MainWindow* main_window();

  // The main window's event handler: Create (start-up), Destroy (shutdown),
  // Size and the main-menu commands. True for a handled event.
  bool task_win_eh(gui::Window& win, const gui::Event& e);

  // Writes a new line and `text` to the current output.
  void write_line(std::string_view text);

  // ---- Settings files (each reports a file that cannot be read or written
  // in the message window and goes on). ----
  void read_screen_cfg();
  void read_imp_cfg();
  void load_conv_dic();
  void load_cfg();
  void save_cfg();
  void remember_templates();
  void recall_templates();
  // The editor font kept in "pexabin.cfg" (chain "editfont"): the stored
  // term, or the default font(3, [], 10) stored in a new file.
  facts::Term recall_edit_font();
  void remember_edit_font(const facts::Term& font);
  static facts::Term default_edit_font();

  // The session's state, handed to the subsystems.
  velmor::state::ProgramState& state;
  lexicon::Dictionary& dictionary;
  grammar::Semantics& semantics;
  kb::KnowledgeBase& kb;
  // The record store over the session's stores.
  record_db::RecordStore& records;
  // The graphics window with the charts and the drawing of the draw built-in.
  graphics::Graphics& graphics;
  // Reports and exports of its records, and the record dialogs over it.
  record_db::ReportWriter& report_writer;
  record_db::RecordDialogs& record_dialogs;
  // The dialogue driver (made with the program, before start()).
  dialogue::Dialogue& dialogue;
  // The peer channel (File > Connect and Disconnect); the dialogue's peer
  // link. Shut at shutdown: it then opens nothing.
  dialogue::PeerChannel& peer_channel;
  // The built-in functions of rules and sentences, over the dialogue.
  builtins::Builtins& builtins;
  // The built-ins as the inference engine takes them (its kb::Builtins).
  builtins::EngineBuiltins& engine_builtins;
  // The sentence reaction the dialogue hands each sentence to.
  reaction::SentenceReaction& reaction;
  // The execution of orders, calls and compounds, as the reaction asks for
  // it.
  exec::CommandExecution& execution;

 private:
  class MessageSink;
  class Answering;
  // Shows in the message window what was written before it existed.
  void show_pending_messages();
  void startup(gui::MainWindow& win);
  void shutdown();
  void place_main_window(gui::MainWindow& win);
  void set_settings_check_marks(gui::MainWindow& win);
  void chk_simplstart();
  // The main-menu command `id`; false for an id that is none of them.
  bool run_command(gui::MainWindow& win, int id);
  struct MenuCommands;
  // The custom dialogs of the shell's commands, registered with the GUI
  // layer's questions.
  void register_dialogs();
  void report_consult(const facts::ConsultResult& r);
  // For a settings file the program writes back: when `r` skipped lines,
  // copies `file` as it was to `file` + ".bad" (replacing an older copy)
  // and says so, so that the lines the rewrite drops are not lost.
  void keep_unreadable(const std::filesystem::path& file, const facts::ConsultResult& r);
  void report_error(const std::string& what);
  facts::Term empty_template() const;

  // Menu commands of the shell.
  void toggle_switch(gui::MainWindow& win, int id);
  void choose_send_framing(gui::MainWindow& win, int id);
  void simplified_start(gui::MainWindow& win);
  void list_separator();
  void new_or_open_database(gui::MainWindow& win, bool create);
  void save_database_as(gui::MainWindow& win);
  void choose_thesaurus();
  void about();
  void new_record_database(bool create);
  void record_menu_command(gui::MainWindow& win, int id);
  // Report > Import: the chosen files into the record database, with a
  // closing message of what was stored, skipped and logged.
  void import_records(gui::MainWindow& win);
  void generate_report(gui::MainWindow& win, record_db::ReportKind kind);
  // Browse > Add record.
  void add_record(gui::MainWindow& win);
  void open_template(gui::MainWindow& win, std::string_view mode);
  void show_report(gui::MainWindow& win, const std::filesystem::path& file);
  // The knowledge base of start-up and of a simplified start; a damaged
  // file is moved aside (after asking) and a fresh one started. The open
  // knowledge base's own file leaves it as it is.
  void open_start_kb(const std::string& file);
  // Whether `file` names the open knowledge base's file.
  bool is_open_kb(const std::string& file) const;
  // The dictionary of start-up; a damaged pair is moved aside (after
  // asking) and the starter dictionary copied in its place.
  void open_start_dic();
  // A start dictionary whose word file has no names list (one made before
  // the list) takes the names of the shipped word file, and keeps them when
  // it is written back at the end; it says so in the message window.
  void take_starter_names();
  // Moves the database file `file`, with its "-wal" and "-shm" files, to a
  // free name beside it ("<file>.damaged", "<file>.damaged2", ...): the
  // name, or nullopt after saying why it could not.
  std::optional<std::filesystem::path> move_aside(const std::filesystem::path& file);
  bool kb_busy(const char* title);
  void erase_kb();
  void load_kb();
  void save_kb();

  gui::MainWindow* main_ = nullptr;
  // An Import command runs (it lets events through between its steps).
  bool importing_ = false;
};

// The entry point's work: makes the QApplication and the GUI layer, starts
// a Program in the current folder (an installed program: in its work folder,
// made when missing, see installed_work_folder) with the shipped data found
// beside the executable or at `built_in_data_dir`, and runs the event loop
// until the main window is gone; SIGTERM, SIGINT and SIGHUP close the main
// window as its close box does. Returns the exit code.
int run_program(int argc, char** argv, const char* built_in_data_dir);

}  // namespace velmor::shell
