#pragma once

#include <QString>

#include "data/passwords.h"

// The administrators' password operations on LastPass of personnel.mdb. Each
// opens and drops its own database wrapper and hands back what the user is to
// be told; only the question before a change is asked here, between reading
// the stored hashes and writing the new ones.

// A message for the user and its title; empty text when there is nothing to
// say.
struct AdminMessage {
    QString text;
    QString title;
};

enum class LoginCheck {
    Accepted,
    EmptyField,           // "用户名或密码不能为空！"
    WrongUserOrPassword,  // "用户名或密码不正确!"
    DataDamaged,          // "保存的密码数据已损坏！"
    Failure,              // "登录失败！"
    ExamSeat,             // kExamSeatRefusalText: this PC is an exam seat
};

// Said when an administrator tries to log in on an exam seat.
inline const QString kExamSeatRefusalText = QStringLiteral(
    "这台电脑是考场的考试座位，只能用于考试（我要考试），不能登录管理员。请到管理员的电脑上登录。");

// Checks a login of `role` with what was typed into that role's column.
LoginCheck CheckAdminLogin(AdminRole role, const QString& user, const QString& password,
                           AdminMessage* message = nullptr);

enum class PasswordChange {
    Changed,     // "修改成功" / "恢复成功"
    EmptyField,  // "密码不能为空！"
    WrongOld,    // "原密码输入错误！"
    Declined,    // No at the question: nothing written
    Failure,     // "修改失败！" / "恢复失败！": nothing written
};

// Replaces the role's three hashes after checking the old password and asking.
PasswordChange ChangeAdminPassword(AdminRole role, const QString& oldPassword,
                                   const QString& newPassword, AdminMessage* message = nullptr);
// Puts the role's initial password back after asking; needs no old password.
PasswordChange RestoreAdminPassword(AdminRole role, AdminMessage* message = nullptr);
