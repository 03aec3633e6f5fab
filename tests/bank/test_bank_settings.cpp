// The settings rules: subjects added, refused and deleted as one unit with
// their renumbering; and the tree rules.

#include <QtTest>

#include "bank/bank_settings.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "fixtures.h"
#include "records/subjects.h"
#include "records/vocabulary.h"
#include "temp_installation.h"

using namespace fixtures;

namespace {

// Opens a new connection on every call and returns each row as "number name", so gaps or shifts in
// the numbering show up in one comparison.
QStringList SubjectLines() {
    QStringList lines;
    CADOConn conn;
    conn.Connect(kQuestionsDb);
    for (const SubjectRow& row : ReadSubjectRows(conn)) {
        lines << QString::number(row.number) + QLatin1Char(' ') + row.name;
    }
    return lines;
}

// Each call uses its own connection, so no open transaction carries from one step of a test to the
// next.
AddSubjectOutcome Add(const QString& name) {
    CADOConn conn;
    conn.Connect(kQuestionsDb);
    return AddSubject(conn, name);
}

bool Delete(int number) {
    CADOConn conn;
    conn.Connect(kQuestionsDb);
    return DeleteSubject(conn, number);
}

}  // namespace

// init gives every test a fresh copy of the installation, and cleanup drops it, so subjects and
// triggers never leak between tests.
class TestBankSettings : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_installation = std::make_unique<TempInstallation>();
        QVERIFY(m_installation->IsValid());
    }
    void cleanup() { m_installation.reset(); }

    void subjectsAddedAndRefused();
    void deletingASubjectRenumbersTheRest();
    void failedRenumberingKeepsTheSubject();
    void clearingSubjectsIsOneUnit();
    void subjectsOfTheBank();
    void treeRules_data();
    void treeRules();
    void nodeNames_data();
    void nodeNames();

private:
    std::unique_ptr<TempInstallation> m_installation;
};

void TestBankSettings::subjectsAddedAndRefused() {
    QCOMPARE(Add(QStringLiteral("安全")), AddSubjectOutcome::Added);
    QCOMPARE(Add(QStringLiteral("消防")), AddSubjectOutcome::Added);
    QCOMPARE(Add(QStringLiteral("财务")), AddSubjectOutcome::Added);
    QCOMPARE(Add(QStringLiteral("安全")), AddSubjectOutcome::Exists);
    QCOMPARE(Add(QString()), AddSubjectOutcome::Empty);
    // Blanks around a name are dropped; inside it they are another spelling.
    QCOMPARE(Add(QStringLiteral(" 安全\u3000")), AddSubjectOutcome::Exists);
    QCOMPARE(Add(QStringLiteral("  ")), AddSubjectOutcome::Empty);
    QCOMPARE(Add(QStringLiteral("安 全 ")), AddSubjectOutcome::Added);
    // Refused attempts take no number: the name with an inner blank gets 4, right after 3.
    QCOMPARE(SubjectLines(), (QStringList{"1 安全", "2 消防", "3 财务", "4 安 全"}));
    CADOConn conn;
    conn.Connect(kQuestionsDb);
    // Same rows and order as SubjectLines, without the numbers.
    QCOMPARE(ReadSubjectNames(conn), (QStringList{"安全", "消防", "财务", "安 全"}));
}

void TestBankSettings::deletingASubjectRenumbersTheRest() {
    for (const char* name : {"安全", "消防", "财务", "质量"}) {
        QCOMPARE(Add(QString::fromUtf8(name)), AddSubjectOutcome::Added);
    }
    AddBank({QStringLiteral("消防"), kSingleChoice, QStringLiteral("职工"), kEasy, 1, {}});
    // Deleting number 2 moves the later subjects down by one: 3 becomes 2, and 4 becomes 3.
    QVERIFY(Delete(2));
    QCOMPARE(SubjectLines(), (QStringList{"1 安全", "2 财务", "3 质量"}));
    // The questions of the subject stay.
    QCOMPARE(Count(kQuestionsDb, QStringLiteral("select count(*) from question where 科目=?"),
                   {QStringLiteral("消防")}),
             1);
    // After the renumbering, a new subject takes the number after the highest left, which is 4.
    QCOMPARE(Add(QStringLiteral("环保")), AddSubjectOutcome::Added);
    QCOMPARE(SubjectLines().last(), QStringLiteral("4 环保"));
}

void TestBankSettings::failedRenumberingKeepsTheSubject() {
    for (const char* name : {"安全", "消防", "财务"}) {
        Add(QString::fromUtf8(name));
    }
    // The trigger aborts any change to the numbers. Deleting number 1 needs the others renumbered,
    // so the delete fails as well and subject 1 stays.
    QVERIFY(
        Exec(kQuestionsDb, QStringLiteral("create trigger refuse_renumber before update of 编号 "
                                          "on Subject begin select raise(abort, 'no'); end")));
    QVERIFY(!Delete(1));
    QCOMPARE(SubjectLines(), (QStringList{"1 安全", "2 消防", "3 财务"}));
}

