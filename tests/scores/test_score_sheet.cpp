// The score sheet drawn to an image: placement of the label and the table's
// texts, the two-line rule, saving in every offered format and the .xlsx
// export of the list.

#include <QtTest>

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include "data/sheet_reader.h"
#include "recording_paint_device.h"
#include "scores/cscoremap.h"
#include "scores/results_xlsx.h"
#include "scores/score_sheet.h"

namespace {

// The fixed date handed to every drawing, so the date line above the table is known ahead;
// cellsHoldTheirRowsTexts expects it painted as "2026.12.15".
const QDate kToday(2026, 12, 15);

// Tests one pixel against fixed per-channel limits; TextBounds applies it to every pixel of an
// area, so these limits decide which faded edge pixels still count as text.
bool IsTextPixel(QRgb pixel) {
    // The sheet's brown; anti-aliased edges fade towards the white page.
    return qRed(pixel) > 110 && qRed(pixel) - qBlue(pixel) > 50 && qGreen(pixel) < 170 &&
           qBlue(pixel) < 150;
}

// The smallest rectangle holding every text pixel inside `area`.
QRect TextBounds(const QImage& image, const QRect& area) {
    // Starts as a null QRect: uniting it with the first matching 1×1 rectangle gives that pixel
    // alone, and if nothing matches it stays empty, which callers check with isEmpty().
    QRect bounds;
    // Both ends are inclusive, as QRect's bottom() and right() are the last row and column inside
    // the area; the area must lie within the image for pixel() to read real values.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (IsTextPixel(image.pixel(x, y))) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// Builds one row per examinee as semicolon-terminated fields: row i is named 考生i, scores "i.0" and
// passes when i is odd, so Sheet(3, …) gives scores "1.0;2.0;3.0;" and passed "是;否;是;".
ScoreSheetData Sheet(int rows, bool durations, const QString& department = QString()) {
    ScoreSheetData data;
    for (int i = 1; i <= rows; ++i) {
        data.names += QStringLiteral("考生%1;").arg(i);
        // An empty department argument falls back to 教务处, short enough for one line; tests pass a
        // longer one to force two lines.
        data.departments +=
            (department.isEmpty() ? QStringLiteral("教务处") : department) + QLatin1Char(';');
        data.jobs += QStringLiteral("科员;");
        data.scores += QStringLiteral("%1.0;").arg(i);
        data.passed += (i % 2 ? QStringLiteral("是;") : QStringLiteral("否;"));
        // Without durations the field stays empty, which gives the dates-only layout; row i's
        // duration is 00:(10+i):00, so twenty rows reach 00:30:00.
        if (durations) {
            data.durations += QStringLiteral("00:%1:00;").arg(10 + i);
        }
        data.dates += QStringLiteral("2026/05/02;");
    }
    data.examName = QStringLiteral("期中考试");
    data.paperName = QStringLiteral("安全试卷");
    // The paper time carries a clock time, but the line above the table shows only its date part.
    data.paperTime = QStringLiteral("2026-03-01 08:15:00");
    return data;
}

// Blank pictures: only the sheet's own drawing is on the page.
QImage Plain(const ScoreSheetData& data) {
    // SheetPictures{} leaves the background and stamp out, so only the sheet's own text and
    // borders reach the pixels; RGB32 makes pixel reads and == comparisons independent of the
    // format SheetImage returns.
    return SheetImage(data, SheetPictures{}, kToday).convertToFormat(QImage::Format_RGB32);
}

// Row 0 is the header, so data row r starts at CellTop(r) and the last of n rows ends at CellTop(n
// + 1).
int CellTop(int row) {
    return kSheetTableTop + kSheetCellHeight * row;
}

// The columns of the table: left edge and width.
const std::pair<int, int> kColumns[] = {{40, 40},  {80, 114}, {194, 114}, {308, 114},
                                        {422, 60}, {482, 40}, {522, 90}};

// The texts painted on the page, without its pixels.
std::unique_ptr<RecordingPaintDevice> Painted(const ScoreSheetData& data) {
    // Same size as the image, but the device keeps each text call with its position instead of
    // pixels.
    auto page = std::make_unique<RecordingPaintDevice>(kSheetSize);
    // The painter is destroyed on return, ending the paint while the returned device is still
    // alive for the caller to read.
    QPainter painter(page.get());
    PaintScoreSheet(painter, data, SheetPictures{}, kToday);
    return page;
}

// The lines painted into each cell of a row of the table, "|" between lines.
QStringList RowTexts(const RecordingPaintDevice& page, int row) {
    QStringList cells;
    // Each left edge is the previous left plus its width (40+40=80, 80+114=194, …, 522+90=612), so
    // the seven cells tile the row from x 40 to 612 without gaps.
    for (const auto& [left, width] : kColumns) {
        // A cell painted on two lines yields "first|second"; a cell with nothing in it yields an
        // empty string.
        cells << page.LinesIn(QRectF(left, CellTop(row), width, kSheetCellHeight))
                     .join(QLatin1Char('|'));
    }
    return cells;
}

}  // namespace

// Each slot ending in _data adds rows that QtTest runs through the slot of the same name without
// the suffix, read there with QFETCH.
class TestScoreSheet : public QObject {
    Q_OBJECT

private slots:
    void organisationLabel_data();
    void organisationLabel();
    void splitRule_data();
    void splitRule();
    void longDepartmentOnTwoLines();
    void durationsHeader();
    void cellsHoldTheirRowsTexts_data();
    void cellsHoldTheirRowsTexts();
    void pageIsFixedAndSharp();
    void targetName_data();
    void targetName();
    void savedPictureIsThePage();
    void unwritableTarget();
    void xlsxReadsBack();
};

// The expected label tops rise by 34 per row below eighteen rows (314 for one, 858 for seventeen)
// and hold at 892 from eighteen on, so 18 and 20 rows give the same top.
void TestScoreSheet::organisationLabel_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("top");
    QTest::newRow("20 rows") << 20 << 892;
    QTest::newRow("18 rows") << 18 << 892;
    QTest::newRow("17 rows") << 17 << 858;
    QTest::newRow("1 row") << 1 << 314;
}

