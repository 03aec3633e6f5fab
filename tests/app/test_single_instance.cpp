#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "temp_installation.h"

namespace {

// The first line of a QLockFile names the process that holds it.
qint64 LockHolder(const QString& lockFile) {
    QFile file(lockFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    return file.readLine().trimmed().toLongLong();
}

}  // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void secondStartEndsSilentlyAndAKilledRunDoesNotBlock();

private:
    void Start(QProcess& process);

    QString m_workFolder;
    QProcessEnvironment m_environment;
};

void TestSingleInstance::Start(QProcess& process) {
    process.setProgram(QStringLiteral(KELVO_PROGRAM));
    process.setWorkingDirectory(m_workFolder);
    process.setProcessEnvironment(m_environment);
    process.start();
    QVERIFY(process.waitForStarted());
}

void TestSingleInstance::secondStartEndsSilentlyAndAKilledRunDoesNotBlock() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    m_workFolder = installation.Path();
    // A temp folder of its own keeps this test's lock apart from any other run.
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_environment.insert(QStringLiteral("TMPDIR"), temp.path());
    // Keeps Qt's own start-up notes out of what the program prints.
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), temp.path());
    const QString lockFile = temp.filePath(QStringLiteral("Kelvo.lock"));

    QProcess first;
    Start(first);
    QTRY_COMPARE_WITH_TIMEOUT(LockHolder(lockFile), first.processId(), 30000);

    QProcess second;
    Start(second);
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    QCOMPARE(second.readAllStandardError(), QByteArray());
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(LockHolder(lockFile), first.processId());

    // A run that crashed leaves its lock behind; the next start takes it over.
    first.kill();
    QVERIFY(first.waitForFinished(30000));
    QVERIFY(QFile::exists(lockFile));

    QProcess third;
    Start(third);
    QTRY_COMPARE_WITH_TIMEOUT(LockHolder(lockFile), third.processId(), 30000);
    QVERIFY(!third.waitForFinished(1000));
    QCOMPARE(third.state(), QProcess::Running);
    third.kill();
    QVERIFY(third.waitForFinished(30000));
}

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
