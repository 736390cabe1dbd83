// The main window's object tasks against the test domain controller, driven
// through its actions, menus, keys and drag and drop; every change is read
// back from the directory.
#include "tests/app/mainwindow/tasks_dc_fixture.h"

namespace quarn::test {
namespace {

// Menus and enabling ---------------------------------------------------------

// The grid's menu is built when it first opens; opened first on a row of a
// class without task items (its "New" items shown all the same), it opens
// with the window's and the grid's entries.
TEST_F(TasksDcTest, TheGridsMenuOpensFirstOnARowOfAClassWithoutTasks) {
  const std::string person = Add("inetOrgPerson", "Some Person", ouDN);
  ASSERT_TRUE(SelectNode(ouDN));
  ClickRow(person);
  QStringList captions;
  QTimer::singleShot(300, &Window(), [&captions] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      for (const QAction* entry : popup->actions())
        if (!entry->isSeparator()) captions << entry->text();
      popup->close();
    }
  });
  Window().KivGrid_ObjectsViewContextPopup(GridPoint(person));
  EXPECT_TRUE(captions.contains("Properties")) << captions.join(", ").toStdString();
  EXPECT_TRUE(captions.contains("Search...")) << captions.join(", ").toStdString();
}

TEST_F(TasksDcTest, MenusShowTheItemsOfEachClassAndFollowTheSelection) {
  const std::string user = Add("user", "Disabled User", ouDN);  // created disabled
  const std::string group = Add("group", "Some Group", ouDN);
  const std::string contact = Add("contact", "Some Contact", ouDN);
  const std::string sub = Add("organizationalUnit", "Sub", ouDN);
  const std::string computer = Add("computer", "PC1", ouDN);
  ASSERT_TRUE(SelectNode(ouDN));

  EXPECT_EQ(TaskItemsFor(user), (Names{"Add to a group", "Name mappings", "Enable Account", "Reset Password",
                                       "Move", "Open Home Page", "Send Mail"}));
  EXPECT_EQ(TaskItemsFor(group), (Names{"Add to a group", "Move", "Send Mail"}));
  EXPECT_EQ(TaskItemsFor(contact), (Names{"Add to a group", "Move", "Open Home Page", "Send Mail"}));
  EXPECT_EQ(TaskItemsFor(computer), (Names{"Reset Password"}));
  EXPECT_EQ(TaskItemsFor(sub),
            (Names{"Find", "Delagate Control", "MenuItem_TaskPreCreateReadOnlyDomainControllerAccount"}));
  // An enabled user reads "Disable Account".
  ASSERT_TRUE(Admin().Modify(user, lmoReplace, atUserAccountControl, "512"));
  EXPECT_TRUE(TaskItemsFor(user).count("Disable Account"));

  // The "New" submenu: twelve items on an OU row, New OU not among them;
  // none on a user row.
  QMenu* newMenu = Window().PopupMenu_ListUser()->findChild<QMenu*>("MenuItem_New");
  ASSERT_NE(newMenu, nullptr);
  ClickRow(sub);
  Names items;
  for (QAction* item : newMenu->actions())
    if (item->isVisible()) items.insert(item->text().toStdString());
  EXPECT_EQ(items, (Names{"Computer", "Contact", "New Group", "InetOrgPerson", "msDS-KeyCredential",
                          "msDS-ResourcePropertyList", "msDS-ShadowPrincipalContainer", "msImaging-PSPs",
                          "MSMQ Queue Alias", "Printer", "New User", "Shared Folder"}));
  EXPECT_TRUE(newMenu->menuAction()->isVisible());
  EXPECT_TRUE(Item(newMenu, "MenuItem_New31")->isEnabled());   // New User has a command
  EXPECT_FALSE(Item(newMenu, "MenuItem_New23")->isEnabled());  // Printer has none
  ClickRow(user);
  EXPECT_FALSE(newMenu->menuAction()->isVisible());

  // Enabling: tasks on a row with a DN, everything of the connection off
  // after disconnecting.
  EXPECT_TRUE(Window().ui().Action_TaskMove->isEnabled());
  EXPECT_TRUE(Window().ui().Action_Delete->isEnabled());
  Grid().clearSelection();
  Grid().setCurrentIndex(QModelIndex());
  EXPECT_FALSE(Window().ui().Action_TaskMove->isEnabled());
  EXPECT_TRUE(Window().ui().Action_NewUser->isEnabled());

  // The grid's menu, the tree's menu and the tool bar, as a user sees them.
  ClickRow(user);
  ShotOfMenu(Window().PopupMenu_ListUser(), "PopupMenu_ListUser",
             [&] { Window().KivGrid_ObjectsViewContextPopup(GridPoint(user)); });
  // The window's entries, then the grid's own search entries, once each
  // however often the menu opens.
  ShotOfMenu(Window().PopupMenu_ListUser(), "PopupMenu_ListUser_again",
             [&] { Window().KivGrid_ObjectsViewContextPopup(GridPoint(user)); });
  QStringList captions;
  for (const QAction* entry : Window().PopupMenu_ListUser()->actions())
    if (!entry->isSeparator()) captions << entry->text();
  ASSERT_EQ(captions.count("Search..."), 1);
  EXPECT_EQ(captions.count("Find next"), 1);
  EXPECT_EQ(captions.indexOf("Search..."), captions.indexOf("Properties") + 1);
  EXPECT_EQ(captions.count("Delete selected rows"), 0);  // the grid's rows go only through the directory
  ShotOfMenu(Window().PopupMenu_TreeUser(), "PopupMenu_TreeUser",
             [&] { Window().Tree_UserContextPopup(TreePoint(ouDN)); });
  Shot(Window(), "TVisMain_tasks");
  Trigger("Action_SwitchToolbarCaption");
  EXPECT_EQ(Window().ui().ToolBar1->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  Shot(Window(), "TVisMain_toolbar_captions");
  Trigger("Action_SwitchToolbarCaption");
  EXPECT_EQ(Window().ui().ToolBar1->widgetForAction(Window().ui().Action_Delete)->width(), 24);

  Trigger("Action_LdapDisconnect");
  for (const char* name :
       {"Action_NewUser", "Action_Delete", "Action_TaskMove", "Action_Refresh", "Action_Filter"})
    EXPECT_FALSE(Window().findChild<QAction*>(name)->isEnabled()) << name;
  EXPECT_TRUE(Window().ui().Action_LdapConnect->isEnabled());
}

// Delete ---------------------------------------------------------------------

TEST_F(TasksDcTest, DeleteOneSeveralAndAContainerWithItsChildren) {
  const std::string a = Add("contact", "a", ouDN);
  const std::string b = Add("contact", "b", ouDN);
  const std::string c = Add("contact", "c", ouDN);
  const std::string d = Add("contact", "d", ouDN);
  const std::string box = Add("organizationalUnit", "Box", ouDN);
  Add("contact", "inside", Add("organizationalUnit", "Inner", box));
  ASSERT_TRUE(SelectNode(ouDN));
  Grid().SetSortColumn(0);  // by name: a, b, c, d, Box

  // Three rows, asked once, named in the order they stand; the focus goes
  // to the row after them.
  ClickRow(a);
  ClickRow(b, Qt::ControlModifier);
  ClickRow(c, Qt::ControlModifier);
  Modals().ThenClick("No");
  Trigger("Action_Delete");
  EXPECT_TRUE(Exists(a) && Exists(b) && Exists(c));
  ASSERT_EQ(Modals().Seen().size(), 1u);
  EXPECT_EQ(Modals().Seen()[0].title, "Delete");
  EXPECT_EQ(Modals().Seen()[0].text.toStdString(),
            "Are you sure you want to delete the following 3 objects: a, b, c");
  Modals().ThenClick("Yes");
  Trigger("Action_Delete");
  EXPECT_FALSE(Exists(a) || Exists(b) || Exists(c));
  EXPECT_TRUE(Exists(d));
  EXPECT_EQ(NodeOf(a), nullptr);
  EXPECT_EQ(FocusedDN(), d);

  // The Del key on one row.
  ClickRow(d);
  Modals().ThenClick("Yes");
  QApplication::setActiveWindow(&Window());
  Grid().setFocus();
  QTest::keyClick(&Grid(), Qt::Key_Delete);
  EXPECT_FALSE(Exists(d));
  EXPECT_EQ(Modals().Seen().back().text, "Are you sure you want to delete the following object: d");

  // A container from the tree: its whole subtree goes, its parent is selected.
  ASSERT_TRUE(SelectNode(box));
  DeleteSelectedNode();
  EXPECT_FALSE(Exists(box));
  ASSERT_NE(Tree().Selected(), nullptr);
  EXPECT_EQ(Tree().Selected()->DistinguishedName(), ouDN);
  EXPECT_EQ(Tree().Find(box), nullptr);
  EXPECT_TRUE(Modals().AllAnswered());
}

TEST_F(TasksDcTest, ARefusedDeleteChangesNothingAndSaysSo) {
  // A protected OU inside a holder (the holder denies deleting its children).
  const std::string holder = Add("organizationalUnit", "Holder", ouDN);
  const std::string kept = Add("organizationalUnit", "Protected", holder);
  const std::string free = Add("contact", "Free", holder);
  Protect(kept, true);
  ASSERT_TRUE(SelectNode(holder));
  ClickRow(kept);
  ClickRow(free, Qt::ControlModifier);
  Modals().ThenClick("Yes");
  Modals().ThenClick("OK");
  Trigger("Action_Delete");
  ASSERT_EQ(Modals().Seen().size(), 2u) << SeenText();
  EXPECT_EQ(Modals().Seen()[1].title, "LDAP Error");
  EXPECT_TRUE(Modals().Seen()[1].text.startsWith("Ldap Delete failed : \""));
  EXPECT_TRUE(Modals().Seen()[1].text.contains(QString::fromStdString(kept)));
  EXPECT_TRUE(Exists(kept));
  EXPECT_FALSE(Exists(free));  // the other one went, and the grid shows it
  EXPECT_NE(NodeOf(kept), nullptr);
  EXPECT_EQ(NodeOf(free), nullptr);
  Protect(kept, false);
}

// Move, drag and drop, rename --------------------------------------------------

TEST_F(TasksDcTest, MoveByTheTaskAndByDragAndDrop) {
  const std::string target = Add("organizationalUnit", "Target", ouDN);
  const std::string other = Add("organizationalUnit", "Other", ouDN);
  const std::string doe = Add("contact", "Doe, John", ouDN);
  const std::string roe = Add("contact", "Roe", ouDN);
  const std::string user = Add("user", "Someone", ouDN);
  ASSERT_TRUE(SelectNode(ouDN));

  Tree().Find(ouDN)->setExpanded(true);
  // The Move task: the container picker, then the move.
  ClickRow(doe);
  Modals().Then([&](QWidget& modal) {
    if (TVisChangeDN* picker = ChooseInPicker(modal, target)) picker->accept();
  });
  Trigger("Action_TaskMove");
  const std::string moved = "CN=Doe\\, John," + target;
  EXPECT_TRUE(Exists(moved));
  EXPECT_FALSE(Exists(doe));

  // Drag and drop: refused on a user row and on the focused OU row, taken
  // by another OU row and by any tree node.
  ClickRow(roe);
  EXPECT_FALSE(DragTo(Grid().viewport(), GridPoint(user), false));
  ClickRow(other);
  EXPECT_FALSE(DragTo(Grid().viewport(), GridPoint(other), false));
  ClickRow(roe);
  Modals().ThenClick("Yes");  // the move warning
  EXPECT_TRUE(DragTo(Grid().viewport(), GridPoint(other), true));
  EXPECT_TRUE(Exists("CN=Roe," + other));
  EXPECT_FALSE(Exists(roe));
  ASSERT_EQ(Modals().Seen().back().title, "Warning");

  ClickRow(user);
  Modals().ThenClick("Yes");
  EXPECT_TRUE(DragTo(Tree().viewport(), TreePoint(target), true));
  EXPECT_TRUE(Exists("CN=Someone," + target));
  EXPECT_TRUE(Modals().AllAnswered());
}

// Rows whose names a DN escapes, dragged together onto a container whose
// name is escaped too, keep their names there; the task moves them back.
TEST_F(TasksDcTest, MovedObjectsKeepNamesThatNeedEscaping) {
  const std::string target = SpelledDN(Add("organizationalUnit", "x,y=z+#;", ouDN));
  const std::string names[] = {"Doe, John", "a=b", "#lead", "back\\", " padded ", "é日😀"};
  std::vector<std::string> dns;
  for (const std::string& name : names) dns.push_back(SpelledDN(Add("contact", name, ouDN)));
  ASSERT_TRUE(SelectNode(ouDN));
  Tree().Find(ouDN)->setExpanded(true);
  for (const std::string& dn : dns) ClickRow(dn, dn == dns.front() ? Qt::NoModifier : Qt::ControlModifier);
  Modals().ThenClick("Yes");  // the move warning
  ASSERT_TRUE(DragTo(Tree().viewport(), TreePoint(target), true));
  for (const std::string& name : names) {
    const std::string moved = "CN=" + LdapEscapeDnValue(name) + "," + target;
    EXPECT_EQ(Value(moved, "name"), name);
  }

  ASSERT_TRUE(SelectNode(target));
  const std::string doe = SpelledDN("CN=" + LdapEscapeDnValue(names[0]) + "," + target);
  ClickRow(doe);
  Modals().Then([&](QWidget& modal) {
    if (TVisChangeDN* picker = ChooseInPicker(modal, ouDN)) picker->accept();
  });
  Trigger("Action_TaskMove");
  EXPECT_EQ(Value("CN=" + LdapEscapeDnValue(names[0]) + "," + ouDN, "name"), names[0]);
  EXPECT_TRUE(Modals().AllAnswered());
}

TEST_F(TasksDcTest, RenameInPlaceEscapesTheNameAndKeepsTheOldOneWhenRefused) {
  const std::string plain = Add("contact", "Plain", ouDN);
  const std::string taken = Add("contact", "Taken", ouDN);
  ASSERT_TRUE(SelectNode(ouDN));
  // The grid's text editor trims what is typed.
  const std::pair<const char*, const char*> names[] = {
      {"Doe, John", "Doe, John"}, {"a+b;c\"d", "a+b;c\"d"}, {"back\\slash", "back\\slash"},
      {"#hash", "#hash"},         {" padded ", "padded"},   {"Plain again", "Plain again"}};
  std::string dn = plain;
  for (const auto& [typed, name] : names) {
    SCOPED_TRACE(typed);
    EditName(dn, QString::fromUtf8(typed));
    const std::string renamed = SpelledDN("CN=" + LdapEscapeDnValue(name) + "," + ouDN);
    ASSERT_FALSE(renamed.empty());
    EXPECT_EQ(Value(renamed, "name"), name);
    EXPECT_NE(NodeOf(renamed), nullptr);  // the row knows its new DN
    dn = renamed;
  }
  EXPECT_TRUE(Modals().Seen().empty());

  // Onto a taken name: refused, the old name stays.
  Modals().ThenClick("OK");
  EditName(dn, "Taken");
  ASSERT_EQ(Modals().Seen().size(), 1u);
  EXPECT_EQ(Modals().Seen()[0].title, "LDAP Error");
  EXPECT_TRUE(Exists(dn));
  EXPECT_TRUE(Exists(taken));
  EXPECT_EQ(Grid().CellText(NodeOf(dn), 0).toStdString(), "Plain again");
}

// Accounts -------------------------------------------------------------------

TEST_F(TasksDcTest, DisableEnableAndAddToAGroupReadBack) {
  const std::string user = Add("user", "Account", ouDN);
  const std::string group = Add("group", "Team " + tag_, ouDN);
  ASSERT_TRUE(Admin().Modify(user, lmoReplace, atUserAccountControl, "512"));
  ASSERT_TRUE(SelectNode(ouDN));
  ClickRow(user);
  Trigger("Action_TaskDisableAccount");
  EXPECT_EQ(Value(user, "userAccountControl"), "514");
  Trigger("Action_TaskDisableAccount");
  EXPECT_EQ(Value(user, "userAccountControl"), "512");

  Modals().Then([&](QWidget& modal) {
    TVisOmniselect* picker = SelectInObjectPicker(modal, {group});
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), "Select groups");
    picker->ui().Button_OK->click();
  });
  Trigger("Action_TaskAddToAGroup");
  EXPECT_EQ(Value(group, "member"), user);
  EXPECT_TRUE(Modals().AllAnswered());
}

