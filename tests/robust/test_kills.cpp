// Every writing operation killed at random moments: afterwards every seal
// verifies, every 编号 runs 1 … N, results and taken marks agree, the files
// pass the engine's integrity check, the next start raises no tamper stop,
// and an exam killed while it runs continues with what was given.

#include <QtTest>

#include "harness.h"

class TestKills : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void operation_data();
    void operation();

private:
    std::unique_ptr<KillHarness> m_harness;
};

void TestKills::initTestCase() {
    // A fixed seed: a failure here is found again by running again.
    const quint32 seed = qEnvironmentVariableIsSet("KELVO_KILL_SEED")
                             ? qEnvironmentVariable("KELVO_KILL_SEED").toUInt()
                             : 20261215u;
    m_harness = std::make_unique<KillHarness>(
        HarnessPrograms{QStringLiteral(KELVO_KILLEE_PATH), QStringLiteral(KELVO_SETUP_PROGRAM)},
        seed);
    QString error;
    QVERIFY2(m_harness->Prepare(&error), qPrintable(error));
}

void TestKills::operation_data() {
    QTest::addColumn<int>("index");
    const std::vector<KillOperation> operations = KillHarness::Operations();
    for (size_t i = 0; i < operations.size(); ++i) {
        QTest::newRow(qPrintable(operations[i].name)) << int(i);
    }
}

void TestKills::operation() {
    QFETCH(int, index);
    // A dozen kills each (some 150 in all) keeps the sanitized suite within
    // a few minutes; the long form (kelvo-killrun) runs a thousand.
    const int kills =
        qEnvironmentVariableIsSet("KELVO_KILLS") ? qEnvironmentVariable("KELVO_KILLS").toInt() : 12;
    const KillOperation operation = KillHarness::Operations()[index];
    if (m_harness->OnServer() && operation.name == QLatin1String("installation")) {
        // Kelvo's tables are made on the server in one transaction; the demo
        // that follows is several, and a database once written is never set up
        // again, so a killed setup is run anew on another empty database.
        QSKIP("the installation on a server is checked by test_server_exam_room");
    }
    const KillReport report = m_harness->Run(operation, kills);
    qInfo("%s: %d kills, %d continued exams, %d installations run again",
          qPrintable(report.operation), report.kills, report.resumed, report.reinstalled);
    QVERIFY2(report.faults.isEmpty(), qPrintable(report.faults.join(QLatin1Char('\n'))));
    QCOMPARE(report.kills, kills);
    if (operation.name == QLatin1String("answering")) {
        QVERIFY(report.resumed > 0);
    }
}

QTEST_MAIN(TestKills)
#include "test_kills.moc"
