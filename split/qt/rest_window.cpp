/*
 * Builds the restore window over a RestoreSession. The window offers a folder to search with its
 * history, the first pieces found there, a restore destination with history, and options. Changing
 * the folder runs SearchFolder, which fills the found list through FindFirstPieces and then calls
 * ChooseFirstPiece. ChooseFirstPiece joins the folder and the chosen name into firstPiece_ and
 * enables Restore only when that is set and no run is active. BttnRestoreClick runs the restore
 * with the controls disabled, and quitting during a run asks to stop and leaves the closing to the
 * end of the run. Both histories are written to the settings file when the window closes.
 */
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "split/qt/split_windows.h"
#include "ui/controls.h"
#include "ui/history_combo.h"
#include "ui/path_label.h"
#include "ui/qt_text.h"

namespace vpk {

using ui::FromQt;
using ui::ToQt;

namespace {

// Shared by the narrow "-" and "..." buttons of both rows.
QPushButton* SmallButton(QWidget* parent, const char* name, const char* caption) {
    QPushButton* button = ui::MakeButton(parent, name, QRect(), caption);
    button->setFixedWidth(32);
    return button;
}

}  // namespace

TFormRest::TFormRest(TLanguage& language, std::string settingsFile, split::ToolHost host, QWidget* parent)
    : QDialog(parent), lg_(language), settingsFile_(std::move(settingsFile)), session_(host) {
    setObjectName("FormRest");
    setWindowTitle("Restore a split file");
    auto* top = new QVBoxLayout(this);

    auto* groupBox3 = ui::MakeGroupBox(this, "GroupBox3", QRect(), "First piece");
    auto* grid3 = new QGridLayout(groupBox3);
    comboBoxPath001_ = ui::Make<ui::HistoryCombo>(groupBox3, "ComboBoxPath001", QRect());
    comboBoxPath001_->setEditable(true);
    comboBoxPath001_->setInsertPolicy(QComboBox::NoInsert);
    bttn3dDelHist_ = SmallButton(groupBox3, "Bttn3dDelHist", "-");
    bttnBrowse001_ = SmallButton(groupBox3, "BttnBrowse001", "...");
    label1_ = ui::Make<ui::PathLabel>(groupBox3, "Label1", QRect());
    label1_->setMinimumWidth(300);
    grid3->addWidget(comboBoxPath001_, 0, 0);
    grid3->addWidget(bttn3dDelHist_, 0, 1);
    grid3->addWidget(bttnBrowse001_, 0, 2);
    grid3->addWidget(label1_, 1, 0, 1, 3);
    top->addWidget(groupBox3);

    auto* groupBox4 = ui::MakeGroupBox(this, "GroupBox4", QRect(), "First pieces found");
    auto* grid4 = new QVBoxLayout(groupBox4);
    comboBox1_ = ui::Make<QComboBox>(groupBox4, "ComboBox1", QRect());
    // Shown only while the found list is empty; ChooseFirstPiece toggles it.
    label2_ = ui::MakeLabel(groupBox4, "Label2", QRect(), "+ Name of the first piece 001");
    grid4->addWidget(comboBox1_);
    grid4->addWidget(label2_);
    top->addWidget(groupBox4);

    lbInfoSpan_ = ui::MakeLabel(this, "LbInfoSpan", QRect(), "Choose the first piece, numbered 001.");
    lbInfoSpan_->setWordWrap(true);
    top->addWidget(lbInfoSpan_);

    auto* groupBox5 = ui::MakeGroupBox(this, "GroupBox5", QRect(), "Restore to");
    auto* grid5 = new QGridLayout(groupBox5);
    restoreDest_ = ui::Make<ui::HistoryCombo>(groupBox5, "RestoreDest", QRect());
    restoreDest_->setEditable(true);
    restoreDest_->setInsertPolicy(QComboBox::NoInsert);
    bttn3DDelComboPath_ = SmallButton(groupBox5, "Bttn3DDelComboPath", "-");
    cbRunAfterRestore_ =
        ui::MakeCheckBox(groupBox5, "CBRunAfterRestore", QRect(), "Open the file after restoring");
    cbCutAutoClose_ = ui::MakeCheckBox(groupBox5, "CBCutAutoClose", QRect(), "Close when done");
    cbRunAfterRestore_->setChecked(true);
    cbCutAutoClose_->setChecked(true);
    grid5->addWidget(restoreDest_, 0, 0);
    grid5->addWidget(bttn3DDelComboPath_, 0, 1);
    grid5->addWidget(cbRunAfterRestore_, 1, 0, 1, 2);
    grid5->addWidget(cbCutAutoClose_, 2, 0, 1, 2);
    top->addWidget(groupBox5);

    auto* progressRow = new QHBoxLayout;
    label4_ = ui::MakeLabel(this, "Label4", QRect(), "Restoring %");
    progressBar1_ = ui::Make<QProgressBar>(this, "ProgressBar1", QRect());
    progressBar1_->setRange(0, 100);
    progressBar1_->setTextVisible(false);
    progressRow->addWidget(label4_);
    progressRow->addWidget(progressBar1_, 1);
    top->addLayout(progressRow);

    auto* buttons = new QHBoxLayout;
    bttnRestore_ = ui::MakeButton(this, "BttnRestore", QRect(), "&Restore");
    bttnQuit_ = ui::MakeButton(this, "BttnQuit", QRect(), "&Close");
    bttnRestore_->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(bttnRestore_);
    buttons->addWidget(bttnQuit_);
    top->addLayout(buttons);

    lg_.Translate();
    // A translation gives the combos no caption: the destination keeps its history's text.
    restoreDest_->Load(settingsFile_, "restoredir", "C:\\");
    // A history with fewer than two entries is filled through FillWithDrives, so the combo offers
    // more than its default.
    if (restoreDest_->count() < 2) restoreDest_->FillWithDrives();
    comboBoxPath001_->Load(settingsFile_, "001dir", "A:\\");
    if (comboBoxPath001_->count() < 2) comboBoxPath001_->FillWithDrives();
    // Sized for the translated caption at "100 %", so a growing percentage does not shift the bar.
    label4_->setMinimumWidth(
        label4_->fontMetrics().horizontalAdvance(ToQt(lg_.MessageText("020840") + " 100 %")) + 8);

    // Every text change in the folder combo, whether typed or chosen, searches again.
    connect(comboBoxPath001_, &QComboBox::currentTextChanged, this, [this] { SearchFolder(); });
    connect(comboBoxPath001_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        const std::string text = FromQt(comboBoxPath001_->currentText());
        // Enter normalises the folder through WithSeparator before it enters the history; if that
        // changes the text, the search runs once more.
        comboBoxPath001_->setEditText(ToQt(split::WithSeparator(text)));
        comboBoxPath001_->AddCurrentText();
    });
    connect(comboBox1_, &QComboBox::currentTextChanged, this, [this] { ChooseFirstPiece(); });
    connect(bttnBrowse001_, &QPushButton::clicked, this, [this] { Browse(); });
    // Resetting the folder history also empties the found list.
    connect(bttn3dDelHist_, &QPushButton::clicked, this, [this] {
        comboBoxPath001_->FillWithDrives();
        comboBox1_->clear();
    });
    connect(bttn3DDelComboPath_, &QPushButton::clicked, this, [this] { restoreDest_->FillWithDrives(); });
    connect(bttnRestore_, &QPushButton::clicked, this, [this] { BttnRestoreClick(); });
    connect(bttnQuit_, &QPushButton::clicked, this, [this] { BttnQuitClick(); });
    session_.onProgress = [this](int percent) {
        progressBar1_->setValue(percent);
        label4_->setText(ToQt(lg_.MessageText("020840") + " " + std::to_string(percent) + " %"));
    };
    session_.onTitle = [this](const std::string& title) { setWindowTitle(ToQt(title)); };
    // Lets the session open the restored file; the check box value passed to Restore goes with it.
    session_.openFile = [](const std::string& file) { return OpenDocument(file); };
    // Initial search, so the found list matches the folder loaded from the history.
    SearchFolder();
}

