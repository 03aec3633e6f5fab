// Searching the bank: the conditions of the search inputs, the fixed texts,
// keywords taken literally, and paging by count and one page of rows.

#include <QtTest>
#include <functional>

#include "bank/question_search.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "fixtures.h"
#include "records/vocabulary.h"
#include "temp_installation.h"

using namespace fixtures;

namespace {

// Two subjects, and two names used both in the questions AddBank writes and as a search keyword
// against stems.
const QString kSafety = QStringLiteral("安全");
const QString kFire = QStringLiteral("消防");
const QString kStaff = QStringLiteral("职工");
const QString kCadre = QStringLiteral("干部");

// One question read straight from the table, so expected results are worked out without the search
// code.
struct StoredQuestion {
    qint64 id;
    QString subject;
    QString type;
    QString stem;
};

std::vector<StoredQuestion> StoredQuestions() {
    std::vector<StoredQuestion> rows;
    CRecordset rs =
        Read(kQuestionsDb, QStringLiteral("select ID, 科目, 题型, 题干 from question order by ID"));
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        rows.push_back({rs.GetInt(QStringLiteral("ID")), rs.GetString(QStringLiteral("科目")),
                        rs.GetString(QStringLiteral("题型")),
                        rs.GetString(QStringLiteral("题干"))});
    }
    return rows;
}

// Every type, both subjects, stems that name 职工 or 干部.
void AddMixedBank() {
    // Twelve questions: 3+2+2 under 安全 and 2+1+2 under 消防, with every type under each subject.
    AddBank({kSafety, kSingleChoice, kStaff, kEasy, 3, {}});
    AddBank({kSafety, kTrueFalse, kStaff, kEasy, 2, {}});
    AddBank({kSafety, kMultipleChoice, kCadre, kMedium, 2, {}});
    AddBank({kFire, kSingleChoice, kCadre, kEasy, 2, {}});
    AddBank({kFire, kTrueFalse, kStaff, kMedium, 1, {}});
    AddBank({kFire, kMultipleChoice, kStaff, kBankHard, 2, {}});
}

SearchResult Search(const SearchInput& input, int page = 1) {
    // Opens its own connection for each search and asks for page 1 unless told otherwise.
    CADOConn conn;
    conn.Connect(kQuestionsDb);
    return SearchQuestions(conn, input, page);
}

QList<qint64> ShownIds(const SearchResult& result) {
    QList<qint64> ids;
    for (const ListedQuestion& row : result.page.rows) {
        // Ids in the order they are shown, for comparison with ID order.
        ids << row.id;
    }
    return ids;
}

// A bank of `count` single-choice questions with numbered stems.
void AddNumberedBank(int count, const QString& type = kSingleChoice) {
    // Every question is easy and under 安全; only the type varies between calls.
    AddBank({kSafety, type, kStaff, kEasy, count, {}});
}

}  // namespace

// Each test function gets its own temporary installation, made in init and destroyed in cleanup,
// so a bank added by one test never reaches another.
class TestSearch : public QObject {
    Q_OBJECT

private slots:
    void fixedTextsOfTheTypeBoxes_data();
    void fixedTextsOfTheTypeBoxes();
    void searchFindsWhatTheInputsName_data();
    void searchFindsWhatTheInputsName();
    void emptyBankComesBeforeMissingCriteria();
    void keywordIsTakenLiterally_data();
    void keywordIsTakenLiterally();
    void pagesOfFiftyInRowOrder_data();
    void pagesOfFiftyInRowOrder();
    void aNarrowerSearchShowsItsLastPage();
    void pageButtons_data();
    void pageButtons();

private:
    std::unique_ptr<TempInstallation> m_installation;

private slots:
    void init() {
        m_installation = std::make_unique<TempInstallation>();
        QVERIFY(m_installation->IsValid());
    }
    void cleanup() { m_installation.reset(); }
};

