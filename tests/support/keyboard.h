#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QWidget>

// The controls of a screen a user acts on: buttons, edits, combos, lists and
// pickers, shown or not (the parts Qt builds inside a control left out).
inline QList<QWidget*> UserControls(QWidget* screen) {
    QList<QWidget*> controls;
    for (QWidget* widget : screen->findChildren<QWidget*>()) {
        const bool control =
            qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
            qobject_cast<QComboBox*>(widget) ||
            (qobject_cast<QAbstractItemView*>(widget) && !qobject_cast<QHeaderView*>(widget)) ||
            qobject_cast<QAbstractSpinBox*>(widget);
        if (!control || widget->objectName().startsWith(QLatin1String("qt_"))) {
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

// How a gap names its control: the object name, else its class and text.
inline QString ControlName(QWidget* control) {
    if (!control->objectName().isEmpty()) {
        return control->objectName();
    }
    const auto* button = qobject_cast<QAbstractButton*>(control);
    return QString::fromLatin1(control->metaObject()->className()) + QLatin1Char('"') +
           (button ? button->text() : QString()) + QLatin1Char('"');
}

// Every control without an accessible name or that never takes the
// keyboard's focus, and every shown and enabled one that Tab, pressed again
// and again from the first, never reaches (a radio button counts as reached
// with its group). The screen is shown and made the
// active window for the walk. `count` receives how many controls were looked at.
inline QStringList KeyboardGaps(QWidget* screen, int* count = nullptr) {
    QStringList gaps;
    const QList<QWidget*> controls = UserControls(screen);
    if (count) {
        *count = int(controls.size());
    }
    for (QWidget* control : controls) {
        const QAccessibleInterface* access = QAccessible::queryAccessibleInterface(control);
        if (!access || access->text(QAccessible::Name).trimmed().isEmpty()) {
            gaps << ControlName(control) + QStringLiteral(" (no name)");
        }
        if (!(control->focusPolicy() & Qt::TabFocus)) {
            gaps << ControlName(control) + QStringLiteral(" (no keyboard)");
        }
    }
    screen->show();
    QApplication::setActiveWindow(screen);
    screen->activateWindow();
    if (!QTest::qWaitForWindowActive(screen)) {
        return gaps << QStringLiteral("(window not active)");
    }
    QList<QWidget*> usable;
    for (QWidget* control : controls) {
        if (control->isVisibleTo(screen) && control->isEnabled()) {
            usable << control;
        }
    }
    if (usable.isEmpty()) {
        return gaps;
    }
    usable.first()->setFocus(Qt::TabFocusReason);
    QSet<QWidget*> reached;
    for (int press = 0; press < 3 * usable.size(); ++press) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus) {
            break;
        }
        reached << focus;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // Tab enters a group of radio buttons at its checked one; the arrow keys
    // move within the group.
    const auto sameGroup = [](QWidget* control, QWidget* focus) {
        auto* radio = qobject_cast<QRadioButton*>(control);
        auto* other = qobject_cast<QRadioButton*>(focus);
        if (!radio || !other) {
            return false;
        }
        if (radio->group()) {
            return radio->group() == other->group();
        }
        return radio->autoExclusive() && other->autoExclusive() &&
               radio->parentWidget() == other->parentWidget();
    };
    for (QWidget* control : usable) {
        // A combo or picker hands its focus to its inner edit.
        bool hit = reached.contains(control);
        for (QWidget* focus : reached) {
            hit = hit || control->isAncestorOf(focus) || sameGroup(control, focus);
        }
        if (!hit) {
            gaps << ControlName(control) + QStringLiteral(" (not reached)");
        }
    }
    return gaps;
}
