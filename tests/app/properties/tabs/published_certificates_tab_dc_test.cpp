// The Published Certificates tab on the test controller: certificates made
// by OpenSSL (PEM and DER) beside a value that is no certificate, shown,
// removed and added from files, read back byte for byte; copying to a file,
// and viewing through a private temporary file.
#include "app/properties/tabs/published_certificates_tab.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>

#include "app/shell/configfolder.h"
#include "components/kiv.ui.grid.h"
#include "tests/app/properties/property_tabs_dc_fixture.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/test_certificates.h"
#include "ui_published_certificates_tab.h"

namespace quarn::test {
namespace {

class PublishedCertificatesTabDcTest : public PropertyTabsDcTest {
 protected:
  void SetUp() override {
    PropertyTabsDcTest::SetUp();
    jane_ = MakeCertificateDer({"Jane Doe", "Quarn CA", "clientAuth,emailProtection", "20310517102030Z"});
    mail_ = MakeCertificateDer({"Mail/Gateway", "Quarn CA", "", "20290101000000Z"});
    ASSERT_FALSE(jane_.empty());
    ASSERT_FALSE(mail_.empty());
  }

  static TPublishedCertificatesTab& TabOf(TVisProperties& window) {
    auto* tab = window.findChild<TPublishedCertificatesTab*>();
    EXPECT_NE(tab, nullptr);
    return *tab;
  }

  static std::vector<std::string> Column(TKivGrid& grid, const char* member) {
    std::vector<std::string> values;
    for (const TDocVariantData& row : grid.Data()) values.push_back(row.value(member, std::string()));
    return values;
  }

  static void Focus(TKivGrid& grid, const char* member, const std::string& value) {
    const std::vector<TKivNode*> nodes = grid.GetNodesBy(member, value.c_str());
    ASSERT_EQ(nodes.size(), 1u) << value;
    grid.SetFocusedRow(grid.GetNodeAsPDocVariantData(nodes[0], false));
  }

  static Values Sorted(Values values) {
    std::sort(values.begin(), values.end());
    return values;
  }

  static QString WriteFile(const QTemporaryDir& dir, const QString& name, const std::string& content) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content.data(), static_cast<qint64>(content.size()));
    return file.fileName();
  }

  static std::string ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
  }

  std::string jane_;
  std::string mail_;
  const std::string garbage_ = std::string("\x01\x02not a certificate\x00\xff", 22);
};

TEST_F(PublishedCertificatesTabDcTest, ListsTheValuesAndRemovingOneKeepsTheOthersByteForByte) {
  const std::string pem = DerToPem(jane_);
  const std::string dn = AddUser("certs", {{"userCertificate", {pem, mail_, garbage_}}});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(TabShown(*window, *window->ui().Tab_PublishedCertificates));
  EXPECT_TRUE(window->Diff().IsEmpty());
  TPublishedCertificatesTab& tab = TabOf(*window);
  TKivGrid& grid = tab.Grid();
  ASSERT_EQ(grid.Data().size(), 3u);
  EXPECT_EQ(Sorted(Column(grid, "issuedTo")), (Values{"", "Jane Doe", "Mail/Gateway"}));
  EXPECT_EQ(Sorted(Column(grid, "issuedBy")), (Values{"", "Quarn CA", "Quarn CA"}));
  EXPECT_EQ(Sorted(Column(grid, "intendedPuposes")),
            (Values{"", "", "Client Authentification, Email Protection"}));
  EXPECT_EQ(Sorted(Column(grid, "expirationDate")),
            (Values{"", "2029-01-01T00:00:00", "2031-05-17T10:20:30"}));
  EXPECT_EQ(Sorted(Column(grid, "certificate")), Sorted({pem, mail_, garbage_})) << "kept as stored";
  // The latest expiry first.
  EXPECT_EQ(grid.CellText(grid.VisibleNodes().front(), 0), "Jane Doe");
  ShowPage(*window, *window->ui().Tab_PublishedCertificates);
  Focus(grid, "issuedTo", "Jane Doe");
  SaveWindowShot(*window, "published_certificates_tab");

  EXPECT_TRUE(tab.ui().BitBtn_cer_remove->isEnabled());
  tab.ui().BitBtn_cer_remove->click();
  EXPECT_EQ(grid.Data().size(), 2u);
  ASSERT_TRUE(PendingValues(*window, "userCertificate").has_value());
  EXPECT_EQ(Sorted(*PendingValues(*window, "userCertificate")), Sorted({mail_, garbage_}));
  ApplyWithoutBox(*window);
  EXPECT_EQ(Sorted(ReadBack(dn, "userCertificate").value_or(Values{})), Sorted({mail_, garbage_}));

  // Removing every row deletes the attribute.
  for (const char* name : {"Mail/Gateway", ""}) {
    Focus(grid, "issuedTo", name);
    tab.ui().BitBtn_cer_remove->click();
  }
  EXPECT_EQ(PendingValues(*window, "userCertificate"), Values{});
  ApplyWithoutBox(*window);
  EXPECT_EQ(ReadBack(dn, "userCertificate"), std::nullopt);
}

