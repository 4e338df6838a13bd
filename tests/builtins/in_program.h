// The built-ins in the running program: a dialogue session whose sentences
// each run one step of built-in calls.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "builtin_fixture.h"
#include "program_state/folders.h"
#include "support/recording_reaction.h"

namespace velmor::builtins::testing {

inline constexpr std::string_view kDisabled = "File Input/Output disabled. See menu Settings\\Enable file I/O.";

class InProgram : public BuiltinTest {
 public:
  // Made and ended in in_program.cpp, as the program of BuiltinTest is.
  InProgram();
  ~InProgram() override;

  // Runs one sentence whose reaction is `step` (a call of built-ins).
  void during_run(std::function<void()> step);
  void enable_file_io() { session.program().state.screen_settings.replace(state::srv1_flag{}); }
  std::string work() { return state::get_work_dir(session.program().state.main_facts); }
  // Lets events through until `done` holds, at most `passes` times.
  bool pump_until(const std::function<bool()>& done, int passes = 400);

  velmor::testing::RecordingReaction reaction;
};

}  // namespace velmor::builtins::testing
