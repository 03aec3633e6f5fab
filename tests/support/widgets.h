#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QWidget>

// Finds a child widget by object name; fails the test when it is missing.
template <class T>
T* Child(QWidget* root, const char* objectName) {
    T* child = root->findChild<T*>(QLatin1String(objectName));
    if (!child) {
        QTest::qFail(qPrintable(QStringLiteral("missing widget %1").arg(QLatin1String(objectName))),
                     __FILE__, __LINE__);
    }
    return child;
}

// Clicks a button as a user would (it must be visible and enabled to act).
inline void Click(QWidget* root, const char* objectName) {
    if (auto* button = Child<QAbstractButton>(root, objectName)) {
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

// Picks the entry of a combo box with this text as a user would; an empty
// text leaves the box without a choice.
inline void Choose(QWidget* root, const char* objectName, const QString& text) {
    if (auto* box = Child<QComboBox>(root, objectName)) {
        box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text));
    }
}

// Types a text into a line edit, replacing what it held.
inline void TypeInto(QWidget* root, const char* objectName, const QString& text) {
    if (auto* edit = Child<QLineEdit>(root, objectName)) {
        edit->setText(text);
    }
}

// The controls of a window a user acts on (buttons, boxes, edits, lists)
// that do not take the keyboard's focus or have no accessible name, by object
// name; the parts Qt builds inside a control are reached through it. `count`
// receives how many controls were looked at.
inline QStringList ControlsWithoutNameOrKeyboard(QWidget* window, int* count = nullptr) {
    QStringList faults;
    int controls = 0;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(widget) ||
                             qobject_cast<QComboBox*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                             qobject_cast<QAbstractItemView*>(widget);
        if (!control || widget->objectName().isEmpty() ||
            widget->objectName().startsWith(QLatin1String("qt_"))) {
            continue;
        }
        ++controls;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (!(widget->focusPolicy() & Qt::TabFocus) || !accessible ||
            accessible->text(QAccessible::Name).isEmpty()) {
            faults << widget->objectName();
        }
    }
    if (count) {
        *count = controls;
    }
    return faults;
}

// The texts of one column of a list, top to bottom, through its model (an
// item list or a view over a model alike).
inline QStringList ColumnTexts(const QAbstractItemView* list, int column) {
    QStringList texts;
    const QAbstractItemModel* model = list->model();
    for (int row = 0; model && row < model->rowCount(); ++row) {
        texts << model->index(row, column).data(Qt::DisplayRole).toString();
    }
    return texts;
}
