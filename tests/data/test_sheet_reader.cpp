/*
 * Checks ReadSheet and its cell-text helpers against fixture workbooks in .xls, .xlsx and .ods
 * form. Most slots take a fixture name, resolve it with SheetFixture and read Sheet1 into a
 * SheetTable. The header and rows are then compared with lists built by Row, so each expected row
 * is written as one pipe-separated line. The progress callback is tested for ordering and for
 * cancellation. Refusals are checked for their SheetError, for a message that quotes the native
 * path, and for a table left empty even when it held data before. The pure helpers for numbers,
 * serial dates, format codes and ODF times are tested on plain values without files.
 */
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "data/sheet_cells.h"
#include "data/sheet_reader.h"
#include "sheets.h"

// Registering these enums lets addColumn and QFETCH carry them as test data columns.
Q_DECLARE_METATYPE(SheetError)
Q_DECLARE_METATYPE(NumberShape)

namespace {

// These are the ten column titles every question fixture's header must match, exactly and in this
// order. Several tests compare against it to show the header row was found and read whole.
const QStringList kQuestionHeader = {
    QStringLiteral("科目"), QStringLiteral("题型"), QStringLiteral("题干"), QStringLiteral("答案"),
    QStringLiteral("A"),    QStringLiteral("B"),    QStringLiteral("C"),    QStringLiteral("D"),
    QStringLiteral("难度"), QStringLiteral("对象")};

// One data row per format of the same fixture.
void AddEveryFormat(const char* stem) {
    // Declares the single file column and names each row after its file, so a failure names the
    // format that broke. A stem gets three rows; q_complete, for example, gives q_complete.xls,
    // q_complete.xlsx and q_complete.ods.
    QTest::addColumn<QString>("file");
    for (const char* suffix : {".xls", ".xlsx", ".ods"}) {
        const QString file = QString::fromLatin1(stem) + QLatin1String(suffix);
        QTest::newRow(qPrintable(file)) << file;
    }
}

// The split keeps empty parts, so "a||b" yields three cells with an empty middle one. This is how
// blank cells are written in the expected rows.
QStringList Row(const char* cells) {
    return QString::fromUtf8(cells).split(QLatin1Char('|'));
}

// e_many.xls holds 1,500 sheet rows after the header, written by
// many_examinees() of make_sheets.py; the same rule here.
std::vector<QStringList> ManyExaminees() {
    std::vector<QStringList> rows;
    // Rows 100, 200 and so on up to 1500 are skipped, so 1500 sheet rows give 1485 expected rows.
    // Names are zero-padded to four digits (i=7 gives 考生0007号), and the department follows i%7.
    for (int i = 1; i <= 1500; ++i) {
        if (i % 100 == 0) {
            continue;  // a blank row, dropped
        }
        // Every 97th row has a bare number as its job ("97", "194", …), which checks that a number
        // cell reads as its digits. No multiple of 97 up to 1500 is also a multiple of 100, so
        // none of these rows is skipped. The other rows take one of five job texts by i%5.
        const QString job = i % 97 == 0 ? QString::number(i) : QStringLiteral("职务%1").arg(i % 5);
        rows.push_back({QStringLiteral("考生%1号").arg(i, 4, 10, QLatin1Char('0')),
                        QStringLiteral("部门%1").arg(i % 7), job});
    }
    return rows;
}

}  // namespace

