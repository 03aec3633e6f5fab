// The shared course of the spreadsheet imports (records/sheet_import.h), run
// for both plans that use it: the bank's question import and the register's
// examinee import, from one table of workbooks. The question plan's own
// clean-up (duplicates by content, pictures) follows in its own cases.
#include <QDir>
#include <QFile>
#include <QTest>

#include "bank/question_import.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "exams/examinee_import.h"
#include "records/vocabulary.h"
#include "sheets.h"
#include "temp_installation.h"
#include "test_server.h"

namespace {

using Status = ImportOutcome::Status;
// Selects which importer, connection, table and fixture base name a case uses, so one table of
// cases runs against both imports.
enum class Plan { Questions, Examinees };

}  // namespace

// Declared as metatypes so the status and the plan can be data columns of QTest.
Q_DECLARE_METATYPE(ImportOutcome::Status)
Q_DECLARE_METATYPE(Plan)

namespace {

QString Table(Plan plan) {
    return plan == Plan::Questions ? QStringLiteral("question") : QStringLiteral("examinee");
}

// The plan's table in row order: "编号 题干" for the bank, "编号 姓名 部门 职务"
// for the register.
QStringList Listing(CADOConn& conn, Plan plan) {
    // Rows are ordered by ID, the order of insertion, so any renumbering shows in the 编号 column
    // rather than in the row order.
    const CRecordset rs =
        conn.Query(plan == Plan::Questions
                       ? QStringLiteral("select 编号, 题干 from question order by ID")
                       : QStringLiteral("select 编号, 姓名, 部门, 职务 from examinee order by ID"));
    QStringList rows;
    // A null cell turns into an empty text here; Everything keeps nulls apart.
    for (int row = 0; row < rs.GetRecordCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < rs.ColumnNames().size(); ++column) {
            cells << rs.At(row, column).toString();
        }
        rows << cells.join(QLatin1Char(' '));
    }
    return rows;
}

// Every column of every row, nulls named: what a refusal must leave as it was.
QStringList Everything(CADOConn& conn, Plan plan) {
    // Every column, the ID included, is listed. A null is shown as <null>, so a null turned into
    // an empty text, or the other way round, counts as a change.
    const CRecordset rs =
        conn.Query(QStringLiteral("select * from %1 order by ID").arg(Table(plan)));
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

// Adds a question with fixed subject, answer, options and object. An empty type is stored as NULL,
// and the default picture, an invalid QVariant, is stored as NULL too.
void AddQuestion(CADOConn& conn, int number, const QString& type, const QString& stem,
                 const QString& difficulty, const QVariant& picture = {}) {
    QVERIFY(conn.Execute(
        QStringLiteral(
            "insert into question (编号, 科目, 题型, 题干, 答案, A, B, C, D, 难度, 对象, "
            "图片) values (?, '安全', ?, ?, 'B', '红区', '绿区', '黄区', '白区', ?, "
            "'职工', ?)"),
        {number, type.isEmpty() ? QVariant() : QVariant(type), stem, difficulty, picture}));
}

// The reason why the workbook could not be read is appended to this prefix. %1 takes the file's
// path.
const QString kReading = QStringLiteral("无法读取文件“%1”：");
const QString kNotTemplate = QStringLiteral("Excel表没有按照模板要求，导入失败！");

// For example Counts(3, 0) gives "导入数据3条，已删除0条重复数据！".
QString Counts(int imported, int removed) {
    return QStringLiteral("导入数据%1条，已删除%2条重复数据！").arg(imported).arg(removed);
}

// The bank as seeded (two hand-made rows numbered with a gap) with these
// stems appended and numbered on.
QStringList BankWith(const QStringList& stems) {
    // After an import the seeded rows read as 1 and 2, closing the seed's gap of 1 and 5. The size
    // is taken before each append, so the first stem is numbered 3, the next 4, and so on.
    QStringList rows{QStringLiteral("1 手工添加的题目"), QStringLiteral("2 另一道手工题目")};
    for (const QString& stem : stems) {
        rows << QStringLiteral("%1 %2").arg(rows.size() + 1).arg(stem);
    }
    return rows;
}

const QString kStem1 = QStringLiteral("灭火器的压力表指针在哪个区域表示正常？");
const QString kStem2 = QStringLiteral("发生火灾时应当怎样做？");
const QString kStem3 = QStringLiteral("劳动合同应当采用哪种形式订立？");
const QString kTrueFalse1 = QStringLiteral("电器着火可以直接用水扑灭。");

}  // namespace

