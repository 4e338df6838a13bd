// A scope's undo for the case where it is left by an exception: the way to
// close what a scope opened unless the steps after the opening succeeded.
//
//   auto& db = dbs.create(name, place, file);
//   const core::OnFailure close([&] { dbs.close(name); });
//   fill(db);  // throws: the database is closed, the exception goes on
#pragma once

#include <exception>
#include <utility>

namespace velmor::core {

template <class F>
class OnFailure {
 public:
  explicit OnFailure(F undo) : undo_(std::move(undo)), exceptions_(std::uncaught_exceptions()) {}
  OnFailure(const OnFailure&) = delete;
  OnFailure& operator=(const OnFailure&) = delete;
  // Runs the undo when an exception leaves the scope. The exception that
  // does is the one reported: a failure of the undo itself is dropped.
  ~OnFailure() {
    if (std::uncaught_exceptions() <= exceptions_) return;
    try {
      undo_();
    } catch (...) {
    }
  }

 private:
  F undo_;
  int exceptions_;
};

}  // namespace velmor::core
