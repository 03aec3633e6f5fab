#pragma once

#include <QString>

// The question bank is the system administrator's: the exam administrator
// opens a bank question from the scores only with that password.

enum class BankAccess {
    Granted,
    EmptyPassword,  // "密码不能为空！"
    WrongPassword,  // "系统管理员密码不正确！"
    Damaged,        // "保存的密码数据已损坏！"
    Failed,         // "无法读取密码！" and what failed
};

// Checks the system administrator's password against the three hashes in
// personnel.mdb, as the login does. `message` receives what the user is told
// when access is not granted.
BankAccess CheckSystemAdminPassword(const QString& password, QString* message);
