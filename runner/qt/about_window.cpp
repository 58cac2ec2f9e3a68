/*
 * A fixed-size modal dialog shows the product line in bold, a translator's line drawn as a link,
 * two word-wrapped tip labels and an OK button. The link's address is kept as a "url" property on
 * the label, and the dialog filters that label's events. A mouse release on any watched object
 * carrying that property opens the address through the installed ProgramLauncher.
 */
#include "runner/qt/about_window.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "lang/language.h"
#include "runner/program_launcher.h"
#include "ui/controls.h"
#include "ui/qt_text.h"

namespace vpk {

TAboutForm::TAboutForm(const TLanguage& language, QWidget* parent) : QDialog(parent) {
    setObjectName("AboutForm");
    setWindowTitle("AboutForm");
    setModal(true);
    setFixedSize(340, 236);
    auto* group1 = ui::MakeGroupBox(this, "GroupBox1", {8, 8, 324, 72}, "Version");
    auto* product = ui::MakeLabel(group1, "LbProduct", {10, 22, 304, 18}, ProductText());
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    const std::string url = language.ThanksText("sUrl");
    // The translators' line reads as a link and opens the site; plain text, so no name is ever markup.
    auto* link =
        ui::MakeLabel(group1, "LbThanks", {10, 44, 304, 18}, ui::ToQt(language.ThanksText("sNameInBlue")));
    QFont underlined = link->font();
    underlined.setUnderline(true);
    link->setFont(underlined);
    QPalette palette = link->palette();
    // The label's text takes the palette's link colour, so together with the underline it looks
    // like a link.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
    link->setPalette(palette);
    link->setToolTip(ui::ToQt(language.ThanksText("sHint")));
    link->setCursor(Qt::PointingHandCursor);
    // eventFilter reads this property back, so the address lives on the label itself.
    link->setProperty("url", ui::ToQt(language.ThanksText("sUrl")));
    // The dialog becomes this label's event filter, so a click reaches eventFilter below.
    link->installEventFilter(this);
    auto* group2 = ui::MakeGroupBox(this, "GroupBox2", {8, 86, 324, 108}, "Tips");
    // The two tip labels are created without text of their own here.
    for (const auto& [name, top] : {std::pair{"LbTips1", 20}, std::pair{"LbTips2", 62}}) {
        auto* tip = ui::MakeLabel(group2, name, {10, top, 304, 40});
        tip->setWordWrap(true);
    }
    auto* ok = ui::MakeButton(this, "BttnOk", {128, 202, 84, 26}, ui::ToQt(language.ButtonText("sOk")));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
    // Only objects that carry a "url" property react; every other event goes on to the base
    // filter.
    if (event->type() == QEvent::MouseButtonRelease && watched->property("url").isValid()) {
        ProgramLauncher::Current().Open(ui::FromQt(watched->property("url").toString()));
        // Returning true consumes the release once the address has been handed to the opener.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString TAboutForm::ProductText() {
    // VPK_VERSION must be a string literal from the build, since it is joined to the literal at
    // compile time.
    return QStringLiteral("VORTIPAK " VPK_VERSION);
}

}  // namespace vpk