// QTest runs each slot once per row added by its _data twin, which it pairs with the slot by name.
// Slots without a twin run once.
class TestSheetReader : public QObject {
    Q_OBJECT

private slots:
    void readsEveryFormatAlike_data();
    void readsEveryFormatAlike();
    void numberCellsReadAsShown_data();
    void numberCellsReadAsShown();
    void picksSheet1AfterAnotherSheet_data();
    void picksSheet1AfterAnotherSheet();
    void emptyColumnsAndBlankRows();
    void longSheetArrivesWhole();
    void cancelWhileRowsArrive();
    void readsCellsAsTheSpreadsheetShowsThem_data();
    void readsCellsAsTheSpreadsheetShowsThem();
    void longTextsArriveWhole_data();
    void longTextsArriveWhole();
    void farCellIsReadWithoutWalkingEmptyOnes_data();
    void farCellIsReadWithoutWalkingEmptyOnes();
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();
    void cancelStopsAndLeavesNothing();
    void numberText_data();
    void numberText();
    void serialText_data();
    void serialText();
    void formatShapes_data();
    void formatShapes();
    void openDocumentTimes_data();
    void openDocumentTimes();
    void importFileNames_data();
    void importFileNames();
    void helperIsFound();
};

void TestSheetReader::readsEveryFormatAlike_data() {
    AddEveryFormat("q_complete");
}

// All three formats must give the same three questions. An empty message on success is part of the
// contract, not just an Ok result.
void TestSheetReader::readsEveryFormatAlike() {
    QFETCH(QString, file);
    SheetTable table;
    const SheetReadResult result = ReadSheet(SheetFixture(file), QStringLiteral("Sheet1"), &table);
    QVERIFY2(result.Ok(), qPrintable(result.message));
    QVERIFY(result.message.isEmpty());
    QCOMPARE(table.header, kQuestionHeader);
    QCOMPARE(table.rows.size(), size_t(3));
    QCOMPARE(
        table.rows[0],
        Row("安全|单选题|灭火器的压力表指针在哪个区域表示正常？|B|红区|绿区|黄区|白区|简单|职工"));
    QCOMPARE(table.rows[1], Row("安全|多选题|发生火灾时应当怎样做？|ABD|拨打119|用湿毛巾捂住口鼻|"
                                "乘电梯下楼|沿疏散通道撤离|中等|职工"));
    QCOMPARE(table.rows[2],
             Row("法规|单选题|劳动合同应当采用哪种形式订立？|C|口头|录音|书面|任意|较难|干部"));
    // ColumnIndex gives a title's position in the header, here 2 for 题干, or -1 for a title the
    // header lacks.
    QCOMPARE(table.ColumnIndex(QStringLiteral("题干")), 2);
    QCOMPARE(table.ColumnIndex(QStringLiteral("姓名")), -1);
}

void TestSheetReader::numberCellsReadAsShown_data() {
    // Five rows in all: the three q_mixed formats and the two lo_mixed files added below.
    AddEveryFormat("q_mixed");
    // The same sheet saved again by LibreOffice.
    QTest::newRow("lo_mixed.xls") << QStringLiteral("lo_mixed.xls");
    QTest::newRow("lo_mixed.xlsx") << QStringLiteral("lo_mixed.xlsx");
}

void TestSheetReader::numberCellsReadAsShown() {
    QFETCH(QString, file);
    SheetTable table;
    const SheetReadResult result = ReadSheet(SheetFixture(file), QStringLiteral("Sheet1"), &table);
    QVERIFY2(result.Ok(), qPrintable(result.message));
    QCOMPARE(table.rows.size(), size_t(3));
    QCOMPARE(table.rows[0], Row("数学|单选题|1+1等于几？|B|1|2|3|4|简单|学生"));
    QCOMPARE(table.rows[1], Row("数学|单选题|5除以2等于几？|A|2.5|2|3|-0.5|中等|学生"));
    // Numbers read as their shortest text. 12345 as a question stem comes back as plain digits,
    // 1e20 keeps its exponent form, and the 11-digit 13800138000 comes back whole rather than in
    // exponent form.
    QCOMPARE(table.rows[2], Row("数学|单选题|12345|D|0.1|100|1e+20|13800138000|较难|学生"));
}

void TestSheetReader::picksSheet1AfterAnotherSheet_data() {
    AddEveryFormat("q_second_sheet");
}

