/*
 * A modal picker for a memo's colours. It shows sixteen colour cells in two rows of eight.
 * Releasing the right mouse button on a cell sets the text colour; any other button sets the
 * background. Each pick, and the Default button, goes through Apply, which repaints the memo and
 * the sample label at once. ApplyMemoColours also sets a memo's colours without opening the
 * dialog.
 */
#include "runner/qt/memo_colour_window.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "runner/memo_colour.h"
#include "ui/controls.h"

namespace vpk {

namespace {

// The sixteen colours of the grid, as Windows values.
constexpr std::int32_t kGrid[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                    0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                    0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// The widget's button-face colour goes to ColourOf along with the value, and the Rgb it returns
// becomes the QColor.
QColor ToColor(std::int32_t value, const QWidget* widget) {
    const QColor face = widget->palette().color(QPalette::Button);
    const Rgb rgb =
        ColourOf(value, {static_cast<std::uint8_t>(face.red()), static_cast<std::uint8_t>(face.green()),
                         static_cast<std::uint8_t>(face.blue())});
    return QColor(rgb.red, rgb.green, rgb.blue);
}

}  // namespace

void ApplyMemoColours(QPlainTextEdit* memo, std::int32_t background, std::int32_t text) {
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, ToColor(background, memo));
    palette.setColor(QPalette::Text, ToColor(text, memo));
    memo->setPalette(palette);
}

TForm2::TForm2(QPlainTextEdit* memo, std::int32_t background, std::int32_t text, QWidget* parent)
    : QDialog(parent), memo_(memo), background_(background), text_(text) {
    setObjectName("Form2");
    setWindowTitle("Form2");
    setModal(true);
    setFixedSize(300, 176);
    auto* label1 = ui::MakeLabel(this, "Label1", {8, 8, 284, 32}, "Memo colour");
    label1->setWordWrap(true);
    auto* grid = ui::Make<QWidget>(this, "ColorGrid1", {8, 44, 160, 80});
    // Cell i sits at column i % 8 and row i / 8. For example, i = 9 is drawn at x 20, y 40 inside
    // the grid.
    for (int i = 0; i < 16; ++i) {
        auto* cell = ui::Make<QLabel>(grid, "", {(i % 8) * 20, (i / 8) * 40, 18, 38});
        cell->setObjectName(QString("Colour%1").arg(i));
        cell->setAutoFillBackground(true);
        QPalette palette = cell->palette();
        palette.setColor(QPalette::Window, ToColor(kGrid[i], this));
        cell->setPalette(palette);
        // eventFilter acts only on objects that carry this "colour" property, so only the cells
        // respond to clicks.
        cell->setProperty("colour", kGrid[i]);
        cell->installEventFilter(this);
    }
    sample_ = ui::MakeLabel(this, "Sample", {176, 44, 116, 80}, "Abc");
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setAutoFillBackground(true);
    auto* byDefault = ui::MakeButton(this, "BttnDefault", {8, 140, 136, 26}, "Default");
    auto* close = ui::MakeButton(this, "BttnClose", {156, 140, 136, 26}, "Close");
    connect(byDefault, &QPushButton::clicked, this, &TForm2::SetDefault);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    Apply();
}

void TForm2::Pick(std::int32_t value, bool asBackground) {
    (asBackground ? background_ : text_) = value;
    Apply();
}

// Restores a button-face background with blue text, and shows the result on the memo and the
// sample.
void TForm2::SetDefault() {
    background_ = kButtonFaceColour;
    text_ = kBlueColour;
    Apply();
}

void TForm2::Apply() {
    // memo_ may be null; then only the sample label changes.
    if (memo_) ApplyMemoColours(memo_, background_, text_);
    QPalette palette = sample_->palette();
    palette.setColor(QPalette::Window, ToColor(background_, this));
    palette.setColor(QPalette::WindowText, ToColor(text_, this));
    sample_->setPalette(palette);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    // Only a button release acts. Returning true consumes the event, so the cell does nothing else
    // with it.
    if (event->type() == QEvent::MouseButtonRelease && watched->property("colour").isValid()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        Pick(watched->property("colour").toInt(), mouse->button() != Qt::RightButton);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vpk
