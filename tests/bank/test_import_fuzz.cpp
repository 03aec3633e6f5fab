/*
 * Sends many broken workbooks, made by RunSheetFuzz from one seed, through ImportQuestions on one
 * bank connection that every input shares. For each input the callback returns an empty string
 * when the outcome is acceptable, and otherwise a description that RunSheetFuzz gathers into
 * report.faults. Refusals are checked by comparing Fingerprint before and after the import.
 */
#include <QTest>

#include "bank/question_import.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "sheet_mutator.h"
#include "temp_installation.h"

// Broken workbooks through the whole question import in every run: each is
// imported or refused with a message, and a refusal leaves the bank as it
// was. KELVO_FUZZ_COUNT and KELVO_FUZZ_SEED change the run.
class TestImportFuzz : public QObject {
    Q_OBJECT

private slots:
    void importSurvivesBrokenWorkbooks();
};

namespace {

// The fingerprint combines the row count with every row's ID, number and stem. An inserted,
// deleted or renumbered row, or a changed stem, changes it.
QString Fingerprint(CADOConn& bank) {
    const CRecordset rs = bank.Query(
        QStringLiteral("select count(*), group_concat(ID || ':' || 编号 || ':' || 题干, ';') "
                       "from question"));
    return rs.At(0, 0).toString() + QLatin1Char('/') + rs.At(0, 1).toString();
}

}  // namespace

void TestImportFuzz::importSurvivesBrokenWorkbooks() {
    const int count = FuzzCount(200);
    const quint32 seed = FuzzSeed(77u);
    TempInstallation inst;
    QVERIFY(inst.IsValid());
    CADOConn bank;
    QVERIFY(bank.Connect(kQuestionsDb));
    int imported = 0;
    const FuzzReport report =
        RunSheetFuzz(count, seed, QStringLiteral("questions.xls"), [&](const QString& path) {
            const QString before = Fingerprint(bank);
            const ImportOutcome outcome = ImportQuestions(bank, path);
            // Every outcome, successful or not, must carry a message.
            if (outcome.message.isEmpty()) {
                return QStringLiteral("no message");
            }
            if (outcome.status == ImportOutcome::Status::Imported) {
                ++imported;
                // A successful import must report its counts, and that message starts with the
                // count text.
                return outcome.message.startsWith(QStringLiteral("导入数据"))
                           ? QString()
                           : QStringLiteral("imported with: %1").arg(outcome.message);
            }
            if (Fingerprint(bank) != before) {
                return QStringLiteral("refused (%1) but the bank changed").arg(outcome.message);
            }
            return QString();
        });
    // The seed is logged so that the same inputs can be produced again.
    qInfo("seed %u: %d inputs, %d imported, slowest %lld ms (%s)", seed, report.inputs, imported,
          report.slowestMs, qPrintable(report.slowest));
    QCOMPARE(report.inputs, count);
    QVERIFY2(report.faults.isEmpty(), qPrintable(report.faults.join(QLatin1Char('\n'))));
    // The shared connection must not be left failed after all the inputs.
    QVERIFY(!bank.Failed());
}

QTEST_GUILESS_MAIN(TestImportFuzz)
#include "test_import_fuzz.moc"
