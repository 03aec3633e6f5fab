/*
 * Reads one sheet of an .xlsx or .ods workbook into a RowWriter. The whole file is loaded into
 * memory. CheckZip then opens it with libzip and inflates each member once, to catch damage,
 * encryption, oversize and inline-text sheets. Only after that does orcus detect the format and
 * import the workbook into a document whose ixion model is walked row by row over the chosen
 * sheet's used range. PoolTexts decodes each shared string once. Formula cells give their stored
 * results, and any exception becomes TooLarge or Damaged.
 */
#include "zip_sheet.h"

#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <exception>
#include <ixion/cell.hpp>
#include <ixion/formula_result.hpp>
#include <ixion/model_context.hpp>
#include <ixion/model_iterator.hpp>
#include <memory>
#include <orcus/format_detection.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <string_view>
#include <vector>

#include "data/sheet_cells.h"
#include "row_writer.h"

namespace {

// Progress is reported when a row whose number is a multiple of this begins.
constexpr int kProgressEvery = 512;
constexpr quint64 kMaxUnpackedBytes = 1024ULL * 1024 * 1024;

// ---- Zip containers (.xlsx, .ods): checked with libzip before parsing ----

// Opens the archive from memory, with its consistency checks, and inflates
// every member once so that a wrong checksum or a lying size shows here
// rather than inside the parser.
SheetError CheckZip(const QByteArray& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The source reads the caller's bytes in place; the 0 tells libzip not to free them, so bytes
    // must outlive the archive.
    zip_source_t* source = zip_source_buffer_create(
        bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return SheetError::Damaged;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (!archive) {
        // Without an archive to take it over, the source still belongs to this function and is
        // freed here.
        zip_source_free(source);
        return SheetError::Damaged;
    }
    // From here zip_discard frees the archive, and with it the source, on every return.
    std::unique_ptr<zip_t, decltype(&zip_discard)> owner(archive, &zip_discard);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count <= 0) {
        return SheetError::NotWorkbook;
    }
    quint64 unpacked = 0;
    std::vector<char> buffer(64 * 1024);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) {
            return SheetError::Damaged;
        }
        // Declared sizes are summed before inflating, so a directory that already claims more than
        // a gigabyte stops the check without inflating the rest.
        if ((stat.valid & ZIP_STAT_SIZE) != 0) {
            unpacked += stat.size;
            if (unpacked > kMaxUnpackedBytes) {
                return SheetError::TooLarge;
            }
        }
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!file) {
            const int code = zip_error_code_zip(zip_get_error(archive));
            return code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_NOPASSWD ? SheetError::Encrypted
                                                                         : SheetError::Damaged;
        }
        // orcus drops cells whose text is stored inline (as some exporters
        // write them); such a sheet would read as empty, so refuse it plainly.
        const bool worksheet = QByteArray(stat.name).startsWith("xl/worksheets/");
        static const QByteArray kInline("t=\"inlineStr\"");
        // Only the last 13 bytes, the pattern's length, are kept between chunks, so a pattern
        // split across two chunks is still found. Example: one chunk ending in t="inl and the next
        // starting with ineStr" meet in tail.
        QByteArray tail;
        bool inlineText = false;
        zip_int64_t got;
        zip_uint64_t read = 0;
        while ((got = zip_fread(file, buffer.data(), buffer.size())) > 0) {
            read += static_cast<zip_uint64_t>(got);
            // Stops a member whose size is undeclared or false from inflating past the budget by
            // itself.
            if (read > kMaxUnpackedBytes) {
                break;
            }
            if (worksheet && !inlineText) {
                tail.append(buffer.data(), static_cast<int>(got));
                inlineText = tail.contains(kInline);
                tail = tail.right(kInline.size());
            }
        }
        zip_fclose(file);
        // A read error, a member over the budget, or a byte count unlike the declared size ends
        // the check, catching an archive that misstates what a member holds.
        if (got < 0 || read > kMaxUnpackedBytes ||
            ((stat.valid & ZIP_STAT_SIZE) != 0 && read != stat.size)) {
            return read > kMaxUnpackedBytes ? SheetError::TooLarge : SheetError::Damaged;
        }
        // Tested only after the member has been fully read, so damage in it is reported first.
        if (inlineText) {
            return SheetError::InlineText;
        }
    }
    return SheetError::None;
}

// The texts of the workbook's string pool, each decoded once: a sheet repeats
// its few subjects, types and levels thousands of times, and the rows then
// share one copy of each.
class PoolTexts {
public:
    // One cache slot per string the context holds at construction; m_known tells an unfilled slot
    // from a cached empty text.
    explicit PoolTexts(const ixion::model_context& context)
        : m_context(context), m_texts(context.get_string_count()), m_known(m_texts.size()) {}

    QString Get(ixion::string_id_t id) {
        if (id < m_texts.size() && m_known[id]) {
            return m_texts[id];
        }
        // An id past the cache is decoded on every call without caching; a null from get_string
        // gives an empty text.
        const std::string* text = m_context.get_string(id);
        QString decoded =
            text ? QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size()))
                 : QString();
        if (id < m_texts.size()) {
            m_texts[id] = decoded;
            m_known[id] = true;
        }
        return decoded;
    }

private:
    const ixion::model_context& m_context;
    std::vector<QString> m_texts;
    std::vector<bool> m_known;
};