// Another administrator changes the account between the menu's reading and
// the click: the task does what its caption said. An account already as
// asked is left alone (nothing is written: its change number stays), and
// the caption then offers the other way; flags set meanwhile are kept.
TEST_F(TasksDcTest, TheAccountTaskDoesWhatItsCaptionSaidThoughChangedMeanwhile) {
  const struct {
    const char* before;
    const char* caption;
    const char* meanwhile;
    const char* after;
    const char* captionAfter;
  } cases[] = {
      {"512", "Disable Account", "514", "514", "Enable Account"},
      {"514", "Enable Account", "512", "512", "Disable Account"},
      {"512", "Disable Account", "66048", "66050", "Enable Account"},
      {"514", "Enable Account", "66050", "66048", "Disable Account"},
  };
  ASSERT_TRUE(SelectNode(ouDN));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.caption) + " on " + c.meanwhile);
    const std::string user = Add("user", std::string("Switched ") + c.before + " " + c.meanwhile, ouDN);
    ASSERT_TRUE(Admin().Modify(user, lmoReplace, atUserAccountControl, c.before));
    Trigger("Action_Refresh");
    ASSERT_TRUE(WaitForListing());
    ASSERT_TRUE(TaskItemsFor(user).count(c.caption));
    ASSERT_TRUE(Admin().Modify(user, lmoReplace, atUserAccountControl, c.meanwhile));
    const std::string written = Value(user, "uSNChanged");
    Trigger("Action_TaskDisableAccount");
    EXPECT_EQ(Value(user, "userAccountControl"), c.after);
    if (std::string_view(c.after) == c.meanwhile) {
      EXPECT_EQ(Value(user, "uSNChanged"), written) << "nothing written";
    }
    EXPECT_EQ(Window().ui().Action_TaskDisableAccount->text().toStdString(), c.captionAfter);
    EXPECT_TRUE(Modals().Seen().empty()) << SeenText();
  }
  // The caption shown after the task is what the next click does.
  const std::string user = Add("user", "Switched again", ouDN);
  ASSERT_TRUE(Admin().Modify(user, lmoReplace, atUserAccountControl, "512"));
  Trigger("Action_Refresh");
  ASSERT_TRUE(WaitForListing());
  ASSERT_TRUE(TaskItemsFor(user).count("Disable Account"));
  ASSERT_TRUE(Admin().Modify(user, lmoReplace, atUserAccountControl, "514"));
  Trigger("Action_TaskDisableAccount");
  Trigger("Action_TaskDisableAccount");
  EXPECT_EQ(Value(user, "userAccountControl"), "512");
}