class TestSheetImport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // Both plans.
    void importsOrRefusesEachWorkbook_data();
    void importsOrRefusesEachWorkbook();
    void sameSheetTwiceRemovesItsOwnRows_data();
    void sameSheetTwiceRemovesItsOwnRows();
    void databaseFailureWritesNothing_data();
    void databaseFailureWritesNothing();
    void cancelAtAnyStageWritesNothing_data();
    void cancelAtAnyStageWritesNothing();
    // The question plan's own columns and clean-up.
    void questionCellsLandInTheirColumns();
    void olderDuplicateQuestionsStayAndAreCounted();
    void orphanedPicturesAreDeletedAfterCommit();

private:
    // The bank connection serves the question plan and the personnel connection serves the
    // examinee plan.
    CADOConn& Conn(Plan plan) { return plan == Plan::Questions ? *m_bank : *m_personnel; }
    // The fixture copied into the installation under the plan's file name.
    QString Fixture(Plan plan, const QString& name) {
        // The copy keeps the extension after the fixture's last '.', so "q_complete.xlsx" becomes
        // the plan's base name plus ".xlsx".
        const QString base =
            plan == Plan::Questions ? kQuestionSheetBaseName : kExamineeSheetBaseName;
        return CopySheetFixture(name, m_inst->Path(), base + name.mid(name.lastIndexOf('.')));
    }
    // An empty progress callback is the default, and the import then runs to its end.
    ImportOutcome Import(Plan plan, const QString& path, const ImportProgress& progress = {}) {
        return plan == Plan::Questions ? ImportQuestions(*m_bank, path, progress)
                                       : ImportExaminees(*m_personnel, path, progress);
    }
    // Rows already there, numbered with a gap that a refusal must keep.
    void Seed(Plan plan) {
        // The bank is seeded with 编号 1 and 5, and the register with 编号 4, so the test can see
        // whether a refusal renumbers rows.
        if (plan == Plan::Questions) {
            AddQuestion(*m_bank, 1, QStringLiteral("单选题"), QStringLiteral("手工添加的题目"),
                        QStringLiteral("简单"));
            AddQuestion(*m_bank, 5, QStringLiteral("单选题"), QStringLiteral("另一道手工题目"),
                        QStringLiteral("中等"));
        } else {
            QVERIFY(m_personnel->Execute(
                QStringLiteral("insert into examinee (编号, 姓名, 部门, 职务) values (4, '张三', "
                               "'生产部', '操作工')")));
        }
    }

    std::unique_ptr<TempInstallation> m_inst;
    std::unique_ptr<CADOConn> m_bank;
    std::unique_ptr<CADOConn> m_personnel;
};

// Runs before each case, so every case gets a new installation and new connections to both
// databases.
void TestSheetImport::init() {
    m_inst = std::make_unique<TempInstallation>();
    QVERIFY(m_inst->IsValid());
    m_bank = std::make_unique<CADOConn>();
    QVERIFY(m_bank->Connect(kQuestionsDb));
    m_personnel = std::make_unique<CADOConn>();
    QVERIFY(m_personnel->Connect(kPersonnelDb));
}

// The connections are closed before the installation they point into is removed.
void TestSheetImport::cleanup() {
    m_bank.reset();
    m_personnel.reset();
    m_inst.reset();
}

