/*
 * Lists a user's certificates in a grid and lets them be added, removed, saved to a file or opened
 * in a viewer. CertToDoc turns each value into a row that carries the stored bytes beside the
 * texts shown, and removing, saving and viewing take the bytes from there. Adding starts from the
 * window's current attribute instead, then reloads the grid. Both kinds of change are handed over
 * as a complete list through CommitList, and changes made in the attribute editor come back
 * through ShowEditedCertificates.
 */
#include "app/properties/tabs/published_certificates_tab.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QTemporaryFile>
#include <QUrl>
#include <algorithm>
#include <array>
#include <optional>

#include "app/properties/uvisproperties.h"
#include "app/shell/configfolder.h"
#include "app/widgets/action_button.h"
#include "app/widgets/guarded_slot.h"
#include "app/widgets/listgrid.h"
#include "app/widgets/unifybuttons.h"
#include "components/kiv.ui.grid.h"
#include "components/kivfileread.h"
#include "components/kivsavefile.h"
#include "directory/base/percent_format.h"
#include "directory/console/console_helpers.h"
#include "directory/console/console_ui.h"
#include "directory/console/messages.h"
#include "directory/security/x509_certificate.h"
#include "ui_published_certificates_tab.h"
#include "ui_uvisproperties.h"

using namespace quarn;

