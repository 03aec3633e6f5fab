/*
 * Checks the administrator password operations against a fresh temporary installation in each
 * test: logins for both roles, change and restore, and what each writes to the LastPass table of
 * the personnel database. The wrappers show each operation's message the way a screen would, and a
 * ScopedScriptedSeam records those notices and questions and supplies scripted answers. Damage is
 * made by running raw SQL before the operation. Stored hashes are read before and after the
 * operation to show what was or was not written.
 */
#include <QtTest>

#include "app/admin_passwords.h"
#include "data/adoconn.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "scripted_seam.h"
#include "temp_installation.h"
#include "test_server.h"

Q_DECLARE_METATYPE(AdminRole)
Q_DECLARE_METATYPE(LoginCheck)

namespace {

// The operations as a screen runs them: what they hand back is shown.
template <class Result>
Result Told(Result result, const AdminMessage& message) {
    // An empty text means the outcome is silent, so a test can require that nothing at all was
    // shown, as the accepted logins do.
    if (!message.text.isEmpty()) {
        Seam().Notice(message.text, message.title);
    }
    return result;
}

LoginCheck CheckAndTell(AdminRole role, const QString& user, const QString& password) {
    AdminMessage message;
    const LoginCheck check = CheckAdminLogin(role, user, password, &message);
    return Told(check, message);
}

PasswordChange ChangeAndTell(AdminRole role, const QString& oldPassword,
                             const QString& newPassword) {
    AdminMessage message;
    const PasswordChange change = ChangeAdminPassword(role, oldPassword, newPassword, &message);
    return Told(change, message);
}

PasswordChange RestoreAndTell(AdminRole role) {
    AdminMessage message;
    const PasswordChange change = RestoreAdminPassword(role, &message);
    return Told(change, message);
}

const AdminRole kSys = AdminRole::SystemAdmin;
const AdminRole kExam = AdminRole::ExamAdmin;

// The role's column of LastPass, rows in table order.
QStringList StoredHashes(AdminRole role) {
    // An unreachable database gives an empty list rather than an error. Rows come in rowid order,
    // so indexes 0, 1 and 2 line up with the three hashes PasswordHashes returns.
    CADOConn conn;
    if (!conn.ConnectQuietly(kPersonnelDb)) {
        return {};
    }
    CRecordset rows = conn.Query(QStringLiteral("select * from LastPass order by rowid"));
    QStringList hashes;
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        hashes << rows.GetString(PasswordColumn(role));
    }
    return hashes;
}

bool Run(const QString& sql) {
    CADOConn conn;
    // Short-circuits, so no SQL runs if the connection fails. Either failure returns false for the
    // caller's QVERIFY.
    return conn.ConnectQuietly(kPersonnelDb) && ExecuteInEngine(conn, sql);
}

QStringList ToList(const std::array<QString, 3>& hashes) {
    // Comparing StoredHashes with this list also requires the table to hold exactly three rows.
    return {hashes[0], hashes[1], hashes[2]};
}

}  // namespace

class TestAdminPasswords : public QObject {
    Q_OBJECT

private slots:
    void login_data();
    void login();
    void changeWithWrongOldPasswordWritesNothing();
    void changeAnsweredNoWritesNothing();
    void changeReplacesThePassword_data();
    void changeReplacesThePassword();
    void restoreBringsBackTheInitialPassword_data();
    void restoreBringsBackTheInitialPassword();
    void failureInTheMiddleOfTheWriteKeepsTheOldPassword_data();
    void failureInTheMiddleOfTheWriteKeepsTheOldPassword();
    void writeNeedsThreeRows();
};