void TestSheetImport::importsOrRefusesEachWorkbook_data() {
    QTest::addColumn<Plan>("plan");
    QTest::addColumn<QString>("file");
    QTest::addColumn<Status>("status");
    // %1 in the expected message is replaced with the fixture path in native separators.
    QTest::addColumn<QString>("message");    // "%1" stands for the file's path
    QTest::addColumn<QStringList>("after");  // the table afterwards, as Listing shows it
    const Plan q = Plan::Questions;
    const Plan e = Plan::Examinees;
    // The bank as seeded, which every refusal must leave as it was.
    const QStringList bank{QStringLiteral("1 手工添加的题目"), QStringLiteral("5 另一道手工题目")};
    const QStringList complete = BankWith({kStem1, kStem2, kStem3});

    // The same rows read the same from xls, xlsx and ods.
    QTest::newRow("questions: complete xls")
        << q << "q_complete.xls" << Status::Imported << Counts(3, 0) << complete;
    QTest::newRow("questions: complete xlsx")
        << q << "q_complete.xlsx" << Status::Imported << Counts(3, 0) << complete;
    QTest::newRow("questions: complete ods")
        << q << "q_complete.ods" << Status::Imported << Counts(3, 0) << complete;
    QTest::newRow("questions: numbers and text")
        << q << "q_mixed.xls" << Status::Imported << Counts(3, 0)
        << BankWith({"1+1等于几？", "5除以2等于几？", "12345"});
    QTest::newRow("questions: empty C column")
        << q << "q_true_false.xls" << Status::Imported << Counts(2, 0)
        << BankWith({kTrueFalse1, "安全出口应当保持畅通。"});
    QTest::newRow("questions: other order, extra columns")
        << q << "q_extra_columns.xls" << Status::Imported << Counts(3, 0) << complete;
    // The three imported stems are kStem1, kTrueFalse1 and kStem3. Three incomplete rows are
    // reported and left out, and blank rows are not reported.
    QTest::newRow("questions: blank and incomplete rows")
        << q << "q_blank_incomplete.xls" << Status::Imported
        << Counts(3, 0) + QStringLiteral("\n另有3行数据不完整，未导入。")
        << BankWith({kStem1, kTrueFalse1, kStem3});
    QTest::newRow("questions: second sheet first") << q << "q_second_sheet.xlsx" << Status::Imported
                                                   << Counts(2, 0) << BankWith({kStem1, kStem2});
    // A single missing header refuses the whole sheet with the template message.
    QTest::newRow("questions: missing column")
        << q << "q_missing_column.xls" << Status::Refused << kNotTemplate << bank;
    // A workbook of the other plan fails the template check instead of importing.
    QTest::newRow("questions: examinee sheet")
        << q << "e_complete.xls" << Status::Refused << kNotTemplate << bank;
    QTest::newRow("questions: header only")
        << q << "q_header_only.xls" << Status::Refused << "导入表格无数据！" << bank;
    QTest::newRow("questions: no Sheet1")
        << q << "q_no_sheet1.xls" << Status::Refused
        << kReading + "工作簿中没有名为“Sheet1”的工作表。" << bank;
    QTest::newRow("questions: truncated") << q << "broken_truncated.xls" << Status::Refused
                                          << kReading + "文件已损坏或不完整。" << bank;
    QTest::newRow("questions: text renamed")
        << q << "broken_text.xls" << Status::Refused
        << kReading + "文件不是Excel或OpenDocument工作簿。" << bank;
    QTest::newRow("questions: empty file")
        << q << "broken_empty.xls" << Status::Refused << kReading + "文件是空的。" << bank;
    // A hidden Sheet1 is still imported, and the outcome notes that it was hidden.
    QTest::newRow("questions: hidden Sheet1")
        << q << "q_hidden.xlsx" << Status::Imported
        << Counts(1, 0) + QStringLiteral("\n工作表“Sheet1”在工作簿中是隐藏的，其数据已照常导入。")
        << BankWith({"隐藏的表中的题目"});
    QTest::newRow("questions: formulas' results")
        << q << "lo_formulas.xls" << Status::Imported << Counts(1, 0) << BankWith({"第2题"});
    QTest::newRow("questions: dates")
        << q << "lo_dates.ods" << Status::Imported << Counts(1, 0) << BankWith({"何时开始？"});
    // A cell of 32767 characters is accepted, while one over that limit refuses the workbook in
    // the next case.
    QTest::newRow("questions: the longest stem") << q << "lo_long_text.xls" << Status::Imported
                                                 << Counts(1, 0) << BankWith({LongText(32767, 1)});
    QTest::newRow("questions: a text too long")
        << q << "broken_text_too_long.xlsx" << Status::Refused
        << kReading + "工作簿中有单元格的文字超过32767个字符。" << bank;
    QTest::newRow("questions: password")
        << q << "lo_password.xls" << Status::Refused
        << kReading + "文件设有打开密码，请取消密码后再导入。" << bank;
    QTest::newRow("questions: encrypted")
        << q << "broken_encrypted.xlsx" << Status::Refused
        << kReading + "文件设有打开密码，请取消密码后再导入。" << bank;

    // The register as seeded, which every refused examinee import must leave as it was.
    const QStringList registered{"4 张三 生产部 操作工"};
    // 张三 of the sheet duplicates the registered one: the older row stays.
    const QStringList two{"1 张三 生产部 操作工", "2 李四 技术部 工程师"};
    // The sheet gives three rows: one lacks a job and is skipped, and its 张三 duplicates the seeded
    // one and is removed. So 2 are imported and 1 removed, and the seeded 张三 is renumbered 1 with
    // 李四 after it.
    const QString twoOfThree = Counts(2, 1) + QStringLiteral("\n另有1行数据不完整，未导入。");
    QTest::newRow("examinees: xls, one row without a job")
        << e << "e_complete.xls" << Status::Imported << twoOfThree << two;
    QTest::newRow("examinees: xlsx")
        << e << "e_complete.xlsx" << Status::Imported << twoOfThree << two;
    QTest::newRow("examinees: ods")
        << e << "e_complete.ods" << Status::Imported << twoOfThree << two;
    QTest::newRow("examinees: other order, extra column")
        << e << "e_extra_columns.xls" << Status::Imported << twoOfThree << two;
    // Number cells arrive as text, so a name of 2024, a department of 101 and a job of 3 are
    // stored as written.
    QTest::newRow("examinees: numbers as text")
        << e << "e_mixed.xls" << Status::Imported << Counts(2, 0)
        << QStringList{"1 张三 生产部 操作工", "2 2024 101 班长", "3 赵六 质检部 3"};
    QTest::newRow("examinees: a long name")
        << e << "e_long_name.xls" << Status::Imported << Counts(1, 0)
        << QStringList{"1 张三 生产部 操作工", "2 " + LongText(10000, 3) + " 生产部 操作工"};
    // A renamed header refuses the sheet, even if every other header matches.
    QTest::newRow("examinees: 名字 for 姓名")
        << e << "e_name_header.xls" << Status::Refused << kNotTemplate << registered;
    QTest::newRow("examinees: question sheet")
        << e << "q_complete.xls" << Status::Refused << kNotTemplate << registered;
    // The register refuses ';' in these texts: the whole sheet is refused.
    QTest::newRow("examinees: ';' in a name") << e << "e_semicolon_name.xls" << Status::Refused
                                              << "考生姓名中不能含有';'！" << registered;
    // One ';' in any department refuses the whole sheet.
    QTest::newRow("examinees: ';' in a department")
        << e << "e_semicolon_dept.xls" << Status::Refused << "部门名称中不能含有';'！"
        << registered;
    QTest::newRow("examinees: ';' in a job")
        << e << "e_semicolon_job.xls" << Status::Refused << "职务名称中不能含有';'！" << registered;
    QTest::newRow("examinees: text renamed")
        << e << "broken_text.xls" << Status::Refused
        << kReading + "文件不是Excel或OpenDocument工作簿。" << registered;
    QTest::newRow("examinees: truncated xlsx") << e << "broken_truncated.xlsx" << Status::Refused
                                               << kReading + "文件已损坏或不完整。" << registered;
}

