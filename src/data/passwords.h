#pragma once

#include <QString>
#include <array>

enum class AdminRole { SystemAdmin, ExamAdmin };

// Column of LastPass that holds the role's hashes.
QString PasswordColumn(AdminRole role);
// The built-in user name: "admin" or "manager".
QString AdminUserName(AdminRole role);
QString InitialPassword(AdminRole role);

// The three hashes stored in rows 1, 2 and 3 of the role's column: the
// password alone, then joined with each fixed string (in front of it for the
// system administrator, behind it for the exam administrator).
std::array<QString, 3> PasswordHashes(AdminRole role, const QString& password);
