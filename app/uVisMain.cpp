/*
 * Builds the main window, centres it on the primary screen and publishes it through VisMain until
 * it is destroyed.
 */
#include "app/uVisMain.h"

#include <QGuiApplication>
#include <QScreen>

#include "ui_uVisMain.h"

TVisMain* VisMain = nullptr;

TVisMain::TVisMain(QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TVisMain>()), options_(std::make_unique<TOptions>()) {
  ui_->setupUi(this);
  ui_->StatusBar1->setSizeGripEnabled(true);
  CentreInWorkArea();
  VisMain = this;
}

TVisMain::~TVisMain() {
  // A window created later may have taken over the pointer, which must then stay.
  if (VisMain == this) VisMain = nullptr;
}

void TVisMain::CentreInWorkArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the window keeps its place.
  if (!screen) return;
  QRect frame = geometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

void TVisMain::LoadOptions() { options_->LoadOptions(); }

void TVisMain::on_Action_Quit_triggered() { close(); }
