#pragma once

#include <QMainWindow>
#include <memory>

#include "app/options.h"

namespace Ui {
class TVisMain;
}

// The console's main window: the directory tree, the object grid of the
// selected container and the status bar. It owns the state of the connection.
class TVisMain : public QMainWindow {
  Q_OBJECT

 public:
  explicit TVisMain(QWidget* parent = nullptr);
  ~TVisMain() override;

  Ui::TVisMain& ui() { return *ui_; }

  // The view options; created with the window, read by LoadOptions.
  TOptions& Options() { return *options_; }
  // Reads the view options from their file, writing the defaults when it is
  // missing or unreadable.
  void LoadOptions();

 private slots:
  void on_Action_Quit_triggered();

 private:
  void CentreInWorkArea();

  std::unique_ptr<Ui::TVisMain> ui_;
  std::unique_ptr<TOptions> options_;
};

// The application's main window, through which other windows reach the
// connection's state; set while the window exists.
extern TVisMain* VisMain;
