/*
 * Drives kill tests. Prepare builds a demo installation with the creator, times it, adds an exam
 * with many participants and seeded results, and checks the result, which becomes Base(); it must
 * run before Run. For each kill, Run copies Base() into a fresh folder, starts a child on one
 * operation, kills it after a random delay, then runs that operation's check. The check reads the
 * child's log of steps and compares it with the databases it left behind. Run adds independent
 * file reads and program verifiers, and every fault goes into a KillReport.
 */
#include "harness.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <map>

#include "app/admin_passwords.h"
#include "data/adoconn.h"
#include "data/data_source.h"
#include "data/message_seam.h"
#include "data/open_data.h"
#include "data/pg_session.h"
#include "data/schema.h"
#include "records/exam_questions.h"
#include "records/exam_rows.h"
#include "records/vocabulary.h"
#include "taking/entry.h"
#include "test_server.h"
#include "verify.h"

namespace {

// How long after "ready" a kill may come.
constexpr int kKillWindowMs = 1500;
// Upper bound, in milliseconds, on starting a child, waiting for its "ready" and waiting for any
// program run here to finish.
constexpr int kChildTimeoutMs = 120000;
// Participants of the extra exam, so that grading never runs out of
// examinees within one run.
constexpr int kExtraParticipants = 60;
// Exam arranged in Prepare with kExtraParticipants examinees.
const QString kExtraExam = QStringLiteral("批量测验");
// Paper the extra exam is arranged on.
const QString kDemoPaper = QStringLiteral("安全生产知识测验卷");

// Returns the child's log as lines, or an empty list when the log cannot be opened.
QStringList ReadLog(const QString& log) {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A line cut by the kill is no line.
    lines.removeLast();
    return lines;
}

// Runs f in dir as the working folder with a quiet seam.
template <class F>
auto InFolder(const QString& dir, RecordingSeam** seam, F f) {
    // Until f returns, dir is the current folder, so relative names such as kPersonnelDb resolve
    // inside it. Seam, data source and folder are then restored in reverse order of setup.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir);
    auto owned = std::make_unique<RecordingSeam>();
    *seam = owned.get();
    std::unique_ptr<MessageSeam> before = InstallMessageSeam(std::move(owned));
    // The folder's data, as the program opens it (on the server when the
    // folder names one).
    OpenData(dir);
    auto result = f();
    // The data source that OpenData chose is reset before the previous seam and folder come back.
    UseDataSource({});
    InstallMessageSeam(std::move(before));
    QDir::setCurrent(previous);
    return result;
}

// A database of a working folder: its file, or the server it names.
bool OpenIn(CADOConn& conn, const QString& dir, const QString& file) {
    // Only shared database names go to the server. Any other file, and every file of a folder with
    // no server, is opened as a path inside dir.
    const DataSource source = ConfiguredDataSource(dir, nullptr);
    if (source.IsServer() && IsSharedDatabaseName(file)) {
        return conn.ConnectServer(source.server);
    }
    return conn.Connect(QDir(dir).filePath(file));
}

// ---- Operation checks ----

// Password change and restore: the last password written, or the one being
// written when the kill came, logs in; the three hashes never disagree.
QStringList CheckPasswords(KillHarness&, const QString& dir, const QString& log, KillReport&) {
    // Each "try P" marks P as in flight, and each "done P" makes P the last password written and
    // ends the flight. Starting from the initial password covers a kill before any change
    // finished.
    QString done = InitialPassword(AdminRole::SystemAdmin);
    QString trying;
    for (const QString& line : ReadLog(log)) {
        if (line.startsWith(QLatin1String("try "))) {
            trying = line.mid(4);
        } else if (line.startsWith(QLatin1String("done "))) {
            done = line.mid(5);
            trying.clear();
        }
    }
    RecordingSeam* seam = nullptr;
    const QString accepted = InFolder(dir, &seam, [&] {
        // The finished password is tried before the in-flight one. The first accepted wins, and
        // DataDamaged stops the search at once.
        for (const QString& password : {done, trying}) {
            if (password.isEmpty()) {
                continue;
            }
            const LoginCheck check = CheckAdminLogin(
                AdminRole::SystemAdmin, AdminUserName(AdminRole::SystemAdmin), password);
            if (check == LoginCheck::Accepted) {
                return password;
            }
            if (check == LoginCheck::DataDamaged) {
                // The lambda returns one QString, so a marker string tells damaged hashes apart
                // from no login at all.
                return QStringLiteral("damaged");
            }
        }
        return QString();
    });
    if (accepted.isEmpty()) {
        return {QStringLiteral("neither %1 nor %2 logs in").arg(done, trying)};
    }
    if (accepted == QLatin1String("damaged")) {
        return {QStringLiteral("the stored password hashes disagree")};
    }
    return {};
}

// Answering: the exam continues, with every answer given and the time used
// within a few of its seconds.
QStringList CheckAnswers(KillHarness&, const QString& dir, const QString& log, KillReport& report) {
    const QStringList lines = ReadLog(log);
    if (!lines.contains(QLatin1String("started"))) {
        return {};  // killed before the exam began: nothing to continue
    }
    QString examinee;
    QString lastState;
    int triedOn = -1;  // the question the step in flight may have changed
    // Log grammar: "enter NAME", a "state ..." line after each finished step, and "try N" when a
    // step on question N begins. A later state line ends the flight.
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("enter "))) {
            examinee = line.mid(6);
        } else if (line.startsWith(QLatin1String("state "))) {
            lastState = line;
            triedOn = -1;
        } else if (line.startsWith(QLatin1String("try "))) {
            triedOn = line.mid(4).toInt();
        }
    }
    // No state line means no step finished, so there is nothing to compare.
    if (lastState.isEmpty()) {
        return {};
    }
    // state CURRENT USED PENDING STORED
    const QStringList state = lastState.split(QLatin1Char(' '));
    // Example: "state 3 42 - 1:A,2:BD" gives current 3, used 42, no pending choice, and stored
    // answers {1: A, 2: BD}.
    const int current = state.value(1).toInt();
    const int used = state.value(2).toInt();
    const QString pending = state.value(3) == QLatin1String("-") ? QString() : state.value(3);
    std::map<int, QString> stored;
    for (const QString& pair : state.value(4).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Everything after the first colon is the answer.
        stored[pair.section(QLatin1Char(':'), 0, 0).toInt()] = pair.section(QLatin1Char(':'), 1);
    }

    QStringList faults;
    RecordingSeam* seam = nullptr;
    InFolder(dir, &seam, [&] {
        CADOConn personnel;
        if (!personnel.Connect(kPersonnelDb)) {
            faults << QStringLiteral("personnel.mdb does not open");
            return 0;
        }
        // Department and job come from the participant row, so the examinee looks for the exam
        // with the same details the entry uses.
        const CRecordset who = personnel.Query(
            QStringLiteral("select 部门, 职务 from JoinExam where 姓名=? limit 1"), {examinee});
        const QString department = who.GetString(QStringLiteral("部门"));
        const QString job = who.GetString(QStringLiteral("职务"));
        personnel.Disconnect();
        const QDateTime now = QDateTime::currentDateTime();
        const EntryQueryResult listed = QueryOpenExams(examinee, department, job, now);
        if (listed.exams.empty()) {
            faults << QStringLiteral("%1 no longer finds the exam").arg(examinee);
            return 0;
        }
        ExamTicket ticket;
        const EnterResult result =
            EnterExam(listed.exams.front().examNo, listed.exams.front().examName, examinee,
                      department, job, now, &ticket);
        // The numeric value of any other result is put in the fault.
        if (result != EnterResult::Resumed) {
            faults << QStringLiteral("the exam did not continue (%1)").arg(int(result));
            return 0;
        }
        ++report.resumed;
        // While a step was in flight the position may have moved, so the current question is
        // compared only when the last logged step finished.
        if (triedOn < 0 && ticket.current != current) {
            faults << QStringLiteral("continues at question %1, not %2")
                          .arg(ticket.current)
                          .arg(current);
        }
        // The time used is written every few of its seconds.
        if (ticket.secondsUsed + 10 < used) {
            // Up to 10 seconds may be lost. With 42 logged, 32 kept passes and 31 fails.
            faults
                << QStringLiteral("%1 seconds used kept of %2").arg(ticket.secondsUsed).arg(used);
        }
        CADOConn exam;
        exam.Connect(kExamDb);
        const CRecordset rows =
            exam.Query(QStringLiteral("select 编号, 答题 from question order by 编号"));
        // Every question's answer must equal the last logged state. Questions absent from that
        // state must hold an empty answer.
        for (int r = 0; r < rows.GetRecordCount(); ++r) {
            const int number = rows.At(r, 0).toInt();
            if (number == triedOn || (triedOn >= 0 && number == ticket.current)) {
                continue;  // the step in flight may or may not have reached it
            }
            const QString expected = stored.count(number) ? stored[number] : QString();
            if (rows.At(r, 1).toString() != expected) {
                faults << QStringLiteral("question %1 holds '%2', not '%3'")
                              .arg(number)
                              .arg(rows.At(r, 1).toString(), expected);
            }
        }
        // The choice on screen comes back: the one given on this question,
        // or else its stored answer, shown again.
        if (triedOn < 0) {
            const QString expected = !pending.isEmpty()
                                         ? pending
                                         : (stored.count(current) ? stored[current] : QString());
            // The ticket's own pending choice wins. When it is empty, the stored answer of the
            // resumed question stands for what the screen shows.
            QString shown = ticket.pending;
            for (int r = 0; shown.isEmpty() && r < rows.GetRecordCount(); ++r) {
                if (rows.At(r, 0).toInt() == ticket.current) {
                    shown = rows.At(r, 1).toString();
                }
            }
            if (shown != expected) {
                faults << QStringLiteral("the choice on screen '%1' came back as '%2'")
                              .arg(expected, shown);
            }
        }
        // The value 0 is there only because InFolder hands back f's result; the faults are
        // collected by reference.
        return 0;
    });
    return faults;
}

