// Importing questions from .xls and .xlsx: Kelvo's whole import (the helper
// parses, the program appends in one transaction, removes duplicates and
// renumbers) beside the physical limit: the bare parse of the same file plus
// the raw engine's insert of the same rows in one transaction. The bare parse
// of an .xls is FreeXL reading every cell; of an .xlsx, inflating the sheet
// and its shared strings and running the XML tokenizer over them, the least
// any reader must do. Beside them, the duplicate removal alone (work the
// import must do that the limit leaves out) and the helper's peak memory,
// which should stay flat as the rows grow.
//
//   bench_import [SIZE...]   default 1000 10000 100000; 1000000 is the
//                            largest sheet that is measured (.xls stops at
//                            65,535 rows after the header: with it, the
//                            65,536 rows the format holds)
// The workbooks are made once by tests/support/sheets/make_sheets.py
// (Debian's python3 with python3-xlwt, python3-xlsxwriter and python3-odf)
// into $TMPDIR/kelvo-bench-sheets.

#include <freexl.h>
#include <zip.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>

#include "bank/question_import.h"
#include "bench_support.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "data/sheet_reader.h"

namespace {

QString SheetFolder() {
    return QDir(QDir::tempPath()).filePath(QStringLiteral("kelvo-bench-sheets"));
}

QString Workbook(int rows, const char* suffix) {
    const QString folder = SheetFolder();
    const QString path = QDir(folder).filePath(QStringLiteral("bench_%1%2").arg(rows).arg(suffix));
    if (!QFile::exists(path)) {
        QDir().mkpath(folder);
        const QString script =
            QStringLiteral(KELVO_SOURCE_DIR "/tests/support/sheets/make_sheets.py");
        std::printf("writing %s ...\n", qPrintable(path));
        std::fflush(stdout);
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                              {script, QStringLiteral("--bench"), QString::number(rows), folder}) !=
                0 ||
            !QFile::exists(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
    }
    return path;
}

// The library's own parse: every cell of the sheet read once.
void ParseXls(const QString& path) {
    const void* handle = nullptr;
    freexl_open(QFile::encodeName(path).constData(), &handle);
    freexl_select_active_worksheet(handle, 0);
    unsigned int rows = 0;
    unsigned short columns = 0;
    freexl_worksheet_dimensions(handle, &rows, &columns);
    size_t bytes = 0;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            freexl_get_cell_value(handle, r, c, &cell);
            if (cell.type == FREEXL_CELL_SST_TEXT || cell.type == FREEXL_CELL_TEXT) {
                bytes += std::strlen(cell.value.text_value);
            }
        }
    }
    freexl_close(handle);
    if (bytes == 0) {
        std::exit(1);
    }
}

// Inflates one part of the archive and tokenizes its XML.
qint64 TokenizePart(zip_t* archive, const char* name) {
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (!file) {
        std::exit(1);
    }
    QXmlStreamReader xml;
    std::vector<char> chunk(64 * 1024);
    qint64 tokens = 0;
    zip_int64_t got;
    while ((got = zip_fread(file, chunk.data(), chunk.size())) > 0) {
        xml.addData(QByteArray(chunk.data(), static_cast<int>(got)));
        while (xml.readNext() != QXmlStreamReader::Invalid) {
            ++tokens;
        }
    }
    zip_fclose(file);
    return tokens;
}

void ParseXlsx(const QString& path) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) {
        std::exit(1);
    }
    const qint64 tokens = TokenizePart(archive, "xl/sharedStrings.xml") +
                          TokenizePart(archive, "xl/worksheets/sheet1.xml");
    zip_discard(archive);
    if (tokens == 0) {
        std::exit(1);
    }
}

// The rows the import writes, as the raw insert gets them; `peakKiB` is told
// the helper's peak memory while it read them.
std::vector<QStringList> SheetRows(const QString& path, qint64* peakKiB) {
    SheetTable table;
    const SheetReadResult read = ReadSheet(path, QStringLiteral("Sheet1"), &table);
    if (!read.Ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(read.message));
        std::exit(1);
    }
    *peakKiB = read.helperPeakKiB;
    return std::move(table.rows);
}

void RawInsert(const std::vector<QStringList>& rows) {
    bench::RawDb db(kQuestionsDb);
    db.Exec(QStringLiteral("begin immediate"));
    {
        bench::Stmt insert(db,
                           QStringLiteral("insert into question (科目,题型,题干,答案,A,B,C,D,难度,"
                                          "对象) values (?,?,?,?,?,?,?,?,?,?)"));
        for (const QStringList& row : rows) {
            for (int c = 0; c < 10; ++c) {
                insert.Bind(c + 1, row[c].isEmpty() ? QVariant() : QVariant(row[c]));
            }
            insert.Run();
        }
    }
    db.Exec(QStringLiteral("commit"));
}

