/*
 * Draws the score sheet page and saves it as BMP, PNG or PDF. The ";"-terminated lists of a
 * ScoreSheetData are split into entries by SheetEntries. Long names, departments and jobs are
 * broken into two lines on GBK byte counts. PaintScoreSheet places the header texts, table borders
 * and cells at fixed design pixels on a 656 by 928 page. SheetImage renders that page into an
 * image at a device pixel ratio, and SaveSheet picks the format from the target's ending and
 * writes through a QSaveFile that is committed only when drawing and writing succeeded.
 */
#include "scores/score_sheet.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "data/gbk.h"

namespace {

// One table column: its x position and width in design pixels, and its header as UTF-8 bytes (read
// with fromUtf8).
struct SheetColumn {
    int left;
    int width;
    const char* header;
};

// The columns touch: each left is the previous left plus its width, e.g. 40 + 40 = 80 and 80 + 114
// = 194, and the last ends at 522 + 90 = 612.
constexpr SheetColumn kColumns[] = {
    {40, 40, "序号"},  {80, 114, "姓 名"}, {194, 114, "部 门"},   {308, 114, "职 务"},
    {422, 60, "得分"}, {482, 40, "合格"},  {522, 90, "考试时间"},
};
// Indexes into kColumns in the same order; the loops run from kIndexCell to kDateCell, so a new
// column must keep this order.
enum { kIndexCell, kNameCell, kDepartmentCell, kJobCell, kScoreCell, kPassCell, kDateCell };

// Vertical offsets inside a 34-pixel cell: a single line starts 10 pixels down, a two-line cell
// uses 2 and 18.
constexpr int kOneLineTop = 10;
constexpr int kFirstLineTop = 2;
constexpr int kSecondLineTop = 18;
constexpr int kSplitIndent = 5;
// Text of 15 GBK bytes or more is split, and each of its two lines holds at most 14 bytes.
constexpr int kMaxLineBytes = 14;
constexpr int kSplitFromBytes = 15;

QRect CellRect(int column, int top) {
    return QRect(kColumns[column].left, top, kColumns[column].width, kSheetCellHeight);
}

// The offset moves the text down from the cell top; TextDontClip lets text wider than the cell run
// past its borders instead of being cut.
void DrawCentred(QPainter& painter, const QRect& cell, int offset, const QString& text) {
    painter.drawText(QRect(cell.left(), cell.top() + offset, cell.width(), kSheetCellHeight),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, text);
}

// The rectangle is as wide as the page, so left-aligned text never wraps.
void DrawTextAt(QPainter& painter, int x, int y, const QString& text) {
    painter.drawText(QRect(x, y, kSheetSize.width(), kSheetCellHeight),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

}  // namespace

// For example "a;b;" splits into "a", "b" and "", and dropping the last piece leaves 2 entries; an
// empty list splits into one empty piece and so yields no entries.
QStringList SheetEntries(const QString& list) {
    QStringList entries = list.split(QLatin1Char(';'));
    entries.removeLast();  // what follows the last ";" is no entry
    return entries;
}

// For example, a text of 8 two-byte characters is 16 bytes: the first line takes 7 characters (14
// bytes) and the second takes the last one. Anything past 28 bytes is not drawn.
QStringList SplitCellText(const QString& text) {
    if (ToGbk(text).size() < kSplitFromBytes) {
        return {text};
    }
    const QString first = LeadingGbkBytes(text, kMaxLineBytes);
    const QString second = LeadingGbkBytes(text.mid(first.size()), kMaxLineBytes);
    return {first, second};
}

// Below the table for up to 17 rows, e.g. 5 rows give 280 + 34 × 5 = 450 and 17 rows give 858; 18
// rows or more all give 892.
int OrganisationLabelTop(int rowCount) {
    return rowCount > 17 ? 892 : 280 + kSheetCellHeight * rowCount;
}

// The families are tried in order, so a system without the first one falls back to the next.
QFont SheetFont() {
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"),
                      QStringLiteral("AR PL UKai CN"), QStringLiteral("WenQuanYi Micro Hei")});
    // 11.5 points at 96 dots per inch, in pixels so that every device agrees.
    font.setPixelSize(15);
    return font;
}

