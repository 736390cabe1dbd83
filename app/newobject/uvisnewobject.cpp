/*
 * Runs the new-object wizard as a modal dialog around one frame chosen by the kind of object.
 * Execute fills in the page count and the client, then shows the dialog; the show event builds the
 * frame, evens out the buttons and fits the window. From there the frame drives the buttons and
 * pages, and the two share the public fields, CreatedDN among them, which Execute hands back.
 */
#include "app/newobject/uvisnewobject.h"

#include <QPushButton>
#include <QShowEvent>
#include <algorithm>

#include "app/newobject/ufrmnewcomputer.h"
#include "app/newobject/ufrmnewcontact.h"
#include "app/newobject/ufrmnewgroup.h"
#include "app/newobject/ufrmnewou.h"
#include "app/newobject/ufrmnewsharedfolder.h"
#include "app/newobject/ufrmnewuser.h"
#include "app/widgets/consoleimages.h"
#include "app/widgets/tabchain.h"
#include "app/widgets/unifybuttons.h"
#include "directory/ldap/dn.h"
#include "ui_uvisnewobject.h"

TVisNewObject::TVisNewObject(QWidget* owner, TNewObjectKind kind, std::string containerDN, std::string baseDN)
    : QDialog(owner),
      ContainerDN(std::move(containerDN)),
      BaseDN(std::move(baseDN)),
      Kind(kind),
      ui_(std::make_unique<Ui::TVisNewObject>()) {
  ui_->setupUi(this);
  setFixedWidth(kWidth);
  ui_->Edit_DN->setText(QString::fromStdString(quarn::DNToCN(ContainerDN, true)));
  // A name longer than the field is shown from its beginning, not its end.
  ui_->Edit_DN->setCursorPosition(0);
  connect(ui_->Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TVisNewObject::~TVisNewObject() = default;

std::string TVisNewObject::Execute(QWidget* owner, quarn::TLdapClient& client, TNewObjectKind kind,
                                   const std::string& containerDN, const std::string& baseDN) {
  TVisNewObject wizard(owner, kind, containerDN, baseDN);
  // Both fields must be set before exec: the show event constructs the frame, and the user frame
  // already asks the client for the domain in its constructor.
  wizard.PageCount = PagesOf(kind);
  wizard.Ldap = &client;
  wizard.exec();
  // The result of exec is not consulted, so an object that was added is reported even when the
  // wizard was then cancelled.
  return wizard.CreatedDN;
}

int TVisNewObject::PagesOf(TNewObjectKind kind) {
  return kind == TNewObjectKind::nokUser ? 3 : 1;
}

void TVisNewObject::showEvent(QShowEvent* event) {
  // The frame comes first because its constructor can change the button captions (a one-page frame
  // turns Next into OK), and the widths and the window's size are worked out from what is then
  // there.
  ConstructFrame();
  UnifyButtonsWidth({ui_->Btn_Back, ui_->Btn_Next, ui_->Btn_Cancel});
  FitFrame();
  if (QWidget* first = frame_ ? FirstTabStop(*frame_) : nullptr) first->setFocus();
  QDialog::showEvent(event);
}

// The frame comes in after the window took its size: the fixed width grows
// only for a caption that cannot wrap (a check box's), and the height makes
// room for the captions that wrap at that width.
void TVisNewObject::FitFrame() {
  layout()->activate();
  setFixedWidth(std::max(kWidth, minimumSizeHint().width()));
  if (hasHeightForWidth()) resize(width(), std::max(height(), heightForWidth(width())));
}

void TVisNewObject::ConstructFrame() {
  // A dialog can be shown more than once; the frame and what was typed in it are kept.
  if (frame_) return;
  switch (Kind) {
    case TNewObjectKind::nokUser:
      frame_ = new TFrmNewUser(*this);
      break;
    case TNewObjectKind::nokGroup:
      frame_ = new TFrmNewGroup(*this);
      break;
    case TNewObjectKind::nokOU:
      frame_ = new TFrmNewOU(*this);
      break;
    case TNewObjectKind::nokComputer:
      frame_ = new TFrmNewComputer(*this);
      break;
    case TNewObjectKind::nokContact:
      frame_ = new TFrmNewContact(*this);
      break;
    case TNewObjectKind::nokSharedFolder:
      frame_ = new TFrmNewSharedFolder(*this);
      break;
  }
  if (!frame_) return;
  // The layout makes the panel the frame's parent, so Qt deletes the frame and frame_ only points
  // to it.
  ui_->Panel_Frame->layout()->addWidget(frame_);
  // Shown now, so that the window's size takes it in; Tab goes through its
  // fields before the buttons.
  frame_->show();
  MoveToEndOfTabChain(*this, {ui_->Btn_Back, ui_->Btn_Next, ui_->Btn_Cancel});
}

void TVisNewObject::SetHeaderImage(int index) {
  const QIcon icon = ImageList1Icon(index);
  // An index without an icon, such as the shared folder's -1, leaves the header image empty.
  ui_->Image_Object->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(40, 40));
}
