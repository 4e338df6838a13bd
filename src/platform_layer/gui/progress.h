// A progress window for long work run inside one event: it shows how far
// the work has come, lets pending events through and offers Cancel.
#pragma once

#include <memory>
#include <string>

class QProgressDialog;

namespace velmor::gui {

class Window;

class Progress {
 public:
  // A progress window over `parent` for `total` steps (0: a count not known
  // beforehand, shown as a busy bar); it shows itself only
  // when the work takes longer than a moment, so short work shows nothing.
  Progress(Window& parent, const std::string& title, const std::string& label, std::size_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Records that `done` steps are finished and lets pending events through
  // (every few steps, and at the last). False once the user pressed Cancel.
  bool update(std::size_t done);
  bool cancelled() const;

 private:
  std::unique_ptr<QProgressDialog> dialog_;
  std::size_t total_;
};

}  // namespace velmor::gui
