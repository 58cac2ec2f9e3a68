#pragma once
// The main window's button look: drawn flat, lowered while the pointer is over the button, flat again
// when it leaves. Only the drawing changes: a click still needs a press and a release on the button.
class QPushButton;

namespace vpk::ui {

void LowerWhileHovered(QPushButton* button);

}  // namespace vpk::ui
