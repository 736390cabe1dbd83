#pragma once

// A password box's text as a secret and back, with no copy of the password
// left behind in an ordinary string.

#include "directory/base/spiutf8.h"

class QLineEdit;

// The box's text in UTF-8; the intermediate bytes are wiped.
quarn::SpiUtf8 SecretText(const QLineEdit& edit);
// Shows the secret in the box.
void ShowSecret(QLineEdit& edit, const quarn::SpiUtf8& secret);
