/*
 * Qt Test cases that drive the question-bank import dialog CImportExam and its static
 * ChooseAndImport opener against a database that is reset for each test. Each case copies a
 * spreadsheet fixture, shows the dialog, clicks or presses a key, then checks the notices captured
 * by ScopedScriptedSeam, the Imported signal, the dialog's visibility and result, and the row
 * count of the question table. initTestCase prepares the scene once, and init and cleanup refresh
 * and leave the fixture around every case, which is why the cases that import nothing expect 0
 * rows.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "bank/cimportexam.h"
#include "bank/question_import.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "screen_fixture.h"
#include "screen_import.h"
#include "screenshots.h"
#include "scripted_seam.h"
#include "widgets.h"

namespace {

// Opens its own connection to kQuestionsDb and reads the single count(*) cell at row 0, column 0.
int BankRows() {
    CADOConn bank;
    bank.Connect(kQuestionsDb);
    return static_cast<int>(
        bank.Query(QStringLiteral("select count(*) from question")).At(0, 0).toInt());
}

}  // namespace

class TestScreenImport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_fixture.Prepare(Scene())); }
    void init() { QVERIFY(m_fixture.Fresh()); }
    void cleanup() { m_fixture.Leave(); }
    void importShowsTheCountsAndCloses();
    void refusalShowsWhyAndCloses();
    void leavingImportsNothing_data();
    void leavingImportsNothing();
    void openerChecksTheFileName_data();
    void openerChecksTheFileName();
    void looksRight();

private:
    // Copies the named fixture into the fixture directory as questions plus suffix (default .xls)
    // and returns the copy's path, so the dialog always sees the lower-case name the opener
    // accepts.
    QString Questions(const char* fixture, const char* suffix = ".xls") {
        return CopySheetFixture(QString::fromLatin1(fixture), m_fixture.Path(),
                                QStringLiteral("questions") + QLatin1String(suffix));
    }
    ScreenFixture m_fixture;
};

void TestScreenImport::importShowsTheCountsAndCloses() {
    ScopedScriptedSeam seam;
    QWidget opener;
    // This fixture gives 3 complete rows and 3 incomplete ones, which is what the expected notice
    // reports; here the dialog has a parent widget.
    CImportExam dialog(Questions("q_blank_incomplete.xls"), &opener);
    QSignalSpy imported(&dialog, &CImportExam::Imported);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("奥凡—题库导入提示"));
    // One click is expected to show exactly one notice, emit Imported once, hide the dialog with
    // Accepted and leave 3 rows in the bank.
    Click(&dialog, "importButton");
    QCOMPARE(seam->Notices(),
             QStringList{
                 QStringLiteral("导入数据3条，已删除0条重复数据！\n另有3行数据不完整，未导入。")});
    QCOMPARE(seam->Last()->title, QStringLiteral("Kelvo提示"));
    QCOMPARE(imported.count(), 1);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(BankRows(), 3);
}

void TestScreenImport::refusalShowsWhyAndCloses() {
    ScopedScriptedSeam seam;
    const QString path = Questions("broken_truncated.xls");
    CImportExam dialog(path, nullptr);
    QSignalSpy imported(&dialog, &CImportExam::Imported);
    dialog.show();
    Click(&dialog, "importButton");
    // The path in the refusal uses native separators, so on Windows it must match the backslash
    // form.
    QCOMPARE(seam->Notices(), QStringList{QStringLiteral("无法读取文件“%1”：文件已损坏或不完整。")
                                              .arg(QDir::toNativeSeparators(path))});
    QCOMPARE(imported.count(), 0);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(BankRows(), 0);
}

void TestScreenImport::leavingImportsNothing_data() {
    QTest::addColumn<int>("how");
    // A value of 0 means clicking exitButton; the other rows pass a Qt key code to keyClick, so
    // pressing Return must also reject rather than import.
    QTest::newRow("退出") << 0;
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("Enter") << int(Qt::Key_Return);
}

void TestScreenImport::leavingImportsNothing() {
    QFETCH(int, how);
    ScopedScriptedSeam seam;
    CImportExam dialog(Questions("q_complete.xls"), nullptr);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("奥凡—题库导入提示"));
    QCOMPARE(Child<QLabel>(&dialog, "questionLabel")->text(), QStringLiteral("确定要导入题库吗？"));
    SaveForViewing(&dialog, QStringLiteral("import_prompt.png"));
    if (how == 0) {
        Click(&dialog, "exitButton");
    } else {
        QTest::keyClick(&dialog, static_cast<Qt::Key>(how));
    }
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Leaving must show no notice and add no rows.
    QVERIFY(seam->shown.empty());
    QCOMPARE(BankRows(), 0);
}

// The file names accepted and the formats read have their own tables; here
// one row per thing the user sees.
void TestScreenImport::openerChecksTheFileName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("rows");
    // Each row gives the chosen file name, the expected notice (empty for none) and the expected
    // bank rows; rows above 0 also mean the dialog was shown and the callback ran.
    QTest::newRow("questions.xls") << "questions.xls"
                                   << "导入数据3条，已删除0条重复数据！" << 3;
    QTest::newRow("capital Q") << "Questions.xls"
                               << "请选择'questions.xls'文件" << 0;
    QTest::newRow("cancelled") << ""
                               << "" << 0;
}

void TestScreenImport::openerChecksTheFileName() {
    QFETCH(QString, name);
    QFETCH(QString, notice);
    QFETCH(int, rows);
    ScopedScriptedSeam seam;
    // The fixture is q_complete plus the chosen name's extension, e.g. "questions.xls" gives
    // "q_complete.xls"; an empty name stands for a cancelled chooser and passes a null fixture.
    const QString fixture = name.isEmpty() ? QString()
                                           : QStringLiteral("q_complete") +
                                                 name.mid(name.lastIndexOf(QLatin1Char('.')));
    QWidget opener;
    bool emptied = false;
    const ScreenImportSeen seen = ImportThroughScreen(*seam, fixture, name, [&] {
        // emptied records whether ChooseAndImport invoked its callback.
        CImportExam::ChooseAndImport(&opener, [&] { emptied = true; });
    });
    QCOMPARE(seen.notices, notice.isEmpty() ? QStringList() : QStringList{notice});
    QCOMPARE(seen.dialogShown, rows > 0);
    QCOMPARE(emptied, rows > 0);
    QCOMPARE(BankRows(), rows);
}

void TestScreenImport::looksRight() {
    CImportExam dialog(Questions("q_complete.xls"), nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QImage shot = dialog.grab().toImage();
    // The screenshot is written next to the test executable.
    QVERIFY(shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/cimportexam.png")));
    // Every label shows its whole text.
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        // A label narrower than its size hint would cut its text; the text is the failure message.
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
    }
    for (const char* name : {"importButton", "exitButton"}) {
        auto* button = Child<QPushButton>(&dialog, name);
        QVERIFY(!button->accessibleName().isEmpty());
        // Each button needs a non-empty accessible name and must accept Tab focus.
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
    }
}

QTEST_MAIN(TestScreenImport)
#include "test_screen_import.moc"
