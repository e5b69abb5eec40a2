#pragma once
// Windows sized so that at their default size no label, tab, button or list entry is cut:
// tab rows without scroll arrows or elision, lists and drop-downs as wide as their longest
// entry, then the window grown to its layout's wish. Call it once the window's controls
// hold their texts, and again when tabs or entries change.

class QWidget;

namespace velloran::ui {

void FitToText(QWidget* window);

} // namespace velloran::ui