void TestSheetReader::picksSheet1AfterAnotherSheet() {
    QFETCH(QString, file);
    SheetTable table;
    QVERIFY(ReadSheet(SheetFixture(file), QStringLiteral("Sheet1"), &table).Ok());
    QCOMPARE(table.header, kQuestionHeader);
    QCOMPARE(table.rows.size(), size_t(2));
    // The cell at index 3 of the second row is compared so the test checks data rows from Sheet1,
    // not only its header.
    QCOMPARE(table.rows[1][3], QStringLiteral("ABD"));
}

void TestSheetReader::emptyColumnsAndBlankRows() {
    SheetTable table;
    QVERIFY(ReadSheet(SheetFixture(QStringLiteral("q_true_false.xls")), QStringLiteral("Sheet1"),
                      &table)
                .Ok());
    QCOMPARE(table.header, kQuestionHeader);
    QCOMPARE(table.rows.size(), size_t(2));
    // The empty option cells C and D come through as empty strings, so the row still has ten
    // cells, one per header column.
    QCOMPARE(table.rows[0], Row("安全|判断题|电器着火可以直接用水扑灭。|B|Y|N|||简单|职工"));

    // Blank rows are dropped, incomplete ones kept as they stand, in sheet order.
    QVERIFY(ReadSheet(SheetFixture(QStringLiteral("q_blank_incomplete.xls")),
                      QStringLiteral("Sheet1"), &table)
                .Ok());
    // Six rows remain after the blank ones are dropped. Row 1 has an empty difficulty at index 8
    // and is kept rather than refused.
    QCOMPARE(table.rows.size(), size_t(6));
    QCOMPARE(table.rows[1], Row("安全|单选题|缺少难度的题目|A|甲|乙|丙|丁||职工"));
    QCOMPARE(table.rows[3][4], QString());
    QCOMPARE(table.rows[5][0], QStringLiteral("法规"));

    // Cells beyond the header's columns are not read; the header needs no order.
    QVERIFY(ReadSheet(SheetFixture(QStringLiteral("q_extra_columns.xls")), QStringLiteral("Sheet1"),
                      &table)
                .Ok());
    QCOMPARE(table.header.size(), 12);
    // Cells are found through ColumnIndex, so these checks hold wherever the fixture places each
    // title.
    QCOMPARE(table.rows[0][table.ColumnIndex(QStringLiteral("序号"))], QStringLiteral("1"));
    QCOMPARE(table.rows[2][table.ColumnIndex(QStringLiteral("对象"))], QStringLiteral("干部"));
}

void TestSheetReader::longSheetArrivesWhole() {
    // Many batches of rows: every one arrives once, in order, cut to the
    // header, while progress climbs to the sheet's row count.
    SheetTable table;
    // Each (done, total) pair the callback receives is recorded; returning true lets the read go
    // on.
    std::vector<std::pair<int, int>> calls;
    const SheetReadResult result =
        ReadSheet(SheetFixture(QStringLiteral("e_many.xls")), QStringLiteral("Sheet1"), &table,
                  [&](int done, int total) {
                      calls.emplace_back(done, total);
                      return true;
                  });
    QVERIFY2(result.Ok(), qPrintable(result.message));
    QCOMPARE(table.header,
             QStringList({QStringLiteral("姓名"), QStringLiteral("部门"), QStringLiteral("职务")}));
    const std::vector<QStringList> expected = ManyExaminees();
    QCOMPARE(table.rows.size(), expected.size());
    // Rows are compared one at a time so a failure reports the first row that differs.
    for (size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(table.rows[i], expected[i]);
    }
    // At least three reports show that the rows arrived in batches rather than in a single call.
    QVERIFY(calls.size() >= 3);
    for (size_t i = 1; i < calls.size(); ++i) {
        // The done count may repeat but never go back.
        QVERIFY(calls[i].first >= calls[i - 1].first);
    }
    // Progress ends at the sheet's last row.
    QCOMPARE(calls.back().first, calls.back().second);
    // Progress counts sheet rows, dropped blanks among them, so it reaches 1500 or more even
    // though only 1485 rows are kept.
    QVERIFY(calls.back().first >= 1500);
}

