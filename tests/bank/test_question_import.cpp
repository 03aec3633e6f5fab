/*
 * Drives ImportQuestions over workbook fixtures that are copied into a fresh installation, with a
 * bank connection opened for each test. Bank dumps every column of every row as text, so comparing
 * two dumps catches any change, including a moved number. CheckNumbering confirms that the numbers
 * run 1, 2, 3 in ID order. Beyond each fixture's status and message, the tests cover where cells
 * land, which duplicate survives, when picture files are deleted, a write failure forced by a
 * trigger, and cancellation from the progress callback. cleanup closes the connection before the
 * installation goes.
 */
#include <QDir>
#include <QFile>
#include <QTest>

#include "bank/question_import.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "records/vocabulary.h"
#include "sheets.h"
#include "temp_installation.h"
#include "test_server.h"

// Lets Status be used as a QTest data column.
Q_DECLARE_METATYPE(ImportOutcome::Status)

namespace {

using Status = ImportOutcome::Status;

// Every bank row with every column, in table order.
QStringList Bank(CADOConn& conn) {
    // An invalid QVariant is written as <null>, so a null cell and an empty string compare as
    // different.
    const CRecordset rs = conn.Query(QStringLiteral("select * from question order by ID"));
    QStringList rows;
    for (int row = 0; row < rs.GetRecordCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < rs.ColumnNames().size(); ++column) {
            const QVariant& value = rs.At(row, column);
            cells << (value.isValid() ? value.toString() : QStringLiteral("<null>"));
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// An empty type is stored as NULL. The default picture is an invalid QVariant, so those rows get a
// null picture.
void AddQuestion(CADOConn& conn, int number, const QString& type, const QString& stem,
                 const QString& difficulty, const QVariant& picture = {}) {
    QVERIFY(conn.Execute(
        QStringLiteral(
            "insert into question (编号, 科目, 题型, 题干, 答案, A, B, C, D, 难度, 对象, "
            "图片) values (?, '安全', ?, ?, 'B', '红区', '绿区', '黄区', '白区', ?, "
            "'职工', ?)"),
        {number, type.isEmpty() ? QVariant() : QVariant(type), stem, difficulty, picture}));
}

// Two hand-made rows with a gap in their numbers: a refusal must leave them so.
void SeedBank(CADOConn& conn) {
    AddQuestion(conn, 1, QStringLiteral("单选题"), QStringLiteral("手工添加的题目"),
                QStringLiteral("简单"));
    AddQuestion(conn, 5, QStringLiteral("单选题"), QStringLiteral("另一道手工题目"),
                QStringLiteral("中等"));
}

// Requires numbers with no gaps. The seeded numbers 1 and 5, plus 3 imported rows, must end up as
// 1 to 5.
void CheckNumbering(CADOConn& conn) {
    const CRecordset rs = conn.Query(QStringLiteral("select 编号 from question order by ID"));
    for (int row = 0; row < rs.GetRecordCount(); ++row) {
        QCOMPARE(rs.At(row, 0).toInt(), row + 1);
    }
}

}  // namespace

class TestQuestionImport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void importsOrRefusesEachFixture_data();
    void importsOrRefusesEachFixture();
    void cellsLandInTheirColumns();
    void sameSheetTwiceRemovesItsOwnRows();
    void olderDuplicatesStayAndAreCounted();
    void orphanedPicturesAreDeletedAfterCommit();
    void databaseFailureWritesNothing();
    void cancelAtAnyStageWritesNothing_data();
    void cancelAtAnyStageWritesNothing();

private:
    // Copies the fixture under kQuestionSheetBaseName, keeping its own extension;
    // "q_complete.xlsx" becomes that base name plus ".xlsx".
    QString Fixture(const QString& name) {
        return CopySheetFixture(name, m_inst->Path(),
                                kQuestionSheetBaseName + name.mid(name.lastIndexOf('.')));
    }
    std::unique_ptr<TempInstallation> m_inst;
    std::unique_ptr<CADOConn> m_bank;
};

void TestQuestionImport::init() {
    m_inst = std::make_unique<TempInstallation>();
    QVERIFY(m_inst->IsValid());
    m_bank = std::make_unique<CADOConn>();
    QVERIFY(m_bank->Connect(kQuestionsDb));
}

void TestQuestionImport::cleanup() {
    // The connection is closed before the installation that holds its database is removed.
    m_bank.reset();
    m_inst.reset();
}

void TestQuestionImport::importsOrRefusesEachFixture_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QString>("message");  // "%1" stands for the file's path
    QTest::addColumn<int>("added");
    // %1 is filled in with the file path in native separators.
    const QString reading = QStringLiteral("无法读取文件“%1”：");
    const QString counts = QStringLiteral("导入数据%1条，已删除0条重复数据！");
    QTest::newRow("complete xls") << "q_complete.xls" << Status::Imported << counts.arg(3) << 3;
    QTest::newRow("complete xlsx") << "q_complete.xlsx" << Status::Imported << counts.arg(3) << 3;
    QTest::newRow("complete ods") << "q_complete.ods" << Status::Imported << counts.arg(3) << 3;
    QTest::newRow("numbers and text") << "q_mixed.xls" << Status::Imported << counts.arg(3) << 3;
    QTest::newRow("empty C column") << "q_true_false.xls" << Status::Imported << counts.arg(2) << 2;
    QTest::newRow("other order, extra columns")
        << "q_extra_columns.xls" << Status::Imported << counts.arg(3) << 3;
    QTest::newRow("blank and incomplete rows")
        << "q_blank_incomplete.xls" << Status::Imported
        << counts.arg(3) + QStringLiteral("\n另有3行数据不完整，未导入。") << 3;
    QTest::newRow("second sheet first")
        << "q_second_sheet.xlsx" << Status::Imported << counts.arg(2) << 2;
    QTest::newRow("missing column")
        << "q_missing_column.xls" << Status::Refused << "Excel表没有按照模板要求，导入失败！" << 0;
    QTest::newRow("examinee sheet")
        << "e_complete.xls" << Status::Refused << "Excel表没有按照模板要求，导入失败！" << 0;
    QTest::newRow("header only") << "q_header_only.xls" << Status::Refused << "导入表格无数据！"
                                 << 0;
    QTest::newRow("no Sheet1") << "q_no_sheet1.xls" << Status::Refused
                               << reading + "工作簿中没有名为“Sheet1”的工作表。" << 0;
    QTest::newRow("truncated") << "broken_truncated.xls" << Status::Refused
                               << reading + "文件已损坏或不完整。" << 0;
    QTest::newRow("text renamed") << "broken_text.xls" << Status::Refused
                                  << reading + "文件不是Excel或OpenDocument工作簿。" << 0;
    QTest::newRow("empty file") << "broken_empty.xls" << Status::Refused << reading + "文件是空的。"
                                << 0;
    QTest::newRow("encrypted") << "broken_encrypted.xlsx" << Status::Refused
                               << reading + "文件设有打开密码，请取消密码后再导入。" << 0;
}

