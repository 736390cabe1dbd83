/*
 * Lets a button edit the further values of one attribute with no code of its own: the attribute is
 * read from the button's object name, its current values go through a modal list editor, and an
 * accepted list that differs is recorded in the window.
 */
#include "app/properties/tabs/other_values.h"

#include <QPushButton>
#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "app/properties/editors/uvislistother.h"
#include "app/properties/uvisproperties.h"
#include "directory/console/console_ui.h"
#include "directory/console/messages.h"

using namespace quarn;

namespace {

// "BitBtn_", a three-letter tab code and "_".
constexpr std::size_t kButtonPrefixSize = 11;

int MaxLength(std::string_view attribute) {
  if (attribute == "url") return 0;
  if (attribute == "keywords") return 256;
  return 64;
}

// Takes copies because both lists are sorted. Duplicates count: a, a, b differs from a, b.
bool SameValues(std::vector<std::string> left, std::vector<std::string> right) {
  std::sort(left.begin(), left.end());
  std::sort(right.begin(), right.end());
  return left == right;
}

}  // namespace

void BindOtherButton(TVisProperties& window, QPushButton& button) {
  QObject::connect(&button, &QPushButton::clicked, &window, [&window, &button] {
    try {
      // An exception must not leave the slot into Qt's event loop, so it ends in a box.
      BitBtn_other_Click(window, button);
    } catch (const std::exception& error) {
      ShowErrorBox(Msg(rsTitleWarning), error.what());
    }
  });
}

void BitBtn_other_Click(TVisProperties& window, const QPushButton& sender) {
  const std::string component = sender.objectName().toStdString();
  // BitBtn_tel_otherMobile leaves otherMobile after its first 11 characters; a name no longer than
  // that has no attribute part, and the click does nothing.
  if (component.size() <= kButtonPrefixSize) return;
  std::string name = component.substr(kButtonPrefixSize);
  // A loaded attribute keeps the directory's spelling of its name.
  if (const TLdapAttribute* loaded = window.Attributes().Find(name)) name = loaded->AttributeName();
  const std::vector<std::string> current = window.CurrentAttribute(name).GetAllReadable();
  // The editor works on this copy, and `current` stays for the comparison.
  std::vector<std::string> values = current;
  TVisListOther editor(&window, name, values, MaxLength(name));
  if (editor.exec() != QDialog::Accepted || SameValues(values, current)) return;
  TLdapAttribute attribute(name);
  for (const std::string& value : values) attribute.Add(value);
  window.CommitList(name, &attribute);
}
