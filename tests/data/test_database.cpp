/*
 * Exercises the data layer against encrypted SQLite files and, where a test environment supplies
 * one, a PostgreSQL server. It covers connecting and the failure texts that name the file or
 * server, transactions that roll back unless committed, snapshot recordsets and streamed rows,
 * schema upgrades step by step, renumbering of position numbers, and key derivation. Each test
 * builds its own data in a TempInstallation or QTemporaryDir. A ScopedScriptedSeam records any
 * message box, so tests can assert that the data layer shows none and leaves the telling to its
 * callers. Several tests branch on conn.Engine(), because the file engine and a server differ on
 * failed statements and on when a transaction begins.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Defined before the SQLCipher header is included so that sqlite3_key is declared for
// CreateForeignKeyedFile.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include "data/adoconn.h"
#include "data/data_source.h"
#include "data/database_key.h"
#include "data/open_data.h"
#include "data/pg_session.h"
#include "data/schema.h"
#include "scripted_seam.h"
#include "temp_installation.h"
#include "test_server.h"

namespace {

// A database file keyed with some other password than the program's.
void CreateForeignKeyedFile(const QString& path) {
    // Writing a table under another key leaves a file whose pages the program's key cannot read.
    // Connecting then fails with the engine's "is not a database" rather than with a missing-file
    // reason.
    sqlite3* db = nullptr;
    QVERIFY(sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK);
    sqlite3_key(db, "not-the-password", 16);
    QCOMPARE(sqlite3_exec(db, "create table t (x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

int CountRows(CADOConn& conn, const QString& table) {
    // Counts by loading the whole table into a recordset, which is enough for the few rows these
    // tests write.
    return conn.Query(QStringLiteral("select * from %1").arg(table)).GetRecordCount();
}

}  // namespace

class TestDatabase : public QObject {
    Q_OBJECT

private slots:
    void refusedFilesSayWhatFailed_data();
    void refusedFilesSayWhatFailed();
    void failedStatementRollsTheWholeOperationBack();
    void uncommittedTransactionRollsBackAtScopeEnd();
    void nothingRunsWhenTheTransactionCannotBegin();
    void twoRecordsetsFromOneWrapper();
    void recordsetMovesAndNulls();
    void rowsAreStreamedInOrder();
    void sealedTextReadsBackByteForByte();
    void insertReturnsTheNewId();
    void newerSchemaIsRefused_data();
    void newerSchemaIsRefused();
    void serversThatCannotBeUsedAreNamed_data();
    void serversThatCannotBeUsedAreNamed();
    void statementsInTheServersWords_data();
    void statementsInTheServersWords();
    void eachStepUpgradesTheVersionBefore_data();
    void eachStepUpgradesTheVersionBefore();
    void filesNotKelvosAreNotUpgraded();
    void writeFailuresNameTheFile();
    void positionNumbers();
    void renumberingKeepsEveryValueAndId_data();
    void renumberingKeepsEveryValueAndId();
    void renumberingSeesEveryMisplacedNumber_data();
    void renumberingSeesEveryMisplacedNumber();
    void keyDerivationMatchesPbkdf2();
};

void TestDatabase::refusedFilesSayWhatFailed_data() {
    // The engine column holds words the SQLite engine reports. An empty expectation always passes
    // the contains check, since every string contains the empty string.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("engine");
    const QString damaged = QStringLiteral("文件已损坏");
    QTest::newRow("missing file") << "missing" << QStringLiteral("文件不存在") << QString();
    QTest::newRow("wrong key") << "wrongkey" << damaged << "is not a database";
    QTest::newRow("not a database") << "garbage" << damaged << "is not a database";
    QTest::newRow("empty file") << "empty" << damaged << QString();
    QTest::newRow("a folder") << "folder" << QStringLiteral("文件夹") << QString();
}

void TestDatabase::refusedFilesSayWhatFailed() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QFETCH(QString, engine);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("personnel.mdb"));
    // Each kind leaves a different thing at the path: nothing, a file under a foreign key, 4096
    // bytes of 'x', an empty file, or a folder with the database's name.
    if (kind == QLatin1String("wrongkey")) {
        CreateForeignKeyedFile(path);
    } else if (kind == QLatin1String("garbage") || kind == QLatin1String("empty")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(kind == QLatin1String("empty") ? 0 : 4096, 'x'));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("personnel.mdb")));
    }
    ScopedScriptedSeam seam;
    CADOConn conn;
    QVERIFY(!conn.Connect(path));
    QVERIFY(!conn.IsConnected());
    // The wrapper shows nothing; its failure tells what failed, where, why
    // in a few Chinese words, and the engine's text, for the caller to show.
    QVERIFY(seam->shown.empty());
    // The text must name the absolute path, the short reason and the engine's words, and the same
    // text is kept as the process-wide data failure.
    const QString said = conn.FailureText();
    QVERIFY2(said.contains(QFileInfo(path).absoluteFilePath()), qPrintable(said));
    QVERIFY2(said.contains(reason), qPrintable(said));
    QVERIFY2(said.contains(engine), qPrintable(said));
    QCOMPARE(DataFailureText(), said);

    // The operation goes no further: nothing opens, nothing is written.
    QVERIFY(!conn.Query(QStringLiteral("select * from sqlite_master")).IsOpen());
    QVERIFY(!conn.Execute(QStringLiteral("create table y (x)")));
    QVERIFY(seam->shown.empty());
    // A missing file is not created by the attempt.
    QCOMPARE(QFile::exists(path), kind != QLatin1String("missing"));
    // An empty file stays empty: the program never makes a database file.
    if (kind == QLatin1String("empty")) {
        QCOMPARE(QFileInfo(path).size(), qint64(0));
    }
}

void TestDatabase::eachStepUpgradesTheVersionBefore_data() {
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("version");
    // There is one row per file kind and target version, from 1 up to kSchemaVersion, so each new
    // schema version adds three rows.
    for (int version = 1; version <= kSchemaVersion; ++version) {
        for (const DatabaseFile file :
             {DatabaseFile::Personnel, DatabaseFile::Questions, DatabaseFile::Exam}) {
            QTest::addRow("%s to %d", qPrintable(DatabaseFileName(file)), version)
                << int(file) << version;
        }
    }
}

void TestDatabase::eachStepUpgradesTheVersionBefore() {
    QFETCH(int, file);
    QFETCH(int, version);
    const auto kind = static_cast<DatabaseFile>(file);
    QTemporaryDir dir;
    const QString path = dir.filePath(DatabaseFileName(kind));
    QString error;
    // The file as the program before this step made it, with a row kept in a
    // table every version has.
    QVERIFY2(CreateDatabaseFile(path, kind, &error, version - 1), qPrintable(error));
    // examinee in the personnel file and question in the other two are tables every version keeps.
    // A row in them shows that a step keeps existing data.
    const QString keptTable =
        kind == DatabaseFile::Personnel ? QStringLiteral("examinee") : QStringLiteral("question");
    ScopedScriptedSeam seam;
    CADOConn conn;
    QVERIFY(conn.Connect(path));
    QCOMPARE(SchemaVersion(conn), version - 1);
    if (version == 1) {
        // The first step makes the tables of an empty database.
        QVERIFY(DatabaseTables(conn).isEmpty());
        // CreateSchema with version 1 runs only the first step, on a database that has no tables
        // yet.
        QVERIFY2(CreateSchema(conn, kind, 1, &error), qPrintable(error));
    } else {
        // The row with 编号 7 is read back after the step; losing it would mean the step rebuilt the
        // table without its data.
        QVERIFY(conn.Execute(QStringLiteral("insert into %1 (编号) values (7)").arg(keptTable)));
        if (version == 5 && kind == DatabaseFile::Personnel) {
            // A person put into one exam twice by an older program, and his
            // progress mark under the second row.
            for (const char* insert :
                 {"insert into JoinExam (ID, 编号, 姓名, 部门, 职务, 考试号) values "
                  "(1, 1, '甲', '部', '员', 9)",
                  "insert into JoinExam (ID, 编号, 姓名, 部门, 职务, 考试号) values "
                  "(2, 2, '甲', '部', '员', 9)",
                  "insert into JoinExam (ID, 编号, 姓名, 部门, 职务, 考试号) values "
                  "(3, 3, '甲', '部', '员', 10)",
                  "insert into ExamProgress (参考ID, 考试号, 抽题号) values (2, 9, 'd')"}) {
                QVERIFY(conn.Execute(QString::fromUtf8(insert)));
            }
        }
        // Given a target version, UpgradeDatabase runs the step to that version and returns an
        // empty text on success.
        QCOMPARE(UpgradeDatabase(conn, version), QString());
        QCOMPARE(conn.Query(QStringLiteral("select 编号 from %1").arg(keptTable)).At(0, 0),
                 QVariant(qlonglong(7)));
    }
    QCOMPARE(SchemaVersion(conn), version);
    // After every step the set of tables is still recognised as the same kind of file, which is
    // how an opened file is told apart from the others.
    QCOMPARE(DatabaseFileOfTables(DatabaseTables(conn)), std::optional<DatabaseFile>(kind));
    // What the step adds is there, and usable.
    if (version == 2 && kind == DatabaseFile::Exam) {
        // The ticket table from the version 2 step takes a row with all of its columns, the last
        // one bound as a parameter.
        QVERIFY(conn.Execute(
            QStringLiteral("insert into ticket (参考ID, 考试号, 抽题时间, 已用秒数, 当前题号, "
                           "当前答案, 备注) values (1, 2, '2026/01/01 08:00:00', 3, 4, 'A', ?)"),
            {QStringLiteral("seal")}));
    }
    if (version == 3 && kind == DatabaseFile::Personnel) {
        const QString insert = QStringLiteral(
            "insert into ExamProgress (参考ID, 考试号, 抽题时间, 抽题号, 已用秒数, 最近保存, "
            "中断次数, 校验码) values (?, 2, '2026/01/01 08:00:00', 'd', 3, null, 0, 's')");
        QVERIFY(conn.Execute(insert, {1}));
    }
    if (version == 3 && kind == DatabaseFile::Exam) {
        QVERIFY(conn.Execute(QStringLiteral("update ticket set 抽题号='d'")));
        for (const char* insert : {"insert into aside_question (参考ID, 题干) values (1, 'x')",
                                   "insert into aside_ticket (参考ID, 抽题号) values (1, 'd')",
                                   "insert into print_interim (题干) values ('x')"}) {
            QVERIFY(conn.Execute(QString::fromUtf8(insert)));
        }
        QVERIFY(conn.Execute(QStringLiteral("insert into print_question (编号) values (1)")));
    }
    if (version == 4 && kind == DatabaseFile::Personnel) {
        QVERIFY(conn.Execute(QStringLiteral(
            "insert into ExamAnswer (成绩ID, 题序, 题数, 试题ID, 题型, 编码号, 分值, "
            "答题, 正误, 得分, 备注) values (1, 1, 1, 5, '单选题', '1213571415', "
            "'2', 'A', 1, '2', 'seal')")));
        // Read along the result's index, in question order.
        const CRecordset plan = conn.Query(
            QStringLiteral(
                "explain query plan select 题序 from ExamAnswer where 成绩ID=? order by 题序"),
            {1});
        // The first row of the plan must name the index examanswer_result for this lookup by 成绩ID
        // in 题序 order.
        QVERIFY(
            plan.GetString(QStringLiteral("detail")).contains(QLatin1String("examanswer_result")));
    }
    if (version == 5 && kind == DatabaseFile::Personnel) {
        // The first row stays, the second goes with its mark, and a second
        // row of the same person and exam is refused from now on.
        QCOMPARE(
            conn.Query(QStringLiteral("select group_concat(ID) from JoinExam")).At(0, 0).toString(),
            QStringLiteral("1,3"));
        // Row 2 was the duplicate. Its progress mark is removed with it, so no progress rows
        // remain.
        QCOMPARE(conn.Query(QStringLiteral("select count(*) from ExamProgress")).At(0, 0).toInt(),
                 0);
        // Row 3 already holds this person in exam 10, so a fourth row for the same person and exam
        // is refused by the upgraded table.
        QVERIFY(
            !conn.Execute(QStringLiteral("insert into JoinExam (编号, 姓名, 部门, 职务, 考试号) "
                                         "values (4, '甲', '部', '员', 10)")));
    }
    if (version == 4 && kind == DatabaseFile::Exam) {
        // A question drawn before the step has no bank ID; one drawn after
        // has, in every table a drawn question passes through.
        QVERIFY(conn.Query(QStringLiteral("select 试题ID from question"))
                    .IsNull(QStringLiteral("试题ID")));
        for (const char* table :
             {"interim", "question", "aside_question", "print_interim", "print_question"}) {
            const QString name = QString::fromUtf8(table);
            // Every table a drawn question passes through accepts a 试题ID and reads 42 back.
            QVERIFY(conn.Execute(
                QStringLiteral("insert into %1 (题干, 试题ID) values ('题', 42)").arg(name)));
            QCOMPARE(
                conn.Query(
                        QStringLiteral("select 试题ID from %1 where 试题ID is not null").arg(name))
                    .GetInt(QStringLiteral("试题ID")),
                qint64(42));
        }
    }
    // The whole road from this version ends where a new file starts.
    QCOMPARE(UpgradeDatabase(conn), QString());
    // A fresh file at the latest version is the reference. The fully upgraded file must list the
    // same tables and the same columns with the same declared types, in the same order.
    QTemporaryDir fresh;
    const QString freshPath = fresh.filePath(DatabaseFileName(kind));
    QVERIFY(CreateDatabaseFile(freshPath, kind, &error));
    CADOConn made;
    QVERIFY(made.Connect(freshPath));
    const auto columns = [](CADOConn& c) {
        QStringList all;
        for (const QString& table : DatabaseTables(c)) {
            const CRecordset info = c.Query(QStringLiteral("pragma table_info(%1)").arg(table));
            for (int r = 0; r < info.GetRecordCount(); ++r) {
                all << table + QLatin1Char('.') + info.At(r, 1).toString() + QLatin1Char(' ') +
                           info.At(r, 2).toString();
            }
        }
        return all;
    };
    QCOMPARE(columns(conn), columns(made));
    QCOMPARE(SchemaVersion(conn), kSchemaVersion);
    // No step and no full upgrade shows a message.
    QVERIFY(seam->shown.empty());
}

void TestDatabase::filesNotKelvosAreNotUpgraded() {
    // A version-0 exam file holding a table the program never makes is refused. The text names the
    // file and the reason, and the file keeps that table as its only one.
    QTemporaryDir dir;
    const QString path = dir.filePath(kExamDb);
    QString error;
    QVERIFY(CreateDatabaseFile(path, DatabaseFile::Exam, &error, 0));
    CADOConn conn;
    QVERIFY(conn.Connect(path));
    QVERIFY(conn.Execute(QStringLiteral("create table other (x)")));
    const QString problem = UpgradeDatabase(conn);
    QVERIFY2(problem.contains(QFileInfo(path).absoluteFilePath()) &&
                 problem.contains(QStringLiteral("不是Kelvo的数据库文件")),
             qPrintable(problem));
    QCOMPARE(DatabaseTables(conn), QStringList{QStringLiteral("other")});
}

void TestDatabase::writeFailuresNameTheFile() {
    TempInstallation inst;
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    const bool file = conn.Engine() == SqlEngine::SqlCipher;
    if (file) {
        // The trigger makes every insert into examinee fail with the word 'refused', which must
        // reach the failure text.
        QVERIFY(
            conn.Execute(QStringLiteral("create trigger refuse before insert on examinee begin "
                                        "select raise(abort, 'refused'); end")));
    } else {
        // A PostgreSQL trigger runs a function, so the refusing function is made before the
        // trigger.
        QVERIFY(
            conn.Execute(QStringLiteral("create function kelvo_refuse() returns trigger "
                                        "language plpgsql as $$ begin raise exception "
                                        "'refused'; end $$")));
        QVERIFY(
            conn.Execute(QStringLiteral("create trigger refuse before insert on examinee "
                                        "for each row execute function kelvo_refuse()")));
    }
    // Clearing first means the failure text read afterwards can only come from the insert below.
    ClearDataFailure();
    QVERIFY(conn.FailureText().isEmpty());
    QVERIFY(!conn.Execute(QStringLiteral("insert into examinee (编号) values (1)")));
    const QString text = conn.FailureText();
    // The file, or the server, is named.
    const QString place = file ? inst.FilePath(kPersonnelDb)
                               : QStringLiteral("数据库服务器") + ServerName(conn.Target());
    QVERIFY2(text.contains(place) && text.contains(QStringLiteral("refused")), qPrintable(text));
    QCOMPARE(DataFailureText(), text);
    // WithDataFailure puts the failure text on a new line after the caller's own message.
    QCOMPARE(WithDataFailure(QStringLiteral("保存失败！")), QStringLiteral("保存失败！\n") + text);
    // ReasonText turns SQLite result codes into the short Chinese reasons used in failure texts.
    QCOMPARE(ReasonText(SQLITE_FULL), QStringLiteral("磁盘已满"));
    QVERIFY(ReasonText(SQLITE_READONLY).contains(QStringLiteral("只读")));
}

void TestDatabase::failedStatementRollsTheWholeOperationBack() {
    TempInstallation inst;
    QVERIFY(inst.IsValid());
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    {
        CTransaction transaction(conn);
        QVERIFY(conn.Execute(QStringLiteral("insert into examinee (编号, 姓名) values (1, ?)"),
                             {QStringLiteral("张三")}));
        // The failing statement marks the whole operation as failed, whatever the later statements
        // do.
        QVERIFY(!conn.Execute(QStringLiteral("insert into nosuchtable values (1)")));
        // The file engine goes on with the next statement, a server refuses
        // it; either way nothing of the operation stays.
        QCOMPARE(conn.Execute(QStringLiteral("insert into examinee (编号, 姓名) values (2, ?)"),
                              {QStringLiteral("李四")}),
                 conn.Engine() == SqlEngine::SqlCipher);
        // Commit refuses once any statement in the transaction has failed. The transaction then
        // rolls back, and neither examinee row stays.
        QVERIFY(!transaction.Commit());
    }
    QCOMPARE(CountRows(conn, QStringLiteral("examinee")), 0);
}

void TestDatabase::uncommittedTransactionRollsBackAtScopeEnd() {
    TempInstallation inst;
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    {
        CTransaction transaction(conn);
        // Leaving the block without Commit rolls this insert back.
        conn.Execute(QStringLiteral("insert into examinee (编号, 姓名) values (1, 'x')"));
    }
    QCOMPARE(CountRows(conn, QStringLiteral("examinee")), 0);
    {
        CTransaction transaction(conn);
        conn.Execute(QStringLiteral("insert into examinee (编号, 姓名) values (1, 'x')"));
        QVERIFY(transaction.Commit());
    }
    QCOMPARE(CountRows(conn, QStringLiteral("examinee")), 1);
}

void TestDatabase::nothingRunsWhenTheTransactionCannotBegin() {
    TempInstallation inst;
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    if (conn.Engine() != SqlEngine::SqlCipher) {
        QSKIP("a server's transaction begins at once; only the file engine waits for a writer");
    }
    conn.Execute(QStringLiteral("insert into examinee (编号, 姓名) values (1, ?)"),
                 {QStringLiteral("王五")});
    // A second connection to the same file takes the write lock with begin immediate, so conn
    // cannot begin a write transaction of its own.
    CADOConn other;
    QVERIFY(other.Connect(kPersonnelDb));
    QVERIFY(other.Execute(QStringLiteral("begin immediate")));
    {
        CTransaction transaction(conn);  // waits out the busy timeout, then fails
        QVERIFY(!transaction.IsActive());
        // The other writer is done by the time the operation would go on; its
        // statements must still not run one by one outside a transaction.
        QVERIFY(other.Execute(QStringLiteral("commit")));
        QVERIFY(!conn.Execute(QStringLiteral("delete from examinee")));
        QVERIFY(
            !conn.ForEachRow(QStringLiteral("select 1"), {}, [](const CRowView&) { return true; }));
        // A transaction that never began cannot commit.
        QVERIFY(!transaction.Commit());
    }
    // Only the row inserted before the transaction remains, which shows the delete never ran.
    QCOMPARE(CountRows(conn, QStringLiteral("examinee")), 1);
    // The next operation runs as usual.
    CTransaction next(conn);
    QVERIFY(next.IsActive());
    QVERIFY(conn.Execute(QStringLiteral("delete from examinee")));
    QVERIFY(next.Commit());
    QCOMPARE(CountRows(conn, QStringLiteral("examinee")), 0);
}

void TestDatabase::twoRecordsetsFromOneWrapper() {
    TempInstallation inst;
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    // A fresh installation holds three LastPass rows. Reading them alongside a later examinee
    // query shows one wrapper can hand out several live recordsets.
    CRecordset passwords = conn.Query(QStringLiteral("select * from LastPass"));
    conn.Execute(QStringLiteral("insert into examinee (编号, 姓名) values (1, ?)"),
                 {QStringLiteral("王五")});
    CRecordset examinees = conn.Query(QStringLiteral("select * from examinee"));
    QCOMPARE(passwords.GetRecordCount(), 3);
    QCOMPARE(examinees.GetRecordCount(), 1);
    passwords.MoveLast();
    // The administrator password of the last row is 32 characters long.
    QCOMPARE(passwords.GetString(QStringLiteral("系统管理员密码")).size(), 32);
    QCOMPARE(examinees.GetString(QStringLiteral("姓名")), QStringLiteral("王五"));
    // The recordset still reads after Disconnect, since its rows were taken when it was queried.
    conn.Disconnect();
    // Snapshots outlive the connection.
    QCOMPARE(examinees.GetString(QStringLiteral("姓名")), QStringLiteral("王五"));
}

void TestDatabase::recordsetMovesAndNulls() {
    TempInstallation inst;
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    for (int i = 1; i <= 3; ++i) {
        // Three exams are written with 时效 left null, ordered by their 考试号.
        conn.Execute(QStringLiteral("insert into ExamArrange (编号, 考试名称) values (?, ?)"),
                     {i, QStringLiteral("考试%1").arg(i)});
    }
    CRecordset rs = conn.Query(QStringLiteral("select * from ExamArrange order by 考试号"));
    QCOMPARE(rs.GetRecordCount(), 3);
    QVERIFY(rs.ColumnNames().contains(QStringLiteral("时效")));
    // A null column reports IsNull and gives an invalid QVariant, not an empty string or zero.
    QVERIFY(rs.IsNull(QStringLiteral("时效")));
    QVERIFY(!rs.GetValue(QStringLiteral("时效")).isValid());
    QCOMPARE(rs.GetInt(QStringLiteral("编号")), 1);
    // Move(1) goes from the first row to the second. Two MoveNext calls then pass the third row
    // and reach EOF.
    rs.Move(1);
    QCOMPARE(rs.GetString(QStringLiteral("考试名称")), QStringLiteral("考试2"));
    rs.MoveNext();
    QVERIFY(!rs.IsEOF());
    rs.MoveNext();
    QVERIFY(rs.IsEOF());
    // Past the last row, and for an unknown column, GetValue gives an invalid QVariant instead of
    // failing.
    QVERIFY(!rs.GetValue(QStringLiteral("考试名称")).isValid());
    rs.MoveFirst();
    QCOMPARE(rs.GetString(QStringLiteral("考试名称")), QStringLiteral("考试1"));
    QVERIFY(!rs.GetValue(QStringLiteral("no such column")).isValid());
}

void TestDatabase::rowsAreStreamedInOrder() {
    TempInstallation inst;
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    for (int i = 1; i <= 3; ++i) {
        conn.Execute(QStringLiteral("insert into ExamArrange (编号, 考试名称) values (?, ?)"),
                     {i, QStringLiteral("考试%1").arg(i)});
    }
    const QString sql =
        QStringLiteral("select 编号, 考试名称, 时效 from ExamArrange where 编号>=? order by 编号");
    QStringList seen;
    // The bound 2 limits the stream to 编号 2 and 3. A "?" is appended when column 2 does not read
    // as null in all three ways.
    QVERIFY(conn.ForEachRow(sql, {2}, [&](const CRowView& row) {
        // A null reads as empty text and an invalid value; a number as its text.
        const bool nullRead = row.IsNull(2) && !row.Value(2).isValid() && row.Text(2).isEmpty();
        seen << row.Text(0) + row.Text(1) + (nullRead ? QString() : QStringLiteral("?"));
        return true;
    }));
    QCOMPARE(seen, (QStringList{QStringLiteral("2考试2"), QStringLiteral("3考试3")}));

    // Stopping early; statements run inside the visit, enough to flush the
    // wrapper's statement cache, leave the stepped statement alone.
    int visits = 0;
    // The callback's result decides whether to go on. Row 1 gives true and row 2 gives false, so
    // there are two visits and the third row is never seen. A stop asked for by the callback still
    // counts as success.
    QVERIFY(conn.ForEachRow(sql, {1}, [&](const CRowView& row) {
        for (int n = 0; n < 100; ++n) {
            // A hundred distinct statements pass through the wrapper while the outer statement is
            // still being stepped.
            conn.Query(QStringLiteral("select %1 as n").arg(n));
        }
        ++visits;
        return row.Int(0) < 2;
    }));
    QCOMPARE(visits, 2);
    QVERIFY(!conn.Failed());

    // An unknown column makes ForEachRow return false and leaves the connection marked as failed.
    QVERIFY(!conn.ForEachRow(QStringLiteral("select nosuch from ExamArrange"), {},
                             [](const CRowView&) { return true; }));
    QVERIFY(conn.Failed());
}

void TestDatabase::sealedTextReadsBackByteForByte() {
    TempInstallation inst;
    CADOConn conn;
    QVERIFY(conn.Connect(kQuestionsDb));
    // Values written as text such as "20.0" are read back as that text, not as 20. The integer
    // column 总题数 stores 10 as a number.
    conn.Execute(
        QStringLiteral("insert into exampaper (编号, 满分, 单选分值, 总题数) values (1, ?, ?, ?)"),
        {QStringLiteral("20.0"), QStringLiteral("2.0"), QStringLiteral("10")});
    CRecordset rs = conn.Query(QStringLiteral("select * from exampaper"));
    QCOMPARE(rs.GetString(QStringLiteral("满分")), QStringLiteral("20.0"));
    QCOMPARE(rs.GetString(QStringLiteral("单选分值")), QStringLiteral("2.0"));
    // 总题数 is an integer column: the text written converts on storing.
    QCOMPARE(rs.GetValue(QStringLiteral("总题数")).typeId(), int(QMetaType::LongLong));
    QCOMPARE(rs.GetInt(QStringLiteral("总题数")), 10);
}

void TestDatabase::insertReturnsTheNewId() {
    TempInstallation inst;
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    // Insert returns the new row's ID. Consecutive inserts give IDs one apart that match MAX(ID),
    // and a failed statement gives -1.
    const qint64 first = conn.Insert(QStringLiteral("insert into JoinExam (编号) values (1)"));
    const qint64 second = conn.Insert(QStringLiteral("insert into JoinExam (编号) values (2)"));
    QVERIFY(first > 0);
    QCOMPARE(second, first + 1);
    CRecordset rs = conn.Query(QStringLiteral("select MAX(ID) as vID from JoinExam"));
    QCOMPARE(rs.GetInt(QStringLiteral("vID")), second);
    QCOMPARE(conn.Insert(QStringLiteral("insert into nosuch values (1)")), qint64(-1));
}

void TestDatabase::newerSchemaIsRefused_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("exam.mdb") << kExamDb;
    QTest::newRow("personnel.mdb") << kPersonnelDb;
}

void TestDatabase::newerSchemaIsRefused() {
    QFETCH(QString, file);
    TempInstallation inst;
    QString place;
    {
        CADOConn conn;
        QVERIFY(conn.Connect(file));
        // The place that must be named is the file path for the file engine and the server's name
        // otherwise.
        place =
            conn.Engine() == SqlEngine::SqlCipher ? inst.FilePath(file) : ServerName(conn.Target());
        // The file engine keeps its schema version in user_version and a server keeps it in a
        // version table. Both are set one past the current version.
        const QString newer = conn.Engine() == SqlEngine::SqlCipher
                                  ? QStringLiteral("pragma user_version = %1")
                                  : QStringLiteral("update kelvo_version set 版本 = %1");
        QVERIFY(conn.Execute(newer.arg(kSchemaVersion + 1)));
    }
    ScopedScriptedSeam seam;
    // Opening the installation's data is refused, and the text names the place and says a newer
    // version is needed.
    const QString problem = OpenData(inst.Path());
    QVERIFY2(problem.contains(place) && problem.contains(QStringLiteral("更新版本")),
             qPrintable(problem));
    CADOConn conn;
    QVERIFY(conn.Connect(file));
    // UpgradeDatabase refuses with the same text instead of touching a newer schema.
    QCOMPARE(UpgradeDatabase(conn), problem);
    // Nothing was changed, and nothing said: the caller says it.
    QCOMPARE(SchemaVersion(conn), kSchemaVersion + 1);
    QVERIFY(seam->shown.empty());
}

void TestDatabase::serversThatCannotBeUsedAreNamed_data() {
    QTest::addColumn<QString>("connection");  // %1: the test cluster's socket folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    const QString unreachable = QStringLiteral("无法连接到服务器");
    // The name column holds text the failure must contain, in host:port/database form. An empty
    // name always passes.
    QTest::newRow("no server there") << "host=/nonexistent/kelvo port=5999 dbname=kelvo"
                                     << "/nonexistent/kelvo:5999/kelvo" << unreachable;
    // A password written into the connection setting is refused before any connection is tried.
    QTest::newRow("a password in the setting") << "host=db.example dbname=kelvo password=secret"
                                               << ""
                                               << "不能写密码";
    // An unbalanced quote and a misspelt option are both refused as wrongly written.
    QTest::newRow("not a connection text") << "dbname='kelvo"
                                           << ""
                                           << "写得不对";
    QTest::newRow("an unknown option") << "hots=db dbname=kelvo"
                                       << ""
                                       << "写得不对";
    // Rows that need a reachable server are only added when TestServer returns its connection
    // text.
    if (!TestServer().isEmpty()) {
        QTest::newRow("a login the server refuses") << "%1 user=nobody_at_all dbname=postgres"
                                                    << "/postgres"
                                                    << "服务器拒绝了登录";
        QTest::newRow("no such database") << "%1 user=kelvo dbname=nosuch_kelvo"
                                          << "/nosuch_kelvo"
                                          << "没有这个数据库";
    }
}

void TestDatabase::serversThatCannotBeUsedAreNamed() {
    QFETCH(QString, connection);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    if (connection.contains(QLatin1String("%1"))) {
        // The cluster's own host and port.
        QString hostAndPort = TestServer();
        // Removes " user=..." and " dbname=..." from the server's text, keeping its host and port
        // so each row supplies its own login and database.
        hostAndPort.remove(QRegularExpression(QStringLiteral("\\s*(user|dbname)=\\S+")));
        connection = connection.arg(hostAndPort);
    }
    ScopedScriptedSeam seam;
    CADOConn conn;
    QVERIFY(!conn.ConnectServer(connection));
    const QString said = conn.FailureText();
    QVERIFY2(said.contains(reason) && said.contains(name), qPrintable(said));
    QVERIFY(!conn.Query(QStringLiteral("select 1")).IsOpen());
    QVERIFY(seam->shown.empty());
    // Named in the working folder's settings, it keeps the program from
    // opening its data, with the same words; nothing local is touched.
    QTemporaryDir dir;
    // Once written into the folder's settings, the connection makes opening the data fail with the
    // same reason. The data source stays local, and the folder holds only its settings file, with
    // no database file made.
    QVERIFY(WriteServerSetting(dir.path(), connection, false));
    const QString problem = OpenData(dir.path());
    QVERIFY2(problem.contains(reason), qPrintable(problem));
    QVERIFY(!CurrentDataSource().IsServer());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kelvoconf.ini")});
}

void TestDatabase::statementsInTheServersWords_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("parameters");
    // Each ? becomes $1, $2 and so on in order, and the count reports how many were numbered.
    QTest::newRow("placeholders") << "select * from t where a=? and b>?"
                                  << "select * from t where a=$1 and b>$2" << 2;
    // Question marks inside single-quoted texts, including doubled quotes, and inside
    // double-quoted names stay as they are. Only the last one becomes $1.
    QTest::newRow("quoted texts and names stay")
        << "select '?', \"?\" from t where x='it''s ?' and y=?"
        << "select '?', \"?\" from t where x='it''s ?' and y=$1" << 1;
    // like becomes ilike so matching ignores case, while a word that merely begins with like, such
    // as likely, is left alone.
    QTest::newRow("like without regard to case")
        << "select 1 from q where 题干 like ? escape '\\' and likely=1"
        << "select 1 from q where 题干 ilike $1 escape '\\' and likely=1" << 1;
    // Inside a dollar-quoted body neither like nor ? changes, so the count is 0.
    QTest::newRow("a dollar-quoted body stays")
        << "do $x$ begin perform 1 where 'a' like 'b' or ? is null; end $x$"
        << "do $x$ begin perform 1 where 'a' like 'b' or ? is null; end $x$" << 0;
}

void TestDatabase::statementsInTheServersWords() {
    QFETCH(QString, sql);
    QFETCH(QString, server);
    QFETCH(int, parameters);
    // count starts at -1, so the comparison also shows that PostgresText wrote it.
    int count = -1;
    QCOMPARE(PostgresText(sql, &count), server);
    QCOMPARE(count, parameters);
}

void TestDatabase::positionNumbers() {
    TempInstallation inst;
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    // An empty table gives 1, and each later call gives one more than the highest number, so the
    // five people get 1 to 5.
    QCOMPARE(NextPositionNumber(conn, QStringLiteral("examinee")), 1);
    for (const char* name : {"甲", "乙", "丙", "丁", "戊"}) {
        conn.Execute(
            QStringLiteral("insert into examinee (编号, 姓名) values (?, ?)"),
            {NextPositionNumber(conn, QStringLiteral("examinee")), QString::fromUtf8(name)});
    }
    conn.Execute(QStringLiteral("delete from examinee where 编号=2"));
    // After 2 is deleted, CloseGapSql moves every later number down by one: 3, 4 and 5 become 2, 3
    // and 4.
    conn.Execute(CloseGapSql(QStringLiteral("examinee"), 2));
    CRecordset rs = conn.Query(QStringLiteral("select 编号, 姓名 from examinee order by ID"));
    QStringList seen;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        seen << QStringLiteral("%1%2")
                    .arg(rs.GetInt(QStringLiteral("编号")))
                    .arg(rs.GetString(QStringLiteral("姓名")));
    }
    QCOMPARE(seen, QStringList({"1甲", "2丙", "3丁", "4戊"}));

    // Multiplying gives 10, 20, 30 and 40. RenumberTable brings them back to 1 to 4 in ID order,
    // and the next number is 5.
    conn.Execute(QStringLiteral("update examinee set 编号=编号*10"));
    QVERIFY(RenumberTable(conn, QStringLiteral("examinee")));
    rs = conn.Query(QStringLiteral("select 编号 from examinee order by ID"));
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(rs.At(i, 0).toInt(), i + 1);
    }
    QCOMPARE(NextPositionNumber(conn, QStringLiteral("examinee")), 5);
    // Closing a block of three that ended at 7 subtracts 3 from every number above 7.
    QCOMPARE(CloseBlockGapSql(QStringLiteral("JoinExam"), 3, 7),
             QStringLiteral("update JoinExam set 编号=编号-3 where 编号>7"));
}

void TestDatabase::renumberingSeesEveryMisplacedNumber_data() {
    // Numbers in table order, "-" for null; the table has an index on 编号
    // (question) or none (examinee).
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("numbers");
    const QList<QPair<const char*, QString>> cases = {
        {"in place", QStringLiteral("1,2,3,4,5")},
        {"two swapped", QStringLiteral("1,3,2,4,5")},
        {"last before first", QStringLiteral("2,3,4,5,1")},
        {"one twice", QStringLiteral("1,2,2,4,5")},
        {"a gap", QStringLiteral("1,2,4,5,6")},
        {"from zero", QStringLiteral("0,1,2,3,4")},
        {"a null", QStringLiteral("1,2,-,4,5")},
        {"all null", QStringLiteral("-,-,-")},
    };
    // Each case runs on a table with an index on 编号 and on one without, so renumbering cannot
    // depend on the index.
    for (const auto& [name, numbers] : cases) {
        QTest::addRow("%s, index", name) << kQuestionsDb << "question" << numbers;
        QTest::addRow("%s, no index", name) << kPersonnelDb << "examinee" << numbers;
    }
}

void TestDatabase::renumberingSeesEveryMisplacedNumber() {
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(QString, numbers);
    TempInstallation inst;
    CADOConn conn;
    QVERIFY(conn.Connect(file));
    const QStringList given = numbers.split(QLatin1Char(','));
    for (const QString& number : given) {
        QVERIFY(
            conn.Execute(QStringLiteral("insert into %1 (编号) values (?)").arg(table),
                         {number == QLatin1String("-") ? QVariant() : QVariant(number.toInt())}));
    }
    // Whatever the numbers were, whether duplicated, starting at zero, with a gap or null,
    // renumbering leaves 1 to n in row identity order.
    QVERIFY(RenumberTable(conn, table));
    const CRecordset rs = conn.Query(
        QStringLiteral("select 编号 from %1 order by %2").arg(table, conn.RowIdentity(table)));
    QCOMPARE(rs.GetRecordCount(), given.size());
    for (int row = 0; row < rs.GetRecordCount(); ++row) {
        QCOMPARE(rs.At(row, 0), QVariant(qlonglong(row + 1)));
    }
}

void TestDatabase::renumberingKeepsEveryValueAndId_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::newRow("ID, a column starting with a digit") << kPersonnelDb << "ExamScore";
    QTest::newRow("rowid only") << kExamDb << "question";
    QTest::newRow("empty") << kQuestionsDb << "Subject";
}

void TestDatabase::renumberingKeepsEveryValueAndId() {
    QFETCH(QString, file);
    QFETCH(QString, table);
    TempInstallation inst;
    CADOConn conn;
    QVERIFY(conn.Connect(file));
    const bool empty = table == QLatin1String("Subject");
    // Rows with gaps in their ids and numbers, text that looks like numbers,
    // and nulls.
    for (int i = 1; i <= (empty ? 0 : 40); ++i) {
        // Every fifth value is null, and the others are texts like "3.0" that must stay text.
        const QVariant text = i % 5 == 0 ? QVariant() : QVariant(QStringLiteral("%1.0").arg(i));
        if (table == QLatin1String("ExamScore")) {
            // "32位码" is quoted because the column name starts with a digit.
            conn.Execute(
                QStringLiteral("insert into ExamScore (编号, 姓名, 判断码, \"32位码\", 数字码) "
                               "values (?, ?, ?, ?, ?)"),
                {i * 3, QStringLiteral("考生%1").arg(i), text, text, i});
        } else {
            conn.Execute(QStringLiteral("insert into question (编号, 题干, 分值, 答题) "
                                        "values (?, ?, ?, ?)"),
                         {i * 3, QStringLiteral("题%1").arg(i), i + 0.5, text});
        }
    }
    const QString id = conn.RowIdentity(table);
    // Deleting IDs divisible by 7, and ID 1, removes 1, 7, 14, 21, 28 and 35 from the 40 rows,
    // leaving 34 rows with gaps.
    conn.Execute(QStringLiteral("delete from %1 where %2 % 7 = 0 or %2 = 1").arg(table, id));
    // The ID is selected first under an alias, so the column comparison also checks that every row
    // kept its ID.
    const QString order =
        QStringLiteral("select %2 as kelvo_id, * from %1 order by %2").arg(table, id);
    const CRecordset before = conn.Query(order);
    QVERIFY(RenumberTable(conn, table));
    const CRecordset after = conn.Query(order);
    QCOMPARE(after.GetRecordCount(), before.GetRecordCount());
    const int number = after.ColumnIndex(QStringLiteral("编号"));
    for (int row = 0; row < after.GetRecordCount(); ++row) {
        QCOMPARE(after.At(row, number).toInt(), row + 1);
        for (int column = 0; column < after.ColumnNames().size(); ++column) {
            if (column != number) {
                // Every column except 编号 must match its value before renumbering, including nulls
                // and number-like texts.
                QCOMPARE(after.At(row, column), before.At(row, column));
            }
        }
    }
    // A second run finds nothing to change; new rows still get fresh ids.
    QVERIFY(RenumberTable(conn, table));
    if (!empty) {
        // The highest kept ID is 40, since 40 is not divisible by 7, so the next insert must get
        // 41. Renumbering leaves the ID sequence where it was.
        const qint64 last = before.At(before.GetRecordCount() - 1, 0).toLongLong();
        QCOMPARE(conn.Insert(QStringLiteral("insert into %1 (编号) values (0)").arg(table)),
                 last + 1);
    }
    QVERIFY(!conn.Failed());
}

void TestDatabase::keyDerivationMatchesPbkdf2() {
    // Reference value from an independent PBKDF2-HMAC-SHA256 implementation.
    QCOMPARE(Pbkdf2Sha256("password", "salt", 4096).toHex().toUpper(),
             QByteArray("C5E478D59288C841AA530DB6845C4C8D962893A001CE4E11A4963873AA98134A"));
    // The key is 67 bytes: x' then 64 hex digits then ', the form in which SQLCipher takes a raw
    // key instead of a passphrase.
    const QByteArray& key = DatabaseKey();
    QCOMPARE(key.size(), 67);
    QVERIFY(key.startsWith("x'") && key.endsWith("'"));
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