void TestQuestionImport::importsOrRefusesEachFixture() {
    QFETCH(QString, file);
    QFETCH(Status, status);
    QFETCH(QString, message);
    QFETCH(int, added);
    SeedBank(*m_bank);
    const QStringList before = Bank(*m_bank);
    const QString path = Fixture(file);
    const ImportOutcome outcome = ImportQuestions(*m_bank, path);
    QCOMPARE(outcome.status, status);
    // Only messages with %1 take the path.
    QCOMPARE(outcome.message, message.contains(QLatin1String("%1"))
                                  ? message.arg(QDir::toNativeSeparators(path))
                                  : message);
    const QStringList after = Bank(*m_bank);
    if (status != Status::Imported) {
        QCOMPARE(after, before);  // not even the numbers moved
        return;
    }
    // For example, 2 seeded rows plus 3 imported gives 5 rows.
    QCOMPARE(outcome.imported, added);
    QCOMPARE(after.size(), before.size() + added);
    CheckNumbering(*m_bank);
}

void TestQuestionImport::cellsLandInTheirColumns() {
    // Columns in another order, C and D empty, number cells as text.
    QCOMPARE(ImportQuestions(*m_bank, Fixture(QStringLiteral("q_extra_columns.xls"))).status,
             Status::Imported);
    QCOMPARE(ImportQuestions(*m_bank, Fixture(QStringLiteral("q_true_false.xls"))).status,
             Status::Imported);
    QCOMPARE(ImportQuestions(*m_bank, Fixture(QStringLiteral("q_mixed.xlsx"))).status,
             Status::Imported);
    // The three imports give 3 + 2 + 3 = 8 rows. section(1) drops the ID column, and the numbers
    // continue across imports. Empty C and D cells become null, and number cells come back as text
    // such as 1e+20.
    const QStringList bank = Bank(*m_bank);
    QCOMPARE(bank.size(), 8);
    QCOMPARE(
        bank[2].section(QLatin1Char('|'), 1),
        QStringLiteral(
            "3|法规|单选题|劳动合同应当采用哪种形式订立？|C|口头|录音|书面|任意|较难|干部|<null>"));
    QCOMPARE(bank[3].section(QLatin1Char('|'), 1),
             QStringLiteral(
                 "4|安全|判断题|电器着火可以直接用水扑灭。|B|Y|N|<null>|<null>|简单|职工|<null>"));
    QCOMPARE(bank[7].section(QLatin1Char('|'), 1),
             QStringLiteral("8|数学|单选题|12345|D|0.1|100|1e+20|13800138000|较难|学生|<null>"));
}

