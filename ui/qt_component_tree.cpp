/*
 * Exposes Qt objects through the TranslatableComponent interface as a tree of named components
 * with string, string-list and integer properties. QtComponentTree lists the named windows and
 * caches one QtComponent per object, pruning entries whose object is gone. A QtComponent lists its
 * named children and maps a property name, matched ignoring case and outer spaces, to a Prop and
 * then to the getter or setter of the object's class. KindOf decides whether a property applies,
 * and every property reader and writer checks it first, so an unsupported one reads empty and
 * ignores writes.
 */
#include "ui/qt_component_tree.h"

#include "ui/qt_text.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QWidget>
#include <QWizard>

#include <array>

#include "ui/hint_text.h"
#include "ui/path_label.h"

namespace vpk::ui {

namespace {

// The properties understood; None stands for every other name.
enum class Prop {
    None,
    Caption,
    Hint,
    Items,
    Text,
    FileName,
    BackCaption,
    NextCaption,
    AbortCaption,
    ReadyCaption,
    HelpCaption,
    Left,
    Top,
    Width,
    Height
};

struct PropName {
    const char* name;
    Prop prop;
};
// Names are in lower case because PropOf trims and lowercases the requested one: " Caption " finds
// Caption.
constexpr std::array<PropName, 14> kProps = {{{"caption", Prop::Caption},
                                              {"hint", Prop::Hint},
                                              {"items", Prop::Items},
                                              {"text", Prop::Text},
                                              {"filename", Prop::FileName},
                                              {"backcaption", Prop::BackCaption},
                                              {"nextcaption", Prop::NextCaption},
                                              {"abortcaption", Prop::AbortCaption},
                                              {"readycaption", Prop::ReadyCaption},
                                              {"helpcaption", Prop::HelpCaption},
                                              {"left", Prop::Left},
                                              {"top", Prop::Top},
                                              {"width", Prop::Width},
                                              {"height", Prop::Height}}};

Prop PropOf(std::string_view name) {
    const QString n = ToQt(name).trimmed().toLower();
    for (const PropName& p : kProps)
        if (n == QLatin1String(p.name)) return p.prop;
    return Prop::None;
}

// Callers pass only the five wizard-caption props; HelpCaption and any other value map to the help
// button.
QWizard::WizardButton WizardButtonOf(Prop p) {
    switch (p) {
        case Prop::BackCaption:
            return QWizard::BackButton;
        case Prop::NextCaption:
            return QWizard::NextButton;
        case Prop::AbortCaption:
            return QWizard::CancelButton;
        case Prop::ReadyCaption:
            return QWizard::FinishButton;
        default:
            return QWizard::HelpButton;
    }
}

// A writable QString property the object's class declares under this name, any case; -1 when none.
int DeclaredStringProperty(const QObject* o, std::string_view name) {
    const QString wanted = ToQt(name).trimmed();
    const QMetaObject* meta = o->metaObject();
    // propertyCount includes inherited properties, base classes first, so the first match in that
    // order wins.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.isWritable() && p.metaType().id() == QMetaType::QString &&
            wanted.compare(QLatin1String(p.name()), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A window is a form of its own, also when parented to another window (a dialog of the main window);
// a pop-up menu is a window for Qt but a component of the form that holds it.
bool IsForm(const QObject* o) {
    auto* widget = qobject_cast<const QWidget*>(o);
    return widget && widget->isWindow() && !qobject_cast<const QMenu*>(o);
}

// Menus, actions, labels, buttons and group boxes have a caption; another widget has one only when
// it is a form, where the window title serves.
bool HasCaption(const QObject* o) {
    if (qobject_cast<const QMenu*>(o) || qobject_cast<const QAction*>(o) || qobject_cast<const QLabel*>(o) ||
        qobject_cast<const QAbstractButton*>(o) || qobject_cast<const QGroupBox*>(o))
        return true;
    return IsForm(o);
}

bool HasItems(const QObject* o) {
    return qobject_cast<const QComboBox*>(o) || qobject_cast<const QListWidget*>(o);
}
bool HasText(const QObject* o) {
    return qobject_cast<const QLineEdit*>(o) || qobject_cast<const QPlainTextEdit*>(o);
}
// For a label, filename and caption read the same text unless it is a PathLabel; for a line edit,
// filename and text do.
bool HasFileName(const QObject* o) {
    return qobject_cast<const QLabel*>(o) || qobject_cast<const QLineEdit*>(o);
}

QString FileNameOf(const QObject* o) {
    // PathLabel comes before QLabel because it derives from it; its shown text may be shortened,
    // so the full path is read instead.
    if (auto* p = qobject_cast<const PathLabel*>(o)) return p->Path();
    if (auto* l = qobject_cast<const QLabel*>(o)) return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(o)) return e->text();
    return {};
}

void SetFileName(QObject* o, const QString& name) {
    // Goes through SetPath, so the label refits and updates its tooltip.
    if (auto* p = qobject_cast<PathLabel*>(o)) {
        p->SetPath(name);
    } else if (auto* l = qobject_cast<QLabel*>(o)) {
        l->setText(name);
    } else if (auto* e = qobject_cast<QLineEdit*>(o)) {
        e->setText(name);
    }
}

// QMenu comes before the plain QWidget fallback, since a menu is a widget too; any other widget
// answers its window title.
QString CaptionOf(const QObject* o) {
    if (auto* m = qobject_cast<const QMenu*>(o)) return m->title();
    if (auto* a = qobject_cast<const QAction*>(o)) return a->text();
    if (auto* l = qobject_cast<const QLabel*>(o)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(o)) return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(o)) return g->title();
    if (auto* w = qobject_cast<const QWidget*>(o)) return w->windowTitle();
    return {};
}

// Same order as CaptionOf, so a write reaches the text a read returns.
void SetCaption(QObject* o, const QString& text) {
    if (auto* m = qobject_cast<QMenu*>(o)) {
        m->setTitle(text);
    } else if (auto* a = qobject_cast<QAction*>(o)) {
        a->setText(text);
    } else if (auto* l = qobject_cast<QLabel*>(o)) {
        l->setText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(o)) {
        b->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(o)) {
        g->setTitle(text);
    } else if (auto* w = qobject_cast<QWidget*>(o)) {
        w->setWindowTitle(text);
    }
}

QStringList ItemsOf(const QObject* o) {
    QStringList items;
    if (auto* c = qobject_cast<const QComboBox*>(o)) {
        for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
    } else if (auto* l = qobject_cast<const QListWidget*>(o)) {
        for (int i = 0; i < l->count(); ++i) items << l->item(i)->text();
    }
    return items;
}

QString TextOf(const QObject* o) {
    if (auto* e = qobject_cast<const QLineEdit*>(o)) return e->text();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(o)) return p->toPlainText();
    return {};
}

}  // namespace

