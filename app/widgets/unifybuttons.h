#pragma once

#include <initializer_list>
#include <span>

class QWidget;

// Gives controls one common width, as their minimum width and their width.
// With width -1 the common width is the widest control's: its natural
// width, or the width it already has when that is larger (0 without
// controls).
void UnifyButtonsWidth(std::span<QWidget* const> controls, int width = -1);
void UnifyButtonsWidth(std::initializer_list<QWidget*> controls, int width = -1);
