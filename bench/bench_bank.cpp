// The bank screen's search on banks of 1,000, 10,000 and 100,000 questions: a
// page turn (first, middle and last page) and a keyword search, each beside
// its physical limit, the bare engine counting the same condition and reading
// its first 50 rows, which is the least any paged search must do.

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "bank/question_search.h"
#include "bench_support.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "records/vocabulary.h"

namespace {

// Subjects cycle with i % 5, so each holds a fifth of the bank; index 2 is the subject the
// subject-and-type case filters on.
const QString kSubjects[] = {QStringLiteral("安全"), QStringLiteral("消防"), QStringLiteral("财务"),
                             QStringLiteral("质量"), QStringLiteral("环保")};
// Objects cycle with i % 4, independently of subject and type.
const QString kObjects[] = {QStringLiteral("职工"), QStringLiteral("干部"), QStringLiteral("学生"),
                            QStringLiteral("新员工")};
// Topics cycle with i % 7, except for the rows that get the keyword instead.
const QString kTopics[] = {QStringLiteral("安全生产"), QStringLiteral("消防器材"),
                           QStringLiteral("会计凭证"), QStringLiteral("质量检验"),
                           QStringLiteral("废水排放"), QStringLiteral("劳动防护"),
                           QStringLiteral("应急预案")};
// One stem in 50 carries the keyword, so a keyword search still has pages.
const QString kKeyword = QStringLiteral("危险化学品");

// Questions as the screen adds them, in one transaction.
void Generate(int count) {
    CADOConn conn;
    conn.Connect(kQuestionsDb);
    CTransaction transaction(conn);
    // Emptying the table first means each size's bank holds exactly `count` rows, not the previous
    // size's rows plus these.
    conn.Execute(QStringLiteral("delete from question"));

    const QString sql = QStringLiteral(
        "insert into question (编号, 科目, 题型, 题干, 答案, A, B, C, D, 难度, 对象) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < count; ++i) {
        // Type 1 is treated as the judge type: its rows get Y/N as options A and B and null C and
        // D, while the other two types get four text options.
        const int type = i % 3;
        // Rows 7, 57, 107 and so on carry the keyword, so 1,000 rows give 20 matches (one page)
        // and 100,000 give 2,000 (40 pages).
        const QString topic = i % 50 == 7 ? kKeyword : kTopics[i % 7];
        const QString stem =
            QStringLiteral("第%1题：关于%2的下列说法中，哪一项符合现行规定和操作规程的要求？")
                .arg(i + 1)
                .arg(topic);
        const bool judge = type == 1;
        // The first parameter, i + 1, is the question number, so numbers run from 1 to count in
        // insertion order.
        conn.Execute(sql, {i + 1, kSubjects[i % 5], kQuestionTypes[type], stem,
                           judge ? QStringLiteral("A") : QStringLiteral("B"),
                           judge ? QStringLiteral("Y") : QStringLiteral("定期检查并如实记录"),
                           judge ? QStringLiteral("N") : QStringLiteral("发现问题立即上报"),
                           judge ? QVariant() : QVariant(QStringLiteral("按规程组织演练")),
                           judge ? QVariant() : QVariant(QStringLiteral("以上都不对")),
                           kBankDifficulties[i % 3], kObjects[i % 4]});
    }
    // A failed commit ends the run, because every later timing would measure a partial or empty
    // bank.
    if (!transaction.Commit()) {
        std::fprintf(stderr, "generation failed: %s\n", qPrintable(conn.LastError()));
        std::exit(1);
    }
}

// The screen's search, from opening the file to the rows of the page.
int KelvoSearch(const SearchInput& input, int page) {
    // A fresh connection on every call puts opening the file inside the measured time, just as on
    // the limit side.
    CADOConn conn;
    conn.Connect(kQuestionsDb);
    const SearchResult result = SearchQuestions(conn, input, page);
    // Any outcome other than Shown ends the whole benchmark, so no timing is ever printed for a
    // search that failed.
    if (result.outcome != SearchOutcome::Shown) {
        std::exit(1);
    }
    return static_cast<int>(result.page.rows.size());
}

// The limit: open, count the condition, read 50 rows of it.
int RawSearch(const SearchQuery& query) {
    bench::RawDb db(kQuestionsDb);
    // The count and the page statements share the same parameters, bound below at the same 1-based
    // positions.
    bench::Stmt count(db, query.CountSql());
    bench::Stmt page(db, query.SelectSql() + QStringLiteral(" limit 50"));
    for (int i = 0; i < query.params.size(); ++i) {
        count.Bind(i + 1, query.params[i]);
        page.Bind(i + 1, query.params[i]);
    }
    // The count is stepped once, but its value is not read; it only has to be computed.
    count.Step();
    int rows = 0;
    while (page.Step()) {
        // Each of the first 13 columns of every row is fetched, so the limit pays for reading the
        // values and not just for stepping.
        for (int c = 0; c < 13; ++c) {
            page.Value(c);
        }
        ++rows;
    }
    return rows;
}

struct Case {
    const char* label;
    SearchInput input;
    // Positive values are page numbers taken as they stand; 0 and -1 are resolved in main once the
    // page count of the bank is known.
    int page;  // 0: the middle page, -1: the last page
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    bench::Installation installation;

