// The LAPS and BitLocker tabs on the test controller (its schema extended
// with the LAPS attributes): passwords hidden until asked for, copied as
// secrets, never written to the log or the console; "Expire now" in UTC,
// applied and read back; recovery entries listed page by page and shown
// only for the row the user picks.
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <iostream>

#include "app/mainwindow/uVisMain.h"
#include "app/properties/tabs/bitlocker_tab.h"
#include "app/properties/tabs/laps_tab.h"
#include "app/shell/logging.h"
#include "components/kiv.ui.grid.h"
#include "tests/app/properties/property_tabs_dc_fixture.h"
#include "tests/support/dacl_entries.h"
#include "tests/support/grid_output.h"
#include "tests/support/laps_schema.h"
#include "tests/support/secret_forms.h"
#include "tests/support/tempconfig.h"
#include "ui_bitlocker_tab.h"
#include "ui_laps_tab.h"

namespace quarn::test {
namespace {

constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000;

class RecoveryTabsDcTest : public PropertyTabsDcTest {
 protected:
  void SetUp() override {
    PropertyTabsDcTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(ExtendSchemaWithLaps(*admin_), "");
  }

  std::string AddComputer(const std::string& name, const Attributes& attributes = {}) {
    const std::string dn = "CN=" + name + "," + ou_;
    Attributes all = {{"objectClass", {"computer"}},
                      {"sAMAccountName", {name + std::to_string(getpid() % 10000) + "$"}},
                      {"dNSHostName", {name + ".quarn.test"}}};
    all.insert(all.end(), attributes.begin(), attributes.end());
    Add(dn, all);
    return dn;
  }

  std::string AddRecovery(const std::string& computer, const std::string& cn, const std::string& password) {
    std::string rdn;
    for (char c : cn) rdn += c == '+' ? std::string("\\+") : std::string(1, c);
    const std::string dn = "CN=" + rdn + "," + computer;
    Add(dn, {{"objectClass", {"msFVE-RecoveryInformation"}},
             {"msFVE-RecoveryPassword", {password}},
             {"msFVE-RecoveryGuid", {std::string(16, '\x11')}}});
    return dn;
  }

  template <typename Tab>
  static Tab& TabOf(TVisProperties& window) {
    Tab* tab = window.findChild<Tab*>();
    EXPECT_NE(tab, nullptr);
    return *tab;
  }

  // Opens `dn` in a window of a new account that may list and read each of
  // `readable` (but not its confidential attributes), and no more.
  TVisProperties* OpenAsReader(const std::string& name, const std::string& dn, const Values& readable) {
    const std::string password = NewPassword();
    const std::string reader = AddUser(name, {{"userAccountControl", {"512"}}}, password);
    for (const std::string& each : readable) AddDaclEntries(*admin_, each, "(A;;RPLCLORC;;;%S)", reader);
    reader_ = Connect(reader, password);
    if (!reader_ || !reader_->Connected()) return nullptr;
    client_ = reader_.get();
    return Open(dn);
  }

  static std::int64_t NowAsFileTime() {
    return QDateTime::currentMSecsSinceEpoch() * 10000 + kUnixEpochAsFileTime;
  }

  std::unique_ptr<TQuarnLdapClient> reader_;
};

// The console's log at its most detailed level, in a file of this test's
// own, and what the console printed.
class CapturedOutput {
 public:
  CapturedOutput() {
    const std::string folder = QCoreApplication::applicationDirPath().toStdString() + "/log";
    std::filesystem::create_directories(folder);
    file_ = InitLogging(QuarnLogClass, "debug", "recovery_tabs_secrets");
    ::testing::internal::CaptureStdout();
  }
  ~CapturedOutput() {
    if (!file_.empty()) std::filesystem::remove(file_);
  }
  // Everything written since.
  std::string Finish() {
    FlushLog();
    const std::string console = ::testing::internal::GetCapturedStdout();
    std::cout << console;  // failures reported meanwhile included
    QFile log(QString::fromStdString(file_));
    EXPECT_TRUE(log.open(QIODevice::ReadOnly)) << file_;
    return log.readAll().toStdString() + console;
  }

