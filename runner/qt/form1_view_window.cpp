// TForm1 as the view of the runner's window model: each element written by the runner goes into its
// control.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMovie>
#include <QPlainTextEdit>
#include <QStringList>
#include <algorithm>

#include "platform/file_system.h"
#include "runner/qt/form1_window.h"
#include "ui/elided_label.h"
#include "ui/hint_text.h"
#include "ui/history_combo.h"
#include "ui/path_label.h"
#include "ui/qt_text.h"
#include "ui/zip_progress_bar.h"

namespace vpk {

// Maps the model's label id to its control; an id outside the switch leaves control null, and the
// method returns without doing anything.
void TForm1::OnLabel(LabelId id, const LabelElement& label) {
    QLabel* control = nullptr;
    switch (id) {
        case LabelId::Lb3dRep:
            control = lb3dRep_;
            break;
        case LabelId::LbFileRep2Sav:
            control = lbFileRep2Sav_;
            break;
        case LabelId::LbFileDest:
            control = lbFileDest_;
            break;
        case LabelId::Lb3dExplo:
            control = lb3dExplo_;
            break;
        case LabelId::LbFileBgZipd:
            control = lbFileBgZipd_;
            break;
        case LabelId::Lb3dFinalInfos:
            control = lb3dFinalInfos_;
            break;
        case LabelId::LbFileNbProcess:
            control = lbFileNbProcess_;
            break;
        case LabelId::LabelInfo:
            control = labelInfo_;
            break;
        case LabelId::LbError:
            control = lbError_;
            break;
        case LabelId::LbFileInUse:
            control = lbFileInUse_;
            break;
    }
    if (!control) return;
    // Labels with a fixed caption keep the language file's text; the runner sets their tooltip and
    // whether they show.
    const bool fixedCaption = id == LabelId::Lb3dRep || id == LabelId::LbError || id == LabelId::LbFileInUse;
    if (!fixedCaption) {
        // The path labels are tried first, then the elided free-space label, and any other label
        // takes plain text.
        if (auto* path = qobject_cast<ui::PathLabel*>(control))
            path->SetPath(ui::ToQt(label.text));
        else if (auto* elided = qobject_cast<ui::ElidedLabel*>(control))
            elided->SetFullText(ui::ToQt(label.text));
        else
            control->setText(ui::ToQt(label.text));
    }
    // An empty tooltip leaves the previous hint in place, unlike OnList, which always overwrites
    // it.
    if (!label.tooltip.empty()) ui::SetHint(control, ui::ToQt(label.tooltip));
    control->setVisible(label.visible);
}

// Any id other than ListBox1 or ListBox2 writes to listBox3_.
void TForm1::OnList(ListId id, ListEdit edit, const ListElement& list) {
    QListWidget* control = id == ListId::ListBox1   ? listBox1_
                           : id == ListId::ListBox2 ? listBox2_
                                                    : listBox3_;
    // A single line is appended only when the control holds exactly one line fewer than the model
    // (4 rows against 5 lines); any other difference, such as 3 rows against 5 lines, rebuilds the
    // whole list.
    if (edit == ListEdit::Appended && !list.lines.empty() &&
        control->count() + 1 == static_cast<int>(list.lines.size())) {
        control->addItem(ui::ToQt(list.lines.back()));
    } else {
        control->clear();
        for (const auto& line : list.lines) control->addItem(ui::ToQt(line));
    }
    // Scrolling to the bottom keeps the newest line in view after either path.
    control->scrollToBottom();
    control->setToolTip(ui::ToQt(list.tooltip));
    control->setVisible(list.visible);
}

void TForm1::OnProgress(const ProgressElement& progress) {
    progressBar1_->setRange(0, progress.maximum);
    // The value is clamped into the range, so a position of 120 with a maximum of 100 shows 100,
    // and a negative position shows 0.
    progressBar1_->setValue(std::clamp(progress.position, 0, progress.maximum));
    progressBar1_->setVisible(progress.visible);
}

void TForm1::ShowPicture(QLabel* image, const PictureElement& picture) {
    // The model's path is used as given unless FileSystem maps it to a host path.
    std::string host = picture.file;
    if (auto mapped = FileSystem::Instance().ToHost(picture.file)) host = *mapped;
    const QString file = ui::ToQt(host);
    if (image == image1_) {
        // The animation keeps running while the engine works, since the engine pumps the events.
        if (movie1_) {
            // The previous movie is stopped, deleted later and forgotten, and the label is
            // cleared, so the label never shows a movie that is being deleted.
            movie1_->stop();
            movie1_->deleteLater();
            movie1_ = nullptr;
        }
        image->clear();
        if (!picture.file.empty()) {
            // The movie is parented to the label; if the file is not valid, the label stays empty
            // until the next picture arrives.
            movie1_ = new QMovie(file, QByteArray(), image);
            if (movie1_->isValid()) {
                image->setMovie(movie1_);
                // A movie that is not animated shows only its first frame.
                if (picture.animated)
                    movie1_->start();
                else
                    movie1_->jumpToFrame(0);
            }
        }
    } else if (!picture.file.empty()) {
        // Other images are scaled to the label's size, keeping their aspect ratio.
        QPixmap pixmap(file);
        // An icon file that holds no picture we can read keeps the previous picture.
        if (!pixmap.isNull())
            image->setPixmap(pixmap.scaled(image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // The logo and the memo share their place: the logo shows only while the memo is hidden.
    if (image == image3_)
        image->setVisible(picture.visible && plNotice_->isHidden());
    else if (image != image2_)
        image->setVisible(picture.visible);
}

void TForm1::OnPicture(PictureId id, const PictureElement& picture) {
    ShowPicture(id == PictureId::Image1 ? image1_ : id == PictureId::Image2 ? image2_ : image3_, picture);
}

// Any panel id other than VisuZippage shows or hides the right-hand panel.
void TForm1::OnPanel(PanelId id, const PanelElement& panel) {
    (id == PanelId::VisuZippage ? static_cast<QWidget*>(visuZippage_) : p2_)->setVisible(panel.visible);
}

void TForm1::OnDestinationBox(const DestinationBoxElement& box) {
    HistoryList history;
    history.SetEntries(box.entries);
    history.SetText(box.text);
    history.SetCaret(box.caret);
    // The combo box is rebuilt only when its text or its entry count differs from the model; when
    // the user types, ComboPathChange writes the same text into the model, and the resulting echo
    // then changes nothing and sets off no second edit.
    if (ui::FromQt(comboPath_->currentText()) != box.text ||
        comboPath_->count() != static_cast<int>(box.entries.size()))
        comboPath_->SetHistory(history);
    comboPath_->setToolTip(ui::ToQt(box.tooltip));
}

void TForm1::OnWindow(const WindowElement& window) {
    setWindowTitle(ui::ToQt(window.caption));
    int width = window.width;
    // The error report hides the right-hand panel and widens the window to show the whole error list.
    if (!p2_->isVisible() && !listBox1_->isHidden())
        width = std::max(width, listBox1_->x() + listBox1_->width() + 10);
    const int height = std::max(window.height, mainMnu_->isVisible() ? kHeightWithMenu : kHeight);
    // The client area only grows in width and always keeps the height without the menu.
    client_->resize(std::max(width, client_->width()), kHeight);
    setFixedSize(width, height);
    // The menu bar is laid out again after the resize so it spans the new width.
    LayOutMenuBar();
    // Showing and hiding happen only when the state changes; a newly shown window is raised and
    // activated.
    if (window.shown && !isVisible()) {
        show();
        raise();
        activateWindow();
    } else if (!window.shown && isVisible()) {
        hide();
    }
}

void TForm1::OnLog(ListEdit edit, const std::vector<std::string>& lines) {
    // An empty editor already holds one block, so the test uses at-most rather than the +1 match
    // of OnList: 3 blocks against 4 lines appends the last line.
    if (edit == ListEdit::Appended && !lines.empty() &&
        memolog_->blockCount() <= static_cast<int>(lines.size()))
        memolog_->appendPlainText(ui::ToQt(lines.back()));
    else {
        QStringList all;
        for (const auto& line : lines) all << ui::ToQt(line);
        // Any other edit replaces the whole text with all the lines joined by newlines.
        memolog_->setPlainText(all.join('\n'));
    }
}

}  // namespace vpk
