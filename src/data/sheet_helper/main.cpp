// kelvo-sheet-reader PATH SHEET: parses the worksheet SHEET of an Excel
// 97-2003, Excel or OpenDocument workbook and writes it to standard output as
// the records of data/sheet_stream.h. Kelvo runs it so that a file which
// breaks a parser cannot take the program down.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "data/sheet_stream.h"
#include "freexl_sheet.h"
#include "row_writer.h"
#include "zip_sheet.h"

namespace {

// An Office file with an opening password is a compound file whose only
// payload is a stream named "EncryptedPackage".
bool IsEncryptedOfficePackage(const QByteArray& bytes) {
    static const QByteArray name = [] {
        const QString text = QStringLiteral("EncryptedPackage");
        return QByteArray(reinterpret_cast<const char*>(text.utf16()),
                          static_cast<int>(text.size() * 2));
    }();
    return bytes.contains(name);
}

SheetError StreamSheet(const QString& path, const QString& sheetName, RowWriter& writer) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return SheetError::Unreadable;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    static const QByteArray compoundMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (bytes.startsWith(compoundMagic)) {
        return IsEncryptedOfficePackage(bytes) ? SheetError::Encrypted
                                               : StreamFreeXlSheet(path, sheetName, writer);
    }
    if (bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06")) {
        return StreamZipSheet(path, sheetName, writer);
    }
    return bytes.isEmpty() ? SheetError::Empty : SheetError::NotWorkbook;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: %s PATH SHEET\n", sheet_stream::kHelperName);
        return 2;
    }
    RowWriter writer(stdout);
    writer.End(StreamSheet(args[1], args[2], writer));
    return 0;
}
