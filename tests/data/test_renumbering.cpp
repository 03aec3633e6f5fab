// Deleting rows whose 编号 interleave with others' and closing the gaps.

#include <QtTest>

#include "data/adoconn.h"
#include "data/schema.h"
#include "temp_installation.h"
#include "test_server.h"

namespace {

// Fills examinee with one row per 编号, named by its owner letter.
void Fill(CADOConn& conn, const QList<int>& numbers, const QString& owners) {
    // Inserts numbers[i] with the single letter owners[i] as its 姓名, so owners must have at least
    // as many characters as numbers has entries.
    for (int i = 0; i < numbers.size(); ++i) {
        QVERIFY(conn.Execute(QStringLiteral("insert into examinee (编号, 姓名) values (?, ?)"),
                             {numbers[i], QString(owners[i])}));
    }
}

// Renders the table as name-then-number pairs in ID order, which is insertion order, joined by
// spaces; for example "a1 b2", and an empty table gives an empty string.
QString Rows(CADOConn& conn) {
    QStringList rows;
    const CRecordset rs = conn.Query(QStringLiteral("select 编号, 姓名 from examinee order by ID"));
    for (int r = 0; r < rs.GetRecordCount(); ++r) {
        // Column 1 is 姓名 and column 0 is 编号, so the letter comes before the number.
        rows << rs.At(r, 1).toString() + rs.At(r, 0).toString();
    }
    return rows.join(QLatin1Char(' '));
}

}  // namespace

class TestRenumbering : public QObject {
    Q_OBJECT

private slots:
    void gapsCloseByTheDeletedRowsBelow_data();
    void gapsCloseByTheDeletedRowsBelow();
    void failureInsideATransactionLeavesTheTable();
};

// Each surviving row's 编号 drops by the number of deleted rows whose 编号 is below it; count is the
// number of rows deleted.
void TestRenumbering::gapsCloseByTheDeletedRowsBelow_data() {
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("owners");
    QTest::addColumn<QString>("deleted");  // the owner whose rows go
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("after");
    QTest::newRow("one row in the middle") << QList<int>{1, 2, 3, 4, 5} << "abxcd"
                                           << "x" << 1 << "a1 b2 c3 d4";
    // x holds 2, 4 and 6: b at 3 has one deleted row below and becomes 2, c at 5 has two and
    // becomes 3, d at 7 has three and becomes 4.
    QTest::newRow("interleaved rows of one owner") << QList<int>{1, 2, 3, 4, 5, 6, 7} << "axbxcxd"
                                                   << "x" << 3 << "a1 b2 c3 d4";
    QTest::newRow("a block and a straggler") << QList<int>{1, 2, 3, 4, 5, 6} << "xxabxc"
                                             << "x" << 3 << "a1 b2 c3";
    // Rows go in as a4 x1 b5 x2 c3; x takes 1 and 2, so a4 becomes 2, b5 becomes 3 and c3 becomes
    // 1, listed in table order as "a2 b3 c1".
    QTest::newRow("numbers out of table order") << QList<int>{4, 1, 5, 2, 3} << "axbxc"
                                                << "x" << 2 << "a2 b3 c1";
    QTest::newRow("first and last") << QList<int>{1, 2, 3, 4} << "xabx"
                                    << "x" << 2 << "a1 b2";
    QTest::newRow("all rows") << QList<int>{1, 2} << "xx"
                              << "x" << 2 << "";
    // Both x rows hold 2 and each counts as a deleted row below b4 and c5, which become 2 and 3.
    QTest::newRow("a number held twice") << QList<int>{1, 2, 2, 4, 5} << "axxbc"
                                         << "x" << 2 << "a1 b2 c3";
    QTest::newRow("none") << QList<int>{1, 2} << "ab"
                          << "x" << 0 << "a1 b2";
}

// Each row runs on a fresh temporary installation; the table is filled before the transaction
// opens, so only DeleteAndRenumber runs inside it, and the commit failure message comes from the
// connection's last error.
void TestRenumbering::gapsCloseByTheDeletedRowsBelow() {
    QFETCH(QList<int>, numbers);
    QFETCH(QString, owners);
    QFETCH(QString, deleted);
    QFETCH(int, count);
    QFETCH(QString, after);
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    Fill(conn, numbers, owners);
    CTransaction transaction(conn);
    QCOMPARE(
        DeleteAndRenumber(conn, QStringLiteral("examinee"), QStringLiteral("姓名=?"), {deleted}),
        count);
    QVERIFY2(transaction.Commit(), qPrintable(conn.LastError()));
    QCOMPARE(Rows(conn), after);
}

void TestRenumbering::failureInsideATransactionLeavesTheTable() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    Fill(conn, {1, 2, 3, 4}, QStringLiteral("axbx"));
    // The trigger aborts every update of 编号, so DeleteAndRenumber fails while renumbering and
    // returns -1, and the transaction can no longer commit.
    QVERIFY(ExecuteInEngine(
        conn,
        QStringLiteral(
            "create trigger refuse before update of 编号 on examinee begin select raise(abort, "
            "'refused'); end")));
    {
        CTransaction transaction(conn);
        QCOMPARE(DeleteAndRenumber(conn, QStringLiteral("examinee"), QStringLiteral("姓名=?"),
                                   {QStringLiteral("x")}),
                 -1);
        QVERIFY(!transaction.Commit());
    }
    // The x rows are still present, so the deletion was undone along with the failed renumbering.
    QCOMPARE(Rows(conn), QStringLiteral("a1 x2 b3 x4"));
    // The scratch table went with the rollback; the next run starts clean.
    QVERIFY(conn.Execute(conn.Engine() == SqlEngine::SqlCipher
                             ? QStringLiteral("drop trigger refuse")
                             : QStringLiteral("drop trigger refuse on examinee")));
    // With the trigger gone, the same call deletes x2 and x4, and b3, having one deleted row below
    // it, becomes b2.
    CTransaction transaction(conn);
    QCOMPARE(DeleteAndRenumber(conn, QStringLiteral("examinee"), QStringLiteral("姓名=?"),
                               {QStringLiteral("x")}),
             2);
    QVERIFY(transaction.Commit());
    QCOMPARE(Rows(conn), QStringLiteral("a1 b2"));
}

QTEST_GUILESS_MAIN(TestRenumbering)
#include "test_renumbering.moc"
