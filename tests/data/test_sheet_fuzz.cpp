#include <QTest>

#include "data/sheet_reader.h"
#include "sheet_mutator.h"

// A few hundred broken workbooks through the reader in every run: each must
// come back read or refused with a message that names the file, never crash
// or hang. KELVO_FUZZ_COUNT and KELVO_FUZZ_SEED change the run.
class TestSheetFuzz : public QObject {
    Q_OBJECT

private slots:
    void readerSurvivesBrokenWorkbooks();
};

void TestSheetFuzz::readerSurvivesBrokenWorkbooks() {
    const int count = FuzzCount(300);
    const quint32 seed = FuzzSeed(20240613u);
    int refused = 0;
    const FuzzReport report =
        RunSheetFuzz(count, seed, QStringLiteral("questions.xls"), [&](const QString& path) {
            SheetTable table;
            const SheetReadResult result = ReadSheet(path, QStringLiteral("Sheet1"), &table);
            if (result.Ok()) {
                return result.message.isEmpty() ? QString() : QStringLiteral("message on success");
            }
            ++refused;
            if (!result.message.contains(path) || !table.rows.empty() || !table.header.isEmpty()) {
                return QStringLiteral("refusal without the file's name or with rows: %1")
                    .arg(result.message);
            }
            return QString();
        });
    qInfo("seed %u: %d inputs, %d refused, slowest %lld ms (%s)", seed, report.inputs, refused,
          report.slowestMs, qPrintable(report.slowest));
    QCOMPARE(report.inputs, count);
    QVERIFY2(report.faults.isEmpty(), qPrintable(report.faults.join(QLatin1Char('\n'))));
    QVERIFY(refused > count / 4);
}

QTEST_GUILESS_MAIN(TestSheetFuzz)
#include "test_sheet_fuzz.moc"
