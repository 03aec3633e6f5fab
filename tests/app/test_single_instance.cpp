/*
 * Runs the program under test as separate processes, each with an offscreen display, its own
 * temporary and runtime folders, and the installation folder as working directory. The tests then
 * watch the lock file beside the data. LockHolder reads the process id from the lock's first line,
 * and the tests poll it until it names the process they started. init builds a fresh installation
 * and environment before every test, so each test starts with no lock, and environment changes
 * made in one test do not carry into the next.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "temp_installation.h"

namespace {

// The first line of a QLockFile names the process that holds it.
qint64 LockHolder(const QString& lockFile) {
    // Returns -1 while the file cannot be opened, for example before the program has written it.
    // An empty or non-numeric first line gives 0 from toLongLong, so neither case matches a real
    // process id.
    QFile file(lockFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    return file.readLine().trimmed().toLongLong();
}

}  // namespace

// Every slot uses the installation, lock path and environment that init prepares. Start reads
// m_environment at call time, so a change affects only processes started after it.
class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void init();
    void secondStartEndsSilentlyAndAKilledRunDoesNotBlock();
    void lockFileNamingNoHolderDoesNotBlock_data();
    void lockFileNamingNoHolderDoesNotBlock();
    void oneCopyPerDataFolderWhateverTheEnvironment();
    void lockThatCannotBeTakenIsSaid();
    void incompleteInstallationIsRefused();

private:
    // Launches the program with the current work folder and environment, and fails the test if the
    // process does not start.
    void Start(QProcess& process);
    // Waits until the program has said a problem on its error stream (its
    // box stays open), then ends it.
    QString SaidProblem(QProcess& process);

    std::unique_ptr<TempInstallation> m_installation;
    // Folder used as TMPDIR and XDG_RUNTIME_DIR for each started process; replaced by the next
    // init.
    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_lockFile;

    QString m_workFolder;
    // The system environment plus this test's overrides, handed to every process by Start.
    QProcessEnvironment m_environment;
};

void TestSingleInstance::Start(QProcess& process) {
    process.setProgram(QStringLiteral(KELVO_PROGRAM));
    process.setWorkingDirectory(m_workFolder);
    process.setProcessEnvironment(m_environment);
    process.start();
    QVERIFY(process.waitForStarted());
}

void TestSingleInstance::init() {
    // Destroys the previous installation before its replacement is built, so the two never exist
    // at once.
    m_installation.reset();
    m_installation = std::make_unique<TempInstallation>();
    QVERIFY(m_installation->IsValid());
    m_workFolder = m_installation->Path();
    // A temp folder of its own keeps this test's lock apart from any other run.
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    m_environment = QProcessEnvironment::systemEnvironment();
    // Lets the program open its window with no display present.
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_environment.insert(QStringLiteral("TMPDIR"), m_temp->path());
    // Keeps Qt's own start-up notes out of what the program prints.
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_temp->path());
    // The lock lies beside the data it protects.
    m_lockFile = QDir(m_workFolder).filePath(QStringLiteral("kelvo.lock"));
}

QString TestSingleInstance::SaidProblem(QProcess& process) {
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    // Reads in 200 ms slices and stops at the first complete line, after 30 s, or once the process
    // is no longer running.
    while (!said.contains('\n') && waited.elapsed() < 30000 &&
           process.state() == QProcess::Running) {
        process.waitForReadyRead(200);
        said += process.readAllStandardError();
    }
    // The box stays open after the message, so the process has to be killed here. The final read
    // keeps any text written after the last slice.
    process.kill();
    process.waitForFinished(30000);
    said += process.readAllStandardError();
    return QString::fromLocal8Bit(said);
}

void TestSingleInstance::oneCopyPerDataFolderWhateverTheEnvironment() {
    QProcess first;
    Start(first);
    // The second copy starts only once the first one holds the lock.
    QTRY_COMPARE_WITH_TIMEOUT(LockHolder(m_lockFile), first.processId(), 30000);
    // Another temporary folder and another user name change nothing.
    QTemporaryDir otherTemp;
    m_environment.insert(QStringLiteral("TMPDIR"), otherTemp.path());
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherTemp.path());
    m_environment.insert(QStringLiteral("USER"), QStringLiteral("someone-else"));
    QProcess second;
    Start(second);
    // Finding the first copy's lock, the second copy ends by itself with code 0 and prints
    // nothing. Its changed TMPDIR, XDG_RUNTIME_DIR and USER leave the lock path unchanged, because
    // that path lies in the work folder.
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAllStandardError(), QByteArray());
    QCOMPARE(first.state(), QProcess::Running);
    first.kill();
    QVERIFY(first.waitForFinished(30000));
}

void TestSingleInstance::lockThatCannotBeTakenIsSaid() {
    // A folder where the lock belongs keeps every copy from knowing whether
    // another one runs: said, never a silent end.
    QVERIFY(QDir(m_workFolder).mkdir(QStringLiteral("kelvo.lock")));
    QProcess kelvo;
    Start(kelvo);
    // A folder at the lock path cannot be opened as a lock file. The message must name that path.
    const QString said = SaidProblem(kelvo);
    QVERIFY2(said.contains(m_lockFile) && said.contains(QStringLiteral("无法启动")),
             qPrintable(said));
}

void TestSingleInstance::incompleteInstallationIsRefused() {
    // Without this data file the program must refuse to start, and its message must name both the
    // file and the installation folder.
    QVERIFY(QFile::remove(QDir(m_workFolder).filePath(QStringLiteral("questions.mdb"))));
    QProcess kelvo;
    Start(kelvo);
    const QString said = SaidProblem(kelvo);
    QVERIFY2(said.contains(QStringLiteral("缺少：questions.mdb")) && said.contains(m_workFolder),
             qPrintable(said));
}

void TestSingleInstance::secondStartEndsSilentlyAndAKilledRunDoesNotBlock() {
    const QString& lockFile = m_lockFile;

    QProcess first;
    Start(first);
    QTRY_COMPARE_WITH_TIMEOUT(LockHolder(lockFile), first.processId(), 30000);

    QProcess second;
    Start(second);
    QVERIFY(second.waitForFinished(30000));
    // A silent end: normal exit, code 0, and nothing on either output stream.
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    QCOMPARE(second.readAllStandardError(), QByteArray());
    QCOMPARE(first.state(), QProcess::Running);
    // The second start did not overwrite the lock; it still names the first process.
    QCOMPARE(LockHolder(lockFile), first.processId());

    // A run that crashed leaves its lock behind; the next start takes it over.
    first.kill();
    QVERIFY(first.waitForFinished(30000));
    // Killing the first process leaves its lock file behind for the third start to take over.
    QVERIFY(QFile::exists(lockFile));

    QProcess third;
    Start(third);
    QTRY_COMPARE_WITH_TIMEOUT(LockHolder(lockFile), third.processId(), 30000);
    // If waitForFinished returns false, the third copy kept running for at least another second
    // instead of ending as a duplicate.
    QVERIFY(!third.waitForFinished(1000));
    QCOMPARE(third.state(), QProcess::Running);
    third.kill();
    QVERIFY(third.waitForFinished(30000));
}

// Both contents give LockHolder 0, so neither names a live process.
void TestSingleInstance::lockFileNamingNoHolderDoesNotBlock_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("garbage") << QByteArray("\x01\x02 not a lock\n");
}

void TestSingleInstance::lockFileNamingNoHolderDoesNotBlock() {
    QFETCH(QByteArray, content);
    {
        QFile file(m_lockFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }
    QProcess kelvo;
    Start(kelvo);
    // The program replaces the unreadable content with its own process id.
    QTRY_COMPARE_WITH_TIMEOUT(LockHolder(m_lockFile), kelvo.processId(), 30000);
    QCOMPARE(kelvo.state(), QProcess::Running);
    kelvo.kill();
    QVERIFY(kelvo.waitForFinished(30000));
}

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
