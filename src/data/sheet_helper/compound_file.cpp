/*
 * Reads named streams out of a compound-file container without loading them whole. Open checks the
 * header, collects the allocation table's sector numbers from the header and any further sectors,
 * loads that table, then follows the directory chain to read every 128-byte entry and loads the
 * mini table and the root's chain. OpenStream turns one entry into a Stream holding its sector
 * chain. Stream::Read walks that chain through ReadMini or ReadAt. Open must succeed before Has or
 * OpenStream, and each Stream keeps a pointer back to its CompoundFile, so the file must outlive
 * it.
 */
#include "compound_file.h"

#include <QtEndian>

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kNoStream = 0xFFFFFFFF;
// A shift of 6 gives 64-byte mini sectors; Open rejects a header whose mini-sector field holds any
// other value.
constexpr int kMiniShift = 6;
// Compared with the type byte at offset 66 of each directory entry: Has and OpenStream match only
// stream entries, and Open requires the first entry to be the root.
constexpr int kStreamEntry = 2;
constexpr int kRootEntry = 5;

quint32 U32(const char* at) {
    return qFromLittleEndian<quint32>(at);
}
quint16 U16(const char* at) {
    return qFromLittleEndian<quint16>(at);
}

}  // namespace

// Bounded by the size taken at open, so a read reaching past the end fails instead of coming back
// short; a failed seek or short read also yields false.
bool CompoundFile::ReadAt(qint64 offset, char* out, qint64 size) {
    return offset >= 0 && offset + size <= m_fileSize && m_file.seek(offset) &&
           m_file.read(out, size) == size;
}

// Follows `table` from `start` until the end marker, so table {1, kEndOfChain} from 0 gives {0,
// 1}. It fails on an out-of-range sector, and also once the chain already holds `maxLength`
// sectors and has not ended, which makes `maxLength` an exact upper bound.
bool CompoundFile::Chain(const std::vector<quint32>& table, quint32 start, qint64 maxLength,
                         std::vector<quint32>* chain) const {
    chain->clear();
    quint32 sector = start;
    while (sector != kEndOfChain) {
        // A chain longer than its table has a loop.
        if (sector >= table.size() || static_cast<qint64>(chain->size()) >= maxLength ||
            chain->size() >= table.size()) {
            return false;
        }
        chain->push_back(sector);
        sector = table[sector];
    }
    return true;
}

