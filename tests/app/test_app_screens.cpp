#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <vector>

#include "app/admin.h"
#include "app/admin_passwords.h"
#include "app/app_screens.h"
#include "app/login.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "look/look.h"
#include "look/navigation.h"
#include "screen_driver.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "scripted_seam.h"
#include "widgets.h"

Q_DECLARE_METATYPE(ScreenId)

namespace {

// A missing edit is skipped silently; the later comparisons then catch it.
void Type(QWidget* root, const char* edit, const QString& text) {
    if (auto* field = Child<QLineEdit>(root, edit)) {
        field->setText(text);
    }
}

QString Text(QWidget* root, const char* edit) {
    auto* field = Child<QLineEdit>(root, edit);
    // A missing edit reads as "<missing>", which cannot match an expected empty field.
    return field ? field->text() : QStringLiteral("<missing>");
}

// Rows come in rowid order; an unreachable database gives an empty list.
QStringList StoredHashes(AdminRole role) {
    CADOConn conn;
    QStringList hashes;
    if (conn.ConnectQuietly(kPersonnelDb)) {
        CRecordset rows = conn.Query(QStringLiteral("select * from LastPass order by rowid"));
        for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
            hashes << rows.GetString(PasswordColumn(role));
        }
    }
    return hashes;
}

bool SameColour(const QImage& a, QPoint at, const QImage& b, QPoint from) {
    const QColor x = a.pixelColor(at);
    const QColor y = b.pixelColor(from);
    // Each channel may differ by up to 2, so small rounding in the painted copy still matches. For
    // example, (100,50,0) matches (102,48,1), but (100,50,0) against (103,50,0) does not.
    return qAbs(x.red() - y.red()) <= 2 && qAbs(x.green() - y.green()) <= 2 &&
           qAbs(x.blue() - y.blue()) <= 2;
}

QImage Picture(int number) {
    QImage image;
    // The loader's result is not checked here; a failed load leaves a null image, which the
    // picture test rejects.
    LoadPngResource(number, QStringLiteral("PNG"), &image);
    return image;
}

// A stand-in for a screen of another subsystem, so the ways to it can be tried.
std::unique_ptr<QDialog> StandIn(const QVariantMap&) {
    // Registered as a factory, this opens a way without building the real subsystem.
    return std::make_unique<QDialog>();
}

}  // namespace

class TestAppScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void backFromTheConsoleShowsAFreshLogin();
    void closeBoxOfANestedScreenEndsTheProgram();
    void exitEndsTheProgramFromInsideTheLoop();
    void enterAndEscapeChangeNothing_data();
    void enterAndEscapeChangeNothing();
    void loginLeadsToTheRolesConsole_data();
    void loginLeadsToTheRolesConsole();
    void refusedLoginKeepsTheScreenAndTheTexts();
    void waysToMissingScreensStayClosed();
    void aboutAndExit();
    void consoleChangesAndRestoresPasswords();
    void consoleLeadsToTheSubsystems();
    void picturesArePaintedWhereTheyBelong();
    void consoleOpensTheBankAndTheSettings();

private:
    ScreenFixture m_fixture;
};

void TestAppScreens::initTestCase() {
    ApplyApplicationLook();
    // Runs once; the registrations made here stay in force for every test slot.
    RegisterAppScreens();
    QVERIFY(m_fixture.Prepare(Scene()));
}

void TestAppScreens::cleanup() {
    m_fixture.Leave();
}

void TestAppScreens::init() {
    QVERIFY(m_fixture.Fresh());
    // A null factory removes the registration, which the screens show as a disabled button. Tests
    // that need the way register StandIn themselves.
    RegisterScreen(ScreenId::ExamManager, nullptr);
    RegisterScreen(ScreenId::QuestionBank, nullptr);
}