void TestSearch::fixedTextsOfTheTypeBoxes_data() {
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("judge");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QString>("sql");  // empty: no search at all
    // Any subset of the types uses in(...), except judge alone or multi alone, which compare with
    // '='. Single choice alone still uses in('单选题'). The texts are fixed, so they are compared
    // exactly.
    QTest::newRow("all three")
        << true << true << true
        << "select * from question where 题型 in('单选题','判断题','多选题')";
    QTest::newRow("single and judge")
        << true << true << false << "select * from question where 题型 in('单选题','判断题')";
    QTest::newRow("single and multi")
        << true << false << true << "select * from question where 题型 in('单选题','多选题')";
    QTest::newRow("single") << true << false << false
                            << "select * from question where 题型 in('单选题')";
    QTest::newRow("judge and multi")
        << false << true << true << "select * from question where 题型 in('判断题','多选题')";
    QTest::newRow("judge") << false << true << false
                           << "select * from question where 题型='判断题'";
    QTest::newRow("multi") << false << false << true
                           << "select * from question where 题型='多选题'";
    // With no box checked and no other input there is no query at all.
    QTest::newRow("none") << false << false << false << QString();
}

void TestSearch::fixedTextsOfTheTypeBoxes() {
    QFETCH(bool, single);
    QFETCH(bool, judge);
    QFETCH(bool, multi);
    QFETCH(QString, sql);
    SearchInput input;
    input.single = single;
    input.judge = judge;
    input.multi = multi;
    const std::optional<SearchQuery> query = BuildSearchQuery(input);
    QCOMPARE(query.has_value(), !sql.isEmpty());
    if (query) {
        QCOMPARE(query->SelectSql(), sql);
        // The type names are written into the text, so a query built from the boxes alone carries
        // no parameters.
        QVERIFY(query->params.isEmpty());
    }
}

void TestSearch::searchFindsWhatTheInputsName_data() {
    QTest::addColumn<int>("boxes");  // bit 0 单选题, bit 1 判断题, bit 2 多选题
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("subject");
    // Every combination is covered: 8 box sets times 2 keywords times 2 subjects gives 32 rows.
    for (int boxes = 0; boxes < 8; ++boxes) {
        for (const QString& keyword : {QString(), kStaff}) {
            for (const QString& subject : {QString(), kFire}) {
                QTest::addRow("boxes %d, keyword '%s', subject '%s'", boxes, qPrintable(keyword),
                              qPrintable(subject))
                    << boxes << keyword << subject;
            }
        }
    }
}

void TestSearch::searchFindsWhatTheInputsName() {
    QFETCH(int, boxes);
    QFETCH(QString, keyword);
    QFETCH(QString, subject);
    AddMixedBank();
    SearchInput input;
    input.single = boxes & 1;
    input.judge = boxes & 2;
    input.multi = boxes & 4;
    input.keyword = keyword;
    input.subject = subject;

    const SearchResult result = Search(input);
    // Only the all-empty input has no condition. Any single input is shown, even when it finds no
    // rows.
    if (boxes == 0 && keyword.isEmpty() && subject.isEmpty()) {
        QCOMPARE(result.outcome, SearchOutcome::NoCondition);
        return;
    }
    QCOMPARE(result.outcome, SearchOutcome::Shown);

    // No box checked means any type.
    QList<qint64> expected;
    for (const StoredQuestion& q : StoredQuestions()) {
        // The expected rows apply the same three filters to the stored questions in ID order.
        // QuestionTypeIndex gives each type the bit it has in the boxes column.
        const int typeBit = 1 << QuestionTypeIndex(q.type);
        if ((boxes == 0 || (boxes & typeBit)) && (keyword.isEmpty() || q.stem.contains(keyword)) &&
            (subject.isEmpty() || q.subject == subject)) {
            expected << q.id;
        }
    }
    QCOMPARE(ShownIds(result), expected);
    QCOMPARE(result.page.total, expected.size());
    // All twelve questions fit one page, so the page count is 1 when anything is found and 0 when
    // nothing is.
    QCOMPARE(result.page.pageCount, expected.isEmpty() ? 0 : 1);
    if (!expected.isEmpty()) {
        // Every row carries the full set of list cells.
        QCOMPARE(result.page.rows.front().cells.size(), static_cast<int>(kListColumnCount));
    }
}

