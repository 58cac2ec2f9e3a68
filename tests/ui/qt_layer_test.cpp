// The Qt pieces the windows share: the component tree that translation walks, the history combo box,
// the administrator password prompt.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWizard>
#include <map>
#include <memory>
#include <set>

#include "lang/language.h"
#include "lang/language_choice.h"
#include "lang/language_keys.h"
#include "model/path_routines.h"
#include "platform/profile_edit.h"
#include "platform/profile_file.h"
#include "store/admin_lock.h"
#include "store/qt/pass_admini_window.h"
#include "support/test_support.h"
#include "ui/history_combo.h"
#include "ui/path_label.h"
#include "ui/qt_component_tree.h"

namespace vpk {
namespace {

// The child is owned by parent through Qt's parent-child tree, so no delete is needed; its
// objectName is what translation paths are matched against.
template <typename W>
W* Named(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(name);
    return w;
}

TEST(QtComponentTreeTest, LanguageFileReachesEveryKindOfControl) {
    test::TempDir dir;
    const std::string file = dir / "test.lgn";
    // Paths are Form.Control.Property; the entries cover mixed case, a hint with a pipe, a list,
    // an integer width, a separate dialog, a missing control, an unknown property and an empty
    // value.
    test::WriteHostFile(file,
                        "[Translations]\n"
                        "Form9.Caption=Fenetre\n"
                        "FORM9.lbinfo.CAPTION=Info\n"
                        "Form9.Box.caption=Groupe\n"
                        "Form9.Go.caption=Lancer\n"
                        "Form9.Go.hint=Court|Long\n"
                        "Form9.Items.caption=Menu\n"
                        "Form9.Quit.caption=Quitter\n"
                        "Form9.Choice.items=un,deux\n"
                        "Form9.Go.width=120\n"
                        "Form9.Inner.Caption=Boite\n"
                        "Form9.Missing.caption=x\n"
                        "Form9.Go.nosuch=x\n"
                        "Form9.Empty.caption=\n");
    auto form = std::make_unique<QWidget>();
    form->setObjectName("Form9");
    auto* box = Named<QGroupBox>(form.get(), "Box");
    // Nested inside Box yet addressed as "FORM9.lbinfo", which also shows names and properties
    // matched without regard to case.
    auto* label = Named<QLabel>(box, "LbInfo");  // nested: a form owns every named control inside it
    auto* go = Named<QPushButton>(form.get(), "Go");
    auto* empty = Named<QLabel>(form.get(), "Empty");
    empty->setText("design");
    auto* menu = Named<QMenu>(form.get(), "Items");
    auto* quit = new QAction("Quit", menu);
    quit->setObjectName("Quit");
    menu->addAction(quit);
    auto* choice = Named<QComboBox>(form.get(), "Choice");
    // A dialog of the form is a form of its own: its controls are not the form's.
    auto* inner = new QDialog(form.get());
    inner->setObjectName("Inner");

    ui::QtComponentTree tree;
    TLanguage language;
    language.SetApplication(&tree);
    language.SetFN(file);
    // The separator splits a list value, so "un,deux" becomes two combo entries.
    language.SetSeparator(",");
    // Translate works from this Properties list, each path looked up in the file; entries present
    // only in the file are not applied.
    for (const char* path :
         {"Form9.Caption", "FORM9.lbinfo.CAPTION", "Form9.Box.caption", "Form9.Go.caption", "Form9.Go.hint",
          "Form9.Items.caption", "Form9.Quit.caption", "Form9.Choice.items", "Form9.Go.width",
          "Form9.Inner.Caption", "Form9.Missing.caption", "Form9.Go.nosuch", "Form9.Empty.caption"})
        language.Properties().push_back(path);
    language.Translate();

    EXPECT_EQ(form->windowTitle(), "Fenetre");
    EXPECT_EQ(label->text(), "Info");
    EXPECT_EQ(box->title(), "Groupe");
    EXPECT_EQ(go->text(), "Lancer");
    // The pipe of the hint becomes a newline in the tooltip: "Court|Long" gives "Court\nLong".
    EXPECT_EQ(go->toolTip(), "Court\nLong");
    EXPECT_EQ(go->width(), 120);
    EXPECT_EQ(menu->title(), "Menu");
    EXPECT_EQ(quit->text(), "Quitter");
    ASSERT_EQ(choice->count(), 2);
    EXPECT_EQ(choice->itemText(1), "deux");
    EXPECT_EQ(inner->windowTitle(), "");  // reached as "Inner.Caption", not through Form9
    // An empty value leaves the design-time text in place.
    EXPECT_EQ(empty->text(), "design");

    // The old value a translation handler sees is the raw hint.
    std::string seen;
    // The old value given is "Court|Long", the file's form of the hint, not the tooltip text
    // "Court\nLong" set by the first pass.
    language.OnTranslate = [&](TLanguage&, TranslatableComponent& c, const std::string& property,
                               const std::string& old, std::string&) {
        if (c.Name() == "Go" && property == "hint") seen = old;
    };
    language.Translate();
    EXPECT_EQ(seen, "Court|Long");

    // A window destroyed between two passes is simply absent.
    form.reset();
    EXPECT_NO_THROW(language.Translate());
    for (TranslatableComponent* f : tree.Components()) EXPECT_NE(f->Name(), "Form9");
}

// A page-flipping control of our own: its navigation captions are declared properties.
class WizardBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString backCaption MEMBER back_)
    Q_PROPERTY(QString nextCaption MEMBER next_)
    Q_PROPERTY(QString abortCaption MEMBER abort_)
    Q_PROPERTY(QString readyCaption MEMBER ready_)
    Q_PROPERTY(QString helpCaption MEMBER help_)
  public:
    using QWidget::QWidget;

