// kelvo-sheet-reader PATH SHEET: parses the worksheet SHEET of an Excel
// 97-2003, Excel or OpenDocument workbook and writes it to standard output as
// the records of data/sheet_stream.h. Kelvo runs it so that a file which
// breaks a parser cannot take the program down; the limits it sets itself at
// start keep any file from costing more than a bounded share of the machine.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <new>

#include "biff_sheet.h"
#include "compound_file.h"
#include "data/sheet_stream.h"
#include "freexl_sheet.h"
#include "ods_sheet.h"
#include "row_writer.h"
#include "xlsx_sheet.h"
#include "zip_part.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVO_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KELVO_ASAN 1
#endif

namespace {

// Reading the largest sheet a spreadsheet holds takes far less; a file that
// needs more is refused, not read.
constexpr rlim_t kCpuSeconds = 300;
constexpr rlim_t kAddressSpaceBytes = 512ULL * 1024 * 1024;

void LimitResources() {
    const rlimit cpu{kCpuSeconds, kCpuSeconds + 10};
    setrlimit(RLIMIT_CPU, &cpu);
#ifndef KELVO_ASAN
    // The sanitizers reserve terabytes of address space for themselves; their
    // builds bound memory by their own option below instead.
    const rlimit memory{kAddressSpaceBytes, kAddressSpaceBytes};
    setrlimit(RLIMIT_AS, &memory);
#endif
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
}

SheetError ReadCompound(const QString& path, const QString& sheetName, RowWriter& writer) {
    CompoundFile file;
    if (!file.Open(path)) {
        return SheetError::Damaged;
    }
    // An Office file saved with a password keeps its content encrypted in
    // this stream (an .xlsx, or an .xls as Excel 2007 and later encrypt it).
    if (file.Has(QStringLiteral("EncryptedPackage")) ||
        file.Has(QStringLiteral("EncryptionInfo"))) {
        return SheetError::Encrypted;
    }
    if (file.Has(QStringLiteral("Workbook"))) {
        const SheetError error = StreamBiffSheet(file, sheetName, writer);
        if (error != SheetError::NotWorkbook) {
            return error;
        }
    } else if (!file.Has(QStringLiteral("Book"))) {
        return SheetError::NotWorkbook;
    }
    // Excel 5.0/95 and older.
    return StreamFreeXlSheet(path, sheetName, writer);
}

SheetError ReadZip(const QString& path, const QString& sheetName, RowWriter& writer) {
    ZipArchive zip;
    SheetError error = zip.Open(path);
    if (error != SheetError::None) {
        return error;
    }
    if (zip.Has(QStringLiteral("mimetype"))) {
        QByteArray type;
        if ((error = zip.ReadSmall(QStringLiteral("mimetype"), &type)) != SheetError::None) {
            return error;
        }
        return type.trimmed().startsWith("application/vnd.oasis.opendocument.spreadsheet")
                   ? StreamOdsSheet(zip, sheetName, writer)
                   : SheetError::NotWorkbook;
    }
    if (zip.Has(QStringLiteral("[Content_Types].xml"))) {
        return StreamXlsxSheet(zip, sheetName, writer);
    }
    return SheetError::NotWorkbook;
}

SheetError StreamSheet(const QString& path, const QString& sheetName, RowWriter& writer) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return SheetError::Unreadable;
    }
    const QByteArray head = file.read(8);
    file.close();
    try {
        if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
            return ReadCompound(path, sheetName, writer);
        }
        if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06")) {
            return ReadZip(path, sheetName, writer);
        }
    } catch (const std::bad_alloc&) {
        return SheetError::TooLarge;
    }
    return head.isEmpty() ? SheetError::Empty : SheetError::NotWorkbook;
}

}  // namespace

#ifdef KELVO_ASAN
// Under the address sanitizer the helper ends when its memory passes this.
extern "C" const char* __asan_default_options() {
    return "hard_rss_limit_mb=1536";
}
#endif

int main(int argc, char** argv) {
    LimitResources();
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
