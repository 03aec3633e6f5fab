/*
 * Checks a typed password against the system administrator's three stored hashes, read from the
 * first three LastPass rows in rowid order. The outcome comes back as a BankAccess value and, when
 * a message pointer is given, as the text the user is told.
 */
#include "scores/bank_access.h"

#include <array>

#include "data/adoconn.h"
#include "data/passwords.h"
#include "data/schema.h"

namespace {

BankAccess Say(BankAccess access, QString* message, const QString& text) {
    if (message) {
        *message = text;
    }
    return access;
}

}  // namespace

BankAccess CheckSystemAdminPassword(const QString& password, QString* message) {
    if (message) {
        // Cleared first so that a granted check leaves an empty message.
        message->clear();
    }
    if (password.isEmpty()) {
        return Say(BankAccess::EmptyPassword, message, QStringLiteral("密码不能为空！"));
    }
    const std::array<QString, 3> typed = PasswordHashes(AdminRole::SystemAdmin, password);
    CADOConn conn;
    std::array<QString, 3> stored;
    int rows = 0;
    if (conn.Connect(kPersonnelDb)) {
        // The column name is one of the program's two fixed names, never input.
        const CRecordset set =
            conn.Query(QStringLiteral("select %1 from LastPass order by rowid limit 3")
                           .arg(PasswordColumn(AdminRole::SystemAdmin)));
        rows = set.GetRecordCount();
        for (int r = 0; r < rows; ++r) {
            stored[static_cast<size_t>(r)] = set.At(r, 0).toString();
        }
    }
    // Fewer than three rows counts as a read failure, including a failed connection, which leaves
    // rows at 0.
    if (rows < 3) {
        return Say(BankAccess::Failed, message,
                   WithFailure(QStringLiteral("无法读取密码！"), conn.FailureText()));
    }
    // The first hash alone separates a wrong password from a right one; once it matches, a
    // mismatch in either other hash means the stored data is damaged.
    if (stored[0] != typed[0]) {
        return Say(BankAccess::WrongPassword, message, QStringLiteral("系统管理员密码不正确！"));
    }
    if (stored[1] != typed[1] || stored[2] != typed[2]) {
        return Say(BankAccess::Damaged, message, QStringLiteral("保存的密码数据已损坏！"));
    }
    return BankAccess::Granted;
}
