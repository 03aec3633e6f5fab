// The examinee register without the screen: the search filters, adding with
// its checks in order, and deleting one examinee as one transaction.

#include <QtTest>

#include "data/adoconn.h"
#include "data/schema.h"
#include "exams/examinee_register.h"
#include "fixtures.h"
#include "screen_fixture.h"

using namespace fixtures;

// Registers the result enum as a metatype so adding_data can carry it in a column.
Q_DECLARE_METATYPE(AddExamineeResult)

namespace {

// Joins number and name without a separator, so the first examinee 李明 reads as "1李明". The expected
// lists in this file are written in that form.
QStringList Names(const std::vector<ExamineeRow>& rows) {
    QStringList names;
    for (const ExamineeRow& row : rows) {
        names << row.number + row.name;
    }
    return names;
}

// Reads the whole register with an empty filter through a connection of its own, so a test can
// compare before and after without going through the connection under test. A failed read yields
// the single entry "<unreadable>", which no expected list contains.
QStringList Register() {
    CADOConn conn;
    conn.Connect(kPersonnelDb);
    const auto rows = FindExaminees(conn, ExamineeFilter());
    return rows ? Names(*rows) : QStringList{QStringLiteral("<unreadable>")};
}

}  // namespace

class TestExamineeRegister : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Each test starts from the scene prepared in initTestCase; deletingAll relies on this when it
    // still counts five examinees.
    void init() { QVERIFY(m_fixture.Fresh()); }
    void cleanup() { m_fixture.Leave(); }

    void searchByEveryCombination_data();
    void searchByEveryCombination();
    void adding_data();
    void blanksAroundNamesAreDropped();
    void adding();
    void firstExamineeGetsNumberOne();
    void deletingOneClosesTheGap();
    void failedDeletionLeavesTheRegister();
    void deletingAll();

private:
    ScreenFixture m_fixture;
};

// Prepared once. The five examinees get numbers 1 to 5 in this order, which every expected list
// below relies on.
void TestExamineeRegister::initTestCase() {
    // Namesakes in two departments, and 科员 in both.
    Scene scene;
    scene.examinees = {
        {QStringLiteral("李明"), QStringLiteral("教务处"), QStringLiteral("科员"), 0},
        {QStringLiteral("王芳"), QStringLiteral("教务处"), QStringLiteral("科长"), 0},
        {QStringLiteral("李明"), QStringLiteral("信息中心"), QStringLiteral("科员"), 0},
        {QStringLiteral("张伟"), QStringLiteral("信息中心"), QStringLiteral("工程师"), 0},
        {QStringLiteral("王芳"), QStringLiteral("教务处"), QStringLiteral("科员"), 0}};
    QVERIFY(m_fixture.Prepare(scene));
}

// An empty field is no filter. Each row leaves out some of name, department and job, and the
// results stay in number order.
void TestExamineeRegister::searchByEveryCombination_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("job");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("nothing: everybody")
        << ""
        << ""
        << "" << QStringList{"1李明", "2王芳", "3李明", "4张伟", "5王芳"};
    QTest::newRow("name") << "李明"
                          << ""
                          << "" << QStringList{"1李明", "3李明"};
    QTest::newRow("department") << ""
                                << "教务处"
                                << "" << QStringList{"1李明", "2王芳", "5王芳"};
    QTest::newRow("job in any department") << ""
                                           << ""
                                           << "科员" << QStringList{"1李明", "3李明", "5王芳"};
    QTest::newRow("name and department") << "王芳"
                                         << "教务处"
                                         << "" << QStringList{"2王芳", "5王芳"};
    QTest::newRow("name and job") << "李明"
                                  << ""
                                  << "科员" << QStringList{"1李明", "3李明"};
    QTest::newRow("department and job") << ""
                                        << "信息中心"
                                        << "工程师" << QStringList{"4张伟"};
    QTest::newRow("all three") << "王芳"
                               << "教务处"
                               << "科员" << QStringList{"5王芳"};
    QTest::newRow("no match") << "张伟"
                              << "教务处"
                              << "" << QStringList{};
    // The whole text is matched as one name, so the quote and the condition after it find nobody
    // instead of widening the search.
    QTest::newRow("a quote is only a character") << "李明' or '1'='1"
                                                 << ""
                                                 << "" << QStringList{};
}

void TestExamineeRegister::searchByEveryCombination() {
    QFETCH(QString, name);
    QFETCH(QString, department);
    QFETCH(QString, job);
    QFETCH(QStringList, found);
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    const auto rows = FindExaminees(conn, {name, department, job});
    QVERIFY(rows);
    QCOMPARE(Names(*rows), found);
}

