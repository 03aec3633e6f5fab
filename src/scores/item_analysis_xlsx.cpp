/*
 * Writes the item analysis to a workbook with three sheets, in this order: the questions, the exam
 * summary and the score distribution. The cell formats are made once on the workbook, and each
 * Sheet holds them by reference, so the Formats must outlive every Sheet. A figure that is not
 * defined becomes a blank cell that keeps its format and border. The file is written only by
 * workbook_close, whose error becomes the message for the user.
 */
#include "scores/item_analysis_xlsx.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <memory>

#include "scores/xlsx_workbook.h"

namespace {

// Formats added with workbook_add_format belong to the workbook and are freed with it.
struct Formats {
    lxw_format* header = nullptr;
    lxw_format* text = nullptr;
    lxw_format* wrapped = nullptr;
    lxw_format* whole = nullptr;    // counts
    lxw_format* points = nullptr;   // scores, one decimal
    lxw_format* figure = nullptr;   // facility, discrimination, correlations
    lxw_format* percent = nullptr;  // shares
};

class Sheet {
public:
    // The sheet name is passed as UTF-8. In libxlsxwriter, paper 9 is A4. fit_to_pages(1, 0) means
    // one page wide and as many pages tall as needed, and row 0 repeats at the top of each printed
    // page.
    Sheet(lxw_workbook* workbook, const QString& name, const Formats& formats)
        : m_sheet(workbook_add_worksheet(workbook, name.toUtf8().constData())), m_formats(formats) {
        // Printed across one page's width, on landscape A4, the header on
        // every page.
        worksheet_set_landscape(m_sheet);
        worksheet_set_paper(m_sheet, 9);
        worksheet_fit_to_pages(m_sheet, 1, 0);
        worksheet_repeat_rows(m_sheet, 0, 0);
    }

    // widths needs an entry for every title, because at() throws on a missing one. Freezing below
    // row 0 keeps the header in view while scrolling.
    void Header(const QStringList& titles, const std::vector<double>& widths) {
        for (int c = 0; c < titles.size(); ++c) {
            worksheet_set_column(m_sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 widths.at(static_cast<size_t>(c)), nullptr);
            Text(0, c, titles.at(c), m_formats.header);
        }
        worksheet_freeze_panes(m_sheet, 1, 0);
    }
    // A null format falls back to the bordered text format.
    void Text(int row, int column, const QString& text, lxw_format* format = nullptr) {
        worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                               text.toUtf8().constData(), format ? format : m_formats.text);
    }
    // A number, or an empty cell when it is not defined.
    void Number(int row, int column, double value, lxw_format* format) {
        // The blank cell still carries the format, so its border and number pattern stay the same
        // as in the rest of the column.
        if (std::isnan(value)) {
            worksheet_write_blank(m_sheet, static_cast<lxw_row_t>(row),
                                  static_cast<lxw_col_t>(column), format);
        } else {
            worksheet_write_number(m_sheet, static_cast<lxw_row_t>(row),
                                   static_cast<lxw_col_t>(column), value, format);
        }
    }

private:
    lxw_worksheet* m_sheet;
    const Formats& m_formats;
};

// Twenty columns, in the same order as the titles.
void WriteItems(Sheet& sheet, const ItemAnalysis& analysis, const Formats& f) {
    sheet.Header(
        {QStringLiteral("序号"),     QStringLiteral("题型"),         QStringLiteral("试题ID"),
         QStringLiteral("题库序号"), QStringLiteral("题干"),         QStringLiteral("标准答案"),
         QStringLiteral("分值"),     QStringLiteral("作答人数"),     QStringLiteral("答对人数"),
         QStringLiteral("答对率"),   QStringLiteral("高分组答对率"), QStringLiteral("低分组答对率"),
         QStringLiteral("区分度"),   QStringLiteral("点二列相关"),   QStringLiteral("未作答"),
         QStringLiteral("选A"),      QStringLiteral("选B"),          QStringLiteral("选C"),
         QStringLiteral("选D"),      QStringLiteral("标记")},
        {6, 8, 8, 9, 48, 9, 6, 9, 9, 8, 12, 12, 8, 10, 8, 7, 7, 7, 7, 48});
    int row = 1;
    for (const ItemStats& item : analysis.items) {
        // The row index doubles as the serial number, since data starts at row 1.
        sheet.Number(row, 0, row, f.whole);
        sheet.Text(row, 1, item.type);
        sheet.Number(row, 2, static_cast<double>(item.bankId), f.whole);
        if (item.bank.found) {
            sheet.Number(row, 3, item.bank.number, f.whole);
            sheet.Text(row, 4, item.bank.stem, f.wrapped);
        } else {
            // Without a bank row, the bank number is left blank and the stem column holds a
            // placeholder.
            sheet.Number(row, 3, kNotDefined, f.whole);
            sheet.Text(row, 4, QStringLiteral("（题库中已无此题）"), f.wrapped);
        }
        sheet.Text(row, 5, item.standard);
        sheet.Number(row, 6, item.points, f.points);
        sheet.Number(row, 7, item.takers, f.whole);
        sheet.Number(row, 8, item.correct, f.whole);
        sheet.Number(row, 9, item.facility, f.figure);
        sheet.Number(row, 10, item.upperFacility, f.figure);
        sheet.Number(row, 11, item.lowerFacility, f.figure);
        sheet.Number(row, 12, item.discrimination, f.figure);
        sheet.Number(row, 13, item.pointBiserial, f.figure);
        sheet.Number(row, 14, item.OmittedShare(), f.percent);
        for (int l = 0; l < 4; ++l) {
            // Letters beyond the option count stay blank, so a true/false question leaves C and D
            // empty.
            sheet.Number(row, 15 + l, l < item.OptionCount() ? item.OptionShare(l) : kNotDefined,
                         f.percent);
        }
        sheet.Text(row, 19, item.FlagText(), f.wrapped);
        ++row;
    }
}