// Shared strings go through the pool, numbers through NumberCellText, booleans become TRUE or
// FALSE, and every other cell type gives empty text.
QString IxionCellText(PoolTexts& pool, const ixion::model_iterator::cell& cell) {
    switch (cell.type) {
        case ixion::celltype_t::string:
            return pool.Get(std::get<ixion::string_id_t>(cell.value));
        case ixion::celltype_t::numeric:
            return NumberCellText(std::get<double>(cell.value));
        case ixion::celltype_t::boolean:
            return std::get<bool>(cell.value) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case ixion::celltype_t::formula: {
            // The result the saving program stored; formulas are not computed.
            const ixion::formula_cell* formula = std::get<const ixion::formula_cell*>(cell.value);
            if (!formula) {
                return {};
            }
            try {
                // With the throw_exception policy a result that is not ready throws instead of
                // waiting. That, any other failure, or a result neither number nor string gives
                // empty text.
                const ixion::formula_result result =
                    formula->get_result_cache(ixion::formula_result_wait_policy_t::throw_exception);
                switch (result.get_type()) {
                    case ixion::formula_result::result_type::value:
                        return NumberCellText(result.get_value());
                    case ixion::formula_result::result_type::string:
                        return QString::fromStdString(result.get_string());
                    default:
                        return {};
                }
            } catch (const std::exception&) {
                return {};
            }
        }
        default:
            return {};
    }
}

}  // namespace

SheetError StreamZipSheet(const QString& path, const QString& sheetName, RowWriter& writer) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return SheetError::Unreadable;
    }
    // Both CheckZip and orcus read this one in-memory copy of the file.
    const QByteArray bytes = file.readAll();
    file.close();
    const SheetError zipError = CheckZip(bytes);
    if (zipError != SheetError::None) {
        return zipError;
    }
    namespace ss = orcus::spreadsheet;
    try {
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
        // CheckZip only proves a sound zip; orcus decides whether it is a workbook it can import.
        const orcus::format_t format = orcus::detect(data, static_cast<size_t>(bytes.size()));
        if (format != orcus::format_t::xlsx && format != orcus::format_t::ods) {
            return SheetError::NotWorkbook;
        }
        // Announces the start, with no total yet known, before the import runs.
        writer.Progress(0, 0);
        // Room for 1,048,576 rows by 16,384 columns.
        ss::document document(ss::range_size_t{1048576, 16384});
        ss::import_factory factory(document);
        factory.set_recalc_formula_cells(false);
        std::unique_ptr<orcus::iface::import_filter> filter;
        if (format == orcus::format_t::xlsx) {
            filter = std::make_unique<orcus::orcus_xlsx>(&factory);
        } else {
            filter = std::make_unique<orcus::orcus_ods>(&factory);
        }
        filter->read_stream(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));

        QStringList names;
        for (size_t i = 0; i < document.get_sheet_count(); ++i) {
            const std::string_view name = document.get_sheet_name(static_cast<ss::sheet_t>(i));
            names << QString::fromUtf8(name.data(), static_cast<int>(name.size()));
        }
        // FindSheet gives a negative index when no name matches.
        const int index = FindSheet(names, sheetName);
        if (index < 0) {
            return SheetError::NoSheet;
        }
        const ixion::model_context& context = document.get_model_context();
        const ixion::abs_range_t range = context.get_data_range(index);
        // An invalid range or a negative start means the sheet holds no cells; the writer still
        // gets its Sheet call, with a total of 0.
        if (!range.valid() || range.first.row < 0 || range.first.column < 0) {
            writer.Sheet(false, 0);
            return SheetError::None;  // an empty sheet
        }
        // The total counts from row 0 to the last used row. Example: used rows 5 to 99 give a
        // total of 100.
        const int total = range.last.row + 1;
        writer.Sheet(false, total);
        // Rows above and columns left of the used range are empty; iterate the
        // used range only and place cells at their sheet column.
        ixion::abs_rc_range_t cells;
        cells.first.row = range.first.row;
        cells.first.column = range.first.column;
        cells.last.row = range.last.row;
        cells.last.column = range.last.column;
        PoolTexts pool(context);
        int currentRow = -1;
        for (ixion::model_iterator it =
                 context.get_model_iterator(index, ixion::rc_direction_t::horizontal, cells);
             it.has(); it.next()) {
            const ixion::model_iterator::cell& cell = it.get();
            // EndRow is sent each time the row number changes, even before the first cell, and
            // once more after the loop for the last row.
            if (cell.row != currentRow) {
                writer.EndRow();
                currentRow = cell.row;
                if (currentRow % kProgressEvery == 0) {
                    writer.Progress(currentRow, total);
                }
            }
            // Wants is asked first, so cells in columns the writer drops are never turned into
            // text.
            if (writer.Wants(cell.col) && cell.type != ixion::celltype_t::empty) {
                writer.Cell(cell.col, IxionCellText(pool, cell).toStdString());
            }
        }
        writer.EndRow();
        writer.Progress(total, total);
        return SheetError::None;
    } catch (const std::bad_alloc&) {
        return SheetError::TooLarge;
    } catch (const std::exception&) {
        return SheetError::Damaged;
    } catch (...) {
        return SheetError::Damaged;
    }
}
