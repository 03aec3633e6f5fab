#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class CADOConn;

// Each database records the version of its tables; a database newer than this
// program is refused, an older one is brought up step by step.
//   1  the tables as first designed
//   2  exam.mdb: ticket, whose questions the exam's question table holds
//   3  personnel.mdb: ExamProgress, the sealed progress mark of a drawn sheet;
//      exam.mdb: the ticket's draw id, sheets set aside per participant, and
//      the printed paper's own work tables
//   4  personnel.mdb: ExamAnswer, the answers kept with each result;
//      exam.mdb: the bank ID of each drawn question in its work tables
//   5  personnel.mdb: one participant row per name, department, job and exam
//   6  a server only: the functions the exam seats draw, save and hand in by
//   7  a server only: those functions renewed, their helpers inlinable
inline constexpr int kSchemaVersion = 7;

// The three database files of the working folder.
inline const QString kPersonnelDb = QStringLiteral("personnel.mdb");
inline const QString kQuestionsDb = QStringLiteral("questions.mdb");
inline const QString kExamDb = QStringLiteral("exam.mdb");

// The three files; on a server, Shared names what only a server's database
// holds beside the tables of personnel.mdb and questions.mdb.
enum class DatabaseFile { Personnel, Questions, Exam, Shared };

QString DatabaseFileName(DatabaseFile file);

// The statements of the step that brings a database of `version` - 1 to
// `version` (1 ... kSchemaVersion; step 1 makes the first tables), written in
// the DDL of the connection's engine. Empty when that step changes nothing in
// this file.
QStringList SchemaStep(const CADOConn& conn, DatabaseFile file, int version);
// The version the database records (0 for one without tables), or -1 when it
// cannot be read.
int SchemaVersion(CADOConn& conn);
// Which of the three files a file is, told by its tables; empty when it holds
// none of them.
std::optional<DatabaseFile> DatabaseFileOfTables(const QStringList& tables);
// The tables of the database the connection is open on.
QStringList DatabaseTables(CADOConn& conn);

// Brings the database the connection is open on from its version to
// `targetVersion` (all steps in one transaction) and records it. Refuses a
// database newer than the program and one that is none of the three. Returns
// the reason for the user, or empty when the database can be used.
QString UpgradeDatabase(CADOConn& conn, int targetVersion = kSchemaVersion);
// Runs the steps 1 ... `version` on an empty database: every table of `file`.
bool CreateSchema(CADOConn& conn, DatabaseFile file, int version, QString* error);
// Creates a keyed database file, readable by its owner only, with its tables
// at `version` (the current one unless a test asks for an older one). False (with a reason) when
// the file exists already or cannot be written.
bool CreateDatabaseFile(const QString& path, DatabaseFile file, QString* error,
                        int version = kSchemaVersion);

// ---- Position numbers (编号 kept 1..N in table order) ----

// The 编号 a new row of the table takes: the last row's 编号 plus 1, or 1.
int NextPositionNumber(CADOConn& conn, const QString& table);
// "update <table> set 编号=编号-1 where 编号><n>" after deleting row n.
QString CloseGapSql(const QString& table, int deletedNumber);
// "update <table> set 编号=编号-<k> where 编号><m>" after deleting a block of k
// rows that ended at number m.
QString CloseBlockGapSql(const QString& table, int count, int lastNumber);
// Renumbers the whole table 1, 2, 3 ... in table order with one statement.
bool RenumberTable(CADOConn& conn, const QString& table);
// Deletes the rows of the table that meet `condition` (SQL with '?' bound to
// `params`) and lowers every remaining 编号 by the number of deleted rows
// below it, with one set-based update: rows of several owners interleave, so
// the deleted rows need not form one block. Run it inside the caller's
// transaction. Returns the number of rows deleted, or -1 on failure.
int DeleteAndRenumber(CADOConn& conn, const QString& table, const QString& condition,
                      const QVariantList& params = {});

// ---- Duplicate removal (the row with the smallest ID of each group stays) ----

inline const QString kRemoveDuplicateExamineesSql = QStringLiteral(
    "delete from  examinee where id not in(select min(id) from examinee group by 姓名,职务,部门)");
inline const QString kRemoveDuplicateQuestionsSql = QStringLiteral(
    "delete from  question where id not in(select min(id) from question group by "
    "科目,题型,题干,答案,A,B,C,D,对象)");