void TestQuestionImport::sameSheetTwiceRemovesItsOwnRows() {
    SeedBank(*m_bank);
    const QString path = Fixture(QStringLiteral("q_complete.xls"));
    QCOMPARE(ImportQuestions(*m_bank, path).message,
             QStringLiteral("导入数据3条，已删除0条重复数据！"));
    const QStringList once = Bank(*m_bank);
    const ImportOutcome again = ImportQuestions(*m_bank, path);
    // The second run counts its 3 rows as imported and 3 as removed, and the bank, IDs included,
    // equals the bank after the first run.
    QCOMPARE(again.message, QStringLiteral("导入数据3条，已删除3条重复数据！"));
    QCOMPARE(again.removed, 3);
    QCOMPARE(Bank(*m_bank), once);
}

void TestQuestionImport::olderDuplicatesStayAndAreCounted() {
    // Equal but for the difficulty: the older row stays.
    AddQuestion(*m_bank, 1, QStringLiteral("单选题"), QStringLiteral("重复的手工题"),
                QStringLiteral("简单"));
    AddQuestion(*m_bank, 2, QStringLiteral("单选题"), QStringLiteral("重复的手工题"),
                QStringLiteral("较难"));
    // The first question of the sheet, added earlier by hand as 中等.
    AddQuestion(*m_bank, 3, QStringLiteral("单选题"),
                QStringLiteral("灭火器的压力表指针在哪个区域表示正常？"), QStringLiteral("中等"));
    AddQuestion(*m_bank, 4, QString(), QStringLiteral("没有题型的行"), QStringLiteral("简单"));
    const ImportOutcome outcome =
        ImportQuestions(*m_bank, Fixture(QStringLiteral("q_complete.ods")));
    // The three removed rows are ID 2, the later of the equal pair; ID 4, the row with no type;
    // and the sheet's copy of ID 3's question. The rest are renumbered 1 to 4 in ID order, and ID
    // 3 keeps its hand-set difficulty.
    QCOMPARE(outcome.message, QStringLiteral("导入数据3条，已删除3条重复数据！"));
    const CRecordset rs =
        m_bank->Query(QStringLiteral("select ID, 编号, 题干, 难度 from question order by ID"));
    QStringList rows;
    for (int row = 0; row < rs.GetRecordCount(); ++row) {
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(rs.At(row, 0).toInt())
                    .arg(rs.At(row, 1).toInt())
                    .arg(rs.At(row, 2).toString(), rs.At(row, 3).toString());
    }
    QCOMPARE(rows,
             QStringList(
                 {"1 1 重复的手工题 简单", "3 2 灭火器的压力表指针在哪个区域表示正常？ 中等",
                  "6 3 发生火灾时应当怎样做？ 中等", "7 4 劳动合同应当采用哪种形式订立？ 较难"}));
}

