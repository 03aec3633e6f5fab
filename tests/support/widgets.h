#pragma once

#include <QAbstractButton>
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
