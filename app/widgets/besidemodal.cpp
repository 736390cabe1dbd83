/*
 * Re-parents a window's native handle to an open modal dialog and undoes this once when the dialog
 * finishes.
 */
#include "app/widgets/besidemodal.h"

#include <QDialog>
#include <QWindow>

void KeepUsableBesideModal(QWidget& window, QDialog& modal) {
  QWindow* handle = window.windowHandle();
  QWindow* dialog = modal.windowHandle();
  // Native handles exist only after showing; a window already tied to this dialog gets no second
  // connection.
  if (!handle || !dialog || handle->transientParent() == dialog) return;
  handle->setTransientParent(dialog);
  QObject::connect(
      &modal, &QDialog::finished, &window,
      [&window] {
        const QWidget* parent = window.parentWidget();
        if (QWindow* own = window.windowHandle())
          own->setTransientParent(parent ? parent->window()->windowHandle() : nullptr);
      },
      Qt::SingleShotConnection);
}