// Each helper writes a name and a value and then advances row, so the order of the calls is the
// order of the rows.
void WriteSummary(Sheet& sheet, const ItemAnalysis& analysis, const Formats& f) {
    const ExamSummary& e = analysis.exam;
    sheet.Header({QStringLiteral("项目"), QStringLiteral("数值")}, {26, 30});
    int row = 1;
    const auto text = [&](const QString& name, const QString& value) {
        sheet.Text(row, 0, name);
        sheet.Text(row++, 1, value);
    };
    const auto number = [&](const QString& name, double value, lxw_format* format) {
        sheet.Text(row, 0, name);
        sheet.Number(row++, 1, value, format);
    };
    text(QStringLiteral("考试名称"), e.examName);
    text(QStringLiteral("试卷名称"), e.paperName);
    number(QStringLiteral("合格分数"), e.passMark, f.points);
    number(QStringLiteral("成绩份数"), e.results, f.whole);
    number(QStringLiteral("保留作答的成绩份数"), e.covered, f.whole);
    number(QStringLiteral("平均分"), e.mean, f.points);
    number(QStringLiteral("标准差"), e.sd, f.figure);
    number(QStringLiteral("中位数"), e.median, f.points);
    number(QStringLiteral("最高分"), e.highest, f.points);
    number(QStringLiteral("最低分"), e.lowest, f.points);
    number(QStringLiteral("合格人数"), e.passed, f.whole);
    number(QStringLiteral("合格率"), e.passRate, f.percent);
    number(QStringLiteral("信度（KR-20/α）"), e.reliability, f.figure);
    number(QStringLiteral("测量标准误"), e.sem, f.figure);
    number(QStringLiteral("每份试题数"), e.questionsPerResult, f.points);
    // Left empty when no result is covered, because sameQuestions keeps its default of true even
    // then.
    text(QStringLiteral("各考生试题相同"),
         e.covered == 0 ? QString()
                        : (e.sameQuestions ? QStringLiteral("是") : QStringLiteral("否")));
    number(QStringLiteral("标记的试题数"), analysis.FlaggedCount(), f.whole);
}

// One row per bin of ScoreHistogram, with its label, its edges and its count.
void WriteDistribution(Sheet& sheet, const ItemAnalysis& analysis, const Formats& f) {
    sheet.Header({QStringLiteral("分数段"), QStringLiteral("起（含）"), QStringLiteral("止"),
                  QStringLiteral("人数")},
                 {12, 10, 10, 8});
    int row = 1;
    const std::vector<HistogramBin> bins = ScoreHistogram(analysis.exam);
    for (const HistogramBin& bin : bins) {
        sheet.Text(row, 0, bin.Label());
        sheet.Number(row, 1, bin.from, f.points);
        sheet.Number(row, 2, bin.to, f.points);
        sheet.Number(row, 3, bin.count, f.whole);
        ++row;
    }
}

}  // namespace

bool ExportItemAnalysisXlsx(const QString& path, const ItemAnalysis& analysis, QString* error) {
    const QString name = QFileInfo(path).fileName();
    const auto fail = [&](const QString& reason) {
        if (error) {
            *error = QStringLiteral("%1无法写入：%2").arg(name, reason);
        }
        return false;
    };
    QString reason;
    OwnedWorkbook owned = NewWorkbook(path, &reason);
    if (!owned) {
        return fail(reason);
    }
    lxw_workbook* workbook = owned.get();
    Formats f;
    // Every format gets a thin border and vertical centring. A number pattern is set only when one
    // is given.
    const auto format = [workbook](const char* numbers) {
        lxw_format* made = workbook_add_format(workbook);
        format_set_border(made, LXW_BORDER_THIN);
        format_set_align(made, LXW_ALIGN_VERTICAL_CENTER);
        if (numbers) {
            format_set_num_format(made, numbers);
        }
        return made;
    };
    // The header format alone is bold and horizontally centred.
    f.header = format(nullptr);
    format_set_bold(f.header);
    format_set_align(f.header, LXW_ALIGN_CENTER);
    f.text = format(nullptr);
    f.wrapped = format(nullptr);
    format_set_text_wrap(f.wrapped);
    f.whole = format("0");
    f.points = format("0.0");
    f.figure = format("0.00");
    f.percent = format("0.0%");

    Sheet items(workbook, kItemsSheetName, f);
    WriteItems(items, analysis, f);
    Sheet summary(workbook, kSummarySheetName, f);
    WriteSummary(summary, analysis, f);
    Sheet distribution(workbook, kDistributionSheetName, f);
    WriteDistribution(distribution, analysis, f);

    // workbook_close writes the file and frees the workbook, so the workbook is released from
    // owned first.
    const lxw_error closed = workbook_close(owned.release());
    if (closed != LXW_NO_ERROR) {
        return fail(QString::fromUtf8(lxw_strerror(closed)));
    }
    return true;
}