void TestQuestionImport::orphanedPicturesAreDeletedAfterCommit() {
    // An older row without a picture, a newer equal one with picture 7, and a
    // row of its own with picture 8.
    AddQuestion(*m_bank, 1, QStringLiteral("单选题"), QStringLiteral("有图的题"),
                QStringLiteral("简单"));
    AddQuestion(*m_bank, 2, QStringLiteral("单选题"), QStringLiteral("有图的题"),
                QStringLiteral("中等"), 7);
    AddQuestion(*m_bank, 3, QStringLiteral("单选题"), QStringLiteral("另一道有图的题"),
                QStringLiteral("简单"), 8);
    for (const char* number : {"7", "8"}) {
        QFile file(PicturePath(QString::fromLatin1(number)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("BM");
    }
    // A refused import touches no picture.
    QCOMPARE(ImportQuestions(*m_bank, Fixture(QStringLiteral("q_header_only.xls"))).status,
             Status::Refused);
    // The refused import left picture 7 in place.
    QVERIFY(QFile::exists(PicturePath(QStringLiteral("7"))));

    const QString path = Fixture(QStringLiteral("q_complete.xls"));
    const ImportOutcome outcome = ImportQuestions(*m_bank, path);
    QCOMPARE(outcome.message, QStringLiteral("导入数据3条，已删除1条重复数据！"));
    // Row 2 and picture 7 are removed once the import commits. Picture 8 stays because its row
    // remains.
    QVERIFY(!QFile::exists(PicturePath(QStringLiteral("7"))));
    QVERIFY(QFile::exists(PicturePath(QStringLiteral("8"))));
    const CRecordset rs =
        m_bank->Query(QStringLiteral("select count(*) from question where 图片=8"));
    QCOMPARE(rs.At(0, 0).toInt(), 1);
}

void TestQuestionImport::databaseFailureWritesNothing() {
    SeedBank(*m_bank);
    const QStringList before = Bank(*m_bank);
    // The engine refuses the fourth row of the import.
    QVERIFY(ExecuteInEngine(
        *m_bank,
        QStringLiteral(
            "create trigger refuse_fourth before insert on question when (select count(*) from "
            "question) >= 4 begin select raise(abort, 'disk full'); end")));
    const ImportOutcome complete =
        ImportQuestions(*m_bank, Fixture(QStringLiteral("q_complete.xls")));
    // The failure undoes every row already inserted; the bank, with its seeded numbers 1 and 5, is
    // left as before.
    QCOMPARE(complete.status, Status::Failed);
    QCOMPARE(complete.message, QStringLiteral("导入失败，题库没有任何改动！"));
    QCOMPARE(Bank(*m_bank), before);
}

// The callback cancels on its call-th call at the given stage. For Writing with call 1, the first
// Writing call sees calls 0, which is not 1, so it continues and calls becomes 1. The second sees
// 1 and cancels.
void TestQuestionImport::cancelAtAnyStageWritesNothing_data() {
    QTest::addColumn<int>("stage");
    QTest::addColumn<int>("call");
    QTest::newRow("while reading") << int(ImportStage::Reading) << 0;
    QTest::newRow("before the first row") << int(ImportStage::Writing) << 0;
    QTest::newRow("after the last row") << int(ImportStage::Writing) << 1;
}

void TestQuestionImport::cancelAtAnyStageWritesNothing() {
    QFETCH(int, stage);
    QFETCH(int, call);
    SeedBank(*m_bank);
    const QStringList before = Bank(*m_bank);
    // calls starts at 0 again for each file. The && stops calls from counting calls made at other
    // stages.
    for (const char* file : {"q_complete.xls", "q_complete.xlsx"}) {
        int calls = 0;
        const ImportOutcome outcome = ImportQuestions(
            *m_bank, Fixture(QString::fromLatin1(file)),
            [&](ImportStage at, int, int) { return int(at) != stage || calls++ != call; });
        QCOMPARE(outcome.status, Status::Cancelled);
        // A cancelled import carries no message.
        QVERIFY(outcome.message.isEmpty());
        QCOMPARE(Bank(*m_bank), before);
    }
}

QTEST_GUILESS_MAIN(TestQuestionImport)
#include "test_question_import.moc"