void TestAppScreens::backFromTheConsoleShowsAFreshLogin() {
    ScopedScriptedSeam seam;
    QStringList titles;
    QStringList leftOver;
    // Three steps for the three dialogs the loop shows: log in, go back, then inspect the new
    // login.
    ScreenDriver driver({
        [&](QDialog* login) {
            titles << login->windowTitle();
            // The exam user field is filled too, to show that the login after Back carries nothing
            // over from either column.
            Type(login, "examUserEdit", QStringLiteral("someone"));
            Type(login, "sysUserEdit", QStringLiteral("admin"));
            Type(login, "sysPasswordEdit", InitialPassword(AdminRole::SystemAdmin));
            Click(login, "sysLoginButton");
        },
        [&](QDialog* console) {
            titles << console->windowTitle();
            Click(console, "backButton");
        },
        [&](QDialog* login) {
            titles << login->windowTitle();
            for (const char* edit :
                 {"examUserEdit", "examPasswordEdit", "sysUserEdit", "sysPasswordEdit"}) {
                // All four fields must come back empty, because Back leads to a newly built login.
                leftOver << Text(login, edit);
            }
            login->close();
        },
    });
    // The loop reports 3 here, matching the three steps the driver ran.
    QCOMPARE(RunScreenLoop({ScreenId::Login, {}}), 3);
    QCOMPARE(driver.StepsDone(), size_t(3));
    QCOMPARE(titles,
             (QStringList{QStringLiteral("奥凡—登录Login"), QStringLiteral("奥凡—系统管理员管理"),
                          QStringLiteral("奥凡—登录Login")}));
    QCOMPARE(leftOver, (QStringList{"", "", "", ""}));
    QVERIFY(seam->shown.empty());
    // Going back does not end the program.
    QVERIFY(!seam->ended);
}

void TestAppScreens::closeBoxOfANestedScreenEndsTheProgram() {
    ScopedScriptedSeam seam;
    ScreenDriver driver({
        [](QDialog* login) {
            Type(login, "sysUserEdit", QStringLiteral("admin"));
            Type(login, "sysPasswordEdit", InitialPassword(AdminRole::SystemAdmin));
            Click(login, "sysLoginButton");
        },
        [](QDialog* console) { console->close(); },
    });
    QCOMPARE(RunScreenLoop({ScreenId::Login, {}}), 2);
    QCOMPARE(driver.StepsDone(), size_t(2));
}

void TestAppScreens::exitEndsTheProgramFromInsideTheLoop() {
    ScopedScriptedSeam seam;
    ScreenDriver driver({
        [](QDialog* login) {
            Type(login, "sysUserEdit", QStringLiteral("admin"));
            Type(login, "sysPasswordEdit", InitialPassword(AdminRole::SystemAdmin));
            Click(login, "sysLoginButton");
        },
        [](QDialog* console) { Click(console, "exitButton"); },
    });
    QCOMPARE(RunScreenLoop({ScreenId::Login, {}}), 2);
    QCOMPARE(driver.StepsDone(), size_t(2));
    QVERIFY(seam->ended);
    QCOMPARE(seam->exitCode, 0);
}

void TestAppScreens::enterAndEscapeChangeNothing_data() {
    QTest::addColumn<ScreenId>("screen");
    QTest::addColumn<QByteArray>("edit");
    QTest::addColumn<QByteArray>("button");
    QTest::newRow("login") << ScreenId::Login << QByteArray("sysPasswordEdit")
                           << QByteArray("sysLoginButton");
    QTest::newRow("console") << ScreenId::Admin << QByteArray("sysOldPasswordEdit")
                             << QByteArray("backButton");
}

void TestAppScreens::enterAndEscapeChangeNothing() {
    QFETCH(ScreenId, screen);
    QFETCH(QByteArray, edit);
    QFETCH(QByteArray, button);

    // The keys do reach a dialog: an unfiltered one closes on Escape.
    QDialog plain;
    plain.show();
    QTest::keyClick(&plain, Qt::Key_Escape);
    QVERIFY(!plain.isVisible());

    ScopedScriptedSeam seam;
    std::unique_ptr<QDialog> dialog = CreateScreen({screen, {}});
    QVERIFY(dialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    Type(dialog.get(), edit.constData(), QStringLiteral("135790"));
    // Each key goes both to the focused widget and to the dialog, first with the edit focused and
    // then the button: twelve presses in all.
    for (const char* target : {edit.constData(), button.constData()}) {
        QWidget* focus = Child<QWidget>(dialog.get(), target);
        QVERIFY(focus);
        focus->setFocus();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(focus, key);
            QTest::keyClick(dialog.get(), key);
        }
    }
    // Nothing happened: the dialog is still visible, has no accept or reject result and no next
    // screen, keeps the typed text and showed nothing.
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->result(), 0);
    QCOMPARE(NextScreenOf(dialog.get()).id, ScreenId::None);
    QCOMPARE(Text(dialog.get(), edit.constData()), QStringLiteral("135790"));
    QVERIFY(seam->shown.empty());
}

void TestAppScreens::loginLeadsToTheRolesConsole_data() {
    QTest::addColumn<QByteArray>("userEdit");
    QTest::addColumn<QByteArray>("passwordEdit");
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<ScreenId>("next");
    QTest::newRow("exam administrator, left column")
        << QByteArray("examUserEdit") << QByteArray("examPasswordEdit")
        << QByteArray("examLoginButton") << "manager" << InitialPassword(AdminRole::ExamAdmin)
        << ScreenId::ExamManager;
    QTest::newRow("system administrator, right column")
        << QByteArray("sysUserEdit") << QByteArray("sysPasswordEdit")
        << QByteArray("sysLoginButton") << "admin" << InitialPassword(AdminRole::SystemAdmin)
        << ScreenId::Admin;
}

