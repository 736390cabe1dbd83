/*
 * Runs the clipboard adapter against the application's own clipboard, which the fixture empties
 * before each test because all tests share it. A copy is one batch: Open, Clear, an Add for each
 * format, then Close, after which text and JSON are both readable. The reading side is also
 * checked on plain text set through Qt, where JSON falls back to the text.
 */
#include "components/kivcoreos.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>

namespace {

class ClipboardAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override { QApplication::clipboard()->clear(); }
  TClipboardAdapter clipboard_;
};

TEST_F(ClipboardAdapterTest, CopyBatchPutsTextAndJsonTogether) {
  // Tab, CR LF and a two-byte UTF-8 letter are included so that the comparison with AsUtf8 also
  // shows that these bytes survive the round trip.
  const std::string text = "name\tdescription\r\nAlice\tEntwicklerin \xC3\xA9\r\n";
  const std::string json = R"([{"name":"Alice"}])";
  clipboard_.Open();
  clipboard_.Clear();
  EXPECT_TRUE(clipboard_.Add(TClipboardKind::Text, text.data(), text.size()));
  EXPECT_TRUE(clipboard_.Add(TClipboardKind::Json, json.data(), json.size()));
  EXPECT_FALSE(clipboard_.IsValidFor(TClipboardKind::Json));  // nothing reaches the clipboard before Close
  clipboard_.Close();

  EXPECT_TRUE(clipboard_.IsValidFor(TClipboardKind::Text));
  EXPECT_TRUE(clipboard_.IsValidFor(TClipboardKind::Json));
  EXPECT_EQ(clipboard_.AsJson(), json);
  EXPECT_EQ(clipboard_.AsUtf8(), text);
  EXPECT_EQ(QApplication::clipboard()->mimeData()->data("application/json").toStdString(), json);
}

TEST_F(ClipboardAdapterTest, AsJsonFallsBackToTextThenToNothing) {
  EXPECT_EQ(clipboard_.AsJson(), "");
  EXPECT_FALSE(clipboard_.IsValidFor(TClipboardKind::Text));

  QApplication::clipboard()->setText(QStringLiteral("[1,2]"));
  EXPECT_FALSE(clipboard_.IsValidFor(TClipboardKind::Json));
  EXPECT_EQ(clipboard_.AsJson(), "[1,2]");
}

TEST_F(ClipboardAdapterTest, ToStreamRewindsAndRefusesNoStream) {
  QApplication::clipboard()->setText(QStringLiteral("abc"));
  EXPECT_FALSE(clipboard_.ToStream(TClipboardKind::Text, nullptr));
  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  EXPECT_TRUE(clipboard_.ToStream(TClipboardKind::Text, &stream));
  // Without the rewind the position would be 3, behind "abc", and readAll would return nothing.
  EXPECT_EQ(stream.pos(), 0);
  EXPECT_EQ(stream.readAll(), "abc");
}

}  // namespace