  private:
    // The MEMBER properties bind these fields to the property system, so the component tree can
    // write and read them by name, e.g. nextCaption, which lowercases to nextcaption.
    QString back_, next_, abort_, ready_, help_;
};

// Every property the shipped language files name reaches a control of the kind that carries it: none
// is silently dropped. Each one goes through a real translation pass and is read back.
TEST(QtComponentTreeTest, EveryPropertyTheLanguageFilesNameReachesItsControl) {
    std::set<std::string> properties;
    // Gathers the distinct last segment of every key, lowercased, across all shipped language
    // files, e.g. "Form1.Button1.Caption" gives "caption".
    for (const LanguageEntry& entry : LanguageEntries()) {
        const std::string file = LanguageFileName(test::InstallDir(), entry.name);
        // Every key of the section (the profile call stops at a Windows-sized buffer).
        const auto keys = ReadProfileFile(file).Keys(language_keys::kTranslationsSection);
        ASSERT_FALSE(keys.empty()) << file;
        for (const std::string& path : keys) {
            QString property = QString::fromStdString(path).section('.', -1).toLower();
            properties.insert(property.toStdString());
        }
    }
    // At least nine distinct properties must be found, so the loop below cannot pass over an empty
    // set.
    ASSERT_GE(properties.size(), 9u);

    QWidget form;
    form.setObjectName("FormK");
    Named<QLabel>(&form, "Label");
    Named<QPushButton>(&form, "Button");
    Named<QComboBox>(&form, "Combo");
    Named<QLineEdit>(&form, "Edit");
    Named<ui::PathLabel>(&form, "PathLabel");
    Named<WizardBar>(&form, "Bar");
    // Parented to the form but a window of its own; HaveHelpButton gives the help caption a button
    // to land on.
    auto* wizard = new QWizard(&form);  // a window of its own
    wizard->setObjectName("Wizard");
    wizard->setOptions(wizard->options() | QWizard::HaveHelpButton);

    // The form and the controls made here (Qt's own named children and other tests' windows aside).
    const std::set<std::string> ours = {"FormK", "Label",     "Button", "Combo",
                                        "Edit",  "PathLabel", "Bar",    "Wizard"};
    // Keeps only forms named in ours plus their controls from ours, so stray widgets from Qt or
    // other tests never count as taking a property; FormK and Wizard are each a form here.
    auto Ours = [&ours](TranslatableComponent* form) {
        std::vector<TranslatableComponent*> found;
        if (!ours.count(form->Name())) return found;
        found.push_back(form);
        for (TranslatableComponent* c : form->Components())
            if (ours.count(c->Name())) found.push_back(c);
        return found;
    };

    test::TempDir dir;
    const std::string file = dir / "kinds.lgn";
    ui::QtComponentTree tree;
    TLanguage language;
    language.SetApplication(&tree);
    language.SetFN(file);
    language.SetSeparator(",");
    // Each property of each control that takes it, through its own translation pass, read back.
    for (const std::string& property : properties) {
        bool taken = false;
        // Every form and control whose KindOf accepts the property gets its own pass, and all of
        // them must read it back.
        for (TranslatableComponent* form : tree.Components()) {
            for (TranslatableComponent* c : Ours(form)) {
                const PropertyKind kind = c->KindOf(property);
                if (kind == PropertyKind::None) continue;
                // A form's own property has two segments, e.g. "FormK.caption"; a control's has
                // three, e.g. "FormK.Label.caption".
                const std::string path = form == c ? form->Name() + "." + property
                                                   : form->Name() + "." + c->Name() + "." + property;
                // Integers get 77, lists "un,deux" (read back as "un\ndeux"), and strings a text
                // with <, > and & that must come back unchanged.
                const std::string value = kind == PropertyKind::Integer      ? "77"
                                          : kind == PropertyKind::StringList ? "un,deux"
                                                                             : "<" + property + "> & co";
                profile::WriteString(file, "Translations", path, value);
                // Replacing the list with this single path makes each pass set exactly one
                // property, so the read-back cannot come from another entry.
                language.Properties() = {path};
                language.Translate();
                EXPECT_EQ(c->Text(property), kind == PropertyKind::StringList ? "un\ndeux" : value) << path;
                taken = true;
            }
        }
        EXPECT_TRUE(taken) << "no control takes the property \"" << property << "\" of the language files";
    }
    // One direct check on Qt's side: the wizard's own Next button must carry the nextcaption
    // value.
    EXPECT_EQ(wizard->buttonText(QWizard::NextButton), "<nextcaption> & co");
}