namespace {

constexpr std::string_view kUserCertificate = "userCertificate";
QString CertificateFilter() {
  return QString::fromStdString(Msg(rsCertificateFileFilter));
}

// The names of the usages, in the order of TCertKeyUsage.
constexpr std::array<const char*, 7> CEKU_FULLTEXT = {"Server Authentification",
                                                      "Client Authentification",
                                                      "Code Signing",
                                                      "Email Protection",
                                                      "Time Stamping",
                                                      "Online Certificate Status Protocol Signing",
                                                      "Ms Publisher"};

// The enumerator's value is used as an index without a range check, so CEKU_FULLTEXT needs an
// entry for each one at the same position. Values 0 and 2 give "Server Authentification, Code
// Signing"; no usages give an empty text.
std::string IntendedPurposes(const std::vector<TCertKeyUsage>& usages) {
  std::vector<std::string> names;
  for (TCertKeyUsage usage : usages) names.emplace_back(CEKU_FULLTEXT[static_cast<std::size_t>(usage)]);
  return Join(", ", names);
}

// A missing member and one that is not a string both read as empty, so callers need no check of
// their own.
std::string Member(const TDocVariantData& row, const char* name) {
  const auto found = row.find(name);
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A file name made of a certificate's name: nothing in it can lead to
// another folder or upset a file system.
QString SafeFileName(const std::string& name) {
  QString safe = QString::fromStdString(name);
  for (QChar& c : safe)
    if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = u'_';
  // An empty name becomes "certificate" and ".x" becomes "certificate.x", so the result is never
  // empty or a hidden file by its leading dot.
  if (safe.isEmpty() || safe.startsWith(u'.')) safe.prepend(QStringLiteral("certificate"));
  return safe;
}

void ReportFile(TMessage message, const QString& path, const QString& reason) {
  ShowErrorBox(Msg(rsTitleFile), FormatUtf8(Msg(message), path.toStdString(), reason.toStdString()));
}

// Why a file's content is not to be published, or nothing: the attribute
// is readable by every account that reads the user, so a private key kept
// beside the certificate in the same file must never reach it. Without a
// certificate reader, no file is judged unreadable.
std::optional<TMessage> PublishingRefusal(std::string_view content) {
  // Matching only the end of the PEM label also catches longer ones such as RSA PRIVATE KEY or
  // ENCRYPTED PRIVATE KEY. This test comes first so that a file holding both a key and a
  // certificate is refused for its key.
  if (content.find("PRIVATE KEY-----") != std::string_view::npos) return rsCertificateFilePrivateKey;
  if (CertificatesReadable() && !ReadCertificate(content)) return rsCertificateFileNoCertificate;
  return std::nullopt;
}

// A certificate as DER bytes, whether stored as those or as PEM text.
std::string DerOf(std::string_view value) {
  // When no PEM block can be decoded the bytes are taken to be DER already, so this never fails,
  // even on a value that is no certificate.
  return PemToDer(value).value_or(std::string(value));
}

// Whether the certificate is among the values already, in either form.
bool AlreadyPublished(const TLdapAttribute& attribute, std::string_view content) {
  // The new content is converted once, and each stored value is converted for its comparison,
  // because the attribute may hold a mixture of both forms.
  const std::string der = DerOf(content);
  return std::ranges::any_of(attribute.Values(),
                             [&der](const std::string& value) { return DerOf(value) == der; });
}

// The whole file, or nothing after saying why it cannot be added.
std::optional<std::string> ReadCertificateFile(const QString& path) {
  const TKivFileRead file = KivReadRegularFile(path);
  // An empty file can be read without an error, so it is turned into a failure here with a reason
  // of its own.
  if (!file.Error.isEmpty() || file.Bytes.isEmpty()) {
    ReportFile(rsFileReadFailed, path, file.Error.isEmpty() ? QStringLiteral("empty file") : file.Error);
    return std::nullopt;
  }
  // The conversion goes by length and not up to a zero byte, which matters because DER data may
  // contain zeros.
  std::string content = file.Bytes.toStdString();
  if (const std::optional<TMessage> refusal = PublishingRefusal(content)) {
    ReportFile(rsCertificateFileRefused, path, QString::fromStdString(Msg(*refusal)));
    return std::nullopt;
  }
  return content;
}

}  // namespace

TDocVariantData CertToDoc(std::string_view value) {
  TDocVariantData row = {{"certificate", std::string(value)}};
  const std::optional<TCertificateSummary> read = ReadCertificate(value);
  // The members are set even when the value could not be read, so a row always has a string for
  // each column.
  row["issuedTo"] = read ? read->issuedTo : std::string();
  row["issuedBy"] = read ? read->issuedBy : std::string();
  // This spelling is the key that SetUpGrid binds its column to; changing it in one place only
  // would leave the column without its data.
  row["intendedPuposes"] = read ? IntendedPurposes(read->keyUsages) : std::string();
  row["expirationDate"] = read ? read->notAfter : std::string();
  return row;
}

TPublishedCertificatesTab::TPublishedCertificatesTab(TVisProperties& window)
    : QWidget(&window), ui_(std::make_unique<Ui::TPublishedCertificatesTab>()), window_(window) {
  ui_->setupUi(this);
  ChooseFilesToAdd = [this] {
    return QFileDialog::getOpenFileNames(this, QString(), QString(), CertificateFilter());
  };
  // A dialog object is used because it can be given a default suffix: a name typed as "anna" comes
  // back as "anna.crt". Cancelling returns an empty string, which the copy action takes as a
  // reason to stop.
  ChooseSaveFile = [this](const QString& proposed) {
    QFileDialog dialog(this, QString(), proposed, CertificateFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("crt"));
    dialog.selectFile(proposed);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
  };
  OpenWithDefaultApplication = [](const QString& path) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
      ShowErrorBox(Msg(rsTitleViewCertificate), Msg(rsCertificateNoViewer));
  };
  SetUpGrid();
  UnifyButtonsWidth({ui_->BitBtn_cer_add, ui_->BitBtn_cer_remove, ui_->BitBtn_cer_copy});
  LinkButtonToAction(*ui_->BitBtn_cer_view, *ui_->Action_CertificateView);
  LinkButtonToAction(*ui_->BitBtn_cer_remove, *ui_->Action_CertificateRemove);
  LinkButtonToAction(*ui_->BitBtn_cer_copy, *ui_->Action_CertificateCopy);
  // The add button is connected directly and has no action among those UpdateActions switches, so
  // it stays usable when the list is empty.
  connect(ui_->BitBtn_cer_add, &QPushButton::clicked, this,
          GuardedSlot(this, &TPublishedCertificatesTab::BitBtn_cer_addClick, Msg(rsTitleFile)));
  connect(ui_->Action_CertificateView, &QAction::triggered, this,
          GuardedSlot(this, &TPublishedCertificatesTab::Action_CertificateViewExecute, Msg(rsTitleFile)));
  connect(ui_->Action_CertificateRemove, &QAction::triggered, this,
          GuardedSlot(this, &TPublishedCertificatesTab::Action_CertificateRemoveExecute, Msg(rsTitleFile)));
  connect(ui_->Action_CertificateCopy, &QAction::triggered, this,
          GuardedSlot(this, &TPublishedCertificatesTab::Action_CertificateCopyExecute, Msg(rsTitleFile)));
  connect(&window_, &TVisProperties::AttributeEdited, this,
          GuardedSlot(this, &TPublishedCertificatesTab::ShowEditedCertificates, Msg(rsTitleFile)));
}