bool CompoundFile::Open(const QString& path) {
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        return false;
    }
    m_fileSize = m_file.size();
    char header[512];
    if (!ReadAt(0, header, sizeof header) ||
        QByteArray(header, 8) != QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        return false;
    }
    // Only 9 or 12 pass, meaning 512- or 4096-byte sectors; SectorOffset adds one because the
    // header fills the first sector, so sector 0 of a 512-byte file starts at byte 512.
    m_shift = U16(header + 0x1E);
    if (m_shift != 9 && m_shift != 12) {
        return false;
    }
    if (U16(header + 0x20) != kMiniShift) {
        return false;
    }
    const qint64 sectorSize = qint64(1) << m_shift;
    // Whole sectors in the file, header included; this bounds every sector number that is read.
    const qint64 sectors = m_fileSize / sectorSize;
    const quint32 fatSectors = U32(header + 0x2C);
    const quint32 directoryStart = U32(header + 0x30);
    m_miniCutoff = U32(header + 0x38);
    const quint32 miniFatStart = U32(header + 0x3C);
    const quint32 miniFatSectors = U32(header + 0x40);
    quint32 difatSector = U32(header + 0x44);
    const quint32 difatSectors = U32(header + 0x48);
    // Tables no larger than the file can need: a larger one is damage, and
    // would cost memory for nothing.
    const qint64 perSector = sectorSize / 4;
    // Each table sector holds sectorSize/4 entries. For a 1 MiB file with 512-byte sectors,
    // sectors is 2048 and perSector is 128, so at most 18 table sectors and 130 mini-table sectors
    // are accepted.
    if (fatSectors > sectors / perSector + 2 || difatSectors > fatSectors ||
        miniFatSectors > sectors / 16 + 2) {
        return false;
    }

    // The sectors of the allocation table: 109 in the header, the rest in a
    // chain of further sectors.
    std::vector<quint32> fatList;
    for (int i = 0; i < 109 && fatList.size() < fatSectors; ++i) {
        fatList.push_back(U32(header + 0x4C + 4 * i));
    }
    std::vector<char> sector(static_cast<size_t>(sectorSize));
    // Each further sector gives perSector-1 table sector numbers, and its last slot holds the
    // number of the next such sector.
    for (quint32 n = 0; n < difatSectors && fatList.size() < fatSectors; ++n) {
        if (difatSector >= sectors ||
            !ReadAt(SectorOffset(difatSector), sector.data(), sectorSize)) {
            return false;
        }
        for (qint64 i = 0; i < perSector - 1 && fatList.size() < fatSectors; ++i) {
            fatList.push_back(U32(sector.data() + 4 * i));
        }
        difatSector = U32(sector.data() + 4 * (perSector - 1));
    }
    // Fewer numbers than the header promised means the chain of further sectors broke off.
    if (fatList.size() != fatSectors) {
        return false;
    }
    m_fat.clear();
    m_fat.reserve(static_cast<size_t>(fatSectors * perSector));
    for (quint32 at : fatList) {
        if (at >= sectors || !ReadAt(SectorOffset(at), sector.data(), sectorSize)) {
            return false;
        }
        for (qint64 i = 0; i < perSector; ++i) {
            m_fat.push_back(U32(sector.data() + 4 * i));
        }
    }

    // A workbook's directory holds a handful of entries.
    constexpr qint64 kMaxDirectorySectors = 1024;
    std::vector<quint32> chain;
    if (!Chain(m_fat, directoryStart, kMaxDirectorySectors, &chain)) {
        return false;
    }
    m_entries.clear();
    for (quint32 at : chain) {
        if (!ReadAt(SectorOffset(at), sector.data(), sectorSize)) {
            return false;
        }
        // Entries are 128 bytes, so a 512-byte sector holds 4 and a 4096-byte sector holds 32.
        for (qint64 i = 0; i < sectorSize / 128; ++i) {
            const char* raw = sector.data() + 128 * i;
            Entry entry;
            const int nameBytes = U16(raw + 64);
            // The byte count includes a terminating character, so 18 bytes give 8 characters.
            // Other lengths leave the name empty.
            if (nameBytes >= 2 && nameBytes <= 64) {
                entry.name =
                    QString::fromUtf16(reinterpret_cast<const char16_t*>(raw), nameBytes / 2 - 1);
            }
            entry.type = static_cast<unsigned char>(raw[66]);
            entry.start = U32(raw + 116);
            entry.size = static_cast<qint64>(qFromLittleEndian<quint64>(raw + 120));
            if (m_shift == 9) {
                entry.size &= 0xFFFFFFFF;  // version 3 keeps only the low half
            }
            m_entries.push_back(entry);
        }
    }
    if (m_entries.empty() || m_entries[0].type != kRootEntry) {
        return false;
    }

    // Streams below the cut-off live in the mini stream, in 64-byte sectors.
    m_miniFat.clear();
    m_miniStream.clear();
    if (miniFatSectors > 0 && miniFatStart != kEndOfChain) {
        // The mini table's chain is bounded only by the number of sectors in the file.
        if (!Chain(m_fat, miniFatStart, sectors, &chain)) {
            return false;
        }
        for (quint32 at : chain) {
            if (!ReadAt(SectorOffset(at), sector.data(), sectorSize)) {
                return false;
            }
            for (qint64 i = 0; i < perSector; ++i) {
                m_miniFat.push_back(U32(sector.data() + 4 * i));
            }
        }
        // The root entry's chain holds the mini sectors; ReadMini maps mini offsets into it.
        if (m_entries[0].start != kEndOfChain &&
            !Chain(m_fat, m_entries[0].start, sectors, &m_miniStream)) {
            return false;
        }
    }
    return true;
}

