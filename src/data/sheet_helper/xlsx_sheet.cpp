/*
 * Streams one worksheet of an .xlsx package to RowWriter. StreamXlsxSheet follows the package
 * relations to the workbook part and picks the sheet by name through FindSheet. It then loads the
 * styles as a table of number shapes by style index, and the shared strings into memory. After
 * that SheetRows walks the sheet part token by token. Each c element becomes display text by its t
 * type and, for numbers, by the shape of its style; the texts gather in RowCells, which hands
 * whole rows to the writer.
 */
#include "xlsx_sheet.h"

#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>
#include <string>
#include <vector>

#include "data/sheet_cells.h"
#include "row_writer.h"
#include "zip_part.h"

// An .xlsx workbook: the package's relations lead to the workbook part, which
// names the sheets (with their state) and, through its own relations, their
// parts, the shared strings and the styles. The styles tell which cells show
// dates; the shared strings are held, the sheet's rows are streamed.

namespace {

// A progress record goes out each time the row index enters a new block of this many rows.
constexpr int kProgressEvery = 512;

// The relations of a part: id to (type, resolved target).
struct Relation {
    QString type;
    QString target;
};

// Example: ".../relationships/officeDocument" matches "officeDocument". The slash stops a type
// whose last segment only ends in the name from matching.
bool EndsWithType(const QString& type, const char* name) {
    return type.endsWith(QLatin1Char('/') + QLatin1String(name));
}

SheetError ReadRelations(ZipArchive& zip, const QString& part,
                         QHash<QString, Relation>* relations) {
    // Example: the part "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the empty
    // package part gives slash -1 and so "_rels/.rels".
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    const QString path = part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
                         QStringLiteral(".rels");
    QByteArray bytes;
    // A part without relations is not an error; the map just stays empty.
    if (!zip.Has(path)) {
        return SheetError::None;
    }
    const SheetError error = zip.ReadSmall(path, &bytes);
    if (error != SheetError::None) {
        return error;
    }
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("Relationship")) {
            const QXmlStreamAttributes a = xml.attributes();
            // External targets point outside the package and are left out.
            if (a.value(QLatin1String("TargetMode")) == QLatin1String("External")) {
                continue;
            }
            // A repeated Id replaces the earlier entry. Targets are passed through ResolvePart
            // with this part, and that result is what is later looked up in the zip.
            relations->insert(a.value(QLatin1String("Id")).toString(),
                              {a.value(QLatin1String("Type")).toString(),
                               ResolvePart(part, a.value(QLatin1String("Target")).toString())});
        }
    }
    return xml.hasError() ? SheetError::Damaged : SheetError::None;
}

// relation holds the sheet's r:id, the key into the workbook part's relations.
struct SheetPart {
    QString name;
    QString relation;
    bool hidden = false;
};

struct Workbook {
    QString part;
    // Whether serial dates count from the 1904 epoch; it is handed on to SerialCellText.
    bool from1904 = false;
    std::vector<SheetPart> sheets;
};

SheetError ReadWorkbook(ZipArchive& zip, Workbook* book) {
    QByteArray bytes;
    const SheetError error = zip.ReadSmall(book->part, &bytes);
    if (error != SheetError::None) {
        return error;
    }
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("workbookPr")) {
            const auto value = a.value(QLatin1String("date1904"));
            book->from1904 = value == QLatin1String("1") || value == QLatin1String("true");
        } else if (xml.name() == QLatin1String("sheet")) {
            SheetPart sheet;
            sheet.name = a.value(QLatin1String("name")).toString();
            const auto state = a.value(QLatin1String("state"));
            // A state of hidden, veryHidden or any other value but visible marks the sheet hidden;
            // a missing state means visible.
            sheet.hidden = !state.isEmpty() && state != QLatin1String("visible");
            // The relation id is an attribute named id that has a namespace; a plain id without
            // one is not taken.
            for (const QXmlStreamAttribute& attribute : a) {
                if (attribute.name() == QLatin1String("id") &&
                    !attribute.namespaceUri().isEmpty()) {
                    sheet.relation = attribute.value().toString();
                }
            }
            // Sheets stay in workbook order, which is the order FindSheet searches.
            book->sheets.push_back(sheet);
        }
    }
    return xml.hasError() ? SheetError::Damaged : SheetError::None;
}

