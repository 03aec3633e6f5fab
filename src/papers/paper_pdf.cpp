/*
 * Lays a printed paper out as a paged Qt text document and writes it to a PDF file. LayOutPaper
 * sizes the document's pages to the device, leaving room for a footer on a PDF writer. Through one
 * cursor a PaperBuilder then appends the head, the question sections and the answer key, in that
 * order. PaintPaperPage draws one page slice of that document plus its page-number footer.
 * WritePaperPdf runs that over every page into a QSaveFile, committed only after painting has
 * ended.
 */
#include "papers/paper_pdf.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace {

// The same page as the document template: A4, narrow side margins so that two
// options of 42 bytes fit on one line.
const QMarginsF kPageMarginsMm(16, 22, 16, 15);
// At 600 dpi one device unit is 1/600 inch; page sizes in LayOutPaper are taken in these units.
constexpr int kResolution = 600;
constexpr double kBodyPoints = 10.5;
// Families are tried in list order, so the first installed one in each list is used.
const QStringList kBodyFamilies = {QStringLiteral("AR PL UMing CN"), QStringLiteral("SimSun"),
                                   QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")};
const QStringList kTitleFamilies = {QStringLiteral("SimHei"), QStringLiteral("黑体"),
                                    QStringLiteral("WenQuanYi Micro Hei"),
                                    QStringLiteral("AR PL UMing CN")};

QFont Font(const QStringList& families, double points, bool bold) {
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

class PaperBuilder {
public:
    // m_half turns half a character's device advance into layout units: an advance of 88 units at
    // 600 dpi gives 88 / 2 × 96 / 600 = 7.04.
    PaperBuilder(QTextDocument* document, QPaintDevice* device) : m_cursor(document) {
        // Half the width of a Chinese character, the unit of the byte widths,
        // in the layout's length unit.
        m_half = QFontMetricsF(Font(kBodyFamilies, kBodyPoints, false), device)
                     .horizontalAdvance(QChar(0x4E2D)) /
                 2 * kLengthDpi / device->logicalDpiY();
    }

    // Margins, indents, tabs and borders of a text document are pixels at
    // 96 dpi, which the layout scales to the device.
    static constexpr double kLengthDpi = 96.0;
    // Example: 10.5 points become 10.5 × 96 / 72 = 14 layout units.
    static double Points(double points) { return points * kLengthDpi / 72.0; }

    // A new block (the first one reuses the document's empty block).
    void Block(const QString& text, const QTextBlockFormat& format, const QTextCharFormat& chars) {
        // The first call formats the document's existing empty block instead of inserting one, so
        // the document does not open with a blank line.
        if (m_started) {
            m_cursor.insertBlock(format, chars);
        } else {
            m_cursor.setBlockFormat(format);
            m_cursor.setBlockCharFormat(chars);
            m_started = true;
        }
        m_cursor.insertText(text, chars);
    }

    QTextBlockFormat Paragraph(Qt::Alignment alignment, double before, double after) const {
        QTextBlockFormat format;
        format.setAlignment(alignment);
        format.setTopMargin(Points(before));
        format.setBottomMargin(Points(after));
        // Spacing comes from the margins: the layout's pagination misplaces
        // lines of a proportional line height at the foot of a page.
        return format;
    }

    static QTextCharFormat Chars(const QStringList& families, double points, bool bold) {
        QTextCharFormat format;
        format.setFont(Font(families, points, bold));
        return format;
    }

    void Head(const PrintedPaper& paper) {
        Block(paper.title, Paragraph(Qt::AlignHCenter, 0, 8), Chars(kTitleFamilies, 20, true));
        // The examinee line loses its line breaks so that it stays a single right-aligned
        // paragraph.
        Block(QString(paper.examineeLine).remove(QLatin1Char('\n')),
              Paragraph(Qt::AlignRight, 0, 4), Chars(kBodyFamilies, kBodyPoints, false));
        Block(paper.note, Paragraph(Qt::AlignHCenter, 0, 6),
              Chars(kBodyFamilies, kBodyPoints, true));
        // An empty 4-point block carrying a full-width trailing rule draws the line under the head
        // while taking little height itself.
        QTextBlockFormat rule = Paragraph(Qt::AlignLeft, 0, 8);
        rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                         QTextLength(QTextLength::PercentageLength, 100));
        Block(QString(), rule, Chars(kBodyFamilies, 4, false));
    }

    void Sections(const PrintedPaper& paper) {
        const QTextCharFormat plain = Chars(kBodyFamilies, kBodyPoints, false);
        bool any = false;
        for (size_t s = 0; s < paper.sections.size(); ++s) {
            const PrintedSection& section = paper.sections[s];
            // Skipped sections still count in s, so OrdinalOf is asked with each section's index
            // in paper.sections.
            if (section.IsEmpty()) {
                continue;
            }
            any = true;
            Block(paper.OrdinalOf(s) + section.header, Paragraph(Qt::AlignLeft, 10, 4),
                  Chars(kBodyFamilies, kBodyPoints, true));
            for (const PrintedQuestion& question : section.questions) {
                Block(question.QuestionLine(), Paragraph(Qt::AlignLeft, 6, 0), plain);
                for (const OptionRow& row : question.options) {
                    // The second option starts at one column for every
                    // question, as the blanks of the document make it.
                    // question, as the blanks of the document make it; tabs
                    // scale with the device where a left margin may not.
                    QTextBlockFormat format = Paragraph(Qt::AlignLeft, 2, 0);
                    // Tab stops: the first at the option indent, the second a further kOptionWidth
                    // + 4 half-widths on; with m_half 7, an indent text of 4 characters and
                    // kOptionWidth 42 they fall at 28 and 28 + 7 × 46 = 350.
                    const double indent = m_half * kOptionIndent.size();
                    format.setTabPositions({QTextOption::Tab(indent, QTextOption::LeftTab),
                                            QTextOption::Tab(indent + m_half * (kOptionWidth + 4),
                                                             QTextOption::LeftTab)});
                    // Each option line starts with a tab; the right option follows a second tab
                    // only when there is one.
                    const QString left = QLatin1Char('\t') + row.left;
                    Block(row.right.isEmpty() ? left : left + QLatin1Char('\t') + row.right, format,
                          plain);
                }
            }
        }
        // When every section is empty, paper.QuestionText() is printed as one block instead.
        if (!any) {
            Block(paper.QuestionText(), Paragraph(Qt::AlignLeft, 10, 0), plain);
        }
    }

    void AnswerKey(const PrintedPaper& paper) {
        const std::vector<AnswerKeySection> key = BuildAnswerKey(paper);
        // With no key sections there is no answer key page at all.
        if (key.empty()) {
            return;
        }
        QTextBlockFormat title = Paragraph(Qt::AlignHCenter, 0, 10);
        title.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        Block(kAnswerKeyTitle, title, Chars(kTitleFamilies, 16, true));
        const QTextCharFormat bold = Chars(kBodyFamilies, kBodyPoints, true);
        for (const AnswerKeySection& section : key) {
            Block(section.heading, Paragraph(Qt::AlignLeft, 8, 4), bold);
            QTextTableFormat grid;
            grid.setBorder(Points(0.75));
            grid.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            grid.setBorderBrush(Qt::black);
            grid.setBorderCollapse(true);
            grid.setCellPadding(Points(2));
            grid.setCellSpacing(0);
            grid.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            // One column more than kAnswerKeyColumns holds the 题号/答案 labels, and widths are split
            // evenly: 10 key columns give 11 columns of about 9.09% each.
            const int columns = kAnswerKeyColumns + 1;
            QVector<QTextLength> widths(
                columns, QTextLength(QTextLength::PercentageLength, 100.0 / columns));
            grid.setColumnWidthConstraints(widths);
            // Each key row becomes two table rows: even rows hold the numbers on a shaded
            // background, odd rows the answers, and r / 2 maps back to the key row.
            const int rows = static_cast<int>(section.rows.size()) * 2;
            QTextTable* table = m_cursor.insertTable(rows, columns, grid);
            for (int r = 0; r < rows; ++r) {
                const auto& [numbers, answers] = section.rows[static_cast<size_t>(r / 2)];
                const bool header = r % 2 == 0;
                const QStringList& cells = header ? numbers : answers;
                for (int c = 0; c < columns; ++c) {
                    QTextTableCell cell = table->cellAt(r, c);
                    // With collapsed borders each cell draws its own grid lines.
                    QTextTableCellFormat cellFormat;
                    cellFormat.setBorder(Points(0.75));
                    cellFormat.setBorderBrush(Qt::black);
                    cellFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                    if (header) {
                        cellFormat.setBackground(QColor(0xED, 0xED, 0xED));
                    }
                    cell.setFormat(cellFormat);
                    QTextCursor at = cell.firstCursorPosition();
                    QTextBlockFormat centred;
                    centred.setAlignment(Qt::AlignHCenter);
                    at.setBlockFormat(centred);
                    const QString text =
                        c == 0 ? (header ? QStringLiteral("题号") : QStringLiteral("答案"))
                               : cells.value(c - 1);
                    at.insertText(text, bold);
                }
            }
            // The main cursor is moved to the document's end so the next heading goes below the
            // table, not into it.
            m_cursor.movePosition(QTextCursor::End);
        }
    }

private:
    QTextCursor m_cursor;
    double m_half = 0;
    bool m_started = false;
};

void SetUpWriter(QPdfWriter* writer, const QString& title) {
    // Size, margins and resolution are set here before LayOutPaper reads the writer's paint
    // rectangle.
    writer->setPageSize(QPageSize(QPageSize::A4));
    writer->setPageMargins(kPageMarginsMm, QPageLayout::Millimeter);
    writer->setResolution(kResolution);
    writer->setTitle(title);
    writer->setCreator(QStringLiteral("Kelvo"));
}

// Room under the text for the page number.
double FooterHeight(QPaintDevice* device) {
    // 24 points in device units: 200 at 600 dpi.
    return 24.0 * device->logicalDpiY() / 72.0;
}

}  // namespace

