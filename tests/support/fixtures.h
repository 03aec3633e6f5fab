#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

#include "data/adoconn.h"
#include "records/exam_rows.h"
#include "records/paper_rows.h"

// Small builders over the installation in the working folder (a
// TempInstallation). Sealed rows are written through the production writers.
namespace fixtures {

// The clock of every test: exams are placed around it.
QDateTime TestNow();
// "yyyy/MM/dd HH:mm" of TestNow() plus the given minutes.
QString TimeText(int minutesFromNow);

// A connection to a database file of the working folder; fails the test when
// it cannot be opened.
std::unique_ptr<CADOConn> Open(const QString& file);

// Runs one statement on a database file of the working folder; fails the
// test when it does not run.
bool Exec(const QString& file, const QString& sql, const QVariantList& params = {});
CRecordset Read(const QString& file, const QString& sql, const QVariantList& params = {});
qint64 Count(const QString& file, const QString& sql, const QVariantList& params = {});

// Rows of interim and of the exam's question table together.
qint64 WorkTableRows();

// Every row of the tables, one text per row, for "nothing was written".
QStringList Dump(const QString& file, const QStringList& tables);
QStringList DumpAll();

// "编号 题干" of every bank question in table order.
QStringList BankNumbersAndStems();

struct BankSpec {
    QString subject;
    QString type;
    QString object;
    QString difficulty;
    int count = 1;
    QString answer;  // empty: a fitting answer for the type; "-": no answer
};
// Appends bank questions (one transaction) with stems that tell them apart;
// returns the first ID.
qint64 AddBank(const BankSpec& spec);

qint64 AddExaminee(const QString& name, const QString& department, const QString& job);

// A group of one object and difficulty.
PaperGroup Group(const QString& object, const QString& difficulty, int count, double points);
PaperRow Paper(const QString& name, const QString& mode, const QString& subject,
               const PaperGroup& single, const PaperGroup& judge, const PaperGroup& multi);
void AddPaper(const PaperRow& row, const QString& table = kPaperTable);

qint64 AddExam(const QString& examName, const QString& paperName, const QString& start,
               const QString& end, const std::vector<Participant>& participants,
               const QString& timeLimit = QStringLiteral("30"),
               const QString& passMark = QStringLiteral("6"));

// The usual scene: subjects 安全 and 消防 with questions of every type for
// 职工/简单 (8 each), a single-subject paper "安全试卷" (2 + 2 + 2 at 2.0,
// 1.0, 3.0 points) and a multi-subject paper "综合试卷" (sections 安全 and
// 消防, one question of each type each, plus its summary row).
void AddStandardBankAndPapers();

// A question of the exam's own table, numbered next, sealed as the build does.
void AddSheetQuestion(const QString& type, const QString& standard, double points,
                      const QString& stored = QString());
// On a server, the sheet its draw would keep for a participant: the exam's
// question table as it stands, its standard answers read back from the answer
// codes by the build's keys. Nothing on files, where the seat grades.
void KeepSheetOnServer(qint64 participantId, const QString& drawId, const QString& paperName,
                       const QString& paperTime);

}  // namespace fixtures
