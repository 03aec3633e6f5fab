#pragma once

#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "widgets.h"

// Drives the composition screen as a user would, for its screen tests and
// the road test.

inline const char* const kGroups[] = {"single", "judge", "multi"};

inline QByteArray Name(int group, const char* part) {
    return QByteArray(kGroups[group]) + part;
}

// A choice made by the user: the item, then the signal only a user's pick
// sends (the screen acts on that one, not on changes the program makes).
inline void Pick(QWidget* root, const char* combo, const QString& text) {
    auto* box = Child<QComboBox>(root, combo);
    if (!box) {
        return;
    }
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    QVERIFY(box->isEnabled());
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Key presses carrying their text, as an input method delivers them; QTest's
// own key clicks take ASCII only.
inline void Keys(QWidget* field, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

// Typing replaces what the edit held, key by key, so that the screen sees
// the edits a user makes.
inline void TypeKeys(QWidget* root, const char* edit, const QString& text) {
    auto* field = Child<QLineEdit>(root, edit);
    if (!field) {
        return;
    }
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    Keys(field, text);
}

inline QString TextOf(QWidget* root, const char* edit) {
    auto* field = Child<QLineEdit>(root, edit);
    return field ? field->text() : QStringLiteral("<missing>");
}

// One entry of a group: difficulty, points (when the edit takes them),
// count, "确定".
inline void Entry(QWidget* screen, int group, const QString& object, const QString& difficulty,
                  const QString& points, const QString& count) {
    Pick(screen, "objectComboBox", object);
    Pick(screen, Name(group, "DifficultyComboBox"), difficulty);
    if (!Child<QLineEdit>(screen, Name(group, "PointsEdit"))->isReadOnly()) {
        TypeKeys(screen, Name(group, "PointsEdit"), points);
    }
    TypeKeys(screen, Name(group, "CountEdit"), count);
    Click(screen, Name(group, "AcceptButton"));
}
