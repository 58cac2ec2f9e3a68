/*
 * Builds the split window over a CutSession that does the work. The window offers a file to cut, a
 * piece size (a fixed choice or a size typed in KB), a destination folder with history, and
 * options. Changes to the source, the size or the restore-program option rebuild a CutRequest from
 * the controls and show the session's estimate text. CutClick runs the cut with most controls
 * disabled, while the session's progress and title callbacks feed the bar and the window title.
 * During a run, Cancel, Escape and the close box only ask to stop and mark the window to close
 * once Cut has returned. The destination history is saved to the settings file whenever the window
 * closes.
 */
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "split/qt/split_windows.h"
#include "ui/controls.h"
#include "ui/history_combo.h"
#include "ui/path_label.h"
#include "ui/qt_text.h"

namespace vpk {

using ui::FromQt;
using ui::ToQt;

TFormCut::TFormCut(TLanguage& language, std::string settingsFile, split::ToolHost host, QWidget* parent)
    : QDialog(parent), lg_(language), settingsFile_(std::move(settingsFile)), session_(host) {
    setObjectName("FormCut");
    setWindowTitle("Split a file");
    auto* top = new QVBoxLayout(this);

    auto* groupBox3 = ui::MakeGroupBox(this, "GroupBox3", QRect(), "File to split");
    auto* fileRow = new QHBoxLayout(groupBox3);
    fileLabel1_ = ui::Make<ui::PathLabel>(groupBox3, "FileLabel1", QRect());
    fileLabel1_->setMinimumWidth(280);
    bttnBrowse_ = ui::MakeButton(groupBox3, "BttnBrowse", QRect(), "...");
    bttnBrowse_->setFixedWidth(32);
    // The full path of the file to cut; only its name shows.
    edSourceFile_ = ui::MakeEdit(groupBox3, "EdSourceFile", QRect());
    // The hidden edit's textChanged drives SourceChanged, whether the text comes from the browse
    // button or from Preset.
    edSourceFile_->hide();
    fileRow->addWidget(fileLabel1_, 1);
    fileRow->addWidget(bttnBrowse_);
    top->addWidget(groupBox3);

    rgDiskSize_ = ui::MakeGroupBox(this, "rgDiskSize", QRect(), "Piece size");
    auto* sizeGrid = new QGridLayout(rgDiskSize_);
    item0_ = ui::MakeRadioButton(rgDiskSize_, "rgDiskSizeItem0", QRect(), "1.44 MB");
    item1_ = ui::MakeRadioButton(rgDiskSize_, "rgDiskSizeItem1", QRect(), "99999 KB");
    auto* label2 = ui::MakeLabel(rgDiskSize_, "Label2", QRect(), "Piece size in KB:");
    edtFreeSize_ = ui::MakeEdit(rgDiskSize_, "edtFreeSize", QRect());
    // At most five digits, so a typed size never exceeds 99999.
    edtFreeSize_->setMaxLength(5);
    edtFreeSize_->setFixedWidth(64);
    edtFreeSize_->setText("720");
    // Typed digits only; a pasted text is checked again before a cut.
    edtFreeSize_->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), edtFreeSize_));
    // The fixed size is the initial choice; the typed field stays editable meanwhile.
    item0_->setChecked(true);
    sizeGrid->addWidget(item0_, 0, 0, 1, 3);
    sizeGrid->addWidget(item1_, 1, 0);
    sizeGrid->addWidget(label2, 1, 1);
    sizeGrid->addWidget(edtFreeSize_, 1, 2);
    sizeGrid->setColumnStretch(1, 1);
    top->addWidget(rgDiskSize_);

    auto* groupBox1 = ui::MakeGroupBox(this, "GroupBox1", QRect(), "Destination");
    auto* destRow = new QHBoxLayout(groupBox1);
    comboDestCut_ = ui::Make<ui::HistoryCombo>(groupBox1, "ComboDestCut", QRect());
    comboDestCut_->setEditable(true);
    comboDestCut_->setInsertPolicy(QComboBox::NoInsert);
    bttn3DDelComboPath_ = ui::MakeButton(groupBox1, "Bttn3DDelComboPath", QRect(), "-");
    bttn3DDelComboPath_->setFixedWidth(32);
    destRow->addWidget(comboDestCut_, 1);
    destRow->addWidget(bttn3DDelComboPath_);
    top->addWidget(groupBox1);

    auto* groupBox2 = ui::MakeGroupBox(this, "GroupBox2", QRect(), "Options");
    auto* optionRows = new QVBoxLayout(groupBox2);
    cbSetup_ = ui::MakeCheckBox(groupBox2, "CBSetup", QRect(), "Copy the restore program");
    cbCutAutoClose_ = ui::MakeCheckBox(groupBox2, "CBCutAutoClose", QRect(), "Close when done");
    cbSetup_->setChecked(true);
    cbCutAutoClose_->setChecked(true);
    optionRows->addWidget(cbSetup_);
    optionRows->addWidget(cbCutAutoClose_);
    top->addWidget(groupBox2);

    lbInfoSpan_ = ui::MakeLabel(this, "LbInfoSpan", QRect(), "Choose a file to split.");
    lbInfoSpan_->setWordWrap(true);
    // Two text lines are reserved so a wrapped estimate does not change the window's height.
    lbInfoSpan_->setMinimumHeight(lbInfoSpan_->fontMetrics().height() * 2 + 4);
    top->addWidget(lbInfoSpan_);

    auto* progressRow = new QHBoxLayout;
    progressBar1_ = ui::Make<QProgressBar>(this, "ProgressBar1", QRect());
    progressBar1_->setRange(0, 100);
    progressBar1_->setTextVisible(false);
    label1_ = ui::MakeLabel(this, "Label1", QRect(), "%");
    // Wide enough for "100 %", so the label does not widen while the percentage grows.
    label1_->setMinimumWidth(label1_->fontMetrics().horizontalAdvance("100 %") + 4);
    progressRow->addWidget(progressBar1_, 1);
    progressRow->addWidget(label1_);
    top->addLayout(progressRow);

    auto* buttons = new QHBoxLayout;
    cut_ = ui::MakeButton(this, "Cut", QRect(), "&Split");
    cancel_ = ui::MakeButton(this, "Cancel", QRect(), "&Cancel");
    cut_->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cut_);
    buttons->addWidget(cancel_);
    top->addLayout(buttons);

    // Translation runs once every control exists; the size tool tip and the history are set after
    // it.
    lg_.Translate();
    rgDiskSize_->setToolTip(ToQt(lg_.MessageText("020875") + "\n" + lg_.MessageText("020876")));
    // The destination history is read from the settings file under "cutdir", with "A:\" when there
    // is none.
    comboDestCut_->Load(settingsFile_, "cutdir", "A:\\");

    connect(bttnBrowse_, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(this, windowTitle());
        // A cancelled dialog leaves the source unchanged; a chosen host path is stored in its
        // virtual form.
        if (!chosen.isEmpty()) edSourceFile_->setText(ToQt(Fs().ToVirtual(FromQt(chosen))));
    });
    connect(edSourceFile_, &QLineEdit::textChanged, this, [this] { SourceChanged(); });
    connect(item0_, &QRadioButton::toggled, this, [this] { UpdateEstimate(); });
    // Choosing the typed size moves focus to its field. Both radio handlers refresh the estimate,
    // so switching between them calls UpdateEstimate twice.
    connect(item1_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) edtFreeSize_->setFocus();
        UpdateEstimate();
    });
    connect(edtFreeSize_, &QLineEdit::textChanged, this, [this] { UpdateEstimate(); });
    connect(cbSetup_, &QCheckBox::toggled, this, [this] { UpdateEstimate(); });
    connect(comboDestCut_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        std::string text = FromQt(comboDestCut_->currentText());
        // Enter adds a trailing backslash before the text enters the history, so "D:\out" is
        // stored as "D:\out\".
        if (!text.empty() && text.back() != '\\') comboDestCut_->setEditText(ToQt(text + "\\"));
        comboDestCut_->AddCurrentText();
    });
    connect(bttn3DDelComboPath_, &QPushButton::clicked, this, [this] { comboDestCut_->FillWithDrives(); });
    connect(cut_, &QPushButton::clicked, this, [this] { CutClick(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { CancelClick(); });
    session_.onProgress = [this](int percent) {
        progressBar1_->setValue(percent);
        label1_->setText(QString::number(percent) + " %");
    };
    session_.onTitle = [this](const std::string& title) { setWindowTitle(ToQt(title)); };
}

TFormCut::~TFormCut() = default;

void TFormCut::Preset(const std::string& source, const std::string& destFolder) {
    edSourceFile_->setText(ToQt(source));
    comboDestCut_->setEditText(ToQt(destFolder));
}

std::string TFormCut::Destination() const {
    return FromQt(comboDestCut_->currentText());
}

// Read fresh from the controls on every call; the typed size is passed as text even when the fixed
// size is chosen.
split::CutRequest TFormCut::Request() const {
    split::CutRequest request;
    request.source = FromQt(edSourceFile_->text());
    request.destFolder = FromQt(comboDestCut_->currentText());
    request.item = item1_->isChecked() ? split::SizeItem::Typed : split::SizeItem::Floppy;
    request.typedSize = FromQt(edtFreeSize_->text());
    request.withSetup = cbSetup_->isChecked();
    return request;
}

void TFormCut::SourceChanged() {
    const std::string source = FromQt(edSourceFile_->text());
    fileLabel1_->SetPath(ToQt(split::FileNamePart(source)));
    fileLabel1_->setToolTip(ToQt(source));
    UpdateEstimate();
}

// An empty estimate leaves the label's previous text in place.
void TFormCut::UpdateEstimate() {
    const std::string text = session_.EstimateText(Request());
    if (!text.empty()) lbInfoSpan_->setText(ToQt(text));
}

void TFormCut::SetRunning(bool running) {
    // Cancel is not in the list, so it stays live to ask for a stop while Cut runs.
    for (QWidget* control : std::initializer_list<QWidget*>{
             bttnBrowse_, rgDiskSize_, comboDestCut_, bttn3DDelComboPath_, cbSetup_, cbCutAutoClose_, cut_})
        control->setEnabled(!running);
    // Progress resets only at the start of a run; at the end the last value stays shown.
    if (running) {
        progressBar1_->setValue(0);
        label1_->setText("0 %");
    }
}

void TFormCut::CutClick() {
    // A click delivered while a cut is already running does nothing.
    if (session_.Running()) return;
    SetRunning(true);
    result_ = session_.Cut(Request());
    SetRunning(false);
    // The window closes when a stop was asked during the run, or when the cut succeeded and "Close
    // when done" is checked. Otherwise a failed cut leaves the window open for another try.
    if (closeAfterRun_ || (result_ && cbCutAutoClose_->isChecked())) {
        SaveHistory();
        done(result_ ? QDialog::Accepted : QDialog::Rejected);
    }
}

bool TFormCut::AskToStop() {
    const int answer = Dialogs::Current().Ask({lg_.ButtonText("sWarning"),
                                               "!",
                                               {"", lg_.MessageText("Msg_QuitSplitFile")},
                                               {lg_.ButtonText("sYes"), lg_.ButtonText("sNo")}});
    // Only answer 1 stops the session; any other answer leaves the run going.
    if (answer != 1) return false;
    session_.Stop();
    return true;
}

void TFormCut::CancelClick() {
    if (session_.Running()) {
        // The window closes once the cut has returned, never from inside it.
        if (AskToStop()) closeAfterRun_ = true;
        return;
    }
    // With no run active, Cancel saves the history and closes with the last run's result.
    SaveHistory();
    done(result_ ? QDialog::Accepted : QDialog::Rejected);
}

void TFormCut::SaveHistory() {
    // The current text is added before saving, so a destination that was typed but never confirmed
    // with Enter is kept as well.
    comboDestCut_->AddCurrentText();
    try {
        comboDestCut_->Save(settingsFile_, "cutdir");
    } catch (const std::exception&) {
        // The history is a convenience; a settings file that cannot be written keeps the old one.
    }
}

void TFormCut::closeEvent(QCloseEvent* event) {
    if (session_.Running()) {
        // The close is refused while running; if the user agrees to stop, CutClick closes the
        // window after Cut returns.
        event->ignore();
        if (AskToStop()) closeAfterRun_ = true;
        return;
    }
    SaveHistory();
    setResult(result_ ? QDialog::Accepted : QDialog::Rejected);
    QDialog::closeEvent(event);
}

void TFormCut::keyPressEvent(QKeyEvent* event) {
    // Escape goes through CancelClick rather than QDialog's own handling, so during a run it asks
    // to stop, and otherwise it saves the history.
    if (event->key() == Qt::Key_Escape) {
        CancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vpk
