/*
 * Implements the administrators' login check, password change and password restore over the three
 * LastPass rows, one password column per role. Each public function clears the caller's message,
 * opens its own CADOConn on kPersonnelDb, reads with ReadPasswordRows and compares against
 * PasswordHashes of what was typed. Change and restore then ask through the seam and write with
 * WriteHashes, while Say fills the optional message and passes the result through.
 */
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
    // These rowids are the keys WriteHashes updates, so the write lands on the same rows the check
    // read.
    std::array<qint64, 3> rowids{};
    std::array<QString, 3> hashes;
};

// Leaves read false when the query did not open. Otherwise it reads at most three rows in rowid
// order, so with two rows count is 2, rowids[2] stays 0 and hashes[2] stays empty.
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
    // A table with fewer than three rows is never written: nothing runs and the caller reports
    // Failure.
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

// Fills the message when the caller wants it and returns the result.
template <class Result>
Result Say(Result result, AdminMessage* message, const QString& text,
           const QString& title = kNoticeTitle) {
    if (message) {
        *message = {text, title};
    }
    return result;
}

}  // namespace

LoginCheck CheckAdminLogin(AdminRole role, const QString& user, const QString& password,
                           AdminMessage* message) {
    if (message) {
        *message = {};
    }
    // The seat check comes first, so on an exam seat even empty fields get the seat refusal.
    if (CurrentDataSource().seat) {
        return Say(LoginCheck::ExamSeat, message, kExamSeatRefusalText);
    }
    if (user.isEmpty() || password.isEmpty()) {
        return Say(LoginCheck::EmptyField, message, QStringLiteral("用户名或密码不能为空！"),
                   kProgramTitle);
    }
    const std::array<QString, 3> typed = PasswordHashes(role, password);

    PasswordRows rows;
    // The connection lives only in the block below, so it is dropped before the result is worked
    // out; its failure text is copied out first.
    QString failure;  // what failed in a file that did open
    {
        CADOConn conn;
        if (conn.Connect(kPersonnelDb)) {
            rows = ReadPasswordRows(conn, role);
        }
        failure = conn.FailureText();
    }
    if (!rows.read || rows.count < 3) {
        return Say(LoginCheck::Failure, message,
                   WithFailure(QStringLiteral("登录失败！"), failure));
    }
    // The first hash decides whether user and password match. If it matches but the second or
    // third differs, the stored rows are reported as damaged rather than as a wrong password.
    if (user == AdminUserName(role) && rows.hashes[0] == typed[0]) {
        if (rows.hashes[1] == typed[1] && rows.hashes[2] == typed[2]) {
            return LoginCheck::Accepted;
        }
        return Say(LoginCheck::DataDamaged, message, QStringLiteral("保存的密码数据已损坏！"));
    }
    return Say(LoginCheck::WrongUserOrPassword, message, QStringLiteral("用户名或密码不正确!"));
}

PasswordChange ChangeAdminPassword(AdminRole role, const QString& oldPassword,
                                   const QString& newPassword, AdminMessage* message) {
    if (message) {
        *message = {};
    }
    if (oldPassword.isEmpty() || newPassword.isEmpty()) {
        return Say(PasswordChange::EmptyField, message, QStringLiteral("密码不能为空！"));
    }
    // Only the first hash of the old password is compared.
    const QString oldHash = PasswordHashes(role, oldPassword)[0];
    const std::array<QString, 3> newHashes = PasswordHashes(role, newPassword);

    CADOConn conn;
    const PasswordRows rows =
        conn.Connect(kPersonnelDb) ? ReadPasswordRows(conn, role) : PasswordRows();
    // With one or two rows the old password can still match and the question is asked, but
    // WriteHashes then refuses and Failure is reported.
    if (!rows.read || rows.count < 1) {
        return Say(PasswordChange::Failure, message,
                   WithFailure(QStringLiteral("修改失败！"), conn.FailureText()));
    }
    if (rows.hashes[0] != oldHash) {
        return Say(PasswordChange::WrongOld, message, QStringLiteral("原密码输入错误！"));
    }
    const bool sure =
        role == AdminRole::SystemAdmin
            ? Seam().AskYesNo(QStringLiteral("您确定要修改系统管理密码？"), QStringLiteral("提醒"))
            : Seam().AskYesNo(QStringLiteral("您确定要修改考试管理密码？"), kReminderTitle);
    // A No returns with the message still cleared, so the caller says nothing.
    if (!sure) {
        return PasswordChange::Declined;
    }
    if (!WriteHashes(conn, role, rows, newHashes)) {
        return Say(PasswordChange::Failure, message,
                   WithFailure(QStringLiteral("修改失败！"), conn.FailureText()));
    }
    return Say(PasswordChange::Changed, message, QStringLiteral("修改成功"));
}

PasswordChange RestoreAdminPassword(AdminRole role, AdminMessage* message) {
    if (message) {
        *message = {};
    }
    CADOConn conn;
    const PasswordRows rows =
        conn.Connect(kPersonnelDb) ? ReadPasswordRows(conn, role) : PasswordRows();
    // Only a failed read stops a restore here; the row count is checked by WriteHashes.
    if (!rows.read) {
        return Say(PasswordChange::Failure, message,
                   WithFailure(QStringLiteral("恢复失败！"), conn.FailureText()));
    }
    const std::array<QString, 3> initial = PasswordHashes(role, InitialPassword(role));
    if (!Seam().AskYesNo(QStringLiteral("您确定要恢复到初始密码？"), kReminderTitle)) {
        return PasswordChange::Declined;
    }
    if (!WriteHashes(conn, role, rows, initial)) {
        return Say(PasswordChange::Failure, message,
                   WithFailure(QStringLiteral("恢复失败！"), conn.FailureText()));
    }
    return Say(PasswordChange::Changed, message, QStringLiteral("恢复成功"));
}
