#pragma once

#include <QDir>
#include <QFile>
#include <QString>

// The spreadsheet fixtures written by tests/support/sheets/make_sheets.py.
inline QString SheetFixture(const QString& name) {
    return QDir(QStringLiteral(KELVO_SHEETS_DIR)).filePath(name);
}

// long_text() of make_sheets.py: CJK characters that never repeat in a short
// run, so that a text cut or joined wrongly shows.
inline QString LongText(int count, int seed) {
    QString text;
    for (int i = 0; i < count; ++i) {
        text += QChar(0x4E00 + (i * 7919 + seed) % 20902);
    }
    return text;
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
