/*
 * Renders an item analysis as an A4 landscape PDF, painting in 96-dpi dots on a page with no
 * layout margins, so kMargin alone sets the margin on each side. The first page holds the exam's
 * figures in two rows of six boxes, a note on coverage, and two charts that share the rest of the
 * page. From the second page on, TablePainter draws one row per question and keeps a running y
 * position; when a body row would cross the bottom margin, it starts a new page and repeats the
 * header. The QPainter and the table both depend on the QPdfWriter, which is destroyed before the
 * file size is checked.
 */
#include "scores/item_analysis_pdf.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <vector>

#include "scores/analysis_charts.h"

namespace {

// Painted at 96 dots per inch: an A4 landscape page is 1123 × 794.
constexpr int kResolution = 96;
// The space on every edge, in dots: 36 at 96 dpi is 0.375 inch.
constexpr int kMargin = 36;
// The inset of a table cell's text on all four sides, counted both when measuring and when
// drawing.
constexpr int kCellPadding = 3;

// Starts from the application's font, so the PDF uses the same family as the interface; only the
// size and the weight change.
QFont PdfFont(double pointSize, bool bold = false) {
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// Resizing first makes the chart lay itself out at the target size. The chart is handed to a local
// scene, which deletes its items when the function returns. The scene rectangle starts at the
// origin and has the target's size, so render maps the whole chart onto the target.
void DrawChart(QPainter& painter, std::unique_ptr<QChart> chart, const QRectF& target) {
    QGraphicsScene scene;
    chart->resize(target.size());
    QChart* owned = chart.release();
    scene.addItem(owned);  // the scene owns it now
    scene.setSceneRect(QRectF(QPointF(0, 0), target.size()));
    scene.render(&painter, target, scene.sceneRect());
}

// width is in dots; align applies only to body cells, because header cells are always centred.
struct Column {
    QString title;
    int width;
    Qt::Alignment align;
};

// The table of questions over as many pages as it needs.
class TablePainter {
public:
    // Keeps references to the writer and the painter, so both must outlive the table.
    TablePainter(QPdfWriter& writer, QPainter& painter, std::vector<Column> columns)
        : m_writer(writer), m_painter(painter), m_columns(std::move(columns)) {}

    // Starts a page and repeats the header row at the top margin.
    void NewPage() {
        m_writer.newPage();
        m_y = kMargin;
        Row(Titles(), true);
    }
    // Begins the table at y on the current page. Header rows never trigger a page break.
    void Start(int y) {
        m_y = y;
        Row(Titles(), true);
    }
    // Each cell is measured with word wrap, using the column width less padding and a 10000-dot
    // height so the text is never clipped. The row height is the tallest cell plus padding on both
    // sides: cells 12 and 36 high give a row 42 high.
    void Row(const QStringList& cells, bool header = false, bool flagged = false) {
        m_painter.setFont(PdfFont(header ? 8.5 : 8, header));
        int height = 0;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const QRect box =
                m_painter.boundingRect(QRect(0, 0, m_columns[c].width - 2 * kCellPadding, 10000),
                                       static_cast<int>(Qt::TextWordWrap | m_columns[c].align),
                                       cells.value(static_cast<int>(c)));
            height = std::max(height, box.height());
        }
        height += 2 * kCellPadding;
        // writer.height() is the page height in dots: 794 on A4 landscape, which gives a bottom of
        // 758.
        const int bottom = m_writer.height() - kMargin;
        if (!header && m_y + height > bottom) {
            NewPage();
            // NewPage drew a header row and left the bold 8.5-point font set, so the body font is
            // set again.
            m_painter.setFont(PdfFont(8));
        }
        int x = kMargin;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const QRect cell(x, m_y, m_columns[c].width, height);
            if (header) {
                m_painter.fillRect(cell, QColor(226, 234, 245));
            } else if (flagged && c + 1 == m_columns.size()) {
                m_painter.fillRect(cell, QColor(253, 234, 231));
            }
            m_painter.setPen(QColor(150, 160, 175));
            m_painter.drawRect(cell);
            m_painter.setPen(flagged && c + 1 == m_columns.size() ? QColor(160, 40, 30)
                                                                  : QColor(20, 20, 20));
            m_painter.drawText(
                cell.adjusted(kCellPadding, kCellPadding, -kCellPadding, -kCellPadding),
                static_cast<int>(Qt::TextWordWrap | Qt::AlignVCenter |
                                 (header ? Qt::AlignHCenter : m_columns[c].align)),
                cells.value(static_cast<int>(c)));
            x += m_columns[c].width;
        }
        m_y += height;
    }

private:
    QStringList Titles() const {
        QStringList titles;
        for (const Column& column : m_columns) {
            titles << column.title;
        }
        return titles;
    }