TFormRest::~TFormRest() = default;

void TFormRest::SearchFolder() {
    const std::string folder = FromQt(comboBoxPath001_->currentText());
    // The found list's signals are blocked while it is refilled, so ChooseFirstPiece runs once,
    // explicitly, after the list is complete rather than once per added item.
    const QSignalBlocker block(comboBox1_);
    comboBox1_->clear();
    for (const auto& name : split::FindFirstPieces(folder)) comboBox1_->addItem(ToQt(name));
    // The first name found is preselected; with none the current text is empty, and firstPiece_ is
    // cleared.
    if (comboBox1_->count() > 0) comboBox1_->setCurrentIndex(0);
    ChooseFirstPiece();
}

void TFormRest::ChooseFirstPiece() {
    const std::string folder = FromQt(comboBoxPath001_->currentText());
    const std::string name = FromQt(comboBox1_->currentText());
    // An empty name, as when nothing was found, leaves firstPiece_ empty, which disables Restore
    // below.
    firstPiece_ = name.empty() ? std::string() : split::WithSeparator(folder) + name;
    label2_->setVisible(comboBox1_->count() == 0);
    label1_->SetPath(ToQt(firstPiece_));
    if (!firstPiece_.empty()) {
        // The info line shows only the part after the last backslash, so "sub\data.001" appears as
        // "data.001"; the tool tip keeps the full path.
        const auto slash = name.find_last_of('\\');
        lbInfoSpan_->setText(
            ToQt(lg_.MessageText("020870") + (slash == std::string::npos ? name : name.substr(slash + 1))));
        lbInfoSpan_->setToolTip(ToQt(firstPiece_));
    }
    // Restore stays off during a run even if this is reached through a combo signal.
    bttnRestore_->setEnabled(!firstPiece_.empty() && !session_.Running());
}

