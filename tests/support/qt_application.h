// The one QApplication of a test program, made by the first test that needs
// windows and kept for the whole program (Qt allows one per process).
// Defined in qt_application.cpp, so that the tests that only need it made
// do not parse Qt's application headers.
#pragma once

namespace velmor::testing {

void ensure_qapplication();

}  // namespace velmor::testing
