#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <vector>

// Reads the streams of a compound file (the container of .xls workbooks and
// of password-protected Office files) from disk, a stretch at a time: a
// stream is never held whole. Every sector number, chain and size is checked
// against the file, so a damaged container ends in an error, not a loop.
class CompoundFile {
public:
    // False when the file is no compound file or its tables are broken.
    bool Open(const QString& path);

    // True when a stream of this name (any letter case) lies in the root.
    bool Has(const QString& name) const;

    // A stream read front to back.
    class Stream {
    public:
        qint64 Size() const { return m_size; }
        qint64 Position() const { return m_position; }
        // Up to `size` bytes into `out`; fewer only at the end of the
        // stream. False when the file breaks off.
        bool Read(char* out, qint64 size, qint64* got);
        // Moves to `position` (at most the size).
        void Seek(qint64 position) { m_position = std::min(std::max<qint64>(position, 0), m_size); }

    private:
        friend class CompoundFile;
        CompoundFile* m_file = nullptr;
        std::vector<quint32> m_chain;  // the stream's sectors, in order
        bool m_mini = false;
        qint64 m_size = 0;
        qint64 m_position = 0;
    };
    // Opens the named stream of the root; false when missing or broken.
    bool OpenStream(const QString& name, Stream* stream);

private:
    struct Entry {
        QString name;
        int type = 0;
        quint32 start = 0;
        qint64 size = 0;
    };
    bool ReadAt(qint64 offset, char* out, qint64 size);
    bool Chain(const std::vector<quint32>& table, quint32 start, qint64 maxLength,
               std::vector<quint32>* chain) const;
    qint64 SectorOffset(quint32 sector) const {
        return (static_cast<qint64>(sector) + 1) << m_shift;
    }
    bool ReadMini(const std::vector<quint32>& chain, qint64 position, char* out, qint64 size);

    QFile m_file;
    qint64 m_fileSize = 0;
    int m_shift = 9;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    std::vector<quint32> m_miniStream;  // the root's chain, holding the mini sectors
    std::vector<Entry> m_entries;
};