void TestSheetReader::cancelWhileRowsArrive() {
    SheetTable table;
    int last = 0;
    const SheetReadResult result = ReadSheet(SheetFixture(QStringLiteral("e_many.xls")),
                                             QStringLiteral("Sheet1"), &table, [&](int done, int) {
                                                 last = done;
                                                 // Once done reaches 1000 the callback returns false,
                                                 // so last holds the first report at or past 1000.
                                                 // Batches that arrived before the cancel must not
                                                 // stay in the table.
                                                 return done < 1000;
                                             });
    QCOMPARE(result.error, SheetError::Cancelled);
    QVERIFY(last >= 1000);
    QVERIFY(table.header.isEmpty());
    QVERIFY(table.rows.empty());
}

void TestSheetReader::readsCellsAsTheSpreadsheetShowsThem_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("row");  // the one row after the header
    QTest::addColumn<bool>("hidden");
    // A date, a time, both, a date in Chinese words and a plain number: as
    // LibreOffice shows them, whichever format holds them and whoever wrote it.
    const QStringList dates = Row(
        "安全|单选题|何时开始？|A|2024-01-15|10:30:00|2024-01-15 10:30:00|2024-01-15|简单|45306");
    // Formulas: the results LibreOffice stored, texts and numbers.
    const QStringList formulas = Row("安全|单选题|第2题|B|2|2.5|6|丁丁|简单|职工");
    // Sheet1 hidden behind another sheet: read, and said to be hidden.
    const QStringList hidden = Row("安全|单选题|隐藏的表中的题目|A|甲|乙|丙|丁|简单|职工");
    // Each suffix adds five rows: two date files, one formula file and two hidden-sheet files.
    // That gives fifteen rows, plus the inline-text row. The dates row ends with 45306, the serial
    // of 2024-01-15 under a number format, so only the cell's format decides whether a serial
    // reads as a date.
    for (const char* suffix : {".xls", ".xlsx", ".ods"}) {
        for (const char* stem : {"q_dates", "lo_dates"}) {
            const QString file = QLatin1String(stem) + QLatin1String(suffix);
            QTest::newRow(qPrintable(file)) << file << dates << false;
        }
        const QString formula = QStringLiteral("lo_formulas") + QLatin1String(suffix);
        QTest::newRow(qPrintable(formula)) << formula << formulas << false;
        for (const char* stem : {"q_hidden", "lo_hidden"}) {
            const QString file = QLatin1String(stem) + QLatin1String(suffix);
            QTest::newRow(qPrintable(file)) << file << hidden << true;
        }
    }
    // Texts kept in the cells rather than in the shared table.
    QTest::newRow("inline texts")
        << "q_inline.xlsx"
        << Row("安全|单选题|灭火器的压力表指针在哪个区域表示正常？|B|红区|"
               "绿区|黄区|白区|简单|职工")
        << false;
}

void TestSheetReader::readsCellsAsTheSpreadsheetShowsThem() {
    QFETCH(QString, file);
    QFETCH(QStringList, row);
    QFETCH(bool, hidden);
    SheetTable table;
    const SheetReadResult result = ReadSheet(SheetFixture(file), QStringLiteral("Sheet1"), &table);
    QVERIFY2(result.Ok(), qPrintable(result.message));
    QCOMPARE(table.header, kQuestionHeader);
    QVERIFY(!table.rows.empty());
    QCOMPARE(table.rows[0], row);
    // The hidden flag is read from the sheet; it does not cause a refusal.
    QCOMPARE(table.hidden, hidden);
}

