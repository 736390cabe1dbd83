// The search dialog and the object picker against a scripted server that
// sends some entries and then ends the search at one of its limits or
// refuses it (the test controller gives neither on demand): the entries sent
// before a limit are listed, and the box names the result in words, with the
// server's diagnostic.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <functional>
#include <string>

#include "app/dialogs/uOmniselect.h"
#include "app/dialogs/uVisSearch.h"
#include "app/mainwindow/uVisMain.h"
#include "components/kiv.ui.grid.h"
#include "directory/ldap/ldap_client.h"
#include "tests/directory/ldap/scripted_ldap_peer.h"
#include "tests/support/scripted_console.h"
#include "tests/support/tempconfig.h"
#include "ui_uOmniselect.h"
#include "ui_uVisSearch.h"

namespace quarn::test {
namespace {

constexpr char kDiagnostic[] = "00002024: LdapErr: DSID-0C060598, comment: stopped here";

// Lists with the dialog and returns the number of rows shown.
using TListing = std::function<std::size_t(TLdapClient& client)>;

std::size_t ListWithSearchDialog(TLdapClient& client) {
  TVisSearch* dialog = new TVisSearch(nullptr, client, "DC=x");  // frees itself when closed
  dialog->show();
  QTest::mouseClick(dialog->ui().BitBtn_Search, Qt::LeftButton);
  const std::size_t rows = dialog->ui().KivGrid_Result->Data().size();
  dialog->close();
  return rows;
}

std::size_t ListWithPicker(TLdapClient& client) {
  TVisOmniselect picker(nullptr, client, {"contact"}, "DC=x", true);
  picker.ListRefresh();
  return picker.ui().KivGrid_Items->Data().size();
}

struct Path {
  const char* name;
  TListing list;
};
const Path kPaths[] = {{"search dialog", ListWithSearchDialog}, {"object picker", ListWithPicker}};

TEST(SearchLimitsTest, EntriesBeforeALimitAreListedAndTheResultIsSaidInWords) {
  TempConfigHome home;
  TVisMain main;  // the picker reads its paging options
  struct Case {
    int code;
    std::string words;
    std::size_t listed;
  };
  const Case cases[] = {
      {3, "Time limit exceeded (#3)", 2},    {4, "Size limit exceeded (#4)", 2},
      {11, "Admin limit exceeded (#11)", 2}, {51, "Busy (#51)", 0},
      {52, "Unavailable (#52)", 0},          {53, "Unwilling to perform (#53)", 0},
  };
  for (const Path& path : kPaths)
    for (const Case& c : cases) {
      ScriptedConsoleUi boxes;
      TScriptedLdapPeer peer({EntriesThenResult(2, c.code, kDiagnostic)});
      TLdapClient client;
      ASSERT_TRUE(ConnectToPeer(client, peer)) << client.ResultString();
      EXPECT_EQ(path.list(client), c.listed) << path.name << " " << c.code;
      ASSERT_EQ(boxes.shown.size(), 1u) << path.name << " " << c.code;
      EXPECT_EQ(boxes.shown[0].title, "LDAP Error");
      EXPECT_EQ(boxes.shown[0].text, c.words + " [" + kDiagnostic + "]") << path.name;
      client.Close();
      const auto& requests = peer.Requests();
      EXPECT_EQ(
          std::count_if(requests.begin(), requests.end(),
                        [](const std::string& r) { return TScriptedLdapPeer::Operation(r)[0] == 0x63; }),
          1)
          << path.name << " " << c.code << ": the search is not sent again";
    }
}

// Entries that would take more memory than the client lets a search's
// entries take: the search stops, nothing is listed, and the box says why.
TEST(SearchLimitsTest, AnAnswerPastTheMemoryLimitListsNothingAndIsSaidInWords) {
  TempConfigHome home;
  TVisMain main;
  for (const Path& path : kPaths) {
    ScriptedConsoleUi boxes;
    TScriptedLdapPeer peer({EntriesThenResult(5000, 0, {})});
    TLdapClient client;
    ASSERT_TRUE(ConnectToPeer(client, peer)) << client.ResultString();
    client.SearchMaxMemory = 256 << 10;
    EXPECT_EQ(path.list(client), 0u) << path.name;
    ASSERT_EQ(boxes.shown.size(), 1u) << path.name;
    EXPECT_EQ(boxes.shown[0].title, "LDAP Error");
    EXPECT_EQ(boxes.shown[0].text,
              "Search: the answer's entries take more than the 262144 bytes of memory accepted")
        << path.name;
  }
}

}  // namespace
}  // namespace quarn::test