    QPdfWriter& m_writer;
    QPainter& m_painter;
    std::vector<Column> m_columns;
    int m_y = kMargin;
};

// simplified() turns newlines and runs of spaces into single spaces, so a stem stays on one line.
// With most 60, a 75-character stem becomes its first 60 characters plus "…".
QString Shortened(const QString& text, int most) {
    QString flat = text.simplified();
    return flat.size() <= most ? flat : flat.left(most) + QStringLiteral("…");
}

}  // namespace

// Every failure goes through fail, which names only the file, not its folder, in the message for
// the user.
bool WriteItemAnalysisPdf(const QString& path, const ItemAnalysis& analysis, QString* error) {
    const auto fail = [&](const QString& reason) {
        if (error) {
            *error = QStringLiteral("%1无法写入：%2").arg(QFileInfo(path).fileName(), reason);
        }
        return false;
    };
    {
        // Opening the file for writing first catches a path that cannot be written and gives the
        // system's reason. It also empties any existing file. The probe closes at the end of the
        // block, before QPdfWriter opens the same path.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return fail(probe.errorString());
        }
    }
    const ExamSummary& e = analysis.exam;
    {
        QPdfWriter writer(path);
        writer.setTitle(QStringLiteral("试题分析 %1").arg(e.examName));
        writer.setCreator(QStringLiteral("Kelvo"));
        writer.setResolution(kResolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer)) {
            return fail(QStringLiteral("无法生成PDF"));
        }
        // The usable width: 1123 − 72 = 1051 dots on A4 landscape.
        const int width = writer.width() - 2 * kMargin;

        // Page 1: the exam's figures and the two charts.
        painter.setFont(PdfFont(16, true));
        painter.setPen(QColor(20, 40, 80));
        painter.drawText(QRect(kMargin, kMargin, width, 32), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("试题分析：%1").arg(e.examName));
        painter.setFont(PdfFont(9));
        painter.setPen(QColor(80, 80, 80));
        painter.drawText(
            QRect(kMargin, kMargin + 32, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("试卷：%1　　合格分数：%2　　导出时间：%3")
                .arg(e.paperName, e.passMarkText,
                     QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        // Twelve figures, laid out as two rows of six.
        const std::vector<std::pair<QString, QString>> figures = {
            {QStringLiteral("成绩份数"), QString::number(e.results)},
            {QStringLiteral("保留作答"), QString::number(e.covered)},
            {QStringLiteral("平均分"), FigureText(e.mean, 1)},
            {QStringLiteral("标准差"), FigureText(e.sd)},
            {QStringLiteral("中位数"), FigureText(e.median, 1)},
            {QStringLiteral("最高分"), FigureText(e.highest, 1)},
            {QStringLiteral("最低分"), FigureText(e.lowest, 1)},
            {QStringLiteral("合格率"), PercentText(e.passRate)},
            {QStringLiteral("信度（KR-20/α）"), FigureText(e.reliability)},
            {QStringLiteral("测量标准误"), FigureText(e.sem)},
            {QStringLiteral("每份试题数"), FigureText(e.questionsPerResult, 1)},
            {QStringLiteral("标记的试题"),
             QStringLiteral("%1 / %2").arg(analysis.FlaggedCount()).arg(analysis.items.size())},
        };
        const int perRow = 6;
        // With width 1051, each slot is 175 dots; the box is 6 dots narrower so neighbouring boxes
        // do not touch.
        const int cellWidth = width / perRow;
        int y = kMargin + 60;
        for (size_t i = 0; i < figures.size(); ++i) {
            const int column = static_cast<int>(i) % perRow;
            const int row = static_cast<int>(i) / perRow;
            // Rows are 44 dots apart and boxes 40 high. The label fills the top of the box and the
            // value sits below it, 18 dots down.
            const QRect cell(kMargin + column * cellWidth, y + row * 44, cellWidth - 6, 40);
            painter.fillRect(cell, QColor(240, 244, 250));
            painter.setPen(QColor(90, 90, 90));
            painter.setFont(PdfFont(8));
            painter.drawText(cell.adjusted(8, 2, -4, -20), Qt::AlignLeft | Qt::AlignVCenter,
                             figures[i].first);
            painter.setPen(QColor(20, 20, 20));
            painter.setFont(PdfFont(12, true));
            painter.drawText(cell.adjusted(8, 18, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             figures[i].second);
        }
        // Steps over exactly two rows of figure boxes. A thirteenth figure would start a third row
        // under the note.
        y += 2 * 44 + 4;
        painter.setFont(PdfFont(8));
        painter.setPen(QColor(90, 90, 90));
        QString note = QStringLiteral("试题统计基于%1份保留了作答的成绩").arg(e.covered);
        if (e.covered < e.results) {
            note += QStringLiteral("（另有%1份成绩记录于保留作答之前）").arg(e.results - e.covered);
        }
        if (!e.sameQuestions) {
            note += QStringLiteral("；各考生试题不同，信度按随机抽题估计");
        }
        painter.drawText(QRect(kMargin, y, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                         note + QStringLiteral("。"));
        y += 24;
        // The charts take the rest of the page down to the bottom margin. Each gets half the width
        // after a 16-dot gap: (1051 − 16) / 2 = 517.
        const int chartHeight = writer.height() - kMargin - y;
        const int chartWidth = (width - 16) / 2;
        DrawChart(painter, MakeScoreHistogram(analysis),
                  QRectF(kMargin, y, chartWidth, chartHeight));
        // Only the chart member of the scatter's result is moved out and drawn.
        DrawChart(painter, std::move(MakeFacilityScatter(analysis).chart),
                  QRectF(kMargin + chartWidth + 16, y, chartWidth, chartHeight));

        // Then the questions.
        std::vector<Column> columns = {
            {QStringLiteral("序号"), 34, Qt::AlignHCenter},
            {QStringLiteral("题型"), 48, Qt::AlignHCenter},
            {QStringLiteral("试题ID"), 48, Qt::AlignHCenter},
            {QStringLiteral("题干"), 230, Qt::AlignLeft},
            {QStringLiteral("答案"), 40, Qt::AlignHCenter},
            {QStringLiteral("作答"), 38, Qt::AlignHCenter},
            {QStringLiteral("答对率"), 46, Qt::AlignHCenter},
            {QStringLiteral("区分度"), 46, Qt::AlignHCenter},
            {QStringLiteral("点二列"), 46, Qt::AlignHCenter},
            {QStringLiteral("未答"), 46, Qt::AlignHCenter},
            {QStringLiteral("A"), 46, Qt::AlignHCenter},
            {QStringLiteral("B"), 46, Qt::AlignHCenter},
            {QStringLiteral("C"), 46, Qt::AlignHCenter},
            {QStringLiteral("D"), 46, Qt::AlignHCenter},
        };
        // The fixed columns add up to 806 dots. The flag column takes what is left: 1051 − 806 =
        // 245.
        int used = 0;
        for (const Column& column : columns) {
            used += column.width;
        }
        columns.push_back({QStringLiteral("标记"), width - used, Qt::AlignLeft});
        TablePainter table(writer, painter, columns);
        // The question table always starts on a page of its own, below a heading 24 dots high.
        writer.newPage();
        painter.setFont(PdfFont(12, true));
        painter.setPen(QColor(20, 40, 80));
        painter.drawText(QRect(kMargin, kMargin, width, 24), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("试题统计（%1题，其中%2题有标记）")
                             .arg(analysis.items.size())
                             .arg(analysis.FlaggedCount()));
        table.Start(kMargin + 28);
        int number = 0;
        for (const ItemStats& item : analysis.items) {
            // The order here must match the columns. A question missing from the bank shows a
            // placeholder instead of its stem.
            QStringList cells{QString::number(++number),
                              item.type,
                              QString::number(item.bankId),
                              item.bank.found ? Shortened(item.bank.stem, 60)
                                              : QStringLiteral("（题库中已无此题）"),
                              item.standard,
                              QString::number(item.takers),
                              FigureText(item.facility),
                              FigureText(item.discrimination),
                              FigureText(item.pointBiserial),
                              PercentText(item.OmittedShare())};
            // Letters beyond the question's option count stay empty: a true/false question leaves
            // C and D blank.
            for (int l = 0; l < 4; ++l) {
                cells << (l < item.OptionCount() ? PercentText(item.OptionShare(l)) : QString());
            }
            cells << item.FlagText();
            table.Row(cells, false, item.Flagged());
        }
        // end() finishes the painting; a false result is reported as a failure to produce the PDF.
        if (!painter.end()) {
            return fail(QStringLiteral("无法生成PDF"));
        }
    }
    // A file that exists but is empty after the writer is gone is still treated as a failure.
    if (QFileInfo(path).size() == 0) {
        return fail(QStringLiteral("写入的文件为空"));
    }
    return true;
}