// The shape of each cell format's number format, by the cell's style number.
SheetError ReadStyles(ZipArchive& zip, const QString& part, std::vector<NumberShape>* shapes) {
    if (part.isEmpty() || !zip.Has(part)) {
        return SheetError::None;
    }
    XmlPart xml(zip);
    SheetError error = xml.Open(part);
    if (error != SheetError::None) {
        return error;
    }
    // Custom formats by numFmtId. One takes precedence over the built-in format with the same id,
    // but only when its numFmt comes before the xf that uses it.
    QHash<int, NumberShape> custom;
    // xf also appears under cellStyleXfs. Only the xf elements under cellXfs are counted, so
    // shapes[i] belongs to the cells with s="i".
    bool inCellFormats = false;
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.Next();
        if (token == QXmlStreamReader::Invalid) {
            return xml.Error();
        }
        if (token == QXmlStreamReader::EndDocument) {
            return SheetError::None;
        }
        const QStringView name = xml.Reader().name();
        if (token == QXmlStreamReader::EndElement && name == QLatin1String("cellXfs")) {
            inCellFormats = false;
        }
        if (token != QXmlStreamReader::StartElement) {
            continue;
        }
        const QXmlStreamAttributes a = xml.Reader().attributes();
        if (name == QLatin1String("numFmt")) {
            custom.insert(a.value(QLatin1String("numFmtId")).toInt(),
                          FormatCodeShape(a.value(QLatin1String("formatCode")).toString()));
        } else if (name == QLatin1String("cellXfs")) {
            inCellFormats = true;
        } else if (name == QLatin1String("xf") && inCellFormats) {
            // An xf without numFmtId reads as format 0.
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            shapes->push_back(custom.contains(id) ? custom.value(id) : BuiltInFormatShape(id));
        }
    }
}