void TestSearch::emptyBankComesBeforeMissingCriteria() {
    SearchInput input;
    // An empty bank is reported even when no condition is given, so that check comes first.
    QCOMPARE(Search(input).outcome, SearchOutcome::EmptyBank);
    input.single = true;
    QCOMPARE(Search(input).outcome, SearchOutcome::EmptyBank);
    AddNumberedBank(1);
    QCOMPARE(Search(input).outcome, SearchOutcome::Shown);
    // Once the bank holds a question, an input with nothing set gives NoCondition.
    QCOMPARE(Search(SearchInput()).outcome, SearchOutcome::NoCondition);
}

void TestSearch::keywordIsTakenLiterally_data() {
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("found");
    // Each keyword matches its own characters: "%" and "_" are not wildcards, and a quote or
    // backslash does not break the statement. "100%" finds 合格率100%以上 but not 合格率100分以上, and "a_b"
    // does not find 变量axb的值.
    QTest::newRow("percent") << "%" << QStringList{"合格率100%以上"};
    QTest::newRow("percent after digits") << "100%" << QStringList{"合格率100%以上"};
    QTest::newRow("underscore") << "_" << QStringList{"变量a_b的值"};
    QTest::newRow("underscore between letters") << "a_b" << QStringList{"变量a_b的值"};
    QTest::newRow("quote") << "O'N" << QStringList{"O'Neil的问题"};
    QTest::newRow("backslash") << "\\" << QStringList{"路径C:\\temp"};
    // A plain keyword still finds every stem that contains it, in ID order.
    QTest::newRow("plain") << "变量" << QStringList{"变量a_b的值", "变量axb的值"};
}

void TestSearch::keywordIsTakenLiterally() {
    QFETCH(QString, keyword);
    QFETCH(QStringList, found);
    {
        // The stems are inserted directly, all as single-choice questions under 安全, so only the
        // keyword decides what is found.
        auto conn = Open(kQuestionsDb);
        int number = 1;
        for (const QString& stem :
             {QStringLiteral("合格率100%以上"), QStringLiteral("合格率100分以上"),
              QStringLiteral("变量a_b的值"), QStringLiteral("变量axb的值"),
              QStringLiteral("O'Neil的问题"), QStringLiteral("路径C:\\temp"),
              QStringLiteral("路径C:/temp")}) {
            QVERIFY(conn->Execute(
                QStringLiteral("insert into question (编号, 科目, 题型, 题干) values (?, ?, ?, ?)"),
                {number++, kSafety, kSingleChoice, stem}));
        }
    }
    SearchInput input;
    // With only a keyword set, the search covers every type.
    input.keyword = keyword;
    const SearchResult result = Search(input);
    QCOMPARE(result.outcome, SearchOutcome::Shown);
    QStringList stems;
    for (const ListedQuestion& row : result.page.rows) {
        stems << row.cells[kStemColumn];
    }
    QCOMPARE(stems, found);
}

void TestSearch::pagesOfFiftyInRowOrder_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("firstNumber");
    // 120 questions in pages of 50: pages 1 and 2 are full, and page 3 holds numbers 101 to 120,
    // 20 rows.
    QTest::newRow("first") << 1 << 50 << 1;
    QTest::newRow("second") << 2 << 50 << 51;
    QTest::newRow("third, short") << 3 << 20 << 101;
}

void TestSearch::pagesOfFiftyInRowOrder() {
    QFETCH(int, page);
    QFETCH(int, rows);
    QFETCH(int, firstNumber);
    AddNumberedBank(120);
    SearchInput input;
    input.single = true;
    const SearchResult result = Search(input, page);
    QCOMPARE(result.outcome, SearchOutcome::Shown);
    QCOMPARE(result.page.total, 120);
    QCOMPARE(result.page.pageCount, 3);
    QCOMPARE(result.page.page, page);
    QCOMPARE(static_cast<int>(result.page.rows.size()), rows);
    for (int i = 0; i < rows; ++i) {
        const ListedQuestion& row = result.page.rows[i];
        // Numbers carry on across pages, with page 2 starting at 51, and ids rise within a page,
        // so rows keep table order.
        QCOMPARE(row.number, firstNumber + i);
        QCOMPARE(row.cells[kNumberColumn], QString::number(firstNumber + i));
        if (i > 0) {
            QVERIFY(row.id > result.page.rows[i - 1].id);
        }
    }
    QCOMPARE(PageLabel(result.page.page, result.page.pageCount),
             QStringLiteral("第 %1 页  共 3 页").arg(page));
}

