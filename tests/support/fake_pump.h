// A wait pump over a counted fake clock, for the tests of timed waits: no
// test reads a real clock or sleeps.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform_layer/gui/wait_pump.h"

namespace velmor::testing {

// Each pass advances the clock by the time asked for (the sleep until the
// deadline), or by `event_gap` when an event is due earlier; `on_pass` is
// the event handled in that pass, given the pass's number from 1.
class FakePump : public gui::WaitPump {
 public:
  std::int64_t now_ms() override { return now; }
  void pass(std::int64_t max_ms) override {
    asked.push_back(max_ms);
    now += std::max<std::int64_t>(0, std::min(max_ms, event_gap));
    if (on_pass) on_pass(static_cast<int>(asked.size()));
  }
  std::int64_t now = 5'000'000'000;  // far beyond 32 bits of milliseconds
  std::int64_t event_gap = 1'000'000'000'000;
  std::vector<std::int64_t> asked;
  std::function<void(int)> on_pass;
};

}  // namespace velmor::testing