void TestScoreSheet::organisationLabel() {
    QFETCH(int, rows);
    QFETCH(int, top);
    // The computed top is checked first, then the page's pixels show the label is really drawn
    // there.
    QCOMPARE(OrganisationLabelTop(rows), top);

    const QImage page = Plain(Sheet(rows, false));
    // Below the table (or beside it for few rows) only the label is drawn.
    const int tableBottom = CellTop(rows + 1);
    // The band starts 8 pixels above the expected top but never above the table's last row, so
    // table text can't widen the bounds; its height is cut so the band ends inside the page.
    const QRect band(300, std::max(top - 8, tableBottom + 1), 356,
                     std::min(40, kSheetSize.height() - top + 8));
    const QRect label = TextBounds(page, band);
    // A null result means not one text pixel fell in the band.
    QVERIFY(!label.isEmpty());
    // Right edge at 556, the glyphs' tops a little below the text's top.
    QVERIFY2(label.right() <= 556 && label.right() >= 546,
             qPrintable(QString::number(label.right())));
    QVERIFY2(label.top() >= top && label.top() <= top + 5,
             qPrintable(QString::number(label.top())));
    // The glyphs end within 18 pixels of the top, so the label is a single line.
    QVERIFY(label.bottom() <= top + 18);
}

// Lengths count one byte per Latin letter and two per Chinese character: 教务处财务科室 is 7×2 = 14
// bytes, the longest single line; a line stops short of 14 bytes when the 14th would fall inside a
// character.
void TestScoreSheet::splitRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("14 bytes: one line")
        << QStringLiteral("教务处财务科室") << QStringList{QStringLiteral("教务处财务科室")};
    QTest::newRow("15 bytes: the 14th byte would split, 13 then the rest")
        << QStringLiteral("a教务处财务科室")
        << QStringList{QStringLiteral("a教务处财务科"), QStringLiteral("室")};
    QTest::newRow("16 bytes: 14 then 2")
        << QStringLiteral("ab教务处财务科室")
        << QStringList{QStringLiteral("ab教务处财务科"), QStringLiteral("室")};
    // 18 characters are 36 bytes: seven characters (14 bytes) go on each line and the last four
    // are dropped.
    QTest::newRow("beyond two lines is not shown")
        << QStringLiteral("一二三四五六七八九十甲乙丙丁戊己庚辛")
        << QStringList{QStringLiteral("一二三四五六七"), QStringLiteral("八九十甲乙丙丁")};
    // The second line starts with x, so 1 + 6×2 = 13 bytes fit, 丁 would split at the 14th byte and
    // is dropped with the rest.
    QTest::newRow("second line cut by the same rule")
        << QStringLiteral("一二三四五六七x八九十甲乙丙丁")
        << QStringList{QStringLiteral("一二三四五六七"), QStringLiteral("x八九十甲乙丙")};
    QTest::newRow("short latin") << QStringLiteral("abc") << QStringList{QStringLiteral("abc")};
}

