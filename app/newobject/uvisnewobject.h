#pragma once

// The new-object wizard: a header naming the container, a body that is one
// frame per kind of object, and Back, Next and Cancel at the bottom. The
// frame binds the buttons to its own actions, validates its pages, sends
// the add request and closes the wizard with OK once the object exists.

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class TVisNewObject;
}
namespace quarn {
class TLdapClient;
}

enum class TNewObjectKind { nokUser = 1, nokGroup, nokOU, nokComputer, nokContact, nokSharedFolder };

class TVisNewObject : public QDialog {
  Q_OBJECT

 public:
  TVisNewObject(QWidget* owner, TNewObjectKind kind, std::string containerDN, std::string baseDN);
  ~TVisNewObject() override;

  // Creates an object of that kind in the container through the modal
  // wizard; the DN of the object created (the caller then refreshes), also
  // when a later step failed and the user gave up; empty when none was.
  static std::string Execute(QWidget* owner, quarn::TLdapClient& client, TNewObjectKind kind,
                             const std::string& containerDN, const std::string& baseDN);
  // Three pages for a user, one for every other kind.
  static int PagesOf(TNewObjectKind kind);

  Ui::TVisNewObject& ui() { return *ui_; }
  // Creates the frame of the kind into Panel_Frame (once).
  void ConstructFrame();
  QWidget* Frame() const { return frame_; }
  // Shows an image of the console's object images in the header; -1: none.
  void SetHeaderImage(int index);

  // Read and written by the frames.
  std::string ContainerDN;
  std::string BaseDN;
  TNewObjectKind Kind;
  int Page = 0;
  int PageCount = 1;
  // The object the add request created, once it exists: OK then retries
  // only the steps after it.
  std::string CreatedDN;
  quarn::TLdapClient* Ldap = nullptr;  // not owned

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  static constexpr int kWidth = 424;
  void FitFrame();

  std::unique_ptr<Ui::TVisNewObject> ui_;
  QWidget* frame_ = nullptr;
};