// The shared strings as UTF-8 one after another; a string longer than a
// cell may hold is only marked.
class SharedStrings {
public:
    SheetError Read(ZipArchive& zip, const QString& part) {
        if (part.isEmpty() || !zip.Has(part)) {
            return SheetError::None;
        }
        XmlPart xml(zip);
        SheetError error = xml.Open(part);
        if (error != SheetError::None) {
            return error;
        }
        QString text;
        bool inItem = false;
        bool tooLong = false;
        int phonetic = 0;  // inside <rPh>, whose text is a reading aid
        for (;;) {
            const QXmlStreamReader::TokenType token = xml.Next();
            if (token == QXmlStreamReader::Invalid) {
                return xml.Error();
            }
            if (token == QXmlStreamReader::EndDocument) {
                return SheetError::None;
            }
            const QStringView name = xml.Reader().name();
            if (token == QXmlStreamReader::StartElement) {
                // Each si starts one string. Its t pieces, one for plain text or one per rich-text
                // run, are joined.
                if (name == QLatin1String("si")) {
                    inItem = true;
                    tooLong = false;
                    text.clear();
                } else if (name == QLatin1String("rPh")) {
                    ++phonetic;
                } else if (name == QLatin1String("t") && inItem && phonetic == 0) {
                    QString part;
                    bool partTooLong = false;
                    if (!xml.ElementText(&part, &partTooLong)) {
                        return xml.Error();
                    }
                    text += part;
                    // Once the string is too long its text is cleared, and it stays marked until
                    // the si ends, so memory stays bounded.
                    tooLong = tooLong || partTooLong || text.size() > sheet_stream::kMaxCellChars;
                    if (tooLong) {
                        text.clear();
                    }
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (name == QLatin1String("rPh")) {
                    --phonetic;
                } else if (name == QLatin1String("si") && inItem) {
                    inItem = false;
                    // Every si adds exactly one entry, a too-long one too (with no bytes), so the
                    // positions match the indexes the cells give.
                    m_tooLong.push_back(tooLong);
                    if (!tooLong) {
                        m_text += text.toStdString();
                    }
                    m_ends.push_back(m_text.size());
                }
            }
        }
    }
    // Example: the strings "ab", "" and "cde" give m_text "abcde" and m_ends 2, 2, 5; Get(2) takes
    // 3 bytes from offset 2.
    SheetError Get(qint64 index, std::string* text) const {
        // An index outside the strings read means the sheet and the shared table disagree:
        // Damaged.
        if (index < 0 || static_cast<size_t>(index) >= m_ends.size()) {
            return SheetError::Damaged;
        }
        const size_t i = static_cast<size_t>(index);
        if (m_tooLong[i]) {
            return SheetError::TextTooLong;
        }
        const size_t begin = i == 0 ? 0 : m_ends[i - 1];
        text->assign(m_text, begin, m_ends[i] - begin);
        return SheetError::None;
    }

private:
    std::string m_text;
    std::vector<size_t> m_ends;
    std::vector<bool> m_tooLong;
};

// "BC12" as its zero-based column; -1 when it starts with no letter.
int ColumnOf(QStringView reference) {
    // Letters count in base 26 with A as 1. Example: "BC12" gives B=2, C=3, 2*26+3 = 55, so column
    // 54; "XFD1" gives 16383. Lowercase letters are taken, and more than three letters give -1.
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z') {
            break;
        }
        column = column * 26 + (u - u'A' + 1);
        if (++letters > 3) {
            return -1;
        }
    }
    return letters == 0 ? -1 : column - 1;
}

// Reads the sheet part in one pass. Rows and cells are placed by their r attributes or, without
// them, by counting on from the previous one.
class SheetRows {
public:
    SheetRows(XmlPart& xml, const SharedStrings& shared, const std::vector<NumberShape>& shapes,
              bool from1904, RowWriter& writer)
        : m_xml(xml),
          m_shared(shared),
          m_shapes(shapes),
          m_from1904(from1904),
          m_writer(writer),
          m_cells(writer) {}

