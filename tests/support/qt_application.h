// The one QApplication of a test program, made by the first test that needs
// windows and kept for the whole program (Qt allows one per process).
#pragma once

#include <QApplication>

namespace velmor::testing {

inline void ensure_qapplication() {
  if (QApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "velmor-test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
}

}  // namespace velmor::testing