// Counts rows of one file of the working folder; -1 when it cannot be read.
qint64 CountRows(const QString& dir, const QString& file, const QString& sql,
                 const QVariantList& params) {
    CADOConn conn;
    if (!OpenIn(conn, dir, file)) {
        return -1;
    }
    const CRecordset rows = conn.Query(sql, params);
    // The query must yield exactly one row, whose first column is read as the count; anything else
    // gives -1.
    return rows.IsOpen() && rows.GetRecordCount() == 1 ? rows.At(0, 0).toLongLong() : -1;
}

// A step the child finished must have succeeded: "WHAT ... 0" (or -1 for a
// row identity) after it is a failure reported as such by the program.
QStringList FailedSteps(const QStringList& lines, const QStringList& doneWords) {
    QStringList faults;
    for (const QString& line : lines) {
        const QStringList words = line.split(QLatin1Char(' '));
        // Example: with doneWords {created}, "created X 0" and "created X -1" are reported but
        // "created X 12" is not. Lines of other verbs are never looked at.
        if (doneWords.contains(words.first()) &&
            (words.last() == QLatin1String("0") || words.last() == QLatin1String("-1"))) {
            faults << QStringLiteral("the step failed: ") + line;
        }
    }
    return faults;
}

// Participants of every arrangement bearing that exam name, joined on the exam number.
qint64 ParticipantsOf(const QString& dir, const QString& examName) {
    return CountRows(dir, kPersonnelDb,
                     QStringLiteral("select count(*) from JoinExam j join ExamArrange a on "
                                    "j.考试号=a.考试号 where a.考试名称=?"),
                     {examName});
}

