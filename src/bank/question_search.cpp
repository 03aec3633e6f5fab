/*
 * Turns the bank screen's search inputs into SQL conditions with bound values, and lists one page
 * of matches by counting them first and then selecting a window of row identities.
 * BuildSearchQuery yields two forms of one condition: the plain one serves the count and
 * PlaceOfQuestion, the scan form serves PageSql. SearchQuestions checks for an empty bank and a
 * missing criterion before fetching. The paging helpers clamp and step page numbers for the label
 * and the buttons.
 */
#include "bank/question_search.h"

#include <algorithm>

#include "data/adoconn.h"
#include "records/vocabulary.h"

namespace {

QString Quoted(const QString& word) {
    return QLatin1Char('\'') + word + QLatin1Char('\'');
}

// The type condition of the checked boxes, in the program's fixed wording: a
// list for several types and for 单选题 alone, an equality for one other type.
// `column` names the type column as the condition is to use it.
QString TypeCondition(const SearchInput& input, const QString& column) {
    QStringList types;
    if (input.single) {
        types << Quoted(kSingleChoice);
    }
    if (input.judge) {
        types << Quoted(kTrueFalse);
    }
    if (input.multi) {
        types << Quoted(kMultipleChoice);
    }
    if (types.isEmpty()) {
        return {};
    }
    if (types.size() == 1 && !input.single) {
        return column + QLatin1Char('=') + types.front();
    }
    return column + QStringLiteral(" in(") + types.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The columns in list order, after 序号.
const char* const kCellColumns[] = {"科目", "题型", "题干", "答案", "A",
                                    "B",    "C",    "D",    "难度", "对象"};

}  // namespace

QString SearchQuery::SelectSql() const {
    return QStringLiteral("select * from question where ") + condition;
}

QString SearchQuery::CountSql() const {
    return QStringLiteral("select count(*) as 行数 from question where ") + condition;
}

// The inner select picks the page's identities, walking them ascending or, when fromEnd,
// descending; the outer select puts them back in ascending order, so a page taken from the end
// still lists in identity order.
QString SearchQuery::PageSql(bool fromEnd) const {
    return QStringLiteral("select * from question where ID in (select ID from question where ") +
           scanCondition +
           (fromEnd ? QStringLiteral(" order by ID desc") : QStringLiteral(" order by ID")) +
           QStringLiteral(" limit ? offset ?) order by ID");
}

// Each backslash, percent and underscore gets a backslash in front, to suit the "escape '\'"
// clause of the keyword condition: 50%_off becomes %50\%\_off%.
QString ContainsPattern(const QString& keyword) {
    QString escaped;
    escaped.reserve(keyword.size() + 2);
    for (const QChar c : keyword) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) {
            escaped += QLatin1Char('\\');
        }
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

std::optional<SearchQuery> BuildSearchQuery(const SearchInput& input) {
    SearchQuery query;
    QStringList parts;
    QStringList scanParts;
    // Values join params in the order their placeholders join the condition, keyword before
    // subject; the type part binds nothing, so both condition forms take the same list.
    if (!input.keyword.isEmpty()) {
        parts << QStringLiteral("题干 like ? escape '\\'");
        scanParts << parts.back();
        query.params << ContainsPattern(input.keyword);
    }
    if (!input.subject.isEmpty()) {
        parts << QStringLiteral("科目=?");
        scanParts << QStringLiteral("科目||''=?");
        query.params << input.subject;
    }
    const QString types = TypeCondition(input, QStringLiteral("题型"));
    if (!types.isEmpty()) {
        parts << types;
        scanParts << TypeCondition(input, QStringLiteral("题型||''"));
    }
    // No keyword, no subject and no box ticked leaves nothing to search by.
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    query.condition = parts.join(QStringLiteral(" and "));
    query.scanCondition = scanParts.join(QStringLiteral(" and "));
    return query;
}

// Rounds up: 101 rows give (101 + 49) / 50 = 3 pages; 0 rows give 0.
int PageCountOf(qint64 rows) {
    return static_cast<int>((rows + kPageSize - 1) / kPageSize);
}

// Asking for page 7 of 5 shows 5; with 0 pages, or a page below 1, page 1 is shown.
int PageToShow(int page, int pageCount) {
    return std::max(1, std::min(page, pageCount));
}

QString PageLabel(int page, int pageCount) {
    return QStringLiteral("第 %1 页  ").arg(page) + QStringLiteral("共 %1 页").arg(pageCount);
}

// First and Previous on page 1 and Last on the last page give nothing; Next always gives a page.
std::optional<int> TurnPage(PageButton button, int page, int pageCount) {
    switch (button) {
        case PageButton::First:
            return page == 1 ? std::nullopt : std::optional<int>(1);
        case PageButton::Previous:
            return page < 2 ? std::nullopt : std::optional<int>(page - 1);
        case PageButton::Next:
            return page + 1 > pageCount ? page : page + 1;
        case PageButton::Last:
            return page == pageCount ? std::nullopt : std::optional<int>(pageCount);
    }
    return std::nullopt;
}

// A failed query gives a recordset with no rows, so true is returned then as well; only *failed
// tells the two apart, and SearchQuestions depends on that.
bool BankIsEmpty(CADOConn& questions, bool* failed) {
    const CRecordset rs = questions.Query(QStringLiteral("select ID from question limit 1"));
    if (failed) {
        *failed = !rs.IsOpen();
    }
    return rs.GetRecordCount() == 0;
}

std::optional<QuestionPage> FetchQuestionPage(CADOConn& questions, const SearchQuery& query,
                                              int page) {
    const CRecordset count = questions.Query(query.CountSql(), query.params);
    if (!count.IsOpen() || count.GetRecordCount() != 1) {
        return std::nullopt;
    }
    QuestionPage result;
    result.total = count.GetInt(QStringLiteral("行数"));
    result.pageCount = PageCountOf(result.total);
    result.page = PageToShow(page, result.pageCount);
    if (result.total == 0) {
        return result;
    }

    // The page is found from the nearer end of the result, so no page costs
    // more than walking half of the matching row identities.
    const qint64 offset = static_cast<qint64>(result.page - 1) * kPageSize;
    // fromEnd is how many matches lie after the page; negative for a short last page. With 120
    // matches, page 3 (offset 100, fromEnd -30) takes 20 rows from the end with offset 0; page 2
    // (offset 50, fromEnd 20) skips 20 from the end and takes 50; page 1 reads forward from offset
    // 0.
    const qint64 fromEnd = result.total - offset - kPageSize;
    QVariantList params = query.params;
    if (fromEnd < offset) {
        params << kPageSize + std::min<qint64>(fromEnd, 0) << std::max<qint64>(fromEnd, 0);
    } else {
        params << kPageSize << offset;
    }
    CRecordset rs = questions.Query(query.PageSql(fromEnd < offset), params);
    if (!rs.IsOpen()) {
        return std::nullopt;
    }
    result.rows.reserve(static_cast<size_t>(rs.GetRecordCount()));
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        ListedQuestion row;
        row.id = rs.GetInt(QStringLiteral("ID"));
        row.number = static_cast<int>(rs.GetInt(QStringLiteral("编号")));
        row.cells.reserve(kListColumnCount);
        // A null 编号 shows as an empty cell, while number stays 0 because GetInt reads a null as 0.
        row.cells << (rs.IsNull(QStringLiteral("编号")) ? QString() : QString::number(row.number));
        // One cell per list column after 序号, in ListColumn order.
        for (const char* column : kCellColumns) {
            row.cells << rs.GetString(QString::fromUtf8(column));
        }
        result.rows.push_back(std::move(row));
    }
    return result;
}