// A null object_ answers an empty name, no children and kind None.
std::string QtComponent::Name() const {
    return object_ ? FromQt(object_->objectName()) : std::string();
}

std::vector<TranslatableComponent*> QtComponent::Components() const {
    std::vector<TranslatableComponent*> owned;
    if (!object_) return owned;
    // A form searches all its descendants, a non-form only its direct children; under a form,
    // named objects inside unnamed containers are still found.
    const auto options = IsForm(object_) ? Qt::FindChildrenRecursively : Qt::FindDirectChildrenOnly;
    for (QObject* child : object_->findChildren<QObject*>(QString(), options)) {
        // Unnamed objects and child windows are left out of the list.
        if (child->objectName().isEmpty()) continue;
        if (IsForm(child)) continue;
        // ComponentOf reuses the cached component for an object, so repeated calls hand out the
        // same pointers.
        owned.push_back(tree_.ComponentOf(child));
    }
    return owned;
}

PropertyKind QtComponent::KindOf(std::string_view property) const {
    if (!object_) return PropertyKind::None;
    const bool isWidget = object_->isWidgetType();
    // A hint applies to any widget or action, position and size to any widget, and the other props
    // to the classes their Has test accepts.
    switch (PropOf(property)) {
        case Prop::Caption:
            return HasCaption(object_) ? PropertyKind::String : PropertyKind::None;
        case Prop::Hint:
            return isWidget || qobject_cast<QAction*>(object_.data()) ? PropertyKind::String
                                                                      : PropertyKind::None;
        case Prop::Items:
            return HasItems(object_) ? PropertyKind::StringList : PropertyKind::None;
        case Prop::Text:
            return HasText(object_) ? PropertyKind::String : PropertyKind::None;
        case Prop::FileName:
            return HasFileName(object_) ? PropertyKind::String : PropertyKind::None;
        case Prop::BackCaption:
        case Prop::NextCaption:
        case Prop::AbortCaption:
        case Prop::ReadyCaption:
        case Prop::HelpCaption:
            // Outside a QWizard the name is looked up among the object's writable string
            // properties, so a declared nextCaption property takes NextCaption.
            return qobject_cast<QWizard*>(object_.data()) || DeclaredStringProperty(object_, property) >= 0
                       ? PropertyKind::String
                       : PropertyKind::None;
        case Prop::Left:
        case Prop::Top:
        case Prop::Width:
        case Prop::Height:
            return isWidget ? PropertyKind::Integer : PropertyKind::None;
        case Prop::None:
            break;
    }
    return PropertyKind::None;
}

