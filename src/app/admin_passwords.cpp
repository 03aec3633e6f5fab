#include "admin_passwords.h"

#include <array>

#include "data/adoconn.h"
#include "data/data_source.h"
#include "data/message_seam.h"
#include "data/schema.h"

namespace {

// The three rows that hold the hashes, in table order.
struct PasswordRows {
    bool read = false;  // false: the query failed
    int count = 0;      // rows in the table
    std::array<qint64, 3> rowids{};
    std::array<QString, 3> hashes;
};

PasswordRows ReadPasswordRows(CADOConn& conn, AdminRole role) {
    PasswordRows rows;
    CRecordset set = conn.Query(QStringLiteral("select rowid, * from LastPass order by rowid"));
    if (!set.IsOpen()) {
        return rows;
    }
    rows.read = true;
    rows.count = set.GetRecordCount();
    const QString column = PasswordColumn(role);
    set.MoveFirst();
    for (size_t i = 0; i < rows.hashes.size() && !set.IsEOF(); ++i, set.MoveNext()) {
        rows.rowids[i] = set.GetInt(QStringLiteral("rowid"));
        rows.hashes[i] = set.GetString(column);
    }
    return rows;
}

// Writes all three hashes in one transaction, so a failure part-way leaves the
// old password in force instead of locking the role out.
bool WriteHashes(CADOConn& conn, AdminRole role, const PasswordRows& rows,
                 const std::array<QString, 3>& hashes) {
    if (rows.count < 3) {
        return false;
    }
    // The column name is one of the program's two fixed names, never input.
    const QString sql =
        QStringLiteral("update LastPass set %1 = ? where rowid = ?").arg(PasswordColumn(role));
    CTransaction transaction(conn);
    if (!transaction.IsActive()) {
        return false;
    }
    for (size_t i = 0; i < hashes.size(); ++i) {
        if (!conn.Execute(sql, {hashes[i], rows.rowids[i]})) {
            return false;
        }
    }
    return transaction.Commit();
}

// The connection of a password operation; when the file cannot be opened,
// says why.
bool ConnectPersonnel(CADOConn& conn) {
    if (conn.Connect(kPersonnelDb)) {
        return true;
    }
    Seam().Notice(conn.FailureText(), kProgramTitle);
    return false;
}

}  // namespace

LoginCheck CheckAdminLogin(AdminRole role, const QString& user, const QString& password) {
    if (CurrentDataSource().seat) {
        Seam().Notice(kExamSeatRefusalText, kNoticeTitle);
        return LoginCheck::ExamSeat;
    }
    if (user.isEmpty() || password.isEmpty()) {
        Seam().Notice(QStringLiteral("用户名或密码不能为空！"), kProgramTitle);
        return LoginCheck::EmptyField;
    }
    const std::array<QString, 3> typed = PasswordHashes(role, password);

    PasswordRows rows;
    QString failure;  // what failed in a file that did open
    {
        CADOConn conn;
        if (ConnectPersonnel(conn)) {
            rows = ReadPasswordRows(conn, role);
            failure = conn.FailureText();
        }
    }
    if (!rows.read || rows.count < 3) {
        Seam().Notice(WithFailure(QStringLiteral("登录失败！"), failure), kNoticeTitle);
        return LoginCheck::Failure;
    }
    if (user == AdminUserName(role) && rows.hashes[0] == typed[0]) {
        if (rows.hashes[1] == typed[1] && rows.hashes[2] == typed[2]) {
            return LoginCheck::Accepted;
        }
        Seam().Notice(QStringLiteral("保存的密码数据已损坏！"), kNoticeTitle);
        return LoginCheck::DataDamaged;
    }
    Seam().Notice(QStringLiteral("用户名或密码不正确!"), kNoticeTitle);
    return LoginCheck::WrongUserOrPassword;
}

PasswordChange ChangeAdminPassword(AdminRole role, const QString& oldPassword,
                                   const QString& newPassword) {
    if (oldPassword.isEmpty() || newPassword.isEmpty()) {
        Seam().Notice(QStringLiteral("密码不能为空！"), kNoticeTitle);
        return PasswordChange::EmptyField;
    }
    const QString oldHash = PasswordHashes(role, oldPassword)[0];
    const std::array<QString, 3> newHashes = PasswordHashes(role, newPassword);

    CADOConn conn;
    const PasswordRows rows =
        ConnectPersonnel(conn) ? ReadPasswordRows(conn, role) : PasswordRows();
    if (!rows.read || rows.count < 1) {
        Seam().Notice(QStringLiteral("修改失败！"), kNoticeTitle);
        return PasswordChange::Failure;
    }
    if (rows.hashes[0] != oldHash) {
        Seam().Notice(QStringLiteral("原密码输入错误！"), kNoticeTitle);
        return PasswordChange::WrongOld;
    }
    const bool sure =
        role == AdminRole::SystemAdmin
            ? Seam().AskYesNo(QStringLiteral("您确定要修改系统管理密码？"), QStringLiteral("提醒"))
            : Seam().AskYesNo(QStringLiteral("您确定要修改考试管理密码？"), kReminderTitle);
    if (!sure) {
        return PasswordChange::Declined;
    }
    if (!WriteHashes(conn, role, rows, newHashes)) {
        Seam().Notice(WithFailure(QStringLiteral("修改失败！"), conn.FailureText()), kNoticeTitle);
        return PasswordChange::Failure;
    }
    Seam().Notice(QStringLiteral("修改成功"), kNoticeTitle);
    return PasswordChange::Changed;
}

PasswordChange RestoreAdminPassword(AdminRole role) {
    CADOConn conn;
    const PasswordRows rows =
        ConnectPersonnel(conn) ? ReadPasswordRows(conn, role) : PasswordRows();
    if (!rows.read) {
        Seam().Notice(QStringLiteral("恢复失败！"), kNoticeTitle);
        return PasswordChange::Failure;
    }
    const std::array<QString, 3> initial = PasswordHashes(role, InitialPassword(role));
    if (!Seam().AskYesNo(QStringLiteral("您确定要恢复到初始密码？"), kReminderTitle)) {
        return PasswordChange::Declined;
    }
    if (!WriteHashes(conn, role, rows, initial)) {
        Seam().Notice(WithFailure(QStringLiteral("恢复失败！"), conn.FailureText()), kNoticeTitle);
        return PasswordChange::Failure;
    }
    Seam().Notice(QStringLiteral("恢复成功"), kNoticeTitle);
    return PasswordChange::Changed;
}
