// The built-ins as the inference engine calls them: "fun" goals, calls in
// arithmetic expressions and in comparisons reach the dispatcher through
// the engine's Builtins interface.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "builtins/builtins.h"
#include "knowledge_base/engine.h"

namespace velmor::builtins {

class EngineBuiltins : public kb::Builtins {
 public:
  // REQUIRES: `b` outlives this.
  explicit EngineBuiltins(builtins::Builtins& b) : b_(b) {}

  // FUNC over the engine's heap; while it runs the built-ins evaluate and
  // write terms with that engine.
  std::optional<kb::term> function(kb::Engine& e, std::string_view name, kb::terml args) override;
  bool is_nondeterministic(std::string_view name) override { return builtins::Builtins::nondet_fun(name); }
  // FUNC1: repeat's solutions, the first at once, each later one while its
  // flag holds.
  std::unique_ptr<kb::BuiltinSolutions> solutions(kb::Engine& e, std::string_view name, kb::terml args) override;
  bool is_user_defined(std::string_view name) override { return builtins::Builtins::userdef_fun(name); }
  // The command goals ("comm", "comm1", "comm2") go to the commands that
  // the rest of the program carries out; until it gives them, to the
  // default, which fails every command.
  bool command(kb::Engine& e, int kind, std::string_view name, kb::terml args) override {
    return commands_->command(e, kind, name, args);
  }
  // Not owned: `commands` must outlive this.
  void set_commands(kb::Builtins& commands) { commands_ = &commands; }

 private:
  builtins::Builtins& b_;
  kb::Builtins no_commands_;
  kb::Builtins* commands_ = &no_commands_;
};

}  // namespace velmor::builtins
