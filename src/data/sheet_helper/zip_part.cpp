/*
 * Reads parts of a zip workbook through libzip under one shared budget. ZipArchive opens the file
 * on disk and counts every byte inflated through it. XmlPart borrows that archive, inflates one
 * part in 64 KiB chunks and hands each chunk to a QXmlStreamReader only when the parser runs dry.
 * Both add to the archive's m_unpacked, so the gigabyte limit covers all parts read through one
 * archive together.
 */
#include "zip_part.h"

#include <QFile>
#include <cstring>

namespace {

constexpr quint64 kMaxUnpackedBytes = 1024ULL * 1024 * 1024;
// ReadSmall refuses a single part that would grow past 16 MiB, tested before each chunk is
// appended.
constexpr qint64 kMaxSmallPart = 16 * 1024 * 1024;
// A cell of 32,767 characters written as character references stays below.
constexpr qint64 kMaxRunBytes = 1024 * 1024;
constexpr int kChunkBytes = 64 * 1024;

// Called after zip_fopen_index failed; the archive's last libzip error tells a password-protected
// member from any other failure, which reads as Damaged.
SheetError OpenFailure(zip_t* archive) {
    const int code = zip_error_code_zip(zip_get_error(archive));
    return code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD
               ? SheetError::Encrypted
               : SheetError::Damaged;
}

}  // namespace

ZipArchive::~ZipArchive() {
    if (m_archive) {
        zip_discard(m_archive);
    }
}

SheetError ZipArchive::Open(const QString& path) {
    int error = 0;
    // ZIP_CHECKCONS makes libzip check the directory at open, so a mangled directory shows here as
    // Damaged; failing to open or read the file itself gives Unreadable.
    m_archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_archive) {
        return error == ZIP_ER_OPEN || error == ZIP_ER_READ ? SheetError::Unreadable
                                                            : SheetError::Damaged;
    }
    return zip_get_num_entries(m_archive, 0) > 0 ? SheetError::None : SheetError::NotWorkbook;
}

bool ZipArchive::Has(const QString& name) const {
    return zip_name_locate(m_archive, name.toUtf8().constData(), 0) >= 0;
}

SheetError ZipArchive::ReadSmall(const QString& name, QByteArray* bytes) {
    bytes->clear();
    const zip_int64_t index = zip_name_locate(m_archive, name.toUtf8().constData(), 0);
    if (index < 0) {
        return SheetError::Damaged;
    }
    zip_file_t* file = zip_fopen_index(m_archive, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        return OpenFailure(m_archive);
    }
    char buffer[kChunkBytes];
    zip_int64_t got;
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) {
        // Counted before the limit test, so the shared total includes this chunk even when reading
        // stops here.
        m_unpacked += static_cast<quint64>(got);
        if (bytes->size() + got > kMaxSmallPart || m_unpacked > kMaxUnpackedBytes) {
            zip_fclose(file);
            return SheetError::TooLarge;
        }
        bytes->append(buffer, static_cast<int>(got));
    }
    zip_fclose(file);
    // got ends at 0 on a clean end and below 0 when inflation failed.
    return got < 0 ? SheetError::Damaged : SheetError::None;
}

XmlPart::~XmlPart() {
    if (m_file) {
        zip_fclose(m_file);
    }
}

SheetError XmlPart::Open(const QString& name) {
    const zip_int64_t index = zip_name_locate(m_archive.m_archive, name.toUtf8().constData(), 0);
    if (index < 0) {
        return m_error = SheetError::Damaged;
    }
    m_file = zip_fopen_index(m_archive.m_archive, static_cast<zip_uint64_t>(index), 0);
    if (!m_file) {
        return m_error = OpenFailure(m_archive.m_archive);
    }
    m_chunk.resize(kChunkBytes);
    return SheetError::None;
}

