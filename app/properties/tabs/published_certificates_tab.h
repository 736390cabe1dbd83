#pragma once

// The Published Certificates tab of users: the X.509 certificates of the
// multi-valued userCertificate, one row each. Adding from files and
// removing rows become one pending change of the window; copying to a file
// and viewing only write files.

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "directory/documents/ldap_documents.h"

namespace Ui {
class TPublishedCertificatesTab;
}
class QTemporaryFile;
class TKivGrid;
class TVisProperties;

// A row of the tab: the value exactly as stored ("certificate"), the common
// names of subject and issuer, the intended purposes and the end of
// validity (ISO 8601, UTC). A value that is no readable certificate keeps
// its "certificate" member; the others are empty.
quarn::TDocVariantData CertToDoc(std::string_view value);

class TPublishedCertificatesTab : public QWidget {
  Q_OBJECT

 public:
  // The files to add (empty: cancelled).
  using TChooseFiles = std::function<QStringList()>;
  // The file to write, given the name proposed (empty: cancelled).
  using TChooseSaveFile = std::function<QString(const QString& proposed)>;
  // Opens a file with the system's default application, or says that the
  // system has none for it.
  using TOpenFile = std::function<void(const QString& path)>;

  explicit TPublishedCertificatesTab(TVisProperties& window);
  ~TPublishedCertificatesTab() override;
  // Shows the tab on the window's Tab_PublishedCertificates sheet, one row
  // per loaded userCertificate value.
  static TPublishedCertificatesTab* InitPanelPublishedCertificates(TVisProperties& window);

  Ui::TPublishedCertificatesTab& ui() { return *ui_; }
  TKivGrid& Grid() const;
  // The dialogs and the default application (replaced by tests).
  TChooseFiles ChooseFilesToAdd;
  TChooseSaveFile ChooseSaveFile;
  TOpenFile OpenWithDefaultApplication;

  void BitBtn_cer_addClick();
  void Action_CertificateRemoveExecute();
  void Action_CertificateCopyExecute();
  void Action_CertificateViewExecute();

 private:
  void SetUpGrid();
  void FillGrid(const std::vector<std::string>& values);
  // After the attribute editor changed `name`: when it is userCertificate,
  // the rows become the certificates it left pending, so that a removal
  // here starts from them.
  void ShowEditedCertificates(const std::string& name);
  void CommitRows();
  void UpdateActions();
  void ViewCertificate(const std::string& certificate);

  std::unique_ptr<Ui::TPublishedCertificatesTab> ui_;
  TVisProperties& window_;
  // The files opened for viewing; removed when the window goes.
  std::vector<std::unique_ptr<QTemporaryFile>> viewed_;
};