    SheetError Read() {
        for (;;) {
            const QXmlStreamReader::TokenType token = m_xml.Next();
            if (token == QXmlStreamReader::Invalid) {
                return m_xml.Error();
            }
            if (token == QXmlStreamReader::EndDocument) {
                m_cells.Flush();
                m_writer.Progress(m_total, m_total);
                return SheetError::None;
            }
            if (token != QXmlStreamReader::StartElement) {
                continue;
            }
            const QStringView name = m_xml.Reader().name();
            const QXmlStreamAttributes a = m_xml.Reader().attributes();
            if (name == QLatin1String("dimension")) {
                // Example: ref "A1:D120" leaves "D120", skips "D" and gives 120 rows, capped at
                // 1<<20. The value only seeds progress; nothing else depends on it.
                const QStringView ref = a.value(QLatin1String("ref"));
                const int colon = ref.indexOf(QLatin1Char(':'));
                const QStringView last = colon < 0 ? ref : ref.mid(colon + 1);
                int digits = 0;
                while (digits < last.size() && !last[digits].isDigit()) {
                    ++digits;
                }
                m_total = std::min(last.mid(digits).toInt(), 1 << 20);
                m_writer.Progress(0, m_total);
            } else if (name == QLatin1String("row")) {
                const QStringView number = a.value(QLatin1String("r"));
                // r counts from 1, and a row without r follows the previous one. Example: r="5"
                // gives index 4; r="0" gives -1, which is Damaged.
                m_row = number.isEmpty() ? m_row + 1 : number.toInt() - 1;
                m_column = -1;
                // Start refuses a row before the current one, so rows out of order fail the sheet;
                // the same row number again continues that row.
                if (m_row < 0 || !m_cells.Start(m_row)) {
                    return SheetError::Damaged;  // rows out of their order
                }
                // Example: rows 0 to 511 form block 0 and report once, at the first of them; row
                // 512 reports once more. The total is raised to at least the row so that done
                // never exceeds it.
                if (m_row / kProgressEvery != m_reported) {
                    m_reported = m_row / kProgressEvery;
                    m_total = std::max(m_total, m_row);
                    m_writer.Progress(m_row, m_total);
                }
            } else if (name == QLatin1String("c")) {
                const SheetError error = Cell(a);
                if (error != SheetError::None) {
                    return error;
                }
            }
        }
    }

private:
    SheetError Cell(const QXmlStreamAttributes& a) {
        const QStringView reference = a.value(QLatin1String("r"));
        // Example: cells without r follow the previous column, starting at 0 after each row start,
        // since the row resets m_column to -1.
        const int column = reference.isEmpty() ? m_column + 1 : ColumnOf(reference);
        // A c before any row element is Damaged.
        if (column < 0 || m_row < 0) {
            return SheetError::Damaged;
        }
        m_column = column;
        // Columns the writer would drop are skipped whole, so their text is never built.
        if (!m_writer.Wants(column)) {
            return m_xml.Skip() ? SheetError::None : m_xml.Error();
        }
        const QString type = a.value(QLatin1String("t")).toString();
        // A missing or non-numeric s reads as style 0.
        const int style = a.value(QLatin1String("s")).toInt();
        QString value;
        QString inlineText;
        // depth counts open elements within c. v and t are read whole by ElementText and rPh and f
        // are skipped, so only containers such as is and r raise it. A t directly under c is met
        // at depth 1 and is not taken.
        for (int depth = 1; depth > 0;) {
            const QXmlStreamReader::TokenType token = m_xml.Next();
            if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument) {
                return m_xml.Error() == SheetError::None ? SheetError::Damaged : m_xml.Error();
            }
            if (token == QXmlStreamReader::EndElement) {
                --depth;
                continue;
            }
            if (token != QXmlStreamReader::StartElement) {
                continue;
            }
            // A copy: the reader moves on below.
            const QString name = m_xml.Reader().name().toString();
            const bool isValue = name == QLatin1String("v");
            // <is><t> or <is><r><t>: the text of an inline string.
            const bool isInline = name == QLatin1String("t") && depth >= 2;
            if (isValue || isInline) {
                QString text;
                bool tooLong = false;
                if (!m_xml.ElementText(&text, &tooLong)) {
                    return m_xml.Error();
                }
                if (isValue) {
                    value = text;
                } else {
                    inlineText += text;
                }
                if (tooLong || inlineText.size() > sheet_stream::kMaxCellChars) {
                    return SheetError::TextTooLong;
                }
            } else if (name == QLatin1String("rPh") || name == QLatin1String("f")) {
                if (!m_xml.Skip()) {
                    return m_xml.Error();
                }
            } else {
                ++depth;
            }
        }
        std::string utf8;
        // A shared string needs an integer index in v; an empty or non-numeric v is Damaged.
        if (type == QLatin1String("s")) {
            bool ok = false;
            const qint64 index = value.trimmed().toLongLong(&ok);
            if (!ok) {
                return SheetError::Damaged;
            }
            const SheetError error = m_shared.Get(index, &utf8);
            if (error != SheetError::None) {
                return error;
            }
        } else if (type == QLatin1String("inlineStr")) {
            utf8 = inlineText.toStdString();
        } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
            utf8 = value.toStdString();
        } else if (type == QLatin1String("b")) {
            // Any boolean value other than 0 counts as true; an empty v gives no cell.
            utf8 = value.isEmpty()
                       ? std::string()
                       : BoolCellText(value.trimmed() != QLatin1String("0")).toStdString();
        } else if (type == QLatin1String("d")) {
            utf8 = OdfDateText(value.trimmed()).toStdString();
        } else if (!value.isEmpty()) {
            bool ok = false;
            const double number = value.trimmed().toDouble(&ok);
            const NumberShape shape = style >= 0 && static_cast<size_t>(style) < m_shapes.size()
                                          ? m_shapes[static_cast<size_t>(style)]
                                          : NumberShape::Number;
            utf8 =
                ok ? SerialCellText(number, shape, m_from1904).toStdString() : value.toStdString();
        }
        // An empty text still reaches RowCells; RowWriter::Cell drops it later.
        m_cells.Set(column, std::move(utf8));
        return SheetError::None;
    }

    XmlPart& m_xml;
    const SharedStrings& m_shared;
    const std::vector<NumberShape>& m_shapes;
    bool m_from1904;
    RowWriter& m_writer;
    RowCells m_cells;
    // -1 until the first row element.
    int m_row = -1;
    int m_column = -1;
    int m_total = 0;
    // The block of kProgressEvery rows last reported, -1 before any.
    int m_reported = -1;
};

}  // namespace