// The list changes only through the tab's buttons: the grid's own delete
// key (Ctrl+Delete) removes no row behind the tab's back, so there is
// nothing for OK to write, and a later Remove removes only the certificate
// it is given.
TEST_F(PublishedCertificatesTabDcTest, TheGridsDeleteKeyRemovesNothingBehindTheTab) {
  const std::string pem = DerToPem(jane_);
  const std::string dn = AddUser("keys", {{"userCertificate", {pem, mail_}}});
  for (const bool thenRemove : {false, true}) {
    SCOPED_TRACE(thenRemove ? "then Remove" : "alone");
    TVisProperties* window = Open(dn);
    ASSERT_NE(window, nullptr);
    TPublishedCertificatesTab& tab = TabOf(*window);
    TKivGrid& grid = tab.Grid();
    ShowPage(*window, *window->ui().Tab_PublishedCertificates);
    if (!thenRemove) ExpectDefaultColumnsRestored(grid);
    grid.FillPopupMenu();
    EXPECT_FALSE(grid.PopupMenu()->actions().contains(grid.PopupMenuEntry(rsGridDeleteRows)));
    ModalAnswerer modals;  // a confirmation would be a fault: it is refused
    Focus(grid, "issuedTo", "Jane Doe");
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(modals.Seen().empty());
    EXPECT_EQ(grid.Data().size(), 2u);
    EXPECT_TRUE(window->Diff().IsEmpty());
    EXPECT_FALSE(window->ui().Btn_BottomOK->isEnabled());
    if (thenRemove) {
      Focus(grid, "issuedTo", "Mail/Gateway");
      tab.ui().BitBtn_cer_remove->click();
    }
    QTest::mouseClick(thenRemove ? window->ui().Btn_BottomOK : window->ui().Btn_BottomCancel, Qt::LeftButton);
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_EQ(Sorted(ReadBack(dn, "userCertificate").value_or(Values{})),
              thenRemove ? Values{pem} : Sorted({pem, mail_}));
  }
}

TEST_F(PublishedCertificatesTabDcTest, AddsFilesAsTheyAreAndSaysWhichCouldNotBeRead) {
  const std::string dn = AddUser("adder", {{"userCertificate", {mail_}}});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  TPublishedCertificatesTab& tab = TabOf(*window);
  EXPECT_EQ(tab.Grid().Data().size(), 1u);

  QTemporaryDir dir;
  const std::string pem = DerToPem(jane_);
  const std::string der = MakeCertificateDer({"Der User", "Quarn CA", "serverAuth", "20300606060606Z"});
  // A certificate kept with its private key in one file, as tools often
  // write them: the key would be published to every reader of the account.
  const std::string key =
      "-----BEGIN PRIVATE KEY-----\nMC4CAQAwBQYDK2VwBCIEIAAAAAAAAAAAAAAAAAAA\n"
      "-----END PRIVATE KEY-----\n";
  const QStringList files = {
      WriteFile(dir, "jane.pem", pem),       dir.filePath("missing.cer"),
      WriteFile(dir, "user.der", der),       WriteFile(dir, "again.crt", mail_),
      WriteFile(dir, "notes.cer", garbage_), WriteFile(dir, "with-key.pem", DerToPem(der) + key),
      WriteFile(dir, "jane.der", jane_),     WriteFile(dir, "mail.pem", DerToPem(mail_))};
  tab.ChooseFilesToAdd = [&files] { return files; };
  QTest::mouseClick(tab.ui().BitBtn_cer_add, Qt::LeftButton);
  ASSERT_EQ(boxes_.shown.size(), 3u);
  for (const auto& [box, file, reason] : {std::tuple{0, "missing.cer", "Cannot read"},
                                          {1, "notes.cer", "holds no X.509 certificate"},
                                          {2, "with-key.pem", "holds a private key"}}) {
    const std::string& text = boxes_.shown[box].text;
    EXPECT_EQ(boxes_.shown[box].title, "File error");
    EXPECT_NE(text.find(file), std::string::npos) << text;
    EXPECT_NE(text.find(reason), std::string::npos) << text;
  }
  boxes_.shown.clear();
  // A published one is not added twice, in its own form or the other.
  EXPECT_EQ(PendingValues(*window, "userCertificate"), (Values{mail_, pem, der}));
  EXPECT_EQ(Sorted(Column(tab.Grid(), "issuedTo")), (Values{"Der User", "Jane Doe", "Mail/Gateway"}));

  tab.ChooseFilesToAdd = [] { return QStringList(); };  // cancelled
  tab.ui().BitBtn_cer_add->click();
  EXPECT_EQ(PendingValues(*window, "userCertificate"), (Values{mail_, pem, der}));
  ApplyWithoutBox(*window);
  EXPECT_EQ(Sorted(ReadBack(dn, "userCertificate").value_or(Values{})), Sorted({mail_, pem, der}));
}

