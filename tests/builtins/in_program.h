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
  InProgram() { session.dialogue().set_reaction(&reaction); }
  ~InProgram() override { session.dialogue().set_reaction(nullptr); }

  // Runs one sentence whose reaction is `step` (a call of built-ins).
  void during_run(std::function<void()> step) {
    reaction.step = [&](dialogue::Dialogue&, std::size_t, const std::string&) { step(); };
    session.run("Tom runs.");
    reaction.step = nullptr;
  }
  void enable_file_io() { session.program().state.screen_settings.replace(state::srv1_flag{}); }
  std::string work() { return state::get_work_dir(session.program().state.main_facts); }
  // Lets events through until `done` holds, at most `passes` times.
  bool pump_until(const std::function<bool()>& done, int passes = 400) {
    for (int n = 0; n < passes && !done(); ++n) session.gui().waitForEvents(20);
    return done();
  }

  velmor::testing::RecordingReaction reaction;
};

}  // namespace velmor::builtins::testing