 private:
  std::string file_;
};

TEST_F(RecoveryTabsDcTest, NewerLapsPasswordHiddenUntilAskedCopiedAsASecretAndNeverLogged) {
  const std::string password = "Json-Secret-" + std::to_string(getpid());
  const std::string dn = AddComputer(
      "lapsnew", {{"msLAPS-Password", {R"({"n":"LocalAdmin","t":"1d9","p":")" + password + "\"}"}},
                  {"msLAPS-PasswordExpirationTime", {"133801938000000000"}}});
  CapturedOutput output;
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(TabShown(*window, *window->ui().Tab_LAPS));
  EXPECT_TRUE(window->Diff().IsEmpty());
  TLapsTab& tab = TabOf<TLapsTab>(*window);
  Ui::TLapsTab& ui = tab.ui();
  EXPECT_EQ(ui.Edit1->text(), "2025-01-01T08:30:00");
  EXPECT_EQ(ui.Edit2->text(), "LocalAdmin");
  EXPECT_EQ(ui.Edit3->text().toStdString(), password);
  EXPECT_EQ(ui.Edit3->echoMode(), QLineEdit::Password);
  EXPECT_EQ(ui.Edit3->displayText().toStdString().find(password), std::string::npos);
  EXPECT_EQ(ui.BitBtn3->text(), "Show password");
  ShowPage(*window, *window->ui().Tab_LAPS);
  SaveWindowShot(*window, "laps_tab");

  ui.BitBtn3->click();
  EXPECT_EQ(ui.Edit3->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(ui.BitBtn3->text(), "Hide password");
  ui.BitBtn3->click();
  EXPECT_EQ(ui.Edit3->echoMode(), QLineEdit::Password);
  EXPECT_EQ(ui.BitBtn3->text(), "Show password");

  QApplication::clipboard()->clear();
  ui.BitBtn2->click();
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->text().toStdString(), password) << "copied while hidden";
  EXPECT_EQ(copied->data("x-kde-passwordManagerHint"), "secret");

  // Only the newer expiration is held: Expire now changes that one.
  const std::int64_t before = NowAsFileTime();
  ui.BitBtn1->click();
  const std::int64_t after = NowAsFileTime();
  const std::optional<Values> pending = PendingValues(*window, "msLAPS-PasswordExpirationTime");
  ASSERT_TRUE(pending.has_value());
  ApplyWithoutBox(*window);
  EXPECT_EQ(ReadBack(dn, "msLAPS-PasswordExpirationTime"), pending);
  window->close();
  QApplication::clipboard()->clear();