// Arrangements with that exam name; a whole exam has exactly one.
qint64 ArrangementsOf(const QString& dir, const QString& examName) {
    return CountRows(dir, kPersonnelDb,
                     QStringLiteral("select count(*) from ExamArrange where 考试名称=?"),
                     {examName});
}

// Exam creation: every exam saved is there with all its participants; the
// one being saved at the kill is there whole or not at all.
QStringList CheckCreatedExams(KillHarness&, const QString& dir, const QString& log, KillReport&) {
    const QStringList lines = ReadLog(log);
    QStringList faults = FailedSteps(lines, {QStringLiteral("created")});
    std::map<QString, qint64> wanted;  // name -> participants
    QString inFlight;
    // "create NAME N" begins saving NAME with N participants and "created ..." ends it. So
    // inFlight names the last exam begun and not finished, and a repeated name keeps its last
    // count.
    for (const QString& line : lines) {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.first() == QLatin1String("create")) {
            wanted[words.value(1)] = words.value(2).toLongLong();
            inFlight = words.value(1);
        } else if (words.first() == QLatin1String("created")) {
            inFlight.clear();
        }
    }
    for (const auto& [name, participants] : wanted) {
        const qint64 arranged = ArrangementsOf(dir, name);
        const qint64 rows = ParticipantsOf(dir, name);
        const bool whole = arranged == 1 && rows == participants;
        // A finished exam must be whole, and the one in flight may also be wholly absent. A
        // half-saved exam is a fault, for example 1 arrangement with 7 of 12 participants, or
        // participants with no arrangement.
        if (!whole && !(name == inFlight && arranged == 0 && rows == 0)) {
            faults << QStringLiteral("exam %1: %2 arrangements and %3 of %4 participants")
                          .arg(name)
                          .arg(arranged)
                          .arg(rows)
                          .arg(participants);
        }
    }
    return faults;
}

