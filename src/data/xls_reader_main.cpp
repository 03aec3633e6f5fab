// kelvo-xls-reader PATH SHEET: parses an Excel 97-2003 workbook and writes the
// sheet to standard output in the stream of xls_reader.h. Kelvo runs it so
// that a file which breaks the parser cannot take the program down.
#include <QCoreApplication>
#include <QtEndian>
#include <cstdio>

#include "xls_reader.h"

namespace {

void PutNumber(qint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    std::fwrite(bytes, 1, sizeof bytes, stdout);
}

void PutCells(char tag, const QStringList& cells) {
    std::fputc(tag, stdout);
    PutNumber(static_cast<qint32>(cells.size()));
    for (const QString& cell : cells) {
        const QByteArray text = cell.toUtf8();
        PutNumber(static_cast<qint32>(text.size()));
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: kelvo-xls-reader PATH SHEET\n");
        return 2;
    }
    SheetTable table;
    const SheetError error =
        xls_reader::ReadInProcess(args[1], args[2], &table, [](int done, int total) {
            std::fputc(xls_reader::kProgressTag, stdout);
            PutNumber(done);
            PutNumber(total);
            std::fflush(stdout);
            return true;
        });
    if (error == SheetError::None) {
        PutCells(xls_reader::kHeaderTag, table.header);
        for (const QStringList& row : table.rows) {
            PutCells(xls_reader::kRowTag, row);
        }
    }
    std::fputc(xls_reader::kEndTag, stdout);
    PutNumber(static_cast<qint32>(error));
    std::fflush(stdout);
    return 0;
}