// Defined here, where Ui::TPublishedCertificatesTab and QTemporaryFile are complete types, as
// their unique_ptr members need for deletion. Destroying viewed_ is what removes the files opened
// for viewing.
TPublishedCertificatesTab::~TPublishedCertificatesTab() = default;

TPublishedCertificatesTab* TPublishedCertificatesTab::InitPanelPublishedCertificates(TVisProperties& window) {
  auto* tab = new TPublishedCertificatesTab(window);
  window.ShowTab(*window.ui().Tab_PublishedCertificates, tab);
  tab->FillGrid(window.GetAttribute(kUserCertificate));
  return tab;
}

TKivGrid& TPublishedCertificatesTab::Grid() const {
  return *ui_->KivGrid_cer_listX509;
}

void TPublishedCertificatesTab::SetUpGrid() {
  TKivGrid& grid = Grid();
  for (const auto& [member, caption, width] : {std::tuple{"issuedTo", "Issued To", 95},
                                               {"issuedBy", "Issued By", 95},
                                               {"intendedPuposes", "Intended Puposes", 110},
                                               {"expirationDate", "Expiration Date", 90}})
    grid.AddColumn(member, caption, width)->ReadOnly = true;
  grid.FindColumnByPropertyName("expirationDate")->DataType = TKivColumnDataType::cdtDate;
  grid.setSelectionBehavior(QAbstractItemView::SelectRows);
  grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Columns count from zero in the order added above, so 3 is the expiration date; a column
  // inserted before it would shift this number.
  grid.SetSortColumn(3);
  grid.SetSortDirection(1);
  FinishListGrid(grid);
  connect(&grid, &TKivGrid::FocusChanged, this, [this] { UpdateActions(); });
  // Loading replaces the rows, so the actions are judged again after a reset and not only when the
  // focus moves.
  connect(grid.model(), &QAbstractItemModel::modelReset, this, [this] { UpdateActions(); });
}

void TPublishedCertificatesTab::FillGrid(const std::vector<std::string>& values) {
  TDocVariantData rows = TDocVariantData::array();
  for (const std::string& value : values) rows.push_back(CertToDoc(value));
  Grid().LoadData(rows);
  UpdateActions();
}

void TPublishedCertificatesTab::ShowEditedCertificates(const std::string& name) {
  // FillGrid loads rows and commits nothing, so showing an edit does not itself record another
  // one.
  if (SameAttributeName(name, kUserCertificate)) FillGrid(window_.CurrentAttribute(name).Values());
}

void TPublishedCertificatesTab::UpdateActions() {
  const bool focused = Grid().FocusedNode() != nullptr;
  for (QAction* action :
       {ui_->Action_CertificateView, ui_->Action_CertificateRemove, ui_->Action_CertificateCopy})
    action->setEnabled(focused);
}

// Each file is added whole, as it is (PEM text stays text); a file that
// cannot be read, holds no certificate or a private key too, or is already
// published (as it is, or as PEM where it is DER or the other way), is
// left out.
void TPublishedCertificatesTab::BitBtn_cer_addClick() {
  const QStringList files = ChooseFilesToAdd();
  if (files.isEmpty()) return;
  const TLdapAttribute* current = window_.Diff().Get(&window_.Attributes(), kUserCertificate);
  // The additions are made to a copy, or to a new attribute when the user has none yet, and the
  // window learns of them only through CommitList.
  TLdapAttribute attribute = current ? *current : TLdapAttribute(kUserCertificate);
  bool added = false;
  // Each accepted file joins the attribute before the next is compared, so choosing the PEM and
  // the DER form of one certificate together adds only the first. Add stands to the left of the ||
  // because it must run for each accepted file; with added on the left, it would be skipped after
  // the first success.
  for (const QString& path : files)
    if (std::optional<std::string> content = ReadCertificateFile(path);
        content && !AlreadyPublished(attribute, *content))
      added = attribute.Add(std::move(*content), aoNoDuplicateValue) || added;
  // When no file was accepted, the grid and the pending changes stay as they were.
  if (!added) return;
  FillGrid(attribute.Values());
  window_.CommitList(kUserCertificate, &attribute);
}