// One import per case. It checks the outcome's status and message and the plan's table afterwards,
// and for any status but Imported also that no column changed.
void TestSheetImport::importsOrRefusesEachWorkbook() {
    QFETCH(Plan, plan);
    QFETCH(QString, file);
    QFETCH(Status, status);
    QFETCH(QString, message);
    QFETCH(QStringList, after);
    Seed(plan);
    const QStringList before = Everything(Conn(plan), plan);
    const QString path = Fixture(plan, file);
    const ImportOutcome outcome = Import(plan, path);
    QCOMPARE(outcome.status, status);
    QCOMPARE(outcome.message, message.contains(QLatin1String("%1"))
                                  ? message.arg(QDir::toNativeSeparators(path))
                                  : message);
    QCOMPARE(Listing(Conn(plan), plan), after);
    // A refusal must leave every column as it was, IDs and the 编号 gap included, and must report
    // zero imported rows.
    if (status != Status::Imported) {
        QCOMPARE(Everything(Conn(plan), plan), before);  // not even the numbers moved
        QCOMPARE(outcome.imported, 0);
    }
}

// The second import of a sheet must find each of its rows a duplicate of the first import's.
void TestSheetImport::sameSheetTwiceRemovesItsOwnRows_data() {
    QTest::addColumn<Plan>("plan");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("again");
    QTest::newRow("questions") << Plan::Questions << "q_complete.xls" << Counts(3, 3);
    QTest::newRow("examinees") << Plan::Examinees << "e_mixed.xls" << Counts(2, 2);
}

