/*
 * Moves bytes between callers and the application's clipboard under the MIME type of their kind.
 * Reads query the live clipboard, even while a batch is open. Writes depend on pending_: Open
 * creates it, Add fills it, and Close hands it over and leaves it null, so that a later Add
 * without Open replaces the clipboard at once.
 */
#include "components/kivcoreos.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>

namespace {

const QMimeData* ClipboardData() {
  return QApplication::clipboard()->mimeData();
}

}  // namespace

TClipboardAdapter::TClipboardAdapter() = default;
TClipboardAdapter::~TClipboardAdapter() = default;

QString TClipboardAdapter::ToFormat(TClipboardKind Kind) {
  // By kind, in the order of the enumeration.
  static const char* const formats[] = {
      "text/plain",
      "image/bmp",
      "image/png",
      "image/x-icon",
      "application/x-qt-image",
      "image/x-wmf",
      "application/x-quarn-object",
      "application/x-quarn-component",
      "application/octet-stream",
      "application/json",
  };
  // The enumerator's value is the index: Json is 9 and takes the tenth entry, so a new kind needs
  // its entry at the same position.
  return QString::fromLatin1(formats[static_cast<int>(Kind)]);
}

bool TClipboardAdapter::IsValidFor(TClipboardKind Kind) const {
  const QMimeData* data = ClipboardData();
  return data && data->hasFormat(ToFormat(Kind));
}

bool TClipboardAdapter::ToStream(TClipboardKind Kind, QIODevice* Stream) const {
  if (!Stream) return false;
  const QMimeData* data = ClipboardData();
  const QByteArray bytes = data ? data->data(ToFormat(Kind)) : QByteArray();
  // A format the clipboard lacks yields no bytes; 0 written equals size 0, so the result is still
  // true.
  const bool written = Stream->write(bytes) == bytes.size();
  Stream->seek(0);
  return written;
}

void TClipboardAdapter::Open() {
  pending_ = std::make_unique<QMimeData>();
}

void TClipboardAdapter::Clear() {
  QApplication::clipboard()->clear();
  // An open batch stays open but loses what was added so far.
  if (pending_) pending_ = std::make_unique<QMimeData>();
}

bool TClipboardAdapter::Add(TClipboardKind Kind, const void* Buffer, std::size_t Size) {
  const QByteArray bytes(static_cast<const char*>(Buffer), static_cast<qsizetype>(Size));
  if (pending_) {
    pending_->setData(ToFormat(Kind), bytes);
    return true;
  }
  // Outside a batch the data go to the clipboard alone.
  auto data = std::make_unique<QMimeData>();
  data->setData(ToFormat(Kind), bytes);
  // The clipboard takes ownership of the object, hence the release.
  QApplication::clipboard()->setMimeData(data.release());
  return true;
}

void TClipboardAdapter::Close() {
  if (pending_) QApplication::clipboard()->setMimeData(pending_.release());
}

std::string TClipboardAdapter::AsUtf8() const {
  return QApplication::clipboard()->text().toStdString();
}

std::string TClipboardAdapter::AsJson() const {
  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  ToStream(TClipboardKind::Json, &stream);
  // The empty first attempt left the position at 0, so the text starts the buffer.
  if (stream.size() == 0) ToStream(TClipboardKind::Text, &stream);
  return stream.data().toStdString();
}