// The bank as the installation made it, copied before any run fills it, so
// that every size starts from the same empty bank rather than from the rows
// the size before left behind.
const QString kEmptyBank = QStringLiteral("questions.empty");

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Work the import must do beyond the limit: the duplicate removal over the
// whole bank, as the raw engine runs it on the rows the raw insert left.
void RawDuplicateRemoval() {
    bench::RawDb db(kQuestionsDb);
    db.Exec(QStringLiteral("begin immediate"));
    db.Exec(kRemoveDuplicateQuestionsSql);
    db.Exec(QStringLiteral("commit"));
}

struct Figures {
    double kelvo;
    double parse;
    double insert;
    double duplicates;
    qint64 helperPeakKiB;
};

Figures Measure(const QString& path, bool xls, int runs) {
    qint64 peakKiB = 0;
    const std::vector<QStringList> rows = SheetRows(path, &peakKiB);
    const auto emptyBank = [] {
        QFile::remove(kQuestionsDb);
        QFile::copy(kEmptyBank, kQuestionsDb);
    };
    std::vector<double> kelvo;
    std::vector<double> parse;
    std::vector<double> insert;
    std::vector<double> duplicates;
    for (int run = 0; run < runs; ++run) {
        // Alternate the order so that neither side always runs on a warm cache.
        const auto timeKelvo = [&] {
            emptyBank();
            kelvo.push_back(bench::TimeMs([&] {
                CADOConn bank;
                bank.Connect(kQuestionsDb);
                const ImportOutcome outcome = ImportQuestions(bank, path);
                if (outcome.status != ImportOutcome::Status::Imported) {
                    std::fprintf(stderr, "import failed: %s\n", qPrintable(outcome.message));
                    std::exit(1);
                }
            }));
        };
        const auto timeLimit = [&] {
            parse.push_back(bench::TimeMs([&] { xls ? ParseXls(path) : ParseXlsx(path); }));
            emptyBank();
            insert.push_back(bench::TimeMs([&] { RawInsert(rows); }));
            duplicates.push_back(bench::TimeMs(RawDuplicateRemoval));
        };
        if (run % 2 == 0) {
            timeKelvo();
            timeLimit();
        } else {
            timeLimit();
            timeKelvo();
        }
    }
    return {Median(kelvo), Median(parse), Median(insert), Median(duplicates), peakKiB};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes = bench::Sizes({1000, 10000, 100000});
    }
    bench::Installation installation;
    QFile::remove(kEmptyBank);
    QFile::copy(kQuestionsDb, kEmptyBank);
    std::printf(
        "Question import into an empty bank: Kelvo against the bare parse plus the raw insert "
        "in one transaction (medians)\n");
    struct Line {
        const char* format;
        int rows;
        Figures figures;
    };
    std::vector<Line> lines;
    for (const char* suffix : {".xls", ".xlsx"}) {
        const bool xls = qstrcmp(suffix, ".xls") == 0;
        int measured = -1;
        for (int size : sizes) {
            const int rows = xls ? std::min(size, 65535) : size;
            if (rows == measured) {
                continue;  // an .xls holds no more
            }
            measured = rows;
            // The largest sizes take long; their spread is small beside them.
            const int runs = rows >= 1000000 ? 1 : rows >= 100000 ? 3 : 5;
            const Figures f = Measure(Workbook(rows, suffix), xls, bench::Rounds(runs));
            const double limit = f.parse + f.insert;
            bench::PrintFigureLine(QStringLiteral("import ") + QLatin1String(suffix + 1), rows,
                                   f.kelvo, limit);
            std::printf("  helper peak %.1f MB\n", f.helperPeakKiB / 1024.0);
            std::fflush(stdout);
            lines.push_back({suffix, rows, f});
        }
    }
    std::printf("\n%-7s %8s %12s %12s %12s %12s %7s %12s %12s\n", "format", "rows", "Kelvo",
                "parse", "insert", "limit", "ratio", "duplicates", "helper peak");
    for (const Line& line : lines) {
        const Figures& f = line.figures;
        const double limit = f.parse + f.insert;
        std::printf("%-7s %8d %9.1f ms %9.1f ms %9.1f ms %9.1f ms %6.2fx %9.1f ms %9.1f MB\n",
                    line.format, line.rows, f.kelvo, f.parse, f.insert, limit, f.kelvo / limit,
                    f.duplicates, f.helperPeakKiB / 1024.0);
    }
    std::printf(
        "duplicates: the duplicate removal over the bank, which the import must run and the "
        "limit does not, timed alone on the raw engine; helper peak: the most memory the "
        "workbook helper held while it read the sheet\n");
    return 0;
}