SearchResult SearchQuestions(CADOConn& questions, const SearchInput& input, int page) {
    SearchResult result;
    bool failed = false;
    if (BankIsEmpty(questions, &failed)) {
        result.outcome = failed ? SearchOutcome::Failed : SearchOutcome::EmptyBank;
        return result;
    }
    const std::optional<SearchQuery> query = BuildSearchQuery(input);
    if (!query) {
        result.outcome = SearchOutcome::NoCondition;
        return result;
    }
    std::optional<QuestionPage> fetched = FetchQuestionPage(questions, *query, page);
    // A failed fetch keeps the default outcome Failed.
    if (!fetched) {
        return result;
    }
    result.outcome = SearchOutcome::Shown;
    result.page = std::move(*fetched);
    return result;
}

std::optional<QuestionPlace> PlaceOfQuestion(CADOConn& questions, qint64 id) {
    const CRecordset row =
        questions.Query(QStringLiteral("select 题型 from question where ID=?"), {id});
    // A failed query and an unknown id both give no single row here.
    if (row.GetRecordCount() != 1) {
        return std::nullopt;
    }
    QuestionPlace place;
    const QString type = row.GetString(QStringLiteral("题型"));
    place.input.single = type == kSingleChoice;
    place.input.judge = type == kTrueFalse;
    place.input.multi = type == kMultipleChoice;
    // A type other than the three ticks no box, so there is no criterion and no place.
    const std::optional<SearchQuery> query = BuildSearchQuery(place.input);
    if (!query) {
        return std::nullopt;
    }
    QVariantList params = query->params;
    params << id;
    // Counts the matches with a smaller identity; no keyword or subject is set, so the id is the
    // only bound value.
    const CRecordset before =
        questions.Query(QStringLiteral("select count(*) as n from question where (") +
                            query->condition + QStringLiteral(") and ID<?"),
                        params);
    if (before.GetRecordCount() != 1) {
        return std::nullopt;
    }
    // Pages follow identity order: 120 earlier matches put the question on page 120 / 50 + 1 = 3.
    place.page = static_cast<int>(before.GetInt(QStringLiteral("n")) / kPageSize) + 1;
    return place;
}