std::string QtComponent::Text(std::string_view property) const {
    // Passing this check guarantees that widget is non-null for the four geometry props and that a
    // matching declared property exists for the wizard captions outside a QWizard.
    if (KindOf(property) == PropertyKind::None) return {};
    auto* widget = qobject_cast<QWidget*>(object_.data());
    switch (PropOf(property)) {
        case Prop::Caption:
            return FromQt(CaptionOf(object_));
        case Prop::Hint:
            return FromQt(HintOf(object_));
        case Prop::Items:
            // Two items a and b read as one string with a newline between them.
            return FromQt(ItemsOf(object_).join('\n'));
        case Prop::Text:
            return FromQt(TextOf(object_));
        case Prop::FileName:
            return FromQt(FileNameOf(object_));
        case Prop::BackCaption:
        case Prop::NextCaption:
        case Prop::AbortCaption:
        case Prop::ReadyCaption:
        case Prop::HelpCaption:
            // A QWizard answers its button text; any other object answers the declared property
            // KindOf found.
            if (auto* wizard = qobject_cast<QWizard*>(object_.data()))
                return FromQt(wizard->buttonText(WizardButtonOf(PropOf(property))));
            return FromQt(object_->metaObject()
                              ->property(DeclaredStringProperty(object_, property))
                              .read(object_)
                              .toString());
        case Prop::Left:
            return std::to_string(widget->x());
        case Prop::Top:
            return std::to_string(widget->y());
        case Prop::Width:
            return std::to_string(widget->width());
        case Prop::Height:
            return std::to_string(widget->height());
        case Prop::None:
            break;
    }
    return {};
}

void QtComponent::SetString(std::string_view property, const std::string& value) {
    // Writes to a property of another kind, or of none, are dropped.
    if (KindOf(property) != PropertyKind::String) return;
    const QString text = ToQt(value);
    switch (PropOf(property)) {
        case Prop::Caption:
            SetCaption(object_, text);
            break;
        case Prop::Hint:
            SetHint(object_, text);
            break;
        case Prop::Text:
            // No else is needed: QLineEdit and QPlainTextEdit are unrelated, so at most one cast
            // succeeds.
            if (auto* e = qobject_cast<QLineEdit*>(object_.data())) e->setText(text);
            if (auto* p = qobject_cast<QPlainTextEdit*>(object_.data())) p->setPlainText(text);
            break;
        case Prop::FileName:
            SetFileName(object_, text);
            break;
        case Prop::BackCaption:
        case Prop::NextCaption:
        case Prop::AbortCaption:
        case Prop::ReadyCaption:
        case Prop::HelpCaption:
            if (auto* wizard = qobject_cast<QWizard*>(object_.data())) {
                wizard->setButtonText(WizardButtonOf(PropOf(property)), text);
            } else {
                // KindOf already found this property, so the index is not -1.
                object_->metaObject()
                    ->property(DeclaredStringProperty(object_, property))
                    .write(object_, text);
            }
            break;
        default:
            break;
    }
}

void QtComponent::SetInteger(std::string_view property, std::int32_t value) {
    // Only widgets pass, so widget is non-null; each setter keeps the other coordinate: Left 10 on
    // a widget at (5, 7) moves it to (10, 7).
    if (KindOf(property) != PropertyKind::Integer) return;
    auto* widget = qobject_cast<QWidget*>(object_.data());
    switch (PropOf(property)) {
        case Prop::Left:
            widget->move(value, widget->y());
            break;
        case Prop::Top:
            widget->move(widget->x(), value);
            break;
        case Prop::Width:
            widget->resize(value, widget->height());
            break;
        case Prop::Height:
            widget->resize(widget->width(), value);
            break;
        default:
            break;
    }
}

void QtComponent::SetStrings(std::string_view property, const std::vector<std::string>& items) {
    if (KindOf(property) != PropertyKind::StringList) return;
    QStringList list;
    // Each item becomes one entry as it is; unlike the joined read, nothing is split on newlines.
    for (const auto& item : items) list << ToQt(item);
    if (auto* c = qobject_cast<QComboBox*>(object_.data())) {
        // An editable box keeps what the user typed.
        const QString typed = c->currentText();
        c->clear();
        c->addItems(list);
        if (c->isEditable()) c->setEditText(typed);
    } else if (auto* l = qobject_cast<QListWidget*>(object_.data())) {
        l->clear();
        l->addItems(list);
    }
}

std::vector<TranslatableComponent*> QtComponentTree::Components() const {
    // Forget the components of objects destroyed since the last pass.
    for (auto it = components_.begin(); it != components_.end();) {
        // An entry whose stored object now reads null is erased, destroying its QtComponent;
        // pointers to it from an earlier pass must not be used after this call.
        it = it->second.first ? std::next(it) : components_.erase(it);
    }
    std::vector<TranslatableComponent*> forms;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Unnamed windows are left out, as unnamed children are in QtComponent::Components.
        if (!window->objectName().isEmpty() && IsForm(window)) forms.push_back(ComponentOf(window));
    }
    return forms;
}

QtComponent* QtComponentTree::ComponentOf(QObject* object) const {
    // The map is keyed by address; a slot whose stored object reads null is rebuilt, so a new
    // object at a reused address gets a fresh component.
    auto& slot = components_[object];
    if (!slot.first || !slot.second) {
        slot.first = object;
        // The const_cast is needed because the component keeps the tree and calls its ComponentOf
        // for its own children.
        slot.second = std::make_unique<QtComponent>(const_cast<QtComponentTree&>(*this), object);
    }
    return slot.second.get();
}

}  // namespace vpk::ui