void TestSheetReader::longTextsArriveWhole_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    // An .xls continues such texts over several records.
    for (const char* suffix : {".xls", ".xlsx", ".ods"}) {
        for (const char* stem : {"q_long_text", "lo_long_text"}) {
            const QString file = QLatin1String(stem) + QLatin1String(suffix);
            // The stem holds 32767 characters and the answer 10000, both in the same file.
            // LongText gets a different second argument for each so the two texts differ.
            QTest::addRow("%s stem", qPrintable(file)) << file << 2 << LongText(32767, 1);
            QTest::addRow("%s answer", qPrintable(file)) << file << 3 << LongText(10000, 7);
        }
    }
    // Column 0 of the single data row holds a 10000-character name.
    QTest::newRow("e_long_name.xls") << "e_long_name.xls" << 0 << LongText(10000, 3);
}

void TestSheetReader::longTextsArriveWhole() {
    QFETCH(QString, file);
    QFETCH(int, column);
    QFETCH(QString, text);
    SheetTable table;
    const SheetReadResult result = ReadSheet(SheetFixture(file), QStringLiteral("Sheet1"), &table);
    QVERIFY2(result.Ok(), qPrintable(result.message));
    QCOMPARE(table.rows.size(), size_t(1));
    // The sizes are compared first, so a mismatch reports two lengths. The == check then tests the
    // content without QCOMPARE printing a long string.
    QCOMPARE(table.rows[0][column].size(), text.size());
    QVERIFY(table.rows[0][column] == text);
}

void TestSheetReader::farCellIsReadWithoutWalkingEmptyOnes_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("width");
    // One cell in the last row and column of the format (IV65536, XFD1048576),
    // nothing else: it is the header, at its column.
    QTest::newRow("xls") << "far_cell.xls" << 256;
    QTest::newRow("xlsx") << "far_cell.xlsx" << 16384;
    QTest::newRow("ods") << "far_cell.ods" << 16384;
}

void TestSheetReader::farCellIsReadWithoutWalkingEmptyOnes() {
    QFETCH(QString, file);
    QFETCH(int, width);
    SheetTable table;
    const SheetReadResult result = ReadSheet(SheetFixture(file), QStringLiteral("Sheet1"), &table);
    QVERIFY2(result.Ok(), qPrintable(result.message));
    QCOMPARE(table.header.size(), width);
    QCOMPARE(table.header.last(), QStringLiteral("远"));
    QCOMPARE(table.header.count(QString()), width - 1);
    // The far cell is the header itself, so no data rows follow it.
    QVERIFY(table.rows.empty());
}

void TestSheetReader::refusesWhatItCannotRead_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<SheetError>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("truncated xls")
        << "broken_truncated.xls" << SheetError::Damaged << "文件已损坏或不完整。";
    QTest::newRow("truncated xlsx")
        << "broken_truncated.xlsx" << SheetError::Damaged << "文件已损坏或不完整。";
    // Found by the long fuzz run: a sheet whose XML makes the parser library
    // abort its process.
    QTest::newRow("xlsx the parser aborts on")
        << "broken_parser_abort.xlsx" << SheetError::Damaged << "文件已损坏或不完整。";
    QTest::newRow("text renamed") << "broken_text.xls" << SheetError::NotWorkbook
                                  << "文件不是Excel或OpenDocument工作簿。";
    QTest::newRow("zip without workbook") << "broken_plain_zip.xlsx" << SheetError::NotWorkbook
                                          << "文件不是Excel或OpenDocument工作簿。";
    QTest::newRow("empty") << "broken_empty.xls" << SheetError::Empty << "文件是空的。";
    QTest::newRow("encrypted xls") << "broken_encrypted.xls" << SheetError::Encrypted
                                   << "文件设有打开密码，请取消密码后再导入。";
    QTest::newRow("encrypted xlsx") << "broken_encrypted.xlsx" << SheetError::Encrypted
                                    << "文件设有打开密码，请取消密码后再导入。";
    // Saved by LibreOffice with an opening password (it saves .xlsx without).
    QTest::newRow("password xls") << "lo_password.xls" << SheetError::Encrypted
                                  << "文件设有打开密码，请取消密码后再导入。";
    QTest::newRow("password ods") << "lo_password.ods" << SheetError::Encrypted
                                  << "文件设有打开密码，请取消密码后再导入。";
    // One character more than a cell may hold; refused before it is built.
    for (const char* file :
         {"broken_text_too_long.xls", "broken_text_too_long.xlsx", "broken_text_too_long.ods"}) {
        QTest::newRow(file) << file << SheetError::TextTooLong
                            << "工作簿中有单元格的文字超过32767个字符。";
    }
    // 0.9 MB holding a shared string of 900 MiB.
    QTest::newRow("giant shared string") << "broken_huge_string.xlsx" << SheetError::TextTooLong
                                         << "工作簿中有单元格的文字超过32767个字符。";
    // The workbook opens but has no sheet of the requested name, which is a separate error from a
    // damaged file.
    QTest::newRow("no Sheet1") << "q_no_sheet1.xls" << SheetError::NoSheet
                               << "工作簿中没有名为“Sheet1”的工作表。";
    QTest::newRow("missing") << "no_such_file.xls" << SheetError::Missing << "文件不存在。";
}

