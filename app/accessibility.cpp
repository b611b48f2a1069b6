/*
 * Installs a factory through which Qt builds the accessible interface of editable combo boxes. The
 * interface keeps no copy of the list's state: names, open or closed state and children are read
 * from the widget at each call. Child lookups in both directions go through one private list, so
 * that indexes agree.
 */
#include "app/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace app {

namespace {

// An editable list as assistive technology sees it: its accessible name as its name, its text
// as its value; its entries' list and its text field as its two children; a press opens or
// closes the list.
class NamedEditableList final : public QAccessibleWidget {
public:
    explicit NamedEditableList(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        // With a name set and "60000" in the field, Name gives the set name and Value gives
        // "60000"; with no name set, both give "60000".
        if (kind == QAccessible::Name && !list()->accessibleName().isEmpty()) {
            return list()->accessibleName();
        }
        if (kind == QAccessible::Name || kind == QAccessible::Value) {
            return list()->currentText();
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        // The view outlives its popup, so its visibility tells whether the list is open.
        state.expanded = list()->view() != nullptr && list()->view()->isVisible();
        state.editable = list()->isEditable();
        return state;
    }

    int childCount() const override { return children().size(); }
    QAccessibleInterface* child(int index) const override {
        const QList<QObject*> all = children();
        // With both children present, indexes 0 and 1 are valid; 2 or -1 gives null.
        return index >= 0 && index < all.size() ? QAccessible::queryAccessibleInterface(all[index])
                                                : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // An object that is not among the children gives -1 too, as null does.
        return child != nullptr ? static_cast<int>(children().indexOf(child->object())) : -1;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            if (list()->view() != nullptr && list()->view()->isVisible()) {
                list()->hidePopup();
            } else {
                list()->showPopup();
            }
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    // The cast holds because the constructor accepts nothing but a QComboBox.
    QComboBox* list() const { return static_cast<QComboBox*>(widget()); }
    // The entries' list first, then the text field, as Qt orders them.
    QList<QObject*> children() const {
        QList<QObject*> all;
        if (list()->view() != nullptr) {
            all.append(list()->view());
        }
        if (list()->lineEdit() != nullptr) {
            all.append(list()->lineEdit());
        }
        return all;
    }
};

// Qt asks by class name, from the object's own class up through its bases, so a subclass of
// QComboBox is matched when its base's name comes up. Null leaves the object to Qt's other
// factories.
QAccessibleInterface* editableListFactory(const QString& className, QObject* object) {
    auto* list =
        className == QLatin1String("QComboBox") ? qobject_cast<QComboBox*>(object) : nullptr;
    return list != nullptr && list->isEditable() ? new NamedEditableList(list) : nullptr;
}

}  // namespace

void nameEditableListsByTheirLabel() {
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(&editableListFactory);
        installed = true;
    }
}

}  // namespace app
