// kelvo-xls-reader PATH SHEET [zip]: parses an Excel 97-2003 workbook (or,
// with "zip", an .xlsx or .ods one) and writes the sheet to standard output in
// the stream of xls_reader.h. Kelvo runs it so that a file which breaks a
// parser cannot take the program down.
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
    const bool zip = args.size() == 4 && args[3] == QLatin1String(xls_reader::kZipArgument);
    if (args.size() != 3 && !zip) {
        std::fprintf(stderr, "usage: kelvo-xls-reader PATH SHEET [zip]\n");
        return 2;
    }
    const SheetError error = zip ? xls_reader::StreamZipSheet(args[1], args[2], stdout)
                                 : xls_reader::StreamSheet(args[1], args[2], stdout);
    std::fputc(xls_reader::kEndTag, stdout);
    PutNumber(static_cast<qint32>(error));
    std::fflush(stdout);
    return 0;
}
