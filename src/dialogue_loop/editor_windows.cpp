// The editor windows (command, answer, object and separate editor) and the
// one event handler of their menus and keys.
#include <cctype>
#include <filesystem>

#include "dialogue_loop/dialogue.h"
#include "dialogue_loop/placement.h"
#include "dialogue_loop/windows_impl.h"
#include "platform_layer/core/numbers.h"
#include "platform_layer/core/text_case.h"
#include "platform_layer/core/text_file.h"
#include "platform_layer/gui/text_editor.h"
#include "program_state/window_rects.h"

namespace velmor::dialogue {

namespace {

using gui::MenuItem;

std::vector<MenuItem> editor_menu(bool exit_enabled) {
  // Each entry with the text the help line shows while it is highlighted.
  auto item = [](int id, const char* text, const char* help, const char* key = "") {
    return MenuItem::item(id, text, key, help);
  };
  MenuItem close = item(kEdClose, "&Close", "Close the window");
  close.enabled = false;
  MenuItem exit = item(kEdExit, "E&xit", "Close this editor, offering to save its text");
  exit.enabled = exit_enabled;
  return {
      MenuItem::submenu("&File", {item(kEdNew, "&New", "Empty the window for a new text"),
                                  item(kEdOpen, "&Open", "Read a file into the window", "F3"),
                                  item(kEdOpenAs, "O&pen As", "Read a text, log or document file into the window", "Alt F3"),
                                  close, item(kEdSave, "&Save", "Write the text to its file", "F2"),
                                  item(kEdSaveAs, "Save &As", "Write the text to another file", "Alt F2"),
                                  MenuItem::separator(), exit}),
      MenuItem::submenu("&Edit", {item(kEdUndo, "&Undo", "Undo the last change"),
                                  item(kEdRedo, "&Redo", "Do the undone change again"), MenuItem::separator(),
                                  item(kEdCut, "&Cut", "Move the selection to the clipboard", "Shift Del"),
                                  item(kEdCopy, "&Copy", "Copy the selection to the clipboard", "Ctrl Ins"),
                                  item(kEdPaste, "&Paste", "Insert the clipboard's text", "Shift Ins"),
                                  item(kEdDelete, "&Delete", "Delete the selection", "Alt Del"),
                                  MenuItem::separator(), item(kEdSearch, "&Search", "Find a text", "Ctrl F3"),
                                  item(kEdSearchAgain, "Search &again", "Find the same text again", "Shift F3"),
                                  item(kEdReplace, "R&eplace", "Replace a text everywhere", "F4"),
                                  MenuItem::separator(), item(kEdGoToLine, "Go to &line", "Move the caret to a line"),
                                  item(kEdGoToPosition, "Go to &position", "Move the caret to a character")}),
      MenuItem::submenu("&Options", {item(kEdFont, "&Font", "Choose the editors' font"),
                                     item(kEdOptions, "&Options", "The editor has no options of its own yet")}),
      item(kEdHelp, "&Help", "Show the help about the dialogue and its windows"),
  };
}

const char* title_of(EditorKind k) {
  switch (k) {
    case EditorKind::Command: return "Command";
    case EditorKind::Answer: return "Description";
    case EditorKind::Object: return "Text";
    case EditorKind::Separate: return "Editor";
  }
  return "";
}

// The editor font term: font(Family, Styles, Size), Family a name (or the
// number of the default family), Size in points.
void apply_font(gui::TextEditor& ed, const facts::Term& font) {
  if (!font.is_compound("font", 3)) return;
  const facts::Term& family = font.args()[0];
  const facts::Term& size = font.args()[2];
  const std::string name = family.is(facts::TermKind::Str) ? family.text() : ed.fontFamily();
  const int points = size.is(facts::TermKind::Int) ? static_cast<int>(size.as_int()) : ed.fontPointSize();
  ed.setFont(name, points > 0 ? points : 10);
}

std::optional<int> whole(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  auto v = core::parse_int(*s);
  if (!v || *v < 1 || *v > 1'000'000'000) return std::nullopt;
  return static_cast<int>(*v);
}

}  // namespace

gui::Window& Dialogue::Windows::create_editor(gui::MainWindow& parent, EditorKind kind, const std::string& text,
                                              const gui::Rect& rect) {
  gui::ChildSpec layout;
  layout.title = title_of(kind);
  layout.content = gui::ChildContent::Editor;
  layout.menu = editor_menu(kind == EditorKind::Separate);
  gui::Window& w = parent.createChild(layout, [this](gui::Window& win, const gui::Event& e) { return editor_eh(win, e); });
  w.move(w.clientFromOuter(rect));
  gui::TextEditor& ed = *w.editor();
  if (d.env_.recall_edit_font) apply_font(ed, d.env_.recall_edit_font());
  ed.setReadOnly(false);
  ed.setWordWrap(true);
  ed.setText(text);
  ed.setCaret(0);
  auto& mf = d.main_facts();
  switch (kind) {
    case EditorKind::Command:
      mf.replace(state::comm_flag{w.id()});
      state::replace_rect(d.screen_settings(), state::RectKind::Command, "command", w.id(), state::to_rct(rect));
      mf.remove_all<state::edwin_type>([](const state::edwin_type& t) { return t.type.text == "command"; });
      mf.add(state::edwin_type{w.id(), facts::Symbol("command")});
      put_rect(parent, "command", w, rect);
      break;
    case EditorKind::Answer:
      put_rect(parent, "editor", w, rect);
      mf.replace(state::txt_flag{w.id()});
      break;
    case EditorKind::Object:
      mf.replace(state::obj_flag{w.id()});
      put_rect(parent, "object", w, rect);
      break;
    case EditorKind::Separate:
      put_rect(parent, "editor", w, rect);
      break;
  }
  return w;
}

void Dialogue::win_sepeditor_Create(gui::MainWindow& parent, const std::string& text) {
  windows_->create_editor(parent, EditorKind::Separate, text, calc_full_rect(parent.mdiRect()));
}

gui::Window& Dialogue::win_object_Create(gui::MainWindow& parent) {
  const gui::Rect rect = windows_->object_rect(parent);
  gui::ChildSpec layout;
  layout.title = "Object";
  gui::Window& w =
      parent.createChild(layout, [this](gui::Window& win, const gui::Event& e) { return windows_->object_eh(win, e); });
  w.move(w.clientFromOuter(rect));
  main_facts().replace(state::obj_flag{w.id()});
  windows_->put_rect(parent, "object", w, rect);
  return w;
}

bool Dialogue::Windows::object_eh(gui::Window& win, const gui::Event& e) {
  switch (e.kind) {
    case gui::EventKind::Create:
      return true;
    case gui::EventKind::Destroy: {
      const auto id = win.id();
      d.main_facts().remove_all<state::obj_flag>([&](const state::obj_flag& f) { return f.win == id; });
      return true;
    }
    case gui::EventKind::Size:
      // The remembered rectangle follows the window; one that was never
      // remembered stays so.
      return remember_at_close(win);
    case gui::EventKind::Menu:
      if (gui::Window* parent = win.parent()) parent->send(e);
      return true;
    default:
      return false;
  }
}

bool Dialogue::Windows::offer_save(gui::Window& win) {
  gui::TextEditor* ed = win.editor();
  if (ed == nullptr || !ed->modified()) return true;
  const auto named = d.main_facts().first<state::edit_fname>([&](const state::edit_fname& f) { return f.win == win.id(); });
  // The program's own windows (answers, the record's text) and an untitled
  // command text are not files of the user's.
  if (!named && win.title() != "Editor") return true;
  const std::string what = named ? named->file : std::string("the text of ") + win.title();
  const int answer = d.questions().ask(win.title(), "Save the changes to " + what + "?", {"&Yes", "&No", "&Cancel"});
  if (answer == 0) return save(win, !named);
  return answer == 1;
}

bool Dialogue::Windows::save(gui::Window& win, bool ask_name) {
  auto& mf = d.main_facts();
  const auto named = mf.first<state::edit_fname>([&](const state::edit_fname& f) { return f.win == win.id(); });
  std::string file = named && !ask_name ? named->file : std::string();
  if (file.empty()) {
    gui::FileRequest req;
    req.title = "Save As";
    req.initial_name = "*.txt";
    req.filters = {{"*.txt", "*.txt"}};
    req.caller_confirms_overwrite = true;
    file = d.questions().saveFileName(req);
    if (file.empty()) return false;
    std::error_code ec;
    if (std::filesystem::exists(file, ec) && (!named || named->file != file) &&
        d.questions().ask("Save As", file + " already exists. Replace it?", {"&Yes", "&No"}) != 0)
      return false;
  }
  try {
    gui::WaitCursor wait(win);
    core::write_file_atomic(file, win.editor()->text());
  } catch (const std::exception& e) {
    d.questions().note("Save", "The file " + file + " could not be written: " + e.what());
    return false;
  }
  mf.remove_all<state::edit_fname>([&](const state::edit_fname& f) { return f.win == win.id(); });
  mf.add(state::edit_fname{win.id(), file});
  win.editor()->setModified(false);
  return true;
}

bool Dialogue::Windows::editor_eh(gui::Window& win, const gui::Event& e) {
  auto& mf = d.main_facts();
  auto forget_name = [&] {
    mf.remove_all<state::edit_fname>([&](const state::edit_fname& f) { return f.win == win.id(); });
  };
  if (e.kind == gui::EventKind::Create) {
    forget_name();
    return true;
  }
  if (e.kind == gui::EventKind::Destroy) {
    const auto id = win.id();
    mf.remove_all<state::txt_flag>([&](const state::txt_flag& f) { return f.win == id; });
    mf.remove_all<state::obj_flag>([&](const state::obj_flag& f) { return f.win == id; });
    mf.remove_all<state::comm_flag>([&](const state::comm_flag& f) { return f.win == id; });
    mf.remove_all<state::edwin_type>([&](const state::edwin_type& f) { return f.win == id; });
    forget_name();
    return remember_at_close(win);
  }
  if (e.kind == gui::EventKind::Size) return true;
  if (e.kind == gui::EventKind::Close) {
    // The close box of the command or the answer window closes the dialogue
    // as the Command bar's Exit does (which refuses during a run); that of
    // the separate editor is its Exit; any other window just closes.
    const bool dialogue_window = mf.contains<state::comm_flag>([&](const state::comm_flag& f) { return f.win == win.id(); }) ||
                                 mf.contains<state::txt_flag>([&](const state::txt_flag& f) { return f.win == win.id(); });
    if (dialogue_window && d.command_bar() != nullptr) {
      d.press_exit();
      return true;
    }
    if (win.title() == "Editor") {
      if (offer_save(win)) win.destroy();
      return true;
    }
    return false;
  }
  if (e.kind != gui::EventKind::Menu) return false;
  gui::TextEditor& ed = *win.editor();
  const bool command = mf.contains<state::edwin_type>(
      [&](const state::edwin_type& t) { return t.win == win.id() && t.type.text == "command"; });
  const std::string mask = command ? "*.scp" : "*.txt";
  switch (e.id) {
    case kEdOptions:
    case kEdClose:
      return true;
    case kEdHelp:
      d.env_.state.show_help("dialogue");
      return true;
    case kEdFont: {
      auto f = d.questions().custom({"font", "Font", {{"family", ed.fontFamily()}, {"size", std::to_string(ed.fontPointSize())}}});
      if (!f) return true;
      const auto size = whole(f->count("size") ? std::optional<std::string>(f->at("size")) : std::nullopt);
      const std::string family = f->count("family") ? f->at("family") : ed.fontFamily();
      const facts::Term font = facts::Term::compound(
          "font", {facts::Term::str(family), facts::Term::list({}), facts::Term::integer(size.value_or(ed.fontPointSize()))});
      apply_font(ed, font);
      if (d.env_.remember_edit_font) d.env_.remember_edit_font(font);
      return true;
    }
    case kEdSearch:
    case kEdSearchAgain: {
      if (e.id == kEdSearch || last_search.empty()) {
        auto what = d.questions().getString("Search", "Find:", last_search);
        if (!what || what->empty()) return true;
        last_search = *what;
      }
      if (!ed.find(last_search)) d.questions().note("Search", "\"" + last_search + "\" was not found.");
      return true;
    }
    case kEdReplace: {
      auto what = d.questions().getString("Replace", "Find:", last_search);
      if (!what || what->empty()) return true;
      auto with = d.questions().getString("Replace", "Replace with:", "");
      if (!with) return true;
      last_search = *what;
      const int n = ed.replaceAll(*what, *with);
      d.questions().note("Replace", std::to_string(n) + " replaced.");
      return true;
    }
    case kEdGoToLine: {
      if (auto n = whole(d.questions().getString("Go to line", "Line:", std::to_string(ed.caretLine())))) ed.goToLine(*n);
      return true;
    }
    case kEdGoToPosition: {
      if (auto n = whole(d.questions().getString("Go to position", "Position:", std::to_string(ed.caret() + 1))))
        ed.setCaret(static_cast<std::size_t>(*n - 1));
      return true;
    }
    case kEdNew:
      // An untitled buffer: its first Save asks for a name.
      if (!offer_save(win)) return true;
      ed.setText("");
      forget_name();
      return true;
    case kEdOpen:
    case kEdOpenAs: {
      if (!offer_save(win)) return true;
      gui::FileRequest req;
      req.title = e.id == kEdOpen ? "Open" : "Open As";
      req.initial_name = mask;
      const std::vector<std::string> types =
          e.id == kEdOpen ? std::vector<std::string>{"*.txt", "*.doc", "*.log", "*.cfg", "*.thr", "*.scp", "*.*"}
                          : std::vector<std::string>{"*.txt", "*.doc", "*.log"};
      for (const auto& t : types) req.filters.push_back({t, t});
      const std::string file = d.questions().openFileName(req);
      if (file.empty()) return false;
      std::optional<std::string> text;
      try {
        gui::WaitCursor wait(win);
        text = core::read_text_file(file);
      } catch (const std::exception& ex) {
        d.questions().note("Open", "The file " + file + " could not be read: " + ex.what());
        return true;
      }
      if (!text) {
        d.questions().note("Open", "The file " + file + " does not exist.");
        return true;
      }
      ed.setText(*text);
      forget_name();
      mf.add(state::edit_fname{win.id(), file});
      return true;
    }
    case kEdSave:
      save(win, false);
      return true;
    case kEdSaveAs:
      save(win, true);
      return true;
    case kEdExit:
      if (win.title() != "Editor") return true;  // enabled in the separate editor only
      if (offer_save(win)) win.destroy();
      return true;
    case kEdUndo: ed.undo(); return true;
    case kEdRedo: ed.redo(); return true;
    case kEdCut: ed.cut(); return true;
    case kEdCopy: ed.copy(); return true;
    case kEdPaste: ed.paste(); return true;
    case kEdDelete: ed.deleteSelection(); return true;
    default:
      // Every other command is the main window's.
      if (gui::Window* parent = win.parent()) parent->send(gui::Event::menu(e.id, e.shift));
      return true;
  }
}

}  // namespace velmor::dialogue
