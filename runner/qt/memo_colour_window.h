#pragma once
// TForm2: the memo's colours. A grid of sixteen colours: a left click picks the background, a right
// click the text; each pick shows on the memo at once. "Default" brings back the button face and blue;
// "Close" closes. There is no cancel: what the memo shows when the window closes is kept.
#include <QDialog>
#include <cstdint>

class QLabel;
class QPlainTextEdit;

namespace vpk {

class TForm2 : public QDialog {
    Q_OBJECT
  public:
    // memo: the memo whose colours change. background/text: the stored values ("postcl1", "postcl2").
    TForm2(QPlainTextEdit* memo, std::int32_t background, std::int32_t text, QWidget* parent = nullptr);
    std::int32_t Background() const { return background_; }
    std::int32_t Text() const { return text_; }
    void Pick(std::int32_t value, bool asBackground);
    void SetDefault();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Apply();
    QPlainTextEdit* memo_;
    std::int32_t background_;
    std::int32_t text_;
    QLabel* sample_ = nullptr;
};

// Shows a stored memo colour pair on a memo.
void ApplyMemoColours(QPlainTextEdit* memo, std::int32_t background, std::int32_t text);

}  // namespace vpk