bool XmlPart::Feed() {
    const zip_int64_t got = zip_fread(m_file, m_chunk.data(), m_chunk.size());
    if (got < 0) {
        m_error = SheetError::Damaged;  // a broken stream or a wrong checksum
        return false;
    }
    if (got == 0) {
        m_end = true;
        return false;
    }
    m_archive.m_unpacked += static_cast<quint64>(got);
    if (m_archive.m_unpacked > kMaxUnpackedBytes) {
        m_error = SheetError::TooLarge;
        return false;
    }
    // The longest run without a tag bounds every text and attribute the
    // parser can build.
    const char* at = m_chunk.constData();
    const char* end = at + got;
    // Each '<' resets the run; the bytes after the last '<' stay in m_run and carry into the next
    // chunk. Example: 300 text bytes ending one chunk, then 200 before the first '<' of the next,
    // give a run of 500.
    while (at < end) {
        const void* tag = std::memchr(at, '<', static_cast<size_t>(end - at));
        if (!tag) {
            m_run += end - at;
            break;
        }
        m_run += static_cast<const char*>(tag) - at;
        // Breaks before the reset so the excess survives for the check below.
        if (m_run > kMaxRunBytes) {
            break;
        }
        m_run = 0;
        at = static_cast<const char*>(tag) + 1;
    }
    if (m_run > kMaxRunBytes) {
        m_error = SheetError::TextTooLong;
        return false;
    }
    m_reader.addData(QByteArray(m_chunk.constData(), static_cast<int>(got)));
    return true;
}

QXmlStreamReader::TokenType XmlPart::Next() {
    if (m_error != SheetError::None) {
        return QXmlStreamReader::Invalid;
    }
    for (;;) {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        if (token != QXmlStreamReader::Invalid) {
            return token;
        }
        // A premature end only means the data fed so far is used up; the loop refills and reads
        // again until the part ends, Feed fails, or a real XML error appears.
        if (m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && !m_end && Feed()) {
            continue;
        }
        // Keeps a reason Feed already set, such as TooLarge or TextTooLong, and otherwise calls
        // the failure Damaged.
        if (m_error == SheetError::None) {
            m_error = SheetError::Damaged;
        }
        return QXmlStreamReader::Invalid;
    }
}

bool XmlPart::ElementText(QString* text, bool* tooLong) {
    text->clear();
    *tooLong = false;
    // Depth starts at 1 for the element whose start was just read, so the loop stops at its
    // matching end.
    for (int depth = 1; depth > 0;) {
        switch (Next()) {
            case QXmlStreamReader::StartElement:
                ++depth;
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            case QXmlStreamReader::Characters:
                // Past the limit the text is cleared and later characters ignored, yet the walk
                // goes on to the element's end so the reader stays in step.
                if (!*tooLong) {
                    *text += m_reader.text();
                    if (text->size() > sheet_stream::kMaxCellChars) {
                        *tooLong = true;
                        text->clear();
                    }
                }
                break;
            case QXmlStreamReader::Invalid:
            case QXmlStreamReader::EndDocument:
                return false;
            default:
                break;
        }
    }
    return true;
}

bool XmlPart::Skip() {
    for (int depth = 1; depth > 0;) {
        switch (Next()) {
            case QXmlStreamReader::StartElement:
                ++depth;
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            case QXmlStreamReader::Invalid:
            case QXmlStreamReader::EndDocument:
                return false;
            default:
                break;
        }
    }
    return true;
}

QString ResolvePart(const QString& from, const QString& target) {
    QStringList parts;
    if (!target.startsWith(QLatin1Char('/'))) {
        parts = from.split(QLatin1Char('/'));
        parts.removeLast();
    }
    // '..' drops the last folder but never climbs above the archive root; '.' and empty segments
    // are ignored. Example: from xl/worksheets/sheet1.xml, ../sharedStrings.xml gives
    // xl/sharedStrings.xml; a target starting with '/' starts from the root, so /xl/styles.xml
    // gives xl/styles.xml.
    for (const QString& part : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty()) {
                parts.removeLast();
            }
        } else if (part != QLatin1String(".")) {
            parts << part;
        }
    }
    return parts.join(QLatin1Char('/'));
}
