/*
 * Turns good spreadsheet fixtures into damaged ones and feeds them to a check. SheetMutator draws
 * every choice from one seeded generator, so a seed repeats the same damage; Mutate picks one
 * private mutation, and for zip workbooks DamageZipMember unpacks, damages one member and repacks.
 * RunSheetFuzz writes each mutated copy over one temporary file, times the check and collects
 * faults and the slowest input under labels that identify each input.
 */
#include "sheet_mutator.h"

#include "sheets.h"

#include <zip.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace {

struct ZipMember {
    QString name;
    QByteArray data;
};

// Unpacks every member; false when the archive cannot be read.
bool Unpack(const QByteArray& bytes, std::vector<ZipMember>* members) {
    zip_error_t error;
    zip_error_init(&error);
    // The source reads `bytes` in place and does not free it, so `bytes` must outlive the archive,
    // which `owner` discards before return.
    zip_source_t* source = zip_source_buffer_create(
        bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        // Once the archive is open it owns the source, so the source is freed here only when
        // opening failed.
        if (source) {
            zip_source_free(source);
        }
        return false;
    }
    std::unique_ptr<zip_t, decltype(&zip_discard)> owner(archive, &zip_discard);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !file) {
            return false;
        }
        // The buffer is sized from the member's stated size, and a short read fails the whole
        // unpack.
        QByteArray data(static_cast<int>(stat.size), '\0');
        const zip_int64_t got = zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        if (got != static_cast<zip_int64_t>(stat.size)) {
            return false;
        }
        members->push_back({QString::fromUtf8(stat.name), data});
    }
    return true;
}