void TestSheetReader::refusesWhatItCannotRead() {
    QFETCH(QString, file);
    QFETCH(SheetError, error);
    QFETCH(QString, reason);
    SheetTable table;
    // The stale header cell shows that a refused read clears the table rather than leaving it as
    // it was.
    table.header << QStringLiteral("stale");
    const QString path = SheetFixture(file);
    const SheetReadResult result = ReadSheet(path, QStringLiteral("Sheet1"), &table);
    QCOMPARE(result.error, error);
    // The message puts the path, with native separators, and the reason into one fixed template.
    // On Windows, for example, the path must appear with backslashes.
    QCOMPARE(result.message,
             QStringLiteral("无法读取文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason));
    QVERIFY(table.header.isEmpty());
    QVERIFY(table.rows.empty());
}

void TestSheetReader::cancelStopsAndLeavesNothing() {
    for (const char* file : {"q_complete.xls", "q_complete.xlsx"}) {
        SheetTable table;
        int calls = 0;
        const SheetReadResult result =
            ReadSheet(SheetFixture(QString::fromLatin1(file)), QStringLiteral("Sheet1"), &table,
                      [&](int, int) { return ++calls < 1; });
        QCOMPARE(result.error, SheetError::Cancelled);
        // A cancellation has no message, unlike every refusal in refusesWhatItCannotRead.
        QVERIFY(result.message.isEmpty());
        QVERIFY(table.header.isEmpty());
        QVERIFY(table.rows.empty());
    }
    // A folder in place of the file cannot be opened.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("questions.xls"));
    // A directory named like a workbook exists but cannot be read as a file, so the error is
    // Unreadable rather than Missing.
    QVERIFY(QDir().mkdir(folder));
    SheetTable table;
    QCOMPARE(ReadSheet(folder, QStringLiteral("Sheet1"), &table).error, SheetError::Unreadable);
}

void TestSheetReader::numberText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 1.0 << "1";
    QTest::newRow("half") << 2.5 << "2.5";
    // -0.0 must not show its sign.
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("negative") << -17.0 << "-17";
    QTest::newRow("tenth") << 0.1 << "0.1";
    // 0.1 + 0.2 is 0.30000000000000004 as a double, yet it reads as 0.3, so the text has fewer
    // digits than a double can hold.
    QTest::newRow("sum with binary noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("phone number") << 13800138000.0 << "13800138000";
    QTest::newRow("huge") << 1e20 << "1e+20";
    // NaN has no text and gives an empty string.
    QTest::newRow("not a number") << std::nan("") << "";
}

void TestSheetReader::numberText() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(NumberCellText(value), text);
}

void TestSheetReader::serialText_data() {
    QTest::addColumn<double>("serial");
    QTest::addColumn<NumberShape>("shape");
    QTest::addColumn<bool>("from1904");
    QTest::addColumn<QString>("text");
    using S = NumberShape;
    QTest::newRow("a date") << 45306.0 << S::Date << false << "2024-01-15";
    // The fraction 0.75 is 18:00, and a Date shape drops it.
    QTest::newRow("a date's time dropped") << 45306.75 << S::Date << false << "2024-01-15";
    // 0.4375 of a day is 10.5 hours, so it reads 10:30:00. A Time shape uses only the fraction, as
    // the next row shows.
    QTest::newRow("a time") << 0.4375 << S::Time << false << "10:30:00";
    QTest::newRow("a time of a day") << 45306.4375 << S::Time << false << "10:30:00";
    QTest::newRow("date and time") << 45306.4375 << S::DateTime << false << "2024-01-15 10:30:00";
    // 0.999994 days is 86399.48 seconds, which rounds to 86399 and stays 23:59:59 rather than
    // becoming the next day.
    QTest::newRow("a second rounds") << 0.999994 << S::Time << false << "23:59:59";
    // A Duration does not wrap at 24 hours: 1.5 days is 36 hours.
    QTest::newRow("elapsed hours") << 1.5 << S::Duration << false << "36:00:00";
    // The 1904 count is 1462 days shorter: 45306 − 43844 = 1462 gives the same date.
    QTest::newRow("counted from 1904") << 43844.0 << S::Date << true << "2024-01-15";
    // Day 1 is 1900-01-01; day 60 is the 29 February Excel counts, 1900 not
    // being a leap year; day 61 is 1 March.
    QTest::newRow("day 1") << 1.0 << S::Date << false << "1900-01-01";
    QTest::newRow("day 59") << 59.0 << S::Date << false << "1900-02-28";
    QTest::newRow("day 60") << 60.0 << S::Date << false << "1900-02-29";
    QTest::newRow("day 61") << 61.0 << S::Date << false << "1900-03-01";
    QTest::newRow("a number stays one") << 45306.0 << S::Number << false << "45306";
    // A serial out of the calendar's range, too high or negative, falls back to plain number text.
    QTest::newRow("past the calendar") << 3e6 << S::Date << false << "3000000";
    QTest::newRow("before it") << -1.0 << S::Date << false << "-1";
}

void TestSheetReader::serialText() {
    QFETCH(double, serial);
    QFETCH(NumberShape, shape);
    QFETCH(bool, from1904);
    QFETCH(QString, text);
    QCOMPARE(SerialCellText(serial, shape, from1904), text);
}

void TestSheetReader::formatShapes_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<NumberShape>("shape");
    using S = NumberShape;
    QTest::newRow("general") << "General" << S::Number;
    QTest::newRow("decimals") << "0.00" << S::Number;
    QTest::newRow("percent") << "0%" << S::Number;
    QTest::newRow("scientific") << "0.00E+00" << S::Number;
    QTest::newRow("iso date") << "yyyy\\-mm\\-dd" << S::Date;
    QTest::newRow("chinese date") << "yyyy\"年\"m\"月\"d\"日\"" << S::Date;
    // The [$-804] locale prefix is skipped and the rest decides.
    QTest::newRow("locale prefix") << "[$-804]yyyy/m/d" << S::Date;
    QTest::newRow("month name") << "mmm" << S::Date;
    QTest::newRow("time") << "hh:mm" << S::Time;
    // mm next to ss counts as minutes, so this is Time, while mmm alone in the row above is a
    // month.
    QTest::newRow("minutes and seconds") << "mm:ss" << S::Time;
    QTest::newRow("am pm") << "h:mm AM/PM" << S::Time;
    QTest::newRow("date and time") << "yyyy-mm-dd hh:mm:ss" << S::DateTime;
    // The bracketed [h] marks elapsed time, which is read as a Duration rather than a time of day.
    QTest::newRow("elapsed") << "[h]:mm:ss" << S::Duration;
    QTest::newRow("colour is no date") << "[Red]0.00" << S::Number;
    QTest::newRow("quoted words are no date") << "0\" days\"" << S::Number;
    QTest::newRow("escaped letters are no date") << "0\\d" << S::Number;
    // Only the part before the first ';' is looked at, so the date letters in the second section
    // do not count.
    QTest::newRow("first section decides") << "0.00;[Red]yyyy" << S::Number;
}

