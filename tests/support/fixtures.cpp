/*
 * Builds and inspects test data in the database files of the current working folder, opening a new
 * connection on each call so every helper stands alone. Read, Count and Dump return raw rows or
 * text snapshots. The writing helpers report trouble through QTest::qFail instead of returning
 * errors the caller must check. Papers and exams are written by AppendPaperRow and CreateExamRows,
 * and AddPaper and AddExam then read the rows back and compare every seal with the expected::
 * formulas. All times derive from TestNow, and the working folder must be the prepared
 * installation before any helper runs.
 */
#include "fixtures.h"

#include <QTest>

#include "data/schema.h"
#include "data/seals.h"
#include "expected_seals.h"
#include "kelvo_build_settings.h"
#include "records/exam_questions.h"
#include "test_server.h"

namespace fixtures {

QDateTime TestNow() {
    // A fixed instant instead of the real clock, so exam windows placed some minutes around it
    // give the same texts on every run.
    return QDateTime(QDate(2030, 5, 1), QTime(10, 0, 0));
}

QString TimeText(int minutesFromNow) {
    // Minutes become seconds before they are added. For -30, the 10:00 of TestNow becomes 09:30 of
    // the same day, in the form AddExam receives as start and end.
    return TestNow().addSecs(60LL * minutesFromNow).toString(QStringLiteral("yyyy/MM/dd HH:mm"));
}

std::unique_ptr<CADOConn> Open(const QString& file) {
    auto conn = std::make_unique<CADOConn>();
    // The connection is returned even after a failed open, so the caller has to stop on the failed
    // test rather than use it.
    if (!conn->Connect(file)) {
        QTest::qFail(qPrintable(QStringLiteral("cannot open %1: %2").arg(file, conn->LastError())),
                     __FILE__, __LINE__);
    }
    return conn;
}

bool Exec(const QString& file, const QString& sql, const QVariantList& params) {
    CADOConn conn;
    // A failed Connect skips the statement; either failure puts the same connection's LastError
    // into the message.
    const bool ok = conn.Connect(file) && ExecuteInEngine(conn, sql, params);
    if (!ok) {
        QTest::qFail(
            qPrintable(
                QStringLiteral("fixture statement failed: %1: %2").arg(sql, conn.LastError())),
            __FILE__, __LINE__);
    }
    return ok;
}

CRecordset Read(const QString& file, const QString& sql, const QVariantList& params) {
    CADOConn conn;
    // The result of Connect is not checked; a failed open shows only through the recordset that is
    // returned.
    conn.Connect(file);
    return conn.Query(sql, params);
}

qint64 Count(const QString& file, const QString& sql, const QVariantList& params) {
    const CRecordset rs = Read(file, sql, params);
    // A count can never be -1, so -1 marks a query that did not open; otherwise the value is the
    // first cell of the first row.
    return rs.IsOpen() ? rs.At(0, 0).toLongLong() : -1;
}

qint64 WorkTableRows() {
    // Each failed count adds -1, so a sum below zero means a table could not be read, not that it
    // is empty.
    return Count(kExamDb, QStringLiteral("select count(*) from interim")) +
           Count(kExamDb, QStringLiteral("select count(*) from question"));
}

QStringList Dump(const QString& file, const QStringList& tables) {
    QStringList lines;
    CADOConn conn;
    conn.Connect(file);
    for (const QString& table : tables) {
        const CRecordset rs = conn.Query(
            QStringLiteral("select * from %1 order by %2").arg(table, conn.RowIdentity(table)));
        for (int r = 0; r < rs.GetRecordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rs.ColumnNames().size(); ++c) {
                // A server's tables without an ID carry their order as a
                // column of their own, which a file's keep out of sight.
                if (rs.ColumnNames()[c] == QLatin1String("rowid")) {
                    continue;
                }
                const QVariant& v = rs.At(r, c);
                // An invalid QVariant marks SQL null and is written as "<null>", which keeps it
                // apart from an empty text.
                cells << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
            }
            // Each row becomes "table|cell|cell...", so equal rows of different tables never match
            // each other in a comparison.
            lines << table + QLatin1Char('|') + cells.join(QLatin1Char('|'));
        }
    }
    return lines;
}

QStringList DumpAll() {
    return Dump(kPersonnelDb, {QStringLiteral("examinee"), QStringLiteral("ExamArrange"),
                               QStringLiteral("JoinExam"), QStringLiteral("ExamScore"),
                               QStringLiteral("ExamAnswer")}) +
           Dump(kExamDb, {QStringLiteral("interim"), QStringLiteral("question")});
}