void TestAppScreens::loginLeadsToTheRolesConsole() {
    QFETCH(QByteArray, userEdit);
    QFETCH(QByteArray, passwordEdit);
    QFETCH(QByteArray, button);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(ScreenId, next);

    // Opens the exam administrator's way that init closed; the system console is already
    // registered.
    RegisterScreen(ScreenId::ExamManager, StandIn);
    ScopedScriptedSeam seam;
    CLogin login;
    login.show();
    Type(&login, userEdit.constData(), user);
    Type(&login, passwordEdit.constData(), password);
    Click(&login, button.constData());
    QVERIFY(seam->shown.empty());
    // A successful login hides the dialog and leaves the next screen id on it for the loop to
    // read, without any notice.
    QVERIFY(!login.isVisible());
    QCOMPARE(NextScreenOf(&login).id, next);
}

void TestAppScreens::refusedLoginKeepsTheScreenAndTheTexts() {
    ScopedScriptedSeam seam;
    CLogin login;
    login.show();
    // A capitalised user name, refused by the case-sensitive check.
    Type(&login, "sysUserEdit", QStringLiteral("Admin"));
    Type(&login, "sysPasswordEdit", InitialPassword(AdminRole::SystemAdmin));
    Click(&login, "sysLoginButton");
    QCOMPARE(seam->Texts(), QStringList{QStringLiteral("用户名或密码不正确!")});
    QVERIFY(login.isVisible());
    QCOMPARE(NextScreenOf(&login).id, ScreenId::None);
    // Both fields keep what was typed, so the user can correct it.
    QCOMPARE(Text(&login, "sysUserEdit"), QStringLiteral("Admin"));
    QCOMPARE(Text(&login, "sysPasswordEdit"), InitialPassword(AdminRole::SystemAdmin));
}

void TestAppScreens::waysToMissingScreensStayClosed() {
    CLogin login;
    QVERIFY(!Child<QPushButton>(&login, "examLoginButton")->isEnabled());
    // The exam entry button follows whatever the registry holds, so this line passes whether or
    // not the examinee screens are registered.
    QCOMPARE(Child<QPushButton>(&login, "takeExamButton")->isEnabled(),
             IsScreenAvailable(ScreenId::ExamEntry));
    QVERIFY(Child<QPushButton>(&login, "sysLoginButton")->isEnabled());
    CAdmin console;
    QVERIFY(!Child<QPushButton>(&console, "questionBankButton")->isEnabled());
    QVERIFY(Child<QPushButton>(&console, "backButton")->isEnabled());
    QVERIFY(Child<QPushButton>(&console, "exitButton")->isEnabled());
}

void TestAppScreens::aboutAndExit() {
    ScopedScriptedSeam seam;
    CLogin login;
    login.show();
    // About shows one notice and does not end the program; Exit then does, with code 0.
    Click(&login, "aboutButton");
    QCOMPARE(seam->Texts(), QStringList{QStringLiteral("\tKelvo，V1.0.0.1版")});
    QCOMPARE(seam->Last()->title, QStringLiteral("关于Kelvo"));
    QVERIFY(!seam->ended);
    Click(&login, "exitButton");
    QVERIFY(seam->ended);
    QCOMPARE(seam->exitCode, 0);

    seam->Clear();
    CAdmin console;
    console.show();
    // The console's own Exit button ends the program the same way.
    Click(&console, "exitButton");
    QVERIFY(seam->ended);
    QCOMPARE(seam->exitCode, 0);
}