void TestAdminPasswords::login_data() {
    QTest::addColumn<AdminRole>("role");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("damage");  // SQL run on personnel.mdb first
    QTest::addColumn<LoginCheck>("expected");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");

    // Rows take the initial passwords from the code under test, so no password literal appears in
    // the table below.
    const QString sysPassword = InitialPassword(kSys);
    const QString examPassword = InitialPassword(kExam);
    const QString wrong = QStringLiteral("用户名或密码不正确!");
    // Subquery that picks the second row by rowid, spliced into the damaging UPDATEs below.
    const QString secondRow =
        QStringLiteral("(select rowid from LastPass order by rowid limit 1 offset 1)");

    QTest::newRow("system administrator") << kSys << "admin" << sysPassword << QString()
                                          << LoginCheck::Accepted << QString() << QString();
    QTest::newRow("exam administrator") << kExam << "manager" << examPassword << QString()
                                        << LoginCheck::Accepted << QString() << QString();
    // User names are compared case-sensitively, so "Admin" is refused with the ordinary wrong-user
    // text.
    QTest::newRow("user name in another case")
        << kSys << "Admin" << sysPassword << QString() << LoginCheck::WrongUserOrPassword << wrong
        << kNoticeTitle;
    QTest::newRow("wrong password") << kSys << "admin" << sysPassword + "0" << QString()
                                    << LoginCheck::WrongUserOrPassword << wrong << kNoticeTitle;
    // Each role checks only its own user name and its own column, so right credentials given under
    // the other role are refused.
    QTest::newRow("system administrator typed into the exam column")
        << kExam << "admin" << sysPassword << QString() << LoginCheck::WrongUserOrPassword << wrong
        << kNoticeTitle;
    QTest::newRow("exam administrator typed into the system column")
        << kSys << "manager" << examPassword << QString() << LoginCheck::WrongUserOrPassword
        << wrong << kNoticeTitle;
    QTest::newRow("right name, the other role's password")
        << kSys << "admin" << examPassword << QString() << LoginCheck::WrongUserOrPassword << wrong
        << kNoticeTitle;
    // Empty fields are reported under kProgramTitle, while the other failures use kNoticeTitle.
    QTest::newRow("empty user name")
        << kSys << "" << sysPassword << QString() << LoginCheck::EmptyField
        << QStringLiteral("用户名或密码不能为空！") << kProgramTitle;
    QTest::newRow("empty password") << kExam << "manager"
                                    << "" << QString() << LoginCheck::EmptyField
                                    << QStringLiteral("用户名或密码不能为空！") << kProgramTitle;
    // Writing 'FFFF' into the system column's second row makes the system check report
    // DataDamaged. The next row shows that the same damage leaves the exam column, and so the exam
    // login, untouched.
    QTest::newRow("second row altered")
        << kSys << "admin" << sysPassword
        << QStringLiteral("update LastPass set 系统管理员密码 = 'FFFF' where rowid = ") + secondRow
        << LoginCheck::DataDamaged << QStringLiteral("保存的密码数据已损坏！") << kNoticeTitle;
    QTest::newRow("other role's second row altered")
        << kExam << "manager" << examPassword
        << QStringLiteral("update LastPass set 系统管理员密码 = 'FFFF' where rowid = ") + secondRow
        << LoginCheck::Accepted << QString() << QString();
    // With a row deleted the check fails outright, even for the unknown user "root", so the row
    // count is judged before the name is.
    QTest::newRow("third row missing")
        << kSys << "admin" << sysPassword
        << QStringLiteral("delete from LastPass where rowid = (select max(rowid) from LastPass)")
        << LoginCheck::Failure << QStringLiteral("登录失败！") << kNoticeTitle;
    QTest::newRow("third row missing, wrong user")
        << kSys << "root" << sysPassword
        << QStringLiteral("delete from LastPass where rowid = (select max(rowid) from LastPass)")
        << LoginCheck::Failure << QStringLiteral("登录失败！") << kNoticeTitle;
}

void TestAdminPasswords::login() {
    QFETCH(AdminRole, role);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, damage);
    QFETCH(LoginCheck, expected);
    QFETCH(QString, text);
    QFETCH(QString, title);

    // Each data row gets its own installation, so damage made for one row never reaches the next.
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    if (!damage.isEmpty()) {
        QVERIFY(Run(damage));
    }
    // The seam is installed after the damage is done, so its record holds only what the check
    // shows.
    ScopedScriptedSeam seam;
    QCOMPARE(CheckAndTell(role, user, password), expected);
    // An empty expected text means no notice at all, not a notice with empty text.
    if (text.isEmpty()) {
        QVERIFY(seam->shown.empty());
    } else {
        QCOMPARE(seam->Texts(), QStringList{text});
        QCOMPARE(seam->Last()->title, title);
    }
}

void TestAdminPasswords::changeWithWrongOldPasswordWritesNothing() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    // The hashes are read before the attempt; equality afterwards shows the refused change wrote
    // nothing.
    const QStringList before = StoredHashes(kSys);
    ScopedScriptedSeam seam;
    QCOMPARE(ChangeAndTell(kSys, QStringLiteral("000000"), QStringLiteral("111111")),
             PasswordChange::WrongOld);
    // Only one text is shown: the wrong old password is reported before any confirmation question
    // is asked.
    QCOMPARE(seam->Texts(), QStringList{QStringLiteral("原密码输入错误！")});
    QCOMPARE(seam->Last()->title, kNoticeTitle);
    QCOMPARE(StoredHashes(kSys), before);
}

