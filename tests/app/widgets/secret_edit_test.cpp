// The password boxes of the console's dialogs as the user fills them: the
// password reaches the settings or the request whole, and no string block
// that held it on the way is given back to the heap unwiped.
#include "app/widgets/secret_edit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>
#include <string>

#include "app/settings/uDMMain.h"
#include "app/settings/uvisconnectconfigs.h"
#include "app/settings/uvisconnectoptions.h"
#include "app/tasks/uVisTaskResetPassword.h"
#include "tests/support/freed_block_watch.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/scripted_console.h"
#include "tests/support/tempconfig.h"
#include "ui_uVisTaskResetPassword.h"
#include "ui_uvisconnectconfigs.h"
#include "ui_uvisconnectoptions.h"

namespace {

using quarn::SpiUtf8;
using quarn::test::FreedBlocksHolding;

// Longer than the 15 characters libstdc++ keeps inside a std::string, so copies of it lie in heap
// blocks that the watch can find. The accented letters take two bytes each in UTF-8, so a
// conversion through another encoding would show up as a changed password.
const std::string kPassword = "Ünïcode-Passwörd-Lönger-Than-16";

class SecretEditTest : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse, so the temporary home is there
  // before TDMMain is built and outlives it.
  TempConfigHome home_;
  std::unique_ptr<TDMMain> dm_ = std::make_unique<TDMMain>();
  quarn::test::ModalAnswerer modals_;
  quarn::test::ScriptedConsoleUi boxes_;
};

TEST_F(SecretEditTest, ABoxAndASecretGiveEachOtherThePasswordWhole) {
  QLineEdit edit;
  edit.setEchoMode(QLineEdit::Password);
  ShowSecret(edit, SpiUtf8(kPassword));
  EXPECT_EQ(edit.text(), QString::fromStdString(kPassword));
  EXPECT_EQ(SecretText(edit).reveal(), kPassword);
  edit.clear();
  EXPECT_TRUE(SecretText(edit).empty());
}

TEST_F(SecretEditTest, NoDialogLeavesACopyOfThePasswordBehind) {
  struct Case {
    const char* what;
    // Fills the dialog's password box with kPassword and takes it; the
    // password as the dialog passed it on.
    std::function<std::string()> step;
  };
  // The dialogs are built outside the watched steps and shared by them, so state left by one case
  // is still there for the next.
  TVisTaskResetPassword reset(nullptr);
  TFormConnectConfigs picker;
  picker.show();
  dm_->SetUseCredentials(true);
  TVisConnectOptions options;
  options.SetConfigName("lab");
  const Case cases[] = {
      {"reset password form",
       [&] {
         reset.ui().Edit_NewPassword->setText(QString::fromStdString(kPassword));
         return std::string(reset.NewPassword().reveal());
       }},
      {"configuration picker",
       [&] {
         picker.ui().Edit_Username->setText("CN=Admin,DC=lab,DC=test");
         picker.ui().Edit_Password->setText(QString::fromStdString(kPassword));
         picker.ui().BitBtn_OK->click();
         return std::string(dm_->Password().reveal());
       }},
      {"connection options",
       [&] {
         options.show();
         options.ui().CheckBox_Anonyme->setChecked(false);
         options.ui().Edit_Password->setText(QString::fromStdString(kPassword));
         options.ui().Btn_OK->click();
         return std::string(options.Settings()->Password.reveal());
       }},
      {"connection options shown again",
       [&] {
         // Nothing is typed here: the box must show the password that the case before accepted
         // with OK, so the order of the table matters.
         options.show();
         return options.ui().Edit_Password->text().toStdString();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string taken;
    // The result is moved into a string declared outside the watched call, so the test's own copy
    // is not freed while blocks are being watched.
    EXPECT_EQ(FreedBlocksHolding({kPassword}, [&] { taken = c.step(); }), 0);
    EXPECT_EQ(taken, kPassword);
  }
  EXPECT_TRUE(boxes_.shown.empty());
  // Looks for the password as plain UTF-8 text in the configuration file; an encoded form would
  // not be found by this check.
  EXPECT_EQ(TempConfigHome::Read(dm_->GetConfigFilePath()).find(kPassword), std::string::npos);
}

}  // namespace
