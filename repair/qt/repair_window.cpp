/*
 * Implements the repair dialog. ZipFixRun does the work, with callbacks that look up message text,
 * append lines to the memo and show error dialogs. Choosing a source derives a destination from
 * the suffix box, and the destination box can override it. RunFixClick runs the repair
 * synchronously, keeping the window live by processing events from the progress callback. running_
 * and quitAfterRun_ make exit, close and Escape during a run ask first, stop the repair and close
 * only once it returns.
 */
#include "repair/qt/repair_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "repair/repair_destination.h"
#include "repair/repaired_archive_name.h"
#include "runner/runner.h"
#include "viewer/qt/viewer_window.h"
#include "ui/controls.h"
#include "ui/path_label.h"
#include "ui/qt_text.h"

namespace vpk {

using ui::FromQt;
using ui::ToQt;

TForm3::TForm3(TLanguage& language, QWidget* parent)
    : QDialog(parent),
      lg_(language),
      fix_([this](std::string_view key) { return lg_.MessageText(key); },
           [this](const std::string& line) { memo1_->appendPlainText(ToQt(line)); },
           [this](const std::string& text) {
               Dialogs::Current().Ask({lg_.ButtonText("sError"), "!", {"", text}, {lg_.ButtonText("sOk")}});
           }) {
    setObjectName("form3");
    setWindowTitle("Repair a damaged archive");
    auto* top = new QVBoxLayout(this);

    label6_ = ui::MakeLabel(this, "label6", QRect(), "This tool rebuilds a damaged ZIP archive.");
    label7_ = ui::MakeLabel(this, "label7", QRect(), "The damaged archive is not changed.");
    label6_->setWordWrap(true);
    label7_->setWordWrap(true);
    top->addWidget(label6_);
    top->addWidget(label7_);
    memo1_ = ui::Make<QPlainTextEdit>(this, "Memo1", QRect());
    memo1_->setReadOnly(true);
    memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo1_->setStyleSheet("color: blue;");
    memo1_->setMinimumHeight(120);
    // The memo stays hidden until RunFixClick shows it in place of the two explanatory labels.
    memo1_->hide();
    top->addWidget(memo1_, 1);

    auto* files = ui::MakeGroupBox(this, "GroupBox1", QRect());
    auto* fileGrid = new QGridLayout(files);
    fileGrid->addWidget(ui::MakeLabel(files, "label1", QRect(), "Source:"), 0, 0);
    fileLabel1_ = ui::Make<ui::PathLabel>(files, "FileLabel1", QRect());
    fileLabel1_->setMinimumWidth(300);
    fileGrid->addWidget(fileLabel1_, 0, 1);
    fileGrid->addWidget(ui::MakeLabel(files, "label2", QRect(), "Destination:"), 1, 0);
    fileLabel2_ = ui::Make<ui::PathLabel>(files, "FileLabel2", QRect());
    fileGrid->addWidget(fileLabel2_, 1, 1);
    fileGrid->setColumnStretch(1, 1);
    top->addWidget(files);

    auto* options = ui::MakeGroupBox(this, "GroupBox2", QRect(), "Options");
    auto* optionGrid = new QGridLayout(options);
    optionGrid->addWidget(ui::MakeLabel(options, "label3", QRect(), "Change the destination"), 0, 0);
    edit1_ = ui::MakeEdit(options, "Edit1", QRect());
    optionGrid->addWidget(edit1_, 0, 1, 1, 2);
    optionGrid->addWidget(ui::MakeLabel(options, "label4", QRect(), "Suffix"), 1, 0);
    edit2_ = ui::MakeEdit(options, "Edit2", QRect());
    // The default suffix: with "SOS" the destination is named with "SOS.zip" by
    // RepairedArchiveName.
    edit2_->setText("SOS");
    edit2_->setMaxLength(32);
    optionGrid->addWidget(edit2_, 1, 1);
    optionGrid->addWidget(ui::MakeLabel(options, "label5", QRect(), ".ZIP"), 1, 2);
    optionGrid->setColumnStretch(1, 1);
    top->addWidget(options);

    auto* buttons = new QHBoxLayout;
    btnOpen_ = ui::MakeButton(this, "BtnOpen", QRect(), "&Open...");
    runFix_ = ui::MakeButton(this, "RunFix", QRect(), "RunFix");
    view_ = ui::MakeButton(this, "View", QRect(), "View");
    btnQuit_ = ui::MakeButton(this, "BtnQuit", QRect(), "E&xit");
    btnOpen_->setDefault(true);
    // RunFix waits for an existing source, and View waits for a successful repair.
    runFix_->setEnabled(false);
    view_->setEnabled(false);
    for (QPushButton* button : {btnOpen_, runFix_, view_, btnQuit_}) buttons->addWidget(button);
    top->addLayout(buttons);

    lg_.Translate();
    fileLabel1_->SetPath({});
    fileLabel2_->SetPath({});
    // openViewer is still unset here, so View gets the message 020895 as its tooltip; a later
    // UpdateView, after OpenRepairWindow assigns openViewer, clears it.
    UpdateView();

    connect(btnOpen_, &QPushButton::clicked, this, [this] { BtnOpenClick(); });
    connect(runFix_, &QPushButton::clicked, this, [this] { RunFixClick(); });
    connect(view_, &QPushButton::clicked, this, [this] { ViewClick(); });
    connect(btnQuit_, &QPushButton::clicked, this, [this] { BtnQuitClick(); });
    // textEdited fires only when the user types, not on the setText in ChooseSource; updating_
    // guards that path as well.
    connect(edit1_, &QLineEdit::textEdited, this, [this] { Edit1Change(); });
    connect(edit2_, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    // ZipFix runs on this thread, so each progress report processes pending events; that keeps the
    // window painted and lets the exit button be clicked mid-run.
    fix_.SetProgress([this](int) { QApplication::processEvents(); });
}

TForm3::~TForm3() = default;

QString TForm3::Msg(std::string_view key) const {
    return ToQt(lg_.MessageText(key));
}

void TForm3::BtnOpenClick() {
    const QString chosen =
        QFileDialog::getOpenFileName(this, windowTitle(), QString(), QStringLiteral("(*.zip *.exe)"));
    if (!chosen.isEmpty()) ChooseSource(Fs().ToVirtual(FromQt(chosen)));
}

void TForm3::ChooseSource(const std::string& source) {
    source_ = source;
    // The destination is rebuilt from the suffix box each time, replacing anything typed by hand.
    destination_ = RepairedArchiveName(source_, RepairSuffix(FromQt(edit2_->text())));
    fileLabel1_->SetPath(ToQt(source_));
    fileLabel2_->SetPath(ToQt(destination_));
    updating_ = true;
    edit1_->setText(ToQt(destination_));
    updating_ = false;
    // Resetting the outcome disables View until a repair of this pair succeeds.
    outcome_ = ZipFixRun::Outcome::SourceMissing;
    runFix_->setEnabled(Fs().FileExists(source_));
    UpdateView();
}

void TForm3::Edit1Change() {
    if (updating_) return;
    // A bare typed name is placed in the source's folder and given ".zip"; blank text yields an
    // empty destination.
    destination_ = TypedRepairDestination(source_, FromQt(edit1_->text()));
    fileLabel2_->SetPath(ToQt(destination_));
    outcome_ = ZipFixRun::Outcome::SourceMissing;
    UpdateView();
}

void TForm3::Edit2Change() {
    // Without a source there is no destination to derive.
    if (source_.empty()) return;
    // The suffix names the destination again; a destination typed by hand gives way to it.
    ChooseSource(source_);
}

void TForm3::RunFixClick() {
    // running_ blocks re-entry, since events processed during ZipFix could deliver another click.
    if (running_ || source_.empty()) return;
    running_ = true;
    // Every control but the exit button is disabled for the run.
    for (QWidget* control : std::initializer_list<QWidget*>{btnOpen_, runFix_, view_, edit1_, edit2_})
        control->setEnabled(false);
    label6_->hide();
    label7_->hide();
    memo1_->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    outcome_ = fix_.ZipFix(source_, destination_);
    QApplication::restoreOverrideCursor();
    running_ = false;
    for (QWidget* control : std::initializer_list<QWidget*>{btnOpen_, edit1_, edit2_})
        control->setEnabled(true);
    // RunFix is re-enabled only if the source still exists after the run.
    runFix_->setEnabled(Fs().FileExists(source_));
    UpdateView();
    // quitAfterRun_ is set when the user confirmed exit mid-run; the dialog closes only now that
    // ZipFix has returned.
    if (quitAfterRun_) done(QDialog::Accepted);
}

void TForm3::UpdateView() {
    // Only an archive that holds an entry is worth opening.
    const bool repaired =
        outcome_ == ZipFixRun::Outcome::Repaired && fix_.Accepted() > 0 && Fs().FileExists(destination_);
    view_->setEnabled(repaired && openViewer && !running_);
    view_->setToolTip(openViewer ? QString() : Msg("020895"));
}

void TForm3::ViewClick() {
    // ViewClick is public, so the enabled state is checked again rather than assumed.
    if (view_->isEnabled() && openViewer) openViewer(destination_);
}

void TForm3::BtnQuitClick() {
    if (running_) {
        // Answer 1 (Yes) stops the repair and defers closing to RunFixClick; any other answer
        // leaves the run going.
        const int answer = Dialogs::Current().Ask({lg_.ButtonText("sWarning"),
                                                   "!",
                                                   {"", lg_.MessageText("020894")},
                                                   {lg_.ButtonText("sYes"), lg_.ButtonText("sNo")}});
        if (answer == 1) {
            fix_.Stop();
            quitAfterRun_ = true;
        }
        return;
    }
    done(QDialog::Accepted);
}

void TForm3::closeEvent(QCloseEvent* event) {
    if (running_) {
        // A close request during a run is refused and handled as the exit button.
        event->ignore();
        BtnQuitClick();
        return;
    }
    QDialog::closeEvent(event);
}

void TForm3::keyPressEvent(QKeyEvent* event) {
    // Escape goes through BtnQuitClick instead of QDialog's reject, so a running repair is asked
    // about and the dialog ends Accepted.
    if (event->key() == Qt::Key_Escape) {
        BtnQuitClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void OpenRepairWindow(Runner& runner, QWidget* parent) {
    TForm3 window(runner.Language(), parent);
    // The lambda holds the window by reference, which is valid because the window lives on this
    // stack frame until exec returns.
    window.openViewer = [&window](const std::string& archive) { OpenArchiveViewer(archive, &window); };
    window.exec();
}

}  // namespace vpk