// An object another administrator deleted after the grid listed it: each
// task on its row says that it is gone, in one "LDAP Error" box, and
// changes nothing; a group deleted while the group picker was open is named
// in its box, and the account is still added to the other group chosen.
TEST_F(TasksDcTest, ATaskOnAnObjectDeletedMeanwhileSaysItIsGone) {
  struct Case {
    const char* name;
    bool asks;  // a question comes first
    std::function<void(const std::string& account)> act;
  };
  const Case cases[] = {
      {"disable", false, [&](const std::string&) { Trigger("Action_TaskDisableAccount"); }},
      {"reset password", false, [&](const std::string&) { Trigger("Action_TaskResetPassword"); }},
      {"rename", false, [&](const std::string& account) { EditName(account, "Renamed"); }},
      {"delete", true, [&](const std::string&) { Trigger("Action_Delete"); }},
  };
  ASSERT_TRUE(SelectNode(ouDN));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string account = Add("user", std::string("Gone ") + c.name, ouDN);
    Trigger("Action_Refresh");
    ClickRow(account);
    ASSERT_TRUE(Admin().Delete(account, false)) << Admin().ResultString();
    const std::size_t before = Modals().Seen().size();
    if (c.asks) Modals().ThenClick("Yes");
    Modals().ThenClick("OK");
    c.act(account);
    ASSERT_EQ(Modals().Seen().size(), before + (c.asks ? 2 : 1)) << SeenText();
    const SeenModal& box = Modals().Seen().back();
    EXPECT_EQ(box.title, "LDAP Error") << SeenText();
    EXPECT_TRUE(box.text.contains("No such object")) << box.text.toStdString();
    EXPECT_FALSE(Exists(account));
    EXPECT_FALSE(Exists("CN=Renamed," + ouDN));
    EXPECT_TRUE(Modals().AllAnswered());
  }

  const std::string user = Add("user", "Member", ouDN);
  const std::string kept = Add("group", "Team " + tag_ + " kept", ouDN);
  const std::string gone = Add("group", "Team " + tag_ + " gone", ouDN);
  Trigger("Action_Refresh");
  ClickRow(user);
  Modals().Then([&](QWidget& modal) {
    TVisOmniselect* picker = SelectInObjectPicker(modal, {gone, kept});
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(Admin().Delete(gone, false)) << Admin().ResultString();
    picker->ui().Button_OK->click();
  });
  Modals().ThenClick("OK");
  Trigger("Action_TaskAddToAGroup");
  const SeenModal& box = Modals().Seen().back();
  EXPECT_EQ(box.title, "LDAP Error") << SeenText();
  EXPECT_TRUE(box.text.contains(QString::fromStdString(gone)) && box.text.contains("No such object"))
      << box.text.toStdString();
  EXPECT_EQ(Value(kept, "member"), user);
  EXPECT_FALSE(Exists(gone));
  EXPECT_TRUE(Modals().AllAnswered());
}

// The account tasks and the deletes on objects whose names a DN escapes,
// inside a container whose name is escaped too: each reaches its object, the
// delete question names it as it is named, and the subtree goes whole.
TEST_F(TasksDcTest, AccountTasksAndDeletesReachObjectsWhoseNamesNeedEscaping) {
  const std::string box = SpelledDN(Add("organizationalUnit", "#Box, a=b;c", ouDN));
  const std::string userName = " Doe, John+x=y ";
  const std::string user = SpelledDN(Add("user", userName, box));
  const std::string group = SpelledDN(Add("group", "Team; a=b " + tag_.substr(tag_.size() - 6), box));
  ASSERT_TRUE(Admin().Modify(user, lmoReplace, atUserAccountControl, "512"));
  ASSERT_TRUE(SelectNode(box));
  ClickRow(user);
  Trigger("Action_TaskDisableAccount");
  EXPECT_EQ(Value(user, "userAccountControl"), "514");

  Modals().Then([&](QWidget& modal) {
    if (TVisOmniselect* picker = SelectInObjectPicker(modal, {group})) picker->ui().Button_OK->click();
  });
  Trigger("Action_TaskAddToAGroup");
  EXPECT_EQ(Value(group, "member"), user);

  AnswerPasswordReset("Escaped-Pass-1234", false);
  Trigger("Action_TaskResetPassword");
  Trigger("Action_TaskDisableAccount");
  EXPECT_NE(ConnectAs(dc, user, "Escaped-Pass-1234"), nullptr);

  ClickRow(user);
  Modals().ThenClick("Yes");
  Trigger("Action_Delete");
  EXPECT_FALSE(Exists(user));
  EXPECT_EQ(Modals().Seen().back().text.toStdString(),
            "Are you sure you want to delete the following object: " + userName);
  ASSERT_TRUE(SelectNode(box));
  DeleteSelectedNode();
  EXPECT_FALSE(Exists(box));
  EXPECT_FALSE(Exists(group));
  EXPECT_TRUE(Modals().AllAnswered());
}

TEST_F(TasksDcTest, ResetPasswordUnlocksALockedAccountAndRefusesAWeakPassword) {
  const std::string user = Add("user", "Locked One", ouDN);
  ASSERT_TRUE(Admin().Modify(
      user, {TLdapClient::Modifier(lmoReplace, "unicodePwd", LdapUnicodePwd(SpiUtf8("First-Pass-1234")))}))
      << Admin().ResultString();
  ASSERT_TRUE(Admin().Modify(user, lmoReplace, atUserAccountControl, "512"));
  const DomainLockout lockout(Admin(), dc.baseDn);
  FailBinds(dc, user, 3);
  ASSERT_EQ(std::stoll(Value(user, "msDS-User-Account-Control-Computed")) & 0x10, 0x10);
  ASSERT_TRUE(SelectNode(ouDN));
  ClickRow(user);

  const auto fill = [&](const char* password, const char* confirm, bool unlock) {
    Modals().Then([=](QWidget& modal) {
      auto* form = qobject_cast<TVisTaskResetPassword*>(&modal);
      ASSERT_NE(form, nullptr);
      EXPECT_TRUE(form->ui().Label_Status->text().endsWith("Locked"));
      form->ui().Edit_NewPassword->setText(password);
      form->ui().Edit_ConfirmPassword->setText(confirm);
      form->ui().CheckBox_Change->setChecked(false);
      form->ui().CheckBox_Unlock->setChecked(unlock);
      form->accept();
      // The task shows the same form again after a mismatch.
      form->setProperty("quarnTestAnswered", false);
    });
  };
  // Different texts: the mismatch, then the form again, then a weak
  // password that the controller refuses: nothing changes.
  fill("Second-Pass-5678", "Other", true);
  Modals().ThenClick("OK");
  fill("abc", "abc", true);
  Modals().ThenClick("OK");
  Trigger("Action_TaskResetPassword");
  ASSERT_EQ(Modals().Seen().size(), 4u);
  EXPECT_EQ(Modals().Seen()[1].text, "The New and Confirm passwords must match. Please re-type them.");
  EXPECT_EQ(Modals().Seen()[3].title, "LDAP Error");
  EXPECT_EQ(std::stoll(Value(user, "msDS-User-Account-Control-Computed")) & 0x10, 0x10);

  fill("Second-Pass-5678", "Second-Pass-5678", true);
  Trigger("Action_TaskResetPassword");
  EXPECT_EQ(std::stoll(Value(user, "msDS-User-Account-Control-Computed")) & 0x10, 0);
  EXPECT_EQ(Value(user, "lockoutTime"), "0");
  EXPECT_NE(ConnectAs(dc, user, "Second-Pass-5678"), nullptr);
  EXPECT_TRUE(Modals().AllAnswered());
}

