/*
 * Ties an editable combo box to a HistoryList: Load and AddCurrentText read the box into a list
 * with History, let the history routines change it and write it back with SetHistory, while Save
 * only reads and FillWithDrives only writes.
 */
#include "ui/history_combo.h"

#include "ui/qt_text.h"

#include <QLineEdit>

namespace vpk::ui {

HistoryCombo::HistoryCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // The list is kept by the history routines (no duplicates, saved order); Qt must not add to it.
    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(false);
}

void HistoryCombo::SetHistory(const HistoryList& history) {
    // Signals stay blocked while the box is rebuilt, so clearing and refilling send no change
    // signals.
    const QSignalBlocker quiet(this);
    clear();
    for (const auto& entry : history.Entries()) addItem(ToQt(entry));
    setEditText(ToQt(history.Text()));
    // The history keeps its caret as an offset into its std::string text; converting the text
    // before it gives the Qt position.
    SetCaret(static_cast<int>(ToQt(history.Text().substr(0, history.Caret())).size()));
}

HistoryList HistoryCombo::History() const {
    HistoryList history;
    std::vector<std::string> entries;
    for (int i = 0; i < count(); ++i) entries.push_back(FromQt(itemText(i)));
    history.SetEntries(std::move(entries));
    history.SetText(FromQt(currentText()));
    // The reverse conversion: the std::string length of the text left of the cursor.
    history.SetCaret(FromQt(currentText().left(Caret())).size());
    return history;
}

void HistoryCombo::Load(std::string_view file, std::string_view section, std::string_view defaultEntry) {
    HistoryList history = History();
    LoadHistory(history, file, section, defaultEntry);
    SetHistory(history);
}

void HistoryCombo::Save(std::string_view file, std::string_view section) const {
    SaveHistory(History(), file, section);
}

void HistoryCombo::AddCurrentText() {
    HistoryList history = History();
    AddToHistory(history);
    SetHistory(history);
}

void HistoryCombo::FillWithDrives() {
    HistoryList history;
    FillDrives(history);
    SetHistory(history);
}

void HistoryCombo::SetCaret(int position) {
    if (QLineEdit* edit = lineEdit()) edit->setCursorPosition(position);
}

int HistoryCombo::Caret() const {
    const QLineEdit* edit = lineEdit();
    return edit ? edit->cursorPosition() : 0;
}

}  // namespace vpk::ui
