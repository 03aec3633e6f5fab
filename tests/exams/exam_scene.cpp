/*
 * Builds exam data in the personnel database for UI and flow tests. BuildBusyScene adds demo
 * content, then 48 extra examinees, four exams with overlapping participant lists, and recorded
 * results for two of them. MakeInterleavedExams sets up three open exams on one paper, adding
 * participants and sittings in an order that alternates between the exams. SitExam is the shared
 * step that turns a JoinExam row into a stored result with one right answer, and ParticipantId
 * finds that row. Each step opens its own connection and closes it before SitExam opens another.
 */
#include "exam_scene.h"

#include <QDir>
#include <QTest>

#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"
#include "data/settings_file.h"
#include "fixtures.h"
#include "records/exam_rows.h"
#include "records/result_rows.h"
#include "records/vocabulary.h"

namespace {

// The 16 surnames each get three given names, giving 48 examinees; given name (k*5+g)%12 varies
// the pairs.
const char* const kSurnames[] = {"赵", "钱", "孙", "李", "周", "吴", "郑", "冯",
                                 "陈", "褚", "卫", "蒋", "沈", "韩", "杨", "朱"};
const char* const kGivenNames[] = {"建国", "秀英", "海燕", "志强", "丽娟", "文博",
                                   "晓东", "雪梅", "子涵", "宇航", "婉清", "明轩"};

// Writes the label and the connection's last error into *error and returns false, so callers can
// return its result directly.
bool Fail(QString* error, const QString& what, const CADOConn& conn) {
    *error = QStringLiteral("%1: %2").arg(what, conn.LastError());
    return false;
}

}  // namespace

bool SitExam(qint64 participantId, double score, const QDateTime& when) {
    CADOConn conn;
    if (!conn.Connect(kPersonnelDb)) {
        return false;
    }
    const CRecordset row = conn.Query(
        QStringLiteral(
            "select j.姓名, j.部门, j.职务, j.考试号, a.考试名称, a.试卷名称, a.合格分数 "
            "from JoinExam j join ExamArrange a on a.考试号=j.考试号 where j.ID=?"),
        {participantId});
    // Any count but one, a missing ID included, returns false without writing a result.
    if (row.GetRecordCount() != 1) {
        return false;
    }
    ResultRecord record;
    record.participantId = participantId;
    record.examineeName = row.GetString(QStringLiteral("姓名"));
    record.department = row.GetString(QStringLiteral("部门"));
    record.job = row.GetString(QStringLiteral("职务"));
    record.examNo = row.GetInt(QStringLiteral("考试号"));
    record.paperName = row.GetString(QStringLiteral("试卷名称"));
    // The paper time is set ten days before the sitting.
    record.paperTime = PaperTimeText(when.addDays(-10));
    record.examName = row.GetString(QStringLiteral("考试名称"));
    record.score = score;
    record.passed = score >= row.GetString(QStringLiteral("合格分数")).toDouble();
    record.examTime = ResultTimeText(when);
    record.timeUsed = QStringLiteral("00:12:30");
    // One question answered right for all the points, kept as grading keeps it.
    KeptAnswer kept;
    kept.type = kSingleChoice;
    kept.code = EncodeAnswer(QStringLiteral("A"));
    kept.points = score;
    kept.answer = QStringLiteral("A");
    kept.correct = true;
    kept.given = score;
    record.answers = {kept};
    // Only the Recorded outcome counts as success; any other outcome returns false.
    return RecordResult(conn, record) == RecordOutcome::Recorded;
}