// "Must change at next logon" is taken by the directory for any account, but
// applied only where the password can expire: an account whose password
// never expires hears so, the new password set all the same.
TEST_F(TasksDcTest, ResetPasswordSaysWhenTheChangeAtNextLogonIsNotApplied) {
  struct Case {
    const char* control;
    bool warned;
  };
  const Case cases[] = {{"512", false}, {"66048", true}};  // 66048: the password never expires
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    const std::string user = Add("user", std::string("Expiry ") + c.control, ouDN);
    ASSERT_TRUE(Admin().Modify(
        user, {TLdapClient::Modifier(lmoReplace, "unicodePwd", LdapUnicodePwd(SpiUtf8("First-Pass-1234")))}))
        << Admin().ResultString();
    ASSERT_TRUE(Admin().Modify(user, lmoReplace, atUserAccountControl, c.control));
    ASSERT_TRUE(SelectNode(ouDN));
    Trigger("Action_Refresh");
    ASSERT_TRUE(WaitForListing());
    ClickRow(user);
    const std::size_t boxes = Modals().Seen().size();
    AnswerPasswordReset("Second-Pass-5678", true);
    if (c.warned)
      Modals().Then([this](QWidget& modal) {
        Shot(modal, "reset-password-must-change-ignored");
        qobject_cast<QMessageBox*>(&modal)->button(QMessageBox::Ok)->click();
      });
    Trigger("Action_TaskResetPassword");
    ASSERT_EQ(Modals().Seen().size(), boxes + (c.warned ? 2 : 1)) << SeenText();
    if (c.warned) {
      EXPECT_EQ(Modals().Seen().back().title, "Warning");
      EXPECT_TRUE(Modals().Seen().back().text.contains("will not ask for a new one at next logon"))
          << SeenText();
    }
    EXPECT_EQ(Value(user, "pwdLastSet"), "0");
    EXPECT_EQ(Value(user, "userAccountControl"), c.control);
    const bool expired = (std::stoll(Value(user, "msDS-User-Account-Control-Computed")) & 0x800000) != 0;
    EXPECT_NE(expired, c.warned);
    EXPECT_TRUE(Modals().AllAnswered());
  }
}

// New objects ------------------------------------------------------------------

TEST_F(TasksDcTest, NewItemsCreateTheObjectAndFocusIt) {
  ASSERT_TRUE(SelectNode(ouDN));
  Tree().setFocus();
  AnswerWizard("Edit_FullName", "New Contact");
  Trigger("Action_NewContact");
  const std::string contact = "CN=New Contact," + ouDN;
  EXPECT_TRUE(Exists(contact));
  EXPECT_EQ(FocusedDN(), contact);

  const QString group = QString::fromStdString("G" + tag_.substr(tag_.size() - 8));
  AnswerWizard("Edit_Name", group);
  Tree().setFocus();
  Window().PopupMenu_ListUser()->findChild<QAction*>("MenuItem_New2")->trigger();
  const std::string groupDN = "CN=" + group.toStdString() + "," + ouDN;
  EXPECT_TRUE(Exists(groupDN));
  EXPECT_EQ(FocusedDN(), groupDN);

  AnswerWizard("Edit_Name", "Unit, with comma");
  Tree().setFocus();
  Trigger("Action_NewOU");
  const std::string unit = "OU=Unit\\, with comma," + ouDN;
  EXPECT_TRUE(Exists(unit));
  EXPECT_EQ(FocusedDN(), unit);
  EXPECT_TRUE(Modals().AllAnswered());
}

// A new unit whose protection the user declines at the parent question is
// made all the same: the wizard closes as for a success (the unit listed and
// focused) and says that the unit is not protected; neither the unit nor
// its parent denies anything.
TEST_F(TasksDcTest, ANewUnitWhoseProtectionIsDeclinedIsListedFocusedAndSaysSo) {
  ASSERT_TRUE(SelectNode(ouDN));
  ScriptedConsoleUi boxes;
  boxes.answers = {TModalResult::mrNo, TModalResult::mrOk};
  EXPECT_TRUE(NewProtectedUnit("Unprotected")) << "the wizard stayed open";
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].title, "Confimation");
  EXPECT_EQ(boxes.shown[1].title, "Warning");
  EXPECT_EQ(boxes.shown[1].text,
            "The organizational unit \"Unprotected\" was created, but it is not protected from accidental "
            "deletion. It can be protected on the Object tab of its properties.");
  const std::string unit = "OU=Unprotected," + ouDN;
  ASSERT_TRUE(Exists(unit));
  EXPECT_NE(NodeOf(unit), nullptr);
  EXPECT_EQ(FocusedDN(), unit);
  for (const std::string& dn : {unit, ouDN}) {
    TSecurityDescriptor sd;
    ASSERT_EQ(ReadSecurityDescriptor(Admin(), dn, sd), TSdRead::sdrOk);
    EXPECT_LT(FindEveryoneDeny(sd, kProtectObjectMask), 0) << dn;
    EXPECT_LT(FindEveryoneDeny(sd, kProtectParentMask), 0) << dn;
  }
}

// From the focused grid, a new object goes into the focused row when the
// tree shows that row as a container, else into the container listed.
TEST_F(TasksDcTest, NewObjectsGoIntoTheFocusedRowOnlyWhenItIsAContainer) {
  const std::string someone = Add("contact", "Someone", ouDN);
  const std::string unit = Add("organizationalUnit", "Unit", ouDN);
  const struct {
    std::string row;
    std::string container;
    const char* name;
  } cases[] = {{someone, ouDN, "Beside"}, {unit, unit, "Inside"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SelectNode(ouDN));
    ClickRow(c.row);
    // The window is active again once the last wizard has closed.
    Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window(), 5000));
    Grid().setFocus();
    ASSERT_TRUE(Grid().hasFocus());
    ASSERT_EQ(Window().GetSelectedDN(), c.container);
    AnswerWizard("Edit_FullName", QString::fromUtf8(c.name));
    Trigger("Action_NewContact");
    EXPECT_TRUE(Exists(std::string("CN=") + c.name + "," + c.container));
  }
  EXPECT_TRUE(Modals().AllAnswered());
}

// An item chosen from a row's context menu acts on that row, and one chosen
// from the tree's menu on its node, wherever the keyboard focus was (the
// tree's node selected, the focus in the tree or in the grid).
TEST_F(TasksDcTest, ItemsOfAContextMenuActOnWhatTheMenuWasOpenedOver) {
  struct Case {
    const char* name;
    std::string row;
    QStringList path;
    std::function<void()> answer;
    std::function<void()> check;
  };
  for (const bool gridFocused : {false, true}) {
    const std::string tag = gridFocused ? " G" : " T";
    SCOPED_TRACE(gridFocused ? "the grid focused" : "the tree focused");
    const std::string temp = Add("organizationalUnit", "Temp OU" + tag, ouDN);
    const std::string target = Add("organizationalUnit", "Target" + tag, ouDN);
    const std::string mover = Add("contact", "Mover" + tag, ouDN);
    const std::string doomed = Add("contact", "Doomed" + tag, ouDN);
    const std::string contact = "CN=Pointed" + tag + ",";
    Trigger("Action_Refresh");  // lists the rows added
    const Case cases[] = {
        {"New contact",
         temp,
         {"New", "Contact"},
         [&] { AnswerWizard("Edit_FullName", QString::fromStdString("Pointed" + tag)); },
         [&] {
           EXPECT_TRUE(Exists(contact + temp));
           EXPECT_FALSE(Exists(contact + ouDN));
         }},
        {"Move",
         mover,
         {"Move"},
         [&] {
           Modals().Then([&](QWidget& modal) {
             if (TVisChangeDN* picker = ChooseInPicker(modal, target)) picker->accept();
           });
         },
         [&] {
           EXPECT_TRUE(Exists("CN=Mover" + tag + "," + target));
           EXPECT_FALSE(Exists(mover));
           EXPECT_TRUE(Exists(temp));
         }},
        {"Delete",
         doomed,
         {"Delete"},
         [&] { Modals().ThenClick("Yes"); },
         [&] {
           EXPECT_FALSE(Exists(doomed));
           EXPECT_EQ(Modals().Seen().back().text.toStdString(),
                     "Are you sure you want to delete the following object: Doomed" + tag);
           EXPECT_TRUE(Exists(temp));
         }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_TRUE(SelectNode(ouDN));
      Window().activateWindow();
      (gridFocused ? static_cast<QWidget&>(Grid()) : static_cast<QWidget&>(Tree())).setFocus();
      c.answer();
      ChooseInContextMenu(Grid(), GridPoint(c.row), c.path);
      EXPECT_TRUE(Modals().AllAnswered());
      c.check();
    }
  }

  // The tree's menu over a node, with a row of the grid selected and
  // focused: the node's properties, the node deleted.
  const std::string sub = Add("organizationalUnit", "Sub", ouDN);
  const std::string inner = Add("contact", "Inner", sub);
  ASSERT_TRUE(SelectNode(sub));
  ClickRow(inner);
  ChooseInContextMenu(Tree(), TreePoint(sub), {"Properties"});
  ASSERT_EQ(Window().PropertiesList().Count(), 1);
  EXPECT_EQ(Window().PropertiesList().Windows(0)->DistinguishedName(), sub);
  Window().PropertiesList().CloseAll();
  ASSERT_TRUE(SelectNode(sub));
  ClickRow(inner);
  Modals().ThenClick("Yes");
  ChooseInContextMenu(Tree(), TreePoint(sub), {"Delete"});
  EXPECT_EQ(Modals().Seen().back().text.toStdString(),
            "Are you sure you want to delete the following object: Sub");
  EXPECT_FALSE(Exists(sub));
  EXPECT_FALSE(Exists(inner));
  EXPECT_TRUE(Exists(ouDN));
  EXPECT_TRUE(Modals().AllAnswered());
}

// Names whose DN the directory spells with other escapes than the console
// writes ("=" and ";" as hexadecimal pairs, "?" and an inner "#" escaped):
// the new object is focused, and once renamed its row and node still name
// it, so that a refresh keeps it focused and expanded.
TEST_F(TasksDcTest, NamesTheDirectorySpellsOtherwiseStayFocusedThroughNewRenameAndRefresh) {
  const std::string names[] = {"a=b", "semi;colon", "why?", "mid#hash", "OU=x,DC=y", "é日😀 <x>"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(SelectNode(ouDN));
    AnswerWizard("Edit_Name", QString::fromStdString(name));
    Tree().setFocus();
    Trigger("Action_NewOU");
    const std::string unit = SpelledDN("OU=" + LdapEscapeDnValue(name) + "," + ouDN);
    ASSERT_FALSE(unit.empty());
    EXPECT_EQ(Value(unit, "name"), name);
    EXPECT_EQ(FocusedDN(), unit);

    const std::string inner = Add("contact", "Inner", unit);
    const std::string renamedName = name + " 2";
    EditName(unit, QString::fromStdString(renamedName));
    const std::string renamedDN = SpelledDN("OU=" + LdapEscapeDnValue(renamedName) + "," + ouDN);
    ASSERT_FALSE(renamedDN.empty());
    EXPECT_NE(NodeOf(renamedDN), nullptr);
    ASSERT_NE(Tree().Find(renamedDN), nullptr);
    Tree().Find(ouDN)->setExpanded(true);
    Tree().Find(renamedDN)->setExpanded(true);
    Trigger("Action_Refresh");
    EXPECT_EQ(FocusedDN(), renamedDN);
    ASSERT_NE(Tree().Find(renamedDN), nullptr);
    EXPECT_TRUE(Tree().Find(renamedDN)->isExpanded());
  }
  EXPECT_TRUE(Modals().AllAnswered());
}

// Focus, property windows, a lost controller ---------------------------------------

TEST_F(TasksDcTest, ShowInViewReachesObjectsInOusWhoseNamesNeedEscaping) {
  const std::string odd = Add("organizationalUnit", "a,b+c/d.e\\f", ouDN);
  const std::string inner = Add("contact", "Inside", odd);
  Window().Focus(inner);
  ASSERT_NE(Tree().Selected(), nullptr);
  EXPECT_EQ(Tree().Selected()->DistinguishedName(), odd);
  const std::vector<TKivDoc*> selected = Grid().SelectedObjects();
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ((*selected.front())["distinguishedName"], inner);
}

TEST_F(TasksDcTest, ThePropertyWindowsChangesShowInTheGridRow) {
  const std::string contact = Add("contact", "Described", ouDN);
  ASSERT_TRUE(SelectNode(ouDN));
  TVisProperties* window = OpenProperties(contact);
  ASSERT_NE(window, nullptr);
  QLineEdit* description = DescriptionEdit(*window);
  ASSERT_NE(description, nullptr);
  QTest::keyClicks(description, "Now described");
  window->findChild<QAction*>("Action_Apply")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Value(contact, "description"), "Now described");
  EXPECT_EQ(Grid().CellText(NodeOf(contact), 2).toStdString(), "Now described");
}