void PaintScoreSheet(QPainter& painter, const ScoreSheetData& data, const SheetPictures& pictures,
                     const QDate& today) {
    // Paired with the restore at the end, so the font, pen and brush set here do not stay on the
    // caller's painter.
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), kSheetSize), Qt::white);
    if (!pictures.page.isNull()) {
        painter.drawImage(QPoint(0, 0), pictures.page);
    }
    if (!pictures.stamp.isNull()) {
        painter.drawImage(QPoint(465, 60), pictures.stamp);
    }
    painter.setFont(SheetFont());
    painter.setPen(kSheetTextColour);
    painter.setBrush(Qt::NoBrush);
    DrawTextAt(painter, 490, 102, today.toString(QStringLiteral("yyyy.MM.dd")));
    DrawTextAt(painter, 108, 120, QStringLiteral("考试名称：") + data.examName);
    // Characters 11 to 19 of the stored time are its clock time.
    const QString paperDate = data.paperTime.left(10) + data.paperTime.mid(19);
    DrawTextAt(painter, 108, 146,
               QStringLiteral("(试卷名称/组卷时间：%1/%2)").arg(data.paperName, paperDate));

    // With durations, the date column holds two lines per cell (duration above, date below);
    // without them, one.
    const bool durations = !data.durations.isEmpty();
    // Borders in blue first, the texts in brown over them.
    painter.setPen(QPen(kSheetBorderColour, 1));
    // The header row's borders; the rows' borders follow once the row count is known.
    for (int column = kIndexCell; column <= kDateCell; ++column) {
        painter.drawRect(CellRect(column, kSheetTableTop));
    }

    const QStringList names = SheetEntries(data.names);
    const QStringList departments = SheetEntries(data.departments);
    const QStringList jobs = SheetEntries(data.jobs);
    const QStringList scores = SheetEntries(data.scores);
    const QStringList passed = SheetEntries(data.passed);
    const QStringList durationList = SheetEntries(data.durations);
    const QStringList dates = SheetEntries(data.dates);
    // The row count comes from names alone; the other lists are read with value(), so a shorter
    // list leaves its cells empty.
    const int rows = int(names.size());

    // Row i starts 34 × i below the header, e.g. row 1 at 202 and row 20 at 848.
    for (int i = 1; i <= rows; ++i) {
        const int top = kSheetTableTop + kSheetCellHeight * i;
        for (int column = kIndexCell; column <= kDateCell; ++column) {
            painter.drawRect(CellRect(column, top));
        }
    }
    painter.setPen(kSheetTextColour);
    // Every header but the date column's, whose one or two lines depend on durations.
    for (int column = kIndexCell; column <= kPassCell; ++column) {
        DrawCentred(painter, CellRect(column, kSheetTableTop), kOneLineTop,
                    QString::fromUtf8(kColumns[column].header));
    }
    if (durations) {
        DrawCentred(painter, CellRect(kDateCell, kSheetTableTop), kFirstLineTop,
                    QStringLiteral("考试用时"));
        DrawCentred(painter, CellRect(kDateCell, kSheetTableTop), kSecondLineTop,
                    QStringLiteral("考试时间"));
    } else {
        DrawCentred(painter, CellRect(kDateCell, kSheetTableTop), kOneLineTop,
                    QStringLiteral("考试时间"));
    }
    for (int i = 1; i <= rows; ++i) {
        const int top = kSheetTableTop + kSheetCellHeight * i;
        const int at = i - 1;
        DrawCentred(painter, CellRect(kIndexCell, top), kOneLineTop, QString::number(i));
        // A one-line text is centred; a split text is left-aligned 5 pixels in from the cell edge,
        // on two lines.
        const auto textCell = [&](int column, const QStringList& list) {
            const QStringList lines = SplitCellText(list.value(at));
            const QRect cell = CellRect(column, top);
            if (lines.size() < 2) {
                DrawCentred(painter, cell, kOneLineTop, lines.value(0));
                return;
            }
            const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
            const int left = cell.left() + kSplitIndent;
            painter.drawText(QRect(left, top + kFirstLineTop, cell.width(), kSheetCellHeight),
                             flags, lines.at(0));
            painter.drawText(QRect(left, top + kSecondLineTop, cell.width(), kSheetCellHeight),
                             flags, lines.at(1));
        };
        textCell(kNameCell, names);
        textCell(kDepartmentCell, departments);
        textCell(kJobCell, jobs);
        DrawCentred(painter, CellRect(kScoreCell, top), kOneLineTop, scores.value(at));
        DrawCentred(painter, CellRect(kPassCell, top), kOneLineTop, passed.value(at));
        if (durations) {
            DrawCentred(painter, CellRect(kDateCell, top), kFirstLineTop, durationList.value(at));
            DrawCentred(painter, CellRect(kDateCell, top), kSecondLineTop, dates.value(at));
        } else {
            DrawCentred(painter, CellRect(kDateCell, top), kOneLineTop, dates.value(at));
        }
    }

    // The label's width is measured in the sheet font so that its right edge lands at x = 556.
    const int labelWidth = QFontMetrics(painter.font()).horizontalAdvance(kOrganisationLabel);
    DrawTextAt(painter, kOrganisationRight - labelWidth, OrganisationLabelTop(rows),
               kOrganisationLabel);
    painter.restore();
}