std::unique_ptr<QTextDocument> LayOutPaper(const PrintedPaper& paper, QPaintDevice* device) {
    auto document = std::make_unique<QTextDocument>();
    document->documentLayout()->setPaintDevice(device);
    // With a zero document margin the page margins come from the writer alone.
    document->setDocumentMargin(0);
    document->setDefaultFont(Font(kBodyFamilies, kBodyPoints, false));
    if (auto* writer = dynamic_cast<QPdfWriter*>(device)) {
        const QRect page = writer->pageLayout().paintRectPixels(writer->resolution());
        // On a PDF writer the page height is the paint rectangle less the footer, so text never
        // reaches the page number; other devices use their full size.
        document->setPageSize(QSizeF(page.width(), page.height() - FooterHeight(device)));
    } else {
        document->setPageSize(QSizeF(device->width(), device->height()));
    }
    PaperBuilder builder(document.get(), device);
    builder.Head(paper);
    builder.Sections(paper);
    builder.AnswerKey(paper);
    return document;
}

void PaintPaperPage(QPainter& painter, QTextDocument& document, int page, double footerHeight) {
    const QSizeF size = document.pageSize();
    const int pages = document.pageCount();
    painter.save();
    // The document's pages are stacked vertically: page p is the slice starting at p × height,
    // shifted up to the top of the device page.
    const QRectF visible(0, page * size.height(), size.width(), size.height());
    painter.translate(0, -visible.top());
    painter.setClipRect(visible);
    QAbstractTextDocumentLayout::PaintContext context;
    // The layout draws every line that reaches into the clip; the next page's
    // first line starts right at this page's foot, so the clip it is given
    // ends a hair above, and that line stays on its own page instead of
    // leaving a cut copy here.
    context.clip = visible.adjusted(0, 0, 0, -1);
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
    // The footer is drawn after restore, in untranslated coordinates just below the text area,
    // e.g. "第 1 页  共 3 页".
    painter.setFont(Font(kBodyFamilies, 9, false));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, size.height(), size.width(), footerHeight), Qt::AlignCenter,
                     QStringLiteral("第 %1 页  共 %2 页").arg(page + 1).arg(pages));
}