TEST_F(TasksDcTest, ALostControllerLeavesTheConsoleUpAndItConnectsAgain) {
  const std::string contact = Add("contact", "Pending", ouDN);
  ASSERT_TRUE(SelectNode(ouDN));
  TVisProperties* window = OpenProperties(contact);
  ASSERT_NE(window, nullptr);
  QLineEdit* description = DescriptionEdit(*window);
  ASSERT_NE(description, nullptr);
  QTest::keyClicks(description, "typed before the loss");
  // A search dialog open over the same connection, with its results.
  QPointer<TVisSearch> search = new TVisSearch(&Window(), *Window().Ldap(), dc.baseDn);
  search->ui().Edit_Path->setText(QString::fromStdString(ouDN));
  search->show();
  QTest::mouseClick(search->ui().BitBtn_Search, Qt::LeftButton);
  ASSERT_EQ(SearchResults(*search).count(contact), 1u);

  const HaltedController halted;
  Modals().ThenClick("OK");
  Trigger("Action_Refresh");
  ASSERT_EQ(Modals().Seen().size(), 1u);
  EXPECT_EQ(Modals().Seen()[0].title, "LDAP Error");
  EXPECT_FALSE(Modals().Seen()[0].text.isEmpty());
  EXPECT_TRUE(Window().ConnectionLost());
  EXPECT_FALSE(Window().Connected());
  EXPECT_EQ(Tree().RootNode(), nullptr);
  EXPECT_FALSE(Window().ui().Action_Refresh->isEnabled());
  // The property window stays, with what was typed.
  ASSERT_EQ(Window().PropertiesList().Count(), 1);
  EXPECT_EQ(description->text(), "typed before the loss");
  // Selecting a node of a dead connection is no crash either.
  Trigger("Action_Refresh");
  // The search dialog says why its search failed and stays open.
  Modals().ThenClick("OK");
  QTest::mouseClick(search->ui().BitBtn_Search, Qt::LeftButton);
  ASSERT_FALSE(search.isNull());
  EXPECT_TRUE(search->isVisible());
  EXPECT_EQ(Modals().Seen().size(), 2u);
  EXPECT_TRUE(SearchResults(*search).empty());

  ASSERT_EQ(Controller("resume"), 0);
  Trigger("Action_LdapConnect");
  EXPECT_TRUE(Window().Connected()) << SeenText();
  EXPECT_FALSE(Window().ConnectionLost());
  EXPECT_NE(Tree().RootNode(), nullptr);
  // The kept windows reach the controller again: the search finds the
  // contact, and the property window applies its edit.
  QTest::mouseClick(search->ui().BitBtn_Search, Qt::LeftButton);
  EXPECT_EQ(SearchResults(*search).count(contact), 1u);
  search->close();
  window->findChild<QAction*>("Action_Apply")->trigger();
  EXPECT_EQ(Value(contact, "description"), "typed before the loss");
}

// Kept property windows ----------------------------------------------------

// The configuration picker confirmed with the administrator's password.
void AnswerPicker(ModalAnswerer& modals, const std::string& password) {
  modals.Then([password](QWidget& modal) {
    auto* picker = qobject_cast<TFormConnectConfigs*>(&modal);
    ASSERT_NE(picker, nullptr);
    QTest::keyClicks(picker->ui().Edit_Password, QString::fromStdString(password));
    picker->ui().BitBtn_OK->click();
  });
}

// A window kept with its edit after the controller was lost outlives a
// connect that fails while the controller is still down and the picker that
// failure opens, confirmed; the connection made once the controller is back
// is the one its Apply goes to.
TEST_F(TasksDcTest, AKeptPropertyWindowOutlivesAFailedConnectAndAppliesToTheNextConnection) {
  const std::string contact = Add("contact", "Kept", ouDN);
  ASSERT_TRUE(SelectNode(ouDN));
  QPointer<TVisProperties> window = OpenProperties(contact);
  ASSERT_FALSE(window.isNull());
  QLineEdit* description = DescriptionEdit(*window);
  ASSERT_NE(description, nullptr);
  QTest::keyClicks(description, "typed before the loss");

  const HaltedController halted;
  Modals().ThenClick("OK");
  Trigger("Action_Refresh");
  ASSERT_TRUE(Window().ConnectionLost()) << SeenText();

  Modals().ThenClick("OK");
  AnswerPicker(Modals(), dc.password);
  Trigger("Action_LdapConnect");
  ASSERT_EQ(Modals().Seen().size(), 3u) << SeenText();
  EXPECT_EQ(Modals().Seen()[1].title, "Connect or bind error");
  EXPECT_EQ(Modals().Seen()[2].className, "TFormConnectConfigs");
  EXPECT_FALSE(Window().Connected());
  ASSERT_FALSE(window.isNull());
  EXPECT_EQ(Window().PropertiesList().Count(), 1);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(description->text(), "typed before the loss");
  EXPECT_FALSE(window->Diff().IsEmpty());

  ASSERT_EQ(Controller("resume"), 0);
  Trigger("Action_LdapConnect");
  ASSERT_TRUE(Window().Connected()) << SeenText();
  EXPECT_EQ(&window->Ldap(), Window().Ldap());
  window->findChild<QAction*>("Action_Apply")->trigger();
  EXPECT_EQ(Value(contact, "description"), "typed before the loss");
  EXPECT_TRUE(window->Diff().IsEmpty());
  EXPECT_EQ(Modals().Seen().size(), 3u) << SeenText();
}