// Matches any stream entry in the directory list, whatever its place in the tree.
bool CompoundFile::Has(const QString& name) const {
    for (const Entry& entry : m_entries) {
        if (entry.type == kStreamEntry && entry.name.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool CompoundFile::OpenStream(const QString& name, Stream* stream) {
    for (const Entry& entry : m_entries) {
        if (entry.type != kStreamEntry || entry.name.compare(name, Qt::CaseInsensitive) != 0) {
            continue;
        }
        // A size larger than the file cannot be backed by its sectors.
        if (entry.size < 0 || entry.size > m_fileSize) {
            return false;
        }
        stream->m_file = this;
        stream->m_size = entry.size;
        stream->m_position = 0;
        stream->m_mini = entry.size < m_miniCutoff;
        const int shift = stream->m_mini ? kMiniShift : m_shift;
        // Rounds up to whole sectors: size 5000 with shift 9 gives (5000+511)>>9 = 10, and size
        // 100 in mini sectors gives (100+63)>>6 = 2.
        const qint64 needed = (entry.size + (qint64(1) << shift) - 1) >> shift;
        if (entry.size == 0) {
            stream->m_chain.clear();
            return true;
        }
        if (!Chain(stream->m_mini ? m_miniFat : m_fat, entry.start, needed, &stream->m_chain)) {
            return false;
        }
        // A chain that ends before `needed` sectors is rejected, so Read never indexes past
        // m_chain.
        return static_cast<qint64>(stream->m_chain.size()) == needed;
    }
    return false;
}

bool CompoundFile::ReadMini(const std::vector<quint32>& chain, qint64 position, char* out,
                            qint64 size) {
    // A mini sector's place inside the root's chain of big sectors.
    const quint32 mini = chain[static_cast<size_t>(position >> kMiniShift)];
    // Read keeps each call inside one mini sector, and 64 divides both big sector sizes, so the
    // bytes lie within a single big sector. Position 130 with chain[2] = 10 gives 642, which is
    // big sector 1 at offset 130 when the shift is 9.
    const qint64 inStream = (static_cast<qint64>(mini) << kMiniShift) + (position & 63);
    const size_t big = static_cast<size_t>(inStream >> m_shift);
    if (big >= m_miniStream.size()) {
        return false;
    }
    return ReadAt(SectorOffset(m_miniStream[big]) + (inStream & ((qint64(1) << m_shift) - 1)), out,
                  size);
}

bool CompoundFile::Stream::Read(char* out, qint64 size, qint64* got) {
    *got = 0;
    // Each pass reads at most to the end of the current sector or run, so the loop stops at `size`
    // or at the end of the stream, which is where a short *got comes from.
    while (*got < size && m_position < m_size) {
        const int shift = m_mini ? kMiniShift : m_file->m_shift;
        const qint64 sectorSize = qint64(1) << shift;
        const qint64 inSector = m_position & (sectorSize - 1);
        qint64 length = std::min({size - *got, sectorSize - inSector, m_size - m_position});
        bool ok;
        if (m_mini) {
            ok = m_file->ReadMini(m_chain, m_position, out + *got, length);
        } else {
            // Sectors that follow each other on disk are read in one go.
            size_t index = static_cast<size_t>(m_position >> shift);
            qint64 run = sectorSize - inSector;
            while (run < size - *got && index + 1 < m_chain.size() &&
                   m_chain[index + 1] == m_chain[index] + 1) {
                ++index;
                run += sectorSize;
            }
            // `length` is recomputed because a run of adjacent sectors can reach beyond the first
            // sector.
            length = std::min({size - *got, run, m_size - m_position});
            ok = m_file->ReadAt(
                m_file->SectorOffset(m_chain[static_cast<size_t>(m_position >> shift)]) + inSector,
                out + *got, length);
        }
        if (!ok) {
            return false;
        }
        *got += length;
        m_position += length;
    }
    return true;
}
