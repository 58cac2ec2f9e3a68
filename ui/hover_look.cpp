/*
 * An event filter owned by the button switches it between a flat look and a lowered, pressed look
 * as the pointer enters and leaves.
 */
#include "ui/hover_look.h"

#include <QEvent>
#include <QPushButton>

namespace vpk::ui {
namespace {

class HoverLook : public QObject {
  public:
    explicit HoverLook(QPushButton* button) : QObject(button), button_(button) {
        button_->setFlat(true);
        button_->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // A disabled button stays flat when the pointer enters.
        if (event->type() == QEvent::Enter && button_->isEnabled()) {
            button_->setFlat(false);
            button_->setDown(true);
        } else if (event->type() == QEvent::Leave || event->type() == QEvent::EnabledChange) {
            // A button disabled under the pointer (a run starting) must not stay drawn pressed.
            button_->setDown(false);
            button_->setFlat(true);
        }
        // The event is never consumed, so the button handles it as usual.
        return false;
    }

  private:
    QPushButton* button_;
};

}  // namespace

void LowerWhileHovered(QPushButton* button) {
    new HoverLook(button);
}

}  // namespace vpk::ui