// Connection Options confirmed while connected closes that connection's
// property windows: one without changes closes unasked; one holding an edit
// asks as its own close does, and No keeps it with the edit, which is not
// written before a new connection stands and then goes to it. Yes drops the
// edit; quitting asks the same, and No keeps the console open.
TEST_F(TasksDcTest, ClosingTheConnectionAsksBeforeAWindowWithEditsGoes) {
  const std::string edited = Add("contact", "Edited", ouDN);
  const std::string unchanged = Add("contact", "Unchanged", ouDN);
  ASSERT_TRUE(SelectNode(ouDN));
  QPointer<TVisProperties> plain = OpenProperties(unchanged);
  QPointer<TVisProperties> window = OpenProperties(edited);
  ASSERT_FALSE(plain.isNull() || window.isNull());
  QLineEdit* description = DescriptionEdit(*window);
  ASSERT_NE(description, nullptr);
  QTest::keyClicks(description, "kept through the options");

  const std::string question = "There are unsaved changes.\r\nAre you sure you want to quit?";
  AnswerPicker(Modals(), dc.password);
  Modals().ThenClick("No");
  Trigger("Action_LdapOptions");
  ASSERT_EQ(Modals().Seen().size(), 2u) << SeenText();
  EXPECT_EQ(Modals().Seen()[1].title, "Warning");
  EXPECT_EQ(Modals().Seen()[1].text.toStdString(), question);
  EXPECT_FALSE(Window().Connected());
  EXPECT_TRUE(plain.isNull());
  ASSERT_FALSE(window.isNull());
  EXPECT_EQ(Window().PropertiesList().Count(), 1);
  EXPECT_EQ(description->text(), "kept through the options");

  // Without a connection the edit is refused, and stays pending.
  Modals().ThenClick("OK");
  window->findChild<QAction*>("Action_Apply")->trigger();
  ASSERT_EQ(Modals().Seen().size(), 3u) << SeenText();
  EXPECT_EQ(Modals().Seen()[2].title, "LDAP Error");
  EXPECT_FALSE(window->Diff().IsEmpty());
  EXPECT_EQ(Value(edited, "description"), "");

  Trigger("Action_LdapConnect");
  ASSERT_TRUE(Window().Connected()) << SeenText();
  EXPECT_EQ(&window->Ldap(), Window().Ldap());
  window->findChild<QAction*>("Action_Apply")->trigger();
  EXPECT_EQ(Value(edited, "description"), "kept through the options");
  EXPECT_TRUE(window->Diff().IsEmpty());

  // Quitting with an edit asks too: No keeps the console and the window.
  description->clear();
  QTest::keyClicks(description, "dropped");
  Modals().ThenClick("No");
  Trigger("Action_Quit");
  ASSERT_EQ(Modals().Seen().size(), 4u) << SeenText();
  EXPECT_EQ(Modals().Seen()[3].text.toStdString(), question);
  EXPECT_TRUE(Window().isVisible());
  ASSERT_FALSE(window.isNull());

  // Yes lets the window and its edit go; nothing is written.
  AnswerPicker(Modals(), dc.password);
  Modals().ThenClick("Yes");
  Trigger("Action_LdapOptions");
  ASSERT_EQ(Modals().Seen().size(), 6u) << SeenText();
  EXPECT_EQ(Modals().Seen()[5].text.toStdString(), question);
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(Window().PropertiesList().Count(), 0);
  EXPECT_EQ(Value(edited, "description"), "kept through the options");
  EXPECT_TRUE(Modals().AllAnswered());
}

TEST_F(TasksDcTest, AControllerLostInTheMiddleOfAListingEndsItAndTheConsoleConnectsAgain) {
  const std::string paged = Add("organizationalUnit", "Paged", ouDN);
  std::vector<std::string> contacts;
  for (int i = 0; i < 25; ++i) contacts.push_back(Add("contact", "Paged " + std::to_string(i), paged));
  Window().Options().SetSearchPageSize(10);
  Window().Options().SetSearchPageNumber(0);
  ASSERT_TRUE(SelectNode(paged));
  // The first page is shown; the others are still to be read.
  ASSERT_TRUE(Window().Listing().Active());
  ASSERT_EQ(GridDNs().size(), 10u);

  const HaltedController halted;
  Modals().ThenClick("OK");
  WaitForListing();
  EXPECT_FALSE(Window().Listing().Active());
  ASSERT_EQ(Modals().Seen().size(), 1u);
  EXPECT_EQ(Modals().Seen()[0].title, "LDAP Error");
  EXPECT_FALSE(Modals().Seen()[0].text.isEmpty());
  EXPECT_TRUE(Window().ConnectionLost());
  EXPECT_FALSE(Window().Connected());
  // No half listing is left behind as if it were the container's content
  // (the window empties its tree and grid once the failed step returned).
  EXPECT_TRUE(QTest::qWaitFor([this] { return GridDNs().empty(); }, 60000));

  ASSERT_EQ(Controller("resume"), 0);
  Trigger("Action_LdapConnect");
  ASSERT_TRUE(Window().Connected());
  ASSERT_TRUE(SelectNode(paged));
  ASSERT_TRUE(WaitForListing());
  const std::vector<std::string> listed = GridDNs();
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
            std::set<std::string>(contacts.begin(), contacts.end()));
  EXPECT_EQ(listed.size(), contacts.size());
  EXPECT_EQ(Modals().Seen().size(), 1u);
}

// A connection lost for good in the middle of a task ------------------------------

// The window reaches the controller's TLS port through a loopback relay that
// a test takes away (nothing listens then, so reconnecting fails too) and
// brings back on the same port.
class LostTasksDcTest : public TasksDcTest {
 protected:
  TestConfig Config() override {
    Restore();
    TestConfig config;
    config.relayPort = port_;
    return config;
  }

  void Restore() {
    relay_ = std::make_unique<TcpRelay>(dc.host, std::to_string(dc.tlsPort), std::nullopt, "127.0.0.1",
                                        port_.empty() ? 0 : std::stoi(port_));
    port_ = relay_->Port();
  }

  void Drop() { relay_.reset(); }

  // The connection is lost for good right after the window's client has
  // done the `count`-th operation of a kind ("Delete", "ModifyDN").
  void DropAfter(const std::string& operation, int count) {
    Window().Ldap()->Log = [this, done = operation + "(", count, seen = 0](TLdapLogLevel,
                                                                           std::string_view text) mutable {
      if (text.starts_with(done) && text.find(")=true ") != std::string_view::npos && ++seen == count) Drop();
    };
  }

  void ConnectAgain() {
    Restore();
    Trigger("Action_LdapConnect");
    ASSERT_TRUE(Window().Connected());
    ASSERT_FALSE(Window().ConnectionLost());
  }

  std::unique_ptr<TcpRelay> relay_;
  std::string port_;
};

// Three rows, and the connection lost after the task changed the first: one
// box names the two it did not change and why, the directory has the first
// changed only, the grid shows no stale rows; connected again, the task on
// the two others changes them and leaves the first as it is.
TEST_F(LostTasksDcTest, ATaskOnSeveralRowsLostMidwayNamesTheRowsItDidNotChange) {
  const std::string target = Add("organizationalUnit", "Target", ouDN);
  struct Case {
    const char* name;
    const char* operation;         // what the client logs after each step
    std::function<void()> answer;  // the task's first question or dialog
    std::function<void()> act;
    std::function<bool(const std::string& dn)> done;
  };
  // The contacts' names hold no comma.
  const auto moved = [&](const std::string& dn) {
    return Exists(dn.substr(0, dn.find(',')) + "," + target) && !Exists(dn);
  };
  const auto pickTarget = [&] {
    Modals().Then([&](QWidget& modal) {
      if (TVisChangeDN* picker = ChooseInPicker(modal, target)) picker->accept();
    });
  };
  const auto yes = [&] { Modals().ThenClick("Yes"); };
  const Case cases[] = {
      {"delete", "Delete", yes, [&] { Trigger("Action_Delete"); },
       [&](const std::string& dn) { return !Exists(dn); }},
      {"move task", "ModifyDN", pickTarget, [&] { Trigger("Action_TaskMove"); }, moved},
      {"drag onto the tree", "ModifyDN", yes,  // the move warning
       [&] {
         Tree().Find(ouDN)->setExpanded(true);
         EXPECT_TRUE(DragTo(Tree().viewport(), TreePoint(target), true));
       },
       moved},
  };
  for (const Case& task : cases) {
    SCOPED_TRACE(task.name);
    const std::string name(task.name);
    const std::string a = Add("contact", name + " a", ouDN);
    const std::string b = Add("contact", name + " b", ouDN);
    const std::string c = Add("contact", name + " c", ouDN);
    const auto select = [&](const std::vector<std::string>& rows) {
      ASSERT_TRUE(SelectNode(ouDN));
      Trigger("Action_Refresh");
      Grid().SetSortColumn(0);  // by name: the task takes a, b, c in this order
      Grid().clearSelection();
      ClickRow(rows.front());
      for (std::size_t i = 1; i < rows.size(); ++i) ClickRow(rows[i], Qt::ControlModifier);
    };
    select({a, b, c});
    DropAfter(task.operation, 1);
    const std::size_t boxes = Modals().Seen().size();
    task.answer();
    // The box, as the user sees it, saved beside the other shots.
    Modals().Then([this, name](QWidget& modal) {
      Shot(modal, QString::fromStdString("lost-midway-" + name).replace(' ', '-'));
      qobject_cast<QMessageBox*>(&modal)->button(QMessageBox::Ok)->click();
    });
    task.act();
    ASSERT_EQ(Modals().Seen().size(), boxes + 2) << SeenText();
    const SeenModal& box = Modals().Seen().back();
    EXPECT_TRUE(SaysConnectionLost(box));
    EXPECT_FALSE(box.text.contains(QString::fromStdString(a))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QString::fromStdString(b)) && box.text.contains(QString::fromStdString(c)))
        << box.text.toStdString();
    EXPECT_TRUE(task.done(a));
    EXPECT_FALSE(task.done(b) || task.done(c));
    EXPECT_TRUE(Exists(b) && Exists(c));
    EXPECT_TRUE(Window().ConnectionLost());
    EXPECT_TRUE(QTest::qWaitFor([this] { return GridDNs().empty(); }, 60000));

    ConnectAgain();
    select({b, c});
    task.answer();
    task.act();
    EXPECT_TRUE(task.done(a) && task.done(b) && task.done(c));
    EXPECT_EQ(Modals().Seen().size(), boxes + 3) << SeenText();
    EXPECT_TRUE(Modals().AllAnswered());
  }
}

