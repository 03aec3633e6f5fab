/*
 * Runs ImportExaminees on copied sheet fixtures against a fresh installation whose register
 * already holds one examinee numbered 4. A data-driven test pairs each fixture with the expected
 * status, message and register, read back through Register. This checks the stored rows as well as
 * the reported outcome. Every refusal must leave the seeded row exactly as it was, number 4
 * included. A second test imports one sheet twice and expects the second pass to drop every row as
 * a duplicate.
 */
#include <QDir>
#include <QTest>

#include "data/adoconn.h"
#include "data/schema.h"
#include "exams/examinee_import.h"
#include "sheets.h"
#include "temp_installation.h"

// Needed so the status enum can sit in a QTest data column, which holds its values as QVariant.
Q_DECLARE_METATYPE(ImportOutcome::Status)

namespace {

using Status = ImportOutcome::Status;

// The register in table order as "编号 姓名 部门 职务".
QStringList Register(CADOConn& conn) {
    // Ordering by ID rather than by 编号 lets the expected lists check the numbers themselves
    // instead of relying on them for the order.
    const CRecordset rs =
        conn.Query(QStringLiteral("select 编号, 姓名, 部门, 职务 from examinee order by ID"));
    QStringList rows;
    for (int row = 0; row < rs.GetRecordCount(); ++row) {
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(rs.At(row, 0).toString(), rs.At(row, 1).toString(),
                         rs.At(row, 2).toString(), rs.At(row, 3).toString());
    }
    return rows;
}

}  // namespace

class TestExamineeImport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void importsOrRefusesEachFixture_data();
    void importsOrRefusesEachFixture();
    void sameFileTwice();

private:
    // Copies the fixture under kExamineeSheetBaseName with the fixture's own extension, dot
    // included. For example, "e_complete.xlsx" becomes kExamineeSheetBaseName + ".xlsx", so every
    // format arrives under the same base name.
    QString Fixture(const QString& name) {
        return CopySheetFixture(name, m_inst->Path(),
                                kExamineeSheetBaseName + name.mid(name.lastIndexOf('.')));
    }
    std::unique_ptr<TempInstallation> m_inst;
    std::unique_ptr<CADOConn> m_personnel;
};

void TestExamineeImport::init() {
    m_inst = std::make_unique<TempInstallation>();
    QVERIFY(m_inst->IsValid());
    m_personnel = std::make_unique<CADOConn>();
    QVERIFY(m_personnel->Connect(kPersonnelDb));
    // One examinee already registered, numbered with a gap a refusal must keep.
    QVERIFY(m_personnel->Execute(QStringLiteral(
        "insert into examinee (编号, 姓名, 部门, 职务) values (4, '张三', '生产部', '操作工')")));
}

void TestExamineeImport::cleanup() {
    m_personnel.reset();
    m_inst.reset();
}

void TestExamineeImport::importsOrRefusesEachFixture_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("registered");
    // Expected register after every refused import: the seeded row, still numbered 4.
    const QStringList untouched{"4 张三 生产部 操作工"};
    // 张三 of the sheet duplicates the registered one: the older row stays.
    const QStringList two{"1 张三 生产部 操作工", "2 李四 技术部 工程师"};
    // The complete sheets give this outcome. Two rows are counted as imported, and one of them is
    // then deleted as a duplicate of the seeded 张三. One row without a job is left out. The
    // survivors are renumbered from 1 in ID order, so the seeded 4 becomes 1.
    const QString twoOfThree =
        QStringLiteral("导入数据2条，已删除1条重复数据！\n另有1行数据不完整，未导入。");
    QTest::newRow("xls, one row without a job")
        << "e_complete.xls" << Status::Imported << twoOfThree << two;
    QTest::newRow("xlsx") << "e_complete.xlsx" << Status::Imported << twoOfThree << two;
    QTest::newRow("ods") << "e_complete.ods" << Status::Imported << twoOfThree << two;
    QTest::newRow("other order, extra column")
        << "e_extra_columns.xls" << Status::Imported << twoOfThree << two;
    // Numeric cells arrive as text: a name of 2024, a department of 101 and a job of 3 are all
    // kept. With no duplicate, the seeded row still becomes number 1.
    QTest::newRow("numbers as text")
        << "e_mixed.xls" << Status::Imported << "导入数据2条，已删除0条重复数据！"
        << QStringList{"1 张三 生产部 操作工", "2 2024 101 班长", "3 赵六 质检部 3"};
    QTest::newRow("名字 for 姓名") << "e_name_header.xls" << Status::Refused
                                   << "Excel表没有按照模板要求，导入失败！" << untouched;
    QTest::newRow("question sheet") << "q_complete.xls" << Status::Refused
                                    << "Excel表没有按照模板要求，导入失败！" << untouched;
    QTest::newRow("';' in a name")
        << "e_semicolon_name.xls" << Status::Refused << "考生姓名中不能含有';'！" << untouched;
    QTest::newRow("';' in a department")
        << "e_semicolon_dept.xls" << Status::Refused << "部门名称中不能含有';'！" << untouched;
    QTest::newRow("';' in a job") << "e_semicolon_job.xls" << Status::Refused
                                  << "职务名称中不能含有';'！" << untouched;
    // Messages containing %1 are completed with the fixture's native path in the test below.
    QTest::newRow("text renamed") << "broken_text.xls" << Status::Refused
                                  << "无法读取文件“%1”：文件不是Excel或OpenDocument工作簿。"
                                  << untouched;
    QTest::newRow("truncated xlsx") << "broken_truncated.xlsx" << Status::Refused
                                    << "无法读取文件“%1”：文件已损坏或不完整。" << untouched;
}

void TestExamineeImport::importsOrRefusesEachFixture() {
    QFETCH(QString, file);
    QFETCH(Status, status);
    QFETCH(QString, message);
    QFETCH(QStringList, registered);
    const QString path = Fixture(file);
    const ImportOutcome outcome = ImportExaminees(*m_personnel, path);
    QCOMPARE(outcome.status, status);
    QCOMPARE(outcome.message, message.contains(QLatin1String("%1"))
                                  ? message.arg(QDir::toNativeSeparators(path))
                                  : message);
    // The register is read back for every row, so a refusal that still changed the table fails
    // here even when status and message match.
    QCOMPARE(Register(*m_personnel), registered);
}

void TestExamineeImport::sameFileTwice() {
    const QString path = Fixture(QStringLiteral("e_mixed.xls"));
    QCOMPARE(ImportExaminees(*m_personnel, path).imported, 2);
    const QStringList once = Register(*m_personnel);
    const ImportOutcome again = ImportExaminees(*m_personnel, path);
    // On the second pass both rows are counted as imported and then both deleted as duplicates,
    // leaving the register as it was after the first.
    QCOMPARE(again.message, QStringLiteral("导入数据2条，已删除2条重复数据！"));
    QCOMPARE(Register(*m_personnel), once);
}

QTEST_GUILESS_MAIN(TestExamineeImport)
#include "test_examinee_import.moc"
