/*
 * Implements the shared window checks. WindowFaults runs three passes (layout, cut-off text,
 * rich-text labels) that each append one line per fault to a common vector. CheckInEveryLanguage
 * asks the caller to build the window once per language, lets pending events run so the layout
 * settles, saves a screenshot named with LanguageTag, and fails the test if the fault list is not
 * empty. All measurements use the widgets' geometry and font metrics as they stand after that
 * event processing, so a check run before the window is shown and laid out would measure the wrong
 * sizes.
 */
#include "window_checks.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "lang/language_choice.h"
#include "ui/controls.h"

namespace vpk::test {

namespace {

// Unnamed widgets are reported by class name, e.g. "QLabel".
QString Name(const QWidget* w) {
    return w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
}

// The part of a widget the user can see: its rectangle in window coordinates, cut by every ancestor up
// to the window (a window may show only part of a wider panel, as the narrow main window does).
QRect VisibleRect(QWidget* w, QWidget& root) {
    // Each ancestor's rectangle, and finally the window's, cuts the result. For example, a button
    // at x = 300, 200 wide, in a 400-wide window keeps only x 300..399.
    QRect r(w->mapTo(&root, QPoint(0, 0)), w->size());
    for (QWidget* p = w->parentWidget(); p && p != &root; p = p->parentWidget())
        r &= QRect(p->mapTo(&root, QPoint(0, 0)), p->size());
    return r & root.rect();
}

// Every visible widget, the window included, is treated as a parent of its direct children. Only
// children that are visible, named and not windows of their own take part, so unnamed internal
// widgets are never compared. The "outside" check is skipped for the window itself, which may show
// just part of a wider panel. Overlaps are judged on visible rectangles and each pair once (i <
// j), so two controls that meet only beyond the window's edge are not reported.
void LayoutFaults(QWidget& root, std::vector<std::string>& faults) {
    QList<QWidget*> parents = root.findChildren<QWidget*>();
    parents.prepend(&root);
    for (QWidget* parent : parents) {
        // Scroll areas and combo boxes lay out their own inner widgets.
        if (!parent->isVisible() || qobject_cast<QAbstractScrollArea*>(parent) ||
            qobject_cast<QComboBox*>(parent))
            continue;
        std::vector<QWidget*> shown;
        for (QWidget* child : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible() && !child->isWindow() && !child->objectName().isEmpty())
                shown.push_back(child);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (parent != &root && !parent->rect().contains(shown[i]->geometry()))
                faults.push_back((Name(shown[i]) + " outside " + Name(parent)).toStdString());
            const QRect seen = VisibleRect(shown[i], root);
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                if (seen.intersects(VisibleRect(shown[j], root)))
                    faults.push_back((Name(shown[i]) + " overlaps " + Name(shown[j])).toStdString());
        }
    }
}

// The room a button's text has: its width less the indicator, icon and the style's margins.
int ButtonTextRoom(QAbstractButton* button) {
    // For example, an 80-pixel push button with a 16-pixel icon leaves 80 - 4 - (16 + 4) = 56
    // pixels for its text.
    QStyle* style = button->style();
    int room = button->width();
    if (qobject_cast<QCheckBox*>(button)) {
        room -= style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
                style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
    } else if (qobject_cast<QRadioButton*>(button)) {
        room -= style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button) +
                style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button);
    } else if (qobject_cast<QPushButton*>(button)) {
        room -= 4;  // the frame
    }
    if (!button->icon().isNull()) room -= button->iconSize().width() + 4;
    return room;
}