void TestSearch::aNarrowerSearchShowsItsLastPage() {
    AddNumberedBank(110);
    AddNumberedBank(60, kTrueFalse);
    SearchInput wide;
    wide.single = wide.judge = true;
    // 110 single-choice and 60 true/false questions make 170 rows, or 4 pages, so page 3 exists
    // for the wide search.
    QCOMPARE(Search(wide, 3).page.page, 3);

    // One page of true/false questions while on page 3: that page, with rows.
    SearchInput narrow;
    narrow.judge = true;
    narrow.keyword = QStringLiteral("第1");  // 第1题, 第10题 … 第19题
    // Page 3 of a one-page result shows page 1 with its rows rather than an empty page 3.
    SearchResult result = Search(narrow, 3);
    QCOMPARE(result.page.pageCount, 1);
    QCOMPARE(result.page.page, 1);
    QCOMPARE(static_cast<int>(result.page.rows.size()), 11);
    QCOMPARE(PageLabel(result.page.page, result.page.pageCount),
             QStringLiteral("第 1 页  共 1 页"));

    // Two pages: the last of them.
    narrow.keyword.clear();
    // 60 true/false questions make 2 pages, so page 3 becomes page 2 with the last 10 rows. Its
    // first row shows 161, which is 110 + 51: the numbering carries on after the 110 single-choice
    // questions.
    result = Search(narrow, 3);
    QCOMPARE(result.page.pageCount, 2);
    QCOMPARE(result.page.page, 2);
    QCOMPARE(static_cast<int>(result.page.rows.size()), 10);
    QCOMPARE(result.page.rows.front().number, 161);

    // Nothing found: no rows and no pages.
    narrow.keyword = QStringLiteral("没有这样的题");
    // With no rows the page count is 0, yet the page stays 1, so the label reads page 1 of 0.
    result = Search(narrow, 3);
    QCOMPARE(result.outcome, SearchOutcome::Shown);
    QCOMPARE(result.page.pageCount, 0);
    QVERIFY(result.page.rows.empty());
    QCOMPARE(PageLabel(result.page.page, result.page.pageCount),
             QStringLiteral("第 1 页  共 0 页"));
}

void TestSearch::pageButtons_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<int>("next");  // 0: the button does nothing
    const int first = static_cast<int>(PageButton::First);
    const int previous = static_cast<int>(PageButton::Previous);
    const int following = static_cast<int>(PageButton::Next);
    const int last = static_cast<int>(PageButton::Last);
    // TurnPage returns nothing when a button would stay on the current page, written here as 0.
    // Next on the last page is the exception: it returns that page again, so the search reruns.
    QTest::newRow("first on page 1") << first << 1 << 3 << 0;
    QTest::newRow("first on page 3") << first << 3 << 3 << 1;
    QTest::newRow("previous on page 1") << previous << 1 << 3 << 0;
    QTest::newRow("previous on page 2") << previous << 2 << 3 << 1;
    QTest::newRow("next on page 2") << following << 2 << 3 << 3;
    QTest::newRow("next on the last page searches again") << following << 3 << 3 << 3;
    QTest::newRow("last on page 1") << last << 1 << 3 << 3;
    QTest::newRow("last on the last page") << last << 3 << 3 << 0;
}

void TestSearch::pageButtons() {
    QFETCH(int, button);
    QFETCH(int, page);
    QFETCH(int, pageCount);
    QFETCH(int, next);
    // value_or(0) turns the empty result into the 0 used in the table.
    QCOMPARE(TurnPage(static_cast<PageButton>(button), page, pageCount).value_or(0), next);
}

QTEST_GUILESS_MAIN(TestSearch)
#include "test_search.moc"
