// What the two sides of the peer benchmark share.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include <cstddef>

namespace velmor::bench {

constexpr std::size_t kKiB = 1024;

// Lets events through until `done` holds.
template <class Done>
void run_until(Done done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

}  // namespace velmor::bench