QStringList BankNumbersAndStems() {
    QStringList rows;
    CRecordset rs =
        Read(kQuestionsDb, QStringLiteral("select 编号, 题干 from question order by ID"));
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        rows << rs.GetString(QStringLiteral("编号")) + QLatin1Char(' ') +
                    rs.GetString(QStringLiteral("题干"));
    }
    return rows;
}

namespace {

QString FittingAnswer(const BankSpec& spec, int i) {
    // "-" asks for a question with no answer; InsertBank writes the empty text returned here as
    // SQL null.
    if (spec.answer == QLatin1String("-")) {
        return {};
    }
    if (!spec.answer.isEmpty()) {
        return spec.answer;
    }
    // True/false alternates by index, so neighbouring questions differ: i=0 gives "A" and i=1
    // gives "B".
    if (spec.type == kTrueFalse) {
        return i % 2 ? QStringLiteral("B") : QStringLiteral("A");
    }
    if (spec.type == kMultipleChoice) {
        // Multiple choice alternates between a two-letter and a three-letter answer: i=0 gives
        // "AB" and i=1 gives "ACD".
        return i % 2 ? QStringLiteral("ACD") : QStringLiteral("AB");
    }
    // Single choice, and any other type, cycles through A to D: i=5 gives 'A'+1, which is "B".
    return QString(QChar(u'A' + i % 4));
}

qint64 InsertBank(CADOConn& conn, const BankSpec& spec, int i, int number) {
    const QString answer = FittingAnswer(spec, i);
    const bool judge = spec.type == kTrueFalse;
    // The stem joins subject, type, object and difficulty with the 1-based index, so questions of
    // different specs or positions never share a stem. True/false questions get 正确 and 错误 as
    // options A and B, with null C and D. Other types get 甲 to 丁.
    return conn.Insert(
        QStringLiteral(
            "insert into question (编号, 科目, 题型, 题干, 答案, A, B, C, D, 难度, 对象) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {number, spec.subject, spec.type,
         QStringLiteral("%1%2%3%4第%5题")
             .arg(spec.subject, spec.type, spec.object, spec.difficulty)
             .arg(i + 1),
         answer.isEmpty() ? QVariant() : QVariant(answer),
         judge ? QStringLiteral("正确") : QStringLiteral("甲"),
         judge ? QStringLiteral("错误") : QStringLiteral("乙"),
         judge ? QVariant() : QVariant(QStringLiteral("丙")),
         judge ? QVariant() : QVariant(QStringLiteral("丁")), spec.difficulty, spec.object});
}

}  // namespace

qint64 AddBank(const BankSpec& spec) {
    CADOConn conn;
    conn.Connect(kQuestionsDb);
    // Every question of the spec is written inside this one transaction, and Commit runs only
    // after the loop.
    CTransaction transaction(conn);
    qint64 first = -1;
    // Numbers continue from the table's next free 编号 and rise by one per question.
    int number = NextPositionNumber(conn, QStringLiteral("question"));
    for (int i = 0; i < spec.count; ++i) {
        const qint64 id = InsertBank(conn, spec, i, number++);
        // Only the first insert's ID is kept; with a count of zero nothing is inserted and -1 is
        // returned.
        if (first < 0) {
            first = id;
        }
    }
    if (!transaction.Commit()) {
        QTest::qFail("bank questions not written", __FILE__, __LINE__);
    }
    return first;
}

qint64 AddExaminee(const QString& name, const QString& department, const QString& job) {
    CADOConn conn;
    conn.Connect(kPersonnelDb);
    // 编号 is the next free number of the examinee table at the time of the call.
    return conn.Insert(
        QStringLiteral("insert into examinee (编号, 姓名, 部门, 职务) values (?, ?, ?, ?)"),
        {NextPositionNumber(conn, QStringLiteral("examinee")), name, department, job});
}

PaperGroup Group(const QString& object, const QString& difficulty, int count, double points) {
    // A count of zero or less gives a default PaperGroup instead of a rule that asks for no
    // questions.
    if (count <= 0) {
        return {};
    }
    // One rule entry: the object with a single difficulty and count, each question worth the given
    // points.
    return MakePaperGroup({RuleEntry{object, {RulePair{difficulty, count}}}}, points);
}

