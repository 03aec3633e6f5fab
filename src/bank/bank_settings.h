#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class CADOConn;

// The rules of the settings screen: the subjects of table Subject and the
// organisation tree (root, departments, jobs).

// ---- Subjects ----

struct SubjectRow {
    int number = 0;  // 编号
    QString name;    // 科目
};

// Every row in table order; empty when none can be read.
std::vector<SubjectRow> ReadSubjectRows(CADOConn& questions);

enum class AddSubjectOutcome { Added, Empty, Exists, Failed };
// Appends a subject (cleaned) numbered after the last row unless the name is
// empty or already listed.
AddSubjectOutcome AddSubject(CADOConn& questions, const QString& name);

// Deletes the subject numbered `number` and closes the gap, as one unit. The
// questions that use it are left alone.
bool DeleteSubject(CADOConn& questions, int number);
// Deletes every subject.
bool ClearSubjects(CADOConn& questions);

// The distinct subjects the questions of the bank carry.
QStringList BankSubjects(CADOConn& questions);

// ---- Organisation tree ----

// Depth of a tree node counted up to and including the root.
inline constexpr int kRootDepth = 1;
inline constexpr int kDepartmentDepth = 2;
inline constexpr int kJobDepth = 3;

// The refusal of each tree command for a node at `depth`, or empty text when
// the command may go on.
QString AddNodeRefusal(int depth);
QString RenameNodeRefusal(int depth);
QString DeleteNodeRefusal(int depth);
// The refusal of a node name typed into the node editor.
QString NodeNameRefusal(const QString& name);
