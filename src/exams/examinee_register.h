#pragma once

#include <QString>
#include <optional>
#include <vector>

class CADOConn;

// The examinee register (table examinee of personnel.mdb): searching it,
// adding one examinee by hand, deleting one or all.

struct ExamineeRow {
    qint64 id = 0;
    QString number;  // 编号 as text; empty when null
    QString name;
    QString department;
    QString job;
};

// Each non-empty field must match exactly; an all-empty filter matches every
// examinee.
struct ExamineeFilter {
    QString name;
    QString department;
    QString job;

    bool IsEmpty() const { return name.isEmpty() && department.isEmpty() && job.isEmpty(); }
};

// The matching examinees in table order; nullopt when the register cannot be
// read.
std::optional<std::vector<ExamineeRow>> FindExaminees(CADOConn& personnel,
                                                      const ExamineeFilter& filter);

// The same from a connection of its own; nullopt when the register cannot be
// read, with what to tell the user in `failure` ("查询考生失败！" and what
// failed; empty when the file would not open and the connection has said
// why).
std::optional<std::vector<ExamineeRow>> LookUpExaminees(const ExamineeFilter& filter,
                                                        QString* failure = nullptr);

enum class AddExamineeResult {
    Added,
    SemicolonInName,
    LineBreakInName,
    EmptyField,
    AlreadyExists,
    Failed
};

// Adds one examinee with 编号 = last + 1. A ';' in the name is refused before
// anything else, then an empty field, then an examinee with the same name,
// department and job.
AddExamineeResult AddExamineeToRegister(CADOConn& personnel, const QString& name,
                                        const QString& department, const QString& job);
// The message the console shows for a result, and its title.
QString AddExamineeMessage(AddExamineeResult result);
QString AddExamineeTitle(AddExamineeResult result);

// Deletes the examinee(s) with this 编号 and lowers every greater 编号, in one
// transaction. False when nothing was written.
bool DeleteExamineeByNumber(CADOConn& personnel, int number);

// -1 when the register cannot be read.
int CountExaminees(CADOConn& personnel);
bool DeleteAllExaminees(CADOConn& personnel);