// Exam deletion: a deleted exam has left no arrangement, participant or
// result; the one being deleted at the kill is there whole or not at all.
QStringList CheckDeletedExams(KillHarness&, const QString& dir, const QString& log, KillReport&) {
    const QStringList lines = ReadLog(log);
    // Creation and grading steps in the log are held to the same rule as deletions.
    QStringList faults = FailedSteps(
        lines, {QStringLiteral("created"), QStringLiteral("deleted"), QStringLiteral("graded")});
    // Counts a deletion expects, taken from its log line, and whether it finished.
    struct Gone {
        qint64 participants = 0;
        qint64 results = 0;
        bool done = false;
    };
    std::map<QString, Gone> gone;
    for (const QString& line : lines) {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.first() == QLatin1String("delete")) {
            // The line form is "delete W P R NAME...". P participants and R results were there,
            // and the name runs from the fifth word on, so it may hold spaces; W is not read.
            gone[words.mid(4).join(QLatin1Char(' '))] = {words.value(2).toLongLong(),
                                                         words.value(3).toLongLong(), false};
        } else if (words.first() == QLatin1String("deleted")) {
            for (auto& [name, exam] : gone) {
                exam.done = true;  // only the last deletion can be in flight
            }
        }
    }
    for (const auto& [name, exam] : gone) {
        const qint64 arranged = ArrangementsOf(dir, name);
        const qint64 participants = ParticipantsOf(dir, name);
        const qint64 results =
            CountRows(dir, kPersonnelDb,
                      QStringLiteral("select count(*) from ExamScore where 考试名称=?"), {name});
        const bool absent = arranged == 0 && participants == 0 && results == 0;
        const bool whole =
            arranged == 1 && participants == exam.participants && results == exam.results;
        // Finished deletions must leave nothing. The one in flight may instead stay exactly as
        // logged, for example 1 arrangement with 60 participants and 5 results when the log said
        // 60 and 5.
        if (!absent && (exam.done || !whole)) {
            faults << QStringLiteral(
                          "deleted exam %1 keeps %2 arrangements, %3 participants and "
                          "%4 results")
                          .arg(name)
                          .arg(arranged)
                          .arg(participants)
                          .arg(results);
        }
    }
    return faults;
}

// A deletion of the bank or the register: what was deleted is gone (the
// picture of a deleted question may stay behind as a file of no row).
QStringList CheckDeletedRows(const QString& dir, const QString& log, const QString& deleteWord,
                             const QString& file, const QString& countSql) {
    const QStringList lines = ReadLog(log);
    // The verbs are built from deleteWord, for example "delete-question", "deleted-question ID"
    // and "added-question ...". Added steps reporting 0 or -1 are failures too.
    QStringList faults = FailedSteps(
        lines, {QStringLiteral("deleted-") + deleteWord, QStringLiteral("added-") + deleteWord});
    // The key of the last deletion finished, by its word after the verb.
    QString lastDone;
    for (const QString& line : lines) {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.first() == QStringLiteral("delete-") + deleteWord) {
            // A deletion begun after the last finished one clears the key, so the row check runs
            // only when the log ends with a finished deletion.
            lastDone.clear();
        } else if (words.first() == QStringLiteral("deleted-") + deleteWord) {
            lastDone = words.value(1);
        }
    }
    // An empty countSql turns the row check off, leaving only the step failures; the key is bound
    // as an integer.
    if (!countSql.isEmpty() && !lastDone.isEmpty() &&
        CountRows(dir, file, countSql, {lastDone.toLongLong()}) != 0) {
        faults
            << QStringLiteral("%1 %2 is still there after its deletion").arg(deleteWord, lastDone);
    }
    return faults;
}