void TPublishedCertificatesTab::Action_CertificateRemoveExecute() {
  TKivGrid& grid = Grid();
  TDocVariantData rows = grid.GetSelectedRows();
  // The actions are enabled by focus and not by selection, so a row that is focused but not
  // selected is what gets removed.
  if (rows.empty() && grid.GetFocusedRow()) rows.push_back(*grid.GetFocusedRow());
  if (rows.empty()) return;
  // The rows have to be gone before CommitRows, which builds the new list from whatever the grid
  // still holds.
  grid.DeleteRows(rows);
  CommitRows();
  UpdateActions();
}

// The remaining values, in the order they were stored; none left makes the
// attribute a pending deletion.
void TPublishedCertificatesTab::CommitRows() {
  TLdapAttribute attribute(kUserCertificate);
  for (const TDocVariantData& row : Grid().Data()) attribute.Add(Member(row, "certificate"));
  window_.CommitList(kUserCertificate, &attribute);
}

void TPublishedCertificatesTab::Action_CertificateCopyExecute() {
  const TDocVariantData* row = Grid().GetFocusedRow();
  if (!row) return;
  // The name comes from the certificate itself: a subject "anna/b" is proposed as "anna_b.crt",
  // and a row whose certificate could not be read as "certificate.crt".
  const QString path = ChooseSaveFile(SafeFileName(Member(*row, "issuedTo")) + QStringLiteral(".crt"));
  if (path.isEmpty()) return;
  // The bytes are written as stored, so the file is PEM text or DER depending on the value, under
  // the same suffix.
  const QString error = KivSaveFile(path, Member(*row, "certificate"));
  if (!error.isEmpty()) ReportFile(rsFileWriteFailed, path, error);
}

void TPublishedCertificatesTab::Action_CertificateViewExecute() {
  if (const TDocVariantData* row = Grid().GetFocusedRow()) ViewCertificate(Member(*row, "certificate"));
}

// The certificate goes to a file of a name of our own, readable by the user
// only, in the temporary folder; it is opened with the default application
// and removed when the window goes.
void TPublishedCertificatesTab::ViewCertificate(const std::string& certificate) {
  const std::string folder = TemporaryFolder();
  if (folder.empty()) return;
  // The folder is joined to the name without a separator, so it has to end with one. Qt replaces
  // the XXXXXX with characters that make the name unique and keeps the .crt after it, by which the
  // system picks the application.
  auto file = std::make_unique<QTemporaryFile>(QString::fromStdString(folder) +
                                               QStringLiteral("quarn-certificate-XXXXXX.crt"));
  // A short write counts as a failure: 800 bytes written of 1200 leave this false. The flush
  // brings out errors that buffering would otherwise hide until the file is closed.
  const bool written = file->open() &&
                       file->write(certificate.data(), static_cast<qint64>(certificate.size())) ==
                           static_cast<qint64>(certificate.size()) &&
                       file->flush();
  // Returning here destroys the temporary file object, which also deletes whatever part was
  // written.
  if (!written) {
    ReportFile(rsFileWriteFailed, file->fileName(), file->errorString());
    return;
  }
  // Closing gives up the handle before another program opens the file, but does not delete it;
  // that happens when the object is destroyed.
  file->close();
  // The path is taken first because file is null after the move. Keeping the object in viewed_
  // matters: destroyed at the end of this method, it would delete the file while the viewer was
  // still starting.
  const QString path = file->fileName();
  viewed_.push_back(std::move(file));
  OpenWithDefaultApplication(path);
}
