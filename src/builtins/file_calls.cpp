// The user file and the answer file: open_file, close_file, write_file,
// write_answer and write_to.
#include "builtins/call_args.h"
#include "builtins/calls.h"
#include "dialogue_loop/dialogue.h"
#include "platform_layer/core/runtime_error.h"
#include "platform_layer/core/text_file.h"
#include "program_state/folders.h"
#include "program_state/program_state.h"

namespace velmor::builtins {

inline constexpr std::string_view kFileIoDisabled =
    "File Input/Output disabled. See menu Settings\\Enable file I/O.";
inline constexpr std::string_view kCannotOpenFile = "Can't open file.";

VELMOR_BUILTIN(open_file) {
  dialogue::Dialogue& d = b.env.dialogue;
  // The setting is tested before the arguments, so with file access off even a malformed call gets
  // the message about the setting.
  if (!b.env.state.screen_settings.contains<state::srv1_flag>()) {
    d.write_line(kFileIoDisabled);
    return std::nullopt;
  }
  const auto a = match(h, args, {Want::s});
  if (!a) {
    d.write_line(kCannotOpenFile);
    return std::nullopt;
  }
  const std::string name = need_text(h, (*a)[0]);
  const std::string folder = state::get_work_dir(b.env.state.main_facts);
  // A name that yields no path inside the work folder is refused with the same message as a bad
  // argument. The file opened below is this resolved path, while the line written shows folder and
  // name as given.
  const auto path = state::resolve_in_folder(folder, name);
  if (!path) {
    d.write_line(kCannotOpenFile);
    return std::nullopt;
  }
  d.write_line("Open file " + folder + name);
  b.user_file.open(*path);
  return h.str("");
}

VELMOR_BUILTIN(close_file) {
  b.user_file.close();
  return h.str("");
}

VELMOR_BUILTIN(write_file) {
  // Built outside the try, so an error in turning the arguments into text keeps its own type; a
  // FileError from the write leaves as a RuntimeError with the file error code.
  const std::string text = value_text(h, args);
  try {
    b.user_file.sink().write(text);
  } catch (const core::FileError& e) {
    throw core::RuntimeError(core::kFileErrorCode, e.what());
  }
  return h.str("");
}

VELMOR_BUILTIN(write_answer) {
  dialogue::Dialogue& d = b.env.dialogue;
  // Without an answer-file stream in the session the call fails before the arguments are turned
  // into text.
  if (!d.session().contains<dialogue::stream_type>(
          [](const dialogue::stream_type& t) { return t.kind.text == "ansfile"; }))
    return std::nullopt;
  const std::string text = value_text(h, args);
  if (core::OutputSink* open = d.ansstream()) {
    // An answering step has the file open: write into it, never truncate
    // or close it under the step.
    open->write(text);
  } else {
    const auto file = d.answer_file();
    if (!file) return std::nullopt;
    // Without add_flag each call replaces the content: writing "a" and then "b" leaves "b". With
    // the flag the file ends in "ab".
    const auto mode = d.session().contains<dialogue::add_flag>() ? core::FileSink::Mode::kAppend
                                                               : core::FileSink::Mode::kTruncate;
    try {
      core::FileSink(*file, mode, core::FileSink::Links::refuse).write(text);
    } catch (const core::FileError& e) {
      throw core::RuntimeError(core::kFileErrorCode, e.what());
    }
  }
  // By now the text is written. A missing window makes the call fail but does not take the text
  // back.
  if (d.answer_window() == nullptr) return std::nullopt;
  d.show_answers();
  return h.str("");
}

VELMOR_BUILTIN(write_to) {
  const auto a = match(h, args, {Want::s});
  if (!a) return std::nullopt;
  // Records the destination in the session and writes nothing itself.
  b.env.dialogue.session().replace(dialogue::write_to{need_text(h, (*a)[0])});
  return h.str("");
}

}  // namespace velmor::builtins