QStringList CheckDeletedQuestions(KillHarness&, const QString& dir, const QString& log,
                                  KillReport&) {
    return CheckDeletedRows(dir, log, QStringLiteral("question"), kQuestionsDb,
                            QStringLiteral("select count(*) from question where ID=?"));
}

QStringList CheckDeletedSubjects(KillHarness&, const QString& dir, const QString& log,
                                 KillReport&) {
    // Subjects carry no identity; the 编号 of a deleted one is taken by the next.
    const QStringList lines = ReadLog(log);
    QStringList faults = CheckDeletedRows(dir, log, QStringLiteral("subject"), kQuestionsDb, {});
    QString name;
    bool done = false;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("delete-subject "))) {
            // The name runs from the third word of "delete-subject W NAME..." on.
            name = line.section(QLatin1Char(' '), 2);
            done = false;
        } else if (line.startsWith(QLatin1String("deleted-subject "))) {
            done = true;
        }
    }
    // Checked only when the last deletion begun has finished; a subject in flight may be there or
    // not.
    if (done &&
        CountRows(dir, kQuestionsDb, QStringLiteral("select count(*) from Subject where 科目=?"),
                  {name}) != 0) {
        faults << QStringLiteral("subject %1 is still there after its deletion").arg(name);
    }
    return faults;
}

QStringList CheckDeletedExaminees(KillHarness&, const QString& dir, const QString& log,
                                  KillReport&) {
    return CheckDeletedRows(dir, log, QStringLiteral("examinee"), kPersonnelDb,
                            QStringLiteral("select count(*) from examinee where ID=?"));
}

// The installation: whole, or absent and made whole by running the creator
// again; either way with all of the demo.
QStringList CheckInstallation(KillHarness& harness, const QString& dir, const QString&,
                              KillReport& report) {
    // The creator installs into dir/work, so the check looks there and not at dir itself.
    const QString target = QDir(dir).filePath(QStringLiteral("work"));
    QStringList faults;
    // A kill that left parts out counts as a reinstall. The creator runs again on the same target
    // and must then leave nothing missing.
    if (!MissingInstallationParts(target).isEmpty()) {
        ++report.reinstalled;
        QProcess again;
        again.start(harness.Programs().setup, {target, QStringLiteral("--demo")});
        if (!again.waitForFinished(kChildTimeoutMs) || again.exitCode() != 0) {
            return {QStringLiteral("running the creator again fails: ") +
                    QString::fromLocal8Bit(again.readAllStandardError())};
        }
        if (!MissingInstallationParts(target).isEmpty()) {
            return {QStringLiteral("still incomplete after running the creator again: ") +
                    MissingInstallationParts(target).join(QLatin1Char(' '))};
        }
    }
    // All of the demo: the same rows as the prepared installation.
    const auto counts = [](const QString& folder) {
        QStringList seen;
        for (const auto& [file, table] :
             std::vector<std::pair<QString, QString>>{{kQuestionsDb, "question"},
                                                      {kQuestionsDb, "exampaper"},
                                                      {kQuestionsDb, "testpaper"},
                                                      {kQuestionsDb, "Subject"},
                                                      {kPersonnelDb, "examinee"},
                                                      {kPersonnelDb, "ExamArrange"},
                                                      {kPersonnelDb, "LastPass"}}) {
            CADOConn conn;
            OpenIn(conn, folder, file);
            seen << QStringLiteral("%1=%2").arg(table).arg(
                conn.Query(QStringLiteral("select count(*) as n from %1").arg(table))
                    .GetInt(QStringLiteral("n")));
        }
        seen << QStringLiteral("pictures=%1")
                    .arg(QDir(QDir(folder).filePath(kPictureFolder)).entryList(QDir::Files).size());
        seen << QStringLiteral("settings=%1")
                    .arg(QFileInfo(QDir(folder).filePath(QStringLiteral("kelvoconf.ini"))).size());
        return seen;
    };
    const QStringList made = counts(target);
    // The yardstick is the folder Prepare had the creator make.
    if (made != counts(harness.Base() + QStringLiteral("-demo"))) {
        faults << QStringLiteral("the demo is not whole: ") + made.join(QLatin1Char(' '));
    }
    RecordingSeam* seam = nullptr;
    // A fresh installation must accept the exam administrator's initial password.
    const LoginCheck login = InFolder(target, &seam, [] {
        return CheckAdminLogin(AdminRole::ExamAdmin, AdminUserName(AdminRole::ExamAdmin),
                               InitialPassword(AdminRole::ExamAdmin));
    });
    if (login != LoginCheck::Accepted) {
        faults << QStringLiteral("the exam administrator cannot log in");
    }
    // Run skips the generic checks for installations, so they are run here on the target.
    return faults + ReadFilesIndependently(target) + RunProgramVerifiers(target);
}

