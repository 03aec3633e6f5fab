/*
 * Searches the examinee register, adds one examinee typed in by hand, deletes one or all, and
 * counts them. FindExaminees builds its where clause from the filled fields of the filter;
 * LookUpExaminees does the same on a connection it opens itself and turns a failure into user
 * text. The add checks the typed text first and only then opens a transaction holding the
 * duplicate check and the insert together. Deleting by 编号 renumbers the rest inside a transaction.
 */
#include "exams/examinee_register.h"

#include <QStringList>
#include <QVariantList>

#include "data/adoconn.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "data/settings_file.h"

std::optional<std::vector<ExamineeRow>> FindExaminees(CADOConn& personnel,
                                                      const ExamineeFilter& filter) {
    // Only filled fields add a condition, and their values go in as parameters: a filter with a
    // name and a job gives " where 姓名=? and 职务=?" with two parameters, and an empty filter gives
    // no where clause.
    QStringList conditions;
    QVariantList params;
    const struct {
        const char* column;
        // A reference to the filter's own member, valid for the whole call.
        const QString& value;
    } fields[] = {{"姓名", filter.name}, {"部门", filter.department}, {"职务", filter.job}};
    for (const auto& field : fields) {
        if (!field.value.isEmpty()) {
            conditions << QStringLiteral("%1=?").arg(QString::fromUtf8(field.column));
            params << field.value;
        }
    }
    const QString where =
        conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(" and ");
    const CRecordset rs = personnel.Query(
        QStringLiteral("select ID, 编号, 姓名, 部门, 职务 from examinee%1 order by ID").arg(where),
        params);
    if (!rs.IsOpen()) {
        return std::nullopt;
    }
    std::vector<ExamineeRow> rows;
    rows.reserve(rs.GetRecordCount());
    for (int r = 0; r < rs.GetRecordCount(); ++r) {
        const QVariant& number = rs.At(r, 1);
        rows.push_back({rs.At(r, 0).toLongLong(),
                        number.isValid() ? QString::number(number.toLongLong()) : QString(),
                        rs.At(r, 2).toString(), rs.At(r, 3).toString(), rs.At(r, 4).toString()});
    }
    return rows;
}

std::optional<std::vector<ExamineeRow>> LookUpExaminees(const ExamineeFilter& filter,
                                                        QString* failure) {
    if (failure) {
        // Cleared first, so the caller finds it empty whenever rows are returned.
        failure->clear();
    }
    CADOConn personnel;
    // When the connection fails no query runs and the result is nullopt, which also sets the
    // failure text below.
    auto rows = personnel.Connect(kPersonnelDb) ? FindExaminees(personnel, filter) : std::nullopt;
    if (!rows && failure) {
        *failure = WithFailure(QStringLiteral("查询考生失败！"), personnel.FailureText());
    }
    return rows;
}

AddExamineeResult AddExamineeToRegister(CADOConn& personnel, const QString& typedName,
                                        const QString& typedDepartment, const QString& typedJob) {
    // The checks look at the cleaned text, so input that becomes empty after CleanName is refused
    // as an empty field.
    const QString name = CleanName(typedName);
    const QString department = CleanName(typedDepartment);
    const QString job = CleanName(typedJob);
    // Only the name is checked for ';'; line breaks are checked in all three fields.
    if (name.contains(QLatin1Char(';'))) {
        return AddExamineeResult::SemicolonInName;
    }
    if (HasLineBreak(name) || HasLineBreak(department) || HasLineBreak(job)) {
        return AddExamineeResult::LineBreakInName;
    }
    if (name.isEmpty() || department.isEmpty() || job.isEmpty()) {
        return AddExamineeResult::EmptyField;
    }
    // The duplicate check and the insert share this transaction, so the check still holds when the
    // row is written.
    CTransaction transaction(personnel);
    if (!transaction.IsActive()) {
        return AddExamineeResult::Failed;
    }
    const CRecordset same = personnel.Query(
        QStringLiteral("select ID from examinee where 姓名=? and 部门=? and 职务=? limit 1"),
        {name, department, job});
    if (!same.IsOpen()) {
        return AddExamineeResult::Failed;
    }
    if (same.GetRecordCount() > 0) {
        return AddExamineeResult::AlreadyExists;
    }
    const qint64 id = personnel.Insert(
        QStringLiteral("insert into examinee (编号, 姓名, 部门, 职务) values (?, ?, ?, ?)"),
        {NextPositionNumber(personnel, QStringLiteral("examinee")), name, department, job});
    // When the insert fails, Commit is not attempted and the result is Failed.
    return id >= 0 && transaction.Commit() ? AddExamineeResult::Added : AddExamineeResult::Failed;
}

QString AddExamineeMessage(AddExamineeResult result) {
    switch (result) {
        case AddExamineeResult::Added:
            return QStringLiteral("添加成功!");
        case AddExamineeResult::SemicolonInName:
            return QStringLiteral("考生姓名中不能含有';'！");
        case AddExamineeResult::LineBreakInName:
            return QStringLiteral("考生信息中不能含有换行符！");
        case AddExamineeResult::EmptyField:
            return QStringLiteral("添加数据不能有空格！");
        case AddExamineeResult::AlreadyExists:
            return QStringLiteral("考生已存在，不能重复添加！");
        case AddExamineeResult::Failed:
            // Failed, and any value outside the enum, reaches the closing return.
            break;
    }
    return QStringLiteral("添加失败！");
}

QString AddExamineeTitle(AddExamineeResult result) {
    // Only an empty field is shown as a reminder; every other result, success included, uses the
    // notice title.
    return result == AddExamineeResult::EmptyField ? kReminderTitle : kNoticeTitle;
}

bool DeleteExamineeByNumber(CADOConn& personnel, int number) {
    CTransaction transaction(personnel);
    // The commit runs only when at least one row was written, so a 编号 that matches nothing gives
    // false.
    return transaction.IsActive() &&
           DeleteAndRenumber(personnel, QStringLiteral("examinee"), QStringLiteral("编号=?"),
                             {number}) > 0 &&
           transaction.Commit();
}

int CountExaminees(CADOConn& personnel) {
    const CRecordset rs = personnel.Query(QStringLiteral("select count(*) as n from examinee"));
    return rs.IsOpen() ? static_cast<int>(rs.GetInt(QStringLiteral("n"))) : -1;
}

bool DeleteAllExaminees(CADOConn& personnel) {
    // One statement with no transaction, and no renumbering since no rows remain.
    return personnel.Execute(QStringLiteral("delete from examinee"));
}