// One account added to three groups, and the connection lost after the
// first: the box names the two groups it did not reach; connected again,
// adding it to those two leaves it a member of all three, once.
TEST_F(LostTasksDcTest, AddingToSeveralGroupsLostMidwayNamesTheGroupsNotReached) {
  const std::string user = Add("user", "Member", ouDN);
  std::vector<std::string> groups;
  for (const char* name : {"1", "2", "3"}) groups.push_back(Add("group", "Team " + tag_ + " " + name, ouDN));
  const auto pick = [&](const std::vector<std::string>& chosen) {
    Modals().Then([chosen](QWidget& modal) {
      if (TVisOmniselect* picker = SelectInObjectPicker(modal, chosen)) picker->ui().Button_OK->click();
    });
  };
  const auto members = [&](const std::string& group) {
    const TLdapAttribute* found = Admin().SearchObject(group, "", "member");
    return found ? found->Count() : 0;
  };
  ASSERT_TRUE(SelectNode(ouDN));
  ClickRow(user);
  DropAfter("Modify", 1);
  pick(groups);
  Modals().ThenClick("OK");
  Trigger("Action_TaskAddToAGroup");
  ASSERT_EQ(Modals().Seen().size(), 2u) << SeenText();
  const SeenModal& box = Modals().Seen()[1];
  EXPECT_TRUE(SaysConnectionLost(box));
  // The picker gives the groups in its own order: one was reached, and the
  // box names the two others.
  std::vector<std::string> notReached;
  for (const std::string& group : groups) {
    const bool named = box.text.contains(QString::fromStdString(group));
    EXPECT_EQ(members(group), named ? 0 : 1) << group << ": " << box.text.toStdString();
    if (named) notReached.push_back(group);
  }
  ASSERT_EQ(notReached.size(), 2u) << box.text.toStdString();

  ConnectAgain();
  ASSERT_TRUE(SelectNode(ouDN));
  ClickRow(user);
  pick(notReached);
  Trigger("Action_TaskAddToAGroup");
  EXPECT_EQ(Modals().Seen().size(), 3u) << SeenText();
  for (const std::string& group : groups) {
    EXPECT_EQ(members(group), 1) << group;
    EXPECT_EQ(Value(group, "member"), user) << group;
  }
  EXPECT_TRUE(Modals().AllAnswered());
}

// A container deleted from the tree with the controller gone: the listing
// of its parent meets the loss first; the console says so and stays up, the
// container stays, and connected again the delete takes it.
TEST_F(LostTasksDcTest, ADeleteFromTheTreeWithTheControllerGoneSaysSoAndTheRetryDeletes) {
  const std::string box = Add("organizationalUnit", "Box", ouDN);
  Add("contact", "inside", box);
  const auto deleteFromTree = [&] {
    ASSERT_TRUE(SelectNode(box));
    DeleteSelectedNode();
  };
  ASSERT_TRUE(SelectNode(box));
  Drop();
  DeleteSelectedNode({"Yes", "OK"});
  ASSERT_EQ(Modals().Seen().size(), 2u) << SeenText();
  EXPECT_TRUE(SaysConnectionLost(Modals().Seen()[1]));
  EXPECT_TRUE(Exists(box));
  EXPECT_TRUE(Window().ConnectionLost());

  ConnectAgain();
  deleteFromTree();
  EXPECT_FALSE(Exists(box));
  ASSERT_NE(Tree().Selected(), nullptr);
  EXPECT_EQ(Tree().Selected()->DistinguishedName(), ouDN);
  EXPECT_EQ(Modals().Seen().size(), 3u) << SeenText();
  EXPECT_TRUE(Modals().AllAnswered());
}

// A task's question or dialog open while the grid still lists a container,
// and the next page finds the controller gone: the console says so once and
// the task, answered afterwards, changes nothing; connected again, the same
// task changes the object.
TEST_F(LostTasksDcTest, AConnectionLostWhileATasksDialogIsOpenChangesNothing) {
  const std::string paged = Add("organizationalUnit", "Paged", ouDN);
  const std::string target = Add("organizationalUnit", "Target", ouDN);
  const std::string group = Add("group", "Team " + tag_, ouDN);
  // More than a page after the delete and the move took one each.
  for (int i = 0; i < 13; ++i) Add("user", "User " + std::to_string(i), paged);
  Window().Options().SetSearchPageSize(10);
  Window().Options().SetSearchPageNumber(0);
  // The next page comes due while the dialog is open: the test holds the
  // listing's signal back until the controller is gone.
  auto& listing = const_cast<TObjectListing&>(Window().Listing());
  const auto loseTheController = [&] {
    Drop();
    listing.blockSignals(false);
    emit listing.PageDue();
  };
  // The answer comes once the answerer has returned: a box opened from
  // inside an answer would get none.
  const auto answer = [&](std::function<void(QWidget & modal)> act) {
    Modals().Then([act](QWidget& modal) { QTimer::singleShot(0, &modal, [act, &modal] { act(modal); }); });
  };
  const auto pickTarget = [&](bool lose) {
    answer([&, lose](QWidget& modal) {
      TVisChangeDN* picker = ChooseInPicker(modal, target);
      if (!picker) return;
      if (lose) loseTheController();
      picker->accept();
    });
  };
  const auto pickGroup = [&](bool lose) {
    answer([&, lose](QWidget& modal) {
      TVisOmniselect* picker = SelectInObjectPicker(modal, {group});
      ASSERT_NE(picker, nullptr);
      if (lose) loseTheController();
      picker->ui().Button_OK->click();
    });
  };
  const auto typePassword = [&](bool lose) {
    answer([&, lose](QWidget& modal) {
      auto* form = qobject_cast<TVisTaskResetPassword*>(&modal);
      ASSERT_NE(form, nullptr);
      form->ui().Edit_NewPassword->setText("Lost-Pass-4321");
      form->ui().Edit_ConfirmPassword->setText("Lost-Pass-4321");
      form->ui().CheckBox_Change->setChecked(false);
      if (lose) loseTheController();
      form->accept();
    });
  };
  const auto confirm = [&](bool lose) {
    answer([&, lose](QWidget& modal) {
      if (lose) loseTheController();
      auto* box = qobject_cast<QMessageBox*>(&modal);
      ASSERT_NE(box, nullptr);
      box->button(QMessageBox::Yes)->click();
    });
  };
  struct Case {
    const char* action;
    std::function<void(bool lose)> answer;
    std::function<bool(const std::string& dn)> changed;
  };
  const Case cases[] = {
      {"Action_Delete", confirm, [&](const std::string& dn) { return !Exists(dn); }},
      {"Action_TaskMove", pickTarget,
       [&](const std::string& dn) { return Exists(dn.substr(0, dn.find(',')) + "," + target); }},
      {"Action_TaskAddToAGroup", pickGroup,
       [&](const std::string& dn) { return Value(group, "member") == dn; }},
      {"Action_TaskResetPassword", typePassword,
       [&](const std::string& dn) { return Value(dn, "pwdLastSet") != "0"; }},
  };
  for (const Case& task : cases) {
    SCOPED_TRACE(task.action);
    listing.blockSignals(true);
    ASSERT_TRUE(SelectNode(paged));
    Trigger("Action_Refresh");
    ASSERT_TRUE(listing.Active());
    const std::string dn = GridDNs().front();
    ClickRow(dn);
    const std::size_t boxes = Modals().Seen().size();
    task.answer(true);
    Modals().ThenClick("OK");
    Trigger(task.action);
    listing.blockSignals(false);
    ASSERT_EQ(Modals().Seen().size(), boxes + 2) << SeenText();
    EXPECT_TRUE(SaysConnectionLost(Modals().Seen().back()));
    EXPECT_TRUE(Window().ConnectionLost());
    EXPECT_TRUE(Exists(dn));
    EXPECT_FALSE(task.changed(dn));

    ConnectAgain();
    ASSERT_TRUE(SelectNode(paged));
    ASSERT_TRUE(WaitForListing());
    ClickRow(dn);
    task.answer(false);
    Trigger(task.action);
    EXPECT_TRUE(task.changed(dn));
    EXPECT_EQ(Modals().Seen().size(), boxes + 3) << SeenText();
    EXPECT_TRUE(Modals().AllAnswered());
  }
}

