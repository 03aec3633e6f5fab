#pragma once

#include <QDir>
#include <QFile>
#include <QString>

// The spreadsheet fixtures written by tests/support/sheets/make_sheets.py.
inline QString SheetFixture(const QString& name) {
    return QDir(QStringLiteral(KELVO_SHEETS_DIR)).filePath(name);
}

// Copies a fixture into a folder under another name (the imports want
// "questions.xls" or "examinee.xls"); returns the new path.
inline QString CopySheetFixture(const QString& name, const QString& folder, const QString& as) {
    const QString target = QDir(folder).filePath(as);
    QFile::remove(target);
    QFile::copy(SheetFixture(name), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}
