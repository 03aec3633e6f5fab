#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

class CADOConn;

// Searching the question bank page by page. The database counts the matching
// rows and hands out one page of them in row-identity order; nothing walks the
// whole result.

inline constexpr int kPageSize = 50;

// What the search inputs of the bank screen hold.
struct SearchInput {
    QString keyword;  // searched in the stem; empty: any stem
    QString subject;  // empty: any subject
    bool single = false;
    bool judge = false;
    bool multi = false;
};

// The condition of one search with its bound values.
struct SearchQuery {
    QString condition;  // the text after "where"
    // The same condition with its columns kept off the type index ("题型||''"),
    // so that the engine walks the identities in order through the narrow
    // page index instead of sorting every match.
    QString scanCondition;
    QVariantList params;  // keyword pattern and subject, in order

    // "select * from question where <condition>"
    QString SelectSql() const;
    // The number of matching rows, as column 行数.
    QString CountSql() const;
    // One page in row-identity order: bind params, then the limit and the
    // offset counted from the first matching row, or from the last one when
    // `fromEnd`.
    QString PageSql(bool fromEnd) const;
};

// Nothing when the input names no criterion at all. The keyword is matched as
// plain text: '%', '_' and '\' typed by the user stand for themselves.
std::optional<SearchQuery> BuildSearchQuery(const SearchInput& input);

// The "like" pattern that finds `keyword` anywhere in a text, escaped with '\'.
QString ContainsPattern(const QString& keyword);

// ---- Paging ----

// Pages of kPageSize rows, the last one counted even when short; 0 for none.
int PageCountOf(qint64 rows);
// The page a search shows when `page` is asked for: a result with fewer pages
// shows its last page; an empty result page 1 (with no rows).
int PageToShow(int page, int pageCount);
// "第 3 页  共 5 页"
QString PageLabel(int page, int pageCount);

enum class PageButton { First, Previous, Next, Last };
// The page a button leads to, or nothing when it does nothing at all. Next on
// the last page stays there but still searches again.
std::optional<int> TurnPage(PageButton button, int page, int pageCount);

// ---- Fetching ----

enum ListColumn {
    kNumberColumn,  // 序号, shows 编号
    kSubjectColumn,
    kTypeColumn,
    kStemColumn,
    kAnswerColumn,
    kOptionAColumn,
    kOptionBColumn,
    kOptionCColumn,
    kOptionDColumn,
    kDifficultyColumn,
    kObjectColumn,
    kListColumnCount
};

struct ListedQuestion {
    qint64 id = 0;
    int number = 0;     // 编号
    QStringList cells;  // kListColumnCount texts; a null value is an empty cell
};

struct QuestionPage {
    qint64 total = 0;
    int pageCount = 0;
    int page = 1;  // the page shown (see PageToShow)
    std::vector<ListedQuestion> rows;
};

enum class SearchOutcome { Shown, EmptyBank, NoCondition, Failed };

struct SearchResult {
    SearchOutcome outcome = SearchOutcome::Failed;
    QuestionPage page;
};

// The whole search of the bank screen for the wanted page: an empty bank and a
// search without criteria are told apart before anything is listed.
SearchResult SearchQuestions(CADOConn& questions, const SearchInput& input, int page);

// One page of a query: the count first, then the rows of the page to show.
std::optional<QuestionPage> FetchQuestionPage(CADOConn& questions, const SearchQuery& query,
                                              int page);

bool BankIsEmpty(CADOConn& questions, bool* failed = nullptr);

// Where a bank question stands in a search of its type alone (the boxes a
// user would tick to find it): the input of that search and the page it is
// on. Nothing when there is no such question or it has none of the types.
struct QuestionPlace {
    SearchInput input;
    int page = 1;
};
std::optional<QuestionPlace> PlaceOfQuestion(CADOConn& questions, qint64 id);
