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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: kelvo-xls-reader PATH SHEET\n");
        return 2;
    }
    const SheetError error = xls_reader::StreamSheet(args[1], args[2], stdout);
    std::fputc(xls_reader::kEndTag, stdout);
    PutNumber(static_cast<qint32>(error));
    std::fflush(stdout);
    return 0;
}