void TestSheetImport::sameSheetTwiceRemovesItsOwnRows() {
    QFETCH(Plan, plan);
    QFETCH(QString, file);
    QFETCH(QString, again);
    Seed(plan);
    const QString path = Fixture(plan, file);
    QCOMPARE(Import(plan, path).status, Status::Imported);
    const QStringList once = Everything(Conn(plan), plan);
    // The second import counts as many removed rows as imported ones, e.g. 3 and 3 for the
    // questions.
    const ImportOutcome second = Import(plan, path);
    QCOMPARE(second.message, again);
    QCOMPARE(second.removed, second.imported);
    // The table, IDs included, equals its state after the first import, so it was the second copy
    // that was removed.
    QCOMPARE(Everything(Conn(plan), plan), once);
}

void TestSheetImport::databaseFailureWritesNothing_data() {
    QTest::addColumn<Plan>("plan");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // The engine refuses a row in the middle of the import.
    QTest::newRow("questions") << Plan::Questions << "q_complete.xls"
                               << "导入失败，题库没有任何改动！";
    QTest::newRow("examinees") << Plan::Examinees << "e_mixed.xls"
                               << "导入失败，考生库没有任何改动！";
}

// A database error in the middle of an import must roll back every row it already wrote.
void TestSheetImport::databaseFailureWritesNothing() {
    QFETCH(Plan, plan);
    QFETCH(QString, file);
    QFETCH(QString, message);
    Seed(plan);
    const QStringList before = Everything(Conn(plan), plan);
    const int rows = before.size();
    // The trigger runs straight on the engine. Before each insert it checks the row count against
    // rows + 1, so the first imported row goes in and the second aborts. For the bank's two seeded
    // rows: 2 >= 3 is false for the first insert, then 3 >= 3 aborts the next.
    QVERIFY(ExecuteInEngine(
        Conn(plan),
        QStringLiteral("create trigger refuse_second before insert on %1 when (select count(*) "
                       "from %1) >= %2 begin select raise(abort, 'disk full'); end")
            .arg(Table(plan))
            .arg(rows + 1)));
    const ImportOutcome outcome = Import(plan, Fixture(plan, file));
    QCOMPARE(outcome.status, Status::Failed);
    QCOMPARE(outcome.message, message);
    QCOMPARE(Everything(Conn(plan), plan), before);
}

