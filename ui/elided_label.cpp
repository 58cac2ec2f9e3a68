/*
 * Keeps the full text apart from the shown one and shows it shortened in the middle, refitted on
 * each text change and each resize.
 */
#include "ui/elided_label.h"

#include "ui/controls.h"

#include <QFontMetrics>

namespace vpk::ui {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    MakePlainText(this);
}

void ElidedLabel::SetFullText(const QString& text) {
    full_ = text;
    Refit();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Refit();
}

void ElidedLabel::Refit() {
    // Room below zero is clamped to zero.
    const int room = contentsRect().width() - 2 * margin() - 2;
    setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, std::max(room, 0)));
}

}  // namespace vpk::ui