bool StartKillee(KillHarness& harness, const QString& operation, const QString& dir,
                 const QString& log, quint32 seed) {
    // The child gets the operation, folder, seed and log path in that order, and must print ready
    // before the kill delay starts.
    return harness.StartChild(harness.Programs().killee,
                              {operation, dir, QString::number(seed), log}, true);
}

}  // namespace

// ---- The child ----

struct KillHarness::Child {
    // The process of the latest child. StartChild replaces it, and Run kills it.
    QProcess process;
};

KillHarness::KillHarness(HarnessPrograms programs, quint32 seed)
    : m_programs(std::move(programs)), m_random(seed) {}

KillHarness::~KillHarness() = default;

bool KillHarness::StartChild(const QString& program, const QStringList& args, bool waitsForReady) {
    m_child = std::make_unique<Child>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child start without a display. Its stderr goes to the
    // harness's own, while stdout is read for the ready word.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_child->process.setProcessEnvironment(environment);
    m_child->process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_child->process.start(program, args);
    if (!m_child->process.waitForStarted(kChildTimeoutMs)) {
        return false;
    }
    // Without the ready wait, the kill delay is measured from the process start, as for the
    // installation.
    if (!waitsForReady) {
        return true;
    }
    // Output is gathered across reads in case "ready" arrives split. Each wait lasts at most a
    // second, and a child that exits without saying it fails at once; after kChildTimeoutMs the
    // answer is whatever was seen.
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    while (!said.contains("ready") && waited.elapsed() < kChildTimeoutMs) {
        if (!m_child->process.waitForReadyRead(1000) &&
            m_child->process.state() != QProcess::Running) {
            return false;
        }
        said += m_child->process.readAllStandardOutput();
    }
    return said.contains("ready");
}

int KillHarness::SetupMilliseconds() {
    // Duration of the creator's run in Prepare, in milliseconds.
    return m_setupMs;
}