TEST(HistoryComboTest, RoundTripThroughTheSettingsFileKeepsOrderAndText) {
    test::TestInstallation installation;
    const std::string file = ProgramFolder() + "vortipak.ini";
    ui::HistoryCombo combo;
    // A file with no saved history loads an empty list.
    combo.Load(file, "HistoryNOParmDir", "");
    EXPECT_EQ(combo.count(), 0);
    for (const char* typed : {"C:\\SAVE\\", "d:\\archives\\", "c:\\save\\", "  "}) {
        combo.setEditText(typed);
        // "C:\SAVE\" and "d:\archives\" are added, "c:\save\" matches the first entry ignoring
        // case and is skipped, and the blank text is skipped, leaving two entries.
        combo.AddCurrentText();  // the same folder in another case, or a blank text, is not added again
    }
    // This edit text is never added, only saved as the current text; on reload it comes back as
    // currentText without replacing entry 1, which it matches ignoring case.
    combo.setEditText("D:\\ARCHIVES\\");
    combo.Save(file, "HistoryNOParmDir");

    ui::HistoryCombo next;
    next.Load(file, "HistoryNOParmDir", "");
    ASSERT_EQ(next.count(), 2);
    EXPECT_EQ(next.itemText(0), "C:\\SAVE\\");
    EXPECT_EQ(next.itemText(1), "d:\\archives\\");
    EXPECT_EQ(next.currentText(), "D:\\ARCHIVES\\");
}

TEST(PassAdminiTest, EnterEscAndOkAllCloseAndTheTypedTextIsChecked) {
    test::TestInstallation installation;
    const std::string file = ProgramFolder() + "vortipak.ini";
    // Stores the digest of "abc" as the administrator password the lock checks against.
    profile::WriteString(file, "admini", "passw", PasswordDigestText("abc"));
    struct Case {
        const char* typed;
        int key;  // 0: the Ok button
        bool unlocked;
    };
    // Return, Escape and Ok all close the prompt and return the typed text, Escape included; "abd"
    // and the empty text must fail the check.
    for (const Case& c : {Case{"abc", Qt::Key_Return, true}, Case{"abc", Qt::Key_Escape, true},
                          Case{"abc", 0, true}, Case{"abd", Qt::Key_Return, false}, Case{"", 0, false}}) {
        AdminLock lock(file);
        // Queued before AskPassAdmini so it fires inside the prompt's modal loop; capturing c by
        // reference holds because that call blocks until the prompt closes.
        QTimer::singleShot(0, [&c] {
            QWidget* prompt = QApplication::activeModalWidget();
            ASSERT_NE(prompt, nullptr);
            auto* entry = prompt->findChild<QLineEdit*>("MaskEdit1");
            QTest::keyClicks(entry, c.typed);
            EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
            EXPECT_EQ(prompt->findChild<QLabel*>("Label1")->text(), "Mot de passe ?");
            if (c.key)
                QTest::keyClick(prompt, static_cast<Qt::Key>(c.key));
            else
                prompt->findChild<QPushButton*>("Ok")->click();
        });
        const QString typed = AskPassAdmini("Mot de passe ?");
        EXPECT_EQ(typed, c.typed);
        // Check reports whether the text matches, and Unlocked must agree with it afterwards.
        EXPECT_EQ(lock.Check(typed.toStdString()), c.unlocked) << c.typed << " " << c.key;
        EXPECT_EQ(lock.Unlocked(), c.unlocked);
    }
}

}  // namespace
}  // namespace vpk

#include "qt_layer_test.moc"