TEST_F(PublishedCertificatesTabDcTest, CopiesAsStoredAndSaysWhenTheFileCannotBeWritten) {
  const std::string dn = AddUser("copier", {{"userCertificate", {mail_}}});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  TPublishedCertificatesTab& tab = TabOf(*window);
  Focus(tab.Grid(), "issuedTo", "Mail/Gateway");

  QTemporaryDir dir;
  QString proposed;
  QString target = dir.filePath("saved.crt");
  tab.ChooseSaveFile = [&](const QString& name) {
    proposed = name;
    return target;
  };
  tab.ui().BitBtn_cer_copy->click();
  EXPECT_EQ(proposed, "Mail_Gateway.crt") << "a name, not a path";
  EXPECT_EQ(ReadFile(target), mail_);
  EXPECT_TRUE(boxes_.shown.empty());

  target = dir.filePath("no-such-folder/saved.crt");
  tab.ui().BitBtn_cer_copy->click();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "File error");
  EXPECT_NE(boxes_.shown[0].text.find("no-such-folder"), std::string::npos);
  EXPECT_TRUE(window->Diff().IsEmpty()) << "copying changes nothing";
}

TEST_F(PublishedCertificatesTabDcTest, ViewsThroughAPrivateTemporaryFileRemovedWithTheWindow) {
  const std::string dn = AddUser("viewer", {{"userCertificate", {DerToPem(jane_)}}});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  TPublishedCertificatesTab& tab = TabOf(*window);
  QString opened;
  tab.OpenWithDefaultApplication = [&opened](const QString& path) { opened = path; };
  Focus(tab.Grid(), "issuedTo", "Jane Doe");
  tab.ui().BitBtn_cer_view->click();

  ASSERT_FALSE(opened.isEmpty());
  const QFileInfo file(opened);
  EXPECT_EQ(file.absolutePath() + "/", QDir(QString::fromStdString(TemporaryFolder())).absolutePath() + "/");
  EXPECT_FALSE(file.fileName().contains("Jane")) << "not named after the subject";
  EXPECT_TRUE(file.fileName().endsWith(".crt"));
  struct stat info {};
  ASSERT_EQ(stat(opened.toLocal8Bit().constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadFile(opened), DerToPem(jane_));

  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(QFile::exists(opened));
}

// A machine with no program for certificate files (no launcher on the
// PATH, no desktop named): viewing says so in a box instead of nothing.
TEST_F(PublishedCertificatesTabDcTest, ViewingWithoutAProgramForCertificatesSaysSo) {
  const std::string dn = AddUser("noviewer", {{"userCertificate", {mail_}}});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  TPublishedCertificatesTab& tab = TabOf(*window);
  Focus(tab.Grid(), "issuedTo", "Mail/Gateway");
  const QTemporaryDir noPrograms;
  const char* const variables[] = {
      "PATH",   "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
      "BROWSER"};
  std::vector<std::pair<const char*, QByteArray>> saved;
  for (const char* name : variables) {
    if (qEnvironmentVariableIsSet(name)) saved.emplace_back(name, qgetenv(name));
    qunsetenv(name);
  }
  qputenv("PATH", noPrograms.path().toLocal8Bit());
  tab.ui().BitBtn_cer_view->click();
  qunsetenv("PATH");
  for (const auto& [name, value] : saved) qputenv(name, value);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "View Certificate");
  EXPECT_EQ(boxes_.shown[0].text,
            "No program to open certificate files was found on this computer, so the certificate cannot be "
            "shown. \"Copy to File\" saves it for another program.");
  EXPECT_TRUE(window->Diff().IsEmpty());
}

TEST_F(PublishedCertificatesTabDcTest, AUserWithoutCertificatesShowsAnEmptyListAndNothingToActOn) {
  TVisProperties* window = Open(AddUser("nocerts"));
  ASSERT_NE(window, nullptr);
  TPublishedCertificatesTab& tab = TabOf(*window);
  EXPECT_TRUE(tab.Grid().Data().empty());
  for (QPushButton* button : {tab.ui().BitBtn_cer_view, tab.ui().BitBtn_cer_remove, tab.ui().BitBtn_cer_copy})
    EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
  EXPECT_TRUE(tab.ui().BitBtn_cer_add->isEnabled());
}

}  // namespace
}  // namespace quarn::test