PaperRow Paper(const QString& name, const QString& mode, const QString& subject,
               const PaperGroup& single, const PaperGroup& judge, const PaperGroup& multi) {
    PaperRow row;
    row.name = name;
    row.mode = mode;
    row.subject = subject;
    row.single = single;
    row.judge = judge;
    row.multi = multi;
    // Papers are dated three days before TestNow, so they come ahead of any exam placed some
    // minutes around it.
    row.createdAt = PaperTimeText(TestNow().addDays(-3));
    return row;
}

void AddPaper(const PaperRow& row, const QString& table) {
    CADOConn conn;
    conn.Connect(kQuestionsDb);
    // A negative number from the writer means no row was written.
    const qint64 number = AppendPaperRow(conn, table, row);
    if (number < 0) {
        QTest::qFail("paper row not written", __FILE__, __LINE__);
        return;
    }
    // Every test that sits or prints a paper relies on its seal: it must be
    // the formula's, not only the one its own verifier agrees with.
    const CRecordset written =
        conn.Query(QStringLiteral("select * from %1 where 编号=?").arg(table), {number});
    // The row is read back by its 编号, and its 备注 is compared with the seal the test's own formula
    // computes from the stored columns.
    if (written.GetString(QStringLiteral("备注")) != expected::PaperSeal(written)) {
        QTest::qFail("the paper seal written is not the formula's", __FILE__, __LINE__);
    }
}

qint64 AddExam(const QString& examName, const QString& paperName, const QString& start,
               const QString& end, const std::vector<Participant>& participants,
               const QString& timeLimit, const QString& passMark) {
    CADOConn conn;
    conn.Connect(kPersonnelDb);
    // CreateExamRows writes the arrangement and its JoinExam rows; a negative exam number means
    // the write failed.
    const qint64 examNo = CreateExamRows(
        conn, ExamArrangement{examName, paperName, start, end, timeLimit, passMark}, participants);
    if (examNo < 0) {
        QTest::qFail("exam not written", __FILE__, __LINE__);
        return examNo;
    }
    // The seals written must be the formula's.
    const CRecordset exam =
        conn.Query(QStringLiteral("select * from ExamArrange where 考试号=?"), {examNo});
    // A new exam's 保存码 must be the count code of its name at zero.
    bool sealed =
        exam.GetString(QStringLiteral("备注")) == expected::ArrangementSeal(examName, start, end) &&
        exam.GetString(QStringLiteral("保存码")) == expected::CountCode(examName, 0);
    CRecordset rows = conn.Query(QStringLiteral("select * from JoinExam where 考试号=?"), {examNo});
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        // Each participant's 数字码 is derived from its eid and row ID. The same number then goes
        // into the participant's seal, together with the name and the exam number.
        const qint64 number = expected::ParticipantNumber(rows.GetInt(QStringLiteral("eid")),
                                                          rows.GetInt(QStringLiteral("ID")));
        // Once sealed is false it stays false, though every row is still read. With no JoinExam
        // rows, only the arrangement's seals are checked.
        sealed =
            sealed && rows.GetInt(QStringLiteral("数字码")) == number &&
            rows.GetString(QStringLiteral("备注")) ==
                expected::ParticipantSeal(rows.GetString(QStringLiteral("姓名")), examNo, number);
    }
    if (!sealed) {
        QTest::qFail("the exam's seals written are not the formula's", __FILE__, __LINE__);
    }
    // The exam number is returned even when a seal did not match, because the test has already
    // failed.
    return examNo;
}