    SearchInput allTypes;
    allTypes.single = allTypes.judge = allTypes.multi = true;
    SearchInput keyword;
    keyword.keyword = kKeyword;
    SearchInput subjectAndType;
    subjectAndType.subject = kSubjects[2];
    subjectAndType.judge = true;
    const Case cases[] = {
        {"page turn, all types, first page", allTypes, 1},
        {"page turn, all types, middle page", allTypes, 0},
        {"page turn, all types, last page", allTypes, -1},
        {"keyword search, first page", keyword, 1},
        {"keyword search, last page", keyword, -1},
        {"subject and type, last page", subjectAndType, -1},
    };

    std::printf(
        "Bank search: Kelvo's whole search (open, count, one page of 50 in ID order)\n"
        "beside the limit: the bare engine opening the file, counting the same\n"
        "condition and reading its first 50 rows.\n");
    // Each case at each size is timed over 15 rounds.
    constexpr int kRounds = 15;
    const std::vector<int> sizes = bench::Sizes({1000, 10000, 100000});
    struct Row {
        int page = 0;
        int pages = 0;
        bench::Figures figures;
    };
    // The figures are indexed by case and then by size, so the tables below can be printed one per
    // case after every size has run.
    std::vector<std::vector<Row>> rows(std::size(cases));
    for (const int size : sizes) {
        Generate(size);
        for (size_t k = 0; k < std::size(cases); ++k) {
            const Case& c = cases[k];
            const SearchQuery query = *BuildSearchQuery(c.input);
            CADOConn conn;
            conn.Connect(kQuestionsDb);
            Row row;
            // The page count comes from a first-page fetch made outside the timing.
            row.pages = FetchQuestionPage(conn, query, 1)->pageCount;
            // With 7 pages, the middle page is (7 + 1) / 2 = 4 and the last is 7; with 8 pages the
            // middle is still 4 and the last is 8.
            row.page = c.page > 0 ? c.page : c.page == 0 ? (row.pages + 1) / 2 : row.pages;
            int kelvoRows = 0;
            int rawRows = 0;
            // Each lambda stores its row count, so an empty result on either side is caught after
            // the timing.
            row.figures = bench::MedianAlternating(
                kRounds, [&] { kelvoRows = KelvoSearch(c.input, row.page); },
                [&] { rawRows = RawSearch(query); });
            if (kelvoRows == 0 || rawRows == 0) {
                std::fprintf(stderr, "no rows for %s\n", c.label);
                return 1;
            }
            rows[k].push_back(row);
        }
    }
    for (size_t k = 0; k < std::size(cases); ++k) {
        bench::PrintHeader(cases[k].label, "questions");
        for (size_t n = 0; n < sizes.size(); ++n) {
            const Row& row = rows[k][n];
            // The label shows the page that was timed, for example "page 4 of 7".
            const QByteArray label =
                QStringLiteral("  page %1 of %2").arg(row.page).arg(row.pages).toUtf8();
            bench::PrintRow(label.constData(), sizes[n], row.figures);
        }
    }
    return 0;
}
