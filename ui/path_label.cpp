/*
 * Shortens a backslash-separated path until a given fit test passes and shows it in a label with
 * the full path as tooltip, refitted on every path change and resize.
 */
#include "ui/path_label.h"

#include "ui/controls.h"

#include <QFontMetrics>
#include <QStringList>

namespace vpk::ui {

QString ShortenPath(const QString& path, const std::function<bool(const QString&)>& fits) {
    if (fits(path)) return path;
    QStringList parts = path.split('\\');
    // With no folder to drop, the text is cut from its end until it plus three dots fits; it may
    // come down to the dots alone.
    if (parts.size() <= 2) {
        QString cut = path;
        while (!cut.isEmpty() && !fits(cut + "...")) cut.chop(1);
        return cut + "...";
    }
    const QString head = parts.front();  // "C:" or "" for "\\server"
    const QString name = parts.back();
    // Drop components after the head one by one, keeping as many of the last ones as fit.
    for (int keep = parts.size() - 2; keep >= 1; --keep) {
        QStringList tail = parts.mid(parts.size() - keep);
        // For C:\a\b\c\f.txt the candidates are C:\...\b\c\f.txt, then C:\...\c\f.txt, then
        // C:\...\f.txt.
        const QString candidate = head + "\\...\\" + tail.join('\\');
        if (fits(candidate)) return candidate;
    }
    // Then the head is dropped as well.
    if (fits("...\\" + name)) return "...\\" + name;
    QString cut = name;
    while (!cut.isEmpty() && !fits(cut + "...")) cut.chop(1);
    return cut + "...";
}

PathLabel::PathLabel(QWidget* parent) : QLabel(parent) {
    MakePlainText(this);
}

void PathLabel::SetPath(const QString& path) {
    path_ = path;
    setToolTip(path);
    Refit();
}

void PathLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Refit();
}

void PathLabel::Refit() {
    const QFontMetrics metrics(font());
    const int room = contentsRect().width();
    setText(ShortenPath(path_, [&](const QString& s) { return metrics.horizontalAdvance(s) <= room; }));
}

}  // namespace vpk::ui
