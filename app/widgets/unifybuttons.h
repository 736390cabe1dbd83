#pragma once

#include <QPushButton>
#include <algorithm>
#include <initializer_list>

// Gives a row of buttons one common width: the widest one's natural width.
inline void UnifyButtonsWidth(std::initializer_list<QPushButton*> buttons) {
  int width = 0;
  for (QPushButton* button : buttons) width = std::max(width, button->sizeHint().width());
  for (QPushButton* button : buttons) button->setMinimumWidth(width);
}