SheetError StreamXlsxSheet(ZipArchive& zip, const QString& sheetName, RowWriter& writer) {
    QHash<QString, Relation> package;
    // The empty part name reads the package's own relations, _rels/.rels.
    SheetError error = ReadRelations(zip, QString(), &package);
    if (error != SheetError::None) {
        return error;
    }
    Workbook book;
    for (const Relation& relation : package) {
        if (EndsWithType(relation.type, "officeDocument")) {
            book.part = relation.target;
        }
    }
    // Without an officeDocument relation, or with one that names no zip entry, the package is not
    // a workbook.
    if (book.part.isEmpty() || !zip.Has(book.part)) {
        return SheetError::NotWorkbook;
    }
    QHash<QString, Relation> parts;
    if ((error = ReadRelations(zip, book.part, &parts)) != SheetError::None ||
        (error = ReadWorkbook(zip, &book)) != SheetError::None) {
        return error;
    }
    QStringList names;
    for (const SheetPart& sheet : book.sheets) {
        names << sheet.name;
    }
    // Hidden sheets are matched too; only the sheet record written below marks them as hidden.
    const int index = FindSheet(names, sheetName);
    if (index < 0) {
        return SheetError::NoSheet;
    }
    const SheetPart& sheet = book.sheets[static_cast<size_t>(index)];
    // A sheet whose r:id has no relation gives an empty target, which is Damaged like a missing
    // part.
    const QString sheetPart = parts.value(sheet.relation).target;
    if (sheetPart.isEmpty() || !zip.Has(sheetPart)) {
        return SheetError::Damaged;
    }
    QString sharedPart;
    QString stylesPart;
    for (const Relation& relation : parts) {
        if (EndsWithType(relation.type, "sharedStrings")) {
            sharedPart = relation.target;
        } else if (EndsWithType(relation.type, "styles")) {
            stylesPart = relation.target;
        }
    }
    // The sheet record and a first progress go out before the styles and shared strings are read,
    // and Progress flushes them to the program at once.
    writer.Sheet(sheet.hidden, 0);
    writer.Progress(0, 0);
    std::vector<NumberShape> shapes;
    SharedStrings shared;
    // Styles and shared strings must be complete before the sheet is read, since cells refer to
    // both by index; the shared strings stay in memory while the rows stream.
    if ((error = ReadStyles(zip, stylesPart, &shapes)) != SheetError::None ||
        (error = shared.Read(zip, sharedPart)) != SheetError::None) {
        return error;
    }
    XmlPart xml(zip);
    if ((error = xml.Open(sheetPart)) != SheetError::None) {
        return error;
    }
    return SheetRows(xml, shared, shapes, book.from1904, writer).Read();
}
