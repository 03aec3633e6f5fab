#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QWidget>

// The controls of a screen a user acts on: buttons, edits, combos, lists and
// pickers that are shown and enabled (their own inner parts left out).
inline QList<QWidget*> UserControls(QWidget* screen) {
    QList<QWidget*> controls;
    for (QWidget* widget : screen->findChildren<QWidget*>()) {
        const bool control =
            qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
            qobject_cast<QComboBox*>(widget) ||
            (qobject_cast<QAbstractItemView*>(widget) && !qobject_cast<QHeaderView*>(widget)) ||
            qobject_cast<QAbstractSpinBox*>(widget);
        if (!control || !widget->isVisibleTo(screen) || !widget->isEnabled()) {
            continue;
        }
        bool inner = false;
        for (QWidget* up = widget->parentWidget(); up && up != screen; up = up->parentWidget()) {
            inner = inner || qobject_cast<QComboBox*>(up) || qobject_cast<QAbstractSpinBox*>(up) ||
                    qobject_cast<QAbstractItemView*>(up);
        }
        if (!inner) {
            controls << widget;
        }
    }
    return controls;
}

// Object names of the controls that Tab never reaches from the first one, or
// that have no accessible name. The screen must be shown.
inline QStringList KeyboardGaps(QWidget* screen) {
    QStringList gaps;
    const QList<QWidget*> controls = UserControls(screen);
    for (QWidget* control : controls) {
        const QAccessibleInterface* access = QAccessible::queryAccessibleInterface(control);
        if (!access || access->text(QAccessible::Name).trimmed().isEmpty()) {
            gaps << control->objectName() + QStringLiteral(" (no name)");
        }
    }
    QApplication::setActiveWindow(screen);
    screen->activateWindow();
    if (!QTest::qWaitForWindowActive(screen) || controls.isEmpty()) {
        return gaps << QStringLiteral("(window not active)");
    }
    controls.first()->setFocus(Qt::TabFocusReason);
    QSet<QWidget*> reached;
    for (int press = 0; press < 3 * controls.size(); ++press) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus) {
            break;
        }
        reached << focus;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    for (QWidget* control : controls) {
        // A combo or picker hands its focus to its inner edit.
        bool hit = reached.contains(control);
        for (QWidget* focus : reached) {
            hit = hit || control->isAncestorOf(focus);
        }
        if (!hit) {
            gaps << control->objectName() + QStringLiteral(" (not reached)");
        }
    }
    return gaps;
}