void TestAdminPasswords::changeAnsweredNoWritesNothing() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    const QStringList before = StoredHashes(kExam);
    ScopedScriptedSeam seam;
    // Scripts the confirmation question to be answered No.
    seam->answers = {false};
    QCOMPARE(ChangeAndTell(kExam, InitialPassword(kExam), QStringLiteral("111111")),
             PasswordChange::Declined);
    // The question was shown and answered No, which yields Declined and leaves the column
    // unchanged.
    QCOMPARE(seam->Texts(), QStringList{QStringLiteral("您确定要修改考试管理密码？")});
    QCOMPARE(seam->Last()->kind, ScriptedSeam::Kind::Question);
    QCOMPARE(StoredHashes(kExam), before);
}

void TestAdminPasswords::changeReplacesThePassword_data() {
    QTest::addColumn<AdminRole>("role");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("questionTitle");
    // Each role has its own question wording, and success is then told under kNoticeTitle.
    QTest::newRow("system administrator")
        << kSys << QStringLiteral("您确定要修改系统管理密码？") << QStringLiteral("提醒");
    QTest::newRow("exam administrator")
        << kExam << QStringLiteral("您确定要修改考试管理密码？") << kReminderTitle;
}

void TestAdminPasswords::changeReplacesThePassword() {
    QFETCH(AdminRole, role);
    QFETCH(QString, question);
    QFETCH(QString, questionTitle);

    TempInstallation installation;
    QVERIFY(installation.IsValid());
    // The other role's column is saved to show that a change touches only its own role.
    const AdminRole other = role == kSys ? kExam : kSys;
    const QStringList otherBefore = StoredHashes(other);
    // A password with non-ASCII characters, so the hashes are checked for more than plain digits.
    const QString newPassword = QStringLiteral("Neu-密码7");
    ScopedScriptedSeam seam;
    // No answers are scripted here, yet the change succeeds, so the seam answers an unscripted
    // question with yes.
    QCOMPARE(ChangeAndTell(role, InitialPassword(role), newPassword), PasswordChange::Changed);
    QCOMPARE(seam->Texts(), (QStringList{question, QStringLiteral("修改成功")}));
    QCOMPARE(seam->shown[0].title, questionTitle);
    QCOMPARE(seam->shown[1].title, kNoticeTitle);

    // Every row of the role's column now holds the hash PasswordHashes gives for that row, in row
    // order.
    QCOMPARE(StoredHashes(role), ToList(PasswordHashes(role, newPassword)));
    QCOMPARE(StoredHashes(other), otherBefore);
    // Cleared so the login checks below start from an empty record.
    seam->Clear();
    const QString user = AdminUserName(role);
    // The old password must now be refused and the new one accepted, which shows that logins read
    // the changed rows.
    QCOMPARE(CheckAndTell(role, user, InitialPassword(role)), LoginCheck::WrongUserOrPassword);
    QCOMPARE(CheckAndTell(role, user, newPassword), LoginCheck::Accepted);
}

void TestAdminPasswords::restoreBringsBackTheInitialPassword_data() {
    QTest::addColumn<AdminRole>("role");
    QTest::newRow("system administrator") << kSys;
    QTest::newRow("exam administrator") << kExam;
}

void TestAdminPasswords::restoreBringsBackTheInitialPassword() {
    QFETCH(AdminRole, role);
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    // First move away from the initial password, so the restore has something to undo.
    QCOMPARE(ChangeAndTell(role, InitialPassword(role), QStringLiteral("24680")),
             PasswordChange::Changed);
    // A damaged second row is mended too.
    QVERIFY(Run(QStringLiteral("update LastPass set %1 = 'X' where rowid = (select rowid from "
                               "LastPass order by rowid limit 1 offset 1)")
                    .arg(PasswordColumn(role))));

    seam->Clear();
    // Declining the restore must leave the changed password in force, so the initial password is
    // still refused.
    seam->answers = {false};
    QCOMPARE(RestoreAndTell(role), PasswordChange::Declined);
    QCOMPARE(CheckAndTell(role, AdminUserName(role), InitialPassword(role)),
             LoginCheck::WrongUserOrPassword);

    seam->Clear();
    // The restore asks no old password. Afterwards the initial password is accepted, so the 'X'
    // row no longer trips the damage check.
    QCOMPARE(RestoreAndTell(role), PasswordChange::Changed);
    QCOMPARE(seam->Texts(),
             (QStringList{QStringLiteral("您确定要恢复到初始密码？"), QStringLiteral("恢复成功")}));
    QCOMPARE(seam->shown[0].title, kReminderTitle);
    QCOMPARE(CheckAndTell(role, AdminUserName(role), InitialPassword(role)), LoginCheck::Accepted);
}

