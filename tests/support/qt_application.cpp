/*
 * Creates a QApplication unless an application object exists; argc and argv are static because Qt
 * keeps references to them.
 */
#include "support/qt_application.h"

#include <QApplication>

namespace velmor::testing {

void ensure_qapplication() {
  if (QApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "velmor-test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
}

}  // namespace velmor::testing