void TFormRest::Browse() {
    const QString chosen =
        QFileDialog::getOpenFileName(this, windowTitle(), QString(), QStringLiteral("*.001"));
    if (chosen.isEmpty()) return;
    const std::string piece = Fs().ToVirtual(FromQt(chosen));
    const auto slash = piece.find_last_of('\\');
    // A path with no backslash has no folder part and is ignored.
    if (slash == std::string::npos) return;
    comboBoxPath001_->setEditText(ToQt(piece.substr(0, slash + 1)));
    comboBoxPath001_->AddCurrentText();
    // The search is also called directly, because setEditText signals only when the text actually
    // changes.
    SearchFolder();
    // The browsed piece stays chosen when the search found it.
    const int index = comboBox1_->findText(ToQt(piece.substr(slash + 1)));
    if (index >= 0) comboBox1_->setCurrentIndex(index);
}

void TFormRest::SetRunning(bool running) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             comboBoxPath001_, bttn3dDelHist_, comboBox1_, bttnBrowse001_, restoreDest_, bttn3DDelComboPath_,
             cbRunAfterRestore_, cbCutAutoClose_, bttnRestore_})
        control->setEnabled(!running);
    // Progress resets at the start of a run; the last value stays afterwards.
    if (running) progressBar1_->setValue(0);
}

void TFormRest::BttnRestoreClick() {
    // The first piece is checked on disk again, because it may have gone since the search.
    if (session_.Running() || firstPiece_.empty() || !Fs().FileExists(firstPiece_)) return;
    // The destination is read now: the user may have changed it since the search.
    const std::string dest = FromQt(restoreDest_->currentText());
    SetRunning(true);
    result_ = session_.Restore(firstPiece_, dest, cbRunAfterRestore_->isChecked());
    SetRunning(false);
    // SetRunning(false) enabled Restore unconditionally; ChooseFirstPiece sets it back according
    // to firstPiece_.
    ChooseFirstPiece();
    // Closes when a stop was asked during the run, or on success with "Close when done" checked.
    if (closeAfterRun_ || (result_ && cbCutAutoClose_->isChecked())) {
        SaveHistories();
        done(result_ ? QDialog::Accepted : QDialog::Rejected);
    }
}

void TFormRest::BttnQuitClick() {
    if (session_.Running()) {
        const int answer = Dialogs::Current().Ask({lg_.ButtonText("sWarning"),
                                                   "!",
                                                   {"", lg_.MessageText("020855")},
                                                   {lg_.ButtonText("sYes"), lg_.ButtonText("sNo")}});
        // Only answer 1 stops the session; the window then closes from BttnRestoreClick once
        // Restore returns.
        if (answer == 1) {
            session_.Stop();
            closeAfterRun_ = true;
        }
        return;
    }
    SaveHistories();
    done(result_ ? QDialog::Accepted : QDialog::Rejected);
}

void TFormRest::SaveHistories() {
    try {
        // Current texts are added before saving, so typed but unconfirmed folders are kept; a
        // failure part way skips the remaining steps.
        comboBoxPath001_->AddCurrentText();
        comboBoxPath001_->Save(settingsFile_, "001dir");
        restoreDest_->AddCurrentText();
        restoreDest_->Save(settingsFile_, "restoredir");
    } catch (const std::exception&) {
        // The histories are a convenience; a settings file that cannot be written keeps the old ones.
    }
}

void TFormRest::closeEvent(QCloseEvent* event) {
    if (session_.Running()) {
        // Refusing the close and passing it to BttnQuitClick gives the close box the same stop
        // question as the Close button and Escape.
        event->ignore();
        BttnQuitClick();
        return;
    }
    SaveHistories();
    setResult(result_ ? QDialog::Accepted : QDialog::Rejected);
    QDialog::closeEvent(event);
}

void TFormRest::keyPressEvent(QKeyEvent* event) {
    // Escape goes through BttnQuitClick rather than QDialog's own handling, so the histories are
    // saved and a running restore is not left mid-way.
    if (event->key() == Qt::Key_Escape) {
        BttnQuitClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vpk
