/*
 * Builds the message dialog once with every control it can need, then Setup shows the ones a
 * request uses and computes the size for its texts. The constructor makes six line labels, three
 * hidden icon pictures and four hidden button rows of one to four buttons. Setup shows one row,
 * lays out, widens and wraps the lines, sizes both panels and centres the dialog. A click stores
 * the button's number and accepts, and Result reads it back.
 */
#include "ui/message_dialog.h"

#include "ui/qt_text.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "platform/program_paths.h"
#include "ui/controls.h"

namespace vpk::ui {

namespace {

constexpr int kLineX = 65;
constexpr int kLineWidth = 280;
constexpr int kLineHeight = 13;
constexpr std::array<int, 6> kLineY = {8, 22, 37, 51, 66, 80};
constexpr int kUpperHeight = 100;
constexpr int kLowerHeight = 41;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 8;
// The designed space right of the lines, 366 - 65 - 280 = 21 pixels, kept when Setup widens them.
constexpr int kRightMargin = TDlg2Btn::kWidth - kLineX - kLineWidth;
// Beyond this width a line wraps instead of widening the dialog further.
constexpr int kMaxLineWidth = 560;
constexpr int kWizardLine1Height = 25;

QLabel* IconPicture(QWidget* parent, const char* objectName, const char* file) {
    auto* picture = Make<QLabel>(parent, objectName, {0, 0, 32, 32});
    picture->setPixmap(QPixmap(ToQt(ProgramFolderHost()) + "/" + file));
    picture->hide();
    return picture;
}

}  // namespace

TDlg2Btn::TDlg2Btn(QWidget* parent) : QDialog(parent) {
    setObjectName("Dlg2Btn");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setModal(true);
    setFixedSize(kWidth, kFullHeight);

    upper_ = new QWidget(this);
    upper_->setObjectName("PnUp");
    upper_->setGeometry(0, 0, kWidth, kUpperHeight);
    iconPanel_ = new QWidget(upper_);
    iconPanel_->setObjectName("PnIcon");
    iconPanel_->setGeometry(8, 10, 32, 32);
    imgAsk_ = IconPicture(iconPanel_, "ImgAsk", "DlgAsk.png");
    imgWar_ = IconPicture(iconPanel_, "ImgWar", "DlgWarning.png");
    imgNoWay_ = IconPicture(iconPanel_, "ImgNoWay", "DlgNoWay.png");

    // Thirteen-pixel lines: a font sized in pixels keeps descenders inside them on every screen.
    QFont lineFont = font();
    lineFont.setPixelSize(11);
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(upper_);
        label->setObjectName(QString("Label%1").arg(i + 1));
        label->setGeometry(kLineX, kLineY[i], kLineWidth, kLineHeight);
        label->setFont(lineFont);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        MakePlainText(label);
        labels_[i] = label;
    }

    lower_ = new QWidget(this);
    lower_->setObjectName("PnDown");
    for (int count = 1; count <= 4; ++count) {
        auto* row = new QWidget(lower_);
        row->setObjectName(QString("P%1").arg(count));
        // Each row is as wide as its buttons and gaps and is centred: three buttons give 3 * 75 +
        // 2 * 8 = 241 pixels at x (366 - 241) / 2 = 62, y 8.
        const int rowWidth = count * kButtonWidth + (count - 1) * kButtonGap;
        row->setGeometry((kWidth - rowWidth) / 2, (kLowerHeight - kButtonHeight) / 2, rowWidth,
                         kButtonHeight);
        for (int b = 1; b <= count; ++b) {
            auto* button = new QPushButton(row);
            button->setObjectName(QString("Btn%1%2").arg(count).arg(b));
            button->setGeometry((b - 1) * (kButtonWidth + kButtonGap), 0, kButtonWidth, kButtonHeight);
            // The lambda captures the button's 1-based place in its row, so button b answers b in
            // every row.
            connect(button, &QPushButton::clicked, this, [this, b] { Press(b); });
            rowButtons_[count - 1][b - 1] = button;
        }
        row->hide();
        rows_[count - 1] = row;
    }
}