bool WritePaperPdf(const PrintedPaper& paper, const QString& path, QString* error) {
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed run
    // leaves any earlier file at path as it was.
    QSaveFile file(path);
    // The paper carries its answer key: its owner's alone.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        *error = QStringLiteral("PDF试卷无法保存（%1）：\n%2")
                     .arg(file.errorString(), QDir::toNativeSeparators(path));
        return false;
    }
    {
        // Writer and painter live in this block so that painting is finished before the file is
        // committed.
        QPdfWriter writer(&file);
        SetUpWriter(&writer, paper.title);
        const std::unique_ptr<QTextDocument> document = LayOutPaper(paper, &writer);
        const int pages = document->pageCount();
        QPainter painter;
        if (!painter.begin(&writer)) {
            *error = QStringLiteral("PDF试卷无法生成：\n%1").arg(QDir::toNativeSeparators(path));
            // cancelWriting drops the temporary file so that the later commit cannot happen.
            file.cancelWriting();
            return false;
        }
        for (int p = 0; p < pages; ++p) {
            // The writer is already on the first page, so a new page is started only before each
            // later one.
            if (p > 0) {
                writer.newPage();
            }
            PaintPaperPage(painter, *document, p, FooterHeight(&writer));
        }
        painter.end();
    }
    if (!file.commit()) {
        *error = QStringLiteral("PDF试卷无法保存（%1）：\n%2")
                     .arg(file.errorString(), QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}
