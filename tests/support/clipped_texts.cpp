/*
 * Walks a window's descendant widgets and measures each visible label, group box, tab bar and
 * button against the room its text needs. The walk picks one check by widget type, and each check
 * appends a line to a shared vector when a text does not fit, so an empty result means nothing was
 * found clipped. Sizes come from the live layout, fonts and style, so the window must be shown and
 * laid out before the call.
 */
#include "tests/support/clipped_texts.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QToolButton>

namespace quarn::test {

namespace {

std::string Line(const QWidget& widget, const QString& text, const QString& how) {
  return (widget.objectName() + " \"" + text + "\": " + how).toStdString();
}

QString Sizes(const QSize& has, const QSize& needs) {
  return QString("%1x%2, needs %3x%4")
      .arg(has.width())
      .arg(has.height())
      .arg(needs.width())
      .arg(needs.height());
}

void CheckLabel(const QLabel& label, std::vector<std::string>& clipped) {
  // A label showing a pixmap has no text to cut off.
  if (label.text().isEmpty() || !label.pixmap().isNull()) return;
  if (label.wordWrap()) {
    // Wrapped text grows downwards, so the height is measured at the label's present width, and
    // that width is reported unchanged as the needed one.
    const int needs = label.heightForWidth(label.width());
    if (label.height() < needs)
      clipped.push_back(Line(label, label.text(), Sizes(label.size(), {label.width(), needs})));
  } else if (label.width() < label.sizeHint().width() || label.height() < label.fontMetrics().height()) {
    clipped.push_back(Line(label, label.text(), Sizes(label.size(), label.sizeHint())));
  }
}

// A push button's size hint has a least width that its text may not need:
// the text must fit the rectangle the style draws it in.
bool Fits(const QPushButton& button) {
  // The style needs a filled-in option to compute the contents rectangle, which excludes the frame
  // and padding it draws around the text.
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  option.icon = button.icon();
  option.iconSize = button.iconSize();
  const QRect contents = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
  // The mnemonic marker is not drawn, so it must not count towards the width. With a text 60 wide
  // and a 16 wide icon, the contents need 60 + 16 + 4 = 80.
  int needs = button.fontMetrics().horizontalAdvance(QString(button.text()).remove('&'));
  if (!button.icon().isNull()) needs += button.iconSize().width() + 4;
  return contents.width() >= needs && button.height() >= button.fontMetrics().height();
}

void CheckButton(const QAbstractButton& button, std::vector<std::string>& clipped) {
  if (button.text().isEmpty()) return;
  // A tool button that shows its image only carries its text as a hint.
  if (const auto* tool = qobject_cast<const QToolButton*>(&button);
      tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
    return;
  if (const auto* push = qobject_cast<const QPushButton*>(&button)) {
    if (!Fits(*push)) clipped.push_back(Line(button, button.text(), Sizes(button.size(), button.sizeHint())));
    return;
  }
  // Check boxes, radio buttons and tool buttons end up here, where the width hint includes the
  // indicator or icon. Height is tested against one line of text only, though the report shows the
  // whole hint.
  const QSize needs = button.sizeHint();
  if (button.width() < needs.width() || button.height() < button.fontMetrics().height())
    clipped.push_back(Line(button, button.text(), Sizes(button.size(), needs)));
}

void CheckGroupBox(const QGroupBox& box, std::vector<std::string>& clipped) {
  if (box.title().isEmpty()) return;
  // The left layout margin is counted on both sides: a title 80 wide with a margin of 9 needs 98.
  // Height is not tested, so the report repeats the present one.
  const int needs = box.fontMetrics().horizontalAdvance(box.title()) +
                    2 * box.style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
  if (box.width() < needs)
    clipped.push_back(Line(box, box.title(), Sizes(box.size(), {needs, box.height()})));
}

// A tab bar whose tabs do not all fit scrolls them: that is not clipping.
void CheckTabBar(const QTabBar& bar, std::vector<std::string>& clipped) {
  for (int i = 0; i < bar.count(); ++i) {
    if (!bar.isTabVisible(i)) continue;
    const int needs = bar.fontMetrics().horizontalAdvance(bar.tabText(i));
    if (bar.tabRect(i).width() < needs)
      clipped.push_back(
          Line(bar, bar.tabText(i), Sizes(bar.tabRect(i).size(), {needs, bar.tabRect(i).height()})));
  }
}

}  // namespace

std::vector<std::string> ClippedTexts(const QWidget& window) {
  std::vector<std::string> clipped;
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    // False as well for a child whose parent is hidden, such as a widget on an unselected page.
    if (!widget->isVisible()) continue;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
      CheckLabel(*label, clipped);
    else if (const auto* box = qobject_cast<const QGroupBox*>(widget))
      CheckGroupBox(*box, clipped);
    else if (const auto* bar = qobject_cast<const QTabBar*>(widget))
      CheckTabBar(*bar, clipped);
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
      CheckButton(*button, clipped);
  }
  return clipped;
}

}  // namespace quarn::test
