// The user's break and the switch that holds it off. Break (the buttons of
// the Command bar and the Trace bar) asks the running computation to stop;
// the computation checks for it at its steps. While the switch is off (a
// change of the knowledge base is under way) a check does not stop, so the
// change is never left half done; the first check after the switch is on
// again stops.
#pragma once

#include "platform_layer/core/runtime_error.h"

namespace velmor::core {

class UserBreak {
 public:
  // True unless an Off guard holds the break off.
  bool on() const { return off_ == 0; }

  // Raises RuntimeError::break_error() when Break was asked for
  // (`requested`) and the break is on; otherwise does nothing.
  void check(bool requested) const {
    if (requested && on()) throw RuntimeError::break_error();
  }

  // Holds the break off for its own lifetime. Guards nest: the break is on
  // again when the outermost one ends, however its scope is left.
  class Off {
   public:
    explicit Off(UserBreak& b) : b_(b) { ++b_.off_; }
    ~Off() { --b_.off_; }
    Off(const Off&) = delete;
    Off& operator=(const Off&) = delete;

   private:
    UserBreak& b_;
  };

 private:
  int off_ = 0;
};

}  // namespace velmor::core