// The connection lost by the window (a listing's next page) while the
// new-object wizard is open: the wizard keeps its own client, and the
// object it creates once the controller answers again is made; the window,
// left disconnected, does not go on to list and focus it with the client it
// no longer has.
TEST_F(LostTasksDcTest, AnObjectCreatedAfterTheWindowLostItsConnectionLeavesTheWindowDisconnected) {
  const std::string paged = Add("organizationalUnit", "Paged", ouDN);
  for (int i = 0; i < 13; ++i) Add("contact", "Contact " + std::to_string(i), paged);
  Window().Options().SetSearchPageSize(10);
  Window().Options().SetSearchPageNumber(0);
  auto& listing = const_cast<TObjectListing&>(Window().Listing());
  listing.blockSignals(true);  // the next page waits for the test
  ASSERT_TRUE(SelectNode(paged));
  Trigger("Action_Refresh");
  ASSERT_TRUE(listing.Active());
  Tree().setFocus();
  // The answer comes once the answerer has returned: a box opened from
  // inside an answer would get none.
  Modals().Then([&](QWidget& modal) {
    QTimer::singleShot(0, &modal, [&, wizard = qobject_cast<TVisNewObject*>(&modal)] {
      ASSERT_NE(wizard, nullptr);
      Drop();
      listing.blockSignals(false);
      emit listing.PageDue();
      EXPECT_TRUE(Window().ConnectionLost());
      Restore();
      wizard->findChild<QLineEdit*>("Edit_FullName")->setText("Made meanwhile");
      wizard->ui().Btn_Next->click();
      EXPECT_FALSE(wizard->isVisible());
      if (wizard->isVisible()) wizard->reject();
    });
  });
  Modals().ThenClick("OK");  // the window's connection lost
  Trigger("Action_NewContact");
  EXPECT_TRUE(Exists("CN=Made meanwhile," + paged));
  EXPECT_TRUE(Window().ConnectionLost());
  EXPECT_FALSE(Window().Connected());
  EXPECT_TRUE(Modals().AllAnswered());
}

// A task whose change the controller made but whose answer the relay cut:
// the box says the change may or may not have been made, the grid shows
// what the directory holds, and the next click reconnects by itself.
TEST_F(LostTasksDcTest, ATaskWhoseAnswerIsLostSaysTheChangeMayHaveBeenMade) {
  const std::string target = Add("organizationalUnit", "Target", ouDN);
  const std::string group = Add("group", "Team " + tag_, ouDN);
  // The relay cuts before the answer to the `request`-th request from the
  // moment the modal is answered (or the task starts).
  const auto cutAt = [this](int request) { relay_->CutBeforeAnswerTo(request); };
  const auto clickYes = [&] {
    Modals().Then([&](QWidget& modal) {
      cutAt(1);
      qobject_cast<QMessageBox*>(&modal)->button(QMessageBox::Yes)->click();
    });
  };
  const auto pickTarget = [&] {
    Modals().Then([&](QWidget& modal) {
      if (TVisChangeDN* picker = ChooseInPicker(modal, target)) {
        cutAt(1);
        picker->accept();
      }
    });
  };
  const auto pickGroup = [&] {
    Modals().Then([&](QWidget& modal) {
      if (TVisOmniselect* picker = SelectInObjectPicker(modal, {group})) {
        cutAt(2);  // the group is read first
        picker->ui().Button_OK->click();
      }
    });
  };
  const auto typePassword = [&] {
    Modals().Then([&](QWidget& modal) {
      auto* form = qobject_cast<TVisTaskResetPassword*>(&modal);
      ASSERT_NE(form, nullptr);
      form->ui().Edit_NewPassword->setText("Lost-Answer-4321");
      form->ui().Edit_ConfirmPassword->setText("Lost-Answer-4321");
      form->ui().CheckBox_Change->setChecked(false);
      cutAt(1);
      form->accept();
    });
  };
  const auto renamedDN = [&](const std::string& dn) {
    return "CN=Renamed " + dn.substr(3, dn.find(',') - 3) + "," + ouDN;
  };
  const auto movedDN = [&](const std::string& dn) { return dn.substr(0, dn.find(',')) + "," + target; };
  const auto trigger = [&](const char* action) {
    return [this, action](const std::string&) { Trigger(action); };
  };
  const auto none = [](const std::string&) { return std::string(); };
  const auto same = [](const std::string& dn) { return dn; };
  struct Case {
    const char* name;
    std::function<void()> answer;  // the modals the task opens, answered in turn
    std::function<void(const std::string& dn)> act;
    std::function<bool(const std::string& dn)> made;
    std::function<std::string(const std::string& dn)> row;  // the row the grid then lists, empty: none
  };
  const Case cases[] = {
      {"delete", clickYes, trigger("Action_Delete"), [&](const std::string& dn) { return !Exists(dn); },
       none},
      {"move", pickTarget, trigger("Action_TaskMove"),
       [&](const std::string& dn) { return Exists(movedDN(dn)) && !Exists(dn); }, none},
      {"rename", [] {},
       [&](const std::string& dn) {
         cutAt(1);
         EditName(dn, QString::fromStdString(renamedDN(dn).substr(3, renamedDN(dn).find(',') - 3)));
       },
       [&](const std::string& dn) { return Exists(renamedDN(dn)) && !Exists(dn); }, renamedDN},
      {"add to a group", pickGroup, trigger("Action_TaskAddToAGroup"),
       [&](const std::string& dn) { return Value(group, "member") == dn; }, same},
      {"disable", [&] { cutAt(2); }, trigger("Action_TaskDisableAccount"),  // the account is read first
       [&](const std::string& dn) { return Value(dn, "userAccountControl") == "514"; }, same},
      {"reset password", typePassword, trigger("Action_TaskResetPassword"),
       [&](const std::string& dn) { return ConnectAs(dc, dn, "Lost-Answer-4321") != nullptr; }, same},
  };
  for (const Case& task : cases) {
    SCOPED_TRACE(task.name);
    const std::string dn = Add("user", std::string("Lost ") + task.name, ouDN);
    ASSERT_TRUE(Admin().Modify(
        dn, {TLdapClient::Modifier(lmoReplace, "unicodePwd", LdapUnicodePwd(SpiUtf8("First-Pass-1234")))}));
    ASSERT_TRUE(Admin().Modify(dn, lmoReplace, atUserAccountControl, "512"));
    ASSERT_TRUE(SelectNode(ouDN));
    Trigger("Action_Refresh");
    ASSERT_TRUE(WaitForListing());
    ClickRow(dn);
    const std::size_t boxes = Modals().Seen().size();
    task.answer();
    // The box, as the user sees it, saved beside the other shots.
    Modals().Then([this, &task](QWidget& modal) {
      Shot(modal, QString("answer-lost-") + QString(task.name).replace(' ', '-'));
      qobject_cast<QMessageBox*>(&modal)->button(QMessageBox::Ok)->click();
    });
    task.act(dn);
    ASSERT_GE(Modals().Seen().size(), boxes + 1) << SeenText();
    const SeenModal& box = Modals().Seen().back();
    EXPECT_EQ(box.title, "LDAP Error");
    EXPECT_TRUE(
        box.text.contains("was lost before the directory answered: the change may or may not have been made"))
        << box.text.toStdString();
    EXPECT_TRUE(task.made(dn));
    // What the grid shows was read again, on a connection opened again.
    EXPECT_TRUE(Window().Connected());
    EXPECT_FALSE(Window().ConnectionLost());
    const std::string row = task.row(dn);
    EXPECT_TRUE(QTest::qWaitFor([&] { return (NodeOf(dn) != nullptr) == (row == dn); }, 60000)) << SeenText();
    if (!row.empty()) {
      EXPECT_NE(NodeOf(row), nullptr) << row;
    }
    EXPECT_TRUE(Modals().AllAnswered());
  }
}

// A container deleted with its children, its answer cut after the second
// child went: the box names the first child as deleted before the delete
// stopped, and the retry deletes what is left.
TEST_F(LostTasksDcTest, ASubTreeDeleteLostPartwayNamesTheChildrenItDeleted) {
  const std::string box = Add("organizationalUnit", "Box", ouDN);
  const std::string first = Add("contact", "a", box), second = Add("contact", "b", box);
  const std::string third = Add("contact", "c", box);
  ASSERT_TRUE(SelectNode(ouDN));
  Trigger("Action_Refresh");
  ASSERT_TRUE(WaitForListing());
  ClickRow(box);
  Modals().Then([&](QWidget& modal) {
    // The refused delete of the container, the listing of its children,
    // the first child, then the second.
    relay_->CutBeforeAnswerTo(4);
    qobject_cast<QMessageBox*>(&modal)->button(QMessageBox::Yes)->click();
  });
  Modals().ThenClick("OK");
  Trigger("Action_Delete");
  ASSERT_EQ(Modals().Seen().size(), 2u) << SeenText();
  const QString text = Modals().Seen()[1].text;
  EXPECT_TRUE(text.contains("the change may or may not have been made")) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromStdString("Deleted before it stopped (1): " + first)))
      << text.toStdString();
  EXPECT_FALSE(Exists(first) || Exists(second));
  EXPECT_TRUE(Exists(third) && Exists(box));

  ClickRow(box);
  Modals().ThenClick("Yes");
  Trigger("Action_Delete");
  EXPECT_FALSE(Exists(box));
  EXPECT_EQ(Modals().Seen().size(), 3u) << SeenText();
  EXPECT_TRUE(Modals().AllAnswered());
}

}  // namespace
}  // namespace quarn::test