void AddStandardBankAndPapers() {
    const QString worker = QStringLiteral("职工");
    const QString easy = QStringLiteral("简单");
    // Two subjects times three types times 8 questions gives 48 bank questions, written in this
    // loop order.
    for (const QString& subject : {QStringLiteral("安全"), QStringLiteral("消防")}) {
        for (const QString& type : {kSingleChoice, kTrueFalse, kMultipleChoice}) {
            AddBank({subject, type, worker, easy, 8, QString()});
        }
    }
    // This paper goes to the default paper table: two questions of each type, worth 2.0, 1.0 and
    // 3.0 points.
    AddPaper(Paper(QStringLiteral("安全试卷"), kModeSingleSubject, QStringLiteral("安全"),
                   Group(worker, easy, 2, 2.0), Group(worker, easy, 2, 1.0),
                   Group(worker, easy, 2, 3.0)));
    for (const QString& subject : {QStringLiteral("安全"), QStringLiteral("消防")}) {
        // Each subject becomes one row of kSectionTable under the same paper name, with one
        // question of each type.
        AddPaper(Paper(QStringLiteral("综合试卷"), kModeMultiSubject, subject,
                       Group(worker, easy, 1, 2.0), Group(worker, easy, 1, 1.0),
                       Group(worker, easy, 1, 3.0)),
                 kSectionTable);
    }
    CADOConn conn;
    conn.Connect(kQuestionsDb);
    // The summary row is dated two days before TestNow, one day after the papers.
    if (AppendMultiSubjectSummary(conn, QStringLiteral("综合试卷"),
                                  PaperTimeText(TestNow().addDays(-2))) < 0) {
        QTest::qFail("summary row not written", __FILE__, __LINE__);
    }
}

void AddSheetQuestion(const QString& type, const QString& standard, double points,
                      const QString& stored) {
    CADOConn conn;
    conn.Connect(kExamDb);
    // The stored code and the seal both come from EncodeAnswer. With an empty standard, 编码号 is
    // null but the seal still uses the code of the empty text.
    const QString code = EncodeAnswer(standard);
    // Numbers come from the exam's own question table, so calls in a row give consecutive numbers.
    const int number = NextPositionNumber(conn, QStringLiteral("question"));
    conn.Execute(QStringLiteral(
                     "insert into question (编号, 科目, 题型, 题干, A, B, C, D, 难度, 对象, 分值, "
                     "编码号, 备注, 答题) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {number, QStringLiteral("安全"), type, QStringLiteral("第%1题").arg(number),
                  QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"),
                  QStringLiteral("丁"), QStringLiteral("简单"), QStringLiteral("职工"), points,
                  standard.isEmpty() ? QVariant() : QVariant(code),
                  expected::QuestionSeal(QString::number(points), code),
                  stored.isEmpty() ? QVariant() : QVariant(stored)});
    // Failed is checked once, after the insert.
    if (conn.Failed()) {
        QTest::qFail("sheet question not written", __FILE__, __LINE__);
    }
}

void KeepSheetOnServer(qint64 participantId, const QString& drawId, const QString& paperName,
                       const QString& paperTime) {
    CADOConn personnel;
    personnel.Connect(kPersonnelDb);
    // Sheets are written only when the personnel database is on PostgreSQL; with database files
    // the call writes nothing.
    if (personnel.Engine() != SqlEngine::PostgreSql) {
        return;
    }
    static const char* const kValues[] = {"A",   "B",   "C",    "D",  "AB", "AC",  "AD", "ABC",
                                          "ABD", "ACD", "ABCD", "BC", "BD", "BCD", "CD"};
    const CRecordset rows =
        Read(kExamDb, QStringLiteral("select 编号, 题型, 分值, 编码号, 试题ID from question"));
    for (int r = 0; r < rows.GetRecordCount(); ++r) {
        const QString code = rows.At(r, 3).toString();
        QVariant standard;
        // The answer code must be exactly ten characters long; otherwise the standard answer stays
        // null.
        for (int k = 0; k < 15 && code.size() == 10; ++k) {
            // Characters 2–3 and 6–7 of the code are joined and compared with each of the 15
            // entries of kAnswerKeys. A match takes the answer letters at the same index of
            // kValues, and if several entries match, the last one wins.
            if (code.mid(2, 2) + code.mid(6, 2) == QLatin1String(kelvo_build::kAnswerKeys[k])) {
                standard = QString::fromLatin1(kValues[k]);
            }
        }
        // Column indexes follow the select above: 0 is 编号, 1 is 题型, 2 is 分值, 3 is 编码号 and 4 is
        // 试题ID. Every question gets a row with the given participant, draw ID, paper name and
        // paper time.
        personnel.Execute(
            QStringLiteral("insert into kelvo_sheet (参考ID, 编号, 抽题号, 试题ID, 题型, 分值, "
                           "答案, 试卷名, 组卷时间) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {participantId, rows.At(r, 0), drawId, rows.At(r, 4), rows.At(r, 1), rows.At(r, 2),
             standard, paperName, paperTime});
    }
    // Failures of any insert are reported once, after the loop.
    if (personnel.Failed()) {
        QTest::qFail("server sheet not written", __FILE__, __LINE__);
    }
}

}  // namespace fixtures
