// The Command bar: GO, Exit, Break and Help over the command window, with
// the object, answer and command windows it opens; and the Trace bar.
#include <exception>
#include <filesystem>

#include "dialogue_loop/dialogue.h"
#include "dialogue_loop/driver_impl.h"
#include "dialogue_loop/placement.h"
#include "dialogue_loop/windows_impl.h"
#include "platform_layer/core/runtime_error.h"
#include "platform_layer/core/text_file.h"
#include "program_state/window_rects.h"

namespace velmor::dialogue {

namespace {

const char* const kDialogueMenus[] = {"File", "Browse", "Report", "Miscellaneous"};

gui::ControlSpec button(int id, const char* text, int x, int y, int w, int h, unsigned flags = 0) {
  gui::ControlSpec c;
  c.kind = gui::ControlKind::PushButton;
  c.id = id;
  c.text = text;
  c.rect = gui::fromDialogUnits(x, y, w, h);
  c.flags = flags;
  return c;
}

Remembered remembered(const state::ScreenSettings& s, std::string_view name, state::RectKind kind) {
  auto r = state::get_rect(s, name, kind);
  if (!r) return std::nullopt;
  return state::from_rct(r->r);
}

gui::Rect message_rect(gui::MainWindow& main) {
  gui::MessageWindow* m = main.messageWindow();
  return m != nullptr ? m->window().outerRect() : main.mdiRect();
}

}  // namespace

gui::Window* Dialogue::Windows::by_fact(std::uint64_t handle) { return handle == 0 ? nullptr : d.gui().find(handle); }

gui::Window* Dialogue::command_bar() {
  auto f = main_facts().first<state::commdlg_flag>();
  return f ? windows_->by_fact(f->win) : nullptr;
}
gui::Window* Dialogue::command_window() {
  auto f = main_facts().first<state::comm_flag>();
  return f ? windows_->by_fact(f->win) : nullptr;
}
gui::Window* Dialogue::look_up_answer_window() {
  // The handle is taken from the facts again once they have changed, the
  // window by it once a window has been made or gone since.
  auto f = main_facts().first<state::txt_flag>();
  answer_window_ = windows_->by_fact(f ? f->win : 0);
  answer_window_looked_at_ = main_facts().changes<state::txt_flag>();
  answer_windows_at_ = gui().windowChanges();
  return answer_window_;
}
gui::Window* Dialogue::answer_window() {
  show_pending_answers();
  return unshown_answer_window();
}
gui::Window* Dialogue::trace_bar() {
  auto f = session_.first<dlg_continue_flag>();
  return f ? windows_->by_fact(f->win) : nullptr;
}

void Dialogue::Windows::put_rect(gui::Window& parent, std::string_view name, gui::Window& win,
                                 const gui::Rect& rect) {
  const auto kind = parent.state() == gui::WindowState::Maximized ? state::RectKind::Command : state::RectKind::Normal;
  state::replace_rect(d.screen_settings(), kind, name, win.id(), state::to_rct(rect));
}

gui::Rect Dialogue::Windows::object_rect(gui::MainWindow& parent) {
  const bool remember = d.screen_settings().contains<state::remember_win_flag>();
  auto mem = [&](state::RectKind kind) { return remember ? remembered(d.screen_settings(), "object", kind) : std::nullopt; };
  return calc_obj_rect(parent.mdiRect(), parent.state() == gui::WindowState::Maximized, mem(state::RectKind::Command),
                       mem(state::RectKind::Normal));
}

bool Dialogue::Windows::remember_at_close(gui::Window& win) {
  auto taken = state::get_rect1(d.screen_settings(), win.id());
  if (!taken) return false;
  state::put_rect1(d.screen_settings(), taken->kind, taken->name, win.id(), state::to_rct(win.outerRect()));
  return true;
}

// ---- Opening ----

std::string Dialogue::take_init_txt() {
  auto script = screen_settings().first<state::simpl_start>();
  if (!script) return "";
  // The script's file name in the work folder, read by its full name: the
  // process's current folder is left alone.
  const auto file = make_wf_name(std::filesystem::path(script->script).filename().string());
  std::optional<std::string> text;
  try {
    if (file) text = core::read_text_file(*file);
  } catch (const std::exception&) {
    text.reset();
  }
  if (!text) {
    questions().note("Command", "The script " + file.value_or(script->script) + " could not be read.");
    return "";
  }
  return *text;
}

void Dialogue::dlg_command_Create(gui::MainWindow& parent) {
  if (command_bar() != nullptr) {
    command_bar()->setFocus();
    return;
  }
  gui::DialogSpec layout;
  layout.title = "Command";
  const gui::Rect size = gui::fromDialogUnits(1, 150, 124, 17);
  layout.rect = gui::Rect{0, 0, size.width(), size.height()};
  gui::ControlSpec go = button(kGo, "GO", 2, 2, 27, 13, gui::kControlDefault);
  go.tip = std::string(kGoTip);
  for (std::string_view key : kGoKeys) go.keys.emplace_back(key);
  layout.controls = {go, button(kExitBar, "Exit", 33, 2, 27, 13),
                   button(kBreakBar, "Break", 64, 2, 27, 13), button(kHelpBar, "Help", 95, 2, 27, 13)};
  windows_->close_after_run = false;
  gui::Window& bar =
      parent.createDialog(layout, [this](gui::Window& w, const gui::Event& e) { return windows_->command_eh(w, e); });
  parent.setState(gui::WindowState::Maximized);
  parent.resizeMessageWindow();
  const bool remember = screen_settings().contains<state::remember_win_flag>();
  const Remembered memory = parent.state() == gui::WindowState::Maximized && remember
                                ? remembered(screen_settings(), "commdlg", state::RectKind::Command)
                                : std::nullopt;
  const gui::Rect place = calc_commdlg_rect(parent.mdiRect(), message_rect(parent), bar.outerRect(), memory);
  bar.move(bar.clientFromOuter(place));
  gui().processEvents();
  main_facts().replace(state::commdlg_flag{bar.id()});
  windows_->put_rect(parent, "commdlg", bar, bar.outerRect());

  // The object, answer and command windows, in this order.
  const gui::Rect c = parent.mdiRect();
  const bool max = parent.state() == gui::WindowState::Maximized;
  auto mem = [&](const char* name, state::RectKind kind) {
    return remember ? remembered(screen_settings(), name, kind) : std::nullopt;
  };
  windows_->create_editor(parent, EditorKind::Object, "", windows_->object_rect(parent));
  gui().processEvents();
  // The answer window opens empty: reading the current record's description
  // into it would take the record's fields away.
  windows_->create_editor(
      parent, EditorKind::Answer, "",
      calc_edit_rect(c, max, mem("editor", state::RectKind::Command), mem("editor", state::RectKind::Normal)));
  gui().processEvents();
  windows_->create_editor(parent, EditorKind::Command, take_init_txt(),
                          calc_comm_rect(c, message_rect(parent),
                                         max ? mem("command", state::RectKind::Command) : std::nullopt));
  gui().processEvents();

  session_.remove_all<noexit_flag>();
  session_.remove_all<call_flag>();
  session_.remove_all<end_cycle_flag>();
  session_.remove_all<block_flag>();
  session_.remove_all<end_if_flag>();
  session_.remove_all<sub_pos>();
  session_.remove_all<stream_type>();
  reaction_->clear_modes(*this);
  if (gui::Window* cw = command_window()) cw->setFocus();
}

// ---- The bar's events ----

void Dialogue::press_go() {
  if (gui::Window* bar = command_bar()) {
    if (gui::Control* c = bar->control(kGo)) c->click();
  }
}
void Dialogue::press_break() {
  if (gui::Window* bar = command_bar()) {
    if (gui::Control* c = bar->control(kBreakBar)) c->click();
  }
}
void Dialogue::request_break() {
  session_.add(break_flag{});
  wake_waits();
}

void Dialogue::press_exit() {
  if (gui::Window* bar = command_bar()) {
    if (gui::Control* c = bar->control(kExitBar)) c->click();
  }
}

bool Dialogue::Windows::command_eh(gui::Window& win, const gui::Event& e) {
  switch (e.kind) {
    case gui::EventKind::Control:
      if (e.id == kGo) {
        if (d.command_window() == nullptr || d.unshown_answer_window() == nullptr) return false;
        go(win);
        return true;
      }
      if (e.id == kExitBar) return exit_pressed();
      if (e.id == kHelpBar) {
        d.env_.state.show_help("dialogue");
        return true;
      }
      if (e.id == kBreakBar) {
        d.request_break();
        return true;
      }
      return false;
    case gui::EventKind::Create:
      if (gui::MainWindow* main = d.gui().mainWindow())
        for (const char* m : kDialogueMenus) main->enableTopMenu(m, false);
      return true;
    case gui::EventKind::Timer: {
      // The user's ehandler rules for the tick, run as a nested run with its
      // own trap: an error is written to the message window.
      if (!ticking.insert(e.id).second) return true;
      struct TickEnd {
        std::set<int>& ticking;
        int id;
        ~TickEnd() { ticking.erase(id); }
      } tick_end{ticking, e.id};
      d.session().remove_all<break_flag>();
      // A timer that work of the peer started ticks with the peer's limits.
      PeerLimits limits(d, d.peer_timer(e.id));
      // What the rules changed may end a wait that the tick came in.
      struct Wake {
        Dialogue& d;
        ~Wake() { d.wake_waits(); }
      } wake{d};
      try {
        const bool proved = d.reaction_->ehandler(d, "timer", facts::Term::integer(e.id));
        tick_errors.erase(e.id);
        return proved;
      } catch (const std::exception& ex) {
        d.write_line(std::string("Error in the timer rules: ") + ex.what());
        if (++tick_errors[e.id] >= kMaxTimerErrors) {
          tick_errors.erase(e.id);
          win.stopTimer(e.id);
          d.write_line("Timer " + std::to_string(e.id) + " is stopped: its rules failed " +
                       std::to_string(kMaxTimerErrors) + " times in a row.");
        }
        return true;
      }
    }
    case gui::EventKind::Close:
      // The close box acts as Exit.
      return exit_pressed();
    case gui::EventKind::Destroy:
      bar_destroyed(win);
      return true;
    default:
      return false;
  }
}

void Dialogue::Windows::go(gui::Window& bar) {
  if (d.running()) return;  // GO is disabled during a run; a queued click does nothing
  gui::Window* ed = d.command_window();
  // The answers still to be shown stay so: the run's first answer may
  // replace them before anything is seen.
  gui::Window* answers = d.unshown_answer_window();
  const gui::WindowId bar_id = bar.id();
  const gui::WindowId ed_id = ed->id();
  d.main_facts().replace(state::tmp_str1{ed->editor()->text()});
  d.session().replace(pos{static_cast<int>(ed->editor()->caret())});
  d.session().remove_all<break_flag>();
  // Seen only once events are let through: a short run that ends before
  // then moves the focus neither to the answers nor back.
  answers->setFocusBeforeEvents();
  d.dialogue();
  // The windows may have gone during the run: they are looked up again.
  if (gui::Window* e = d.gui().find(ed_id)) {
    e->setFocus();
    const int err = get_err_pos(d.session());
    e->editor()->setCaret(err > 0 ? static_cast<std::size_t>(err - 1) : 0);
  }
  if (close_after_run) {
    close_after_run = false;
    if (gui::Window* b = d.gui().find(bar_id)) b->destroy();
  }
}

bool Dialogue::Windows::exit_pressed() {
  if (d.session().contains<noexit_flag>() || d.running()) {
    d.write_line(kPleaseWait);
    // The run is asked to stop; the bar closes once it has.
    if (d.questions().ask("Command", "A dialogue is running. Stop it and close the Command bar?",
                          {"&Yes", "&No"}) == 0) {
      d.request_break();
      close_after_run = true;
    }
    return true;
  }
  if (d.session().contains<wait_flag1>()) {
    d.write_line(kPleaseWait);
    return true;
  }
  return false;  // declined: the bar closes
}

void Dialogue::Windows::bar_destroyed(gui::Window& bar) {
  remember_at_close(bar);
  d.main_facts().remove_all<state::commdlg_flag>();
  // No answer file stays open once the dialogue is closed.
  d.run_->kept_ansfil.reset();
  gui::MainWindow* main = d.gui().mainWindow();
  if (main != nullptr)
    for (const char* m : kDialogueMenus) main->enableTopMenu(m, true);
  auto destroy_named = [&](auto kind) {
    using K = decltype(kind);
    if (auto f = d.main_facts().first<K>()) {
      d.main_facts().remove_all<K>();
      if (gui::Window* w = by_fact(f->win)) w->destroy();
    }
  };
  destroy_named(state::txt_flag{});
  destroy_named(state::obj_flag{});
  destroy_named(state::comm_flag{});
  if (main != nullptr && !main->destroyed()) main->setState(gui::WindowState::Restored);
}

// ---- The Trace bar ----

bool Dialogue::dlg_continue_Create1() {
  if (session_.contains<dlg_continue_flag>()) return true;
  gui::MainWindow* main = gui().mainWindow();
  if (main == nullptr || !state::get_rect(screen_settings(), "screen", state::RectKind::Normal)) return false;
  gui::DialogSpec layout;
  layout.title = "   Trace";
  const gui::Rect size = gui::fromDialogUnits(50, 40, 139, 18);
  layout.rect = gui::Rect{0, 0, size.width(), size.height()};
  layout.controls = {button(kTraceContinue, "C&ontinue", 4, 3, 40, 12, gui::kControlDefault),
                   button(kTraceBreak, "&Break", 50, 3, 40, 12), button(kTraceHelp, "&Help", 95, 3, 40, 12)};
  main->createDialog(layout, [this](gui::Window& w, const gui::Event& e) { return windows_->continue_eh(w, e); });
  return true;
}

void Dialogue::rmv_continue_dlog() {
  if (gui::Window* w = trace_bar()) w->destroy();
  session_.remove_all<dlg_continue_flag>();
}

bool Dialogue::Windows::continue_eh(gui::Window& win, const gui::Event& e) {
  switch (e.kind) {
    case gui::EventKind::Control:
      if (e.id == kTraceContinue) {
        d.session().remove_all<wait_click_flag>();
        d.wake_waits();
        return true;
      }
      if (e.id == kTraceBreak) {
        d.session().remove_all<wait_click_flag>();
        d.request_break();
        return false;  // declined: the bar closes
      }
      return false;
    case gui::EventKind::Close:
      // The close box lets the waiting trace go on, as Continue does.
      d.session().remove_all<wait_click_flag>();
      d.wake_waits();
      return false;
    case gui::EventKind::Destroy:
      d.session().remove_all<dlg_continue_flag>();
      d.session().remove_all<wait_click_flag>();
      d.wake_waits();
      return true;
    case gui::EventKind::Create: {
      if (gui::MainWindow* main = d.gui().mainWindow()) {
        gui::Rect place = calc_commdlg_rect(main->mdiRect(), message_rect(*main), win.outerRect(), std::nullopt);
        // Above the Command bar, which it would cover at the same spot.
        if (gui::Window* bar = d.command_bar()) {
          const int dy = bar->outerRect().top - main->mdiRect().height() / 100 - place.bottom;
          place = {place.left, place.top + dy, place.right, place.bottom + dy};
        }
        win.move(win.clientFromOuter(place));
      }
      d.session().replace(dlg_continue_flag{win.id()});
      return true;
    }
    default:
      return false;
  }
}

}  // namespace velmor::dialogue
