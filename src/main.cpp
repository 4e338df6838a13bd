// The program's entry point: starts the GUI layer with the main window.
#include <QApplication>

#include "app_shell/main_menu.h"
#include "platform_layer/gui/gui.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("velmor");
  velmor::gui::Gui gui;
  velmor::gui::MainWindowSpec spec;
  spec.title = "WinPexa demo";
  spec.menu = velmor::shell::main_menu();
  spec.accelerators = velmor::shell::main_accelerators();
  velmor::gui::MainWindow& win = gui.createMainWindow(spec, {});
  win.createToolbar(velmor::shell::main_toolbar());
  win.createHelpLine();
  win.createMessageWindow("Messages", 100);
  return app.exec();
}