QImage SheetImage(const ScoreSheetData& data, const SheetPictures& pictures, const QDate& today,
                  qreal devicePixelRatio) {
    // A ratio of zero or less is treated as 1.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // The buffer is in device pixels, e.g. ratio 2 gives 1312 by 1856; setting the ratio lets the
    // painter keep drawing in 656 by 928 design units.
    QImage image(kSheetSize * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // 96 dots per inch, so that a saved picture tells its true size.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintScoreSheet(painter, data, pictures, today);
    painter.end();
    return image;
}

// For example "sheet" becomes "sheet.bmp", "a.PNG" stays as it is, and "a.jpg" becomes
// "a.jpg.bmp".
QString SheetTargetPath(const QString& chosen) {
    if (chosen.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) ||
        chosen.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ||
        chosen.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        return chosen;
    }
    return chosen + QStringLiteral(".bmp");
}

// Any ending other than .png or .pdf means BMP, matching what SheetTargetPath appends.
SheetFormat SheetFormatOf(const QString& target) {
    if (target.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        return SheetFormat::Png;
    }
    if (target.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        return SheetFormat::Pdf;
    }
    return SheetFormat::Bmp;
}

bool SaveSheet(const QString& target, const ScoreSheetData& data, const SheetPictures& pictures,
               const QDate& today) {
    // Written beside the target and moved over it at the end, so a failed
    // save never leaves half a picture in place of an old one.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const SheetFormat format = SheetFormatOf(target);
    if (format == SheetFormat::Pdf) {
        // The page is 656 × 72 / 96 = 492 by 928 × 72 / 96 = 696 points. At 96 dots per inch with
        // no margins, the painter's units match the design pixels.
        QPdfWriter writer(&file);
        writer.setResolution(96);
        writer.setPageSize(
            QPageSize(QSizeF(kSheetSize.width() * 72.0 / 96.0, kSheetSize.height() * 72.0 / 96.0),
                      QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(data.examName);
        writer.setCreator(QStringLiteral("Kelvo"));
        QPainter painter;
        // The temporary file is discarded, so the target is left untouched.
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            return false;
        }
        PaintScoreSheet(painter, data, pictures, today);
        painter.end();
    } else {
        // A 32-bit picture, as the sheet was always saved.
        const QImage image =
            SheetImage(data, pictures, today)
                .convertToFormat(format == SheetFormat::Bmp ? QImage::Format_RGB32
                                                            : QImage::Format_ARGB32);
        // The format is named outright because the image is written to a device, which has no file
        // name to infer it from.
        if (!image.save(&file, format == SheetFormat::Bmp ? "BMP" : "PNG")) {
            file.cancelWriting();
            return false;
        }
    }
    // The file appears under the target name only here, and only if the commit succeeds.
    return file.commit();
}