// stage and call pick the progress report that cancels: call 0 is the first report of that stage
// and call 1 the second.
void TestSheetImport::cancelAtAnyStageWritesNothing_data() {
    QTest::addColumn<Plan>("plan");
    QTest::addColumn<QString>("stem");  // the fixture, read as .xls and as .xlsx
    QTest::addColumn<int>("stage");
    QTest::addColumn<int>("call");
    for (const auto& [plan, name, stem] :
         {std::tuple{Plan::Questions, "questions", "q_complete"},
          std::tuple{Plan::Examinees, "examinees", "e_complete"}}) {
        QTest::addRow("%s while reading", name) << plan << stem << int(ImportStage::Reading) << 0;
        QTest::addRow("%s before the first row", name)
            << plan << stem << int(ImportStage::Writing) << 0;
        QTest::addRow("%s after the last row", name)
            << plan << stem << int(ImportStage::Writing) << 1;
    }
}

void TestSheetImport::cancelAtAnyStageWritesNothing() {
    QFETCH(Plan, plan);
    QFETCH(QString, stem);
    QFETCH(int, stage);
    QFETCH(int, call);
    Seed(plan);
    const QStringList before = Everything(Conn(plan), plan);
    // Each format gets its own counter, so the same report cancels in both.
    for (const char* suffix : {".xls", ".xlsx"}) {
        int calls = 0;
        const ImportOutcome outcome =
            Import(plan, Fixture(plan, stem + QLatin1String(suffix)),
                   [&](ImportStage at, int, int) { return int(at) != stage || calls++ != call; });
        // A cancel gives the Cancelled status with no message and leaves every row as it was.
        QCOMPARE(outcome.status, Status::Cancelled);
        QVERIFY(outcome.message.isEmpty());
        QCOMPARE(Everything(Conn(plan), plan), before);
    }
}

void TestSheetImport::questionCellsLandInTheirColumns() {
    // Columns in another order, C and D empty, number cells as text.
    for (const char* file : {"q_extra_columns.xls", "q_true_false.xls", "q_mixed.xlsx"}) {
        QCOMPARE(
            Import(Plan::Questions, Fixture(Plan::Questions, QString::fromLatin1(file))).status,
            Status::Imported);
    }
    const QStringList bank = Everything(*m_bank, Plan::Questions);
    QCOMPARE(bank.size(), 8);
    // section(..., 1) drops the leading ID field. The third row comes from a sheet whose columns
    // are in another order, yet each cell reaches its own column, and the missing picture stays
    // null.
    QCOMPARE(
        bank[2].section(QLatin1Char('|'), 1),
        QStringLiteral(
            "3|法规|单选题|劳动合同应当采用哪种形式订立？|C|口头|录音|书面|任意|较难|干部|<null>"));
    // The empty C and D cells of a true/false row are stored as NULL, not as empty text.
    QCOMPARE(bank[3].section(QLatin1Char('|'), 1),
             QStringLiteral(
                 "4|安全|判断题|电器着火可以直接用水扑灭。|B|Y|N|<null>|<null>|简单|职工|<null>"));
    // Number cells keep their text as shown, such as 1e+20 and an eleven-digit number.
    QCOMPARE(bank[7].section(QLatin1Char('|'), 1),
             QStringLiteral("8|数学|单选题|12345|D|0.1|100|1e+20|13800138000|较难|学生|<null>"));
}