void TestAppScreens::consoleChangesAndRestoresPasswords() {
    ScopedScriptedSeam seam;
    CAdmin console;
    console.show();
    Type(&console, "sysOldPasswordEdit", InitialPassword(AdminRole::SystemAdmin));
    Type(&console, "sysNewPasswordEdit", QStringLiteral("468024"));
    Click(&console, "sysChangeButton");
    // After a successful change the new password stays in its field. Only the first three rows are
    // compared, each against the hash PasswordHashes gives for it.
    QCOMPARE(seam->LastText(), QStringLiteral("修改成功"));
    QCOMPARE(StoredHashes(AdminRole::SystemAdmin).mid(0, 3),
             (QStringList{PasswordHashes(AdminRole::SystemAdmin, "468024")[0],
                          PasswordHashes(AdminRole::SystemAdmin, "468024")[1],
                          PasswordHashes(AdminRole::SystemAdmin, "468024")[2]}));
    QCOMPARE(Text(&console, "sysNewPasswordEdit"), QStringLiteral("468024"));

    // The exam administrator's old password is not asked for a restore.
    Type(&console, "examOldPasswordEdit", InitialPassword(AdminRole::ExamAdmin));
    Type(&console, "examNewPasswordEdit", QStringLiteral("999999"));
    Click(&console, "examChangeButton");
    QCOMPARE(seam->LastText(), QStringLiteral("修改成功"));
    // The old password field is emptied before Restore, to show that a restore needs no old
    // password.
    Type(&console, "examOldPasswordEdit", QString());
    seam->Clear();
    Click(&console, "examRestoreButton");
    QCOMPARE(seam->Texts(),
             (QStringList{QStringLiteral("您确定要恢复到初始密码？"), QStringLiteral("恢复成功")}));
    seam->Clear();
    // The exam restore brought back its initial password, while the system password set above
    // stays in force, so one role's restore leaves the other column alone.
    QCOMPARE(
        CheckAdminLogin(AdminRole::ExamAdmin, "manager", InitialPassword(AdminRole::ExamAdmin)),
        LoginCheck::Accepted);
    QCOMPARE(CheckAdminLogin(AdminRole::SystemAdmin, "admin", QStringLiteral("468024")),
             LoginCheck::Accepted);
    // The console stays open through all of it.
    QVERIFY(console.isVisible());
}

void TestAppScreens::consoleLeadsToTheSubsystems() {
    // Gives the bank button somewhere to go, since init had unregistered it.
    RegisterScreen(ScreenId::QuestionBank, StandIn);
    CAdmin console;
    console.show();
    Click(&console, "questionBankButton");
    QVERIFY(!console.isVisible());
    QCOMPARE(NextScreenOf(&console).id, ScreenId::QuestionBank);

    // A second console is needed because the first one is hidden and already holds a next screen.
    CAdmin again;
    again.show();
    Click(&again, "backButton");
    QCOMPARE(NextScreenOf(&again).id, ScreenId::Login);
}

void TestAppScreens::picturesArePaintedWhereTheyBelong() {
    const QImage badge = Picture(kBadgePicture);
    const QImage background = Picture(kLoginBackground);
    QVERIFY(!badge.isNull());
    QVERIFY(!background.isNull());

    CLogin login;
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    // The login has a fixed 800 by 600 size, so the sampled points below stay where they are.
    QCOMPARE(login.size(), QSize(800, 600));
    SaveForViewing(&login, QStringLiteral("login.png"));
    const QImage loginShot = login.grab().toImage();
    // The badge's pixel at (50,50) must appear at (430,470) on the login. Each background point
    // matches the same coordinates in the picture, so the background is drawn unshifted at those
    // spots.
    QVERIFY(SameColour(loginShot, QPoint(430, 470), badge, QPoint(50, 50)));
    QVERIFY(SameColour(loginShot, QPoint(560, 560), background, QPoint(560, 560)));
    QVERIFY(SameColour(loginShot, QPoint(5, 120), background, QPoint(5, 120)));

    CAdmin console;
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    SaveForViewing(&console, QStringLiteral("admin.png"));
    const QImage consoleShot = console.grab().toImage();
    // On the console the badge's (50,50) pixel appears at (600,270).
    QVERIFY(SameColour(consoleShot, QPoint(600, 270), badge, QPoint(50, 50)));
}

void TestAppScreens::consoleOpensTheBankAndTheSettings() {
    // Registers every subsystem's screens, so both buttons become enabled. This slot is declared
    // last; these registrations, apart from the two that init resets, would stay in force for any
    // later slot.
    RegisterAllScreens();
    CAdmin console;
    QVERIFY(Child<QPushButton>(&console, "questionBankButton")->isEnabled());
    QVERIFY(Child<QPushButton>(&console, "settingsButton")->isEnabled());
    console.show();
    Click(&console, "settingsButton");
    // Settings opens through the same next-screen id as the other ways.
    QCOMPARE(NextScreenOf(&console).id, ScreenId::Settings);
    // CreateScreen now builds the registered screens, which are checked by their window titles.
    QCOMPARE(CreateScreen({ScreenId::Settings, {}})->windowTitle(),
             QStringLiteral("奥凡—各种设置"));
    QCOMPARE(CreateScreen({ScreenId::QuestionBank, {}})->windowTitle(),
             QStringLiteral("奥凡—题库管理"));
}

QTEST_MAIN(TestAppScreens)
#include "test_app_screens.moc"
