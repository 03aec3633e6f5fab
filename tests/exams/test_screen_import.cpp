/*
 * Tests the examinee import dialog through scripted message boxes and checks what reaches the
 * personnel database. The data-driven case copies a sheet fixture under a given name and runs
 * ChooseAndImport against a console list already holding 3 rows. It then checks the single notice,
 * whether the list was emptied and the examinee row count. The other cases close the dialog three
 * ways without importing, and check that every label is at least as wide as its text needs.
 * m_fixture prepares the scene once, is refreshed before each test and is left after it.
 */
#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include "data/adoconn.h"
#include "data/schema.h"
#include "exams/cimportexaminee.h"
#include "screen_fixture.h"
#include "screen_import.h"
#include "scripted_seam.h"
#include "widgets.h"

namespace {

// Counts the examinee table on its own connection to kPersonnelDb, so each check reads what the
// import wrote rather than anything the dialog still holds.
int RegisterRows() {
    CADOConn personnel;
    personnel.Connect(kPersonnelDb);
    return static_cast<int>(
        personnel.Query(QStringLiteral("select count(*) from examinee")).At(0, 0).toInt());
}

}  // namespace

class TestScreenImport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_fixture.Prepare(Scene())); }
    void init() { QVERIFY(m_fixture.Fresh()); }
    void cleanup() { m_fixture.Leave(); }
    void consoleListIsEmptiedAfterAnImport_data();
    void consoleListIsEmptiedAfterAnImport();
    void leavingImportsNothing();
    void looksRight();

private:
    ScreenFixture m_fixture;
};

void TestScreenImport::consoleListIsEmptiedAfterAnImport_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("rows");
    // The complete sheet under the expected name imports 2 rows and reports 0 duplicates removed
    // and 1 incomplete row skipped.
    QTest::newRow("examinee.xls") << "e_complete.xls"
                                  << "examinee.xls"
                                  << "导入数据2条，已删除0条重复数据！\n另有1行数据不完整，未导入。"
                                  << 2;
    // A ';' in a job name stops the whole import, so no row is written and the list keeps its 3
    // rows.
    QTest::newRow("';' stop") << "e_semicolon_job.xls"
                              << "examinee.xls"
                              << "职务名称中不能含有';'！" << 0;
    // The file name check is case-sensitive: "Examinee.xls" is refused with a prompt naming
    // examinee.xls, even though the content is the complete sheet.
    QTest::newRow("letter case") << "e_complete.xls"
                                 << "Examinee.xls"
                                 << "请选择'examinee.xls'文件" << 0;
}

void TestScreenImport::consoleListIsEmptiedAfterAnImport() {
    QFETCH(QString, fixture);
    QFETCH(QString, name);
    QFETCH(QString, notice);
    QFETCH(int, rows);
    ScopedScriptedSeam seam;
    // The console's list, showing an earlier search.
    QTableWidget list(3, 4);
    // The callback passed to ChooseAndImport is what empties the list. With rows 2 the list must
    // end at 0 rows; with rows 0 it must keep its 3.
    const ScreenImportSeen seen = ImportThroughScreen(*seam, fixture, name, [&list] {
        CImportExaminee::ChooseAndImport(&list, [&list] { list.setRowCount(0); });
    });
    // The import's result dialog is not always shown, so its title is checked only when it
    // appeared.
    if (seen.dialogShown) {
        QCOMPARE(seen.dialogTitle, QStringLiteral("奥凡—导入考生提示"));
    }
    QCOMPARE(seen.notices, QStringList{notice});
    QCOMPARE(seam->Last()->title, QStringLiteral("Kelvo提示"));
    QCOMPARE(list.rowCount(), rows > 0 ? 0 : 3);
    QCOMPARE(RegisterRows(), rows);
}

void TestScreenImport::leavingImportsNothing() {
    ScopedScriptedSeam seam;
    // Each pass builds a new dialog from a fresh copy of the complete sheet. Every way out (exit
    // button, Escape, Enter) must hide it, and the failing way is named in the message.
    for (const char* how : {"exitButton", "escape", "enter"}) {
        CImportExaminee dialog(CopySheetFixture(QStringLiteral("e_complete.xls"), m_fixture.Path(),
                                                QStringLiteral("examinee.xls")),
                               nullptr);
        dialog.show();
        if (qstrcmp(how, "exitButton") == 0) {
            Click(&dialog, how);
        } else {
            QTest::keyClick(&dialog, qstrcmp(how, "escape") == 0 ? Qt::Key_Escape : Qt::Key_Enter);
        }
        QVERIFY2(!dialog.isVisible(), how);
    }
    // No message box and no examinee row after all three passes shows that leaving never starts an
    // import.
    QVERIFY(seam->shown.empty());
    QCOMPARE(RegisterRows(), 0);
}

void TestScreenImport::looksRight() {
    CImportExaminee dialog(QStringLiteral("examinee.xls"), nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The picture is saved next to the test executable for viewing. The loop then fails on any
    // label narrower than its size hint and names that label's text.
    QVERIFY(dialog.grab().toImage().save(QCoreApplication::applicationDirPath() +
                                         QStringLiteral("/cimportexaminee.png")));
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
    }
}

QTEST_MAIN(TestScreenImport)
#include "test_screen_import.moc"