bool BuildBusyScene(const QDateTime& now, BusyScene* scene, QString* error) {
    if (!AddDemoContent(QDir::currentPath(), now, &scene->examinee, error)) {
        return false;
    }
    scene->singlePaper = QStringLiteral("安全生产知识测验卷");
    scene->multiPaper = QStringLiteral("综合知识试卷");

    CADOConn conn;
    if (!conn.Connect(kPersonnelDb)) {
        return Fail(error, QStringLiteral("personnel.mdb"), conn);
    }
    // Dozens more examinees, spread over every department and job.
    std::vector<Participant> people;
    {
        const QStringList departments = ReadDepartments();
        CTransaction transaction(conn);
        // The new examinees get consecutive numbers starting from NextPositionNumber.
        int number = NextPositionNumber(conn, QStringLiteral("examinee"));
        int k = 0;
        for (const char* surname : kSurnames) {
            for (int g = 0; g < 3; ++g, ++k) {
                // The department follows k modulo the department count, and the job cycles within
                // that department's list by (k/3).
                const int d = k % static_cast<int>(departments.size());
                const QStringList jobs = ReadJobs(d);
                const Participant p{
                    QString::fromUtf8(surname) + QString::fromUtf8(kGivenNames[(k * 5 + g) % 12]),
                    departments[d], jobs[(k / 3) % jobs.size()], 0};
                const qint64 id = conn.Insert(
                    QStringLiteral(
                        "insert into examinee (编号, 姓名, 部门, 职务) values (?, ?, ?, ?)"),
                    {number++, p.name, p.department, p.job});
                people.push_back({p.name, p.department, p.job, id});
            }
        }
        // All 48 inserts are committed together; if the commit fails the scene is refused.
        if (!transaction.Commit()) {
            return Fail(error, QStringLiteral("examinees"), conn);
        }
    }
    // Takes count people, stepping by 3 from `from` and wrapping at 48. some(1, 14), for example,
    // takes indices 1, 4, … 40, so the exams share some participants.
    auto some = [&people](int from, int count) {
        std::vector<Participant> chosen;
        for (int i = 0; i < count; ++i) {
            chosen.push_back(people[(from + i * 3) % people.size()]);
        }
        return chosen;
    };
    const QDate today = now.date();
    // The four exams are one that ended weeks ago, one running, one that ended an hour ago, and
    // one in the future on fixed clock times.
    const struct {
        QString name;
        QString paper;
        QDateTime start;
        QDateTime end;
        std::vector<Participant> who;
    } exams[] = {
        {QStringLiteral("春季消防演练考核"), scene->singlePaper, now.addDays(-40), now.addDays(-30),
         some(0, 10)},
        {QStringLiteral("信息中心技术考核"), scene->multiPaper, now.addDays(-2), now.addDays(12),
         some(1, 14)},
        {QStringLiteral("新员工入职考试"), scene->singlePaper, now.addDays(-3), now.addSecs(-3600),
         some(2, 8)},
        {QStringLiteral("后勤部岗位考试"), scene->singlePaper,
         QDateTime(today.addDays(20), QTime(9, 0)), QDateTime(today.addDays(21), QTime(17, 30)),
         some(5, 12)},
    };
    for (const auto& exam : exams) {
        const ExamArrangement arrangement{exam.name,
                                          exam.paper,
                                          ExamTimeText(exam.start.date(), exam.start.time()),
                                          ExamTimeText(exam.end.date(), exam.end.time()),
                                          QStringLiteral("60"),
                                          QStringLiteral("18")};
        // A negative count from CreateExamRows marks a failure.
        if (CreateExamRows(conn, arrangement, exam.who) < 0) {
            return Fail(error, exam.name, conn);
        }
    }
    // The connection is closed before SitExam opens its own.
    conn.Disconnect();
    scene->examNames = QStringList{QStringLiteral("%1年安全生产知识测验").arg(now.date().year()),
                                   QStringLiteral("综合知识考试")};
    scene->expiredExam = QStringLiteral("新员工入职考试");
    scene->takenExam = QStringLiteral("信息中心技术考核");

    // Some have sat the ended exam and the running one.
    const struct {
        QString exam;
        int sitters;
        QDateTime when;
    } sittings[] = {{QStringLiteral("春季消防演练考核"), 6, now.addDays(-35)},
                    {scene->takenExam, 4, now.addDays(-1)}};
    for (const auto& [exam, sitters, when] : sittings) {
        CADOConn read;
        read.Connect(kPersonnelDb);
        const CRecordset rows = read.Query(
            QStringLiteral("select j.ID from JoinExam j join ExamArrange a on a.考试号=j.考试号 "
                           "where a.考试名称=? order by j.ID"),
            {exam});
        read.Disconnect();
        // Stops at whichever is smaller, the sitter count or the rows found.
        for (int r = 0; r < sitters && r < rows.GetRecordCount(); ++r) {
            if (!SitExam(rows.At(r, 0).toLongLong(), 12 + 3 * r, when)) {
                *error = QStringLiteral("cannot record a result of %1").arg(exam);
                return false;
            }
        }
    }
    // examNames ends with the four arranged exams, after the two names set above.
    for (const auto& exam : exams) {
        scene->examNames << exam.name;
    }
    return true;
}

qint64 ParticipantId(const QString& name, qint64 examNo) {
    // The JoinExam row is looked up by name and exam number through fixtures::Count.
    return fixtures::Count(kPersonnelDb,
                           QStringLiteral("select ID from JoinExam where 姓名=? and 考试号=?"),
                           {name, examNo});
}

InterleavedExams MakeInterleavedExams() {
    using fixtures::AddExam;
    using fixtures::TimeText;
    auto person = [](const QString& name) {
        const QString department = QStringLiteral("教务处");
        const QString job = QStringLiteral("科员");
        return Participant{name, department, job, fixtures::AddExaminee(name, department, job)};
    };
    InterleavedExams exams;
    const QString paper = QStringLiteral("安全试卷");
    // All three exams use the same paper and the same window, TimeText(-60) to TimeText(600).
    exams.a = AddExam(QStringLiteral("甲考试"), paper, TimeText(-60), TimeText(600),
                      {person(QStringLiteral("甲1")), person(QStringLiteral("甲2"))});
    exams.b = AddExam(QStringLiteral("乙考试"), paper, TimeText(-60), TimeText(600),
                      {person(QStringLiteral("乙1")), person(QStringLiteral("乙2")),
                       person(QStringLiteral("乙3"))});
    exams.c = AddExam(QStringLiteral("丙考试"), paper, TimeText(-60), TimeText(600),
                      {person(QStringLiteral("丙1"))});
    CADOConn conn;
    conn.Connect(kPersonnelDb);
    // 乙4 and 甲3 join after 丙考试 exists, so their JoinExam rows are written after those of all three
    // exams.
    AddParticipantToExam(conn, exams.b, person(QStringLiteral("乙4")));
    AddParticipantToExam(conn, exams.a, person(QStringLiteral("甲3")));
    conn.Disconnect();
    // Sittings alternate between the exams a, b, c, b, a, each scoring 10 at TestNow.
    const std::pair<QString, qint64> sittings[] = {{QStringLiteral("甲1"), exams.a},
                                                   {QStringLiteral("乙1"), exams.b},
                                                   {QStringLiteral("丙1"), exams.c},
                                                   {QStringLiteral("乙4"), exams.b},
                                                   {QStringLiteral("甲3"), exams.a}};
    for (const auto& [name, exam] : sittings) {
        if (!SitExam(ParticipantId(name, exam), 10, fixtures::TestNow())) {
            // qFail marks the test failed, but the loop goes on and the exams are still returned.
            QTest::qFail("result not recorded", __FILE__, __LINE__);
        }
    }
    return exams;
}
