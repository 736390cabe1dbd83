#pragma once

class QDialog;
class QWidget;

// Makes a window opened from a modal dialog take input while the dialog is
// open: it becomes a transient child of the dialog, which its modality does
// not block, and goes back to its own parent's window once the dialog is
// done. The window must have been shown.
void KeepUsableBesideModal(QWidget& window, QDialog& modal);
