#include "tests/support/clipped_texts.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>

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
  if (label.text().isEmpty() || !label.pixmap().isNull()) return;
  if (label.wordWrap()) {
    const int needs = label.heightForWidth(label.width());
    if (label.height() < needs)
      clipped.push_back(Line(label, label.text(), Sizes(label.size(), {label.width(), needs})));
  } else if (label.width() < label.sizeHint().width() || label.height() < label.fontMetrics().height()) {
    clipped.push_back(Line(label, label.text(), Sizes(label.size(), label.sizeHint())));
  }
}

// A push button's size hint has a least width that the text may not need.
QSize ButtonNeeds(const QAbstractButton& button) {
  if (!qobject_cast<const QPushButton*>(&button)) return button.sizeHint();
  const QStyle& style = *button.style();
  int width =
      button.fontMetrics().horizontalAdvance(QString(button.text()).remove('&')) +
      2 * (style.pixelMetric(QStyle::PM_ButtonMargin) + style.pixelMetric(QStyle::PM_DefaultFrameWidth));
  if (!button.icon().isNull()) width += button.iconSize().width() + 4;
  return {width, button.sizeHint().height()};
}

void CheckButton(const QAbstractButton& button, std::vector<std::string>& clipped) {
  if (button.text().isEmpty()) return;
  const QSize needs = ButtonNeeds(button);
  if (button.width() < needs.width() || button.height() < button.fontMetrics().height())
    clipped.push_back(Line(button, button.text(), Sizes(button.size(), needs)));
}

void CheckGroupBox(const QGroupBox& box, std::vector<std::string>& clipped) {
  if (box.title().isEmpty()) return;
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