void TestAdminPasswords::failureInTheMiddleOfTheWriteKeepsTheOldPassword_data() {
    QTest::addColumn<bool>("restore");
    QTest::newRow("change") << false;
    QTest::newRow("restore") << true;
}

void TestAdminPasswords::failureInTheMiddleOfTheWriteKeepsTheOldPassword() {
    QFETCH(bool, restore);
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    // An intermediate password, so a failed write can be told apart from the initial password and
    // from the target.
    const QString current = QStringLiteral("777777");
    {
        // Kept in its own block so this seam is gone before the one that watches the failing call.
        ScopedScriptedSeam seam;
        QCOMPARE(ChangeAndTell(kSys, InitialPassword(kSys), current), PasswordChange::Changed);
    }
    // The engine refuses the second row's new value, after the first row has
    // been written.
    const QString target = restore ? InitialPassword(kSys) : QStringLiteral("888888");
    // Index 1 is the hash the second row would get, so the trigger matches that row's new value.
    const QString secondHash = PasswordHashes(kSys, target)[1];
    // raise(abort) makes the engine reject the statement with the message 'refused', which the
    // failure text is expected to carry.
    QVERIFY(Run(QStringLiteral("create trigger refuse_second before update on LastPass when "
                               "new.系统管理员密码 = '%1' begin select raise(abort, 'refused'); "
                               "end")
                    .arg(secondHash)));
    // Read after the trigger exists and before the attempt, so the final comparison shows the
    // first row's write was undone too.
    const QStringList before = StoredHashes(kSys);

    ScopedScriptedSeam seam;
    if (restore) {
        QCOMPARE(RestoreAndTell(kSys), PasswordChange::Failure);
        // Only the first line is fixed; the lines after it carry the detail.
        QCOMPARE(seam->LastText().section(QLatin1Char('\n'), 0, 0), QStringLiteral("恢复失败！"));
    } else {
        QCOMPARE(ChangeAndTell(kSys, current, target), PasswordChange::Failure);
        QCOMPARE(seam->LastText().section(QLatin1Char('\n'), 0, 0), QStringLiteral("修改失败！"));
    }
    // What failed and where follows the operation's own words.
    QVERIFY2(seam->LastText().contains(PlaceOf(kPersonnelDb)) &&
                 seam->LastText().contains(QStringLiteral("refused")),
             qPrintable(seam->LastText()));
    QCOMPARE(seam->Last()->title, kNoticeTitle);
    QCOMPARE(StoredHashes(kSys), before);
    seam->Clear();
    // The password set before the trigger was created still logs in.
    QCOMPARE(CheckAndTell(kSys, QStringLiteral("admin"), current), LoginCheck::Accepted);
}

void TestAdminPasswords::writeNeedsThreeRows() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    // Drops the last row so the table holds only two.
    QVERIFY(Run(
        QStringLiteral("delete from LastPass where rowid = (select max(rowid) from LastPass)")));
    const QStringList before = StoredHashes(kExam);
    ScopedScriptedSeam seam;
    QCOMPARE(ChangeAndTell(kExam, InitialPassword(kExam), QStringLiteral("555555")),
             PasswordChange::Failure);
    // An exact comparison, so this failure is told with no detail line.
    QCOMPARE(seam->LastText(), QStringLiteral("修改失败！"));
    // The seam is not cleared between the two calls; LastText reads only the newest notice.
    QCOMPARE(RestoreAndTell(kExam), PasswordChange::Failure);
    QCOMPARE(seam->LastText(), QStringLiteral("恢复失败！"));
    // Neither failed call wrote to the exam column.
    QCOMPARE(StoredHashes(kExam), before);
}

QTEST_MAIN(TestAdminPasswords)
#include "test_admin_passwords.moc"