void TestSheetReader::formatShapes() {
    QFETCH(QString, code);
    QFETCH(NumberShape, shape);
    QCOMPARE(FormatCodeShape(code), shape);
    // Excel's built-in formats by number, the Chinese ones among them.
    QCOMPARE(BuiltInFormatShape(0), NumberShape::Number);
    QCOMPARE(BuiltInFormatShape(14), NumberShape::Date);
    QCOMPARE(BuiltInFormatShape(31), NumberShape::Date);
    QCOMPARE(BuiltInFormatShape(20), NumberShape::Time);
    QCOMPARE(BuiltInFormatShape(22), NumberShape::DateTime);
    QCOMPARE(BuiltInFormatShape(46), NumberShape::Duration);
}

void TestSheetReader::openDocumentTimes_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("date") << "2024-01-15"
                          << "2024-01-15";
    QTest::newRow("date at midnight") << "2024-01-15T00:00:00"
                                      << "2024-01-15";
    QTest::newRow("date and time") << "2024-01-15T10:30:00"
                                   << "2024-01-15 10:30:00";
    QTest::newRow("fraction of a second") << "2024-01-15T10:30:00.125"
                                          << "2024-01-15 10:30:00";
    QTest::newRow("time") << "PT10H30M00S"
                          << "10:30:00";
    QTest::newRow("time past a day") << "PT36H00M00S"
                                     << "36:00:00";
    QTest::newRow("not a time") << "soon"
                                << "soon";
}