void TDlg2Btn::Setup(const Dlg2BtnTexts& texts) {
    bool ok = false;
    const int count = texts.count.toInt(&ok);
    // A count that does not parse or lies outside 1..4 gives one button.
    rowCount_ = ok && count >= 1 && count <= 4 ? count : 1;
    for (int i = 0; i < 4; ++i) rows_[i]->setVisible(i + 1 == rowCount_);

    const bool wizard = texts.twoCentredLines;
    labels_[0]->setVisible(true);
    for (int i = 1; i < 6; ++i) labels_[i]->setVisible(!texts.lines[i].isEmpty() && (!wizard || i == 1));

    std::array<int, 6> lineY = kLineY;
    std::array<int, 6> lineHeights = {kLineHeight, kLineHeight, kLineHeight,
                                      kLineHeight, kLineHeight, kLineHeight};
    const bool noLowerLines = texts.lines[2].isEmpty() && texts.lines[3].isEmpty() &&
                              texts.lines[4].isEmpty() && texts.lines[5].isEmpty();
    int upperHeight = kUpperHeight;
    int iconY = 10;
    int height = kFullHeight;
    if (wizard) {
        lineY[0] = 8;
        lineHeights[0] = kWizardLine1Height;
        lineY[1] = 36;
        upperHeight = kWizardHeight - kLowerHeight;
        height = kWizardHeight;
    } else if (noLowerLines) {
        upperHeight = 40;
        iconY = 8;
        height = kTwoLineHeight;
    } else if (!texts.lines[3].isEmpty() && texts.lines[4].isEmpty() && texts.lines[5].isEmpty()) {
        upperHeight = 70;
        iconY = 20;
        height = kFourLineHeight;
    }
    setWindowTitle(texts.caption);
    for (int i = 0; i < 6; ++i) labels_[i]->setText(texts.lines[i]);
    // Caption n goes to button n of every row that has one.
    for (int row = 0; row < 4; ++row) {
        for (int b = 0; b <= row; ++b) rowButtons_[row][b]->setText(texts.buttons[b]);
    }

    // The designed size holds the usual texts; a longer line widens the dialog, up to a limit past
    // which it wraps and pushes the lines below it down; a longer caption widens the buttons.
    // The wizard's first line wraps by design; it never widens the dialog.
    int lineWidth = kLineWidth;
    // isHidden is tested because the dialog is not shown yet, so isVisible would be false for
    // every label; the two spare pixels match the wrap test below.
    for (int i = wizard ? 1 : 0; i < 6; ++i)
        if (!labels_[i]->isHidden())
            lineWidth =
                std::max(lineWidth, labels_[i]->fontMetrics().horizontalAdvance(labels_[i]->text()) + 2);
    lineWidth = std::min(lineWidth, kMaxLineWidth);
    const auto& shownRow = rowButtons_[rowCount_ - 1];
    // The width found for the shown row's buttons is used for all four rows.
    const int buttonWidth =
        ButtonWidthFor({shownRow[0], shownRow[1], shownRow[2], shownRow[3]}, kButtonWidth);
    const int rowWidth = rowCount_ * buttonWidth + (rowCount_ - 1) * kButtonGap;
    // With the designed texts: 65 + 280 + 21 = 366 against 75 + 16 = 91 for one button, so 366; a
    // 400-pixel line makes it 486.
    const int width = std::max(kLineX + lineWidth + kRightMargin, rowWidth + 2 * kButtonGap);

    int extra = 0;
    for (int i = 0; i < 6; ++i) {
        QLabel* label = labels_[i];
        // For a shown line other than the wizard's first, this holds only when the line reached
        // the 560 limit.
        const bool wraps =
            (wizard && i == 0) || label->fontMetrics().horizontalAdvance(label->text()) + 2 > lineWidth;
        label->setWordWrap(wraps);
        label->setAlignment(wizard ? Qt::AlignHCenter | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        const int lineHeight =
            wraps ? std::max(lineHeights[i], label->heightForWidth(lineWidth)) : lineHeights[i];
        label->setGeometry(kLineX, lineY[i] + extra, lineWidth, lineHeight);
        // Only shown lines move the ones below: a shown line wrapped to 26 pixels instead of 13
        // adds 13 to extra and to every later line's y.
        if (!label->isHidden()) extra += lineHeight - lineHeights[i];
    }
    upperHeight += extra;
    height += extra;

    upper_->setGeometry(0, 0, width, upperHeight);
    iconPanel_->move(8, iconY);
    lower_->setGeometry(0, height - kLowerHeight, width, kLowerHeight);
    for (int count = 1; count <= 4; ++count) {
        const int w = count * buttonWidth + (count - 1) * kButtonGap;
        rows_[count - 1]->setGeometry((width - w) / 2, (kLowerHeight - kButtonHeight) / 2, w, kButtonHeight);
        for (int b = 0; b < count; ++b)
            rowButtons_[count - 1][b]->setGeometry(b * (buttonWidth + kButtonGap), 0, buttonWidth,
                                                   kButtonHeight);
    }
    setFixedSize(width, height);

    imgAsk_->setVisible(texts.icon == "?");
    imgWar_->setVisible(texts.icon == "!");
    imgNoWay_->setVisible(texts.icon == "#");
    // Cleared so a dialog set up again and then closed without a button does not answer an earlier
    // press.
    edit1_.clear();
    // A default outside 1..count is clamped into the shown row: 0 picks the first button, 9 with
    // three buttons the third.
    QPushButton* defaultButton =
        rowButtons_[rowCount_ - 1][std::clamp(texts.defaultButton, 1, rowCount_) - 1];
    defaultButton->setDefault(true);
    defaultButton->setFocus();

    // Centred on the primary screen's available area; with no primary screen the position is left
    // to Qt.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width / 2, height / 2));
    }
}

void TDlg2Btn::Press(int number) {
    edit1_ = QString::number(number);
    accept();
}

int TDlg2Btn::Result() const {
    bool ok = false;
    const int number = edit1_.toInt(&ok);
    return ok ? number : rowCount_;
}

int ShowDlg2Btn(const Dlg2BtnTexts& texts, QWidget* parent) {
    TDlg2Btn dialog(parent);
    dialog.Setup(texts);
    dialog.exec();
    return dialog.Result();
}

}  // namespace vpk::ui
