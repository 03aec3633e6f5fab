/*
 * Finds one table in content.xml and streams its rows to RowWriter while parsing. StreamOdsSheet
 * first returns Encrypted when the manifest shows encryption, then runs a ContentReader over
 * content.xml. The reader notes which table styles hide a table and picks the table by its exact
 * name; when only a match in another letter case exists, a second pass picks it by index. Table
 * walks rows and row groups, Row expands repeated cells and rows into RowCells, and Cell turns
 * each cell's typed value or paragraph text into the text a person sees.
 */
#include "ods_sheet.h"

#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <string>

#include "data/sheet_cells.h"
#include "row_writer.h"
#include "zip_part.h"

// An OpenDocument spreadsheet: every sheet lies in content.xml, one after
// another, each cell with its value type and value; repeated rows and cells
// are written once with a count. A hidden sheet has a table style that says
// display="false". A workbook saved with a password has its parts encrypted,
// which the manifest tells.

namespace {

// Elements and attributes are matched by these namespace URIs, not by prefix, so a file that binds
// other prefixes to them is read the same way.
const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kManifest = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");

// The most rows a sheet can hold (1,048,576). It caps both repeat counts and the row index, so a
// huge number-rows-repeated cannot drive the writer past it.
constexpr int kMaxRows = 1 << 20;
// A row whose index is a multiple of this sends a progress record.
constexpr int kProgressEvery = 512;

// A package with no manifest counts as unencrypted. Any element whose local name is
// encryption-data, in any namespace, makes it Encrypted. A manifest the reader stops on early
// returns None, since only that element's presence is looked for.
SheetError CheckManifest(ZipArchive& zip) {
    const QString part = QStringLiteral("META-INF/manifest.xml");
    if (!zip.Has(part)) {
        return SheetError::None;
    }
    QByteArray bytes;
    const SheetError error = zip.ReadSmall(part, &bytes);
    if (error != SheetError::None) {
        return error;
    }
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("encryption-data")) {
            return SheetError::Encrypted;
        }
    }
    return SheetError::None;
}

// One pass over content.xml. Its state (the last style opened, the hidden style names, the row
// counter) belongs to that pass, so each pass needs a fresh reader.
class ContentReader {
public:
    ContentReader(ZipArchive& zip, RowWriter& writer)
        : m_zip(zip), m_writer(writer), m_cells(writer) {}

