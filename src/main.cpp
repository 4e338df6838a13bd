// The program's entry point: starts the GUI layer with the main window.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("velmor");
  QMainWindow window;
  window.setWindowTitle("WinPexa demo");
  window.setCentralWidget(new QMdiArea(&window));
  window.show();
  return app.exec();
}
