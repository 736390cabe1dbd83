/*
 * Converts between a line edit's text and a secret by way of UTF-8.
 */
#include "app/widgets/secret_edit.h"

#include <QLineEdit>

quarn::SpiUtf8 SecretText(const QLineEdit& edit) {
  QByteArray utf8 = edit.text().toUtf8();
  quarn::SpiUtf8 secret(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  // The wipe must come last, as the secret is built from a view of these bytes.
  quarn::WipeBytes(utf8.data(), static_cast<std::size_t>(utf8.size()));
  return secret;
}

void ShowSecret(QLineEdit& edit, const quarn::SpiUtf8& secret) {
  const std::string_view text = secret.reveal();
  edit.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}