    // Reads the table `wanted` (counted from 0 among the tables) or, when
    // it is -1, the table named `name` exactly; `caseless` is then told the
    // first table whose name matches in another letter case.
    SheetError Read(const QString& name, int wanted, int* caseless) {
        XmlPart xml(m_zip);
        SheetError error = xml.Open(QStringLiteral("content.xml"));
        if (error != SheetError::None) {
            return error;
        }
        // Every table:table start is counted in document order, hidden ones included, so an index
        // found in one pass names the same table in the next.
        int tables = 0;
        for (;;) {
            const QXmlStreamReader::TokenType token = xml.Next();
            if (token == QXmlStreamReader::Invalid) {
                return xml.Error();
            }
            if (token == QXmlStreamReader::EndDocument) {
                return SheetError::NoSheet;
            }
            if (token != QXmlStreamReader::StartElement) {
                continue;
            }
            QXmlStreamReader& r = xml.Reader();
            // A style hides a table only if its style:style element comes before that table in
            // content.xml. m_style keeps the name of the latest style element so that the
            // table-properties nested in it can be tied to it.
            if (r.namespaceUri() == kStyle && r.name() == QLatin1String("style")) {
                m_style = r.attributes().value(kStyle, QLatin1String("name")).toString();
            } else if (r.namespaceUri() == kStyle &&
                       r.name() == QLatin1String("table-properties") &&
                       r.attributes().value(kTable, QLatin1String("display")) ==
                           QLatin1String("false")) {
                m_hiddenStyles.insert(m_style);
            } else if (r.namespaceUri() == kTable && r.name() == QLatin1String("table")) {
                const QXmlStreamAttributes a = r.attributes();
                const QString table = a.value(kTable, QLatin1String("name")).toString();
                const bool hidden = m_hiddenStyles.contains(
                    a.value(kTable, QLatin1String("style-name")).toString());
                const int index = tables++;
                // Example with name "Data" and tables "data" then "Data": the first table sets
                // caseless to 0, and the second is read by its exact name. With the single table
                // "DATA", caseless becomes 0 and NoSheet comes back, which asks for the second
                // pass.
                if (wanted < 0 && table != name) {
                    if (*caseless < 0 && table.compare(name, Qt::CaseInsensitive) == 0) {
                        *caseless = index;
                    }
                } else if (wanted < 0 || index == wanted) {
                    // The row count is not known before the rows are read, so the sheet record
                    // says 0.
                    m_writer.Sheet(hidden, 0);
                    m_writer.Progress(0, 0);
                    return Table(xml);
                }
                // A table that is not chosen is skipped whole, so its rows and cells are never
                // parsed.
                if (!xml.Skip()) {
                    return xml.Error();
                }
            }
        }
    }

private:
    // The rows of the table whose start was just read.
    SheetError Table(XmlPart& xml) {
        // depth counts the table itself plus any open row-group elements. Rows are consumed to
        // their end by Row and other children by Skip, so each EndElement seen here closes a group
        // or, at depth 1, the table.
        for (int depth = 1; depth > 0;) {
            const QXmlStreamReader::TokenType token = xml.Next();
            if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument) {
                // A document that ends inside the table is Damaged when the XML reader reported no
                // error of its own.
                return xml.Error() == SheetError::None ? SheetError::Damaged : xml.Error();
            }
            if (token == QXmlStreamReader::EndElement) {
                --depth;
                continue;
            }
            if (token != QXmlStreamReader::StartElement) {
                continue;
            }
            QXmlStreamReader& r = xml.Reader();
            if (r.namespaceUri() == kTable && r.name() == QLatin1String("table-row")) {
                const SheetError error = Row(xml);
                if (error != SheetError::None) {
                    return error;
                }
            } else if (r.namespaceUri() == kTable &&
                       (r.name() == QLatin1String("table-header-rows") ||
                        r.name() == QLatin1String("table-rows") ||
                        r.name() == QLatin1String("table-row-group"))) {
                ++depth;
            } else if (!xml.Skip()) {
                return xml.Error();
            }
        }
        // The final progress counts rows up to the last one with a cell, so trailing empty rows,
        // often repeated in great numbers, do not inflate the total.
        m_writer.Progress(m_filled, m_filled);
        return SheetError::None;
    }

    // Example: number-rows-repeated="3" gives 3; an absent or unparsable value, 0 or a negative
    // gives 1; 10000000 gives kMaxRows.
    static int Repeat(const QXmlStreamAttributes& a, const char* name) {
        bool ok = false;
        const qint64 count = a.value(kTable, QLatin1String(name)).toLongLong(&ok);
        return ok && count > 1 ? static_cast<int>(std::min<qint64>(count, kMaxRows)) : 1;
    }

    // One row element: its cells, written as many times as it repeats.
    SheetError Row(XmlPart& xml) {
        const int repeat = Repeat(xml.Reader().attributes(), "number-rows-repeated");
        m_line.clear();
        int column = 0;
        for (;;) {
            const QXmlStreamReader::TokenType token = xml.Next();
            if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument) {
                return xml.Error() == SheetError::None ? SheetError::Damaged : xml.Error();
            }
            // Cells are consumed to their end by Cell and other children by Skip, so the first
            // EndElement met here is the row's own.
            if (token == QXmlStreamReader::EndElement) {
                break;  // the row's end
            }
            if (token != QXmlStreamReader::StartElement) {
                continue;
            }
            QXmlStreamReader& r = xml.Reader();
            const bool cell =
                r.namespaceUri() == kTable && (r.name() == QLatin1String("table-cell") ||
                                               r.name() == QLatin1String("covered-table-cell"));
            if (!cell) {
                if (!xml.Skip()) {
                    return xml.Error();
                }
                continue;
            }
            const int count = Repeat(r.attributes(), "number-columns-repeated");
            std::string text;
            // Only the first copy's column is checked. If it lies outside what the writer wants,
            // the text stays empty and none of the copies is kept.
            const SheetError error = Cell(xml, m_writer.Wants(column), &text);
            if (error != SheetError::None) {
                return error;
            }
            // Only what the table can take of a repeated cell is kept.
            for (int i = 0; i < count && !text.empty() && m_writer.Wants(column + i); ++i) {
                m_line.emplace_back(column + i, text);
            }
            // The column moves past all copies even when none was kept. It is capped at
            // kMaxColumns so that a large count cannot overflow it.
            column = static_cast<int>(
                std::min<qint64>(static_cast<qint64>(column) + count, sheet_stream::kMaxColumns));
        }
        // Empty rows, however many, cost nothing; a row with cells is
        // written as often as it repeats, within the rows a sheet can have.
        const int times = m_line.empty() ? 0 : std::min(repeat, kMaxRows - m_row);
        // Example: m_row 10, repeat 3, one cell: rows 10, 11 and 12 each get the cell, then
        // m_filled and m_row both become 13. At m_row 1048575 with repeat 5, only one row is
        // written.
        for (int i = 0; i < times; ++i) {
            m_cells.Start(m_row + i);
            for (const auto& [at, text] : m_line) {
                m_cells.Set(at, text);
            }
            if ((m_row + i) % kProgressEvery == 0) {
                m_writer.Progress(m_row + i, 0);
            }
        }
        // Start flushes each earlier row as the next one begins; this call writes the last copy.
        // For an empty row it emits nothing, since the writer drops rows without cells.
        m_cells.Flush();
        if (times > 0) {
            m_filled = m_row + times;
        }
        // Empty repeated rows still advance the index, so the rows after them keep their
        // positions.
        m_row = std::min(m_row + repeat, kMaxRows);
        return SheetError::None;
    }

    // One cell element: the text a person sees in it, or nothing when it
    // is not `wanted`.
    SheetError Cell(XmlPart& xml, bool wanted, std::string* out) {
        const QXmlStreamAttributes a = xml.Reader().attributes();
        const QString type = a.value(kOffice, QLatin1String("value-type")).toString();
        QString text;
        // Typed values take their text from office attributes, so a number shows as NumberCellText
        // makes it, not as the formatted paragraph text stored in the cell.
        if (type == QLatin1String("float") || type == QLatin1String("percentage") ||
            type == QLatin1String("currency")) {
            bool ok = false;
            const double value = a.value(kOffice, QLatin1String("value")).toDouble(&ok);
            text = ok ? NumberCellText(value) : QString();
        } else if (type == QLatin1String("date")) {
            text = OdfDateText(a.value(kOffice, QLatin1String("date-value")).toString());
        } else if (type == QLatin1String("time")) {
            text = OdfTimeText(a.value(kOffice, QLatin1String("time-value")).toString());
        } else if (type == QLatin1String("boolean")) {
            text = BoolCellText(a.value(kOffice, QLatin1String("boolean-value")) ==
                                QLatin1String("true"));
        } else {
            // A text; a formula's text result may say it in string-value.
            text = a.value(kOffice, QLatin1String("string-value")).toString();
        }
        // Paragraph text is used only for string or untyped cells without a string-value. The
        // paragraphs of a number, date or boolean are read past but ignored.
        const bool fromParagraphs =
            text.isEmpty() && (type.isEmpty() || type == QLatin1String("string"));
        QString paragraphs;
        int paragraphCount = 0;
        bool tooLong = false;
        // depth counts open elements within the cell, the cell itself being 1. paragraph holds the
        // depth of the outermost open text:p or text:h, and 0 outside one, so text in nested spans
        // still counts. Example: <text:p> opens at depth 2, and its end drops depth to 1 and
        // resets paragraph.
        for (int depth = 1, paragraph = 0; depth > 0;) {
            const QXmlStreamReader::TokenType token = xml.Next();
            if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument) {
                return xml.Error() == SheetError::None ? SheetError::Damaged : xml.Error();
            }
            QXmlStreamReader& r = xml.Reader();
            if (token == QXmlStreamReader::EndElement) {
                --depth;
                if (paragraph > depth) {
                    paragraph = 0;
                }
                continue;
            }
            const bool collect = wanted && fromParagraphs && paragraph > 0 && !tooLong;
            if (token == QXmlStreamReader::Characters && collect) {
                paragraphs += r.text();
            } else if (token == QXmlStreamReader::StartElement) {
                // Skipping the annotation before depth rises keeps its own text:p from being taken
                // as a paragraph of the cell.
                if (r.namespaceUri() == kOffice && r.name() == QLatin1String("annotation")) {
                    if (!xml.Skip()) {  // a comment, not the cell's text
                        return xml.Error();
                    }
                    continue;
                }
                ++depth;
                if (r.namespaceUri() != kText) {
                    continue;
                }
                if (r.name() == QLatin1String("p") || r.name() == QLatin1String("h")) {
                    if (paragraph == 0) {
                        paragraph = depth;
                        // Paragraphs after the first are joined to the earlier ones with a
                        // newline.
                        if (paragraphCount++ > 0 && wanted && fromParagraphs) {
                            paragraphs += QLatin1Char('\n');
                        }
                    }
                } else if (collect && r.name() == QLatin1String("s")) {
                    // A missing or zero text:c gives one space. A huge count is cut to one past
                    // the cell limit, which is enough to mark the text too long without building
                    // it.
                    const int spaces = r.attributes().value(kText, QLatin1String("c")).toInt();
                    paragraphs += QString(std::clamp(spaces, 1, sheet_stream::kMaxCellChars + 1),
                                          QLatin1Char(' '));
                } else if (collect && r.name() == QLatin1String("tab")) {
                    paragraphs += QLatin1Char('\t');
                } else if (collect && r.name() == QLatin1String("line-break")) {
                    paragraphs += QLatin1Char('\n');
                }
            }
            // Once the text is over the limit, what was collected is dropped and nothing more is
            // gathered, so a huge cell costs little memory while it is read to its end.
            if (paragraphs.size() > sheet_stream::kMaxCellChars) {
                tooLong = true;
                paragraphs.clear();
            }
        }
        // An unwanted cell has still been consumed, so the reader stands after its end either way.
        if (!wanted) {
            return SheetError::None;
        }
        if (fromParagraphs) {
            text = paragraphs;
        }
        // A cell that is too long fails the whole sheet with TextTooLong; its text is not cut
        // short.
        if (tooLong || text.size() > sheet_stream::kMaxCellChars) {
            return SheetError::TextTooLong;
        }
        *out = text.toStdString();
        return SheetError::None;
    }

    ZipArchive& m_zip;
    RowWriter& m_writer;
    RowCells m_cells;
    // The name of the last style:style element opened.
    QString m_style;
    QSet<QString> m_hiddenStyles;
    // The cells of the current row element as (column, text), before the row's repetition.
    std::vector<std::pair<int, std::string>> m_line;
    // The index of the next row. Every row's repeat count advances it, empty rows included, up to
    // kMaxRows.
    int m_row = 0;
    int m_filled = 0;  // rows up to the last one with a cell
};

}  // namespace

// The manifest is checked first, so an encrypted package is reported as Encrypted before
// content.xml is opened.
SheetError StreamOdsSheet(ZipArchive& zip, const QString& sheetName, RowWriter& writer) {
    SheetError error = CheckManifest(zip);
    if (error != SheetError::None) {
        return error;
    }
    if (!zip.Has(QStringLiteral("content.xml"))) {
        return SheetError::Damaged;
    }
    // The exact name first; a name in another letter case only when no
    // table has the exact one, which takes a second pass.
    int caseless = -1;
    error = ContentReader(zip, writer).Read(sheetName, -1, &caseless);
    if (error == SheetError::NoSheet && caseless >= 0) {
        // A new reader starts again from the top of content.xml with fresh state. Given an index,
        // it leaves caseless unchanged. The first pass has written nothing, because writing starts
        // only once a table is chosen.
        error = ContentReader(zip, writer).Read(sheetName, caseless, &caseless);
    }
    return error;
}
