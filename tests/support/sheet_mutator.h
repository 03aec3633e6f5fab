#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <random>

// Makes broken workbooks from good ones for the robustness runs: bytes
// flipped, the file cut short, length and count fields garbled, and for zip
// workbooks also members whose XML is damaged but packed with correct
// checksums, so that the damage reaches the spreadsheet parser itself.
class SheetMutator {
public:
    explicit SheetMutator(quint32 seed) : m_random(seed) {}

    // One mutated copy of `original`; `how` names what was done.
    QByteArray Mutate(const QByteArray& original, QString* how);

private:
    QByteArray FlipBytes(QByteArray bytes);
    QByteArray Truncate(const QByteArray& bytes);
    QByteArray GarbleLengths(QByteArray bytes);
    QByteArray DamageZipMember(const QByteArray& bytes, QString* how);
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    std::mt19937 m_random;
};

// The fixtures the mutations start from.
QStringList MutationSeeds();

// Feeds `count` mutated workbooks, written one after another to a temporary
// file named `fileName`, to `check`, which returns an empty text when the
// input was handled soundly and else what went wrong.
struct FuzzReport {
    int inputs = 0;
    QStringList faults;  // "<how>: <what went wrong>"
    qint64 slowestMs = 0;
    QString slowest;
};
FuzzReport RunSheetFuzz(int count, quint32 seed, const QString& fileName,
                        const std::function<QString(const QString& path)>& check);

// The size and seed of a robustness run: KELVO_FUZZ_COUNT and KELVO_FUZZ_SEED
// when set, else the given defaults.
int FuzzCount(int fallback);
quint32 FuzzSeed(quint32 fallback);