// The rows pin down the order of checks. A ';' in the name is reported even though department and
// job are empty. A name made only of a space, an ideographic space U+3000 and a space counts as
// empty. An examinee already exists only when name, department and job all match, as the last two
// rows show.
void TestExamineeRegister::adding_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("job");
    QTest::addColumn<AddExamineeResult>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("new") << "赵六"
                         << "后勤部"
                         << "职员" << AddExamineeResult::Added << "添加成功!";
    QTest::newRow("';' is refused before an empty field")
        << "赵;六"
        << ""
        << "" << AddExamineeResult::SemicolonInName << "考生姓名中不能含有';'！";
    QTest::newRow("line break in the name")
        << "赵\n六"
        << "后勤部"
        << "职员" << AddExamineeResult::LineBreakInName << "考生信息中不能含有换行符！";
    QTest::newRow("blanks only") << " \u3000 "
                                 << "后勤部"
                                 << "职员" << AddExamineeResult::EmptyField
                                 << "添加数据不能有空格！";
    QTest::newRow("empty name") << ""
                                << "后勤部"
                                << "职员" << AddExamineeResult::EmptyField
                                << "添加数据不能有空格！";
    QTest::newRow("empty department")
        << "赵六"
        << ""
        << "职员" << AddExamineeResult::EmptyField << "添加数据不能有空格！";
    QTest::newRow("empty job") << "赵六"
                               << "后勤部"
                               << "" << AddExamineeResult::EmptyField << "添加数据不能有空格！";
    QTest::newRow("already registered")
        << "张伟"
        << "信息中心"
        << "工程师" << AddExamineeResult::AlreadyExists << "考生已存在，不能重复添加！";
    QTest::newRow("same name, another job") << "张伟"
                                            << "信息中心"
                                            << "主任" << AddExamineeResult::Added << "添加成功!";
}

void TestExamineeRegister::adding() {
    QFETCH(QString, name);
    QFETCH(QString, department);
    QFETCH(QString, job);
    QFETCH(AddExamineeResult, result);
    QFETCH(QString, message);
    // Register() opens its own connection; the connection under test is closed before the second
    // read.
    const QStringList before = Register();
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    QCOMPARE(AddExamineeToRegister(conn, name, department, job), result);
    QCOMPARE(AddExamineeMessage(result), message);
    conn.Disconnect();
    // An added examinee is appended as number 6, one past the five of the scene. Any refusal must
    // leave the register unchanged.
    QCOMPARE(Register(), result == AddExamineeResult::Added
                             ? before + QStringList{QStringLiteral("6") + name}
                             : before);
}

// Leading and trailing blanks, including U+3000 and a tab, are removed before saving and before
// the duplicate check. The second add and the stored department and job show this.
void TestExamineeRegister::blanksAroundNamesAreDropped() {
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    QCOMPARE(AddExamineeToRegister(conn, QStringLiteral(" 赵六\u3000"), QStringLiteral("后勤部 "),
                                   QStringLiteral("\t职员")),
             AddExamineeResult::Added);
    // The same person typed without blanks is the one just added.
    QCOMPARE(AddExamineeToRegister(conn, QStringLiteral("赵六"), QStringLiteral("后勤部"),
                                   QStringLiteral("职员")),
             AddExamineeResult::AlreadyExists);
    const CRecordset row = conn.Query(
        QStringLiteral("select 部门, 职务 from examinee where 姓名=?"), {QStringLiteral("赵六")});
    QCOMPARE(row.GetRecordCount(), 1);
    QCOMPARE(row.GetString(QStringLiteral("部门")), QStringLiteral("后勤部"));
    QCOMPARE(row.GetString(QStringLiteral("职务")), QStringLiteral("职员"));
}

// After the register is emptied, the count is 0 and the first examinee added gets number 1.
void TestExamineeRegister::firstExamineeGetsNumberOne() {
    QVERIFY(Exec(kPersonnelDb, QStringLiteral("delete from examinee")));
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    QCOMPARE(CountExaminees(conn), 0);
    QCOMPARE(AddExamineeToRegister(conn, QStringLiteral("赵六"), QStringLiteral("后勤部"),
                                   QStringLiteral("职员")),
             AddExamineeResult::Added);
    conn.Disconnect();
    QCOMPARE(Register(), QStringList{QStringLiteral("1赵六")});
}

// Deleting number 2 moves every later examinee down by one, so 1李明 2王芳 3李明 4张伟 5王芳 becomes 1李明 2李明
// 3张伟 4王芳. On an empty register the deletion reports failure.
void TestExamineeRegister::deletingOneClosesTheGap() {
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    QVERIFY(DeleteExamineeByNumber(conn, 2));
    conn.Disconnect();
    QCOMPARE(Register(), (QStringList{"1李明", "2李明", "3张伟", "4王芳"}));
    QVERIFY(Exec(kPersonnelDb, QStringLiteral("delete from examinee")));
    QVERIFY(!DeleteExamineeByNumber(*Open(kPersonnelDb), 1));
}

void TestExamineeRegister::failedDeletionLeavesTheRegister() {
    // The renumbering fails after the row is gone: the row must come back.
    QVERIFY(Exec(kPersonnelDb,
                 QStringLiteral("create trigger refuse before update of 编号 on examinee begin "
                                "select raise(abort, 'refused'); end")));
    const QStringList before = DumpAll();
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    // The deletion must report failure, and the dump below must match the one taken before it.
    QVERIFY(!DeleteExamineeByNumber(conn, 2));
    conn.Disconnect();
    QCOMPARE(DumpAll(), before);
}

// Starting from 5 also shows that the changes of earlier tests were not carried over.
void TestExamineeRegister::deletingAll() {
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    QCOMPARE(CountExaminees(conn), 5);
    QVERIFY(DeleteAllExaminees(conn));
    QCOMPARE(CountExaminees(conn), 0);
}

QTEST_GUILESS_MAIN(TestExamineeRegister)
#include "test_examinee_register.moc"