void TestScoreSheet::splitRule() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(SplitCellText(text), lines);
}

void TestScoreSheet::longDepartmentOnTwoLines() {
    const int departmentLeft = 194;
    // The department column (left 194, width 114) inset one pixel on every side, so the cell's own
    // borders are not taken for text.
    const QRect cell(departmentLeft + 1, CellTop(1) + 1, 112, kSheetCellHeight - 2);

    // 14 bytes: one centred line, its top 10 pixels below the cell's.
    const QRect one = TextBounds(Plain(Sheet(1, false, QStringLiteral("教务处财务科室"))), cell);
    QVERIFY(one.top() >= CellTop(1) + 10);
    // The midpoint of the text's bounds must lie within 3 pixels of 194 + 57, the column's centre.
    QVERIFY(qAbs((one.left() + one.right()) / 2 - (departmentLeft + 57)) <= 3);

    // 15 bytes: two lines from 5 pixels right of the edge, tops at 2 and 18.
    const QImage page = Plain(Sheet(1, false, QStringLiteral("a教务处财务科室")));
    // The first band covers 1 to 16 pixels below the cell's top and the second 18 to 32, so each
    // catches one line only.
    const QRect first = TextBounds(page, QRect(cell.left(), CellTop(1) + 1, cell.width(), 16));
    const QRect second = TextBounds(page, QRect(cell.left(), CellTop(1) + 18, cell.width(), 15));
    QVERIFY(!first.isEmpty());
    QVERIFY(!second.isEmpty());
    QVERIFY(first.top() < CellTop(1) + 10);
    QVERIFY(first.left() >= departmentLeft + 5 && first.left() <= departmentLeft + 8);
    QVERIFY(second.left() >= departmentLeft + 5 && second.left() <= departmentLeft + 8);
    // The second line holds one character only.
    QVERIFY(second.width() < 18);
}

void TestScoreSheet::durationsHeader() {
    // The last column (left 522, width 90) inset one pixel: its header is one centred line without
    // durations and two lines with them.
    const QRect dateHeader(523, kSheetTableTop + 1, 88, kSheetCellHeight - 2);
    const QRect without = TextBounds(Plain(Sheet(3, false)), dateHeader);
    QVERIFY(without.top() >= kSheetTableTop + 10);
    const QRect with = TextBounds(Plain(Sheet(3, true)), dateHeader);
    QVERIFY(with.top() < kSheetTableTop + 8);
    QVERIFY(with.bottom() > kSheetTableTop + 24);

    // The rows show the duration over the date only when durations came.
    const QRect rowCell(523, CellTop(2) + 1, 88, kSheetCellHeight - 2);
    // With dates only the row's text is one centred line; with durations it starts higher as the
    // upper of two lines.
    QVERIFY(TextBounds(Plain(Sheet(3, false)), rowCell).top() >= CellTop(2) + 10);
    QVERIFY(TextBounds(Plain(Sheet(3, true)), rowCell).top() < CellTop(2) + 8);
}

void TestScoreSheet::cellsHoldTheirRowsTexts_data() {
    QTest::addColumn<bool>("durations");
    QTest::newRow("with durations") << true;
    QTest::newRow("dates only") << false;
}