void TestBankSettings::clearingSubjectsIsOneUnit() {
    for (const char* name : {"安全", "消防", "财务"}) {
        Add(QString::fromUtf8(name));
    }
    // The trigger refuses only the last of the three rows. ClearSubjects must then leave all three
    // in place, not just that one.
    QVERIFY(
        Exec(kQuestionsDb, QStringLiteral("create trigger refuse_last before delete on Subject "
                                          "when old.科目='财务' begin select raise(abort, 'no'); "
                                          "end")));
    {
        CADOConn conn;
        conn.Connect(kQuestionsDb);
        QVERIFY(!ClearSubjects(conn));
    }
    QCOMPARE(SubjectLines().size(), 3);
    QVERIFY(Exec(kQuestionsDb, QStringLiteral("drop trigger refuse_last")));
    CADOConn conn;
    conn.Connect(kQuestionsDb);
    QVERIFY(ClearSubjects(conn));
    QVERIFY(ReadSubjectRows(conn).empty());
}

void TestBankSettings::subjectsOfTheBank() {
    // The bank holds 消防 twice, 安全 once, and one row with no subject. BankSubjects must list each
    // subject once and leave out the row without one.
    AddBank({QStringLiteral("消防"), kSingleChoice, QStringLiteral("职工"), kEasy, 2, {}});
    AddBank({QStringLiteral("安全"), kTrueFalse, QStringLiteral("职工"), kEasy, 1, {}});
    AddBank({QStringLiteral("消防"), kMultipleChoice, QStringLiteral("干部"), kEasy, 1, {}});
    QVERIFY(Exec(kQuestionsDb,
                 QStringLiteral("insert into question (编号, 题干) values (5, '无科目')")));
    CADOConn conn;
    conn.Connect(kQuestionsDb);
    QCOMPARE(BankSubjects(conn), (QStringList{"消防", "安全"}));
}

// Depth 1 is the root, 2 a department and 3 a job, as the row names show. An empty refusal means
// the action is allowed.
void TestBankSettings::treeRules_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("refusal");
    const QString none;
    QTest::newRow("add under the root") << "add" << 1 << none;
    QTest::newRow("add under a department") << "add" << 2 << none;
    QTest::newRow("add under a job") << "add" << 3 << "已是第三层节点，不能再往下添加了！";
    QTest::newRow("rename the root") << "rename" << 1 << "根节点不能修改！";
    QTest::newRow("rename a department") << "rename" << 2 << none;
    QTest::newRow("rename a job") << "rename" << 3 << none;
    QTest::newRow("delete the root") << "delete" << 1 << "根节点不能删除！";
    QTest::newRow("delete a department") << "delete" << 2 << none;
    QTest::newRow("delete a job") << "delete" << 3 << none;
}

void TestBankSettings::treeRules() {
    QFETCH(QString, command);
    QFETCH(int, depth);
    QFETCH(QString, refusal);
    // Any command other than add or rename is treated as delete.
    const QString actual = command == QLatin1String("add")      ? AddNodeRefusal(depth)
                           : command == QLatin1String("rename") ? RenameNodeRefusal(depth)
                                                                : DeleteNodeRefusal(depth);
    QCOMPARE(actual, refusal);
}

// Only the ASCII semicolon is refused; the full-width one passes. An empty name passes this check.
void TestBankSettings::nodeNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal");
    const QString semicolon = QStringLiteral("名称中不能含有';'！");
    const QString tooLong = QStringLiteral("名称不能超过259个字符！");
    QTest::newRow("plain") << "教务处" << QString();
    QTest::newRow("empty") << "" << QString();
    QTest::newRow("semicolon") << "教务;处" << semicolon;
    QTest::newRow("trailing semicolon") << "科员;" << semicolon;
    QTest::newRow("full-width semicolon") << "教务；处" << QString();
    QTest::newRow("line break") << "教务\n处" << QStringLiteral("名称中不能含有换行符！");
    // The limit counts QChar units. U+5904 takes one unit, so 259 copies pass and 260 are refused.
    QTest::newRow("259 characters, as the file reads back")
        << QString(259, QChar(0x5904)) << QString();
    QTest::newRow("260 characters") << QString(260, QChar(0x5904)) << tooLong;
}

void TestBankSettings::nodeNames() {
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    QCOMPARE(NodeNameRefusal(name), refusal);
}

QTEST_GUILESS_MAIN(TestBankSettings)
#include "test_bank_settings.moc"
