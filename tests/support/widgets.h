#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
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
