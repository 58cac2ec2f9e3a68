#pragma once
// The control builders every window repeats: a control under its control name (objectName) at its
// design-time place, with its placeholder caption; the language file gives the words later.
//
// Plain-text rule: a label never interprets its text as rich text. Labels show file names, archive
// entries, comments and language texts, any of which may hold "<" or "&"; Qt's automatic rich-text
// detection would render or swallow them (a name like "<b>x</b>.txt" shown bold, "a<b" cut). Every
// label made here, and every label class of ui/, is plain text. A label that must show a link or
// formatting says so with AllowRichText; the window checks of the tests flag any other.
#include <QRect>
#include <QString>
#include <initializer_list>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace vpk::ui {

// A control of class W under its name and place.
template <typename W>
W* Make(QWidget* parent, const char* name, QRect geometry) {
    auto* widget = new W(parent);
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    if constexpr (requires { widget->setTextFormat(Qt::PlainText); }) widget->setTextFormat(Qt::PlainText);
    return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, QRect geometry, const QString& caption = {});
QPushButton* MakeButton(QWidget* parent, const char* name, QRect geometry, const QString& caption = {});
QCheckBox* MakeCheckBox(QWidget* parent, const char* name, QRect geometry, const QString& caption = {});
QRadioButton* MakeRadioButton(QWidget* parent, const char* name, QRect geometry, const QString& caption = {});
QGroupBox* MakeGroupBox(QWidget* parent, const char* name, QRect geometry, const QString& title = {});
// A one-line edit; secret ones show one "*" per character.
QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect geometry, bool secret = false);

// The width a row of buttons needs so that none cuts its caption: the designed width, or the widest
// caption ("&" markers aside) plus the button's frame and padding. Null entries are skipped.
int ButtonWidthFor(std::initializer_list<const QPushButton*> buttons, int designed);

// Plain text for a label made elsewhere (a QLabel subclass, a label of a Qt dialog).
void MakePlainText(QLabel* label);
// The one way to let a label render rich text (a link in an About box); the tests' window checks
// accept such a label and flag every other that is not plain text.
void AllowRichText(QLabel* label);
bool RichTextAllowed(const QLabel* label);

}  // namespace vpk::ui
