#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstddef>
#include <memory>
#include <string>

class QMimeData;

// The clipboard kinds: the predefined formats in their usual order, then
// JSON under its own format "application/json".
enum class TClipboardKind {
  Text,
  Bitmap,
  Pixmap,
  Icon,
  Picture,
  MetafilePicture,
  Object,
  Component,
  CustomData,
  Json,
};

// Every grid copy and paste goes through this adapter to the application's
// one clipboard. A copy is Open, Clear, Add (text), Add (JSON), Close: the
// added data reach the clipboard together at Close.
class TClipboardAdapter {
 public:
  TClipboardAdapter();
  ~TClipboardAdapter();

  // The MIME type of a kind.
  static QString ToFormat(TClipboardKind Kind);
  bool IsValidFor(TClipboardKind Kind) const;
  // Reads the data of a kind into the stream and rewinds it; false without a
  // stream or when the stream cannot take the data.
  bool ToStream(TClipboardKind Kind, QIODevice* Stream) const;

  void Open();
  void Clear();
  bool Add(TClipboardKind Kind, const void* Buffer, std::size_t Size);
  void Close();

  // The clipboard's text as UTF-8.
  std::string AsUtf8() const;
  // The JSON data, or the text when there is no JSON; bytes as they stand.
  std::string AsJson() const;

 private:
  std::unique_ptr<QMimeData> pending_;
};