void TestSheetReader::openDocumentTimes() {
    QFETCH(QString, value);
    QFETCH(QString, text);
    // Values that begin with P are ISO 8601 durations and go to OdfTimeText; the rest go to
    // OdfDateText. A midnight time is dropped, fractions of a second are cut, hours past 24 are
    // kept, and text that cannot be parsed passes through unchanged.
    QCOMPARE(value.startsWith(QLatin1Char('P')) ? OdfTimeText(value) : OdfDateText(value), text);
}

void TestSheetReader::importFileNames_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("xls") << "/home/a/questions.xls" << true;
    QTest::newRow("xlsx") << "/home/a/questions.xlsx" << true;
    QTest::newRow("ods") << "questions.ods" << true;
    QTest::newRow("capitals") << "/home/a/Questions.xls" << false;
    QTest::newRow("capital suffix") << "/home/a/questions.XLS" << false;
    QTest::newRow("other base") << "/home/a/examinee.xls" << false;
    QTest::newRow("csv") << "/home/a/questions.csv" << false;
    // A directory named like the file does not count; only the file's own name is tested.
    QTest::newRow("folder named alike") << "/home/questions.xls/x.xls" << false;
}

void TestSheetReader::importFileNames() {
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    // A path is accepted only when its file name is exactly the given base in lower case followed
    // by .xls, .xlsx or .ods. Case matters for both the base and the suffix.
    QCOMPARE(IsImportFileName(path, QStringLiteral("questions")), accepted);
}

void TestSheetReader::helperIsFound() {
    // This test program does not sit beside the helper: the build's path is
    // taken, and the test target depends on it being built.
    const QFileInfo helper(SheetHelperPath());
    QVERIFY2(helper.isExecutable(), qPrintable(helper.filePath()));
    // The fixed file name checks that the path points at the helper program itself and not at its
    // directory.
    QCOMPARE(helper.fileName(), QStringLiteral("kelvo-sheet-reader"));
}

QTEST_GUILESS_MAIN(TestSheetReader)
#include "test_sheet_reader.moc"
