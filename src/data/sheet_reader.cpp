#include "sheet_reader.h"

#include "sheet_table_builder.h"
#include "xls_reader.h"

using namespace sheet_detail;

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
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

namespace {

// An import workbook of a few hundred thousand rows stays far below these.
constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;
constexpr quint64 kMaxUnpackedBytes = 1024ULL * 1024 * 1024;

QString ReasonText(SheetError error, const QString& sheetName) {
    switch (error) {
        case SheetError::Missing:
            return QStringLiteral("文件不存在。");
        case SheetError::Unreadable:
            return QStringLiteral("文件无法打开，可能正被其他程序占用或没有读取权限。");
        case SheetError::Empty:
            return QStringLiteral("文件是空的。");
        case SheetError::TooLarge:
            return QStringLiteral("文件过大。");
        case SheetError::NotWorkbook:
            return QStringLiteral("文件不是Excel或OpenDocument工作簿。");
        case SheetError::Damaged:
            return QStringLiteral("文件已损坏或不完整。");
        case SheetError::Encrypted:
            return QStringLiteral("文件设有打开密码，请取消密码后再导入。");
        case SheetError::NoSheet:
            return QStringLiteral("工作簿中没有名为“%1”的工作表。").arg(sheetName);
        case SheetError::InlineText:
            return QStringLiteral(
                "工作簿中的文字以内联方式保存，无法读取；请用Excel、WPS或LibreOffice打开后另存一次"
                "再导入。");
        case SheetError::NoReader:
            return QStringLiteral("找不到读取工作簿的程序kelvo-xls-reader。");
        case SheetError::None:
        case SheetError::Cancelled:
            break;
    }
    return {};
}

SheetReadResult Failure(SheetError error, const QString& path, const QString& sheetName) {
    SheetReadResult result;
    result.error = error;
    if (error != SheetError::Cancelled) {
        result.message = QStringLiteral("无法读取文件“%1”：%2")
                             .arg(QDir::toNativeSeparators(path), ReasonText(error, sheetName));
    }
    return result;
}

// ---- Zip containers (.xlsx, .ods): checked with libzip before parsing ----

// Opens the archive from memory, with its consistency checks, and inflates
// every member once so that a wrong checksum or a lying size shows here
// rather than inside the parser.
SheetError CheckZip(const QByteArray& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(
        bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return SheetError::Damaged;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        return SheetError::Damaged;
    }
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
        QByteArray tail;
        bool inlineText = false;
        zip_int64_t got;
        zip_uint64_t read = 0;
        while ((got = zip_fread(file, buffer.data(), buffer.size())) > 0) {
            read += static_cast<zip_uint64_t>(got);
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
        if (got < 0 || read > kMaxUnpackedBytes ||
            ((stat.valid & ZIP_STAT_SIZE) != 0 && read != stat.size)) {
            return read > kMaxUnpackedBytes ? SheetError::TooLarge : SheetError::Damaged;
        }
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
    explicit PoolTexts(const ixion::model_context& context)
        : m_context(context), m_texts(context.get_string_count()), m_known(m_texts.size()) {}

    QString Get(ixion::string_id_t id) {
        if (id < m_texts.size() && m_known[id]) {
            return m_texts[id];
        }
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

SheetError ReadZipWorkbook(const QByteArray& bytes, const QString& sheetName, SheetTable* table,
                           const SheetProgress& progress) {
    const SheetError zipError = CheckZip(bytes);
    if (zipError != SheetError::None) {
        return zipError;
    }
    namespace ss = orcus::spreadsheet;
    try {
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
        const orcus::format_t format = orcus::detect(data, static_cast<size_t>(bytes.size()));
        if (format != orcus::format_t::xlsx && format != orcus::format_t::ods) {
            return SheetError::NotWorkbook;
        }
        if (!ReportProgress(progress, 0, 0)) {
            return SheetError::Cancelled;
        }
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
        const int index = FindSheet(names, sheetName);
        if (index < 0) {
            return SheetError::NoSheet;
        }
        const ixion::model_context& context = document.get_model_context();
        const ixion::abs_range_t range = context.get_data_range(index);
        if (!range.valid() || range.first.row < 0 || range.first.column < 0) {
            return SheetError::None;  // an empty sheet
        }
        const int total = range.last.row + 1;
        const int columns = range.last.column + 1;
        // Rows above and columns left of the used range are empty; iterate the
        // used range only and place cells at their sheet column.
        ixion::abs_rc_range_t cells;
        cells.first.row = range.first.row;
        cells.first.column = range.first.column;
        cells.last.row = range.last.row;
        cells.last.column = range.last.column;
        TableBuilder builder(table);
        PoolTexts pool(context);
        int currentRow = -1;
        for (ixion::model_iterator it =
                 context.get_model_iterator(index, ixion::rc_direction_t::horizontal, cells);
             it.has(); it.next()) {
            const ixion::model_iterator::cell& cell = it.get();
            if (cell.row != currentRow) {
                if (currentRow >= 0) {
                    builder.EndRow();
                }
                currentRow = cell.row;
                if (currentRow % kProgressEvery == 0 &&
                    !ReportProgress(progress, currentRow, total)) {
                    return SheetError::Cancelled;
                }
                builder.BeginRow();
            }
            if (cell.col < builder.Width(columns) && cell.type != ixion::celltype_t::empty) {
                builder.SetCell(cell.col, IxionCellText(pool, cell));
            }
        }
        if (currentRow >= 0) {
            builder.EndRow();
        }
        ReportProgress(progress, total, total);
        return SheetError::None;
    } catch (const std::bad_alloc&) {
        return SheetError::TooLarge;
    } catch (const std::exception&) {
        return SheetError::Damaged;
    } catch (...) {
        return SheetError::Damaged;
    }
}

}  // namespace

namespace xls_reader {

SheetError ReadZipInProcess(const QByteArray& bytes, const QString& sheetName, SheetTable* table,
                            const SheetProgress& progress) {
    return ReadZipWorkbook(bytes, sheetName, table, progress);
}

}  // namespace xls_reader

namespace {

// An Office file with an opening password is a compound file whose only
// payload is a stream named "EncryptedPackage".
bool IsEncryptedOfficePackage(const QByteArray& bytes) {
    static const QByteArray name = [] {
        const QString text = QStringLiteral("EncryptedPackage");
        return QByteArray(reinterpret_cast<const char*>(text.utf16()),
                          static_cast<int>(text.size() * 2));
    }();
    return bytes.contains(name);
}

}  // namespace

QString NumberCellText(double value) {
    if (!std::isfinite(value)) {
        return {};
    }
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        return QString::number(static_cast<qint64>(value));
    }
    // Fifteen significant digits, as a spreadsheet shows a general number.
    return QString::number(value, 'g', 15);
}

SheetReadResult ReadSheet(const QString& path, const QString& sheetName, SheetTable* table,
                          const SheetProgress& progress) {
    *table = SheetTable();
    const QFileInfo info(path);
    if (!info.exists()) {
        return Failure(SheetError::Missing, path, sheetName);
    }
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        return Failure(SheetError::Unreadable, path, sheetName);
    }
    if (file.size() > kMaxFileBytes) {
        return Failure(SheetError::TooLarge, path, sheetName);
    }
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.isEmpty()) {
        return Failure(SheetError::Empty, path, sheetName);
    }

    static const QByteArray compoundMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    SheetError error;
    if (bytes.startsWith(compoundMagic)) {
        error = IsEncryptedOfficePackage(bytes)
                    ? SheetError::Encrypted
                    : xls_reader::ReadThroughHelper(path, sheetName, table, progress,
                                                    xls_reader::Format::Excel97);
    } else if (bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06")) {
        // orcus aborts on some damaged XML; the helper takes that blow.
        error = xls_reader::ReadThroughHelper(path, sheetName, table, progress,
                                              xls_reader::Format::Zip);
    } else {
        error = SheetError::NotWorkbook;
    }
    if (error != SheetError::None) {
        *table = SheetTable();
        return Failure(error, path, sheetName);
    }
    return {};
}

bool IsImportFileName(const QString& path, const QString& baseName) {
    const QString name = QFileInfo(path).fileName();
    for (const char* suffix : {".xls", ".xlsx", ".ods"}) {
        if (name == baseName + QLatin1String(suffix)) {
            return true;
        }
    }
    return false;
}

QString ImportFileFilter() {
    return QStringLiteral(
        "工作簿(*.xls *.xlsx *.ods);;Excel(*.xls);;Excel(*.xlsx);;OpenDocument(*.ods);;"
        "所有文件(*)");
}
