// A database that cannot be opened is said once, in the wrapper's words: by a
// screen through ConnectOrSay, or after the operation's own message when logic
// hands the failure back.

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "app/admin_passwords.h"
#include "data/adoconn.h"
#include "data/data_source.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "look/connect_or_say.h"
#include "scripted_seam.h"
#include "taking/entry.h"
#include "temp_installation.h"

class TestConnectionMessages : public QObject {
    Q_OBJECT

private slots:
    void callersSayWhatTheWrapperFound();
};

void TestConnectionMessages::callersSayWhatTheWrapperFound() {
    TempInstallation inst;
    QVERIFY(inst.IsValid());
    // personnel.mdb cannot be opened: its file is gone, or its server is.
    QString missing;
    QString reason;
    if (CurrentDataSource().IsServer()) {
        DataSource gone = CurrentDataSource();
        gone.server = QStringLiteral("host=/nonexistent/kelvo port=5999 dbname=kelvo");
        UseDataSource(gone);
        missing = QStringLiteral("/nonexistent/kelvo:5999/kelvo");
        reason = QStringLiteral("无法连接到服务器");
    } else {
        QVERIFY(QFile::remove(inst.FilePath(kPersonnelDb)));
        missing = QFileInfo(inst.FilePath(kPersonnelDb)).absoluteFilePath();
        reason = QStringLiteral("文件不存在");
    }
    {
        ScopedScriptedSeam seam;
        CADOConn conn;
        QVERIFY(!ConnectOrSay(conn, kPersonnelDb));
        QCOMPARE(seam->shown.size(), size_t(1));
        QCOMPARE(seam->shown[0].title, kProgramTitle);
        QCOMPARE(seam->shown[0].text, conn.FailureText());
        QVERIFY2(seam->shown[0].text.contains(missing) && seam->shown[0].text.contains(reason),
                 qPrintable(seam->shown[0].text));
    }
    {
        // Logic shows nothing: a login hands back its own message followed by
        // what failed where, for the screen to say once.
        ScopedScriptedSeam seam;
        AdminMessage message;
        QCOMPARE(CheckAdminLogin(AdminRole::SystemAdmin, QStringLiteral("admin"),
                                 QStringLiteral("135790"), &message),
                 LoginCheck::Failure);
        QVERIFY(seam->shown.empty());
        QVERIFY2(message.text.startsWith(QStringLiteral("登录失败！")) &&
                     message.text.contains(missing),
                 qPrintable(message.text));
    }
    {
        ClearDataFailure();
        ScopedScriptedSeam seam;
        const EntryQueryResult result =
            QueryOpenExams(QStringLiteral("王芳"), QStringLiteral("教务处"), QStringLiteral("科员"),
                           QDateTime::currentDateTime());
        QVERIFY(result.failed);
        QVERIFY(seam->shown.empty());
        QVERIFY2(DataFailureText().contains(missing), qPrintable(DataFailureText()));
    }
}

QTEST_MAIN(TestConnectionMessages)
#include "test_connection_messages.moc"
