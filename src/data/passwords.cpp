/*
 * Maps each admin role to its LastPass column, built-in user name and build-time initial password,
 * and computes the role's three stored hashes with MD5Hex.
 */
#include "passwords.h"

#include "kelvo_build_settings.h"
#include "seals.h"

QString PasswordColumn(AdminRole role) {
    return role == AdminRole::SystemAdmin ? QStringLiteral("系统管理员密码")
                                          : QStringLiteral("考试管理员密码");
}

QString AdminUserName(AdminRole role) {
    return role == AdminRole::SystemAdmin ? QStringLiteral("admin") : QStringLiteral("manager");
}

QString InitialPassword(AdminRole role) {
    return QLatin1String(role == AdminRole::SystemAdmin ? kelvo_build::kSysAdminInitialPassword
                                                        : kelvo_build::kExamAdminInitialPassword);
}

std::array<QString, 3> PasswordHashes(AdminRole role, const QString& password) {
    const QString first = QLatin1String(kelvo_build::kPasswordStringLong);
    const QString second = QLatin1String(kelvo_build::kPasswordStringShort);
    // The system administrator puts each fixed string before the password and the exam
    // administrator after it; for password "p" and string "S" they hash "Sp" and "pS".
    const bool front = role == AdminRole::SystemAdmin;
    return {MD5Hex(password), MD5Hex(front ? first + password : password + first),
            MD5Hex(front ? second + password : password + second)};
}
