// The built-ins as the inference engine calls them.
#include "builtins/engine_link.h"

#include <string>

namespace velmor::builtins {

namespace {

// Keeps the id text and no terms, so asking for another solution needs nothing from the call's
// arguments. The first next() succeeds without consulting the built-ins; each later one returns
// what repeats() says for the id.
class RepeatSolutions : public kb::BuiltinSolutions {
 public:
  RepeatSolutions(const builtins::Builtins& b, std::string id) : b_(b), id_(std::move(id)) {}
  bool next() override {
    if (first_) {
      first_ = false;
      return true;
    }
    return b_.repeats(id_);
  }

 private:
  const builtins::Builtins& b_;
  std::string id_;
  bool first_ = true;
};

// Makes `e` the engine of the built-ins for one call; calls nest.
class EngineScope {
 public:
  // Reads the old engine before the body overwrites it. If a call on engine A starts one on engine
  // B, the inner destructor puts A back, also when the inner call ends in an exception.
  EngineScope(builtins::Builtins& b, kb::Engine& e) : b_(b), previous_(b.engine) { b.engine = &e; }
  ~EngineScope() { b_.engine = previous_; }
  EngineScope(const EngineScope&) = delete;
  EngineScope& operator=(const EngineScope&) = delete;

 private:
  builtins::Builtins& b_;
  kb::Engine* previous_;
};

}  // namespace

std::optional<kb::term> EngineBuiltins::function(kb::Engine& e, std::string_view name, kb::terml args) {
  EngineScope scope(b_, e);
  return b_.call(e.heap(), name, args);
}

std::unique_ptr<kb::BuiltinSolutions> EngineBuiltins::solutions(kb::Engine& e, std::string_view name,
                                                                kb::terml args) {
  auto id = b_.repeat_id(e.heap(), name, args);
  // Null tells the caller that the arguments gave no id, so there is nothing to iterate.
  if (!id) return nullptr;
  return std::make_unique<RepeatSolutions>(b_, std::move(*id));
}

}  // namespace velmor::builtins
