/*
 * Rules for the settings screen over the questions connection: reading, adding, deleting and
 * clearing rows of table Subject, listing the subjects the question table uses, and the refusal
 * texts of the organisation tree commands. Each change runs inside a CTransaction and reports the
 * result of Commit. An early return leaves that transaction uncommitted.
 */
#include "bank/bank_settings.h"

#include "data/adoconn.h"
#include "data/schema.h"
#include "data/settings_file.h"

namespace {

const QString kSubjectTable = QStringLiteral("Subject");

}  // namespace

std::vector<SubjectRow> ReadSubjectRows(CADOConn& questions) {
    std::vector<SubjectRow> rows;
    CRecordset rs =
        questions.Query(QStringLiteral("select 编号, 科目 from Subject order by rowid"));
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        rows.push_back({static_cast<int>(rs.GetInt(QStringLiteral("编号"))),
                        rs.GetString(QStringLiteral("科目"))});
    }
    return rows;
}

AddSubjectOutcome AddSubject(CADOConn& questions, const QString& typed) {
    // The name is cleaned before both the empty check and the duplicate lookup, so two texts that
    // differ only in what CleanName removes count as the same subject.
    const QString name = CleanName(typed);
    if (name.isEmpty()) {
        return AddSubjectOutcome::Empty;
    }
    CTransaction transaction(questions);
    const CRecordset same =
        questions.Query(QStringLiteral("select 编号 from Subject where 科目=? limit 1"), {name});
    // A lookup that could not run is reported as Failed, so it never goes on to the insert.
    if (!same.IsOpen()) {
        return AddSubjectOutcome::Failed;
    }
    if (same.GetRecordCount() > 0) {
        return AddSubjectOutcome::Exists;
    }
    questions.Execute(QStringLiteral("insert into Subject (编号, 科目) values (?, ?)"),
                      {NextPositionNumber(questions, kSubjectTable), name});
    return transaction.Commit() ? AddSubjectOutcome::Added : AddSubjectOutcome::Failed;
}

bool DeleteSubject(CADOConn& questions, int number) {
    CTransaction transaction(questions);
    questions.Execute(QStringLiteral("delete from Subject where 编号=?"), {number});
    // Closing the gap runs in the same transaction as the delete, so the renumbering is committed
    // together with the removal.
    questions.Execute(CloseGapSql(kSubjectTable, number));
    return transaction.Commit();
}

bool ClearSubjects(CADOConn& questions) {
    CTransaction transaction(questions);
    questions.Execute(QStringLiteral("delete from Subject"));
    return transaction.Commit();
}

QStringList BankSubjects(CADOConn& questions) {
    QStringList subjects;
    // In the order the bank first uses them.
    CRecordset rs = questions.Query(
        QStringLiteral("select 科目 from question where 科目 is not null group by 科目 "
                       "order by min(ID)"));
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        subjects << rs.GetString(QStringLiteral("科目"));
    }
    return subjects;
}

QString AddNodeRefusal(int depth) {
    // Only depth 3, a job, is refused; the root and departments may take children.
    return depth > kDepartmentDepth ? QStringLiteral("已是第三层节点，不能再往下添加了！")
                                    : QString();
}

QString RenameNodeRefusal(int depth) {
    return depth == kRootDepth ? QStringLiteral("根节点不能修改！") : QString();
}

QString DeleteNodeRefusal(int depth) {
    return depth == kRootDepth ? QStringLiteral("根节点不能删除！") : QString();
}

QString NodeNameRefusal(const QString& name) {
    // The ';' check runs before the general settings-name rule, so that character gets its own
    // message.
    if (name.contains(QLatin1Char(';'))) {
        return QStringLiteral("名称中不能含有';'！");
    }
    return SettingsNameRefusal(name);
}