// Three rows that meet the split rule: the second name is nine characters, 18 bytes, so it breaks
// after 欧阳慕容司马长 (14 bytes); the third department is 15 bytes and breaks as in splitRule.
void TestScoreSheet::cellsHoldTheirRowsTexts() {
    QFETCH(bool, durations);
    ScoreSheetData data;
    data.names = QStringLiteral("张三;欧阳慕容司马长名字;李四;");
    data.departments = QStringLiteral("教务处;信息中心;a教务处财务科室;");
    data.jobs = QStringLiteral("科员;工程师;处长;");
    data.scores = QStringLiteral("8.0;95.5;0.0;");
    data.passed = QStringLiteral("是;是;否;");
    // An empty durations string drops the 考试用时 line from the header and from every row.
    data.durations = durations ? QStringLiteral("00:12:30;00:45:00;00:01:05;") : QString();
    data.dates = QStringLiteral("2026/05/02;2026/05/03;2026/05/04;");
    data.examName = QStringLiteral("期中考试");
    data.paperName = QStringLiteral("安全试卷");
    data.paperTime = QStringLiteral("2026-03-01 08:15:00");
    const auto page = Painted(data);

    // The header labels are compared exactly as painted, spaces inside names included.
    QCOMPARE(RowTexts(*page, 0), (QStringList{"序号", "姓 名", "部 门", "职 务", "得分", "合格",
                                              durations ? "考试用时|考试时间" : "考试时间"}));
    // Builds the expected last cell: duration and date joined with "|" as RowTexts joins two
    // lines, or the date alone.
    const auto when = [durations](const char* duration, const char* date) {
        return durations ? QString::fromUtf8(duration) + QLatin1Char('|') + QString::fromUtf8(date)
                         : QString::fromUtf8(date);
    };
    QCOMPARE(RowTexts(*page, 1), (QStringList{"1", "张三", "教务处", "科员", "8.0", "是",
                                              when("00:12:30", "2026/05/02")}));
    // Names and departments of 15 GBK bytes or more on two lines.
    QCOMPARE(RowTexts(*page, 2), (QStringList{"2", "欧阳慕容司马长|名字", "信息中心", "工程师",
                                              "95.5", "是", when("00:45:00", "2026/05/03")}));
    QCOMPARE(RowTexts(*page, 3), (QStringList{"3", "李四", "a教务处财务科|室", "处长", "0.0", "否",
                                              when("00:01:05", "2026/05/04")}));
    // Nothing below the last row but the organisation's label.
    QCOMPARE(RowTexts(*page, 4), QStringList(7, QString()));

    // The lines above the table: today, the exam, the paper with its date only.
    const auto above = [&page](int top) {
        // A 24-pixel strip across the whole page width, starting at the given y.
        return page->LinesIn(QRectF(0, top, kSheetSize.width(), 24));
    };
    QCOMPARE(above(102), QStringList{"2026.12.15"});
    QCOMPARE(above(120), QStringList{"考试名称：期中考试"});
    // The paper time 2026-03-01 08:15:00 appears with its date only.
    QCOMPARE(above(146), QStringList{"(试卷名称/组卷时间：安全试卷/2026-03-01)"});
    QCOMPARE(page->LinesIn(QRectF(0, OrganisationLabelTop(3), kSheetSize.width(), 24)),
             QStringList{kOrganisationLabel});
    // Nothing is painted anywhere else.
    QList<QRectF> places{QRectF(0, 102, kSheetSize.width(), 24 * 3),
                         QRectF(0, OrganisationLabelTop(3), kSheetSize.width(), 24)};
    // Rows 0 to 3, each spanning x 40 to 612, the 572 pixels the seven columns cover.
    for (int row = 0; row <= 3; ++row) {
        places << QRectF(kColumns[0].first, CellTop(row), 572, kSheetCellHeight);
    }
    QStringList strays;
    // A recorded text whose anchor point lies in none of the places counts as a stray; an empty
    // list means the page holds only the expected texts.
    for (const RecordingPaintDevice::Text& text : page->Texts()) {
        if (std::none_of(places.begin(), places.end(),
                         [&text](const QRectF& place) { return place.contains(text.at); })) {
            strays << text.text;
        }
    }
    QCOMPARE(strays, QStringList());
}

void TestScoreSheet::pageIsFixedAndSharp() {
    const ScoreSheetData data = Sheet(20, true);
    // ScoreSheetPictures() supplies the real pictures, unlike SheetPictures{} elsewhere, so the
    // borders must still show over them.
    const QImage plain = SheetImage(data, ScoreSheetPictures(), kToday);
    QCOMPARE(plain.size(), kSheetSize);
    // The background and the stamp are on the page; the borders are blue.
    QVERIFY(plain.pixelColor(40, CellTop(5) + 17) == kSheetBorderColour);
    // A cell's outline runs from its left edge to left + width.
    QVERIFY(plain.pixelColor(612, CellTop(20) + 34) == kSheetBorderColour);
    // x 612 = 522 + 90 is the last column's right border; one pixel further right is no longer
    // border colour.
    QVERIFY(plain.pixelColor(613, CellTop(20) + 34) != kSheetBorderColour);

    // On a HiDPI screen the page has twice the pixels at the same layout.
    const QImage sharp = SheetImage(data, ScoreSheetPictures(), kToday, 2.0);
    // A device pixel ratio of 2.0 doubles the pixels while the device-independent size stays the
    // page size.
    QCOMPARE(sharp.size(), kSheetSize * 2);
    QCOMPARE(sharp.deviceIndependentSize().toSize(), kSheetSize);
    // x 80 and the doubled y are the same layout point as (40, CellTop(5) + 17) at ratio 1.
    QVERIFY(sharp.pixelColor(80, 2 * (CellTop(5) + 17)) == kSheetBorderColour);
}

