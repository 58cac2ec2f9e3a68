/*
 * Builds the controls every window repeats. Make creates a control of the given class, names it,
 * places it and makes it plain text when the class supports that; the caption builders then set
 * the text through WithText. Secret edits mask their input. ButtonWidthFor widens a row of buttons
 * to fit their captions. A dynamic property records whether a label may show rich text, and
 * RichTextAllowed reads that property back.
 */
#include "ui/controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace vpk::ui {

namespace {

constexpr const char* kRichTextProperty = "vpkRichText";

// Returns the widget so each builder stays a single expression.
template <typename W>
W* WithText(W* widget, const QString& text) {
    widget->setText(text);
    return widget;
}

}  // namespace

QLabel* MakeLabel(QWidget* parent, const char* name, QRect geometry, const QString& caption) {
    return WithText(Make<QLabel>(parent, name, geometry), caption);
}

QPushButton* MakeButton(QWidget* parent, const char* name, QRect geometry, const QString& caption) {
    return WithText(Make<QPushButton>(parent, name, geometry), caption);
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, QRect geometry, const QString& caption) {
    return WithText(Make<QCheckBox>(parent, name, geometry), caption);
}

QRadioButton* MakeRadioButton(QWidget* parent, const char* name, QRect geometry, const QString& caption) {
    return WithText(Make<QRadioButton>(parent, name, geometry), caption);
}

QGroupBox* MakeGroupBox(QWidget* parent, const char* name, QRect geometry, const QString& title) {
    auto* box = Make<QGroupBox>(parent, name, geometry);
    box->setTitle(title);
    return box;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect geometry, bool secret) {
    auto* edit = Make<QLineEdit>(parent, name, geometry);
    if (secret) {
        edit->setEchoMode(QLineEdit::Password);
        // 42 is the character code of '*', the mask character the header promises for secret
        // edits.
        edit->setStyleSheet("lineedit-password-character: 42");
    }
    return edit;
}

int ButtonWidthFor(std::initializer_list<const QPushButton*> buttons, int designed) {
    constexpr int kPadding = 16;
    int width = designed;
    for (const QPushButton* button : buttons) {
        if (!button) continue;
        // The '&' markers are removed because they mark shortcuts and are not drawn, so "&Open" is
        // measured as "Open".
        const QString caption = QString(button->text()).remove('&');
        // With a designed width of 75 and a caption measuring 80 pixels, the row gets 80 + 16 =
        // 96; a narrower caption keeps 75.
        width = std::max(width, button->fontMetrics().horizontalAdvance(caption) + kPadding);
    }
    return width;
}

void MakePlainText(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
    // The property records the choice so RichTextAllowed can tell a label made plain on purpose
    // from one set to rich text.
    label->setProperty(kRichTextProperty, false);
}

void AllowRichText(QLabel* label) {
    label->setTextFormat(Qt::RichText);
    label->setProperty(kRichTextProperty, true);
}

bool RichTextAllowed(const QLabel* label) {
    // A label never passed to either function has no such property, and the empty value reads as
    // false.
    return label->property(kRichTextProperty).toBool();
}

}  // namespace vpk::ui