// Labels are measured against their contents width less both margins. Word-wrapped labels instead
// compare the height they need at their current width with the height they have. Non-wrapped
// labels test each line's width and all lines' height, with 3 pixels of slack. Buttons and group
// titles are measured with the '&' mnemonic marks removed. Menu-bar entries must have a non-empty
// geometry lying inside the bar.
void CutOffTexts(QWidget& root, std::vector<std::string>& faults) {
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* w : widgets) {
        if (!w->isVisible()) continue;
        const QFontMetrics metrics = w->fontMetrics();
        QString text;
        bool cut = false;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            text = label->text();
            if (text.isEmpty()) continue;
            const int room = label->contentsRect().width() - 2 * label->margin();
            if (label->wordWrap()) {
                cut = label->heightForWidth(label->width()) > label->height();
            } else {
                for (const QString& line : text.split('\n'))
                    cut = cut || metrics.horizontalAdvance(line) > room;
                // For example, a two-line label with a 15-pixel font needs 30 pixels, so it is
                // reported when it is less than 27 pixels high.
                cut = cut || metrics.height() * static_cast<int>(text.count('\n') + 1) > label->height() + 3;
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->text();
            if (text.isEmpty()) continue;
            cut = metrics.horizontalAdvance(QString(text).remove('&')) > ButtonTextRoom(button);
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            text = group->title();
            if (text.isEmpty()) continue;
            cut = metrics.horizontalAdvance(QString(text).remove('&')) > group->width() - 16;
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* action : bar->actions()) {
                if (!action->isVisible()) continue;
                const QRect r = bar->actionGeometry(action);
                if (r.isEmpty() || !bar->rect().contains(r))
                    faults.push_back("cut off: " + Name(bar).toStdString() + ": " +
                                     action->text().remove('&').toStdString());
            }
            continue;
        } else {
            continue;
        }
        if (cut) faults.push_back("cut off: " + Name(w).toStdString() + ": " + text.toStdString());
    }
}

// Any format other than PlainText counts, AutoText included, since Qt may then read the text as
// rich text; ui::RichTextAllowed decides which labels are exempt.
void RichTextLabels(QWidget& root, std::vector<std::string>& faults) {
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (label->textFormat() != Qt::PlainText && !ui::RichTextAllowed(label))
            faults.push_back("rich text: " + Name(label).toStdString());
    }
}

QString ScreenshotDir() {
    // The folder sits beside the test executable's folder, and mkpath(".") creates it if it does
    // not exist yet.
    QDir dir(QCoreApplication::applicationDirPath() + "/../screenshots");
    dir.mkpath(".");
    return dir.absolutePath();
}

}  // namespace

std::vector<std::string> LanguageNames() {
    std::vector<std::string> names;
    for (const LanguageEntry& entry : LanguageEntries()) names.emplace_back(entry.name);
    return names;
}

// Names are lowercased. Three names have fixed tags; any other gives its first two letters, e.g.
// "English" → "en".
std::string LanguageTag(const std::string& language) {
    const QString name = QString::fromStdString(language).toLower();
    if (name == "custom") return "custom";
    if (name == "deutsch") return "de";
    if (name == "espanol") return "es";
    return name.left(2).toStdString();
}

std::vector<std::string> WindowFaults(QWidget& window) {
    std::vector<std::string> faults;
    LayoutFaults(window, faults);
    CutOffTexts(window, faults);
    RichTextLabels(window, faults);
    return faults;
}

// grab() renders the widget as it is now. A failed save is a non-fatal expectation and the path is
// returned either way.
QString SaveScreenshot(QWidget& window, const std::string& name) {
    const QString path = ScreenshotDir() + "/" + QString::fromStdString(name) + ".png";
    EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
    return path;
}

void CheckInEveryLanguage(const std::string& name,
                          const std::function<QWidget*(const std::string& language)>& show) {
    const std::vector<std::string> languages = LanguageNames();
    // EXPECT rather than ASSERT, so a changed language count is reported but every language is
    // still checked.
    EXPECT_EQ(languages.size(), 6u);
    for (const std::string& language : languages) {
        QWidget* window = show(language);
        // An ASSERT here returns from this function only, skipping the remaining languages for
        // this window.
        ASSERT_NE(window, nullptr) << language;
        // Runs pending layout and paint events so the screenshot and the measurements see the
        // window as laid out.
        QApplication::processEvents();
        const QString shot = SaveScreenshot(*window, name + "-" + LanguageTag(language));
        EXPECT_EQ(WindowFaults(*window), std::vector<std::string>{})
            << name << " in " << language << ", see " << shot.toStdString();
    }
}

}  // namespace vpk::test