// Rows show .bmp added when the chosen path's last suffix is none of the formats, kept when it is
// one, matched regardless of case; x.bmp.txt has txt as its last suffix and so gains .bmp.
void TestScoreSheet::targetName_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("format");
    QTest::newRow("no extension") << QStringLiteral("/tmp/成绩") << QStringLiteral("/tmp/成绩.bmp")
                                  << int(SheetFormat::Bmp);
    QTest::newRow("already .bmp: no second one")
        << QStringLiteral("/tmp/x.bmp") << QStringLiteral("/tmp/x.bmp") << int(SheetFormat::Bmp);
    QTest::newRow("upper case .BMP")
        << QStringLiteral("/tmp/x.BMP") << QStringLiteral("/tmp/x.BMP") << int(SheetFormat::Bmp);
    QTest::newRow("another extension")
        << QStringLiteral("/tmp/x.bmp.txt") << QStringLiteral("/tmp/x.bmp.txt.bmp")
        << int(SheetFormat::Bmp);
    QTest::newRow("png") << QStringLiteral("/tmp/x.png") << QStringLiteral("/tmp/x.png")
                         << int(SheetFormat::Png);
    QTest::newRow("pdf") << QStringLiteral("/tmp/x.Pdf") << QStringLiteral("/tmp/x.Pdf")
                         << int(SheetFormat::Pdf);
}

void TestScoreSheet::targetName() {
    QFETCH(QString, chosen);
    QFETCH(QString, target);
    QFETCH(int, format);
    QCOMPARE(SheetTargetPath(chosen), target);
    // The format is read back from the target path, so the suffix written and the format chosen
    // agree.
    QCOMPARE(int(SheetFormatOf(target)), format);
}

void TestScoreSheet::savedPictureIsThePage() {
    QTemporaryDir folder;
    // Ten characters are 20 bytes, so every row's department takes two lines on the saved pages.
    const ScoreSheetData data = Sheet(20, true, QStringLiteral("一二三四五六七八九十"));
    const SheetPictures pictures = ScoreSheetPictures();
    // The reference page that the saved BMP and PNG must match.
    const QImage page = SheetImage(data, pictures, kToday).convertToFormat(QImage::Format_RGB32);

    const QString bmp = folder.filePath(QStringLiteral("成绩单.bmp"));
    QVERIFY(SaveSheet(bmp, data, pictures, kToday));
    QFile file(bmp);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A BMP file begins with the two bytes "BM".
    QCOMPARE(file.read(2), QByteArray("BM"));
    file.close();
    const QImage savedBmp(bmp, "BMP");
    QCOMPARE(savedBmp.size(), kSheetSize);
    // Pixel-for-pixel equality: BMP and PNG are lossless, so any difference between what SaveSheet
    // writes and what SheetImage draws shows here.
    QVERIFY(savedBmp.convertToFormat(QImage::Format_RGB32) == page);

    const QString png = folder.filePath(QStringLiteral("成绩单.png"));
    QVERIFY(SaveSheet(png, data, pictures, kToday));
    QVERIFY(QImage(png, "PNG").convertToFormat(QImage::Format_RGB32) == page);

    const QString pdf = folder.filePath(QStringLiteral("成绩单.pdf"));
    QVERIFY(SaveSheet(pdf, data, pictures, kToday));
    QFile pdfFile(pdf);
    QVERIFY(pdfFile.open(QIODevice::ReadOnly));
    QCOMPARE(pdfFile.read(5), QByteArray("%PDF-"));
    QVERIFY(pdfFile.size() > 10000);  // the page and its pictures
    // When the variable names a folder, copies of the three files are left there for viewing; the
    // checks above do not depend on it.
    const QString viewing = qEnvironmentVariable("KELVO_SCREENSHOT_DIR");
    if (!viewing.isEmpty()) {
        for (const QString& saved : {bmp, png, pdf}) {
            QFile::copy(saved,
                        viewing + QStringLiteral("/score_sheet_20.") + QFileInfo(saved).suffix());
        }
    }
}