bool KillHarness::Prepare(QString* error) {
    // m_base is the temporary folder behind Base(); without it nothing can be prepared.
    if (!m_base.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    // The demo exactly as the creator makes it, timed; it is the yardstick of
    // the installation kills.
    const QString demo = Base() + QStringLiteral("-demo");
    QElapsedTimer timer;
    timer.start();
    QProcess setup;
    QStringList arguments{demo, QStringLiteral("--demo")};
    if (!TestServer().isEmpty()) {
        // The prepared installation on a database of its own; each kill
        // starts from a copy of it.
        m_baseDatabase = std::make_unique<TestServerDatabase>();
        if (!m_baseDatabase->IsValid()) {
            *error = QStringLiteral("no database on the test server");
            return false;
        }
        // The creator is told to put the shared databases on that server database.
        arguments << QStringLiteral("--server") << m_baseDatabase->Connection();
    }
    setup.start(m_programs.setup, arguments);
    if (!setup.waitForFinished(kChildTimeoutMs) || setup.exitCode() != 0) {
        *error = QStringLiteral("kelvo-setup fails: ") +
                 QString::fromLocal8Bit(setup.readAllStandardError());
        return false;
    }
    // The time covers the creator's run only, and later scales the installation kill window.
    m_setupMs = static_cast<int>(timer.elapsed());
    // Base() starts as a copy of the demo; the demo folder itself stays as the creator left it.
    if (!CopyFolder(demo, Base())) {
        *error = QStringLiteral("cannot copy the demo");
        return false;
    }
    // An exam with many participants, so that every kill of grading finds
    // someone left to grade.
    CADOConn personnel;
    if (!OpenIn(personnel, Base(), kPersonnelDb)) {
        *error = personnel.FailureText();
        return false;
    }
    std::vector<Participant> participants;
    {
        // All 60 examinees are inserted under one transaction, with consecutive position numbers
        // from NextPositionNumber. Each participant keeps the identity of its inserted row.
        CTransaction transaction(personnel);
        int number = NextPositionNumber(personnel, QStringLiteral("examinee"));
        for (int i = 0; i < kExtraParticipants; ++i) {
            // Names are zero padded to three digits: i=0 gives the suffix 001 and i=59 gives 060.
            const Participant p{QStringLiteral("考生%1").arg(i + 1, 3, 10, QLatin1Char('0')),
                                QStringLiteral("教务处"), QStringLiteral("科员"), 0};
            const qint64 eid = personnel.Insert(
                QStringLiteral("insert into examinee (编号, 姓名, 部门, 职务) values (?, ?, ?, ?)"),
                {number++, p.name, p.department, p.job});
            participants.push_back({p.name, p.department, p.job, eid});
        }
        if (!transaction.Commit()) {
            *error = personnel.FailureText();
            return false;
        }
    }
    // The exam opened ten minutes ago and stays open ten days.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-600);
    const ExamArrangement extra{kExtraExam,           kDemoPaper,
                                ExamTimeText(start),  ExamTimeText(start.addDays(10)),
                                QStringLiteral("30"), QStringLiteral("18")};
    if (CreateExamRows(personnel, extra, participants) < 0) {
        *error = QStringLiteral("cannot arrange the extra exam: ") + personnel.FailureText();
        return false;
    }
    // Results of a few more exams, for the deletions that renumber them.
    QProcess results;
    // The killee runs seed-results to completion here with seed 1, logging inside m_base.
    results.start(m_programs.killee, {QStringLiteral("seed-results"), Base(), QStringLiteral("1"),
                                      m_base.filePath(QStringLiteral("seed-results.log"))});
    if (!results.waitForFinished(kChildTimeoutMs) || results.exitCode() != 0) {
        *error = QStringLiteral("cannot record the results of further exams");
        return false;
    }
    // The prepared installation must pass the checks every kill ends with, so a later fault comes
    // from the kill.
    const QStringList faults = ReadFilesIndependently(Base()) + RunProgramVerifiers(Base());
    if (!faults.isEmpty()) {
        *error = QStringLiteral("the prepared installation is not sound: ") +
                 faults.join(QStringLiteral("; "));
        return false;
    }
    return true;
}

std::vector<KillOperation> KillHarness::Operations() {
    // killee turns an operation word into a start function running the killee program. The word
    // can differ from the operation's name, for example "entering" starts "enter".
    const auto killee = [](const char* name) {
        return [operation = QString::fromLatin1(name)](KillHarness& harness, const QString& dir,
                                                       const QString& log, quint32 seed) {
            return StartKillee(harness, operation, dir, log, seed);
        };
    };
    // Operations with this check rely only on the file reads and verifiers Run adds after every
    // kill.
    const auto none = [](KillHarness&, const QString&, const QString&, KillReport&) {
        return QStringList();
    };
    return {
        {QStringLiteral("installation"),
         [](KillHarness& harness, const QString& dir, const QString&, quint32) {
             // The creator starts on dir/work without a ready wait.
             return harness.StartChild(
                 harness.Programs().setup,
                 {QDir(dir).filePath(QStringLiteral("work")), QStringLiteral("--demo")}, false);
         },
         CheckInstallation},
        {QStringLiteral("password"), killee("password"), CheckPasswords},
        {QStringLiteral("entering"), killee("enter"), none},
        {QStringLiteral("answering"), killee("answer"), CheckAnswers},
        {QStringLiteral("grading"), killee("grade"), none},
        {QStringLiteral("exam creation"), killee("create-exam"), CheckCreatedExams},
        {QStringLiteral("exam deletion"), killee("delete-exam"), CheckDeletedExams},
        {QStringLiteral("question deletion"), killee("delete-question"), CheckDeletedQuestions},
        {QStringLiteral("subject deletion"), killee("delete-subject"), CheckDeletedSubjects},
        {QStringLiteral("examinee deletion"), killee("delete-examinee"), CheckDeletedExaminees},
        {QStringLiteral("question import"), killee("import-questions"), none},
        {QStringLiteral("examinee import"), killee("import-examinees"), none},
    };
}

KillReport KillHarness::Run(const KillOperation& operation, int kills) {
    KillReport report;
    report.operation = operation.name;
    const bool installing = operation.name == QLatin1String("installation");
    for (int k = 0; k < kills; ++k) {
        QTemporaryDir dir;
        // An installation starts from an empty temporary folder, while other operations work on a
        // copy of Base() in its subfolder w. The log sits outside the copy.
        const QString work = installing ? dir.path() : dir.filePath(QStringLiteral("w"));
        const QString log = dir.filePath(QStringLiteral("child.log"));
        if (!installing && !CopyFolder(Base(), work)) {
            report.faults << QStringLiteral("kill %1: cannot copy the installation").arg(k);
            continue;
        }
        // On the server, the copy's own database, copied from the prepared one.
        std::unique_ptr<TestServerDatabase> database;
        if (m_baseDatabase && !installing) {
            // Idle server connections are closed before the prepared database is copied, and again
            // after each kill.
            CloseIdleServerConnections();
            database = std::make_unique<TestServerDatabase>(m_baseDatabase->Name());
            // The copy's settings are pointed at its own database.
            if (!database->IsValid() || !WriteServerSetting(work, database->Connection(), false)) {
                report.faults << QStringLiteral("kill %1: cannot copy the server's database").arg(k);
                continue;
            }
        }
        // Fault messages carry this seed, which the child receives as an argument.
        const quint32 seed = m_random();
        if (!operation.start(*this, work, log, seed)) {
            report.faults
                << QStringLiteral("kill %1: the child did not start (seed %2)").arg(k).arg(seed);
            continue;
        }
        // Example: a creator run of 2000 ms gives a window of 2200 ms, and one of 30 ms gets the
        // floor of 50. Other operations use 1500 ms counted from ready.
        const int window = installing ? std::max(m_setupMs * 11 / 10, 50) : kKillWindowMs;
        QThread::msleep(m_random() % static_cast<quint32>(window));
        m_child->process.kill();
        m_child->process.waitForFinished(kChildTimeoutMs);
        // Kills skipped because the copy or the start failed are not counted.
        ++report.kills;

        // The log and files are read only after the child has been waited for.
        QStringList faults = operation.check(*this, work, log, report);
        if (!installing) {
            faults += ReadFilesIndependently(work);
            faults += RunProgramVerifiers(work);
        }
        for (const QString& fault : faults) {
            report.faults << QStringLiteral("kill %1 (seed %2): %3").arg(k).arg(seed).arg(fault);
        }
        CloseIdleServerConnections();
    }
    return report;
}

bool CopyFolder(const QString& from, const QString& to) {
    // Copies recursively, hidden entries included, and stops at the first entry that fails,
    // leaving a partial copy. QFile::copy does not overwrite, so a file already present at the
    // target fails.
    if (!QDir().mkpath(to)) {
        return false;
    }
    const QDir source(from);
    for (const QFileInfo& entry :
         source.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        const bool copied = entry.isDir() ? CopyFolder(entry.filePath(), target)
                                          : QFile::copy(entry.filePath(), target);
        if (!copied) {
            return false;
        }
    }
    return true;
}