// Expected trace: the sheet's rows get IDs 5 to 7. ID 2 duplicates the older ID 1 except for
// difficulty, ID 5 (kStem1) duplicates the older ID 3, and ID 4, which has no type, goes too. That
// makes 3 removed, and the rest are renumbered 1 to 4 in ID order, with ID 3 keeping its 中等.
void TestSheetImport::olderDuplicateQuestionsStayAndAreCounted() {
    // Equal but for the difficulty: the older row stays.
    AddQuestion(*m_bank, 1, QStringLiteral("单选题"), QStringLiteral("重复的手工题"),
                QStringLiteral("简单"));
    AddQuestion(*m_bank, 2, QStringLiteral("单选题"), QStringLiteral("重复的手工题"),
                QStringLiteral("较难"));
    // The first question of the sheet, added earlier by hand as 中等.
    AddQuestion(*m_bank, 3, QStringLiteral("单选题"), kStem1, QStringLiteral("中等"));
    AddQuestion(*m_bank, 4, QString(), QStringLiteral("没有题型的行"), QStringLiteral("简单"));
    const ImportOutcome outcome =
        Import(Plan::Questions, Fixture(Plan::Questions, QStringLiteral("q_complete.ods")));
    QCOMPARE(outcome.message, Counts(3, 3));
    const CRecordset rs =
        m_bank->Query(QStringLiteral("select ID, 编号, 题干, 难度 from question order by ID"));
    QStringList rows;
    for (int row = 0; row < rs.GetRecordCount(); ++row) {
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(rs.At(row, 0).toInt())
                    .arg(rs.At(row, 1).toInt())
                    .arg(rs.At(row, 2).toString(), rs.At(row, 3).toString());
    }
    QCOMPARE(rows, QStringList({"1 1 重复的手工题 简单", "3 2 " + kStem1 + " 中等",
                                "6 3 " + kStem2 + " 中等", "7 4 " + kStem3 + " 较难"}));
}

// Expected trace: ID 2 duplicates the older ID 1, so it is removed and its picture 7 is deleted.
// ID 3 is not a duplicate, so picture 8 stays. That makes the one removed row of Counts(3, 1).
void TestSheetImport::orphanedPicturesAreDeletedAfterCommit() {
    // An older row without a picture, a newer equal one with picture 7, and a
    // row of its own with picture 8.
    AddQuestion(*m_bank, 1, QStringLiteral("单选题"), QStringLiteral("有图的题"),
                QStringLiteral("简单"));
    AddQuestion(*m_bank, 2, QStringLiteral("单选题"), QStringLiteral("有图的题"),
                QStringLiteral("中等"), 7);
    AddQuestion(*m_bank, 3, QStringLiteral("单选题"), QStringLiteral("另一道有图的题"),
                QStringLiteral("简单"), 8);
    // Small files stand in the picture folder under the names of pictures 7 and 8, so their
    // deletion can be observed.
    for (const char* number : {"7", "8"}) {
        QFile file(PicturePath(QString::fromLatin1(number)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("BM");
    }
    // A refused import touches no picture.
    QCOMPARE(Import(Plan::Questions, Fixture(Plan::Questions, QStringLiteral("q_header_only.xls")))
                 .status,
             Status::Refused);
    // The refused header-only import must leave picture 7 in place.
    QVERIFY(QFile::exists(PicturePath(QStringLiteral("7"))));

    const ImportOutcome outcome =
        Import(Plan::Questions, Fixture(Plan::Questions, QStringLiteral("q_complete.xls")));
    QCOMPARE(outcome.message, Counts(3, 1));
    QVERIFY(!QFile::exists(PicturePath(QStringLiteral("7"))));
    QVERIFY(QFile::exists(PicturePath(QStringLiteral("8"))));
    // Exactly one row still refers to picture 8 after the import.
    const CRecordset rs =
        m_bank->Query(QStringLiteral("select count(*) from question where 图片=8"));
    QCOMPARE(rs.At(0, 0).toInt(), 1);
}

QTEST_GUILESS_MAIN(TestSheetImport)
#include "test_sheet_import.moc"