  const std::string written = output.Finish();
  EXPECT_NE(written.find("Open new view"), std::string::npos) << "the log was written";
  EXPECT_EQ(written.find(password), std::string::npos) << "the password reached the log or the console";
  const std::int64_t expiry = std::stoll(pending->at(0));
  EXPECT_GE(expiry, before - 10'000'000);  // the picker keeps whole seconds
  EXPECT_LE(expiry, after);
}

// The picker shows local time, the directory keeps UTC: far from UTC, a
// local time written as it stands would be hours off.
TEST_F(RecoveryTabsDcTest, OlderLapsShowsThePasswordAloneAndExpiresInUtc) {
  const QByteArray zone = qgetenv("TZ");
  qputenv("TZ", "IST-5:30");
  tzset();
  const std::string dn = AddComputer("lapsold", {{"ms-Mcs-AdmPwd", {"Legacy-Pw-1"}},
                                                 {"ms-Mcs-AdmPwdExpirationTime", {"133801632000000000"}},
                                                 {"msLAPS-PasswordExpirationTime", {"133801938000000000"}}});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  Ui::TLapsTab& ui = TabOf<TLapsTab>(*window).ui();
  EXPECT_TRUE(ui.Edit2->text().isEmpty());
  EXPECT_EQ(ui.Edit3->text(), "Legacy-Pw-1");
  EXPECT_EQ(ui.Edit1->text(), "2025-01-01") << "the expiration of the password shown";

  const std::int64_t before = NowAsFileTime();
  ui.BitBtn1->click();
  const std::int64_t after = NowAsFileTime();
  EXPECT_FALSE(PendingValues(*window, "msLAPS-PasswordExpirationTime").has_value());
  const std::optional<Values> pending = PendingValues(*window, "ms-Mcs-AdmPwdExpirationTime");
  ASSERT_TRUE(pending.has_value());
  const std::int64_t expiry = std::stoll(pending->at(0));
  EXPECT_GE(expiry, before - 10'000'000);
  EXPECT_LE(expiry, after);

  // A date picked by hand: 1 June 2030 at noon, local time.
  ui.DateTimePicker1->setDateTime(QDateTime(QDate(2030, 6, 1), QTime(12, 0)));
  // 06:30 UTC on that day.
  EXPECT_EQ(PendingValues(*window, "ms-Mcs-AdmPwdExpirationTime"), Values{"135509994000000000"});
  ApplyWithoutBox(*window);
  EXPECT_EQ(ReadBack(dn, "ms-Mcs-AdmPwdExpirationTime"), Values{"135509994000000000"});
  qputenv("TZ", zone);
  if (zone.isEmpty()) qunsetenv("TZ");
  tzset();
}

// A computer moved to the newer LAPS keeps the older attributes beside the
// newer ones: the expiration shown, and the one "Expire now" sets, are
// those of the password shown.
TEST_F(RecoveryTabsDcTest, BothLapsShowAndExpireTheNewerPassword) {
  const std::string dn =
      AddComputer("lapsboth", {{"msLAPS-Password", {R"({"n":"LocalAdmin","p":"Newer-Pw-1"})"}},
                               {"msLAPS-PasswordExpirationTime", {"133801938000000000"}},
                               {"ms-Mcs-AdmPwd", {"Legacy-Pw-1"}},
                               {"ms-Mcs-AdmPwdExpirationTime", {"133801632000000000"}}});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  Ui::TLapsTab& ui = TabOf<TLapsTab>(*window).ui();
  EXPECT_EQ(ui.Edit3->text(), "Newer-Pw-1");
  EXPECT_EQ(ui.Edit1->text(), "2025-01-01T08:30:00");
  ui.BitBtn1->click();
  EXPECT_FALSE(PendingValues(*window, "ms-Mcs-AdmPwdExpirationTime").has_value());
  const std::optional<Values> pending = PendingValues(*window, "msLAPS-PasswordExpirationTime");
  ASSERT_TRUE(pending.has_value());
  ApplyWithoutBox(*window);
  EXPECT_EQ(ReadBack(dn, "msLAPS-PasswordExpirationTime"), pending);
  EXPECT_EQ(ReadBack(dn, "ms-Mcs-AdmPwdExpirationTime"), Values{"133801632000000000"});
}

// The LAPS password is confidential too: an account that may read the
// computer but not it sees the expiration and is told the password cannot
// be read, with nothing to copy or show.
TEST_F(RecoveryTabsDcTest, ALapsPasswordThatCannotBeReadIsSaidToBeSo) {
  const std::string dn = AddComputer("lapshidden", {{"ms-Mcs-AdmPwd", {"Hidden-Pw-1"}},
                                                    {"ms-Mcs-AdmPwdExpirationTime", {"133801938000000000"}}});
  TVisProperties* window = OpenAsReader("lapsdesk", dn, {dn});
  ASSERT_NE(window, nullptr);
  Ui::TLapsTab& ui = TabOf<TLapsTab>(*window).ui();
  EXPECT_EQ(ui.Edit1->text(), "2025-01-01T08:30:00");
  EXPECT_TRUE(ui.Edit3->text().isEmpty());
  EXPECT_EQ(ui.Edit3->placeholderText(), "(not readable with the rights of this connection)");
  EXPECT_FALSE(ui.BitBtn2->isEnabled());
  EXPECT_FALSE(ui.BitBtn3->isEnabled());
  ShowPage(*window, *window->ui().Tab_LAPS);
  SaveWindowShot(*window, "laps_tab_unreadable");
  window->close();
  list_.reset();
  client_ = admin_.get();
}

TEST_F(RecoveryTabsDcTest, AComputerWithoutLapsShowsEmptyFieldsAndChangesNothing) {
  TVisProperties* window = Open(AddComputer("nolaps"));
  ASSERT_NE(window, nullptr);
  Ui::TLapsTab& ui = TabOf<TLapsTab>(*window).ui();
  for (QLineEdit* edit : {ui.Edit1, ui.Edit2, ui.Edit3}) EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_FALSE(ui.BitBtn2->isEnabled()) << "no password to copy";
  EXPECT_FALSE(ui.BitBtn3->isEnabled());
  ui.BitBtn1->click();
  EXPECT_TRUE(window->Diff().IsEmpty());
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(RecoveryTabsDcTest, RecoveryEntriesListedAndAPasswordShownOnlyForTheRowPicked) {
  const std::string dn = AddComputer("locked");
  const std::string id = "4F7E2C11-8A3B-4C2D-9E1F-0A1B2C3D4E5F";
  const std::string secret = "111111-222222-333333-444444-555555-666666-777777-888888";
  AddRecovery(dn, "2024-01-15T10:20:30-08:00{" + id + "}", secret);
  AddRecovery(dn, "2024-02-01T08:00:00+01:00", "000000-111111-222222-333333-444444-555555-666666-777777");
  CapturedOutput output;
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(TabShown(*window, *window->ui().Tab_Bitlocker));
  TBitLockerTab& tab = TabOf<TBitLockerTab>(*window);
  TKivGrid& grid = tab.Grid();
  ASSERT_EQ(grid.Data().size(), 2u);
  const QString start = tab.ui().Memo1->toPlainText();
  EXPECT_TRUE(start.startsWith("Aucun élément dans cette vue.\n\n"));
  EXPECT_EQ(grid.FocusedNode(), nullptr) << "no row is picked for the user";
  ShowPage(*window, *window->ui().Tab_Bitlocker);
  SaveWindowShot(*window, "bitlocker_tab");
  // No copy or export of the list holds a password, nor a column the user
  // adds for the members of its rows.
  EXPECT_EQ(SecretFoundIn(GridCopiesAndExports(grid), secret), "");
  grid.CreateColumnsFromData(false, false);
  for (TKivNode* node : grid.VisibleNodes())
    for (int column = 0; column < grid.Columns().Count(); ++column)
      EXPECT_EQ(SecretFoundIn(grid.CellText(node, column).toStdString(), secret), "") << column;
  grid.clearSelection();

  const std::vector<TKivNode*> nodes = grid.GetNodesBy("passwordID", id.c_str());
  ASSERT_EQ(nodes.size(), 1u);
  const QRect row = grid.visualRect(grid.IndexOf(nodes[0]));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(tab.ui().Memo1->toPlainText().toStdString(),
            "Recovery password:\n" + secret +
                "\nComputer: locked.quarn.test\nDate: 2024-01-15T10:20:30-08:00\n" + "Password ID: " + id);
  SaveWindowShot(*window, "bitlocker_tab_picked");

  // A short cn gives the date alone, and no identifier.
  const std::vector<TKivNode*> shortNodes = grid.GetNodesBy("date", "2024-02-01T08:00:00+01:00");
  ASSERT_EQ(shortNodes.size(), 1u);
  EXPECT_EQ(grid.GetNodeAsPDocVariantData(shortNodes[0], false)->value("passwordID", "?"), "");
  window->close();
  EXPECT_EQ(output.Finish().find(secret), std::string::npos);
}

// The list's columns are the form's own: "Restore default columns" gives
// back what the user changed, and none of them can be removed for good.
TEST_F(RecoveryTabsDcTest, TheRecoveryListKeepsItsDefaultColumns) {
  TVisProperties* window = Open(AddComputer("columns"));
  ASSERT_NE(window, nullptr);
  ShowPage(*window, *window->ui().Tab_Bitlocker);
  ExpectDefaultColumnsRestored(TabOf<TBitLockerTab>(*window).Grid());
}

// The recovery password is confidential: an account that may list the
// entries but not read it is told so, not shown an empty password.
TEST_F(RecoveryTabsDcTest, ARecoveryPasswordThatCannotBeReadIsSaidToBeSo) {
  const std::string dn = AddComputer("guarded");
  const std::string entry = AddRecovery(dn, "2024-03-01T09:00:00+00:00{11111111-2222-3333-4444-555555555555}",
                                        "123456-123456-123456-123456-123456-123456-123456-123456");
  TVisProperties* window = OpenAsReader("helpdesk", dn, {dn, entry});
  ASSERT_NE(window, nullptr);
  TBitLockerTab& tab = TabOf<TBitLockerTab>(*window);
  TKivGrid& grid = tab.Grid();
  ASSERT_EQ(grid.Data().size(), 1u) << "the entry is listed";
  ShowPage(*window, *window->ui().Tab_Bitlocker);
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                    grid.visualRect(grid.IndexOf(grid.VisibleNodes()[0])).center());
  EXPECT_EQ(tab.ui().Memo1->toPlainText().section('\n', 0, 1).toStdString(),
            "Recovery password:\n(not readable with the rights of this connection)");
  SaveWindowShot(*window, "bitlocker_tab_unreadable");
  window->close();
  list_.reset();
  client_ = admin_.get();
}

TEST_F(RecoveryTabsDcTest, RecoveryEntriesReadWithinTheOptionsPageCount) {
  const TempConfigHome config;
  TVisMain main;
  const std::string dn = AddComputer("manykeys");
  for (int i = 0; i < 5; ++i)
    AddRecovery(dn,
                "2024-03-0" + std::to_string(i + 1) + "T00:00:00+00:00{0000000" + std::to_string(i) +
                    "-0000-0000-0000-000000000000}",
                "123456-123456-123456-123456-123456-123456-123456-12345" + std::to_string(i));
  const struct {
    int pageSize;
    int pageCount;
    std::size_t rows;
  } cases[] = {{2, 2, 4}, {2, 0, 5}, {1000, 2, 5}, {3, 1, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pageSize) + " x " + std::to_string(c.pageCount));
    main.Options().SetSearchPageSize(c.pageSize);
    main.Options().SetSearchPageNumber(c.pageCount);
    TVisProperties* window = Open(dn);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TabOf<TBitLockerTab>(*window).Grid().Data().size(), c.rows);
    window->close();
  }
}

}  // namespace
}  // namespace quarn::test