// Packs members into a new archive in memory with correct checksums.
QByteArray Pack(const std::vector<ZipMember>& members) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!target) {
        return {};
    }
    // An empty in-memory source is the write target; keeping it stops zip_close from freeing it,
    // so the written archive can be read back below.
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(target);
        return {};
    }
    for (const ZipMember& member : members) {
        zip_source_t* data = zip_source_buffer(archive, member.data.constData(),
                                               static_cast<zip_uint64_t>(member.data.size()), 0);
        if (!data ||
            zip_file_add(archive, member.name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(data);
        }
    }
    QByteArray out;
    // Writing happens in zip_close; the target is then reopened, sized by seeking to its end and
    // copied out. Any failure yields an empty array.
    if (zip_close(archive) == 0 && zip_source_open(target) == 0) {
        zip_source_seek(target, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(target);
        zip_source_seek(target, 0, SEEK_SET);
        if (size > 0) {
            out.resize(static_cast<int>(size));
            zip_source_read(target, out.data(), static_cast<zip_uint64_t>(size));
        }
        zip_source_close(target);
    } else if (archive) {
        zip_discard(archive);
    }
    zip_source_free(target);
    return out;
}

// Writes the low `width` bytes of `value` little-endian from `at`, dropping bytes past the end:
// with width 2, 0x7FFFFFFF writes 0xFF 0xFF, and a four-byte field starting two bytes before the
// end keeps only two.
void PutLe(QByteArray& bytes, int at, quint32 value, int width) {
    for (int i = 0; i < width && at + i < bytes.size(); ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

}  // namespace

QByteArray SheetMutator::FlipBytes(QByteArray bytes) {
    // One to eight flips; each XORs a byte with 1 to 255, so the byte picked always changes,
    // though a later flip at the same place may undo it.
    const int flips = 1 + Below(8);
    for (int i = 0; i < flips && !bytes.isEmpty(); ++i) {
        const int at = Below(static_cast<int>(bytes.size()));
        bytes[at] = static_cast<char>(bytes[at] ^ (1 + Below(255)));
    }
    return bytes;
}

QByteArray SheetMutator::Truncate(const QByteArray& bytes) {
    // Keeps a prefix of 0 to size − 1 bytes, so the result is always shorter: a 100-byte file
    // becomes 0 to 99 bytes.
    return bytes.left(Below(static_cast<int>(bytes.size())));
}

// Writes extreme values where lengths and counts live: the compound-file
// header, zip headers, and random two- and four-byte fields.
QByteArray SheetMutator::GarbleLengths(QByteArray bytes) {
    static const quint32 kValues[] = {0,      1,          0x7F,       0xFF,       0xFFFF,
                                      0x8000, 0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE, 0x10000};
    const int fields = 1 + Below(4);
    // Files of 8 bytes or fewer come back unchanged.
    for (int i = 0; i < fields && bytes.size() > 8; ++i) {
        const quint32 value = kValues[Below(static_cast<int>(std::size(kValues)))];
        int at;
        const int choice = Below(3);
        // A choice whose format does not match the file, such as a header field asked of a zip,
        // falls to the random field below.
        if (choice == 0 && bytes.startsWith("\xD0\xCF\x11\xE0")) {
            static const int kHeaderFields[] = {0x1E, 0x20, 0x2C, 0x30, 0x38,
                                                0x3C, 0x40, 0x44, 0x48, 0x4C};
            at = kHeaderFields[Below(static_cast<int>(std::size(kHeaderFields)))];
        } else if (choice == 1 && bytes.startsWith("PK")) {
            // A size, count or offset field of some zip header.
            const QByteArray magic = Below(2) ? QByteArray("PK\x03\x04") : QByteArray("PK\x01\x02");
            std::vector<int> heads;
            for (int from = 0; (from = static_cast<int>(bytes.indexOf(magic, from))) >= 0; ++from) {
                heads.push_back(from);
            }
            if (heads.empty()) {
                // No header of that kind: the field is skipped but still counts toward `fields`.
                continue;
            }
            static const int kZipFields[] = {14, 18, 22, 26, 28, 30, 42};
            at = heads[Below(static_cast<int>(heads.size()))] +
                 kZipFields[Below(static_cast<int>(std::size(kZipFields)))];
        } else {
            // An even offset leaving room for four bytes: for 100 bytes, Below(96) gives 0 to 95,
            // masked to 0 to 94.
            at = Below(static_cast<int>(bytes.size()) - 4) & ~1;
        }
        PutLe(bytes, at, value, Below(2) ? 2 : 4);
    }
    return bytes;
}

QByteArray SheetMutator::DamageZipMember(const QByteArray& bytes, QString* how) {
    std::vector<ZipMember> members;
    // Input that is not a readable archive, or holds no member, is flipped instead.
    if (!Unpack(bytes, &members) || members.empty()) {
        return FlipBytes(bytes);
    }
    // Prefer the XML parts that carry cells and names.
    std::vector<int> xml;
    for (int i = 0; i < static_cast<int>(members.size()); ++i) {
        if (members[i].name.endsWith(QLatin1String(".xml")) ||
            members[i].name.endsWith(QLatin1String(".rels"))) {
            xml.push_back(i);
        }
    }
    // With no .xml or .rels member any member may be picked; its name is appended to `how` for the
    // report.
    ZipMember& member = xml.empty() ? members[Below(static_cast<int>(members.size()))]
                                    : members[xml[Below(static_cast<int>(xml.size()))]];
    *how += QStringLiteral(" member %1").arg(member.name);
    switch (Below(4)) {
        case 0:
            member.data = FlipBytes(member.data);
            break;
        case 1:
            member.data = Truncate(member.data);
            break;
        case 2: {
            // Replace a number inside the XML (an index, a row, a count).
            static const char* kNumbers[] = {"-1",         "0",       "99999999999",
                                             "4294967296", "1048577", "16385",
                                             "2147483647", "1e308",   ""};
            // Finds a double quote at or after a random offset and replaces the text up to the
            // next quote; when no such pair follows, the member is left unchanged but still
            // repacked.
            const int digit = static_cast<int>(
                member.data.indexOf('"', Below(std::max(1, static_cast<int>(member.data.size())))));
            if (digit >= 0) {
                const int end = static_cast<int>(member.data.indexOf('"', digit + 1));
                if (end > digit) {
                    member.data.replace(digit + 1, end - digit - 1,
                                        kNumbers[Below(static_cast<int>(std::size(kNumbers)))]);
                }
            }
            break;
        }
        default:
            // Drop a whole member.
            members.erase(members.begin() + (&member - members.data()));
            break;
    }
    const QByteArray packed = Pack(members);
    // A failed repack falls back to flipping the original bytes.
    return packed.isEmpty() ? FlipBytes(bytes) : packed;
}

QByteArray SheetMutator::Mutate(const QByteArray& original, QString* how) {
    const bool zip = original.startsWith("PK");
    // Only inputs starting with the zip signature can reach the member damage: a .xls gets one of
    // three mutations, a .xlsx or .ods one of four.
    switch (Below(zip ? 4 : 3)) {
        case 0:
            *how = QStringLiteral("flip");
            return FlipBytes(original);
        case 1:
            *how = QStringLiteral("truncate");
            return Truncate(original);
        case 2:
            *how = QStringLiteral("lengths");
            return GarbleLengths(original);
        default:
            *how = QStringLiteral("xml");
            return DamageZipMember(original, how);
    }
}

QStringList MutationSeeds() {
    return {QStringLiteral("q_complete.xls"), QStringLiteral("q_complete.xlsx"),
            QStringLiteral("q_complete.ods"), QStringLiteral("q_mixed.xls"),
            QStringLiteral("q_second_sheet.xlsx"), QStringLiteral("q_second_sheet.ods"),
            QStringLiteral("e_complete.xls"), QStringLiteral("e_complete.xlsx"),
            // As LibreOffice writes them: formulas, dates, a hidden sheet, and
            // texts continued over several records.
            QStringLiteral("lo_formulas.xls"), QStringLiteral("lo_dates.xlsx"),
            QStringLiteral("lo_hidden.ods"), QStringLiteral("e_long_name.xls")};
}

FuzzReport RunSheetFuzz(int count, quint32 seed, const QString& fileName,
                        const std::function<QString(const QString& path)>& check) {
    FuzzReport report;
    // Fixtures that cannot be opened are skipped; with none readable the loop never runs and the
    // report stays empty.
    std::vector<QByteArray> originals;
    for (const QString& name : MutationSeeds()) {
        QFile file(SheetFixture(name));
        if (file.open(QIODevice::ReadOnly)) {
            originals.push_back(file.readAll());
        }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    SheetMutator mutator(seed);
    // A second generator, also from `seed`, picks the fixture, so both the fixture choices and the
    // mutations repeat for a given seed.
    std::mt19937 pick(seed ^ 0x5EEDu);
    for (int i = 0; i < count && !originals.empty(); ++i) {
        const int seedIndex = static_cast<int>(pick() % originals.size());
        QString how;
        const QByteArray bytes = mutator.Mutate(originals[seedIndex], &how);
        // The label reads like "#3 q_complete.xlsx xml member …", numbering the input within the
        // run.
        how = QStringLiteral("#%1 %2 %3").arg(i).arg(MutationSeeds()[seedIndex], how);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size()) {
            report.faults << how + QStringLiteral(": cannot write the input");
            // A write failure is reported as a fault but not counted in `inputs`, and the check is
            // not run on it.
            continue;
        }
        file.close();
        if (qEnvironmentVariableIsSet("KELVO_FUZZ_VERBOSE")) {
            // Kept per process, so that runs side by side never overwrite the
            // input that brought one of them down.
            const QString kept = QDir::temp().filePath(
                QStringLiteral("kelvo_fuzz_last_%1").arg(QCoreApplication::applicationPid()));
            qInfo("%s (kept as %s)", qPrintable(how), qPrintable(kept));
            QFile::remove(kept);
            // The earlier kept copy is removed first because QFile::copy does not overwrite an
            // existing file.
            QFile::copy(path, kept);
        }
        QElapsedTimer timer;
        timer.start();
        // Only the check is timed; `slowest` keeps the label of the longest input, the first one
        // on ties.
        const QString fault = check(path);
        const qint64 ms = timer.elapsed();
        ++report.inputs;
        if (ms > report.slowestMs) {
            report.slowestMs = ms;
            report.slowest = how;
        }
        if (!fault.isEmpty()) {
            report.faults << how + QStringLiteral(": ") + fault;
        }
    }
    return report;
}

int FuzzCount(int fallback) {
    // When set, a value that is not an integer gives 0, so the run makes no inputs.
    return qEnvironmentVariableIsSet("KELVO_FUZZ_COUNT")
               ? qEnvironmentVariableIntValue("KELVO_FUZZ_COUNT")
               : fallback;
}

quint32 FuzzSeed(quint32 fallback) {
    return qEnvironmentVariableIsSet("KELVO_FUZZ_SEED")
               ? static_cast<quint32>(qEnvironmentVariableIntValue("KELVO_FUZZ_SEED"))
               : fallback;
}