void TestScoreSheet::unwritableTarget() {
    QTemporaryDir folder;
    const ScoreSheetData data = Sheet(2, false);
    // A folder that cannot hold files: its name is taken by a file.
    const QString blocker = folder.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A path component is an ordinary file, so no file can be created under it and SaveSheet must
    // return false.
    QVERIFY(!SaveSheet(blocker + QStringLiteral("/x.bmp"), data, SheetPictures{}, kToday));

    // A read-only folder (root writes anyway, so this part needs an ordinary user).
    const QString locked = folder.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(locked));
    // The owner may list and enter the folder but not create files in it.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(locked + QStringLiteral("/probe"));
    // The probe fails only where permissions are enforced; when it opens, the folder is writable
    // for this user and the checks are skipped.
    if (!probe.open(QIODevice::WriteOnly)) {
        QVERIFY(!SaveSheet(locked + QStringLiteral("/x.bmp"), data, SheetPictures{}, kToday));
        QVERIFY(!SaveSheet(locked + QStringLiteral("/x.pdf"), data, SheetPictures{}, kToday));
        // A refused save leaves no partial file in the folder.
        QVERIFY(QDir(locked).entryList(QDir::Files).isEmpty());
    }
    // Write permission comes back so QTemporaryDir can delete the folder when it goes out of
    // scope.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestScoreSheet::xlsxReadsBack() {
    QTemporaryDir folder;
    std::vector<ResultRow> rows;
    for (int i = 1; i <= 3; ++i) {
        ResultRow row;
        // Twelve cells per row: an empty first cell, then number, name, department, job, score,
        // passed, duration (empty in the third row), exam time, exam name, paper name and paper
        // time.
        row.cells = QStringList{QString(),
                                QString::number(i),
                                QStringLiteral("考生%1").arg(i),
                                QStringLiteral("教务处"),
                                QStringLiteral("科员"),
                                QStringLiteral("%1.5").arg(i),
                                i == 2 ? QStringLiteral("否") : QStringLiteral("是"),
                                i == 3 ? QString() : QStringLiteral("00:12:30"),
                                QStringLiteral("2026/05/02  09:30:00"),
                                QStringLiteral("期中考试"),
                                QStringLiteral("安全试卷"),
                                QStringLiteral("2026-03-01 08:15:00")};
        rows.push_back(row);
    }
    const QString path = folder.filePath(QStringLiteral("成绩.xlsx"));
    QString error;
    QVERIFY2(ExportResultsXlsx(path, rows, &error), qPrintable(error));
    const QString viewing = qEnvironmentVariable("KELVO_SCREENSHOT_DIR");
    if (!viewing.isEmpty()) {
        QFile::copy(path, viewing + QStringLiteral("/results.xlsx"));
    }

    SheetTable table;
    // Reads back the sheet named kResultsSheetName from the written workbook.
    const SheetReadResult read = ReadSheet(path, kResultsSheetName, &table);
    QVERIFY2(read.Ok(), qPrintable(read.message));
    QCOMPARE(table.header,
             (QStringList{QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("部门"),
                          QStringLiteral("职务"), QStringLiteral("得分"), QStringLiteral("合格"),
                          QStringLiteral("考试用时"), QStringLiteral("考试时间"),
                          QStringLiteral("考试名称")}));
    QCOMPARE(table.rows.size(), size_t(3));
    for (int i = 0; i < 3; ++i) {
        // The export keeps cells 1 to 9: mid(1, 9) drops the empty first cell and the paper name
        // and time; the third row's empty duration must come back empty.
        QStringList expected = rows[size_t(i)].cells.mid(1, 9);
        QCOMPARE(table.rows[size_t(i)], expected);
    }

    // A target that cannot be written is refused with its name.
    QVERIFY(
        !ExportResultsXlsx(folder.filePath(QStringLiteral("无此目录/成绩.xlsx")), rows, &error));
    // The error names the file that could not be written.
    QVERIFY(error.contains(QStringLiteral("成绩.xlsx")));
}

QTEST_MAIN(TestScoreSheet)
#include "test_score_sheet.moc"
