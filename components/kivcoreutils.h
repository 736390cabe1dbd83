#pragma once

class QWidget;

// Moves the focus to Control without ever failing: nothing happens to a
// hidden or disabled control; tab pages on the way up are made current (up to
// the first disabled ancestor) so that a control on an inactive page can be
// reached; the control gets the focus when it can take it.
void SetFocusSafe(QWidget* Control);
