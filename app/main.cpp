#include <QApplication>

#include "app/uVisMain.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("QuarnConsole");
  TVisMain window;
  window.show();
  return QApplication::exec();
}
